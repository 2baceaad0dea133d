// The ice, magma and hole-open effects at their in, loop and out phases on
// lavapipe, each over the same wooden crate through the model's own
// ability-effect component and draw hooks. The effect files are written from
// descriptions whose phase materials "m_in0", "m_loop0" and "m_out0" carry
// their textures by the effect's samplers ("COLORMAP0", "TRANSPARENCYMAP0",
// "INCANDESCENCEMAP0", "AMBIENTCOLOR0"), pictures made here: each phase has
// its own mask (in: a small soft disc, the effect setting in at the middle of
// the front face; loop: a wide disc over nearly all of it; out: the wide disc
// broken into blotches, the effect falling apart), and the phase's pattern
// keys give it an end time, so the effect plays it rather than passing on.
//
// What the goldens show (each 384 x 128: in, loop, out side by side, over
// dark blue; the crate seen from the front and a little above, brown wood):
// - model_game_ability_ice_phases: pale blue streaked ice in a small disc at
//   the front face's middle, then over most of the front face and the front
//   of the top face, then in separate blotches; a thin cyan fringe at the
//   edges.
// - model_game_ability_magma_phases: the same three shapes in dark red crust
//   crossed by bright orange cracks (brighter the fuller the mask), with a
//   yellow seam at the edge and a dark scorched ring just outside it.
// - model_game_ability_hole_open_phases: the same three shapes cut out of the
//   crate (the dark blue through the holes: the crate's inner faces are
//   culled), their edges wavy from the distortion texture, burning yellow at
//   the hole and darkening into the wood; in the loop only the front face's
//   corners and the top's edges are left, all of them burning.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/string_hash.h"
#include "model/kt2_model_offscreen_render.h"
#include "model/model_test_support.h"
#include "model_components/ability_effect_decal_mask.h"
#include "model_components/ability_shader_blocks.h"
#include "model_components/game_model_engine.h"
#include "model_components/model.h"
#include "model_components/model_pass_render.h"
#include "resource/builtin_shader.h"
#include "resource/pixel_shader.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "resource/shader.h"
#include "support/golden_image.h"
#include "support/model_picture.h"
#include "writers/model_description.h"

namespace {

constexpr int32_t kSize = 128;
// The crate's front seen from a little above.
constexpr float kEye[3] = {0.0f, 0.9f, -2.4f}, kTarget[3] = {0.0f, 0.0f, 0.0f};
constexpr uint32_t kPicture = 64;

// The crate's material names the effect's type in its slot 0 (colour pass only).
std::string Crate(int32_t type) {
  return "material wood color 0.55 0.35 0.2\n"
         "attribute wood Op2ShaderAbilityEffect " +
         std::to_string(type) +
         " 2 @ @ @ @ @ @ @ @ @ @ -1\n"
         "mesh crate box 1 1 1 material wood\n"
         "node root\n"
         "node crate parent root mesh crate\n";
}

// Every phase material carries the effect's colour, glow and distortion
// pictures and its own mask; each phase lasts 30 frames by its keys.
std::string EffectDescription() {
  std::string text;
  const struct {
    const char* phase;
    const char* mask;
  } phases[] = {{"in", "mask_in.png"}, {"loop", "mask_loop.png"}, {"out", "mask_out.png"}};
  for (const auto& p : phases) {
    const std::string m = std::string("m_") + p.phase + "0";
    text += "material " + m + " color 1 1 1\n";
    text += "sampler " + m + " COLORMAP0 texture colour.png\n";
    text += "sampler " + m + " INCANDESCENCEMAP0 texture glow.png\n";
    text += "sampler " + m + " AMBIENTCOLOR0 texture distortion.png\n";
    text += "sampler " + m + " TRANSPARENCYMAP0 texture " + p.mask + "\n";
    text += "mesh " + std::string(p.phase) + " box 1 1 1 material " + m + "\n";
  }
  text += "node root\nnode in parent root mesh in\nnode loop parent root mesh loop\nnode out parent root mesh out\n";
  text += "animation 30\n";
  for (const auto& p : phases) {
    const std::string m = std::string("m_") + p.phase + "0";
    text += "pattern " + m + " TRANSPARENCYMAP0 0 0\npattern " + m + " TRANSPARENCYMAP0 30 0\n";
  }
  return text;
}

// The effect's pictures, by file name; the colour picture depends on the effect.
struct Pictures {
  int32_t type = Op::kAbilityEffectIce;

