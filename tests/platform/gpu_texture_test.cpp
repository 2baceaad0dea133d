// Textures with levels, slices and every format, shader resource views,
// samplers, pixel shaders and the pixel stage's bindings, on both backends
// (Vulkan skipped when no driver starts).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/bc_decoder.h"
#include "platform/gpu/gpu_context.h"

namespace platform {
// Named so that the file can share a chunk with the folder's other test files.
namespace gpu_texture_test {
namespace {

using Bytes = std::vector<uint8_t>;

// Distinct bytes for every subresource of a texture.
Bytes Pattern(size_t size, uint32_t seed) {
  Bytes out(size);
  for (size_t i = 0; i < size; ++i) out[i] = uint8_t(i * 7 + seed * 31 + (i >> 8));
  return out;
}

GpuTextureDesc TextureCaseDesc(uint32_t w, uint32_t h, GpuFormat format, uint32_t mips = 1, uint32_t slices = 1) {
  GpuTextureDesc desc;
  desc.width = w;
  desc.height = h;
  desc.format = format;
  desc.mip_levels = mips;
  desc.array_size = slices;
  desc.bind = kGpuBindShaderResource;
  return desc;
}

class GpuTextureTest : public ::testing::TestWithParam<GpuBackendKind> {
 protected:
  void SetUp() override { Start(GpuDeviceOptions{}); }
  void Start(const GpuDeviceOptions& options) {
    std::string error;
    device_ = CreateGpuDevice(GetParam(), options, &error);
    if (!device_) GTEST_SKIP() << "no " << GpuBackendName(GetParam()) << " device: " << error;
    context_ = device_->GetImmediateContext();
  }

  // Every subresource filled with its own pattern, rows `pad` bytes longer than packed.
  GpuPtr<GpuTexture2D> Make(const GpuTextureDesc& desc, std::vector<Bytes>* packed, uint32_t pad = 0) {
    const uint32_t count = desc.mip_levels * desc.array_size;
    std::vector<Bytes> padded(count);
    std::vector<GpuInitialData> initial(count);
    packed->assign(count, {});
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t mip = i % desc.mip_levels;
      const uint32_t w = GpuMipSize(desc.width, mip), h = GpuMipSize(desc.height, mip);
      const uint32_t row = GpuFormatRowPitch(desc.format, w), rows = GpuFormatRowCount(desc.format, h);
      (*packed)[i] = Pattern(size_t{row} * rows, i);
      padded[i].assign(size_t{row + pad} * rows, 0xCD);
      for (uint32_t y = 0; y < rows; ++y)
        std::memcpy(&padded[i][size_t{y} * (row + pad)], &(*packed)[i][size_t{y} * row], row);
      initial[i] = {padded[i].data(), row + pad};
    }
    return device_->CreateTexture2D(desc, initial.data());
  }

  // The packed bytes of every subresource, through one staging copy.
  std::vector<Bytes> ReadBack(GpuTexture2D* texture) {
    GpuTextureDesc desc = texture->desc();
    desc.usage = GpuUsage::kStaging;
    desc.bind = 0;
    desc.misc = 0;
    desc.name.clear();
    GpuPtr<GpuTexture2D> staging = device_->CreateTexture2D(desc, nullptr);
    EXPECT_TRUE(staging);
    if (!staging) return {};
    context_->CopyResource(staging.get(), texture);
    std::vector<Bytes> out;
    for (uint32_t i = 0; i < desc.mip_levels * desc.array_size; ++i) {
      const uint32_t mip = i % desc.mip_levels;
      const uint32_t row = GpuFormatRowPitch(desc.format, GpuMipSize(desc.width, mip));
      const uint32_t rows = GpuFormatRowCount(desc.format, GpuMipSize(desc.height, mip));
      GpuMappedTexture mapped;
      EXPECT_TRUE(context_->MapSubresource(staging.get(), i, GpuMapMode::kRead, &mapped)) << i;
      if (mapped.data == nullptr) return {};
      EXPECT_GE(mapped.row_pitch, row);
      Bytes bytes(size_t{row} * rows);
      for (uint32_t y = 0; y < rows; ++y)
        std::memcpy(&bytes[size_t{y} * row], static_cast<uint8_t*>(mapped.data) + size_t{y} * mapped.row_pitch, row);
      context_->Unmap(staging.get());
      out.push_back(std::move(bytes));
    }
    GpuMappedTexture none;
    EXPECT_FALSE(context_->MapSubresource(staging.get(), desc.mip_levels * desc.array_size, GpuMapMode::kRead, &none));
    return out;
  }

