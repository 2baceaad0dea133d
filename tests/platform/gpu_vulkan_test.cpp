// The GPU layer's behaviour, checked on both backends: the Vulkan one (lavapipe
// where there is no GPU; skipped when no driver starts) and the null one, which
// must give the same pixels.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gpu/gpu_context.h"

namespace platform {
namespace {

using Pixels = std::vector<uint8_t>;

class GpuBackendTest : public ::testing::TestWithParam<GpuBackendKind> {
 protected:
  void SetUp() override {
    std::string error;
    device_ = CreateGpuDevice(GetParam(), GpuDeviceOptions{}, &error);
    if (!device_) GTEST_SKIP() << "no " << GpuBackendName(GetParam()) << " device: " << error;
    context_ = device_->GetImmediateContext();
  }

  GpuPtr<GpuTexture2D> Texture(uint32_t w, uint32_t h, GpuFormat format, uint32_t bind,
                               const Pixels* initial = nullptr) {
    GpuTextureDesc desc;
    desc.width = w;
    desc.height = h;
    desc.format = format;
    desc.bind = bind;
    GpuInitialData data{initial ? initial->data() : nullptr, w * 4};
    return device_->CreateTexture2D(desc, initial ? &data : nullptr);
  }

  // The texture's bytes, through a staging copy.
  Pixels ReadBack(GpuTexture2D* texture) {
    GpuTextureDesc desc = texture->desc();
    desc.usage = GpuUsage::kStaging;
    desc.bind = 0;
    desc.name.clear();
    GpuPtr<GpuTexture2D> staging = device_->CreateTexture2D(desc, nullptr);
    EXPECT_TRUE(staging);
    if (!staging) return {};
    context_->CopyResource(staging.get(), texture);
    GpuMappedTexture mapped;
    EXPECT_TRUE(context_->Map(staging.get(), GpuMapMode::kRead, &mapped));
    if (mapped.data == nullptr) return {};
    Pixels out(size_t{desc.width} * desc.height * 4);
    for (uint32_t y = 0; y < desc.height; ++y)
      std::memcpy(&out[size_t{y} * desc.width * 4], static_cast<uint8_t*>(mapped.data) + size_t{y} * mapped.row_pitch,
                  desc.width * 4);
    context_->Unmap(staging.get());
    return out;
  }

  static Pixels Fill(uint32_t count, std::array<uint8_t, 4> pixel) {
    Pixels out(size_t{count} * 4);
    for (size_t i = 0; i < out.size(); ++i) out[i] = pixel[i % 4];
    return out;
  }

  // A pattern where every pixel differs: (x, y, x + 16 y, 255).
  static Pixels Pattern(uint32_t w, uint32_t h) {
    Pixels out(size_t{w} * h * 4);
    for (uint32_t y = 0; y < h; ++y) {
      for (uint32_t x = 0; x < w; ++x) {
        uint8_t* p = &out[(size_t{y} * w + x) * 4];
        p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(x + 16 * y), p[3] = 255;
      }
    }
    return out;
  }

