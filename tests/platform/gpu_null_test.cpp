// The null GPU backend's own promises: the call record, device-loss
// injection, and swap chains over a null window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gpu/gpu_backend.h"
#include "platform/gpu/gpu_context.h"
#include "platform/window.h"
#include "support/gpu_read_back.h"

namespace platform {
namespace {

GpuPtr<GpuDevice> NullDevice() { return CreateGpuDevice(GpuBackendKind::kNull, GpuDeviceOptions{}, nullptr); }

GpuTextureDesc Desc(const char* name, uint32_t w, uint32_t h, uint32_t bind) {
  GpuTextureDesc desc;
  desc.name = name;
  desc.width = w;
  desc.height = h;
  desc.bind = bind;
  return desc;
}

TEST(GpuNullTest, RecordsEveryCallInOrder) {
  auto device = NullDevice();
  ASSERT_TRUE(device);
  EXPECT_EQ(device->kind(), GpuBackendKind::kNull);
  auto scene = device->CreateTexture2D(Desc("scene", 4, 2, kGpuBindRenderTarget), nullptr);
  auto view = device->CreateRenderTargetView(scene.get());
  auto deferred = device->CreateDeferredContext();
  const float red[4] = {1, 0, 0, 1};
  deferred->ClearRenderTargetView(view.get(), red);
  auto list = deferred->FinishCommandList(false);
  device->GetImmediateContext()->ExecuteCommandList(list.get(), false);
  GpuSwapChainDesc chain_desc;
  chain_desc.width = 4;
  chain_desc.height = 2;
  auto chain = device->CreateSwapChain(chain_desc);
  EXPECT_EQ(chain->Present(1, 0), kGpuPresentOk);

  const std::vector<std::string> expected = {
      "CreateDevice null adapter -1",
      "CreateTexture2D scene 4x2 RGBA8 default rt",
      "CreateRenderTargetView scene",
      "CreateDeferredContext deferred",
      "deferred.ClearRenderTargetView scene 1 0 0 1",
      "deferred.FinishCommandList 1",
      "immediate.ExecuteCommandList 1",
      "immediate.ClearRenderTargetView scene 1 0 0 1",
      "CreateSwapChain 4x2 RGBA8 2",
      "CreateTexture2D back_buffer 4x2 RGBA8 default rt sr",
      "swapchain.Present 1 0 -> 0",
  };
  EXPECT_EQ(device->GetCallRecord(), expected);
  device->ClearCallRecord();
  EXPECT_TRUE(device->GetCallRecord().empty());
}

TEST(GpuNullTest, RefusedCallsAreRecordedAsSuch) {
  auto device = NullDevice();
  GpuContext* context = device->GetImmediateContext();
  auto big = device->CreateTexture2D(Desc("big", 8, 8, kGpuBindRenderTarget), nullptr);
  auto small = device->CreateTexture2D(Desc("small", 4, 4, kGpuBindRenderTarget), nullptr);
  EXPECT_FALSE(device->CreateTexture2D(Desc("empty", 0, 4, 0), nullptr));
  EXPECT_FALSE(device->CreateDepthStencilView(big.get()));
  context->CopyResource(small.get(), big.get());
  GpuMappedTexture mapped;
  EXPECT_FALSE(context->Map(big.get(), GpuMapMode::kRead, &mapped));
  EXPECT_EQ(mapped.data, nullptr);
  EXPECT_FALSE(context->FinishCommandList(false));
  const std::vector<std::string> lines = device->GetCallRecord();
  const std::vector<std::string> tail(lines.end() - 5, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "CreateTexture2D empty 0x4 RGBA8 refused: size",
                      "CreateDepthStencilView big refused",
                      "immediate.CopyResource small big refused",
                      "immediate.Map big 0 refused",
                      "immediate.FinishCommandList refused",
                  }));
}

// A read-only depth view is made for a depth texture only and binds as the
// depth target; the record names it by its texture, as any view.
TEST(GpuNullTest, ReadOnlyDepthViewBindsAsADepthTarget) {
  auto device = NullDevice();
  GpuContext* context = device->GetImmediateContext();
  GpuTextureDesc depth_desc = Desc("depth", 4, 2, kGpuBindDepthStencil | kGpuBindShaderResource);
  depth_desc.format = GpuFormat::kD24UnormS8Uint;
  auto depth = device->CreateTexture2D(depth_desc, nullptr);
  auto colour = device->CreateTexture2D(Desc("colour", 4, 2, kGpuBindRenderTarget), nullptr);
  ASSERT_TRUE(depth && colour);
  auto read_only = device->CreateReadOnlyDepthStencilView(depth.get());
  ASSERT_TRUE(read_only);
  EXPECT_TRUE(read_only->read_only());
  EXPECT_EQ(read_only->texture(), depth.get());
  EXPECT_FALSE(device->CreateReadOnlyDepthStencilView(colour.get()));
  EXPECT_FALSE(device->CreateReadOnlyDepthStencilView(nullptr));
  auto rtv = device->CreateRenderTargetView(colour.get());
  GpuRenderTargetView* views[] = {rtv.get()};
  context->OMSetRenderTargets(1, views, read_only.get());
  const std::vector<std::string> lines = device->GetCallRecord();
  const std::vector<std::string> tail(lines.end() - 5, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "CreateDepthStencilView depth read-only",
                      "CreateDepthStencilView colour read-only refused",
                      "CreateDepthStencilView null read-only refused",
                      "CreateRenderTargetView colour",
                      "immediate.OMSetRenderTargets 1 colour depth",
                  }));
}