  // Level 0 drawn into an RGBA8 texture of its size, read back as RGBA bytes.
  Bytes Sampled(GpuTexture2D* texture) {
    const GpuTextureDesc& d = texture->desc();
    GpuTextureDesc target_desc = TextureCaseDesc(d.width, d.height, GpuFormat::kRgba8Unorm);
    target_desc.bind = kGpuBindRenderTarget;
    auto target = device_->CreateTexture2D(target_desc, nullptr);
    EXPECT_TRUE(target);
    if (!target) return {};
    const GpuRect rect{0, 0, int32_t(d.width), int32_t(d.height)};
    context_->BlitTexture(target.get(), rect, texture, rect, GpuFilter::kPoint);
    std::vector<Bytes> levels = ReadBack(target.get());
    return levels.empty() ? Bytes{} : levels[0];
  }

  GpuPtr<GpuDevice> device_;
  GpuContext* context_ = nullptr;
};

TEST_P(GpuTextureTest, EveryPlainFormatKeepsEachLevel) {
  const GpuFormat formats[] = {
      GpuFormat::kRgba8Unorm,  GpuFormat::kBgra8Unorm,    GpuFormat::kRgba8UnormSrgb, GpuFormat::kBgra8UnormSrgb,
      GpuFormat::kB5G6R5Unorm, GpuFormat::kB5G5R5A1Unorm, GpuFormat::kR8Unorm,        GpuFormat::kR16Unorm,
      GpuFormat::kR32Float,    GpuFormat::kRgba16Float,   GpuFormat::kRgba32Float,    GpuFormat::kRg8Unorm,
      GpuFormat::kD16Unorm,
  };
  for (GpuFormat format : formats) {
    SCOPED_TRACE(GpuFormatName(format));
    std::vector<Bytes> expected;
    // 12x5: levels 12x5, 6x2, 3x1, 1x1; rows padded by 12 bytes.
    auto texture = Make(TextureCaseDesc(12, 5, format, 4), &expected, 12);
    ASSERT_TRUE(texture);
    EXPECT_EQ(ReadBack(texture.get()), expected);
  }
}

TEST_P(GpuTextureTest, PackedDepthReadsBackItsDepthBits) {
  std::vector<Bytes> expected;
  auto texture = Make(TextureCaseDesc(4, 4, GpuFormat::kR24UnormX8, 2), &expected);
  ASSERT_TRUE(texture);
  std::vector<Bytes> got = ReadBack(texture.get());
  ASSERT_EQ(got.size(), 2u);
  for (size_t level = 0; level < 2; ++level) {
    ASSERT_EQ(got[level].size(), expected[level].size());
    for (size_t i = 0; i < got[level].size(); i += 4)  // the top byte is not kept
      EXPECT_EQ(0, std::memcmp(&got[level][i], &expected[level][i], 3)) << level << " " << i;
  }
}

TEST_P(GpuTextureTest, CubeFacesAndLevelsStayApart) {
  GpuTextureDesc desc = TextureCaseDesc(8, 8, GpuFormat::kRgba8Unorm, 3, 6);
  desc.misc = kGpuMiscTextureCube;
  std::vector<Bytes> expected;
  auto cube = Make(desc, &expected);
  ASSERT_TRUE(cube);
  EXPECT_EQ(ReadBack(cube.get()), expected);
  auto view = device_->CreateShaderResourceView(cube.get(), nullptr);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->desc().dimension, GpuViewDimension::kTextureCube);
  EXPECT_EQ(view->desc().mip_levels, 3u);
  EXPECT_EQ(view->desc().format, GpuFormat::kRgba8Unorm);
}

TEST_P(GpuTextureTest, BlockCompressedLevelsKeepTheirBlocks) {
  const GpuFormat formats[] = {GpuFormat::kBc1Unorm, GpuFormat::kBc1UnormSrgb, GpuFormat::kBc2Unorm,
                               GpuFormat::kBc3Unorm, GpuFormat::kBc4Unorm,     GpuFormat::kBc5Unorm,
                               GpuFormat::kBc7Unorm, GpuFormat::kBc7UnormSrgb};
  for (GpuFormat format : formats) {
    SCOPED_TRACE(GpuFormatName(format));
    std::vector<Bytes> expected;
    // 8x8: levels of 2x2, 1x1, 1x1 and 1x1 blocks.
    auto texture = Make(TextureCaseDesc(8, 8, format, 4), &expected, 8);
    ASSERT_TRUE(texture);
    EXPECT_EQ(expected[0].size(), 4u * GpuFormatBytes(format));
    EXPECT_EQ(expected[3].size(), GpuFormatBytes(format));
    EXPECT_EQ(ReadBack(texture.get()), expected);
    EXPECT_TRUE(device_->CreateShaderResourceView(texture.get(), nullptr));
  }
}

TEST_P(GpuTextureTest, BlockCompressedSamplesAsDecoded) {
  std::vector<Bytes> blocks;
  auto texture = Make(TextureCaseDesc(8, 4, GpuFormat::kBc3Unorm), &blocks);
  ASSERT_TRUE(texture);
  Bytes expected(8 * 4 * 4);
  ASSERT_TRUE(DecodeBlockCompressed(GpuFormat::kBc3Unorm, blocks[0].data(), 32, 8, 4, expected.data(), 32));
  Bytes got = Sampled(texture.get());
  ASSERT_EQ(got.size(), expected.size());
  // Interpolated palette entries may round differently on a GPU.
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1) << i;
}

