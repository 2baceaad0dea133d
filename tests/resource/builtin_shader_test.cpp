// The built-in shaders, made by the "ShaderEmbedded" module on the null GPU:
// every shader present with its name, stage, SPIR-V byte code, elements and the
// constants the naming rules give it.
#include "resource/builtin_shader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kernel/module.h"
#include "kernel/string_hash.h"
#include "platform/gpu/gpu_context.h"
#include "platform/gpu/gpu_shader_module.h"
#include "platform/window.h"
#include "resource/builtin_shader_blocks.h"
#include "resource/pixel_shader.h"
#include "resource/shader.h"
#include "support/render_engine.h"

namespace {

class BuiltinShaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_STREQ(KtGetHardwareLayerModules()[4].name, "ShaderEmbedded    ");
    // The module's SoftInit, as the engine's start runs it.
    ASSERT_TRUE(engine_.Start("BuiltinShaderTest", platform::GpuBackendKind::kNull,
                              {.graphics = false, .vertex_declarations = false}));
  }
  void TearDown() override { engine_.Stop(); }

  q7test::RenderEngine engine_;
};

std::set<std::string> ConstantNames(const Kt2Shader* shader) {
  std::set<std::string> names;
  for (uint32_t i = 0; i < shader->GetConstantCount(); ++i) names.insert(shader->GetConstants()[i].name);
  return names;
}

TEST_F(BuiltinShaderTest, EveryShaderIsMadeWithItsNameStageAndByteCode) {
  for (int32_t n = 0; n < kKtBuiltinVertexShaderCount; ++n) {
    Kt2VertexShader* shader = GetBuiltinVertexShader(n);
    ASSERT_NE(shader, nullptr) << n;
    EXPECT_EQ(shader->GetTypeId(), kKt2TypeVertexShader) << n;
    const std::string name = shader->GetName();
    EXPECT_EQ(name.rfind("kt_vertex_shader_", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".vcg") << name;
    EXPECT_EQ(shader->GetByteCodeKind(), Kt2ByteCodeKind::kSpirv) << name;
    EXPECT_NE(shader->GetInputSignatureHash(), 0u) << name;
    ASSERT_GE(shader->GetOutputCount(), 1u) << name;
    EXPECT_EQ(shader->GetOutputs()[0].usage, kKt2ShaderUsagePosition) << name;
  }
  for (int32_t n = 0; n < kKtBuiltinPixelShaderCount; ++n) {
    Kt2PixelShader* shader = GetBuiltinPixelShader(n);
    ASSERT_NE(shader, nullptr) << n;
    EXPECT_EQ(shader->GetTypeId(), kKt2TypePixelShader) << n;
    const std::string name = shader->GetName();
    EXPECT_EQ(name.rfind("kt_pixel_shader_", 0), 0u) << name;
    EXPECT_EQ(shader->GetByteCodeKind(), Kt2ByteCodeKind::kSpirv) << name;
    ASSERT_NE(shader->GetDeviceShader(), nullptr) << name;  // made on the null GPU
    ASSERT_EQ(shader->GetOutputCount(), 1u) << name;
    EXPECT_EQ(shader->GetOutputs()[0].usage, kKt2ShaderUsageColor) << name;
  }
  const std::vector<std::string> calls = engine_.server()->GetDevice()->GetCallRecord();
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const std::string& line) { return line.rfind("CreatePixelShader ", 0) == 0; }),
            kKtBuiltinPixelShaderCount);
  EXPECT_EQ(GetBuiltinVertexShader(kKtBuiltinVertexShaderCount), nullptr);
  EXPECT_EQ(GetBuiltinPixelShader(-1), nullptr);
}

