// A stage under the touch filter on lavapipe, without the game around it:
// a small stage package (a paving plate, a crate, and the sample game's reeds
// of content/models/reeds.desc, swaying in the stage's sea wind) made into
// the stage model as the stage makes it; the filter's settings handed over
// by the holder from a stage record; then one frame of three pass nodes as
// a view draws them: the opaque pass (the stage in colour, with depth), the
// TOUCH pass (the stage through the touch shaders into the filter's target,
// the opaque pass's depth, depth write off) and the postprocess step of kind
// 41 (`PostprocessTouchFilter`) from the colour picture into the view's.
//
// The filter only darkens: the sky stays as it was, and the stage is
// hatched, the reeds as much as the crate and the paving (drawn upright in
// the TOUCH pass, leaning reeds lost the depth test to themselves and took
// no ink, while the upright blades inked the sky beside them).
//
// What the golden shows (stage_touch_filter, 192 x 144): a dark blue sky
// over the upper half, the grey-blue paving over the lower half, a small
// brown crate on it at the bottom right, and a row of seven thin green
// blades standing from the paving's far edge, leaning right in the wind. Dark
// lines about 16 pixels apart, falling to the right a little less steeply
// than 45 degrees, cross the paving, the crate and every blade (short dashes
// on the thin blades), and stop at the sky.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "files/package_index.h"
#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "graphics/graphic_thread_hook.h"
#include "graphics/render_state.h"
#include "graphics/render_target.h"
#include "kernel/dynamic_packet.h"
#include "kernel/engine_math.h"
#include "kernel/heap.h"
#include "kernel/random.h"
#include "model/model_shaders.h"
#include "model/model_vertex_declaration_manager.h"
#include "model_components/model.h"
#include "platform/thread.h"
#include "postprocess/postprocess_effect.h"
#include "postprocess/postprocess_touch_filter.h"
#include "postprocess/postprocess_touch_filter_effect.h"
#include "resource/game_shader_set.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "support/golden_image.h"
#include "support/job_server_fixture.h"
#include "support/loaded_packages.h"
#include "support/package_fixture.h"
#include "support/render_engine.h"
#include "world/stage/bg_stage_model.h"
#include "writers/ktc_writer.h"
#include "writers/model_description.h"
#include "writers/srd_texture_writer.h"
#include "writers/srd_writer.h"

#ifndef Q7_STAGE_MODEL_DIR
#error "Q7_STAGE_MODEL_DIR names content/models (tests/world/CMakeLists.txt)"
#endif