TEST_P(GpuTextureTest, DescriptionsAreChecked) {
  struct Case {
    const char* what;
    GpuTextureDesc desc;
    bool ok;
  };
  auto with = [](GpuTextureDesc d, auto change) {
    change(d);
    return d;
  };
  const GpuTextureDesc bc1 = TextureCaseDesc(32, 32, GpuFormat::kBc1Unorm, 6);
  const Case cases[] = {
      {"full chain", TextureCaseDesc(32, 16, GpuFormat::kRgba8Unorm, 6), true},
      {"a level too many", TextureCaseDesc(32, 16, GpuFormat::kRgba8Unorm, 7), false},
      {"no levels", TextureCaseDesc(32, 16, GpuFormat::kRgba8Unorm, 0), false},
      {"block texture", bc1, true},
      {"block texture of 30x30", TextureCaseDesc(30, 30, GpuFormat::kBc3Unorm), false},
      {"block render target", with(bc1, [](GpuTextureDesc& d) { d.bind |= kGpuBindRenderTarget; }), false},
      {"cube", with(TextureCaseDesc(8, 8, GpuFormat::kRgba8Unorm, 1, 6), [](GpuTextureDesc& d) { d.misc = kGpuMiscTextureCube; }),
       true},
      {"cube of five faces",
       with(TextureCaseDesc(8, 8, GpuFormat::kRgba8Unorm, 1, 5), [](GpuTextureDesc& d) { d.misc = kGpuMiscTextureCube; }), false},
      {"cube not square",
       with(TextureCaseDesc(8, 4, GpuFormat::kRgba8Unorm, 1, 6), [](GpuTextureDesc& d) { d.misc = kGpuMiscTextureCube; }), false},
      {"dynamic", with(bc1, [](GpuTextureDesc& d) { d.usage = GpuUsage::kDynamic; }), true},
      {"dynamic target",
       with(TextureCaseDesc(4, 4, GpuFormat::kRgba8Unorm),
            [](GpuTextureDesc& d) {
              d.usage = GpuUsage::kDynamic;
              d.bind |= kGpuBindRenderTarget;
            }),
       false},
  };
  for (const Case& c : cases) EXPECT_EQ(bool(device_->CreateTexture2D(c.desc, nullptr)), c.ok) << c.what;
}

