// Shader items read from blocks written by our shader writer: the tables, the
// constant buffer's size and shadow, texture lookups, the input signature, the
// byte code's kind, and every malformed block refused with a log line.
#include "resource/shader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/byte_order.h"
#include "kernel/resource_block.h"
#include "kernel/string_hash.h"
#include "resource/pixel_shader.h"
#include "resource/shader_parameter_manager.h"
#include "support/dxbc_writer.h"
#include "support/log_capture.h"
#include "support/small_graphic_server.h"
#include "writers/srd_shader_writer.h"
#include "writers/srd_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The first words of a SPIR-V module (magic, version, generator, bound, schema).
Bytes SpirvCode() {
  const uint32_t words[] = {0x07230203u, 0x00010000u, 0, 8, 0};
  Bytes code(sizeof(words));
  std::memcpy(code.data(), words, sizeof(words));
  return code;
}

SrdShader TestShader(uint32_t tag = kKt2TagVertexShader) {
  SrdShader s;
  s.tag = tag;
  s.name = "vs_test";
  s.byte_code = SpirvCode();
  s.inputs = {{1, 0, 0, 0xF, 0xF}, {3, 0, 1, 0xF, 0xF}};
  s.outputs = {{1, 0, 255, 0xF, 0xF}, {3, 0, 0, 0xF, 0xF}};
  SrdShaderConstant color{"_kt_color", "PRIMITIVE_COLOR", 0, 16, 4, 1};
  SrdShaderConstant weight{"_test_shader_weight", "WEIGHT", 64, 12, 3, 1};
  weight.type = 20;  // unknown type codes are kept as 0
  weight.flags = 3;
  weight.default_value = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0};
  s.constants = {color, weight};
  SrdShaderTexture base{"_samp0", "TEXTURE0", "", 0, 2, 255};
  SrdShaderTexture detail{"tex_b", "TEXTURE1", "diffuse", 3, 5, 7};
  SrdShaderTexture again{"tex_c", "TEXTURE2", "diffuse", 9, 9, 1};
  s.textures = {base, detail, again};
  return s;
}

Bytes Descriptor(const SrdShader& shader) {
  Bytes descriptor;
  std::string error;
  EXPECT_TRUE(BuildSrdShaderDescriptor(shader, &descriptor, &error)) << error;
  return descriptor;
}

// A stand-alone image ("$CFH", item, "$CT0") around a descriptor.
Bytes Image(uint32_t tag, Bytes descriptor, const Bytes& code) {
  SrdWriterOptions options;
  options.header_block = false;
  SrdWriter writer(options);
  SrdInfo info("vs_test");
  info.AddLocation(SrdBase::kInfo, code);
  writer.AddItem(tag, std::move(descriptor), info);
  SrdImages images;
  std::string error;
  EXPECT_TRUE(writer.Finish(&images, &error)) << error;
  return images.srd;
}

TEST(ShaderItem, ReadsItsTables) {
  Bytes image = Image(kKt2TagVertexShader, Descriptor(TestShader()), SpirvCode());
  Kt2VertexShader shader;
  ASSERT_TRUE(shader.Setup(image.data(), image.size()));
  EXPECT_STREQ(shader.GetName(), "vs_test");
  EXPECT_EQ(shader.GetByteCodeKind(), Kt2ByteCodeKind::kSpirv);
  EXPECT_EQ(shader.GetByteCodeSize(), 20u);

  ASSERT_EQ(shader.GetConstantCount(), 2u);
  const Kt2ShaderConstant* c = shader.GetConstants();
  EXPECT_STREQ(c[0].name, "_kt_color");
  EXPECT_EQ(c[0].name_hash, KtStringHash("_kt_color"));
  EXPECT_STREQ(c[0].source, "PRIMITIVE_COLOR");
  EXPECT_EQ(c[0].index, KtShaderParameterManager::GetInstance()->GetIndex("_kt_color"));
  EXPECT_EQ(c[0].type, 1);
  EXPECT_EQ(c[0].default_value, nullptr);
  EXPECT_EQ(c[1].type, 0);
  EXPECT_EQ(c[1].flags, 1);
  EXPECT_EQ(c[1].columns, 3);
  EXPECT_EQ(c[1].location->offset, 64);
  EXPECT_EQ(c[1].location->size, 12);
  ASSERT_NE(c[1].default_value, nullptr);
  EXPECT_EQ(c[1].default_value[4], 2);
  // 12 bytes at 64: the buffer is the largest end rounded up to 16, not a sum.
  EXPECT_EQ(shader.GetConstantBufferSize(), 80u);
  ASSERT_NE(shader.GetConstantShadow(), nullptr);

  ASSERT_EQ(shader.GetTextureCount(), 3u);
  const Kt2ShaderTexture* t = shader.GetTextures();
  EXPECT_STREQ(t[0].name, "_samp0");
  EXPECT_STREQ(t[0].binding, "TEXTURE0");
  EXPECT_EQ(t[0].material, nullptr);
  EXPECT_EQ(t[0].sampler, 255);  // none given stays 255
  EXPECT_EQ(t[1].sampler, 7);
  EXPECT_EQ(t[1].kind, 5);
  EXPECT_EQ(t[2].kind, 0);  // unknown kinds become 0

  ASSERT_EQ(shader.GetInputCount(), 2u);
  EXPECT_EQ(shader.GetInputs()[1].usage, kKt2ShaderUsageColor);
  ASSERT_EQ(shader.GetOutputCount(), 2u);
  EXPECT_EQ(shader.GetOutputs()[0].usage, kKt2ShaderUsagePosition);
}