TEST(GpuNullTest, LostDeviceDropsWorkAndReportsOnPresent) {
  auto device = NullDevice();
  GpuSwapChainDesc desc;
  desc.width = 2;
  desc.height = 2;
  auto chain = device->CreateSwapChain(desc);
  auto buffer = chain->GetBuffer();
  auto view = device->CreateRenderTargetView(buffer.get());
  const float white[4] = {1, 1, 1, 1};
  ASSERT_EQ(chain->Present(0, 0), kGpuPresentOk);
  device->SimulateDeviceLost();
  EXPECT_TRUE(device->IsDeviceLost());
  device->GetImmediateContext()->ClearRenderTargetView(view.get(), white);
  EXPECT_EQ(chain->Present(1, 0), kGpuPresentDeviceLost);

  // The clear after the loss changed no pixel.
  GpuTextureDesc staging_desc = buffer->desc();
  staging_desc.usage = GpuUsage::kStaging;
  staging_desc.bind = 0;
  auto staging = device->CreateTexture2D(staging_desc, nullptr);
  device->GetImmediateContext()->CopyResource(staging.get(), buffer.get());
  GpuMappedTexture mapped;
  ASSERT_TRUE(device->GetImmediateContext()->Map(staging.get(), GpuMapMode::kRead, &mapped));
  EXPECT_EQ(static_cast<uint8_t*>(mapped.data)[0], 0);
  const std::vector<std::string> lines = device->GetCallRecord();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "SimulateDeviceLost"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "swapchain.Present 1 0 -> -1"), lines.end());
}

TEST(GpuNullTest, SwapChainFollowsItsWindow) {
  WindowDesc window_desc;
  window_desc.client_width = 320;
  window_desc.client_height = 200;
  window_desc.vulkan = false;
  NullWindow window(window_desc);
  auto device = NullDevice();
  GpuSwapChainDesc desc;
  desc.window = &window;
  auto chain = device->CreateSwapChain(desc);
  ASSERT_TRUE(chain);
  // Size 0 takes the window's client size.
  EXPECT_EQ(chain->GetBuffer()->desc().width, 320u);
  EXPECT_EQ(chain->GetBuffer()->desc().height, 200u);
  EXPECT_EQ(chain->GetContainingOutput(), 0);

  window.minimized = true;
  EXPECT_EQ(chain->Present(1, 0), kGpuPresentOccluded);
  EXPECT_EQ(chain->Present(1, kGpuPresentTest), kGpuPresentOccluded);
  window.minimized = false;
  EXPECT_EQ(chain->Present(1, kGpuPresentTest), kGpuPresentOk);

  window.calls.clear();
  EXPECT_TRUE(chain->ResizeTarget(640, 400));
  EXPECT_TRUE(chain->SetFullscreenState(true, -1));
  EXPECT_TRUE(chain->GetFullscreenState());
  EXPECT_TRUE(window.IsExclusiveFullScreen());
  EXPECT_EQ(window.calls, (std::vector<std::string>{"SetClientSize 640 400", "SetExclusiveFullScreen 1 0"}));
  // Resizing to 0 x 0 takes the window's new client size.
  ASSERT_TRUE(chain->ResizeBuffers(0, 0, 0, GpuFormat::kBgra8Unorm));
  EXPECT_EQ(chain->GetBuffer()->desc().width, 640u);
  EXPECT_EQ(chain->GetBuffer()->desc().format, GpuFormat::kBgra8Unorm);
}

TEST(GpuNullTest, RecordKeepsTheNewestLines) {
  auto device = NullDevice();
  auto texture = device->CreateTexture2D(Desc("t", 1, 1, kGpuBindRenderTarget), nullptr);
  auto view = device->CreateRenderTargetView(texture.get());
  const size_t total = GpuCallTrace::kMaxLines + 10;
  for (size_t i = 0; i < total; ++i) {
    const float c[4] = {float(i), 0, 0, 0};
    device->GetImmediateContext()->ClearRenderTargetView(view.get(), c);
  }
  const std::vector<std::string> lines = device->GetCallRecord();
  ASSERT_EQ(lines.size(), GpuCallTrace::kMaxLines);
  EXPECT_EQ(lines.back(), "immediate.ClearRenderTargetView t " + std::to_string(total - 1) + " 0 0 0");
}