TEST_P(GpuTextureTest, ShaderResourceViewsCheckTheirTexture) {
  auto mipped = device_->CreateTexture2D(TextureCaseDesc(16, 16, GpuFormat::kRgba8Unorm, 4), nullptr);
  GpuTextureDesc target_desc = TextureCaseDesc(4, 4, GpuFormat::kRgba8Unorm);
  target_desc.bind = kGpuBindRenderTarget;
  auto target_only = device_->CreateTexture2D(target_desc, nullptr);
  ASSERT_TRUE(mipped && target_only);
  auto view = [](GpuViewDimension dimension, uint32_t first, uint32_t count, GpuFormat format = GpuFormat::kUnknown) {
    GpuShaderResourceViewDesc d;
    d.dimension = dimension;
    d.most_detailed_mip = first;
    d.mip_levels = count;
    d.format = format;
    return d;
  };
  struct Case {
    const char* what;
    GpuShaderResourceViewDesc desc;
    bool ok;
  } cases[] = {
      {"every level", view(GpuViewDimension::kTexture2D, 0, 0), true},
      {"the last two levels", view(GpuViewDimension::kTexture2D, 2, 2), true},
      {"past the last level", view(GpuViewDimension::kTexture2D, 2, 3), false},
      {"no such level", view(GpuViewDimension::kTexture2D, 4, 0), false},
      {"as a cube", view(GpuViewDimension::kTextureCube, 0, 0), false},
      {"another format", view(GpuViewDimension::kTexture2D, 0, 0, GpuFormat::kBgra8Unorm), false},
  };
  for (const Case& c : cases) EXPECT_EQ(bool(device_->CreateShaderResourceView(mipped.get(), &c.desc)), c.ok) << c.what;
  auto whole = device_->CreateShaderResourceView(mipped.get(), nullptr);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->texture(), mipped.get());
  EXPECT_EQ(whole->desc().mip_levels, 4u);
  EXPECT_FALSE(device_->CreateShaderResourceView(target_only.get(), nullptr));
  EXPECT_FALSE(device_->CreateShaderResourceView(nullptr, nullptr));
}

TEST_P(GpuTextureTest, SamplersAndPixelShaders) {
  GpuSamplerDesc point;
  point.min_filter = point.mag_filter = point.mip_filter = GpuFilter::kPoint;
  point.address_u = GpuAddressMode::kWrap;
  point.address_v = GpuAddressMode::kMirror;
  point.address_w = GpuAddressMode::kBorder;
  point.border_color[3] = 0.0f;
  GpuSamplerDesc aniso;
  aniso.anisotropic = true;
  aniso.max_anisotropy = 16;
  aniso.mip_lod_bias = -16.0f;
  aniso.min_lod = 1.0f;
  aniso.max_lod = 5.0f;
  for (const GpuSamplerDesc& desc : {point, aniso}) {
    auto sampler = device_->CreateSamplerState(desc);
    ASSERT_TRUE(sampler);
    EXPECT_EQ(sampler->desc().address_v, desc.address_v);
    EXPECT_EQ(sampler->desc().max_anisotropy, desc.max_anisotropy);
  }

  const uint8_t code[] = {'D', 'X', 'B', 'C', 1, 2, 3, 4, 5};
  auto shader = device_->CreatePixelShader(code, sizeof(code));
  ASSERT_TRUE(shader);
  EXPECT_EQ(shader->byte_code(), Bytes(code, code + sizeof(code)));
  EXPECT_FALSE(device_->CreatePixelShader(code, 0));
  EXPECT_FALSE(device_->CreatePixelShader(nullptr, 4));
}

