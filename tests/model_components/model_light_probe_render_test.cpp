// A character of the sample game (content/models/chara/talvi.desc, every
// material lit by its probe) under the quay's probe set
// (content/models/harbour_probes.json) on lavapipe: its materials draw with
// the light-probe pair, which reads the probe texture in slot 12 in each
// surface's direction. The same character is drawn where it would stand in the
// shade at the crates' end of the quay and where it would stand in the sun, the
// two pictures side by side.
//
// What the golden shows (model_game_light_probe_shade_sun, 192 x 160 over dark
// blue): the same small figure twice, seen from the front (amber jacket, rust
// skirt, straw hair, pale face and legs, dark shoes). On the left, in the
// shade, every colour is dim and greyish blue, about a third of the right one's
// brightness; on the right, in the sun, the colours are full. Surfaces facing
// up (the top of the hair) are a little brighter than those facing the viewer.
//
// model_game_light_probe_factor (192 x 160): the figure in the shade again,
// on the left at "lightProbeFactor" 0 (its own colours, a little below the
// sun's picture, whose probe light is above 1), on the right at 0.5 (dimmer
// and greyer: halfway between those and the dim shade picture).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/kt2_model_items.h"
#include "model/kt2_model_offscreen_render.h"
#include "model/kt_light_probe.h"
#include "model/sh_basis.h"
#include "model_components/game_model_engine.h"
#include "model_components/model.h"
#include "model_components/model_items.h"
#include "model_components/model_pass_render.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "support/golden_image.h"
#include "support/model_picture.h"
#include "support/job_server_fixture.h"
#include "writers/light_probe_writer.h"
#include "writers/model_description.h"

#ifndef Q7_STAGE_MODEL_DIR
#error "Q7_STAGE_MODEL_DIR names content/models (tests/model_components/CMakeLists.txt)"
#endif

namespace {

constexpr int32_t kWidth = 96;
constexpr int32_t kHeight = 160;

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The probe set's JSON is a flat run of numbers: per probe three of the
// position, then 48 coefficients.
std::vector<LightProbeSource> ReadProbes(const std::string& text) {
  std::vector<float> numbers;
  const char* p = text.c_str();
  while (*p != '\0') {
    if (*p == '-' || std::isdigit(static_cast<unsigned char>(*p))) {
      char* end = nullptr;
      numbers.push_back(std::strtof(p, &end));
      p = end;
    } else {
      ++p;
    }
  }
  std::vector<LightProbeSource> probes;
  for (size_t i = 0; i + 51 <= numbers.size(); i += 51) {
    LightProbeSource s{};
    for (int k = 0; k < 3; ++k) s.position[k] = numbers[i + size_t(k)];
    for (int k = 0; k < 48; ++k) s.sh[size_t(k)] = numbers[i + 3 + size_t(k)];
    probes.push_back(s);
  }
  return probes;
}

// The colour pass, the probe's texels written into its texture ahead of the draws.
class ProbeDraw final : public Kt2IModelRenderDraw {
 public:
  explicit ProbeDraw(Op::Model& model) : model_(model), pass_(model, Op::ModelPass::kColour) { pass_.Prepare(); }
  void Draw(KtEnv& env, Kt2Model& model, int32_t mask_set) override {
    model_.GetLightProbe().RecordUpload(env, nullptr);
    pass_.Draw(env, model, mask_set);
  }

 private:
  Op::Model& model_;
  Op::ModelPassRender pass_;
};

class LightProbeRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!engine_.Start("LightProbeRender", platform::GpuBackendKind::kVulkan)) GTEST_SKIP() << "no Vulkan device";
  }
  void TearDown() override { engine_.Stop(); }

  void Render(Op::Model& model, std::vector<uint8_t>* rgba) {
    ProbeDraw draw(model);
    // In front of the character (it faces -z), at its chest's height.
    Kt2ModelRenderView view = q7test::ModelView(kWidth, kHeight, {0.0f, 1.0f, -3.6f}, {0.0f, 0.85f, 0.0f});
    view.draw = &draw;
    q7test::RenderModelView(engine_.server(), model, view, rgba);
  }

  GameModelEngine engine_;
};

// The summed red, green and blue of the pixels that are not the clear colour.
double FigureLight(const std::vector<uint8_t>& rgba, int32_t* pixels) {
  double sum = 0;
  *pixels = 0;
  for (size_t i = 0; i < rgba.size(); i += 4) {
    if (rgba[i] == 20 && rgba[i + 1] == 30 && rgba[i + 2] == 60) continue;
    sum += rgba[i] + rgba[i + 1] + rgba[i + 2];
    ++*pixels;
  }
  return sum;
}