  bool operator()(const std::string& path, uint32_t* width, uint32_t* height, std::vector<uint8_t>* rgba,
                  std::string* error) const {
    *width = *height = kPicture;
    rgba->assign(size_t(kPicture) * kPicture * 4, 255);
    const std::string name = path.substr(path.rfind('/') + 1);
    for (uint32_t y = 0; y < kPicture; ++y) {
      for (uint32_t x = 0; x < kPicture; ++x) {
        const float u = (float(x) + 0.5f) / float(kPicture), v = (float(y) + 0.5f) / float(kPicture);
        const float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f));
        float c[3] = {0, 0, 0};
        if (name == "mask_in.png") {
          c[0] = 1.0f - d / 0.3f;
        } else if (name == "mask_loop.png") {
          c[0] = 1.0f - d / 0.9f;
        } else if (name == "mask_out.png") {
          c[0] = (1.0f - d / 0.9f) * (0.55f + 0.6f * std::sin(u * 22.0f) * std::sin(v * 19.0f));
        } else if (name == "glow.png") {
          const float crack = std::fabs(std::sin(u * 14.0f + 2.0f * std::sin(v * 9.0f)));
          const float line = 1.0f - std::fmin(crack / 0.25f, 1.0f);
          c[0] = line, c[1] = line * 0.55f, c[2] = line * 0.1f;
        } else if (name == "distortion.png") {
          c[0] = 0.5f + 0.4f * std::sin(v * 25.0f), c[1] = 0.5f + 0.4f * std::sin(u * 21.0f), c[2] = 0.5f;
        } else if (name == "colour.png" && type == Op::kAbilityEffectMagma) {
          const float grain = 0.5f + 0.5f * std::sin(u * 31.0f) * std::sin(v * 27.0f);
          c[0] = 0.22f + 0.1f * grain, c[1] = 0.06f, c[2] = 0.03f;
        } else if (name == "colour.png") {
          const float streak = std::sin((u + v) * 20.0f);
          c[0] = 0.68f + 0.12f * streak, c[1] = 0.86f + 0.06f * streak, c[2] = 1.0f;
        } else {
          *error = "no such picture";
          return false;
        }
        if (name.rfind("mask", 0) == 0) c[1] = c[2] = c[0];
        uint8_t* out = &(*rgba)[(size_t(y) * kPicture + x) * 4];
        for (int k = 0; k < 3; ++k) out[k] = uint8_t(std::lround(std::fmin(std::fmax(c[k], 0.0f), 1.0f) * 255.0f));
      }
    }
    return true;
  }
};

std::unique_ptr<q7test::LoadedModelFile> Load(const std::string& description, const ModelPictureReader& pictures) {
  return q7test::LoadModelDescription(description, pictures);
}

class AbilityEffectPhasesRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!engine_.Start("AbilityEffectPhasesRender", platform::GpuBackendKind::kVulkan))
      GTEST_SKIP() << "no Vulkan device";
  }
  void TearDown() override { engine_.Stop(); }

  struct Effect {
    const char* golden;
    int32_t type;
    int32_t vs, ps;
    KtVector colours[3];
    int32_t colour_count;
  };

  // The crate under the effect at in, loop and out, side by side.
  void DrawPhases(const Effect& e, std::unique_ptr<Op::AbilityEffect> effect) {
    auto crate = Load(Crate(e.type), nullptr);
    Pictures pictures;
    pictures.type = e.type;
    auto effect_file = Load(EffectDescription(), pictures);
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(effect_file, nullptr);
    std::unique_ptr<Kt2VertexShader> vs(
        KtMakeShaderFromBlock<Kt2VertexShader>(kAbilityVertexShaderBlocks[e.vs], "the effect's vertex shader"));
    std::unique_ptr<Kt2PixelShader> ps(
        KtMakeShaderFromBlock<Kt2PixelShader>(kAbilityPixelShaderBlocks[e.ps], "the effect's pixel shader"));
    ASSERT_NE(vs, nullptr);
    ASSERT_NE(ps, nullptr);
    Op::Model model;
    ASSERT_EQ(model.AddResourceFile(&crate->file, nullptr, 0), 1);
    model.Rebuild();
    auto* wood = dynamic_cast<Op::ModelMaterial*>(model.FindMaterial(KtStringHash("wood")));
    ASSERT_NE(wood, nullptr);
    wood->SetShaders(1, model.AddVertexShader(vs.get(), 0), model.AddPixelShader(ps.get(), 0));
    wood->Finish();
    model.UpdateWorldMatrices();

    Op::ModelAbilityEffect& component = model.GetAbilityEffect();
    ASSERT_TRUE(effect->SetUp(&effect_file->file));
    ASSERT_TRUE(component.SetEffectAt(0, std::move(effect)));
    const int32_t phases[3] = {Op::AbilityEffect::kPhaseIn, Op::AbilityEffect::kPhaseLoop,
                               Op::AbilityEffect::kPhaseOut};
    std::vector<uint8_t> strip(size_t(kSize) * 3 * kSize * 4);
    for (int32_t p = 0; p < 3; ++p) {
      SCOPED_TRACE(testing::Message() << "phase " << phases[p]);
      ASSERT_NE(component.Select(e.type), nullptr);
      // A window 1.1 x 1.1 about the crate's axis, looking through it along +z.
      component.Start(0, phases[p], KtVector{0.0f, 0.0f, 0.0f, 1.0f}, KtVector{0.01f, 0.01f, 1.5f, 0.0f},
                      KtVector{1.1f, 1.1f, 1.0f, 1.0f}, 2.0f);
      for (int32_t c = 0; c < e.colour_count; ++c) component.SetEffectColour(c, e.colours[c]);
      Op::AbilityEffect* active = component.GetActive();
      ASSERT_NE(active, nullptr);
      component.Update();
      component.Draw();
      ASSERT_TRUE(active->IsPlaying());
      EXPECT_EQ(active->GetPhase(), phases[p]);
      EXPECT_EQ(active->GetSubPhase(), p);  // each phase plays its own material

      std::vector<uint8_t> rgba;
      ASSERT_NO_FATAL_FAILURE(q7test::RenderModelPass(engine_.server(), model, Op::ModelPass::kColour,
                                                      q7test::ModelView(kSize, kSize, kEye, kTarget), &rgba));
      for (int32_t y = 0; y < kSize; ++y) {
        std::memcpy(&strip[(size_t(y) * kSize * 3 + size_t(p) * kSize) * 4], &rgba[size_t(y) * kSize * 4],
                    size_t(kSize) * 4);
      }
    }
    // The middle of the front face: the effect in every phase but out (a blotch may miss it).
    auto pixel = [&](int32_t panel, int32_t x, int32_t y) {
      return &strip[(size_t(y) * kSize * 3 + size_t(panel) * kSize + size_t(x)) * 4];
    };
    const uint8_t* wood_in = pixel(0, kSize * 3 / 8, kSize * 23 / 32);
    const uint8_t* centre_loop = pixel(1, kSize / 2, kSize * 5 / 8);
    EXPECT_NE(std::memcmp(wood_in, centre_loop, 3), 0);
    EXPECT_TRUE(q7test::MatchesGolden(e.golden, kSize * 3, kSize, strip.data()));
  }

  GameModelEngine engine_;
};

TEST_F(AbilityEffectPhasesRenderTest, IceInLoopOut) {
  const Effect e{"model_game_ability_ice_phases", Op::kAbilityEffectIce, kAbilityVsIce, kAbilityPsIce,
                 {KtVector{0.6f, 0.95f, 1.0f, 1.0f}}, 1};
  DrawPhases(e, std::make_unique<Op::AbilityEffectIce>(0));
}

TEST_F(AbilityEffectPhasesRenderTest, MagmaInLoopOut) {
  const Effect e{"model_game_ability_magma_phases",
                 Op::kAbilityEffectMagma,
                 kAbilityVsMagma,
                 kAbilityPsMagma,
                 {KtVector{1.0f, 0.85f, 0.3f, 1.0f}, KtVector{0.15f, 0.05f, 0.02f, 1.0f},
                  KtVector{1.0f, 0.45f, 0.1f, 3.0f}},
                 3};
  DrawPhases(e, std::make_unique<Op::AbilityEffectMagma>());
}

// The hole-open family has no type of its own: fire and sand are hole opens.
// The plain class under the fire type (its parameter block is a hole open's).
TEST_F(AbilityEffectPhasesRenderTest, HoleOpenInLoopOut) {
  const Effect e{"model_game_ability_hole_open_phases",
                 Op::kAbilityEffectFire,
                 kAbilityVsHoleOpen,
                 kAbilityPsHoleOpen,
                 {KtVector{1.0f, 0.8f, 0.25f, 1.0f}, KtVector{0.12f, 0.06f, 0.03f, 1.0f}},
                 2};
  DrawPhases(e, std::make_unique<Op::AbilityEffectHoleOpen>(Op::kAbilityEffectFire));
}

}  // namespace