TEST(ShaderItem, FindsTextureSlotsByMaterialName) {
  Bytes image = Image(kKt2TagPixelShader, Descriptor(TestShader(kKt2TagPixelShader)), SpirvCode());
  Kt2PixelShader shader;
  ASSERT_TRUE(shader.Setup(image.data(), image.size()));
  int32_t slot = -5;
  EXPECT_EQ(shader.FindTextureSlot(KtStringHash("diffuse"), &slot), 1);
  EXPECT_EQ(slot, 3);  // the first of two entries with that material
  slot = -5;
  EXPECT_EQ(shader.FindTextureSlot(KtStringHash("normal"), &slot), 0);
  EXPECT_EQ(slot, -5);
  // The entry without a material matches no hash, not even that of no name.
  EXPECT_EQ(shader.FindTextureSlot(0, &slot), 0);
}

TEST(ShaderItem, InputSignatureHashNeedsDetails) {
  SrdShader with = TestShader();
  Bytes image = Image(kKt2TagVertexShader, Descriptor(with), SpirvCode());
  Kt2VertexShader shader;
  ASSERT_TRUE(shader.Setup(image.data(), image.size()));
  EXPECT_NE(shader.GetInputSignatureHash(), 0u);

  // A different register changes the signature.
  SrdShader moved = TestShader();
  moved.inputs[1].reg = 4;
  Bytes moved_image = Image(kKt2TagVertexShader, Descriptor(moved), SpirvCode());
  Kt2VertexShader other;
  ASSERT_TRUE(other.Setup(moved_image.data(), moved_image.size()));
  EXPECT_NE(other.GetInputSignatureHash(), shader.GetInputSignatureHash());

  SrdShader without = TestShader();
  without.details = false;
  Bytes plain = Image(kKt2TagVertexShader, Descriptor(without), SpirvCode());
  Kt2VertexShader no_details;
  ASSERT_TRUE(no_details.Setup(plain.data(), plain.size()));
  EXPECT_EQ(no_details.GetInputSignatureHash(), 0u);
}

TEST(ShaderItem, PixelShaderKeepsBitZeroOfItsCreationFlags) {
  SrdShader s = TestShader(kKt2TagPixelShader);
  s.creation_flags = 0x0003;
  Bytes image = Image(kKt2TagPixelShader, Descriptor(s), SpirvCode());
  Kt2PixelShader shader;
  ASSERT_TRUE(shader.Setup(image.data(), image.size()));
  EXPECT_EQ(shader.GetCreateFlag(), 1);
}

// DXBC goes to the device like SPIR-V (which translates it); a container that
// does not read, or holds another stage's shader, is refused with a log line.
TEST(ShaderItem, DxbcIsMadeThroughTheDeviceAndABrokenContainerIsRefused) {
  q7test::SmallGraphicServer gpu;
  gpu.Start("ShaderItemDxbc", platform::GpuBackendKind::kNull);
  const Bytes dxbc = q7test::DxbcConstantColourPixelShader();
  {
    Bytes image = Image(kKt2TagPixelShader, Descriptor(TestShader(kKt2TagPixelShader)), dxbc);
    Kt2PixelShader shader;
    ASSERT_TRUE(shader.Setup(image.data(), image.size()));
    EXPECT_EQ(shader.GetByteCodeKind(), Kt2ByteCodeKind::kDxbc);
    EXPECT_NE(shader.GetDeviceShader(), nullptr);
    EXPECT_EQ(shader.GetConstantCount(), 2u);
  }
  Bytes broken = dxbc;
  broken.resize(broken.size() - 4);
  const struct {
    uint32_t tag;
    Bytes code;
    const char* expected;
  } refused[] = {{kKt2TagPixelShader, Bytes{'D', 'X', 'B', 'C', 1, 2, 3, 4, 5, 6, 7, 8}, "not a DXBC container"},
                 {kKt2TagPixelShader, broken, "DXBC container claims"},
                 {kKt2TagVertexShader, dxbc, "DXBC shader is a pixel shader, not a vertex shader"}};
  for (const auto& r : refused) {
    Bytes image = Image(r.tag, Descriptor(TestShader(r.tag)), r.code);
    std::unique_ptr<Kt2Shader> shader;
    if (r.tag == kKt2TagPixelShader) {
      shader = std::make_unique<Kt2PixelShader>();
    } else {
      shader = std::make_unique<Kt2VertexShader>();
    }
    bool read = true;
    const std::string log =
        q7test::CaptureLog(KtLogLevel::kWarning, [&] { read = shader->Setup(image.data(), image.size()); });
    EXPECT_FALSE(read) << r.expected;
    EXPECT_NE(log.find(r.expected), std::string::npos) << log;
  }
  gpu.Stop();
}

