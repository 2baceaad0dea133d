// Texture and pixel shader items over the graphic server's device (the null
// GPU, and Vulkan offscreen where a driver starts), sampler descriptions and
// the shader parameter registry. Containers are written with our writers.
#include "resource/texture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "resource/pixel_shader.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "resource/sampler_description.h"
#include "resource/shader_parameter_manager.h"
#include "support/small_graphic_server.h"
#include "writers/srd_shader_writer.h"
#include "writers/srd_texture_writer.h"
#include "writers/srd_writer.h"
#include "graphics/d3d_resource.h"
#include "graphics/graphic_server.h"
#include "kernel/string_hash.h"
#include "platform/gpu/gpu_context.h"
#include "platform/png.h"
#include "platform/window.h"
#include "srd_test_support.h"
#include "support/log_capture.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace texture_test {

namespace {

using Bytes = std::vector<uint8_t>;
using platform::GpuFormat;

// Distinct bytes for each level.
Bytes TexturePattern(size_t size, uint32_t seed) {
  Bytes out(size);
  for (size_t i = 0; i < size; ++i) out[i] = uint8_t(i * 13 + seed * 41 + (i >> 7));
  return out;
}

// A texture of `code` with every level (and face) filled with its own pattern.
SrdTexture MakeTexture(uint8_t code, uint16_t width, uint16_t height, uint8_t mips, uint8_t flags = 0) {
  SrdTexture t;
  t.name = "tex";
  t.format_code = code;
  t.width = width;
  t.height = height;
  t.mip_count = mips;
  t.flags = flags;
  const uint32_t faces = (flags & kSrdTextureFlagCube) ? 6 : 1;
  for (uint32_t i = 0; i < faces * mips; ++i) {
    const uint32_t level = i % mips;
    t.levels.push_back(TexturePattern(SrdTextureLevelSize(code, SrdTextureLevelDimension(code, width, level),
                                                   SrdTextureLevelDimension(code, height, level)),
                               i));
  }
  return t;
}

// A single embedded texture: "$CFH", "$TXR", "$CT0", levels in ".srdv".
SrdImages Write(const SrdTexture& texture) {
  SrdWriterOptions options;
  options.header_block = false;
  SrdWriter writer(options);
  std::string error;
  EXPECT_TRUE(AddSrdTexture(&writer, texture, &error)) << error;
  return q7test::Finish(writer);
}

// Offset in the image of the "$TXR" data of an embedded texture, and of its "$RSI" data.
constexpr size_t kRecord = 32;
size_t InfoData(SrdImages& images) { return q7test::InfoDataOffset(images.srd, 0); }

class TextureTest : public ::testing::Test {
 protected:
  void SetUp() override { StartServer(platform::GpuBackendKind::kNull); }
  void TearDown() override { gpu_.Stop(); }

  void StartServer(platform::GpuBackendKind backend) {
    gpu_.Start("TextureTest", backend);
  }

  // Reads the embedded texture; the item stays valid while `images` does.
  std::unique_ptr<Kt2Texture> Read(SrdImages& images, bool* ok = nullptr) {
    auto texture = std::make_unique<Kt2Texture>();
    const bool read = texture->Setup(images.srd.data(), images.srd.size(), nullptr, 0,
                                     images.srdv.empty() ? nullptr : images.srdv.data(), images.srdv.size());
    if (ok) *ok = read;
    return texture;
  }

  platform::GpuTexture2D* Device(const Kt2Texture& texture) {
    return texture.GetDeviceTexture() ? texture.GetDeviceTexture()->GetTexture() : nullptr;
  }

