// The sea's passes on the null GPU: targets made, given and shared; the
// per-frame nodes and the order the frame plays them in, with their targets
// (the null device's call record); the mirrored camera; the animation and the
// specular direction; and a sea whose targets could not be made, which
// records nothing.
#include "model_components/map_sea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "graphics/camera_block.h"
#include "graphics/env.h"
#include "graphics/graphic_thread_hook.h"
#include "graphics/render_target.h"
#include "kernel/dynamic_packet.h"
#include "kernel/engine_math.h"
#include "kernel/matrix_functions.h"
#include "model_components/sea_stage.h"
#include "platform/gpu/gpu_context.h"
#include "resource/shader_parameter_manager.h"
#include "support/log_capture.h"
#include "support/scoped_engine_globals.h"

namespace {

using q7test::SeaStage;

KtMatrix Identity() {
  KtMatrix m;
  MatrixIdentity(&m);
  return m;
}

const float* Constant(const KtEnv& env, const char* name) {
  const KtConstantRecord* record =
      env.state()->constant(KtShaderParameterManager::GetInstance()->GetIndex(name));
  return record != nullptr ? record->values : nullptr;
}

// A frame's environment bound to the calling thread.
struct Frame {
  Frame() {
    KtGraphicBindThread(&env, &packet, 0);
    env.BeginFrame();
  }
  ~Frame() {
    env.EndFrame();
    KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot);
  }
  KtDynamicPacketServer pool{1 << 22};
  KtDynamicPacket packet{"main", 0x10000};
  KtEnv env{"main", &packet};
};

TEST(MapSeaMathTest, TheMirroredViewReflectsAboutTheWaterPlane) {
  KtMatrix mirrored;
  MapSea::MirrorView(&mirrored, Identity(), 10.0f);
  const float expected[4][4] = {{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {0, 20, 0, 1}};
  for (int32_t r = 0; r < 4; ++r)
    for (int32_t c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(mirrored.m[r][c], expected[r][c]) << r << "," << c;

  // Through the mirror, a point d above the plane is seen where the real
  // camera sees the point d below it.
  KtMatrix view;
  const KtVector eye{30.0f, 250.0f, -700.0f, 1.0f}, at{0.0f, -20.0f, 100.0f, 1.0f}, up{0.0f, 1.0f, 0.0f, 0.0f};
  MatrixLookAt(&view, &eye, &at, &up);
  const float h = -35.0f;
  MapSea::MirrorView(&mirrored, view, h);
  for (const KtVector& p : {KtVector{10, 40, 300, 1}, KtVector{-200, 0, 50, 1}, KtVector{90, -80, 800, 1}}) {
    const KtVector below{p.x, 2 * h - p.y, p.z, 1};
    KtVector a, b;
    Vec4Transform(&a, &p, &mirrored);
    Vec4Transform(&b, &below, &view);
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
  }
}

TEST(MapSeaMathTest, AnimationOffsetsMoveByTheirSpeedAndWrapIntoMinusOneToOne) {
  struct Case {
    float offset, speed, expected;
  } const cases[] = {
      {0.9f, 0.2f, -0.9f},      // 1.1 wraps
      {-0.95f, -0.1f, 0.95f},   // -1.05 wraps
      {0.0f, 0.0005f, 0.0005f},
      {0.9999f, 0.0001f, -1.0f},  // 1 is outside, -1 inside
  };
  MapSeaShading shading;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    shading.CreateShaders();  // offsets back to 0
    MapSeaParams& p = shading.params();
    p.animation_speed1[0] = p.animation_speed1[1] = c.offset;
    p.animation_speed2[0] = p.animation_speed2[1] = c.offset;
    shading.Advance();
    p.animation_speed1[0] = p.animation_speed1[1] = p.animation_speed2[0] = p.animation_speed2[1] = c.speed;
    shading.Advance();
    for (float o : {shading.animation1()[0], shading.animation1()[1], shading.animation2()[0], shading.animation2()[1]})
      EXPECT_NEAR(o, c.expected, 1e-5f);
  }
}

TEST(MapSeaMathTest, TheSpecularDirectionIsNormalisedIntoViewSpace) {
  KtMatrix turned;  // x-axis turn by 90 degrees: y goes to z
  MatrixIdentity(&turned);
  MatrixRotateX(&turned, &turned, 1.0f, 0.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float direction[3];
    KtMatrix view;
    float expected[3];
  } const cases[] = {
      {{0, 0, 0}, Identity(), {0, 0, 0}},
      {{0, 2, 0}, Identity(), {0, 1, 0}},
      {{nan, 1, 0}, Identity(), {0, 0, 1}},
      {{0, 2, 0}, turned, {0, 0, 1}},
      {{3, 0, 4}, Identity(), {0.6f, 0, 0.8f}},
  };
  MapSeaShading shading;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction[1]);
    Frame frame;
    frame.env.SetViewMatrix(c.view, nullptr);
    for (int32_t i = 0; i < 3; ++i) shading.params().specular_direction[i] = c.direction[i];
    const float a1[2] = {0.25f, -0.5f}, a2[2] = {0.125f, 0.75f};
    shading.SetConstants(&frame.env, 2.5f, a1, a2);
    const float* s = Constant(frame.env, "g_vSpecDir");
    ASSERT_NE(s, nullptr);
    for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR(s[i], c.expected[i], 1e-6f) << i;
    EXPECT_EQ(Constant(frame.env, "g_vAnim2")[1], 0.75f);
    EXPECT_EQ(Constant(frame.env, "seaModelUVScale")[0], 2.5f);
    EXPECT_EQ(Constant(frame.env, "g_vTiling")[0], 90.0f);
    EXPECT_EQ(Constant(frame.env, "g_fSpecPower")[0], 130.0f);
    EXPECT_EQ(Constant(frame.env, "_kt_view_matrix")[6], c.view.m[1][2]);
  }
}

class MapSeaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!stage_.Start("MapSeaTest", platform::GpuBackendKind::kNull)) GTEST_SKIP() << "no null device";
  }
  void TearDown() override { stage_.Stop(); }

  ScopedEngineGlobals globals_;
  SeaStage stage_;
};

TEST_F(MapSeaTest, TargetsAreMadeGivenOrSharedAndOnlyTheOwnedOnesAreDeleted) {
  KtRenderTarget* given_color = SeaStage::MakeTarget("given colour", kKtRenderTargetKindColor, 32, 32);
  KtRenderTarget* given_depth = SeaStage::MakeTarget("given depth", kKtRenderTargetKindDepth, 32, 32);
  struct Case {
    const char* name;
    KtRenderTarget *reflection_color, *reflection_depth, *refraction_color, *refraction_depth;
    int32_t made;
    bool owned[4];  // reflection colour, reflection depth, refraction colour, refraction depth
  } const cases[] = {
      {"none given", nullptr, nullptr, nullptr, nullptr, 3, {true, false, true, true}},
      {"all given", given_color, given_depth, given_color, given_depth, 0, {false, false, false, false}},
      {"colour and refraction depth given", given_color, nullptr, nullptr, given_depth, 1,
       {false, false, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t before = KtRenderTarget::GetCount();
    {
      MapSea sea(c.reflection_color, c.reflection_depth, c.refraction_color, c.refraction_depth);
      EXPECT_EQ(KtRenderTarget::GetCount() - before, c.made);
      for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(sea.OwnsTarget(i), c.owned[i]) << i;
      // Without a reflection depth of its own the reflection shares the refraction's.
      if (c.reflection_depth == nullptr) {
        EXPECT_EQ(sea.GetReflectionDepth(), sea.GetRefractionDepth());
      }
      if (c.refraction_color != nullptr) {
        EXPECT_EQ(sea.GetRefractionColor(), c.refraction_color);
      }
      EXPECT_TRUE(sea.IsDrawable());

      // Set up already: a second call changes nothing.
      KtRenderTarget* const kept[4] = {sea.GetReflectionColor(), sea.GetReflectionDepth(), sea.GetRefractionColor(),
                                       sea.GetRefractionDepth()};
      sea.SetTargets(given_color, given_depth, given_color, given_depth);
      EXPECT_EQ(KtRenderTarget::GetCount() - before, c.made);
      const KtRenderTarget* const now[4] = {sea.GetReflectionColor(), sea.GetReflectionDepth(),
                                            sea.GetRefractionColor(), sea.GetRefractionDepth()};
      for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(now[i], kept[i]) << i;
    }
    EXPECT_EQ(KtRenderTarget::GetCount(), before);  // the shared depth target went once
  }
  EXPECT_STREQ(given_color->GetName(), "given colour");  // given targets outlive the sea
  KtReleaseRenderTarget(given_color);
  KtReleaseRenderTarget(given_depth);
}

TEST_F(MapSeaTest, MadeTargetsAreNamedSizedAndFlaggedForTheirUse) {
  MapSea sea(nullptr, nullptr, nullptr, nullptr);
  struct Case {
    KtRenderTarget* target;
    const char* name;
    int32_t kind;
    uint32_t flags;
  } const cases[] = {
      {sea.GetRefractionColor(), "Sea Refraction", kKtRenderTargetKindColor, 0},
      {sea.GetRefractionDepth(), "Sea Refraction Depth", kKtRenderTargetKindDepth, kKtRenderTargetDisplayable},
      {sea.GetReflectionColor(), "Sea Reflection", kKtRenderTargetKindColor, kKtRenderTargetDisplayable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.target, nullptr);
    EXPECT_STREQ(c.target->GetName(), c.name);
    EXPECT_EQ(c.target->GetKind(), c.kind);
    EXPECT_EQ(c.target->GetFlags(), c.flags);
    EXPECT_EQ(c.target->GetWidth(), 256);
    EXPECT_EQ(c.target->GetHeight(), 256);
  }
}

// The recording of one pass 3 with the sea: scene target and depth current,
// the scene's draw for pass 3 between BeginReflection and EndReflection.
struct SeaPass {
  KtPassNode* sea_node = nullptr;
  KtRenderTarget* scene = nullptr;
  KtRenderTarget* depth = nullptr;

  void Record(KtEnv* env, MapSea* sea) {
    sea_node = env->CreateNode(env->GetPassNode(kKtPassRender), "CAMERA0_SEA", 0, kKtSortSmallerFirst);
    env->SetPassNode(sea_node);
    env->SetRenderTarget(kKtRenderTargetColor0, scene);
    env->SetRenderTarget(kKtRenderTargetDepth, depth);
    const int32_t depth_before = env->state_depth();
    sea->SetupNodes(env);
    sea->DrawRefraction(env, scene);
    sea->BeginReflection(env);
    SeaStage::DrawWall(env, -100, 100, 0, 200, 300, 0xFF2040E0u);
    sea->EndReflection(env);
    sea->DrawSurface(env, depth, nullptr, nullptr);
    EXPECT_EQ(env->state_depth(), depth_before);
    EXPECT_EQ(env->state()->pass_node, sea_node);
  }
};

TEST_F(MapSeaTest, ReflectionRefractionAndSurfaceRunInOrderWithTheirTargets) {
  q7test::SeaNormalMap map1("ripple_a", 16, 2.0f, 0.3f), map2("ripple_b", 16, 3.0f, 1.9f);
  MapSea sea(nullptr, nullptr, nullptr, nullptr);
  sea.SetNormalMap(0, map1.file());
  sea.SetNormalMap(1, map2.file());
  sea.SetVisible(1);
  SeaPass pass;
  pass.scene = SeaStage::MakeTarget("scene", kKtRenderTargetKindColor, 64, 64);
  pass.depth = SeaStage::MakeTarget("scene depth", kKtRenderTargetKindDepth, 64, 64);
  {
    Frame frame;
    pass.Record(&frame.env, &sea);

    // The root is the SEA node's last child; three chains under it.
    KtPassNode* root = pass.sea_node->first_child;
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->name, "Map::Sea::Root");
    EXPECT_EQ(root->sort_mode, kKtSortNone);
    EXPECT_EQ(root->next_sibling, nullptr);
    std::vector<std::string> chains;
    for (KtPassNode* clear = root->first_child; clear != nullptr; clear = clear->next_sibling) {
      ASSERT_NE(clear->first_child, nullptr);
      chains.push_back(std::string(clear->name) + " > " + clear->first_child->name);
      EXPECT_EQ(clear->sort_mode, kKtSortSmallerFirst);
      EXPECT_EQ(clear->first_child->sort_mode, kKtSortSmallerFirst);
      EXPECT_EQ(clear->first_child->first_child, nullptr);
    }
    EXPECT_EQ(chains, (std::vector<std::string>{"Map::Sea::Reflect Clear > Map::Sea::Reflect",
                                                "Map::Sea::Refract Clear > Map::Sea::Refract",
                                                "Map::Sea::Final Clear > Map::Sea::Final"}));
    EXPECT_EQ(sea.GetNode(MapSea::kNodeFinal), frame.env.FindPassNode("Map::Sea::Final"));

    platform::GpuDevice* device = stage_.server()->GetDevice();
    device->ClearCallRecord();
    ASSERT_TRUE(stage_.PlayFrame(&frame.env));
    std::vector<std::string> steps;
    for (const std::string& line : device->GetCallRecord()) {
      for (const char* call : {"OMSetRenderTargets ", "ClearRenderTargetView ", "ClearDepthStencilView ",
                               "PSSetShaderResources ", "DrawIndexed "}) {
        // (Unbinding every texture before a change of targets is left out.)
        if (line.rfind(std::string("immediate.") + call, 0) == 0 && line.find(" 0 16 null") == std::string::npos)
          steps.push_back(line.substr(10));
      }
    }
    // Recorded copy, reflection, surface; played reflection clear, reflected
    // scene, refraction copy (from the scene, without depth), surface (into
    // the scene, reading reflection, refraction and both normal maps).
    EXPECT_EQ(steps, (std::vector<std::string>{
                         "OMSetRenderTargets 4 Sea Reflection null null null Sea Refraction Depth",
                         "ClearRenderTargetView Sea Reflection 0 0 0 0",
                         "ClearDepthStencilView Sea Refraction Depth 3 1 0",
                         "DrawIndexed 6 0 0",
                         "OMSetRenderTargets 4 Sea Refraction null null null null",
                         "PSSetShaderResources 0 1 scene",
                         "DrawIndexed 6 0 0",
                         "OMSetRenderTargets 4 scene null null null scene depth",
                         "PSSetShaderResources 0 1 Sea Reflection",
                         "PSSetShaderResources 1 1 Sea Refraction",
                         "PSSetShaderResources 2 1 ripple_a",
                         "PSSetShaderResources 3 1 ripple_b",
                         "DrawIndexed 6 0 0",
                     }));

    // The surface quad: 1600 x 1600 at the height, coordinates 1 per 1000 units.
    const KtDrawCommand* surface = sea.GetNode(MapSea::kNodeFinal)->commands.first;
    ASSERT_NE(surface, nullptr);
    const auto* v = static_cast<const MapSeaSurfaceVertex*>(surface->pipeline->streams[0]->data);
    EXPECT_EQ(surface->pipeline->streams[0]->stride, 48);
    const float expected[4][4] = {
        {-800, 800, 0, 0}, {800, 800, 1.6f, 0}, {800, -800, 1.6f, -1.6f}, {-800, -800, 0, -1.6f}};
    for (int32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(v[i].position[0], expected[i][0]);
      EXPECT_EQ(v[i].position[1], 0.0f);
      EXPECT_EQ(v[i].position[2], expected[i][1]);
      EXPECT_FLOAT_EQ(v[i].uv[0], expected[i][2]);
      EXPECT_FLOAT_EQ(v[i].uv[1], expected[i][3]);
      EXPECT_EQ(v[i].color, 0xFFFFFFFFu);
    }
  }
  KtReleaseRenderTarget(pass.scene);
  KtReleaseRenderTarget(pass.depth);
}

// Without both normal maps, or while the sea is hidden, the surface is not
// drawn; the reflection and the refraction copy still are.
TEST_F(MapSeaTest, TheSurfaceNeedsVisibilityAndANormalMap) {
  q7test::SeaNormalMap map("ripple", 8, 1.0f, 0.0f);
  KtRenderTarget* scene = SeaStage::MakeTarget("scene", kKtRenderTargetKindColor, 64, 64);
  struct Case {
    const char* name;
    int32_t visible;
    bool normal_map;
    int32_t surface_commands;
  } const cases[] = {
      {"visible with a map", 1, true, 1}, {"hidden", 0, true, 0}, {"no map", 1, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapSea sea(nullptr, nullptr, nullptr, nullptr);
    sea.SetVisible(c.visible);
    if (c.normal_map) sea.SetNormalMap(1, map.file());
    SeaPass pass;
    pass.scene = scene;
    Frame frame;
    pass.Record(&frame.env, &sea);
    const KtDrawCommandList lists[1] = {frame.env.commands()};
    KtEnv::GatherCommands(frame.env.root(), lists, 1);
    EXPECT_EQ(sea.GetNode(MapSea::kNodeReflectClear)->commands.count, 1);
    EXPECT_EQ(sea.GetNode(MapSea::kNodeReflect)->commands.count, 1);
    EXPECT_EQ(sea.GetNode(MapSea::kNodeRefract)->commands.count, 1);
    EXPECT_EQ(sea.GetNode(MapSea::kNodeFinal)->commands.count, c.surface_commands);
  }
  KtReleaseRenderTarget(scene);
}

// A sea whose targets could not be made is skipped with one log line: no
// nodes, no commands, the state stack as it was.
TEST_F(MapSeaTest, ASeaWithoutItsTargetsIsSkippedWithALogLine) {
  KtRenderTarget* empty = SeaStage::MakeTarget("empty", kKtRenderTargetKindColor, 0, 0);  // no texture
  struct Case {
    const char* name;
    bool device;
    KtRenderTarget* refraction_color;
    const char* log;
  } const cases[] = {
      {"a given target without a texture", true, empty,
       "sea: the refraction colour target could not be made; the sea is not drawn"},
      {"no device", false, nullptr, "sea: the refraction colour target could not be made; the sea is not drawn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.device) stage_.Stop();
    MapSea* sea = nullptr;
    std::string log = q7test::CaptureLog(KtLogLevel::kError, [&] {
      sea = new MapSea(nullptr, nullptr, c.refraction_color, nullptr);
      sea->SetVisible(1);
    });
    EXPECT_NE(log.find(c.log), std::string::npos) << log;
    EXPECT_FALSE(sea->IsDrawable());
    SeaPass pass;
    Frame frame;
    log = q7test::CaptureLog(KtLogLevel::kError, [&] {
      for (int32_t i = 0; i < 2; ++i) pass.Record(&frame.env, sea);  // two frames' worth, no new line
    });
    EXPECT_EQ(log, "");
    EXPECT_EQ(pass.sea_node->first_child, nullptr);
    EXPECT_EQ(frame.env.commands().count, 2);  // the scene's own draws only
    for (int32_t n = 0; n < MapSea::kNodeCount; ++n) EXPECT_EQ(sea->GetNode(MapSea::Node(n)), nullptr);
    delete sea;
  }
  KtReleaseRenderTarget(empty);
}

}  // namespace