TEST_F(LightProbeRenderTest, ACharacterDarkensInTheQuaysShade) {
  BuildShBasisTable();
  KtJobServer* jobs = EnsureTestJobServer();
  ASSERT_NE(jobs, nullptr);
  const std::vector<LightProbeSource> probes = ReadProbes(ReadText(std::string(Q7_STAGE_MODEL_DIR) + "/harbour_probes.json"));
  ASSERT_GE(probes.size(), 4u);
  std::vector<uint8_t> lps;
  std::string error;
  ASSERT_TRUE(BuildLightProbeSet(probes, &lps, &error)) << error;
  KtLightProbe set;
  ASSERT_TRUE(set.SetUp(2, lps.data(), lps.size(), &error)) << error;

  SrdImages images;
  Kt2ResourceFile file;
  ASSERT_TRUE(BuildModelFromDescription(ReadText(std::string(Q7_STAGE_MODEL_DIR) + "/chara/talvi.desc"), "", nullptr,
                                        &images, &error))
      << error;
  ASSERT_TRUE(Kt2ResourceFile::Load(&file, images.srd.data(), images.srd.size(), images.srdi.data(), images.srdi.size(),
                                    images.srdv.data(), images.srdv.size(), Kt2ResourceFactory::GetInstance()));
  {
    Op::Model model;
    ASSERT_EQ(model.AddResourceFile(&file, nullptr, 0), 1);
    model.Rebuild();
    // Every material carries the probe flag; the description's draw set 1 with the probe pair, not the defaults.
    ASSERT_GT(model.GetMaterialCount(), 0u);
    for (uint32_t m = 0; m < model.GetMaterialCount(); ++m) {
      const auto* material = dynamic_cast<const Op::ModelMaterial*>(model.GetMaterial(m));
      ASSERT_NE(material, nullptr);
      EXPECT_TRUE(material->HasFlag(Op::ModelLightProbe::kMaterialFlagLightProbe)) << m;
      const Kt2ResourceItem* vs = nullptr;
      const Kt2ResourceItem* ps = nullptr;
      material->GetShaderBlocks(1, &vs, &ps);
      ASSERT_NE(ps, nullptr);
      // The description's own materials (the pass copies have shaders of their passes).
      if (material->GetResource() != nullptr) {
        EXPECT_STREQ(ps->GetName(), "pixel_shader_light_probe.pcg") << m;
      }
    }
    EXPECT_EQ(model.GetLightProbe().IsNeeded(), 1);
    ASSERT_TRUE(model.GetLightProbe().SetProbe(&set));
    ASSERT_TRUE(Kt2ModelPlayToFrame(model, true, 0, &error)) << error;

    // Where the characters would stand at the crates' end (shade) and mid-quay (sun),
    // at the probes' height; the smoothing settles over some frames.
    const float places[2][3] = {{-8.0f, 1.0f, 0.3f}, {0.0f, 1.0f, 0.3f}};
    std::vector<uint8_t> pictures[2];
    for (int32_t p = 0; p < 2; ++p) {
      for (int32_t frame = 0; frame < 60; ++frame) {
        model.GetLightProbe().Update(places[p]);
        jobs->EndFrame();
      }
      ASSERT_NE(model.GetLightProbe().GetProbeTexels(), nullptr);
      Render(model, &pictures[p]);
      if (HasFatalFailure()) return;
    }
    int32_t shade_pixels = 0, sun_pixels = 0;
    const double shade = FigureLight(pictures[0], &shade_pixels);
    const double sun = FigureLight(pictures[1], &sun_pixels);
    EXPECT_GT(shade_pixels, 500);
    EXPECT_EQ(shade_pixels, sun_pixels) << "the same figure in both";
    EXPECT_LT(shade, sun * 0.5) << "darker in the shade";
    EXPECT_GT(shade, sun * 0.15) << "but not black";

    std::vector<uint8_t> both(size_t(kWidth) * 2 * kHeight * 4);
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t p = 0; p < 2; ++p) {
        std::copy_n(&pictures[p][size_t(y) * kWidth * 4], size_t(kWidth) * 4,
                    &both[(size_t(y) * kWidth * 2 + size_t(p) * kWidth) * 4]);
      }
    }
    EXPECT_TRUE(q7test::MatchesGolden("model_game_light_probe_shade_sun", kWidth * 2, kHeight, both.data()));

    // "lightProbeFactor" reaches the pair: in the shade at factor 0 the
    // figure has its own colours, at 0.5 it lies between them and the full
    // probe light's.
    std::vector<uint8_t> unlit, half;
    for (float factor : {0.0f, 0.5f}) {
      model.GetLightProbe().SetFactor(factor);
      for (int32_t frame = 0; frame < 60; ++frame) {
        model.GetLightProbe().Update(places[0]);
        jobs->EndFrame();
      }
      Render(model, factor == 0.0f ? &unlit : &half);
      if (HasFatalFailure()) return;
    }
    int32_t unlit_pixels = 0, half_pixels = 0;
    const double own = FigureLight(unlit, &unlit_pixels);
    const double halfway = FigureLight(half, &half_pixels);
    EXPECT_EQ(half_pixels, shade_pixels);
    EXPECT_GT(own, shade * 1.5) << "factor 0 still lit by the probe";
    EXPECT_GT(halfway, shade + (own - shade) * 0.35);
    EXPECT_LT(halfway, shade + (own - shade) * 0.65);
    std::vector<uint8_t> factors(size_t(kWidth) * 2 * kHeight * 4);
    for (int32_t y = 0; y < kHeight; ++y) {
      std::copy_n(&unlit[size_t(y) * kWidth * 4], size_t(kWidth) * 4, &factors[size_t(y) * kWidth * 2 * 4]);
      std::copy_n(&half[size_t(y) * kWidth * 4], size_t(kWidth) * 4, &factors[(size_t(y) * kWidth * 2 + kWidth) * 4]);
    }
    EXPECT_TRUE(q7test::MatchesGolden("model_game_light_probe_factor", kWidth * 2, kHeight, factors.data()));
    model.GetLightProbe().ReleaseProbe();
  }
}

