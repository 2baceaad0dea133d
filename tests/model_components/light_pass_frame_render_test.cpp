// The light pass laid over a frame (Op::LightPassFrame): a crate on a floor
// (1 x 1 x 1, seen from (3, 3.5, -5)), the scene's colour and depth given as
// the opaque pass leaves them (colour target, depth-stencil target), lit by a
// dim ambient light, a sun falling down, to the right and towards the camera,
// and a warm smooth point light left of the crate, the sun's shadow drawn by
// the crate into both cascades of a shadow server fitted to the view.
//
// What the golden shows (96 x 96, lavapipe): the floor and crate as the
// colours give them, brighter where the sun falls, the crate's top brightest,
// its right face darker, a cool shadow from its foot to the right and towards
// the camera, a warm pool on the floor left of the crate; black where nothing is.
// The scissored lights are checked against the same lights drawn over the
// whole screen; the rectangles as a table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/builtin_vertex_declarations.h"
#include "graphics/camera_block.h"
#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "graphics/graphic_thread_hook.h"
#include "graphics/render_target.h"
#include "kernel/camera.h"
#include "kernel/dynamic_packet.h"
#include "kernel/matrix_functions.h"
#include "model/kt2_light.h"
#include "model/kt2_light_resource.h"
#include "model/light_module.h"
#include "model/light_shader_blocks.h"
#include "model_components/light_pass_frame.h"
#include "model_components/shadow_map_targets.h"
#include "platform/gpu/gpu_context.h"
#include "resource/builtin_shader.h"
#include "resource/render_target_textures.h"
#include "resource/shader_parameter_manager.h"
#include "support/crate_scene.h"
#include "support/golden_image.h"
#include "support/offscreen_frame.h"
#include "support/render_engine.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace light_pass_frame_render_test {

namespace {

using q7test::CrateCaster;
using Scene = q7test::CrateScene;
constexpr int32_t kSize = Scene::kSize, kMap = Scene::kMap;
constexpr float kNear = Scene::kNear, kFar = Scene::kFar, kFov = Scene::kFov;
const KtVector kEye = Scene::kEye, kTarget = Scene::kTarget;

KtVector V(float x, float y, float z, float w = 1.0f) { return KtVector{x, y, z, w}; }

Kt2LightCamera Camera() { return Scene::Camera(); }

// The scene's depth (1 where nothing is) and colour (floor pale, crate brown,
// `background` where nothing is), ray-cast.
std::vector<float> LitSceneDepth(const Kt2LightCamera& camera, std::vector<uint8_t>* colour,
                                 const uint8_t background[4]) {
  Scene::Colours colours{{200, 196, 180, 255}, {170, 115, 60, 255}, {}};
  std::memcpy(colours.background, background, 4);
  return Scene::Depth(camera, kSize, colours, colour);
}

struct Lights {
  Kt2LightAmbient ambient{"ambient", nullptr, V(0.3f, 0.33f, 0.4f, 1), 1.0f};
  Kt2LightDirectional sun{"sun", nullptr, V(1.0f, 0.95f, 0.85f, 1), V(0.55f, -1.0f, -0.35f, 0), 0.8f};
  Kt2LightPoint lamp{"lamp", nullptr, V(1.0f, 0.75f, 0.4f, 1), V(-1.6f, 0.6f, -0.4f), V(1.0f, 0.0f, 0.4f, 1.0f),
                     1.5f, 0.1f, 1.6f};
};

class LightPassFrameRenderTest : public ::testing::TestWithParam<platform::GpuBackendKind> {
 protected:
  void SetUp() override {
    if (!engine_.Start("LightPassFrame", GetParam())) GTEST_SKIP() << "no device of that kind";
    LightModuleSoftInit();
  }
  void TearDown() override {
    LightModuleSoftFinal();
    engine_.Stop();
  }