  // Every subresource of a device texture, packed, through a staging copy on the server's device.
  std::vector<Bytes> ReadBack(platform::GpuTexture2D* texture) {
    platform::GpuDevice* device = gpu_.server->GetDevice();
    platform::GpuContext* context = gpu_.server->GetImmediateContext();
    platform::GpuTextureDesc desc = texture->desc();
    desc.usage = platform::GpuUsage::kStaging;
    desc.bind = 0;
    desc.misc = 0;
    desc.name = "staging";
    auto staging = device->CreateTexture2D(desc, nullptr);
    EXPECT_TRUE(staging);
    if (!staging) return {};
    context->CopyResource(staging.get(), texture);
    std::vector<Bytes> out;
    for (uint32_t i = 0; i < desc.mip_levels * desc.array_size; ++i) {
      const uint32_t level = i % desc.mip_levels;
      const uint32_t row = platform::GpuFormatRowPitch(desc.format, platform::GpuMipSize(desc.width, level));
      const uint32_t rows = platform::GpuFormatRowCount(desc.format, platform::GpuMipSize(desc.height, level));
      platform::GpuMappedTexture mapped;
      EXPECT_TRUE(context->MapSubresource(staging.get(), i, platform::GpuMapMode::kRead, &mapped));
      if (mapped.data == nullptr) return {};
      Bytes bytes(size_t{row} * rows);
      for (uint32_t y = 0; y < rows; ++y)
        std::memcpy(&bytes[size_t{y} * row], static_cast<uint8_t*>(mapped.data) + size_t{y} * mapped.row_pitch, row);
      context->Unmap(staging.get());
      out.push_back(std::move(bytes));
    }
    return out;
  }

  std::vector<std::string> Record() { return gpu_.server->GetDevice()->GetCallRecord(); }
  std::string LastLine(const std::string& prefix) {
    std::vector<std::string> lines = Record();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
      if (it->rfind(prefix, 0) == 0) return *it;
    return "";
  }

  q7test::SmallGraphicServer gpu_;
};

TEST(TextureFormatTest, CodesMapThroughTheTable) {
  struct Case {
    uint32_t code;
    bool ok;
    uint32_t id;
    bool compressed;
  } cases[] = {
      {0, true, 0, false},    {1, true, 1, false},   {14, true, 14, false}, {15, true, 15, true},
      {22, true, 22, true},   {23, true, 24, false}, {24, true, 25, false}, {25, false, 0, false},
      {26, false, 0, false},  {27, true, 23, false}, {28, true, 29, true},  {29, false, 0, false},
      {255, false, 0, false},
  };
  for (const Case& c : cases) {
    uint32_t id = 99;
    bool compressed = true;
    ASSERT_EQ(Kt2TextureFormatFromCode(c.code, &id, &compressed), c.ok) << c.code;
    if (!c.ok) continue;
    EXPECT_EQ(id, c.id) << c.code;
    EXPECT_EQ(compressed, c.compressed) << c.code;
  }
  // The sRGB column applies where the format has an sRGB form.
  EXPECT_EQ(Kt2GetTextureGpuFormat(15, false), GpuFormat::kBc1Unorm);
  EXPECT_EQ(Kt2GetTextureGpuFormat(15, true), GpuFormat::kBc1UnormSrgb);
  EXPECT_EQ(Kt2GetTextureGpuFormat(20, true), GpuFormat::kBc5Unorm);
  EXPECT_EQ(Kt2GetTextureGpuFormat(23, false), GpuFormat::kRgba8Unorm);
  EXPECT_EQ(Kt2GetTextureGpuFormat(24, false), GpuFormat::kUnknown);
  EXPECT_EQ(Kt2GetTextureGpuFormat(31, false), GpuFormat::kUnknown);
  EXPECT_EQ(Kt2GetTextureFormatInfo(30), nullptr);
  // Row pitches of a 32x32 BC1 texture's six levels.
  const uint32_t pitches[6] = {64, 32, 16, 8, 8, 8};
  for (uint32_t level = 0; level < 6; ++level) EXPECT_EQ(Kt2TextureRowPitch(15, 32u >> level), pitches[level]);
  EXPECT_EQ(Kt2TextureRowPitch(23, 30), 120u);
  EXPECT_EQ(Kt2TextureLevelSize(17, 32, 32), 1024u);
}

TEST_F(TextureTest, Bc1LevelsAreCreatedWithTheirRowPitches) {
  SrdTexture source = MakeTexture(15, 32, 32, 6);
  SrdImages images = Write(source);
  bool ok = false;
  auto texture = Read(images, &ok);
  ASSERT_TRUE(ok);
  EXPECT_STREQ(texture->GetName(), "tex");
  EXPECT_EQ(texture->GetRowPitch(), 64u);
  EXPECT_EQ(texture->GetMipCount(), 6u);
  EXPECT_EQ(texture->GetDepth(), 1u);
  EXPECT_EQ(texture->GetFormatId(), 15u);
  EXPECT_TRUE(texture->IsCompressed());
  EXPECT_EQ(texture->GetPixels(), images.srdv.data());
  EXPECT_EQ(texture->GetDataSize(), 512u);
  platform::GpuTexture2D* device = Device(*texture);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->desc().format, GpuFormat::kBc1Unorm);
  EXPECT_EQ(device->desc().mip_levels, 6u);
  ASSERT_NE(texture->GetView(), nullptr);
  EXPECT_EQ(texture->GetView()->GetView()->desc().mip_levels, 6u);
  EXPECT_EQ(texture->GetView()->GetView()->desc().dimension, platform::GpuViewDimension::kTexture2D);
  // Each level's blocks arrive whole: a wrong pitch would shift or cut them.
  EXPECT_EQ(ReadBack(device), source.levels);
  EXPECT_EQ(LastLine("CreateTexture2D tex"), "CreateTexture2D tex 32x32 BC1 mips 6 default sr data");
}