TEST_P(GpuTextureTest, PixelStageBindingsFollowTheCalls) {
  auto texture = device_->CreateTexture2D(TextureCaseDesc(4, 4, GpuFormat::kRgba8Unorm), nullptr);
  auto view = device_->CreateShaderResourceView(texture.get(), nullptr);
  auto sampler = device_->CreateSamplerState(GpuSamplerDesc{});
  ASSERT_TRUE(view && sampler);
  GpuShaderResourceView* views[2] = {view.get(), view.get()};
  GpuSamplerState* samplers[1] = {sampler.get()};
  context_->PSSetShaderResources(3, 2, views);
  context_->PSSetSamplers(15, 1, samplers);
  EXPECT_EQ(context_->PSGetShaderResource(3), view.get());
  EXPECT_EQ(context_->PSGetShaderResource(4), view.get());
  EXPECT_EQ(context_->PSGetShaderResource(5), nullptr);
  EXPECT_EQ(context_->PSGetSampler(15), sampler.get());
  // Slots past the end are ignored; a null array unbinds.
  context_->PSSetSamplers(kGpuSamplerSlots - 1, 2, nullptr);
  EXPECT_EQ(context_->PSGetSampler(15), nullptr);
  EXPECT_EQ(context_->PSGetShaderResource(kGpuShaderResourceSlots), nullptr);

  // The deferred context records bindings (holding what they name) for the immediate one.
  auto deferred = device_->CreateDeferredContext();
  GpuShaderResourceView* one[1] = {view.get()};
  deferred->PSSetShaderResources(0, 1, one);
  deferred->PSSetSamplers(0, 1, samplers);
  EXPECT_EQ(deferred->PSGetShaderResource(0), nullptr);
  auto list = deferred->FinishCommandList(false);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->OperationCount(), 2u);
  // The list runs from the defaults; afterwards the context has its own
  // bindings back (restore_state) or none. The view lives on in the records.
  view.reset();
  context_->PSSetShaderResources(3, 2, nullptr);
  context_->PSSetSamplers(7, 1, samplers);
  context_->ExecuteCommandList(list.get(), true);
  EXPECT_EQ(context_->PSGetShaderResource(0), nullptr);
  EXPECT_EQ(context_->PSGetSampler(0), nullptr);
  EXPECT_EQ(context_->PSGetSampler(7), sampler.get());
  context_->ExecuteCommandList(list.get(), false);
  EXPECT_EQ(context_->PSGetSampler(7), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Backends, GpuTextureTest, ::testing::Values(GpuBackendKind::kNull, GpuBackendKind::kVulkan),
                         [](const ::testing::TestParamInfo<GpuBackendKind>& info) {
                           return std::string(GpuBackendName(info.param));
                         });

TEST(GpuNullTextureTest, RecordsTheNewObjectsAndBindings) {
  auto device = CreateGpuDevice(GpuBackendKind::kNull, GpuDeviceOptions{}, nullptr);
  ASSERT_TRUE(device);
  GpuTextureDesc desc;
  desc.name = "sky";
  desc.width = desc.height = 32;
  desc.format = GpuFormat::kBc1UnormSrgb;
  desc.mip_levels = 6;
  desc.array_size = 6;
  desc.misc = kGpuMiscTextureCube;
  desc.bind = kGpuBindShaderResource;
  auto cube = device->CreateTexture2D(desc, nullptr);
  auto view = device->CreateShaderResourceView(cube.get(), nullptr);
  GpuSamplerDesc sampler_desc;
  sampler_desc.mip_filter = GpuFilter::kPoint;
  sampler_desc.address_u = GpuAddressMode::kWrap;
  auto sampler = device->CreateSamplerState(sampler_desc);
  const uint8_t code[3] = {1, 2, 3};
  auto shader = device->CreatePixelShader(code, 3);
  GpuShaderResourceView* views[2] = {view.get(), nullptr};
  GpuSamplerState* samplers[1] = {sampler.get()};
  device->GetImmediateContext()->PSSetShaderResources(0, 2, views);
  device->GetImmediateContext()->PSSetSamplers(0, 1, samplers);
  device->CreateShaderResourceView(device->CreateTexture2D(TextureCaseDesc(4, 4, GpuFormat::kR8Unorm), nullptr).get(), nullptr);
  std::vector<std::string> lines = device->GetCallRecord();
  const std::vector<std::string> expected = {
      "CreateTexture2D sky 32x32 BC1_SRGB mips 6 array 6 cube default sr",
      "CreateShaderResourceView sky BC1_SRGB cube mips 0-5",
      "CreateSamplerState llp wrap clamp clamp bias 0 aniso 1 lod 0 3.40282e+38 border 1 1 1 1",
      "CreatePixelShader 3 bytes",
      "immediate.PSSetShaderResources 0 2 sky null",
      "immediate.PSSetSamplers 0 1 sampler",
      "CreateTexture2D 4x4_R8 4x4 R8 default sr",
      "CreateShaderResourceView 4x4_R8 R8 2d mips 0-0",
  };
  ASSERT_GE(lines.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(lines.end() - expected.size(), lines.end()), expected);
}