TEST(ShaderItem, MalformedBlocksAreRefusedWithALogLine) {
  const Bytes base = Descriptor(TestShader());
  const size_t constants = ReadLe16(base.data() + 10);
  const size_t extension = ReadLe16(base.data() + 4);
  const size_t location = ReadLe16(base.data() + constants + 4);           // of the first constant
  const size_t second_location = ReadLe16(base.data() + constants + 12 + 4);
  const struct {
    const char* what;
    std::function<void(Bytes*)> patch;
    const char* expected;
    Bytes code;
  } cases[] = {
      {"another format", [](Bytes* d) { (*d)[0] = 5; }, "descriptor format 5", {}},
      {"shorter than its header", [](Bytes* d) { d->resize(20); }, "shorter than its 24-byte header", {}},
      {"byte code entry that does not exist", [](Bytes* d) { (*d)[18] = 3; }, "byte code entry 3", {}},
      {"byte code of no known kind", [](Bytes*) {}, "neither SPIR-V nor DXBC", Bytes{1, 2, 3, 4, 5, 6, 7, 8}},
      {"extension record past the end", [](Bytes* d) { WriteLe16(d->data() + 4, uint32_t(d->size() - 4)); },
       "extension record at", {}},
      {"constant count past the table", [](Bytes* d) { (*d)[16] = 200; }, "constant table of 200 entries", {}},
      {"constants without a table", [](Bytes* d) { WriteLe16(d->data() + 10, 0); }, "constant table of 2 entries at 0", {}},
      {"texture count past the table", [](Bytes* d) { (*d)[17] = 100; }, "texture table of 100 entries", {}},
      {"input count past the table", [](Bytes* d) { (*d)[14] = 250; }, "input element table", {}},
      {"constant name outside", [&](Bytes* d) { WriteLe16(d->data() + constants, uint32_t(d->size())); }, "a name of constant 0",
       {}},
      {"location record outside", [&](Bytes* d) { WriteLe16(d->data() + constants + 4, uint32_t(d->size() - 2)); },
       "constant \"_kt_color\" has no location record", {}},
      {"constant reading past its buffer", [&](Bytes* d) { WriteLe16(d->data() + second_location + 4, 64); },
       "constant \"_test_shader_weight\" (64 bytes at 64) reads past its 80-byte buffer", {}},
      {"constant in a buffer that does not exist", [&](Bytes* d) { WriteLe16(d->data() + location, 2); },
       "constant \"_kt_color\" names constant buffer 2 of 1", {}},
      {"constant past the largest buffer", [&](Bytes* d) {
         (*d)[extension + 6] = 0;  // no buffer table: only the hard limit holds
         WriteLe16(d->data() + location + 2, 65530);
       },
       "past the largest constant buffer", {}},
      {"default value running out", [&](Bytes* d) { WriteLe16(d->data() + constants + 12 + 6, uint32_t(d->size() - 8)); },
       "default value of constant \"_test_shader_weight\"", {}},
      {"buffer table past the end", [&](Bytes* d) { (*d)[extension + 6] = 90; }, "constant-buffer table of 90", {}},
      {"detail table past the end", [&](Bytes* d) { WriteLe16(d->data() + extension, uint32_t(d->size() - 2)); },
       "input detail table", {}},
      {"texture name outside", [](Bytes* d) { WriteLe16(d->data() + ReadLe16(d->data() + 12) + 2, 0xFFF0); }, "a name of texture 0", {}},
  };
  for (const auto& c : cases) {
    Bytes descriptor = base;
    c.patch(&descriptor);
    Bytes image = Image(kKt2TagVertexShader, descriptor, c.code.empty() ? SpirvCode() : c.code);
    Kt2VertexShader shader;
    bool read = true;
    const std::string log =
        q7test::CaptureLog(KtLogLevel::kWarning, [&] { read = shader.Setup(image.data(), image.size()); });
    EXPECT_FALSE(read) << c.what;
    EXPECT_NE(log.find("shader \"vs_test\": "), std::string::npos) << c.what << ": " << log;
    EXPECT_NE(log.find(c.expected), std::string::npos) << c.what << ": " << log;
    EXPECT_EQ(shader.GetConstantShadow(), nullptr) << c.what;
  }
}

TEST(ShaderItem, ARefusedBlockRegistersNoNames) {
  SrdShader s = TestShader();
  s.constants[1].name = "_test_refused_only_name";
  Bytes descriptor = Descriptor(s);
  WriteLe16(descriptor.data() + ReadLe16(descriptor.data() + 12) + 2, 0xFFF0);  // refused at the textures, after the constants
  Bytes image = Image(kKt2TagVertexShader, descriptor, SpirvCode());
  const int32_t before = KtShaderParameterManager::GetInstance()->GetCount();
  Kt2VertexShader shader;
  q7test::CaptureLog(KtLogLevel::kError, [&] { EXPECT_FALSE(shader.Setup(image.data(), image.size())); });
  EXPECT_EQ(KtShaderParameterManager::GetInstance()->GetCount(), before);
}

}  // namespace