TEST_F(BuiltinShaderTest, NumbersFollowTheList) {
  const struct {
    int32_t n;
    const char* name;
  } vertex[] = {{0, "kt_vertex_shader_n_n_p_p.vcg"},          {11, "kt_vertex_shader_l_l_pc_pc.vcg"},
                {21, "kt_vertex_shader_v2n_n_p_p.vcg"},        {40, "kt_vertex_shader_l_lczmm_ps_pcs.vcg"},
                {55, "kt_vertex_shader_l_l_pcttnt_pcttnt.vcg"}, {60, "kt_vertex_shader_font.vcg"},
                {65, "kt_vertex_shader_cubemap_n_pn_pn.vcg"}},
    pixel[] = {{0, "kt_pixel_shader_n_n_c_1.pcg"},     {23, "kt_pixel_shader_h_c_n_1.pcg"},
               {28, "kt_pixel_shader_n_n_n_1.pcg"},    {29, "kt_pixel_shader_b_d1_ttnt_1.pcg"},
               {46, "kt_pixel_shader_movie.pcg"},      {50, "kt_pixel_shader_n_n_ta_1.pcg"},
               {55, "kt_pixel_shader_cubemap_n_n_a.pcg"}};
  for (const auto& v : vertex) EXPECT_STREQ(GetBuiltinVertexShader(v.n)->GetName(), v.name);
  for (const auto& p : pixel) EXPECT_STREQ(GetBuiltinPixelShader(p.n)->GetName(), p.name);

  // 0 passes the position through: one input, one output, no constants.
  const Kt2VertexShader* pass = GetBuiltinVertexShader(0);
  ASSERT_EQ(pass->GetInputCount(), 1u);
  EXPECT_EQ(pass->GetInputs()[0].usage, kKt2ShaderUsagePosition);
  EXPECT_EQ(pass->GetOutputCount(), 1u);
  EXPECT_EQ(pass->GetConstantCount(), 0u);
  EXPECT_EQ(pass->GetConstantShadow(), nullptr);
  // 28 outputs opaque white: it reads nothing at all.
  const Kt2PixelShader* white = GetBuiltinPixelShader(28);
  EXPECT_EQ(white->GetInputCount(), 0u);
  EXPECT_EQ(white->GetConstantCount(), 0u);
  EXPECT_EQ(white->GetTextureCount(), 0u);
}