TEST_F(TextureTest, BlockTexturesAreRoundedToWholeBlocks) {
  SrdTexture source = MakeTexture(17, 30, 30, 3);
  SrdImages images = Write(source);
  auto texture = Read(images);
  EXPECT_EQ(texture->GetWidth(), 30u);
  EXPECT_EQ(texture->GetHeight(), 30u);
  platform::GpuTexture2D* device = Device(*texture);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->desc().width, 32u);
  EXPECT_EQ(device->desc().height, 32u);
  EXPECT_EQ(device->desc().format, GpuFormat::kBc3Unorm);
  EXPECT_EQ(ReadBack(device), source.levels);
}

TEST_F(TextureTest, FlagsChooseTheDeviceTexture) {
  struct Case {
    const char* what;
    uint8_t code, flags;
    bool device;
    GpuFormat format;
  } cases[] = {
      {"code 27 is RGBA8", 27, 0, true, GpuFormat::kRgba8Unorm},
      {"code 27 with sRGB", 27, kSrdTextureFlagSrgb, true, GpuFormat::kRgba8UnormSrgb},
      {"BC1 with sRGB", 15, kSrdTextureFlagSrgb, true, GpuFormat::kBc1UnormSrgb},
      {"BC5 has no sRGB form", 20, kSrdTextureFlagSrgb, true, GpuFormat::kBc5Unorm},
      {"code 23 has no GPU format", 23, 0, false, GpuFormat::kUnknown},
      {"code 3 has no GPU format", 3, 0, false, GpuFormat::kUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SrdImages images = Write(MakeTexture(c.code, 16, 8, 2, c.flags));
    bool ok = false;
    auto texture = Read(images, &ok);
    EXPECT_TRUE(ok);  // the item keeps its description either way
    EXPECT_EQ(texture->GetFlags() & kKt2TextureSrgb, c.flags & kSrdTextureFlagSrgb ? kKt2TextureSrgb : 0u);
    platform::GpuTexture2D* device = Device(*texture);
    ASSERT_EQ(device != nullptr, c.device);
    EXPECT_EQ(texture->GetView() != nullptr, c.device);
    if (device) {
      EXPECT_EQ(device->desc().format, c.format);
    }
  }

  // Bit 29: the description only; the other block bits are kept as they are.
  SrdImages images = Write(MakeTexture(27, 8, 8, 1, 0x67));
  images.srd[kRecord + 4] = 0xFF;  // bit 7 of the byte is not stored
  SrdTexture plain = MakeTexture(27, 8, 8, 1);
  auto texture = std::make_unique<Kt2Texture>();
  gpu_.server->GetDevice()->ClearCallRecord();
  ASSERT_TRUE(texture->CreateFromMemory("none", 23, plain.levels[0].data(), 256, 8, 8, 32, kKt2TextureNoDevice, 1));
  EXPECT_EQ(texture->GetDeviceTexture(), nullptr);
  EXPECT_EQ(texture->GetWidth(), 8u);
  EXPECT_TRUE(Record().empty());
  auto flagged = Read(images);
  EXPECT_EQ(flagged->GetFlags(), 0x7Fu);
}

TEST_F(TextureTest, CubeFacesComeFromTheirDataLocations) {
  SrdTexture source = MakeTexture(27, 8, 8, 2, kSrdTextureFlagCube);
  source.first_location = 2;  // two unrelated locations first
  SrdImages images = Write(source);
  bool ok = false;
  auto texture = Read(images, &ok);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(texture->IsCube());
  platform::GpuTexture2D* device = Device(*texture);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->desc().array_size, 6u);
  EXPECT_EQ(device->desc().misc, platform::kGpuMiscTextureCube);
  EXPECT_EQ(texture->GetView()->GetView()->desc().dimension, platform::GpuViewDimension::kTextureCube);
  // Subresources are face by face, each face's levels in order: the writer's order.
  EXPECT_EQ(ReadBack(device), source.levels);
}

