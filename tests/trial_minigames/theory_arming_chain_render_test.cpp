// Chapter 6's chains drawn on lavapipe through their window-thread task:
// three chains from courtroom points to the opponent (two to a joint, one to
// the anchor above and before the model, whose joint the model lacks), with
// our own link picture on both layers, at fly-in progress 0.5 and 1. Each is
// compared with its golden (theory_chain_in_<progress>.png); where the two
// upper chains meet at the joint is checked by hand: clear at 0.5, covered at 1.
// Before the chains their task puts the depth target back to its clear value:
// a quad drawn after them behind what the courtroom wrote before them shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/builtin_vertex_declarations.h"
#include "graphics/camera_block.h"
#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "kernel/matrix_functions.h"
#include "resource/builtin_shader.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "support/golden_image.h"
#include "support/offscreen_frame.h"
#include "support/render_engine.h"
#include "trial_minigames/theory_arming_chain_task.h"
#include "writers/srd_writer.h"
#include "writers/theory_chain_texture.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace theory_arming_chain_render_test {

namespace {

constexpr int32_t kWidth = 640, kHeight = 360;
using Bytes = std::vector<uint8_t>;

// Row-vector look-at and perspective (left-handed, depth 0..1).
KtMatrix ViewProjection(const float eye[3], const float at[3]) {
  float z[3] = {at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]};
  auto normalize = [](float v[3]) {
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; ++i) v[i] /= l;
  };
  normalize(z);
  const float up[3] = {0, 1, 0};
  float x[3] = {up[1] * z[2] - up[2] * z[1], up[2] * z[0] - up[0] * z[2], up[0] * z[1] - up[1] * z[0]};
  normalize(x);
  const float y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
  KtMatrix view = {};
  for (int i = 0; i < 3; ++i) {
    view.m[i][0] = x[i];
    view.m[i][1] = y[i];
    view.m[i][2] = z[i];
  }
  view.m[3][0] = -(x[0] * eye[0] + x[1] * eye[1] + x[2] * eye[2]);
  view.m[3][1] = -(y[0] * eye[0] + y[1] * eye[1] + y[2] * eye[2]);
  view.m[3][2] = -(z[0] * eye[0] + z[1] * eye[1] + z[2] * eye[2]);
  view.m[3][3] = 1.0f;
  const float fov = 50.0f * 3.14159265f / 180.0f, near_z = 0.1f, far_z = 100.0f;
  const float h = 1.0f / std::tan(fov / 2.0f), w = h * kHeight / kWidth;
  KtMatrix projection = {};
  projection.m[0][0] = w;
  projection.m[1][1] = h;
  projection.m[2][2] = far_z / (far_z - near_z);
  projection.m[2][3] = 1.0f;
  projection.m[3][2] = -near_z * far_z / (far_z - near_z);
  KtMatrix out;
  MatrixMultiply(&out, &view, &projection);
  return out;
}

class ChainWorld final : public TheoryArmingChainWorld {
 public:
  bool GetPlace(TheoryArmingChainPlace* out) override {
    *out = place;
    return true;
  }
  bool GetJointPosition(int32_t, const char* joint, float (&out)[3]) override {
    if (std::strcmp(joint, "joint_chest") != 0) return false;
    out[0] = 0.0f;
    out[1] = 1.3f;
    out[2] = 0.0f;
    return true;
  }
  TheoryArmingChainPlace place;
};

class TheoryChainRenderTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!engine_.Start("TheoryChainRender", platform::GpuBackendKind::kVulkan)) GTEST_SKIP() << "no Vulkan device";
    SrdWriter writer;
    std::string error;
    ASSERT_TRUE(AddTheoryChainTexture(&writer, &error)) << error;
    ASSERT_TRUE(writer.Finish(&images_, &error)) << error;
    file_ = std::make_unique<Kt2ResourceFile>();
    ASSERT_TRUE(Kt2ResourceFile::Load(file_.get(), images_.srd.data(), images_.srd.size(),
                                      images_.srdi.empty() ? nullptr : images_.srdi.data(), images_.srdi.size(),
                                      images_.srdv.empty() ? nullptr : images_.srdv.data(), images_.srdv.size(),
                                      Kt2ResourceFactory::GetInstance()));
    ASSERT_EQ(file_->GetTextureCount(), 1);
  }
  void TearDown() override {
    file_.reset();
    engine_.Stop();
  }

  Bytes Draw(float progress, int32_t* strips) {
    q7test::OffscreenFrame frame("chain picture", kWidth, kHeight);
    KtPassNode* node = frame.Begin(KtPackColor(0.10f, 0.08f, 0.14f, 1.0f));

    ChainWorld world;
    const float eye[3] = {0.0f, 1.2f, 5.0f}, at[3] = {0.0f, 0.8f, 0.0f};
    world.place = {&frame.env(), node, frame.target(), nullptr, ViewProjection(eye, at), {eye[0], eye[1], eye[2]}};
    TheoryArmingChainEp6Task task(nullptr, world);
    task.SetTexture(file_->GetTexture(0));
    task.SetModelSlot(2);
    task.SetModelPosition({0.0f, 0.0f, 0.0f}, true);
    task.SetCommon({0.25f, 0.8f, 0.25f});
    TheoryArmingChainDraw records[TheoryArmingChainEp6Task::kChains] = {};
    const float targets[3][3] = {{-2.4f, 2.2f, 0.0f}, {2.4f, 2.0f, -0.5f}, {1.6f, -0.6f, 0.8f}};
    const char* joints[3] = {"joint_chest", "joint_chest", "joint_missing"};
    for (int32_t i = 0; i < 3; ++i) {
      TheoryArmingChainDraw& r = records[i];
      r.state = TheoryArmingChain::kFlying;
      r.texture = 0;
      std::memcpy(r.target, targets[i], sizeof(r.target));
      std::snprintf(r.joint, sizeof(r.joint), "%s", joints[i]);
      r.progress = progress;
      r.pattern[0] = i;
      r.pattern[1] = 3;
      const float layer0[4] = {1.0f, 1.0f, 1.0f, 1.0f}, layer1[4] = {1.0f, 0.55f, 0.2f, 0.45f};
      std::memcpy(r.colour[0], layer0, sizeof(layer0));
      std::memcpy(r.colour[1], layer1, sizeof(layer1));
    }
    // One without a texture index of 0 and one not yet flying: neither is drawn.
    records[3] = records[0];
    records[3].texture = 1;
    records[4] = records[1];
    records[4].state = TheoryArmingChain::kLoaded;
    task.SetRecords(records);
    task.PrePhase3();
    *strips = task.GetDrawnStrips();
    return frame.Finish(engine_.server());
  }

  // A quad over the whole picture in one colour at depth z, in virtual-screen
  // pixels (1920 x 1080), its depth written and tested with `compare`.
  static void Quad(KtEnv& env, KtPassNode* node, float key, float z, uint32_t colour, int32_t compare) {
    struct V {
      float p[3];
      uint32_t c;
    };
    auto* v = static_cast<V*>(env.packet()->Alloc(4 * sizeof(V)));
    ASSERT_NE(v, nullptr);
    const float corners[4][2] = {{0, 0}, {1920, 0}, {0, 1080}, {1920, 1080}};
    for (int i = 0; i < 4; ++i) v[i] = {{corners[i][0], corners[i][1], z}, colour};
    env.PushState();
    env.SetVirtualScreen(1920.0f, 1080.0f);
    env.SetDepthTest(1, compare);
    env.SetDepthWrite(1);
    env.SetVertexShader(GetBuiltinVertexShader(22));  // virtual-screen pixels, vertex colour
    env.SetPixelShader(GetBuiltinPixelShader(0));
    env.SetVertexDeclaration(GetVertexDeclarationP3C());
    env.SetDefaultDrawCallback();
    env.SetVertexStream(0, v, sizeof(V), 4);
    env.SetPrimitive(0, 5, 0, 4);
    env.AddDrawCommand(node, key, 0);
    env.PopState();
  }

  // The courtroom in red at the nearest depth, the chain task (no chain to
  // draw: its depth reset alone), then green at mid depth tested "less": the
  // green shows only where the depth went back to its clear value (1).
  Bytes DrawOverReset(int32_t* resets) {
    q7test::OffscreenFrame frame("chain picture", kWidth, kHeight, "chain depth");
    KtPassNode* node = frame.Begin(0u);
    KtEnv& env = frame.env();
    // Keys run from the largest: clear, courtroom, the task's reset (2^126), green.
    Quad(env, node, 1e38f, 0.0f, 0xFF0000FFu, 7);

    ChainWorld world;
    const float eye[3] = {0.0f, 1.2f, 5.0f}, at[3] = {0.0f, 0.8f, 0.0f};
    world.place = {&env, node, frame.target(), frame.depth(), ViewProjection(eye, at), {eye[0], eye[1], eye[2]}};
    TheoryArmingChainEp6Task task(nullptr, world);
    task.PrePhase3();
    *resets = task.GetDepthResets();
    Quad(env, node, 1.0f, 0.5f, 0xFF00FF00u, 1);
    return frame.Finish(engine_.server());
  }

  q7test::RenderEngine engine_;
  SrdImages images_;
  std::unique_ptr<Kt2ResourceFile> file_;
};

TEST_F(TheoryChainRenderTest, ChainsFlyingInMatchTheirGoldens) {
  q7test::GoldenOptions options;
  options.tolerance[0] = options.tolerance[1] = options.tolerance[2] = options.tolerance[3] = 3;
  options.allowed_pixels = 64;
  for (const float progress : {0.5f, 1.0f}) {
    const std::string name = progress < 1.0f ? "theory_chain_in_0_5" : "theory_chain_in_1";
    SCOPED_TRACE(name);
    int32_t strips = 0;
    const Bytes pixels = Draw(progress, &strips);
    EXPECT_EQ(strips, 3);
    EXPECT_TRUE(q7test::MatchesGolden(name, kWidth, kHeight, pixels.data(), options));
    // Where the two upper chains meet at the joint (the camera looks down -z, so
    // world +x is on the picture's left): reached only at the end of the fly-in.
    int32_t brightest = 0;
    for (int32_t y = 132; y <= 144; ++y) {
      for (int32_t x = 310; x <= 330; ++x) brightest = std::max<int32_t>(brightest, pixels[(size_t(y) * kWidth + x) * 4]);
    }
    if (progress < 1.0f) {
      EXPECT_LT(brightest, 60);
    } else {
      EXPECT_GT(brightest, 120);
    }
  }
}

// The reset writes no colour and draws with nothing else to draw (no
// texture, no model): the green drawn after it covers the red everywhere.
TEST_F(TheoryChainRenderTest, TheDepthGoesBackToItsClearValueBeforeTheChains) {
  int32_t resets = 0;
  const Bytes pixels = DrawOverReset(&resets);
  EXPECT_EQ(resets, 1);
  for (const auto& [x, y] : {std::pair{5, 5}, std::pair{kWidth / 2, kHeight / 2}, std::pair{kWidth - 5, kHeight - 5}}) {
    const uint8_t* p = &pixels[(size_t(y) * kWidth + x) * 4];
    EXPECT_LT(p[0], 10) << x << "," << y << ": the courtroom's red still in front";
    EXPECT_GT(p[1], 240) << x << "," << y;
  }
}

}  // namespace

}  // namespace theory_arming_chain_render_test