// A device without block-compressed formats decodes them when textures are made.
TEST(GpuVulkanBlockDecodeTest, DecodedTexturesSampleExactly) {
  GpuDeviceOptions options;
  options.no_block_compression = true;
  std::string error;
  auto device = CreateGpuDevice(GpuBackendKind::kVulkan, options, &error);
  if (!device) GTEST_SKIP() << error;
  GpuContext* context = device->GetImmediateContext();
  for (GpuFormat format :
       {GpuFormat::kBc1Unorm, GpuFormat::kBc2Unorm, GpuFormat::kBc3Unorm, GpuFormat::kBc4Unorm, GpuFormat::kBc5Unorm}) {
    SCOPED_TRACE(GpuFormatName(format));
    GpuTextureDesc desc;
    desc.width = 8;
    desc.height = 4;
    desc.mip_levels = 2;
    desc.format = format;
    desc.bind = kGpuBindShaderResource;
    Bytes level0 = Pattern(2 * GpuFormatBytes(format), 1), level1 = Pattern(GpuFormatBytes(format), 2);
    GpuInitialData initial[2] = {{level0.data(), 0}, {level1.data(), 0}};
    auto texture = device->CreateTexture2D(desc, initial);
    ASSERT_TRUE(texture);
    EXPECT_TRUE(device->CreateShaderResourceView(texture.get(), nullptr));
    GpuTextureDesc target_desc;
    target_desc.width = 8;
    target_desc.height = 4;
    target_desc.bind = kGpuBindRenderTarget;
    auto target = device->CreateTexture2D(target_desc, nullptr);
    const GpuRect rect{0, 0, 8, 4};
    context->BlitTexture(target.get(), rect, texture.get(), rect, GpuFilter::kPoint);
    target_desc.usage = GpuUsage::kStaging;
    target_desc.bind = 0;
    auto staging = device->CreateTexture2D(target_desc, nullptr);
    context->CopyResource(staging.get(), target.get());
    GpuMappedTexture mapped;
    ASSERT_TRUE(context->Map(staging.get(), GpuMapMode::kRead, &mapped));
    Bytes expected(8 * 4 * 4);
    ASSERT_TRUE(DecodeBlockCompressed(format, level0.data(), 2 * GpuFormatBytes(format), 8, 4, expected.data(), 32));
    EXPECT_EQ(Bytes(static_cast<uint8_t*>(mapped.data), static_cast<uint8_t*>(mapped.data) + expected.size()),
              expected);
    context->Unmap(staging.get());
  }
  // BC7 has no decoder here: such a texture cannot be made.
  GpuTextureDesc bc7;
  bc7.width = bc7.height = 4;
  bc7.format = GpuFormat::kBc7Unorm;
  bc7.bind = kGpuBindShaderResource;
  Bytes block(16, 0);
  GpuInitialData data{block.data(), 16};
  EXPECT_FALSE(device->CreateTexture2D(bc7, &data));
}

}  // namespace
}  // namespace gpu_texture_test
}  // namespace platform