  GpuPtr<GpuDevice> device_;
  GpuContext* context_ = nullptr;
};

TEST_P(GpuBackendTest, ClearGivesTheColourInEachFormat) {
  const float color[4] = {1.0f, 0.25f, 0.0f, 1.0f};
  struct Case {
    GpuFormat format;
    Pixels pixel;
  } cases[] = {
      {GpuFormat::kRgba8Unorm, {255, 64, 0, 255}},
      {GpuFormat::kBgra8Unorm, {0, 64, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(GpuFormatName(c.format));
    auto texture = Texture(8, 4, c.format, kGpuBindRenderTarget);
    ASSERT_TRUE(texture);
    auto view = device_->CreateRenderTargetView(texture.get());
    ASSERT_TRUE(view);
    context_->ClearRenderTargetView(view.get(), color);
    EXPECT_EQ(ReadBack(texture.get()), Fill(32, {c.pixel[0], c.pixel[1], c.pixel[2], c.pixel[3]}));
  }
}

TEST_P(GpuBackendTest, DepthClearReadsBackAsFloat) {
  auto depth = Texture(4, 4, GpuFormat::kD32Float, kGpuBindDepthStencil);
  ASSERT_TRUE(depth);
  auto view = device_->CreateDepthStencilView(depth.get());
  ASSERT_TRUE(view);
  context_->ClearDepthStencilView(view.get(), kGpuClearDepth, 0.5f, 0);
  Pixels bytes = ReadBack(depth.get());
  ASSERT_EQ(bytes.size(), 64u);
  float value;
  std::memcpy(&value, &bytes[60], 4);
  EXPECT_EQ(value, 0.5f);

  // The packed depth-stencil format clears too (no read-back path for it).
  auto packed = Texture(4, 4, GpuFormat::kD24UnormS8Uint, kGpuBindDepthStencil);
  ASSERT_TRUE(packed);
  auto packed_view = device_->CreateDepthStencilView(packed.get());
  context_->ClearDepthStencilView(packed_view.get(), kGpuClearDepth | kGpuClearStencil, 1.0f, 3);
  context_->Flush();
}

TEST_P(GpuBackendTest, InitialDataAndCopiesKeepEveryPixel) {
  Pixels pattern = Pattern(8, 4);
  auto source = Texture(8, 4, GpuFormat::kRgba8Unorm, kGpuBindShaderResource, &pattern);
  auto copy = Texture(8, 4, GpuFormat::kRgba8Unorm, kGpuBindRenderTarget);
  ASSERT_TRUE(source && copy);
  EXPECT_EQ(ReadBack(source.get()), pattern);
  context_->CopyResource(copy.get(), source.get());
  EXPECT_EQ(ReadBack(copy.get()), pattern);

  // Copies between different sizes or formats are refused: the target keeps its pixels.
  auto other_size = Texture(4, 4, GpuFormat::kRgba8Unorm, kGpuBindRenderTarget);
  auto other_format = Texture(8, 4, GpuFormat::kBgra8Unorm, kGpuBindRenderTarget);
  context_->CopyResource(other_size.get(), source.get());
  context_->CopyResource(other_format.get(), source.get());
  EXPECT_EQ(ReadBack(other_size.get()), Pixels(64, 0));
  EXPECT_EQ(ReadBack(other_format.get()), Pixels(128, 0));
}

TEST_P(GpuBackendTest, StagingWritesUploadThroughCopy) {
  GpuTextureDesc desc;
  desc.width = 4;
  desc.height = 2;
  desc.usage = GpuUsage::kStaging;
  auto staging = device_->CreateTexture2D(desc, nullptr);
  auto target = Texture(4, 2, GpuFormat::kRgba8Unorm, kGpuBindRenderTarget);
  ASSERT_TRUE(staging && target);
  GpuMappedTexture mapped;
  ASSERT_TRUE(context_->Map(staging.get(), GpuMapMode::kWrite, &mapped));
  Pixels pattern = Pattern(4, 2);
  for (uint32_t y = 0; y < 2; ++y)
    std::memcpy(static_cast<uint8_t*>(mapped.data) + y * mapped.row_pitch, &pattern[y * 16], 16);
  context_->Unmap(staging.get());
  context_->CopyResource(target.get(), staging.get());
  EXPECT_EQ(ReadBack(target.get()), pattern);
  // Only staging textures map.
  EXPECT_FALSE(context_->Map(target.get(), GpuMapMode::kRead, &mapped));
}

TEST_P(GpuBackendTest, PointBlitScalesAndConvertsFormats) {
  Pixels source_pixels = Pattern(2, 2);
  auto source = Texture(2, 2, GpuFormat::kRgba8Unorm, kGpuBindShaderResource, &source_pixels);
  auto target = Texture(6, 4, GpuFormat::kBgra8Unorm, kGpuBindRenderTarget);
  ASSERT_TRUE(source && target);
  // Doubled into columns 1-4; columns 0 and 5 stay untouched.
  context_->BlitTexture(target.get(), GpuRect{1, 0, 5, 4}, source.get(), GpuRect{0, 0, 2, 2}, GpuFilter::kPoint);
  Pixels out = ReadBack(target.get());
  ASSERT_EQ(out.size(), 96u);
  for (uint32_t y = 0; y < 4; ++y) {
    for (uint32_t x = 0; x < 6; ++x) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      const uint8_t* p = &out[(y * 6 + x) * 4];
      if (x == 0 || x == 5) {
        EXPECT_EQ(p[3], 0);
        continue;
      }
      const uint8_t* s = &source_pixels[((y / 2) * 2 + (x - 1) / 2) * 4];
      EXPECT_EQ(p[0], s[2]);  // BGRA target
      EXPECT_EQ(p[1], s[1]);
      EXPECT_EQ(p[2], s[0]);
      EXPECT_EQ(p[3], s[3]);
    }
  }
}

TEST_P(GpuBackendTest, LinearBlitInterpolatesBetweenTexelCentres) {
  Pixels ramp = {0, 0, 0, 255, 255, 255, 255, 255};
  auto source = Texture(2, 1, GpuFormat::kRgba8Unorm, kGpuBindShaderResource, &ramp);
  auto target = Texture(4, 1, GpuFormat::kRgba8Unorm, kGpuBindRenderTarget);
  ASSERT_TRUE(source && target);
  context_->BlitTexture(target.get(), GpuRect{0, 0, 4, 1}, source.get(), GpuRect{0, 0, 2, 1}, GpuFilter::kLinear);
  Pixels out = ReadBack(target.get());
  ASSERT_EQ(out.size(), 16u);
  const int expected[4] = {0, 64, 191, 255};  // edges clamp, the middle mixes 1:3 and 3:1
  for (int x = 0; x < 4; ++x) EXPECT_NEAR(out[x * 4], expected[x], 2) << x;
}

TEST_P(GpuBackendTest, BlitOutsideATextureIsRefused) {
  auto source = Texture(2, 2, GpuFormat::kRgba8Unorm, kGpuBindShaderResource);
  auto target = Texture(4, 4, GpuFormat::kRgba8Unorm, kGpuBindRenderTarget);
  auto view = device_->CreateRenderTargetView(target.get());
  const float red[4] = {1, 0, 0, 1};
  context_->ClearRenderTargetView(view.get(), red);
  context_->BlitTexture(target.get(), GpuRect{0, 0, 5, 4}, source.get(), GpuRect{0, 0, 2, 2}, GpuFilter::kPoint);
  context_->BlitTexture(target.get(), GpuRect{0, 0, 4, 4}, source.get(), GpuRect{0, 0, 2, 3}, GpuFilter::kPoint);
  context_->BlitTexture(target.get(), GpuRect{2, 0, 2, 4}, source.get(), GpuRect{0, 0, 2, 2}, GpuFilter::kPoint);
  EXPECT_EQ(ReadBack(target.get()), Fill(16, {255, 0, 0, 255}));
}

TEST_P(GpuBackendTest, DeferredWorkRunsOnlyWhenTheListIsExecuted) {
  auto target = Texture(4, 4, GpuFormat::kRgba8Unorm, kGpuBindRenderTarget);
  auto copy = Texture(4, 4, GpuFormat::kRgba8Unorm, kGpuBindRenderTarget);
  auto view = device_->CreateRenderTargetView(target.get());
  auto deferred = device_->CreateDeferredContext();
  ASSERT_TRUE(deferred && view && copy);
  EXPECT_TRUE(deferred->IsDeferred());
  EXPECT_FALSE(context_->IsDeferred());
  const float green[4] = {0, 1, 0, 1};
  deferred->ClearRenderTargetView(view.get(), green);
  deferred->CopyResource(copy.get(), target.get());
  // The recording keeps what it names alive.
  view.reset();
  target.reset();
  EXPECT_EQ(ReadBack(copy.get()), Pixels(64, 0));

  GpuPtr<GpuCommandList> list = deferred->FinishCommandList(false);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->OperationCount(), 2u);
  EXPECT_FALSE(context_->FinishCommandList(false));                     // only deferred contexts close lists
  EXPECT_EQ(deferred->FinishCommandList(false)->OperationCount(), 0u);  // the context starts empty again
  context_->ExecuteCommandList(list.get(), false);
  EXPECT_EQ(ReadBack(copy.get()), Fill(16, {0, 255, 0, 255}));
  // A list runs again each time it is executed.
  const float blue[4] = {0, 0, 1, 1};
  auto copy_view = device_->CreateRenderTargetView(copy.get());
  context_->ClearRenderTargetView(copy_view.get(), blue);
  context_->ExecuteCommandList(list.get(), false);
  EXPECT_EQ(ReadBack(copy.get()), Fill(16, {0, 255, 0, 255}));
}

TEST_P(GpuBackendTest, TexturesCheckTheirDescription) {
  struct Case {
    const char* what;
    uint32_t w, h;
    GpuFormat format;
    GpuUsage usage;
    uint32_t bind;
    bool ok;
  } cases[] = {
      {"zero width", 0, 4, GpuFormat::kRgba8Unorm, GpuUsage::kDefault, 0, false},
      {"too large", 70000, 4, GpuFormat::kRgba8Unorm, GpuUsage::kDefault, 0, false},
      {"no format", 4, 4, GpuFormat::kUnknown, GpuUsage::kDefault, 0, false},
      {"depth as colour target", 4, 4, GpuFormat::kD32Float, GpuUsage::kDefault, kGpuBindRenderTarget, false},
      {"colour as depth target", 4, 4, GpuFormat::kRgba8Unorm, GpuUsage::kDefault, kGpuBindDepthStencil, false},
      {"bound staging", 4, 4, GpuFormat::kRgba8Unorm, GpuUsage::kStaging, kGpuBindRenderTarget, false},
      {"colour target", 4, 4, GpuFormat::kBgra8Unorm, GpuUsage::kDefault, kGpuBindRenderTarget, true},
      {"depth target", 4, 4, GpuFormat::kD24UnormS8Uint, GpuUsage::kDefault, kGpuBindDepthStencil, true},
  };
  for (const Case& c : cases) {
    GpuTextureDesc desc;
    desc.width = c.w;
    desc.height = c.h;
    desc.format = c.format;
    desc.usage = c.usage;
    desc.bind = c.bind;
    EXPECT_EQ(bool(device_->CreateTexture2D(desc, nullptr)), c.ok) << c.what;
  }
  // Views need the matching bind flag.
  auto plain = Texture(4, 4, GpuFormat::kRgba8Unorm, kGpuBindShaderResource);
  EXPECT_FALSE(device_->CreateRenderTargetView(plain.get()));
  EXPECT_FALSE(device_->CreateDepthStencilView(plain.get()));
}

TEST_P(GpuBackendTest, TexturesOfAnotherDeviceAreIgnored) {
  auto other = CreateGpuDevice(GetParam(), GpuDeviceOptions{}, nullptr);
  ASSERT_TRUE(other);
  GpuTextureDesc desc;
  desc.width = desc.height = 4;
  desc.bind = kGpuBindRenderTarget;
  auto foreign = other->CreateTexture2D(desc, nullptr);
  auto mine = Texture(4, 4, GpuFormat::kRgba8Unorm, kGpuBindRenderTarget);
  EXPECT_FALSE(device_->CreateRenderTargetView(foreign.get()));
  context_->CopyResource(mine.get(), foreign.get());
  EXPECT_EQ(ReadBack(mine.get()), Pixels(64, 0));
  foreign.reset();
}

TEST_P(GpuBackendTest, OffscreenSwapChainPresentsAndResizes) {
  GpuSwapChainDesc desc;
  desc.width = 64;
  desc.height = 32;
  auto chain = device_->CreateSwapChain(desc);
  ASSERT_TRUE(chain);
  EXPECT_FALSE(chain->HasSurface());
  GpuPtr<GpuTexture2D> buffer = chain->GetBuffer();
  ASSERT_TRUE(buffer);
  EXPECT_EQ(buffer->desc().width, 64u);
  EXPECT_EQ(buffer->desc().height, 32u);
  EXPECT_TRUE(buffer->desc().bind & kGpuBindRenderTarget);

  for (int frame = 0; frame < 4; ++frame) {
    auto view = device_->CreateRenderTargetView(buffer.get());
    const float color[4] = {0, 0, frame / 4.0f, 1};
    context_->ClearRenderTargetView(view.get(), color);
    EXPECT_EQ(chain->Present(frame & 1, 0), kGpuPresentOk);
  }
  // The buffer keeps the last presented frame.
  EXPECT_EQ(ReadBack(buffer.get()), Fill(64 * 32, {0, 0, 191, 255}));

  buffer.reset();
  ASSERT_TRUE(chain->ResizeBuffers(0, 100, 50, GpuFormat::kUnknown));
  buffer = chain->GetBuffer();
  EXPECT_EQ(buffer->desc().width, 100u);
  EXPECT_EQ(buffer->desc().height, 50u);
  EXPECT_EQ(buffer->desc().format, GpuFormat::kRgba8Unorm);
  EXPECT_EQ(chain->desc().buffer_count, 2u);
  EXPECT_EQ(chain->Present(1, 0), kGpuPresentOk);
  // A failed resize keeps the old buffer.
  EXPECT_FALSE(chain->ResizeBuffers(0, 70000, 50, GpuFormat::kUnknown));
  EXPECT_EQ(chain->GetBuffer()->desc().width, 100u);

  // Without a window the swap chain keeps its full-screen state itself.
  EXPECT_FALSE(chain->GetFullscreenState());
  EXPECT_TRUE(chain->SetFullscreenState(true, -1));
  EXPECT_TRUE(chain->GetFullscreenState());
  EXPECT_EQ(chain->GetContainingOutput(), -1);
}

TEST_P(GpuBackendTest, LostDeviceReportsOnPresent) {
  GpuSwapChainDesc desc;
  desc.width = 16;
  desc.height = 16;
  auto chain = device_->CreateSwapChain(desc);
  ASSERT_TRUE(chain);
  EXPECT_EQ(chain->Present(0, 0), kGpuPresentOk);
  EXPECT_FALSE(device_->IsDeviceLost());
  device_->SimulateDeviceLost();
  EXPECT_TRUE(device_->IsDeviceLost());
  EXPECT_EQ(chain->Present(0, 0), kGpuPresentDeviceLost);
  EXPECT_EQ(chain->Present(1, kGpuPresentTest), kGpuPresentDeviceLost);
  // Work on a lost device is dropped, not failed on.
  auto view = device_->CreateRenderTargetView(chain->GetBuffer().get());
  const float color[4] = {1, 1, 1, 1};
  context_->ClearRenderTargetView(view.get(), color);
  context_->Flush();
}

INSTANTIATE_TEST_SUITE_P(Backends, GpuBackendTest, ::testing::Values(GpuBackendKind::kNull, GpuBackendKind::kVulkan),
                         [](const ::testing::TestParamInfo<GpuBackendKind>& info) {
                           return std::string(GpuBackendName(info.param));
                         });

TEST(GpuVulkanTest, AdaptersAreListed) {
  std::vector<GpuAdapterDesc> adapters;
  std::string error;
  if (!EnumerateGpuAdapters(GpuBackendKind::kVulkan, &adapters, &error)) GTEST_SKIP() << error;
  if (adapters.empty()) GTEST_SKIP() << "no Vulkan adapter";
  for (const GpuAdapterDesc& a : adapters) EXPECT_FALSE(a.name.empty());
  auto device = CreateGpuDevice(GpuBackendKind::kVulkan, GpuDeviceOptions{0, nullptr}, &error);
  ASSERT_TRUE(device) << error;
  EXPECT_EQ(device->adapter().name, adapters[0].name);
  EXPECT_EQ(device->kind(), GpuBackendKind::kVulkan);
}

}  // namespace
}  // namespace platform