// Every constant of every built-in shader as the rules give it: source-variable
// name, columns x rows, bytes, type 1, registered by name.
TEST_F(BuiltinShaderTest, ConstantsFollowTheRules) {
  struct Rule {
    const char* source;
    int columns, rows, bytes;
  };
  const std::map<std::string, Rule> rules = {
      {"_kt_color", {"PRIMITIVE_COLOR", 4, 1, 16}},
      {"_kt_position_z", {"PRIMITIVE_Z", 1, 1, 4}},
      {"_kt_size_min", {"PRIMITIVE_SIZE_MIN", 1, 1, 4}},
      {"_kt_size_max", {"PRIMITIVE_SIZE_MAX", 1, 1, 4}},
      {"_kt_system_virtual_screen_param", {"_KT_SYSTEM_VIRTUAL_SCREEN_PARAM", 4, 1, 16}},
      {"_kt_system_viewport_param", {"_KT_SYSTEM_VIEWPORT_PARAM", 4, 1, 16}},
      {"_kt_world_view_projection_matrix", {"WORLDVIEWPROJECTION", 4, 4, 64}},
      {"_kt_world_view_matrix", {"WORLDVIEW", 4, 4, 64}},
      {"_kt_light_lowest", {"LIGHT_LOWEST", 1, 1, 4}},
      {"_kt_size", {"SIZE", 2, 1, 8}},
      {"_kt_offset", {"OFFSET", 2, 1, 8}},
      {"local_matrix", {"WORLDVIEWPROJECTION", 4, 4, 64}},
      {"world_matrix", {"WORLD", 3, 3, 44}},
      {"light_dir", {"LIGHTDIRECTION", 3, 1, 12}},
  };
  std::vector<const Kt2Shader*> shaders;
  for (int32_t n = 0; n < kKtBuiltinVertexShaderCount; ++n) shaders.push_back(GetBuiltinVertexShader(n));
  for (int32_t n = 0; n < kKtBuiltinPixelShaderCount; ++n) shaders.push_back(GetBuiltinPixelShader(n));
  for (const Kt2Shader* shader : shaders) {
    const std::string name = shader->GetName();
    uint32_t end = 0;
    for (uint32_t i = 0; i < shader->GetConstantCount(); ++i) {
      const Kt2ShaderConstant& c = shader->GetConstants()[i];
      auto rule = rules.find(c.name);
      ASSERT_NE(rule, rules.end()) << name << ": " << c.name;
      Rule expected = rule->second;
      if (std::string(c.name) == "_kt_position_z" && name.find("_font") != std::string::npos) expected.source = "POSITION_Z";
      if (std::string(c.name) == "_kt_world_view_projection_matrix" && name == "kt_vertex_shader_light_volume.vcg")
        expected.source = "WORLD_VIEW_PROJECTION";
      if (std::string(c.name) == "world_matrix" && name == "kt_vertex_shader_l_l_pn_pn.vcg")
        expected = {"WORLD", 4, 4, 64};
      EXPECT_STREQ(c.source, expected.source) << name << ": " << c.name;
      EXPECT_EQ(c.columns, expected.columns) << name << ": " << c.name;
      EXPECT_EQ(c.rows, expected.rows) << name << ": " << c.name;
      EXPECT_EQ(c.location->size, expected.bytes) << name << ": " << c.name;
      EXPECT_EQ(c.type, 1) << name << ": " << c.name;
      EXPECT_GT(c.index, 0) << name << ": " << c.name;
      EXPECT_EQ(c.default_value != nullptr, std::string(c.name) == "_kt_system_viewport_param") << name;
      end = std::max<uint32_t>(end, c.location->offset + c.location->size);
    }
    EXPECT_EQ(shader->GetConstantBufferSize(), (end + 15) / 16 * 16) << name;
  }

  using Names = std::set<std::string>;
  const struct {
    bool vertex;
    int32_t n;
    Names constants;
  } sets[] = {
      {true, 4, {"_kt_color"}},
      {true, 11, {"_kt_world_view_projection_matrix"}},
      {true, 27, {"_kt_system_virtual_screen_param", "_kt_position_z"}},
      {true, 40, {"_kt_world_view_projection_matrix", "_kt_color", "_kt_position_z", "_kt_size_min", "_kt_size_max"}},
      {true, 47, {"local_matrix", "world_matrix"}},
      {true, 48, {"local_matrix"}},
      {true, 56, {"_kt_system_viewport_param"}},
      {true, 57, {"_kt_world_view_projection_matrix", "_kt_system_viewport_param"}},
      {true, 58, {"_kt_world_view_projection_matrix", "_kt_world_view_matrix", "_kt_light_lowest"}},
      {true, 59, {"_kt_world_view_projection_matrix", "_kt_world_view_matrix", "_kt_light_lowest", "_kt_color"}},
      {true, 60, {"_kt_system_virtual_screen_param", "_kt_position_z", "_kt_size"}},
      {true, 62, {"_kt_system_virtual_screen_param", "_kt_position_z", "_kt_size", "_kt_offset"}},
      {true, 64, {}},
      {false, 9, {"_kt_color"}},
      {false, 14, {}},
      {false, 29, {"light_dir"}},
      {false, 35, {"_kt_color"}},
      {false, 46, {}},
  };
  for (const auto& s : sets) {
    const Kt2Shader* shader =
        s.vertex ? static_cast<const Kt2Shader*>(GetBuiltinVertexShader(s.n)) : GetBuiltinPixelShader(s.n);
    EXPECT_EQ(ConstantNames(shader), s.constants) << shader->GetName();
  }
  const float* viewport = nullptr;
  for (uint32_t i = 0; i < GetBuiltinVertexShader(56)->GetConstantCount(); ++i)
    viewport = reinterpret_cast<const float*>(GetBuiltinVertexShader(56)->GetConstants()[i].default_value);
  ASSERT_NE(viewport, nullptr);
  EXPECT_EQ(viewport[0], 1.0f);
  EXPECT_EQ(viewport[1], 1.0f);
  EXPECT_EQ(viewport[2], 0.0f);
  EXPECT_EQ(viewport[3], 0.0f);
}