namespace {

using Bytes = std::vector<uint8_t>;
using q7test::KtcFile;

constexpr int32_t kWidth = 192;
constexpr int32_t kHeight = 144;
constexpr float kSky[3] = {20 / 255.0f, 30 / 255.0f, 60 / 255.0f};

// Beside the reeds (whose root stands at (1.6, -0.5, 4.3), blades to x 3.2):
// the paving they stand by and a crate on it.
const char* const kPaving =
    "material touch_paving color 0.55 0.62 0.7\n"
    "mesh touch_plate plane 7 5 material touch_paving\n"
    "tree paving\n"
    "node paving_root translate 2.6 -0.5 4.6 mesh touch_plate\n";
const char* const kCrate =
    "material touch_crate color 0.6 0.4 0.2\n"
    "mesh touch_box box 0.5 0.5 0.5 material touch_crate\n"
    "tree crate\n"
    "node crate_root translate 3.3 -0.25 3.4 rotate 0 25 0 mesh touch_box\n";

// The touch image: white with one dark diagonal line a tile (16 x 16), so
// that wrapped it hatches.
Bytes Hatching() {
  constexpr int32_t kSide = 16;
  Bytes rgba(size_t{kSide} * kSide * 4, 255);
  for (int32_t y = 0; y < kSide; ++y)
    for (int32_t x = 0; x < kSide; ++x) {
      const int32_t d = (x - y + kSide) % kSide;
      if (d <= 1 || d == kSide - 1) {
        uint8_t* p = &rgba[(size_t(y) * kSide + size_t(x)) * 4];
        p[0] = p[1] = p[2] = 20;
      }
    }
  return rgba;
}

// The holder's stage model: keeps what the holder hands over.
class KeptFields final : public TouchFilterLinks {
 public:
  bool HasStageModel() const override { return true; }
  void SetStageFilter(const TouchFilterModelFields& f) override {
    fields = f;
    handed = true;
  }
  TouchFilterModelFields fields;
  bool handed = false;
};

KtRenderTarget* Target(const char* name, int32_t kind) {
  KtRenderTargetRecord record;
  record.name = name;
  record.kind = kind;
  record.width = record.pitch = kWidth;
  record.height = kHeight;
  return new KtRenderTarget(record);
}

class StageTouchRenderTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(EnsureTestJobServer(), nullptr);
    if (!engine_.Start("StageTouchRender", platform::GpuBackendKind::kVulkan,
                       {.graphics = false, .vertex_declarations = false}))
      GTEST_SKIP() << "no Vulkan device";
    Kt2ModelShaders::Create();
    Kt2ModelVertexDeclarationManager::Create();
    CreateGameShaderSet();
    started_ = true;
  }
  void TearDown() override {
    stage_.Release();
    packages_.Release();
    touch_file_.reset();
    if (started_) {
      ReleaseGameShaderSet();
      Kt2ModelVertexDeclarationManager::Destroy();
      Kt2ModelShaders::Destroy();
    }
    engine_.Stop();
  }

  static void AddModel(KtcNode* root, const std::string& name, const std::string& description) {
    q7test::LoadedPackages::AddModel(root, name, description);
  }

  // The stage package, loaded as the package manager loads it.
  PackageIndex* LoadStage() {
    std::ifstream in(std::string(Q7_STAGE_MODEL_DIR) + "/reeds.desc");
    EXPECT_TRUE(in.good()) << "no reeds.desc";
    std::stringstream reeds;
    reeds << in.rdbuf();
    KtcNode root;
    root.directory = true;
    AddModel(&root, "paving", kPaving);
    AddModel(&root, "crate", kCrate);
    AddModel(&root, "reeds", reeds.str());
    return packages_.Load(root, "model/bg/REED.KTC");
  }

  const Kt2Texture* LoadHatching() {
    const Bytes rgba = Hatching();
    SrdTexture texture;
    SrdWriter writer;
    std::string error;
    EXPECT_TRUE(BuildSrdTexture("touch_00", rgba.data(), 16, 16, SrdTextureEncoding::kRgba8, false, &texture, &error) &&
                AddSrdTexture(&writer, texture, &error) && writer.Finish(&touch_images_, &error))
        << error;
    touch_file_ = std::make_unique<Kt2ResourceFile>();
    if (!Kt2ResourceFile::Load(touch_file_.get(), touch_images_.srd.data(), touch_images_.srd.size(),
                               touch_images_.srdi.empty() ? nullptr : touch_images_.srdi.data(),
                               touch_images_.srdi.size(),
                               touch_images_.srdv.empty() ? nullptr : touch_images_.srdv.data(),
                               touch_images_.srdv.size(), Kt2ResourceFactory::GetInstance()))
      return nullptr;
    return touch_file_->GetTexture(0);
  }

  // One frame of the three nodes; the colour picture and the view's picture read back.
  void Frame(const TouchFilterModelFields& fields, const Kt2Texture* hatching, Bytes* colour_rgba, Bytes* view_rgba) {
    KtDynamicPacketServer pool(1 << 24);
    KtDynamicPacket packet("main", 1 << 21);
    KtEnv env("main", &packet);
    KtGraphicBindThread(&env, &packet, 0);
    KtRenderTarget* colour = Target("stage colour", kKtRenderTargetKindColor);
    KtRenderTarget* depth = Target("stage depth", kKtRenderTargetKindDepth);
    KtRenderTarget* touch = Target("TouchFilter", kKtRenderTargetKindColor);
    KtRenderTarget* view = Target("view", kKtRenderTargetKindColor);
    PostprocessTouchFilter step;

    env.BeginFrame();
    KtPassNode* render = env.GetPassNode(kKtPassRender);
    KtPassNode* opaque = env.CreateNode(render, "OPAQ", 0, kKtSortNone);
    KtPassNode* touch_pass = env.CreateNode(render, "TOUCH", 0, kKtSortNone);
    KtPassNode* post = env.CreateNode(render, "3DPP", 0, kKtSortNone);
    ASSERT_TRUE(opaque != nullptr && touch_pass != nullptr && post != nullptr);

    // From the quay, facing the reeds beyond it, a little above their roots.
    const KtVector eye{2.6f, 0.9f, 1.0f, 1.0f}, target{2.6f, 0.3f, 4.4f, 1.0f}, up{0.0f, 1.0f, 0.0f, 0.0f};
    KtMatrix look;
    MatrixLookAt(&look, &eye, &target, &up);
    env.SetPassNode(opaque);
    env.SetRenderTarget(kKtRenderTargetColor0, colour);
    env.SetRenderTarget(kKtRenderTargetDepth, depth);
    env.SetVirtualScreen(float(kWidth), float(kHeight));
    env.SetScreenSize(float(kWidth), float(kHeight));
    env.SetViewMatrix(look, nullptr);
    env.SetProjection(45.0f, 0.05f, 50.0f, 1.0f, 1.0f);
    env.SetClearColor(KtPackColor(kSky[0], kSky[1], kSky[2], 1.0f));
    env.SetDrawCallback(&KtEngineClearColorDepthCallback);
    ASSERT_NE(env.AddDrawCommand(opaque, FLT_MAX, 0), nullptr);
    env.SetDefaultDrawCallback();
    stage_.Draw();

    // The TOUCH pass: no ink where the stage is not.
    env.SetPassNode(touch_pass);
    env.SetRenderTarget(kKtRenderTargetColor0, touch);
    env.SetClearColor(KtPackColor(0.0f, 0.0f, 0.0f, 1.0f));
    env.SetDrawCallback(&KtEngineClearColorCallback);
    ASSERT_NE(env.AddDrawCommand(touch_pass, FLT_MAX, 0), nullptr);
    env.SetDefaultDrawCallback();
    env.SetDepthTest(1, 3);  // less or equal
    env.SetDepthWrite(0);
    stage_.DrawTouchFilter(fields, hatching);

    env.SetPassNode(post);
    KtPostprocessDrawInputs inputs;
    inputs.source = colour;
    inputs.destination = view;
    inputs.touch_target = touch;
    EXPECT_NE(step.Draw(&env, post, inputs), nullptr);

    const KtDrawCommandList lists[1] = {env.commands()};
    KtEnv::GatherCommands(env.root(), lists, 1);
    KtEnv::ExecuteNodes(env.root());
    EXPECT_TRUE(engine_.server()->FinishAndExecuteCommandList(true));
    env.EndFrame();
    int32_t width = 0, height = 0;
    EXPECT_TRUE(engine_.server()->ReadBackTarget(colour, colour_rgba, &width, &height));
    EXPECT_TRUE(engine_.server()->ReadBackTarget(view, view_rgba, &width, &height));
    for (KtRenderTarget* t : {view, touch, depth, colour}) KtReleaseRenderTarget(t);
    KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot);
  }

  q7test::RenderEngine engine_;
  bool started_ = false;
  BgStageModel stage_;
  q7test::LoadedPackages packages_;
  SrdImages touch_images_;
  std::unique_ptr<Kt2ResourceFile> touch_file_;
};

