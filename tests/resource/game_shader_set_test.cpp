// The game shader set on the null GPU: nothing before creation, one set for
// good after it, and every shader with the name, constants (with their
// source-variable names), textures and slots that its users look up.
#include "resource/game_shader_set.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "files/package_manager.h"
#include "resource/pixel_shader.h"
#include "resource/shader.h"
#include "support/render_engine.h"

namespace {

class GameShaderSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine_.Start("GameShaderSetTest", platform::GpuBackendKind::kNull,
                              {.graphics = false, .shaders = false, .vertex_declarations = false}));
    ReleaseGameShaderSet();
  }
  void TearDown() override {
    ReleaseGameShaderSet();
    engine_.Stop();
  }

  q7test::RenderEngine engine_;
};

TEST_F(GameShaderSetTest, GettersAreNullUntilCreatedAndASecondCreateKeepsTheSet) {
  EXPECT_EQ(GetGameShaderSet(), nullptr);
  EXPECT_EQ(GetGameVertexShader(0), nullptr);
  EXPECT_EQ(GetGamePixelShader(kGamePsModelAoColorDefault), nullptr);

  CreateGameShaderSet();
  GameShaderSet* set = GetGameShaderSet();
  ASSERT_NE(set, nullptr);
  std::vector<const void*> items;
  for (int32_t n = 0; n < GameShaderSet::kVertexShaderCount; ++n) {
    Kt2VertexShader* shader = GetGameVertexShader(n);
    ASSERT_NE(shader, nullptr) << n;
    EXPECT_EQ(shader->GetTypeId(), kKt2TypeVertexShader);
    EXPECT_EQ(shader->GetByteCodeKind(), Kt2ByteCodeKind::kSpirv);
    EXPECT_NE(shader->GetDeviceShader(), nullptr) << n;
    items.push_back(shader);
  }
  for (int32_t n = 0; n < GameShaderSet::kPixelShaderCount; ++n) {
    Kt2PixelShader* shader = GetGamePixelShader(n);
    ASSERT_NE(shader, nullptr) << n;
    EXPECT_EQ(shader->GetTypeId(), kKt2TypePixelShader);
    EXPECT_NE(shader->GetDeviceShader(), nullptr) << n;
    items.push_back(shader);
  }
  EXPECT_EQ(GetGameVertexShader(-1), nullptr);
  EXPECT_EQ(GetGameVertexShader(GameShaderSet::kVertexShaderCount), nullptr);
  EXPECT_EQ(GetGamePixelShader(GameShaderSet::kPixelShaderCount), nullptr);

  CreateGameShaderSet();
  EXPECT_EQ(GetGameShaderSet(), set);
  std::vector<const void*> again;
  for (int32_t n = 0; n < GameShaderSet::kVertexShaderCount; ++n) again.push_back(GetGameVertexShader(n));
  for (int32_t n = 0; n < GameShaderSet::kPixelShaderCount; ++n) again.push_back(GetGamePixelShader(n));
  EXPECT_EQ(again, items);
}

// What the model components look up by name: constants as "name=SOURCE" (an
// empty source for the two that have none), textures as "name/binding/slot".
struct Expected {
  const char* name;
  std::vector<std::string> constants;
  std::vector<std::string> textures;
};

std::vector<std::string> ConstantsOf(const Kt2Shader* shader) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < shader->GetConstantCount(); ++i) {
    const Kt2ShaderConstant& c = shader->GetConstants()[i];
    out.push_back(std::string(c.name) + "=" + (c.source != nullptr ? c.source : ""));
  }
  return out;
}

std::vector<std::string> TexturesOf(const Kt2Shader* shader) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < shader->GetTextureCount(); ++i) {
    const Kt2ShaderTexture& t = shader->GetTextures()[i];
    out.push_back(std::string(t.name) + "/" + t.binding + "/" + std::to_string(t.slot));
  }
  return out;
}

