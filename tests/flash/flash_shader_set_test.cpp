// The flash shader set on the null GPU: every shader made under its name with
// the constants, textures and elements its role needs, found by number.
#include "flash/flash_shader_set.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "flash_draw_fixture.h"

namespace {

using FlashShaderSetTest = FlashDrawFixture;

std::set<std::string> ConstantNames(const Kt2Shader* shader) {
  std::set<std::string> names;
  for (uint32_t i = 0; i < shader->GetConstantCount(); ++i) names.insert(shader->GetConstants()[i].name);
  return names;
}

TEST_F(FlashShaderSetTest, EveryShaderHasItsNameConstantsAndTextures) {
  using Names = std::set<std::string>;
  const struct {
    int32_t n;
    Names constants;
    uint32_t textures;
  } pixel[] = {
      {kFlashPsColor, {"_kt_color"}, 0},
      {kFlashPsTexture, {"_kt_color"}, 1},
      {kFlashPsGrayScale, {"_kt_color"}, 1},
      {kFlashPsAlphaTest, {"_kt_color", "_kt_alpha"}, 1},
      {kFlashPsGrayScaleAlphaTest, {"_kt_color", "_kt_alpha"}, 1},
      {kFlashPsAlphaReplace, {"_kt_color"}, 1},
      {kFlashPsGrayScaleAlphaReplace, {"_kt_color"}, 1},
      {kFlashPsAtMask,
       {"_kt_color", "_kt_alpha", "mask_position0", "mask_position1", "mask_position2", "mask_position3"},
       2},
      {kFlashPsBinaryAa, {"_kt_color", "_kt_weight0", "_kt_weight1"}, 1},
      {kFlashPsBinaryAaAlphaReplace, {"_kt_color", "_kt_weight0", "_kt_weight1", "_kt_power"}, 1},
      {kFlashPsBinaryAaMul, {"_kt_color", "_kt_weight0", "_kt_weight1", "_kt_power", "_kt_blend"}, 2},
      {kFlashPsBinaryAaAlphaReplaceMul, {"_kt_color", "_kt_weight0", "_kt_weight1", "_kt_power", "_kt_blend"}, 2},
  };
  for (const auto& p : pixel) {
    const Kt2PixelShader* shader = GetFlashPixelShader(p.n);
    ASSERT_NE(shader, nullptr) << p.n;
    EXPECT_STREQ(shader->GetName(), GetFlashPixelShaderName(p.n));
    EXPECT_EQ(std::string(shader->GetName()).rfind("game_flash_pixel_shader_n_c_c", 0), 0u);
    EXPECT_NE(shader->GetDeviceShader(), nullptr) << p.n;
    EXPECT_EQ(ConstantNames(shader), p.constants) << shader->GetName();
    EXPECT_EQ(shader->GetTextureCount(), p.textures) << shader->GetName();
  }
  const Kt2VertexShader* aa = GetFlashVertexShader(kFlashVsBinaryAa);
  ASSERT_NE(aa, nullptr);
  EXPECT_STREQ(aa->GetName(), "game_flash_vertex_shader_n_c_ct_1_binary_aa.vcg");
  EXPECT_EQ(ConstantNames(aa), (Names{"_kt_offset"}));
  EXPECT_EQ(aa->GetOutputCount(), 11u);  // position, colour, nine coordinates
  const Kt2VertexShader* at_mask = GetFlashVertexShader(kFlashVsAtMask);
  ASSERT_NE(at_mask, nullptr);
  EXPECT_EQ(ConstantNames(at_mask), (Names{"mask_position_ex0", "mask_position_ex3"}));
  EXPECT_EQ(at_mask->GetOutputCount(), 4u);

  EXPECT_EQ(GetFlashVertexShader(kFlashVertexShaderCount), nullptr);
  EXPECT_EQ(GetFlashPixelShader(-1), nullptr);
  EXPECT_EQ(GetFlashPixelShaderName(kFlashPixelShaderCount), nullptr);
  // Made again, the set replaces the old one; released, it is gone.
  EXPECT_TRUE(CreateFlashShaders());
  EXPECT_NE(GetFlashPixelShader(11), nullptr);
  ReleaseFlashShaders();
  EXPECT_EQ(GetFlashPixelShader(0), nullptr);
  EXPECT_TRUE(CreateFlashShaders());
}

}  // namespace