  // The frame: the scene's colour and depth made, the shadow depth pass, then
  // the light pass with `lights`; the scene's colour read back into `rgba`.
  // With `region` (1-253) the view is drawn in a region whose stencil holds
  // that reference everywhere, the light pass tested against it; `after`
  // lights a second light pass of the same view, or, with `next_view_` set,
  // the next view: the same pass object (its targets shared) lights a second
  // copy of the scene's colour under a node after the first view's, read back
  // into `*next_view_`.
  void Render(const std::vector<const Kt2Light*>& lights, bool scissor, bool shadows, std::vector<uint8_t>* rgba,
              Op::LightPassFrame::Counts* counts, int32_t region = 0,
              const std::vector<const Kt2Light*>* after = nullptr) {
    const Kt2LightCamera camera = Camera();
    std::vector<uint8_t> colour;
    const std::vector<float> depth = LitSceneDepth(camera, &colour, background_);
    if (scene_colour_ != nullptr) *scene_colour_ = colour;
    if (scene_depth_ != nullptr) *scene_depth_ = depth;
    KtGraphicServer* graphic = engine_.server();
    KtRenderTargetRecord record;
    record.width = record.height = record.pitch = kSize;
    record.name = "scene colour";
    auto* scene_colour = new KtRenderTarget(record);
    record.name = "next view's colour";
    auto* next_colour = new KtRenderTarget(record);
    record.name = "scene depth values";
    record.format = platform::GpuFormat::kR32Float;
    auto* depth_values = new KtRenderTarget(record);
    record.name = "scene depth";
    record.format = platform::GpuFormat::kUnknown;
    record.kind = kKtRenderTargetKindDepth;
    auto* scene_depth = new KtRenderTarget(record);
    graphic->GetDeferredContext()->UpdateTexture(depth_values->GetTexture(), 0, nullptr, depth.data(), kSize * 4);
    graphic->GetDeferredContext()->UpdateTexture(scene_colour->GetTexture(), 0, nullptr, colour.data(), kSize * 4);
    graphic->GetDeferredContext()->UpdateTexture(next_colour->GetTexture(), 0, nullptr, colour.data(), kSize * 4);
    KtRenderTargetTextures<1> textures(KtRenderTargetTextureCache::WhenFull::kRefuse,
                                       KtRenderTargetTextureCache::Release::kAtOnce);

    Op::ShadowServer server(kNear, kFar, kFov, 2);
    ASSERT_TRUE(Scene::FitShadows(server));
    Op::ShadowMapTargets maps;
    ASSERT_TRUE(maps.Create(server, kMap, kMap));
    CrateCaster crate;

    q7test::RecordedFrame recorded_frame("light pass frame", 1 << 22);
    KtEnv& env = recorded_frame.env();
    recorded_frame.Open();
    KtPassNode* render = env.GetPassNode(kKtPassRender);
    env.SetPassNode(render);
    env.SetScreenSize(float(kSize), float(kSize));
    // The opaque pass's depth: the values written as each pixel's depth.
    env.PushState();
    env.SetRenderTarget(kKtRenderTargetColor0, nullptr);
    env.SetRenderTarget(kKtRenderTargetDepth, scene_depth);
    env.SetClearColor(0u);
    env.current_state()->GetWritableTargets()->clear_stencil = region;
    env.SetDrawCallback(&KtEngineClearDepthStencilCallback);
    env.AddDrawCommand(render, 1e30f, 0);
    env.SetTexture(15, textures.Get(depth_values));
    env.SetTextureFilter(15, 0);
    env.SetVertexShader(GetBuiltinVertexShader(56));
    env.SetPixelShader(GetLightPixelShader(kKt2LightPsDepthCopy));
    env.SetDefaultDrawCallback();
    env.SetDepthTest(1, 7);
    env.SetDepthWrite(1);
    q7test::AddLightScreenQuad(env, render);
    env.PopState();
    // The casters into the cascades, in nodes of their own under the pass's node.
    Op::LightPassFrame::Shadow shadow;
    if (shadows) {
      if (casters_) server.AddCaster(&crate, 0);
      maps.ClearMaps(env, render);
      Op::ShadowDepthPassGpu pass(env, maps, render);
      server.DrawDepth(0, pass);
      server.ClearCasters();
      shadow.server = &server;
      shadow.maps = &maps;
      shadow.color[0] = 0.45f, shadow.color[1] = 0.5f, shadow.color[2] = 0.6f;
    }
    Op::LightPassFrame frame, second;
    frame.SetScissorLights(scissor);
    frame.SetVolumeBoundedLights(volumes_);
    env.PushState();
    if (region != 0) {
      env.SetStencilEnable(1, 0);
      env.SetStencilFunc(2, region);  // equal: the view's passes in its region
    }
    const bool recorded = frame.Record(env, render, camera, lights.data(), int32_t(lights.size()),
                                       Op::LightPassFrame::Scene{scene_colour, scene_depth}, shadow);
    target_bytes_ = frame.GetTargetBytes();
    if (after != nullptr && next_view_ != nullptr) {
      EXPECT_TRUE(frame.Record(env, env.CreateNode(render, "next view"), camera, after->data(), int32_t(after->size()),
                               Op::LightPassFrame::Scene{next_colour, scene_depth}, Op::LightPassFrame::Shadow{}));
      EXPECT_EQ(frame.GetTargetBytes(), target_bytes_) << "the next view made targets of its own";
    } else if (after != nullptr) {
      EXPECT_TRUE(second.Record(env, render, camera, after->data(), int32_t(after->size()),
                                Op::LightPassFrame::Scene{scene_colour, scene_depth}, Op::LightPassFrame::Shadow{}));
    }
    env.PopState();
    recorded_frame.Run(graphic);
    textures.Clear();
    int32_t w = 0, h = 0;
    if (GetParam() == platform::GpuBackendKind::kVulkan) {
      EXPECT_TRUE(recorded);
      EXPECT_TRUE(graphic->ReadBackTarget(scene_colour, rgba, &w, &h));
      if (next_view_ != nullptr) {
        EXPECT_TRUE(graphic->ReadBackTarget(next_colour, next_view_, &w, &h));
      }
    }
    *counts = frame.GetCounts();
    frame.Release();
    second.Release();
    for (KtRenderTarget* t : {scene_colour, next_colour, depth_values, scene_depth}) KtReleaseRenderTarget(t);
  }