TEST_F(GameShaderSetTest, EveryShaderHasItsNameConstantsAndTextures) {
  const std::string wvp = "_kt_world_view_projection_matrix=WORLDVIEWPROJECTION";
  const std::string offset = "offecreenOffset=OFFSCERRN_OFFSET";
  const std::string texture_matrix = "texture_matrix=TEXTURE_MATRIX";
  const Expected vertex[GameShaderSet::kVertexShaderCount] = {
      {"vertex_shader_model_silhouette.vcg", {wvp}, {}},
      {"vertex_shader_model_edge.vcg",
       {"_kt_world_matrix=WORLD", "_kt_view_projection_matrix=VIEWPROJECTION", "_g_edge_size=EDGE_SIZE"},
       {}},
      {"vertex_shader_model_ao_color.vcg", {wvp}, {}},
      {"vertex_shader_model_edge_scale.vcg", {wvp, "_g_edge_size=EDGE_SIZE"}, {}},
      {"vertex_shader_model_foot_print.vcg", {wvp}, {}},
      {"vertex_shader_model_offscreen.vcg", {wvp, offset}, {}},
      {"vertex_shader_model_offscreen_tex.vcg", {wvp, offset}, {}},
      {"vertex_shader_model_concentration.vcg", {wvp}, {}},
      {"vertex_shader_model_concentration_tex.vcg", {wvp, "_kt_world_view_matrix=WORLDVIEW"}, {}},
      {"vertex_shader_transparency.vcg", {wvp}, {}},
      {"vertex_shader_transparency_nouv.vcg", {wvp}, {}},
      {"vertex_shader_projection_map.vcg", {wvp, texture_matrix}, {}},
      {"vertex_shader_projection_map_tex.vcg", {wvp, texture_matrix}, {}},
      {"vertex_shader_touch_filter.vcg", {wvp}, {}},
  };
  const std::string offscreen_color = "offecreenColor=OFFSCREEN_COLOR";
  const std::string concentration = "concentrationColor=CONCENTRATION_COLOR";
  const std::string adjustment = "adjustmentColor=ADJUSTMENT_COLOR";
  const std::vector<std::string> projection = {"alpha_test=ALPHA_TEST", "_kt_alpha=ALPHA"};
  const Expected pixel[GameShaderSet::kPixelShaderCount] = {
      {"pixel_shader_model_silhouette.pcg", {"silhouetteColor=SILHOUETTE_COLOR"}, {}},
      {"pixel_shader_model_edge.pcg", {"_g_edge_color=EDGE_COLOR"}, {}},
      {"pixel_shader_model_ao_color.pcg", {"ssaoShadowColor="}, {}},
      {"pixel_shader_model_ao_color_default.pcg", {}, {}},
      {"pixel_shader_model_foot_print.pcg", {}, {}},
      {"pixel_shader_depth_copy.pcg", {}, {"_g_samp0/TEXUNIT0/0"}},
      {"pixel_shader_postprocess_option_brightness.pcg", {"_kt_gamma="}, {"_samp/TEXTURE0/0"}},
      {"pixel_shader_model_offscreen.pcg", {offscreen_color}, {}},
      {"pixel_shader_model_offscreen_tex.pcg", {offscreen_color}, {"_samp0/TEXTURE0/0"}},
      {"pixel_shader_model_concentration.pcg", {concentration}, {}},
      {"pixel_shader_model_concentration_tex.pcg",
       {concentration, "concentrationAnimeLineColor=CONCENTRATION_ANIME_LINE_COLOR",
        "concentrationStartLineColor=CONCENTRATION_START_LINE_COLOR",
        "concentrationAnimeCount=CONCENTRATION_ANIME_COUNT", "concentrationStartCount=CONCENTRATION_START_COUNT",
        "ambientLightColor=AMBIENTLIGHTCOLOR", "directionalLightDirection=DIRECTIONALLIGHTDIRECTION",
        "directionalLightColor=DIRECTIONALLIGHTCOLOR", "pointLight0Position=POINTLIGHT0POSITION",
        "pointLight0Attenuation=POINTLIGHT0ATTENUATION", "pointLight0Color=POINTLIGHT0COLOR"},
       {}},
      {"pixel_shader_model_concentration_tex_vita_nolight.pcg", {concentration}, {}},
      {"pixel_shader_transparency.pcg", {adjustment}, {"samp0/TEXUNIT0/0"}},
      {"pixel_shader_transparency_nouv.pcg", {adjustment}, {}},
      {"pixel_shader_projection_map.pcg", projection, {"_samp0/TEXUNIT0/0"}},
      {"pixel_shader_projection_map_tex.pcg", projection, {"_samp0/TEXUNIT0/0", "_samp1/TEXUNIT1/1"}},
      {"pixel_shader_catch_game_bg.pcg",
       {"_kt_system_real_screen_param=", "_kt_color="},
       {"_samp0/TEXUNIT0/0", "_samp1/TEXUNIT1/1", "_samp2/TEXUNIT2/2", "_sampM/TEXUNIT3/3"}},
      {"pixel_shader_anagram_item_base.pcg",
       {"_kt_system_real_screen_param=", "_kt_color="},
       {"_samp0/TEXUNIT0/0", "_samp1/TEXUNIT1/1", "_samp2/TEXUNIT2/2"}},
      {"pixel_shader_anagram_item_font.pcg", {"_kt_system_real_screen_param="}, {"_samp0/TEXUNIT0/0", "_samp1/TEXUNIT1/1"}},
      {"pixel_shader_anagram_item_font_nomask.pcg", {}, {"_samp0/TEXUNIT0/0"}},
      {"pixel_shader_dig_game_piece_mask.pcg",
       {"_kt_color="},
       {"_samp0/TEXTURE0/0", "_samp1/TEXTURE1/1", "_samp2/TEXTURE2/2"}},
      {"pixel_shader_touch_filter.pcg",
       {"touchFilterU=TOUCH_FILTER_U", "touchFilterV=TOUCH_FILTER_V", "touchFilterStrength=TOUCH_FILTER_STRENGTH"},
       {"_samp0/TEXUNIT0/0"}},
  };
  CreateGameShaderSet();
  auto check = [](const Kt2Shader* shader, const Expected& want) {
    ASSERT_NE(shader, nullptr) << want.name;
    EXPECT_STREQ(shader->GetName(), want.name);
    EXPECT_EQ(ConstantsOf(shader), want.constants) << want.name;
    EXPECT_EQ(TexturesOf(shader), want.textures) << want.name;
  };
  for (int32_t n = 0; n < GameShaderSet::kVertexShaderCount; ++n) check(GetGameVertexShader(n), vertex[n]);
  for (int32_t n = 0; n < GameShaderSet::kPixelShaderCount; ++n) check(GetGamePixelShader(n), pixel[n]);

  // The foot-print shader declares the model's normal without reading it; the
  // depth copy writes depth and no colour.
  const Kt2VertexShader* foot = GetGameVertexShader(kGameVsModelFootPrint);
  ASSERT_EQ(foot->GetInputCount(), 2u);
  EXPECT_EQ(foot->GetInputs()[1].usage, kKt2ShaderUsageNormal);
  const Kt2PixelShader* depth = GetGamePixelShader(kGamePsDepthCopy);
  ASSERT_EQ(depth->GetOutputCount(), 1u);
  EXPECT_EQ(depth->GetOutputs()[0].usage, kKt2ShaderUsageDepth);
}


// Creation waits for the lock under which loaded resources are set up. (The
// pause only gives a wrong build the chance to show; a right one passes
// however slowly the thread starts.)
TEST_F(GameShaderSetTest, CreationWaitsForThePackageManagersResourceLock) {
  std::thread creator;
  {
    std::lock_guard<std::mutex> lock(PackageManager::GetInstance()->GetResourceLock());
    creator = std::thread([] { CreateGameShaderSet(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(GetGameShaderSet(), nullptr);
  }
  creator.join();
  EXPECT_NE(GetGamePixelShader(kGamePsProjectionMapTex), nullptr);
}

}  // namespace