TEST(GpuNullTest, WithoutACallRecordTheWorkIsStillDone) {
  GpuDeviceOptions options;
  options.record_calls = false;
  auto device = CreateGpuDevice(GpuBackendKind::kNull, options, nullptr);
  ASSERT_TRUE(device);
  auto target = device->CreateTexture2D(Desc("target", 2, 1, kGpuBindRenderTarget), nullptr);
  GpuTextureDesc staging_desc = Desc("staging", 2, 1, 0);
  staging_desc.usage = GpuUsage::kStaging;
  auto staging = device->CreateTexture2D(staging_desc, nullptr);
  auto view = device->CreateRenderTargetView(target.get());
  auto deferred = device->CreateDeferredContext();
  const float green[4] = {0, 1, 0, 1};
  deferred->ClearRenderTargetView(view.get(), green);
  deferred->CopyResource(staging.get(), target.get());
  auto list = deferred->FinishCommandList(false);
  GpuContext* context = device->GetImmediateContext();
  context->ExecuteCommandList(list.get(), false);
  GpuMappedTexture mapped;
  ASSERT_TRUE(context->Map(staging.get(), GpuMapMode::kRead, &mapped));
  const uint8_t* pixels = static_cast<const uint8_t*>(mapped.data);
  EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 8), (std::vector<uint8_t>{0, 255, 0, 255, 0, 255, 0, 255}));
  context->Unmap(staging.get());
  EXPECT_TRUE(device->GetCallRecord().empty());
}

// Clears are kept as a value until something needs the bytes; whatever reads
// them (read-back, a copy then a read-back, an update of part of it, a scaled
// copy) sees exactly what a clear written at once would have left, and a draw
// (which writes no pixels here) or a later clear of the source changes no copy.
TEST(GpuNullTest, ClearedPixelsReachEveryReader) {
  auto device = NullDevice();
  GpuContext* context = device->GetImmediateContext();
  auto target = device->CreateTexture2D(Desc("target", 4, 2, kGpuBindRenderTarget), nullptr);
  auto copy = device->CreateTexture2D(Desc("copy", 4, 2, kGpuBindRenderTarget), nullptr);
  auto scaled = device->CreateTexture2D(Desc("scaled", 4, 2, kGpuBindRenderTarget), nullptr);
  GpuTextureDesc depth_desc = Desc("depth", 4, 2, kGpuBindDepthStencil);
  depth_desc.format = GpuFormat::kD32Float;
  auto depth = device->CreateTexture2D(depth_desc, nullptr);
  auto view = device->CreateRenderTargetView(target.get());
  auto depth_view = device->CreateDepthStencilView(depth.get());
  ASSERT_TRUE(target && copy && scaled && depth && view && depth_view);
  auto read = [&](GpuTexture2D* texture) { return q7test::ReadBackTexture(device.get(), texture); };
  auto all = [](std::vector<uint8_t> pixel) {
    std::vector<uint8_t> out;
    for (int i = 0; i < 8; ++i) out.insert(out.end(), pixel.begin(), pixel.end());
    return out;
  };
  const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
  context->ClearRenderTargetView(view.get(), red);
  EXPECT_EQ(read(target.get()), all({255, 0, 0, 255}));

  // A copy of a cleared texture holds the clear, whatever the source gets next.
  context->CopyResource(copy.get(), target.get());
  context->ClearRenderTargetView(view.get(), green);
  GpuRenderTargetView* views[] = {view.get()};
  context->OMSetRenderTargets(1, views, nullptr);
  context->Draw(3, 0);
  EXPECT_EQ(read(copy.get()), all({255, 0, 0, 255}));
  EXPECT_EQ(read(target.get()), all({0, 255, 0, 255}));

  // Part of a cleared texture rewritten: the rest keeps the clear.
  const uint8_t blue[4] = {0, 0, 255, 255};
  const GpuRect one{1, 0, 2, 1};
  context->UpdateTexture(target.get(), 0, &one, blue, 4);
  std::vector<uint8_t> expected = all({0, 255, 0, 255});
  std::copy(blue, blue + 4, expected.begin() + 4);
  EXPECT_EQ(read(target.get()), expected);

  // A scaled copy from a cleared texture into a cleared one.
  auto copy_view = device->CreateRenderTargetView(copy.get());
  auto scaled_view = device->CreateRenderTargetView(scaled.get());
  context->ClearRenderTargetView(copy_view.get(), green);
  context->ClearRenderTargetView(scaled_view.get(), red);
  context->BlitTexture(scaled.get(), GpuRect{0, 0, 2, 2}, copy.get(), GpuRect{0, 0, 4, 2}, GpuFilter::kPoint);
  const std::vector<uint8_t> row = {0, 255, 0, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
  std::vector<uint8_t> halves = row;
  halves.insert(halves.end(), row.begin(), row.end());
  EXPECT_EQ(read(scaled.get()), halves);

  // Depth: the packed value of the clear in every pixel.
  context->ClearDepthStencilView(depth_view.get(), kGpuClearDepth, 0.5f, 0);
  const float half = 0.5f;
  std::vector<uint8_t> packed(4);
  std::memcpy(packed.data(), &half, 4);
  EXPECT_EQ(read(depth.get()), all(packed));
}

}  // namespace
}  // namespace platform