TEST_F(StageTouchRenderTest, TheStageAndItsSwayingReedsAreHatchedAndTheSkyIsNot) {
  PackageIndex* package = LoadStage();
  ASSERT_NE(package, nullptr);
  // The reeds' phase speeds and gains from a known start; two seconds of wind.
  const KtRandom saved = *GetRandomState();
  SeedRandom(11);
  ASSERT_TRUE(stage_.Make(*package));
  Op::Model* model = stage_.GetModel();
  ASSERT_NE(model, nullptr);
  ASSERT_NE(model->GetVertexAnimation(), nullptr) << "the reeds do not sway";
  // Draw jobs would record into the workers' environments, which this frame never gathers.
  model->SetOptions(model->GetOptions() & ~uint32_t(Kt2Model::kOptionDrawJobs));
  for (int32_t i = 0; i < 120; ++i) stage_.Step();
  *GetRandomState() = saved;

  // The filter as a stage record sets it: turned 10 degrees, 12 x 9 tiles over the screen.
  TouchFilterRecord record;
  record.enabled = 1;
  record.angle_z = 10.0f;
  record.scale_x = 12.0f;
  record.scale_y = 9.0f;
  record.strength = 0.6f;
  KeptFields kept;
  TouchFilterTextures& holder = *TouchFilterTextures::GetInstance();
  struct Restore {
    ~Restore() {
      static TouchFilterLinks none;
      TouchFilterTextures::GetInstance()->SetLinks(none);
      TouchFilterTextures::GetInstance()->Reset();
    }
  } restore;
  holder.SetLinks(kept);
  holder.Reset();
  holder.SetupFromStage(&record);
  holder.Update();
  ASSERT_TRUE(kept.handed);

  const Kt2Texture* hatching = LoadHatching();
  ASSERT_NE(hatching, nullptr);
  Bytes colour, view;
  Frame(kept.fields, hatching, &colour, &view);
  if (HasFatalFailure()) return;
  ASSERT_EQ(colour.size(), size_t(kWidth) * kHeight * 4);
  ASSERT_EQ(view.size(), colour.size());

  // Sorted by what the colour picture shows there: the sky (its clear
  // colour), the reeds (green above the rest), the rest of the stage.
  const uint8_t sky[3] = {20, 30, 60};
  int32_t sky_pixels = 0, sky_changed = 0, lighter = 0;
  int32_t reed_pixels = 0, reeds_inked = 0, stage_pixels = 0, stage_inked = 0;
  for (size_t i = 0; i < colour.size(); i += 4) {
    const uint8_t* c = &colour[i];
    const uint8_t* v = &view[i];
    bool is_sky = true, inked = false;
    for (int k = 0; k < 3; ++k) {
      is_sky = is_sky && std::abs(int(c[k]) - int(sky[k])) <= 2;
      if (int(v[k]) > int(c[k]) + 2) ++lighter;
      // The line's ink is 0.6 x (1 - 20 / 255) of the colour, a fifth at least at its edge.
      inked = inked || int(v[k]) * 5 < int(c[k]) * 4;
    }
    if (is_sky) {
      ++sky_pixels;
      sky_changed += (v[0] != c[0] || v[1] != c[1] || v[2] != c[2]) ? 1 : 0;
    } else if (int(c[1]) > int(c[0]) + 20 && int(c[1]) > int(c[2]) + 30) {
      ++reed_pixels;
      reeds_inked += inked ? 1 : 0;
    } else {
      ++stage_pixels;
      stage_inked += inked ? 1 : 0;
    }
  }
  EXPECT_EQ(lighter, 0) << "the filter only darkens";
  EXPECT_GT(sky_pixels, kWidth * kHeight / 10);
  EXPECT_EQ(sky_changed, 0) << "ink off the stage";
  ASSERT_GT(reed_pixels, 150) << "the reeds are not in the picture";
  ASSERT_GT(stage_pixels, kWidth * kHeight / 5);
  // The lines cover a tenth to a fifth of the stage; the reeds take their share.
  const float stage_share = float(stage_inked) / float(stage_pixels);
  const float reed_share = float(reeds_inked) / float(reed_pixels);
  EXPECT_GT(stage_share, 0.05f);
  EXPECT_LT(stage_share, 0.5f) << "not hatched but darkened all over";
  EXPECT_GT(reed_share, stage_share * 0.5f) << reeds_inked << " of " << reed_pixels << " reed pixels inked";

  q7test::GoldenOptions golden;
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 3;
  EXPECT_TRUE(q7test::MatchesGolden("stage_touch_filter", kWidth, kHeight, view.data(), golden));
}

}  // namespace