// The probe pair of a model's draw set 1 (its first material's own), or null.
const Kt2ResourceItem* ProbePixelShader(const Op::Model& model) {
  for (uint32_t m = 0; m < model.GetMaterialCount(); ++m) {
    const auto* material = dynamic_cast<const Op::ModelMaterial*>(model.GetMaterial(m));
    if (material == nullptr || material->GetResource() == nullptr) continue;
    const Kt2ResourceItem* vs = nullptr;
    const Kt2ResourceItem* ps = nullptr;
    material->GetShaderBlocks(1, &vs, &ps);
    return ps;
  }
  return nullptr;
}

// Every probe-lit model of the process draws with one pair: each model lists
// it once, however many of its materials use it and however often it is
// rebuilt, and a model going keeps the pair of the others.
TEST_F(LightProbeRenderTest, ModelsShareOneProbePair) {
  SrdImages images;
  Kt2ResourceFile file;
  std::string error;
  ASSERT_TRUE(BuildModelFromDescription(ReadText(std::string(Q7_STAGE_MODEL_DIR) + "/chara/talvi.desc"), "", nullptr,
                                        &images, &error))
      << error;
  ASSERT_TRUE(Kt2ResourceFile::Load(&file, images.srd.data(), images.srd.size(), images.srdi.data(), images.srdi.size(),
                                    images.srdv.data(), images.srdv.size(), Kt2ResourceFactory::GetInstance()));
  auto first = std::make_unique<Op::Model>();
  Op::Model second;
  for (Op::Model* model : {first.get(), &second}) {
    ASSERT_EQ(model->AddResourceFile(&file, nullptr, 0), 1);
    model->Rebuild();
    model->Rebuild();
  }
  const Kt2ResourceItem* shared = ProbePixelShader(*first);
  ASSERT_NE(shared, nullptr);
  EXPECT_STREQ(shared->GetName(), "pixel_shader_light_probe.pcg");
  EXPECT_EQ(ProbePixelShader(second), shared);
  for (const Op::Model* model : {first.get(), &second}) {
    uint32_t materials = 0;
    for (uint32_t m = 0; m < model->GetMaterialCount(); ++m) {
      const auto* material = dynamic_cast<const Op::ModelMaterial*>(model->GetMaterial(m));
      materials += material != nullptr && material->GetResource() != nullptr;
    }
    EXPECT_GT(materials, 1u) << "the character has several probe-lit materials";
    const Kt2ModelPixelShader* item = model->FindPixelShader(shared->GetNameHash());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetResourceList().GetCount(), 1u) << "one entry for all materials and rebuilds";
  }
  first.reset();
  EXPECT_EQ(ProbePixelShader(second), shared);
  EXPECT_STREQ(ProbePixelShader(second)->GetName(), "pixel_shader_light_probe.pcg") << "still alive";
}

}  // namespace