  bool Vulkan() const { return GetParam() == platform::GpuBackendKind::kVulkan; }
  q7test::RenderEngine engine_;
  bool volumes_ = true;  // bounded full-screen lights in front of the eye through their volumes
  bool casters_ = true;  // with shadows: the crate drawn into the maps (else they stay cleared)
  uint8_t background_[4] = {0, 0, 0, 0};  // the scene's colour where nothing is
  std::vector<uint8_t>* scene_colour_ = nullptr;  // the scene's colour before the pass, when set
  std::vector<float>* scene_depth_ = nullptr;  // the scene's depth, when set
  std::vector<uint8_t>* next_view_ = nullptr;
  uint64_t target_bytes_ = 0;  // the pass's targets after the first view's record
};

TEST_P(LightPassFrameRenderTest, TheCrateLitWithItsShadow) {
  if (!Vulkan()) GTEST_SKIP() << "a picture of the GPU";
  Lights l;
  std::vector<uint8_t> lit, unshadowed;
  Op::LightPassFrame::Counts counts;
  Render({&l.ambient, &l.sun, &l.lamp}, true, true, &lit, &counts);
  ASSERT_EQ(lit.size(), size_t(kSize) * kSize * 4);
  EXPECT_EQ(counts.ambient_cleared, 1);  // the diffuse target's clear colour
  EXPECT_EQ(counts.full_screen, 1);  // the sun
  // The lamp's smooth fall-off ends at its range, its volume lies before the eye.
  EXPECT_EQ(counts.through_volume, 1);
  EXPECT_EQ(counts.scissored, 0);
  EXPECT_TRUE(q7test::MatchesGolden("light_pass_frame_crate", kSize, kSize, lit.data()));
  // The shadow: the floor right of the crate and towards the camera is darker with it than without.
  Render({&l.ambient, &l.sun, &l.lamp}, true, false, &unshadowed, &counts);
  int64_t darker = 0;
  for (size_t i = 0; i < lit.size(); i += 4)
    if (int(unshadowed[i + 1]) - int(lit[i + 1]) > 20) ++darker;
  EXPECT_GT(darker, 100) << "no shadow of the crate";
}

TEST_P(LightPassFrameRenderTest, AViewWithoutMapsIsLitAsOneWhoseMapsHoldNothing) {
  if (!Vulkan()) GTEST_SKIP() << "a picture of the GPU";
  // Without maps the light is laid on by shaders that read no cascade; with
  // maps that nothing was drawn into, every surface reads as lit: the two
  // pictures are one (but for the last bit of the shadow's blend).
  Lights l;
  std::vector<uint8_t> without, empty;
  Op::LightPassFrame::Counts counts;
  Render({&l.ambient, &l.sun, &l.lamp}, true, false, &without, &counts);
  casters_ = false;
  Render({&l.ambient, &l.sun, &l.lamp}, true, true, &empty, &counts);
  ASSERT_EQ(without.size(), size_t(kSize) * kSize * 4);
  ASSERT_EQ(empty.size(), without.size());
  int32_t most = 0;
  int64_t lit = 0;
  for (size_t i = 0; i < without.size(); ++i) {
    most = std::max(most, std::abs(int(without[i]) - int(empty[i])));
    if (i % 4 != 3 && without[i] > 40) ++lit;
  }
  EXPECT_LE(most, 1);
  EXPECT_GT(lit, int64_t(kSize) * kSize / 4) << "the picture is mostly dark";
}

TEST_P(LightPassFrameRenderTest, WhereNothingIsTheColourStaysAsItWas) {
  if (!Vulkan()) GTEST_SKIP() << "a picture of the GPU";
  // The lights and the apply draws run only where a surface lies: the
  // picture's colour where the depth says nothing is (a sky drawn before the
  // pass) comes out byte for byte, with and without shadows, while the
  // surfaces are lit.
  Lights l;
  const uint8_t sky[4] = {90, 140, 210, 255};
  std::memcpy(background_, sky, 4);
  std::vector<uint8_t> before;
  std::vector<float> depth;
  scene_colour_ = &before;
  scene_depth_ = &depth;
  for (const bool shadows : {true, false}) {
    SCOPED_TRACE(shadows ? "with shadows" : "without shadows");
    std::vector<uint8_t> lit;
    Op::LightPassFrame::Counts counts;
    Render({&l.ambient, &l.sun, &l.lamp}, true, shadows, &lit, &counts);
    ASSERT_EQ(lit.size(), size_t(kSize) * kSize * 4);
    ASSERT_EQ(before.size(), lit.size());
    int64_t sky_pixels = 0, changed_sky = 0, changed_surface = 0;
    for (size_t p = 0; p < depth.size(); ++p) {
      const bool changed = std::memcmp(&lit[p * 4], &before[p * 4], 3) != 0;
      if (depth[p] >= 1.0f) {
        ++sky_pixels;
        changed_sky += changed ? 1 : 0;
      } else {
        changed_surface += changed ? 1 : 0;
      }
    }
    EXPECT_GT(sky_pixels, 50) << "the view shows no sky: the test shows nothing";
    EXPECT_EQ(changed_sky, 0);
    EXPECT_GT(changed_surface, int64_t(depth.size()) / 2) << "the surfaces were not lit";
  }
}

TEST_P(LightPassFrameRenderTest, ScissoredLightsLightTheSamePixels) {
  if (!Vulkan()) GTEST_SKIP() << "a picture of the GPU";
  // Smooth point lights near and far, one holding the eye (full screen,
  // unscissorable), and a normal one whose tail reaches everywhere.
  Kt2LightPoint near_lamp{"near", nullptr, V(1.0f, 0.6f, 0.3f, 1), V(-1.2f, 0.5f, -1.0f), V(1, 0, 0.3f, 1.0f),
                          1.2f, 0.1f, 1.5f};
  Kt2LightPoint far_lamp{"far", nullptr, V(0.3f, 0.6f, 1.0f, 1), V(2.5f, 0.4f, 4.0f), V(1, 0, 0.2f, 2.0f), 1.4f,
                         0.1f, 2.5f};
  Kt2LightPoint around_eye{"around the eye", nullptr, V(0.2f, 0.2f, 0.2f, 1), kEye, V(1, 0, 0.01f, 1.0f), 1.0f,
                           0.1f, 9.0f};
  Kt2LightPoint tail{"tail", nullptr, V(0.2f, 0.9f, 0.3f, 1), V(0.0f, 1.5f, 1.5f), V(1, 0, 0.5f, 0.0f), 1.0f, 0.1f,
                     2.0f};
  const std::vector<const Kt2Light*> lights = {&near_lamp, &far_lamp, &around_eye, &tail};
  std::vector<uint8_t> cut, whole, volumes;
  Op::LightPassFrame::Counts cut_counts, whole_counts, volume_counts;
  volumes_ = false;
  Render(lights, true, false, &cut, &cut_counts);
  Render(lights, false, false, &whole, &whole_counts);
  EXPECT_EQ(cut_counts.scissored, 2);
  EXPECT_EQ(whole_counts.scissored, 0);
  // The two bounded lamps before the eye through their volumes instead: the
  // shader's device coordinates come over the volume's faces, two steps apart
  // at most (as the lights' own two modes).
  volumes_ = true;
  Render(lights, true, false, &volumes, &volume_counts);
  EXPECT_EQ(volume_counts.through_volume, 2);
  EXPECT_EQ(volume_counts.scissored, 0);
  ASSERT_EQ(cut.size(), whole.size());
  ASSERT_EQ(volumes.size(), whole.size());
  int32_t most = 0, most_volumes = 0;
  for (size_t i = 0; i < cut.size(); ++i) {
    most = std::max(most, std::abs(int(cut[i]) - int(whole[i])));
    most_volumes = std::max(most_volumes, std::abs(int(volumes[i]) - int(whole[i])));
  }
  EXPECT_LE(most, 1);
  EXPECT_LE(most_volumes, 2);
}

TEST_P(LightPassFrameRenderTest, AVolumeLightKeepsTheViewsRegion) {
  if (!Vulkan()) GTEST_SKIP() << "a picture of the GPU";
  // A small lamp by the crate takes the volume pass; a second pass's light
  // reaching everywhere then lights only where the region's stencil is left.
  // Drawn in a region, both must light what they light without one: a mark
  // left at 0 (or 255) under the lamp would keep the second light off there.
  Kt2LightPoint small{"small", nullptr, V(1.0f, 0.5f, 0.2f, 1), V(-0.9f, 0.2f, -0.7f), V(1, 0, 0.3f, 1.0f), 3.0f,
                      0.1f, 0.5f};
  Kt2LightPoint everywhere{"everywhere", nullptr, V(0.2f, 0.5f, 0.9f, 1), V(0.0f, 2.5f, -1.0f), V(1, 0, 0.1f, 0.0f),
                           1.0f, 0.1f, 2.0f};
  Kt2LightAmbient ambient{"ambient", nullptr, V(0.6f, 0.6f, 0.6f, 1), 1.0f};
  const std::vector<const Kt2Light*> first = {&ambient, &small};
  const std::vector<const Kt2Light*> then = {&everywhere};
  std::vector<uint8_t> in_region, plain, only_small;
  Op::LightPassFrame::Counts region_counts, plain_counts;
  Render(first, true, false, &in_region, &region_counts, 173, &then);
  Render(first, true, false, &plain, &plain_counts, 0, &then);
  EXPECT_EQ(region_counts.volume, 1);
  EXPECT_EQ(plain_counts.volume, 1);
  ASSERT_EQ(in_region.size(), plain.size());
  int32_t most = 0;
  for (size_t i = 0; i < plain.size(); ++i) most = std::max(most, std::abs(int(in_region[i]) - int(plain[i])));
  EXPECT_LE(most, 1);
  // The lamp lit something: its picture differs from the second light's alone.
  Render({&ambient}, true, false, &only_small, &plain_counts, 0, &then);
  int64_t lit = 0;
  for (size_t i = 0; i < plain.size(); i += 4)
    if (int(plain[i]) - int(only_small[i]) > 10) ++lit;
  EXPECT_GT(lit, 20) << "the lamp lit nothing";
}

// The views of a frame draw one after another into the same scene targets, so
// one pass object serves them all: its four targets are made once, and each
// view's three steps read only what that view wrote. Two views with other
// lights (one with a volume light and a shadow, one with lights reaching
// everywhere) give the pictures each gives alone.
TEST_P(LightPassFrameRenderTest, ViewsShareOneSetOfTargets) {
  Lights l;
  Kt2LightPoint everywhere{"everywhere", nullptr, V(0.2f, 0.5f, 0.9f, 1), V(0.0f, 2.5f, -1.0f), V(1, 0, 0.1f, 0.0f),
                           1.0f, 0.1f, 2.0f};
  Kt2LightAmbient dim{"dim", nullptr, V(0.3f, 0.3f, 0.3f, 1), 1.0f};
  const std::vector<const Kt2Light*> first = {&l.ambient, &l.sun, &l.lamp};
  const std::vector<const Kt2Light*> next = {&dim, &everywhere};
  std::vector<uint8_t> view0, view1, alone0, alone1;
  Op::LightPassFrame::Counts counts;
  next_view_ = &view1;
  Render(first, true, true, &view0, &counts, 0, &next);
  next_view_ = nullptr;
  // Four targets of the scene's size: the normals, the depth copy, the diffuse and specular light.
  EXPECT_EQ(target_bytes_, uint64_t(kSize) * kSize * 16);
  if (!Vulkan()) return;
  Render(first, true, true, &alone0, &counts);
  Render(next, true, false, &alone1, &counts);
  ASSERT_EQ(view0.size(), alone0.size());
  ASSERT_EQ(view1.size(), alone1.size());
  int32_t most0 = 0, most1 = 0, apart = 0;
  for (size_t i = 0; i < view0.size(); ++i) {
    most0 = std::max(most0, std::abs(int(view0[i]) - int(alone0[i])));
    most1 = std::max(most1, std::abs(int(view1[i]) - int(alone1[i])));
    apart = std::max(apart, std::abs(int(view0[i]) - int(view1[i])));
  }
  EXPECT_LE(most0, 1);
  EXPECT_LE(most1, 1);
  EXPECT_GT(apart, 40) << "the two views' lights give the same picture: the test shows nothing";
}

TEST_P(LightPassFrameRenderTest, SphereRectangles) {
  if (!Vulkan()) GTEST_SKIP() << "arithmetic: once is enough";
  const Kt2LightCamera camera = Camera();
  const struct {
    const char* what;
    KtVector centre;
    float radius;
    bool bounded;
  } cases[] = {
      {"small, at the target", kTarget, 0.5f, true},
      {"holding the eye", kEye, 1.0f, false},
      {"behind the eye", V(6.0f, 7.0f, -10.0f), 1.0f, false},
      {"covering the picture", kTarget, 30.0f, false},
      {"no reach", kTarget, 0.0f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    float rect[4] = {};
    EXPECT_EQ(Op::LightPassFrame::SphereScreenRect(camera, c.centre, c.radius, 96.0f, 96.0f, rect), c.bounded);
    if (!c.bounded) continue;
    // The target is the picture's middle: the rectangle holds it and stays inside.
    EXPECT_LT(rect[0], 48.0f);
    EXPECT_GT(rect[2], 48.0f);
    EXPECT_LT(rect[1], 48.0f);
    EXPECT_GT(rect[3], 48.0f);
    EXPECT_GE(rect[0], 0.0f);
    EXPECT_LE(rect[2], 96.0f);
    EXPECT_LT(rect[2] - rect[0], 96.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, LightPassFrameRenderTest,
                         ::testing::Values(platform::GpuBackendKind::kNull, platform::GpuBackendKind::kVulkan),
                         [](const ::testing::TestParamInfo<platform::GpuBackendKind>& info) {
                           return std::string(platform::GpuBackendName(info.param));
                         });

}  // namespace

}  // namespace light_pass_frame_render_test