TEST_F(TextureTest, MalformedTexturesAreRefused) {
  struct Case {
    const char* what;
    void (*patch)(SrdImages& images, size_t info);
  } cases[] = {
      {"format code 25 (an id past the table)", [](SrdImages& i, size_t) { i.srd[kRecord + 12] = 25; }},
      {"format code 26", [](SrdImages& i, size_t) { i.srd[kRecord + 12] = 26; }},
      {"format code 29 (no id)", [](SrdImages& i, size_t) { i.srd[kRecord + 12] = 29; }},
      {"format code 200", [](SrdImages& i, size_t) { i.srd[kRecord + 12] = 200; }},
      {"a level one byte short", [](SrdImages& i, size_t info) { q7test::PutU32(i.srd, info + 16 + 16 * 2 + 4, 15); }},
      {"the first level one byte short",
       [](SrdImages& i, size_t info) { q7test::PutU32(i.srd, info + 16 + 4, 16 * 8 * 4 - 1); }},
      {"a level past the end of the .srdv",
       [](SrdImages& i, size_t info) { q7test::PutU32(i.srd, info + 16 + 16 + 4, uint32_t(i.srdv.size())); }},
      {"more levels than locations", [](SrdImages& i, size_t) { i.srd[kRecord + 13] = 4; }},
      {"the first level past the location table", [](SrdImages& i, size_t) { i.srd[kRecord + 5] = 3; }},
      {"no levels", [](SrdImages& i, size_t) { i.srd[kRecord + 13] = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SrdImages images = Write(MakeTexture(27, 16, 8, 3));
    ASSERT_EQ(images.srd[kRecord + 12], 27);
    c.patch(images, InfoData(images));
    bool ok = true;
    auto texture = Read(images, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(texture->GetDeviceTexture(), nullptr);
  }

  // Inside a container the refused texture is dropped; its neighbour stays.
  SrdWriter writer;
  std::string error;
  SrdTexture bad = MakeTexture(27, 4, 4, 1), good = MakeTexture(27, 4, 4, 1);
  bad.name = "bad";
  good.name = "good";
  ASSERT_TRUE(AddSrdTexture(&writer, bad, &error)) << error;
  ASSERT_TRUE(AddSrdTexture(&writer, good, &error)) << error;
  SrdImages images = q7test::Finish(writer);
  const size_t info = q7test::InfoDataOffset(images.srd, 1, 0);
  q7test::PutU32(images.srd, info + 16 + 4, 63);
  Kt2ResourceFile file;
  ASSERT_TRUE(q7test::LoadImages(&file, images, Kt2ResourceFactory::GetInstance()));
  EXPECT_EQ(file.GetTextureCount(), 1);
  EXPECT_EQ(file.FindTexture("bad"), nullptr);
  ASSERT_NE(file.FindTexture("good"), nullptr);
  EXPECT_NE(file.FindTexture("good")->GetDeviceTexture(), nullptr);
}

TEST_F(TextureTest, TexturesFromMemory) {
  Bytes pixels = TexturePattern(4096, 7);
  Kt2Texture texture;
  ASSERT_TRUE(texture.CreateFromImage("font_page", 23, pixels.data(), 4096, 32, 32, 0, 1));
  EXPECT_EQ(texture.GetRowPitch(), 128u);
  EXPECT_STREQ(texture.GetName(), "font_page");
  EXPECT_EQ(texture.GetNameHash(), KtStringHash("font_page"));
  platform::GpuTexture2D* device = Device(texture);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(ReadBack(device), std::vector<Bytes>{pixels});

  // Padded rows are taken at their pitch; later levels start empty.
  Bytes padded(16 * 40, 0xAA);
  Bytes packed;
  for (uint32_t y = 0; y < 16; ++y)
    for (uint32_t x = 0; x < 32; ++x) packed.push_back(padded[y * 40 + x] = uint8_t(x + y));
  ASSERT_TRUE(texture.CreateFromMemory("padded", 8, padded.data(), uint32_t(padded.size()), 32, 16, 40, 0, 2));
  std::vector<Bytes> levels = ReadBack(Device(texture));
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[0], packed);
  EXPECT_EQ(levels[1], Bytes(16 * 8, 0));

  // Too little data for the first level, or no device texture possible: refused.
  EXPECT_FALSE(texture.CreateFromMemory("short", 23, pixels.data(), 4095, 32, 32, 128, 0, 1));
  EXPECT_EQ(texture.GetDeviceTexture(), nullptr);
  EXPECT_FALSE(texture.CreateFromImage("unknown", 24, pixels.data(), 4096, 32, 32, 0, 1));
  // No pixels: an empty texture (a render target's).
  ASSERT_TRUE(texture.CreateFromMemory("target", 1, nullptr, 0, 64, 32, 0, 0, 1));
  EXPECT_EQ(ReadBack(Device(texture)), std::vector<Bytes>{Bytes(64 * 32 * 4, 0)});
}

TEST_F(TextureTest, TheItemReleasesItsDeviceObjects) {
  SrdImages images = Write(MakeTexture(27, 4, 4, 1));
  auto texture = Read(images);
  KtD3DResourceTexture2D* wrapper = texture->GetDeviceTexture();
  ASSERT_NE(wrapper, nullptr);
  wrapper->AddRef();
  EXPECT_EQ(wrapper->GetRefCount(), 3);  // the item's, its view's and ours
  texture.reset();
  EXPECT_EQ(wrapper->GetRefCount(), 1);  // only ours is left
  EXPECT_STREQ(wrapper->GetName(), "tex");
  wrapper->Release();
}

TEST_F(TextureTest, PixelShadersMakeTheirDeviceShader) {
  const Bytes code = {0x03, 0x02, 0x23, 0x07, 0, 0, 1, 0, 9, 8, 7, 6};  // SPIR-V
  SrdShader shader_block;
  shader_block.tag = kKt2TagPixelShader;
  shader_block.name = "ps_blur";
  shader_block.byte_code = code;
  shader_block.creation_flags = 0x8001;
  SrdWriter writer;
  std::string error;
  ASSERT_TRUE(AddSrdShader(&writer, shader_block, &error)) << error;
  SrdImages images = q7test::Finish(writer);
  Kt2ResourceFile file;
  ASSERT_TRUE(q7test::LoadImages(&file, images, Kt2ResourceFactory::GetInstance()));
  Kt2PixelShader* shader = file.FindPixelShader("ps_blur");
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(shader->GetShaderKind(), 5);
  EXPECT_EQ(shader->GetCreateFlag(), 1);
  ASSERT_EQ(shader->GetByteCodeSize(), code.size());
  ASSERT_NE(shader->GetDeviceShader(), nullptr);
  EXPECT_STREQ(shader->GetDeviceShader()->GetName(), "ps_blur");
  EXPECT_EQ(shader->GetDeviceShader()->GetShader()->byte_code(), code);
  EXPECT_EQ(LastLine("CreatePixelShader"), "CreatePixelShader 12 bytes");
}

TEST(SamplerDescriptionTest, LayoutAndConstructors) {
  KtSamplerDescription d(kKtSamplerClamp, kKtSamplerLinear);
  uint8_t bytes[16];
  std::memcpy(bytes, &d, 16);
  const uint8_t expected[16] = {0, 0, 0, 0, 0, 0, 2, 2, 2, 1, 1, 1, 1, 0, 0, 1};
  EXPECT_EQ(0, std::memcmp(bytes, expected, 16));
  KtSamplerDescription full(kKtSamplerMirror, kKtSamplerPoint, 0.5f, 1, 3, 8, 2, 0);
  std::memcpy(bytes, &full, 16);
  float bias;
  std::memcpy(&bias, bytes, 4);
  EXPECT_EQ(bias, 0.5f);
  const uint8_t rest[12] = {1, 3, 3, 3, 3, 0, 0, 0, 8, 0, 2, 0};
  EXPECT_EQ(0, std::memcmp(bytes + 4, rest, 12));
  EXPECT_NE(d, full);
  EXPECT_EQ(d, KtSamplerDescription(kKtSamplerClamp, kKtSamplerLinear));
}

TEST(SamplerDescriptionTest, ConversionToTheGpuSampler) {
  using platform::GpuAddressMode;
  using platform::GpuFilter;
  KtSamplerDescription d(kKtSamplerWrap, kKtSamplerLinear);
  d.address[1] = kKtSamplerBorder;
  d.address[2] = 9;  // no such code: clamp
  d.filter[2] = kKtSamplerPoint;
  platform::GpuSamplerDesc g = KtConvertSamplerDescription(6, d);
  EXPECT_EQ(g.address_u, GpuAddressMode::kWrap);
  EXPECT_EQ(g.address_v, GpuAddressMode::kBorder);
  EXPECT_EQ(g.address_w, GpuAddressMode::kClamp);
  EXPECT_EQ(g.min_filter, GpuFilter::kLinear);
  EXPECT_EQ(g.mag_filter, GpuFilter::kLinear);
  EXPECT_EQ(g.mip_filter, GpuFilter::kPoint);
  EXPECT_FALSE(g.anisotropic);
  EXPECT_EQ(g.comparison, platform::GpuComparison::kNever);

  struct Case {
    float bias;
    uint8_t min_lod, max_lod, anisotropy, border;
    uint32_t mips;
    float want_bias, want_min, want_max;
    bool aniso;
    float alpha;
  } cases[] = {
      {-20.0f, 0, 0, 1, 0, 1, -16.0f, 0.0f, 0.0f, false, 0.0f},
      {20.0f, 2, 9, 2, 1, 6, 15.96875f, 2.0f, 5.0f, true, 1.0f},
      {0.25f, 9, 9, 16, 2, 4, 0.25f, 3.0f, 3.0f, true, 1.0f},
      {0.0f, 1, 1, 0, 7, 0, 0.0f, 0.0f, 0.0f, false, 0.0f},  // no levels; border past the table
  };
  for (const Case& c : cases) {
    KtSamplerDescription s(kKtSamplerWrap, kKtSamplerLinear, c.bias, c.min_lod, c.max_lod, c.anisotropy, c.border, 1);
    platform::GpuSamplerDesc r = KtConvertSamplerDescription(c.mips, s);
    EXPECT_EQ(r.mip_lod_bias, c.want_bias);
    EXPECT_EQ(r.min_lod, c.want_min);
    EXPECT_EQ(r.max_lod, c.want_max);
    EXPECT_EQ(r.anisotropic, c.aniso);
    EXPECT_EQ(r.max_anisotropy, c.anisotropy);
    EXPECT_EQ(r.border_color[3], c.alpha);
  }
}

TEST_F(TextureTest, BindingATextureWithItsSampler) {
  SrdImages images = Write(MakeTexture(27, 4, 4, 3));
  auto texture = Read(images);
  platform::GpuContext* context = gpu_.server->GetImmediateContext();
  platform::GpuDevice* device = gpu_.server->GetDevice();
  device->ClearCallRecord();
  BindTextureWithSampler(2, nullptr);
  KtTextureBinding binding;
  BindTextureWithSampler(2, &binding);  // no texture
  EXPECT_TRUE(Record().empty());

  binding.texture = texture.get();
  binding.sampler = KtSamplerDescription(kKtSamplerWrap, kKtSamplerLinear, 0.0f, 0, 9, 1, 0, 1);
  BindTextureWithSampler(2, &binding);
  EXPECT_EQ(context->PSGetShaderResource(2), texture->GetView()->GetView());
  ASSERT_NE(context->PSGetSampler(2), nullptr);
  EXPECT_EQ(context->PSGetSampler(2)->desc().max_lod, 2.0f);  // three levels
  const std::vector<std::string> made = {
      "CreateSamplerState lll wrap wrap wrap bias 0 aniso 1 lod 0 2 border 0 0 0 0",
      "immediate.PSSetShaderResources 2 1 tex",
      "immediate.PSSetSamplers 2 1 sampler",
  };
  EXPECT_EQ(Record(), made);

  // A holder's sampler is used as it is.
  KtSamplerHolder holder;
  holder.sampler = KtD3DCreateSamplerState(platform::GpuSamplerDesc{});
  binding.holder = &holder;
  device->ClearCallRecord();
  BindTextureWithSampler(0, &binding);
  EXPECT_EQ(context->PSGetSampler(0), holder.sampler.get());
  EXPECT_EQ(Record().size(), 2u);

  UnbindPixelShaderResources();
  EXPECT_EQ(context->PSGetShaderResource(0), nullptr);
  EXPECT_EQ(context->PSGetShaderResource(2), nullptr);
  std::string unbind = "immediate.PSSetShaderResources 0 16";
  for (int i = 0; i < 16; ++i) unbind += " null";
  EXPECT_EQ(LastLine("immediate.PSSetShaderResources"), unbind);
}

TEST(ShaderParameterManagerTest, NamesGetLastingIndices) {
  auto registry = std::make_unique<KtShaderParameterManager>();
  EXPECT_EQ(registry->GetCount(), 1);
  ASSERT_NE(registry->GetEntry(0), nullptr);
  EXPECT_STREQ(registry->GetEntry(0)->name, "shader parameter invalid");
  EXPECT_EQ(registry->GetEntry(0)->name_hash, KtStringHash("shader parameter invalid", 24));
  static const char kDiffuse[] = "g_DiffuseColor";
  EXPECT_EQ(registry->GetIndex(kDiffuse), 1);
  EXPECT_EQ(registry->GetIndex("g_Light"), 2);
  std::string copy = kDiffuse;
  EXPECT_EQ(registry->GetIndex(copy.c_str()), 1);                // by hash, whatever the pointer
  EXPECT_EQ(registry->GetEntry(1)->name, kDiffuse);              // the first caller's pointer, not a copy
  EXPECT_EQ(registry->GetIndex("shader parameter invalid"), 3);  // entry 0 is never matched
  EXPECT_EQ(registry->GetIndex(nullptr), 0);

  // 1023 names fit; the next one gets 0 with a log line instead of writing past the table.
  static std::vector<std::string> names;
  names.clear();
  for (int32_t i = 0; i < KtShaderParameterManager::kCapacity; ++i) names.push_back(std::to_string(i) + "p");
  size_t next = 0;
  while (registry->GetCount() < KtShaderParameterManager::kCapacity) {
    const int32_t count = registry->GetCount();
    ASSERT_EQ(registry->GetIndex(names[next++].c_str()), count);
  }
  int32_t last = -1;
  const std::string log =
      q7test::CaptureLog(KtLogLevel::kWarning, [&] { last = registry->GetIndex(names[next].c_str()); });
  EXPECT_EQ(last, 0);
  EXPECT_NE(log.find("shader parameter registry is full (1023 names): \"" + names[next] + "\" gets index 0"),
            std::string::npos)
      << log;
  EXPECT_EQ(registry->GetCount(), KtShaderParameterManager::kCapacity);
  EXPECT_EQ(registry->GetIndex("g_Light"), 2);
  EXPECT_EQ(KtShaderParameterManager::GetInstance(), KtShaderParameterManager::GetInstance());
}

// On Vulkan: a PNG written as a texture container, read back as a Kt2Texture, gives back its pixels.
TEST_F(TextureTest, PngThroughTheWriterReadsBackOnVulkan) {
  StartServer(platform::GpuBackendKind::kVulkan);
  if (gpu_.server->GetBackendKind() != platform::GpuBackendKind::kVulkan) GTEST_SKIP() << "no Vulkan driver";
  const uint32_t width = 24, height = 12;
  Bytes pixels(width * height * 4);
  for (uint32_t i = 0; i < width * height; ++i) {
    pixels[i * 4] = uint8_t(i * 5), pixels[i * 4 + 1] = uint8_t(i * 3 + 7), pixels[i * 4 + 2] = uint8_t(255 - i);
    pixels[i * 4 + 3] = uint8_t(i % 2 ? 255 : 128);
  }
  char path[] = "/tmp/q7_texture_test_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  std::string error;
  ASSERT_TRUE(platform::WritePng(path, width, height, pixels.data(), width * 4, &error)) << error;
  uint32_t w = 0, h = 0;
  Bytes loaded;
  ASSERT_TRUE(platform::ReadPng(path, &w, &h, &loaded, &error)) << error;
  std::remove(path);

  struct Case {
    SrdTextureEncoding encoding;
    GpuFormat format;
  } cases[] = {{SrdTextureEncoding::kRgba8, GpuFormat::kRgba8Unorm},
               {SrdTextureEncoding::kBgra8, GpuFormat::kBgra8Unorm},
               {SrdTextureEncoding::kBc1, GpuFormat::kBc1Unorm}};
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::GpuFormatName(c.format));
    SrdTexture source;
    ASSERT_TRUE(BuildSrdTexture("png", loaded.data(), w, h, c.encoding, true, &source, &error)) << error;
    SrdWriter writer;
    ASSERT_TRUE(AddSrdTexture(&writer, source, &error)) << error;
    SrdImages images = q7test::Finish(writer);
    Kt2ResourceFile file;
    ASSERT_TRUE(q7test::LoadImages(&file, images, Kt2ResourceFactory::GetInstance()));
    Kt2Texture* texture = file.FindTexture("png");
    ASSERT_NE(texture, nullptr);
    platform::GpuTexture2D* device = Device(*texture);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->desc().format, c.format);
    EXPECT_EQ(device->desc().mip_levels, 5u);
    std::vector<Bytes> levels = ReadBack(device);
    EXPECT_EQ(levels, source.levels);
    if (c.encoding == SrdTextureEncoding::kRgba8 && !levels.empty()) {
      EXPECT_EQ(levels[0], pixels);
    }
  }
}

// The light probes make their textures with code 33, which the table lacks:
// they are B8G8R8A8 texels.
TEST_F(TextureTest, LightProbeTexturesAreBgra8) {
  Bytes texels = TexturePattern(256, 3);
  Kt2Texture texture;
  ASSERT_TRUE(texture.CreateFromImage("LightProbe", kKt2FormatLightProbe, texels.data(), 256, 8, 8, 0, 1));
  EXPECT_EQ(texture.GetFormatId(), uint32_t{kKt2FormatBgra8});
  EXPECT_EQ(texture.GetRowPitch(), 32u);
  platform::GpuTexture2D* device = Device(texture);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->desc().format, platform::GpuFormat::kBgra8Unorm);
  EXPECT_EQ(ReadBack(device), std::vector<Bytes>{texels});
  // Other codes outside the table are still refused.
  EXPECT_FALSE(texture.CreateFromImage("bad", 34, texels.data(), 256, 8, 8, 0, 1));
}

}  // namespace

}  // namespace texture_test