TEST_F(BuiltinShaderTest, TexturesAndElements) {
  // Generic texture shaders sample "_samp0" / "TEXTURE0" at slot 0, cube maps with kind 5.
  const Kt2ShaderTexture& plain = GetBuiltinPixelShader(1)->GetTextures()[0];
  EXPECT_STREQ(plain.name, "_samp0");
  EXPECT_STREQ(plain.binding, "TEXTURE0");
  EXPECT_EQ(plain.slot, 0);
  EXPECT_EQ(plain.kind, 2);
  EXPECT_EQ(GetBuiltinPixelShader(51)->GetTextures()[0].kind, 5);
  const Kt2PixelShader* bump = GetBuiltinPixelShader(29);
  ASSERT_EQ(bump->GetTextureCount(), 2u);
  EXPECT_STREQ(bump->GetTextures()[0].name, "samp");
  EXPECT_STREQ(bump->GetTextures()[0].binding, "TEXUNIT0");
  EXPECT_STREQ(bump->GetTextures()[1].name, "bump");
  EXPECT_EQ(bump->GetTextures()[1].slot, 1);
  // No texture names a material: no material hash finds one.
  int32_t slot = -1;
  EXPECT_EQ(bump->FindTextureSlot(KtStringHash("bump"), &slot), 0);

  // Point sizes go out with usage 0; two texture coordinates as TEXCOORD0 and 1.
  const Kt2VertexShader* points = GetBuiltinVertexShader(32);
  ASSERT_EQ(points->GetInputCount(), 2u);
  EXPECT_EQ(points->GetInputs()[1].usage, kKt2ShaderUsagePsize);
  ASSERT_EQ(points->GetOutputCount(), 2u);
  EXPECT_EQ(points->GetOutputs()[1].usage, kKt2ShaderUsageUnknown);
  const Kt2VertexShader* two = GetBuiltinVertexShader(51);
  std::vector<int> texcoords;
  for (uint32_t i = 0; i < two->GetOutputCount(); ++i)
    if (two->GetOutputs()[i].usage == kKt2ShaderUsageTexcoord) texcoords.push_back(two->GetOutputs()[i].usage_index);
  EXPECT_EQ(texcoords, (std::vector<int>{0, 1, 6, 7}));
}

TEST_F(BuiltinShaderTest, ReleaseEmptiesTheTables) {
  ReleaseBuiltinShaders();
  EXPECT_EQ(GetBuiltinVertexShader(0), nullptr);
  EXPECT_EQ(GetBuiltinPixelShader(28), nullptr);
  BuildBuiltinShaders();
  EXPECT_NE(GetBuiltinPixelShader(28), nullptr);
}

// The GPU layer prepares every built-in shader for its stage, and reads from
// each vertex shader the inputs its item's element table lists.
TEST_F(BuiltinShaderTest, EveryShaderPreparesAndItsInputsMatchItsElements) {
  const std::map<int32_t, std::string> semantics = {
      {kKt2ShaderUsagePosition, "POSITION"}, {kKt2ShaderUsageNormal, "NORMAL"},   {kKt2ShaderUsageColor, "COLOR"},
      {kKt2ShaderUsageTexcoord, "TEXCOORD"}, {kKt2ShaderUsageTangent, "TANGENT"}, {kKt2ShaderUsagePsize, "PSIZE"}};
  std::string error;
  for (int32_t n = 0; n < kKtBuiltinVertexShaderCount; ++n) {
    const Kt2VertexShader* shader = GetBuiltinVertexShader(n);
    platform::GpuShaderModule module;
    ASSERT_TRUE(platform::GpuPrepareShaderModule(shader->GetByteCode(), shader->GetByteCodeSize(),
                                                 platform::GpuShaderStage::kVertex, 0, &module, &error))
        << shader->GetName() << ": " << error;
    std::multiset<std::string> listed, read;
    for (uint32_t i = 0; i < shader->GetInputCount(); ++i) {
      const Kt2ShaderElement& e = shader->GetInputs()[i];
      listed.insert(semantics.at(e.usage) + std::to_string(e.usage_index));
    }
    for (const platform::GpuShaderInput& input : module.inputs)
      read.insert(input.semantic + std::to_string(input.semantic_index));
    EXPECT_EQ(read, listed) << shader->GetName();
  }
  for (int32_t n = 0; n < kKtBuiltinPixelShaderCount; ++n) {
    const Kt2PixelShader* shader = GetBuiltinPixelShader(n);
    platform::GpuShaderModule module;
    EXPECT_TRUE(platform::GpuPrepareShaderModule(shader->GetByteCode(), shader->GetByteCodeSize(),
                                                 platform::GpuShaderStage::kPixel, 1, &module, &error))
        << shader->GetName() << ": " << error;
  }
}

}  // namespace
