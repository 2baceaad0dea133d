// The engine lights drawn the way the light pass draws them, over a geometry
// buffer the test fills itself: a floor (y = 0) and a ball (radius 0.8 at
// 0, 0.8, 0.5) seen from (0, 2.2, -3.2), ray-cast on the CPU into the normal
// and gloss target (slot 12) and the depth target (slot 15); the depth copy
// writes the same depth into the pass's depth-stencil target. Each light adds
// its diffuse and specular halves into two colour targets in one draw; the
// picture is their sum. On lavapipe the kinds and variants are goldens and
// the stencil cases are compared against full-screen draws; on the null GPU
// the recorded calls are counted.
//
// What the goldens show (96 x 96, black where nothing is lit):
// - ambient: the whole frame an even dark grey-blue (no geometry read);
// - directional: floor and ball lit from the upper left, the ball's lower
//   right in shade, a highlight on the ball's upper left;
// - point normal/smooth: a warm pool on the floor right of the ball and the
//   ball's right side lit; the smooth one ends in a soft rim at its range;
// - spot normal/smooth: a green oval on the floor left of the ball with a
//   soft edge, the smooth one fading out towards its range;
// - cylinder normal/smooth/edge normal/edge smooth: a blue band along a
//   segment above the floor in front of the ball; the edge ones are cut off
//   softly past the segment's ends;
// - spot projector normal/smooth: the spot's soft-edged oval from above
//   carrying a red-and-white checker turned by the roll;
// - directional radial normal/smooth: a yellow disc on the floor right of the
//   ball where the downward column meets it, the ball's top right lit, soft
//   at the column's rim; the smooth one (range 4.5) a column wide enough to
//   light the whole scene, fading with the distance from the start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/builtin_vertex_declarations.h"
#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "graphics/graphic_thread_hook.h"
#include "graphics/render_target.h"
#include "kernel/dynamic_packet.h"
#include "kernel/matrix_functions.h"
#include "model/kt2_light.h"
#include "model/light_module.h"
#include "model/light_shader_blocks.h"
#include "platform/gpu/gpu_context.h"
#include "resource/builtin_shader.h"
#include "resource/render_target_textures.h"
#include "support/crate_scene.h"
#include "support/golden_image.h"
#include "support/render_engine.h"

namespace {

constexpr int32_t kSize = 96;
constexpr float kNear = 0.5f, kFar = 40.0f;

KtVector V(float x, float y, float z, float w = 1.0f) { return KtVector{x, y, z, w}; }

// The camera of every case and its geometry buffer.
struct Scene {
  Kt2LightCamera camera;
  std::vector<uint8_t> normal_gloss;  // RGBA8
  std::vector<float> depth;           // one float a pixel
};

Scene MakeScene(const KtVector& eye, const KtVector& target) {
  Scene scene;
  KtMatrix view, projection;
  const KtVector up = V(0, 1, 0, 0);
  MatrixLookAt(&view, &eye, &target, &up);
  MatrixPerspectiveFov(&projection, 50.0f, 1.0f, 1.0f, kNear, kFar);
  scene.camera = MakeLightCamera(view, projection, eye);
  KtMatrix inverse_vp;
  MatrixInverse(&inverse_vp, &scene.camera.view_projection, true);
  scene.normal_gloss.assign(size_t(kSize) * kSize * 4, 0);
  scene.depth.assign(size_t(kSize) * kSize, 1.0f);
  const KtVector ball = V(0, 0.8f, 0.5f);
  const float radius = 0.8f;
  for (int32_t y = 0; y < kSize; ++y) {
    for (int32_t x = 0; x < kSize; ++x) {
      const float nx = (x + 0.5f) / kSize * 2 - 1, ny = 1 - (y + 0.5f) / kSize * 2;
      const KtVector a = Kt2LightTransform(V(nx, ny, 0), inverse_vp);
      const KtVector b = Kt2LightTransform(V(nx, ny, 1), inverse_vp);
      const KtVector o = V(a.x / a.w, a.y / a.w, a.z / a.w);
      KtVector d = V(b.x / b.w - o.x, b.y / b.w - o.y, b.z / b.w - o.z, 0);
      Vec3Normalize(&d, &d);
      float t = 1e30f;
      KtVector n = V(0, 1, 0, 0);
      float gloss = 0.3f, strength = 0.2f;
      if (d.y < 0) t = -o.y / d.y;  // the floor
      // The ball.
      const KtVector oc = V(o.x - ball.x, o.y - ball.y, o.z - ball.z, 0);
      const float bq = oc.x * d.x + oc.y * d.y + oc.z * d.z;
      const float cq = oc.x * oc.x + oc.y * oc.y + oc.z * oc.z - radius * radius;
      const float disc = bq * bq - cq;
      if (disc >= 0) {
        const float tb = -bq - std::sqrt(disc);
        if (tb > 0 && tb < t) {
          t = tb;
          n = V((o.x + d.x * t - ball.x) / radius, (o.y + d.y * t - ball.y) / radius,
                (o.z + d.z * t - ball.z) / radius, 0);
          gloss = 0.6f, strength = 0.9f;
        }
      }
      if (t >= 1e29f) continue;
      const KtVector p = V(o.x + d.x * t, o.y + d.y * t, o.z + d.z * t);
      const KtVector clip = Kt2LightTransform(p, scene.camera.view_projection);
      const size_t i = size_t(y) * kSize + x;
      scene.depth[i] = clip.z / clip.w;
      KtVector vn = Kt2LightTransform(n, scene.camera.view);
      Vec3Normalize(&vn, &vn);
      uint8_t* px = &scene.normal_gloss[i * 4];
      px[0] = uint8_t(std::lround((vn.x * 0.5f + 0.5f) * 255));
      px[1] = uint8_t(std::lround((vn.y * 0.5f + 0.5f) * 255));
      px[2] = uint8_t(std::lround(gloss * 255));
      px[3] = uint8_t(std::lround(strength * 255));
    }
  }
  return scene;
}

Scene& DefaultScene() {
  static Scene scene = MakeScene(V(0, 2.2f, -3.2f), V(0, 0.5f, 0.6f));
  return scene;
}

// How a case draws its lights.
enum class How { kDraw, kFullScreen, kVolume, kVolumeView };

class LightPassRenderTest : public ::testing::TestWithParam<platform::GpuBackendKind> {
 protected:
  void SetUp() override {
    if (!engine_.Start("LightPass", GetParam())) GTEST_SKIP() << "no device of that kind";
    LightModuleSoftInit();
    if (GetParam() == platform::GpuBackendKind::kVulkan && GetLightPixelShader(kKt2LightPsAmbient) == nullptr)
      FAIL() << "the light shaders could not be made";
  }
  void TearDown() override {
    LightModuleSoftFinal();
    engine_.Stop();
  }

  // Draws `lights` over the scene's geometry buffer; the picture (diffuse +
  // specular, both targets read back) in `rgba`.
  void Render(const Scene& scene, const std::vector<const Kt2Light*>& lights, How how, std::vector<uint8_t>* rgba,
              int32_t forced_mode = -1) {
    KtGraphicServer* server = engine_.server();
    KtRenderTargetRecord record;
    record.width = record.height = record.pitch = kSize;
    record.name = "light diffuse";
    auto* diffuse = new KtRenderTarget(record);
    record.name = "light specular";
    auto* specular = new KtRenderTarget(record);
    record.name = "gbuffer normal";
    auto* normal = new KtRenderTarget(record);
    record.name = "gbuffer depth";
    record.format = platform::GpuFormat::kR32Float;
    auto* depth_texture = new KtRenderTarget(record);
    record.name = "light depth";
    record.kind = kKtRenderTargetKindDepth;
    record.format = platform::GpuFormat::kUnknown;
    auto* depth = new KtRenderTarget(record);
    ASSERT_NE(diffuse->GetColorView(), nullptr);
    ASSERT_NE(depth_texture->GetColorView(), nullptr);

    platform::GpuContext* context = server->GetDeferredContext();
    context->UpdateTexture(normal->GetTexture(), 0, nullptr, scene.normal_gloss.data(), kSize * 4);
    context->UpdateTexture(depth_texture->GetTexture(), 0, nullptr, scene.depth.data(), kSize * 4);

    KtRenderTargetTextures<4> textures(KtRenderTargetTextureCache::WhenFull::kRefuse,
                                       KtRenderTargetTextureCache::Release::kAtOnce);
    KtDynamicPacketServer pool(1 << 22);
    KtDynamicPacket packet("light pass", 1 << 20);
    KtEnv env("light pass", &packet);
    KtEnv* const previous_env = KtGraphicGetCurrentEnv();
    KtDynamicPacket* const previous_packet = KtGraphicGetCurrentPacket();
    const int32_t previous_slot = KtGraphicGetCurrentSlot();
    KtGraphicBindThread(&env, &packet, 0);
    env.BeginFrame();
    KtPassNode* pass = env.GetPassNode(kKtPassRender);
    env.SetPassNode(pass);
    env.SetRenderTarget(kKtRenderTargetColor0, diffuse);
    env.SetRenderTarget(kKtRenderTargetColor0 + 1, specular);
    env.SetRenderTarget(kKtRenderTargetDepth, depth);
    env.SetScreenSize(float(kSize), float(kSize));
    env.SetClearColor(0u);
    env.SetDrawCallback(&KtEngineClearColorDepthCallback);
    env.AddDrawCommand(pass, 1e30f, 0);
    // The geometry buffer, point sampled.
    env.SetTexture(12, textures.Get(normal));
    env.SetTexture(15, textures.Get(depth_texture));
    env.SetTextureFilter(12, 0);
    env.SetTextureFilter(15, 0);
    // The depth copy: the scene's depth into the depth-stencil target, no colour.
    env.SetVertexShader(GetBuiltinVertexShader(56));
    env.SetPixelShader(GetLightPixelShader(kKt2LightPsDepthCopy));
    env.SetDefaultDrawCallback();
    env.SetColorWriteMask(0, 0);
    env.SetDepthTest(1, 7);
    env.SetDepthWrite(1);
    q7test::AddLightScreenQuad(env, pass);
    // The light pass: both targets added to, depth read only.
    env.SetColorWriteMask(0, 0xF);
    env.SetColorWriteMask(1, 0xF);
    env.SetDepthWrite(0);
    env.SetBlendEnable(0, 1);
    env.SetBlendEnable(1, 1);
    env.SetBlendFactor(1, 1, 1, 1);
    for (const Kt2Light* light : lights) {
      if (how == How::kDraw) {
        light->Draw(env, scene.camera, nullptr);
        continue;
      }
      Kt2LightDrawQuery query = light->Classify(scene.camera, nullptr);
      query.culled = 0;
      query.mode = how == How::kVolume ? 1 : 0;
      if (forced_mode >= 0) query.mode = forced_mode;
      if (how == How::kVolumeView) {
        light->DrawVolume(env, scene.camera, query, nullptr);
        continue;
      }
      light->DrawLight(env, scene.camera, query, nullptr);
    }
    const KtDrawCommandList lists[1] = {env.commands()};
    KtEnv::GatherCommands(env.root(), lists, 1);
    KtEnv::ExecuteNodes(env.root());
    const bool ran = server->FinishAndExecuteCommandList(true);
    env.EndFrame();
    KtGraphicBindThread(previous_env, previous_packet, previous_slot);
    textures.Clear();
    EXPECT_TRUE(ran);
    std::vector<uint8_t> d, s;
    int32_t w = 0, h = 0;
    EXPECT_TRUE(server->ReadBackTarget(diffuse, &d, &w, &h));
    EXPECT_TRUE(server->ReadBackTarget(specular, &s, &w, &h));
    rgba->assign(size_t(kSize) * kSize * 4, 255);
    if (d.size() == rgba->size() && s.size() == rgba->size()) {
      for (size_t i = 0; i < rgba->size(); ++i)
        if (i % 4 != 3) (*rgba)[i] = uint8_t(std::min(255, int(d[i]) + int(s[i])));
    }
    for (KtRenderTarget* t : {diffuse, specular, normal, depth_texture, depth}) KtReleaseRenderTarget(t);
  }

  bool Vulkan() const { return GetParam() == platform::GpuBackendKind::kVulkan; }


  q7test::RenderEngine engine_;
};

// The lights of the goldens: kind and variant as the names say.
struct Lights {
  Kt2LightAmbient ambient{"ambient", nullptr, V(0.25f, 0.3f, 0.4f, 1), 1.0f};
  Kt2LightDirectional directional{"directional", nullptr, V(1.0f, 0.95f, 0.85f, 1), V(0.5f, -0.7f, 0.5f, 0), 1.0f};
  Kt2LightPoint point_normal{"point", nullptr, V(1.0f, 0.7f, 0.4f, 1), V(1.2f, 0.6f, 0.2f),
                             V(1.0f, 0.0f, 0.3f, 0.0f), 1.6f, 0.1f, 2.5f};
  Kt2LightPoint point_smooth{"point smooth", nullptr, V(1.0f, 0.7f, 0.4f, 1), V(1.2f, 0.6f, 0.2f),
                             V(1.0f, 0.0f, 0.3f, 1.5f), 1.6f, 0.1f, 2.5f};
  Kt2LightSpot spot_normal{"spot", nullptr, V(0.4f, 1.0f, 0.5f, 1), V(-1.2f, 2.5f, 0.3f), V(0.2f, -1.0f, 0.1f, 0),
                           V(1.0f, 0.0f, 0.1f, 0.0f), 0.45f, 0.4f, 1.5f, 0.1f, 4.0f};
  Kt2LightSpot spot_smooth{"spot smooth", nullptr, V(0.4f, 1.0f, 0.5f, 1), V(-1.2f, 2.5f, 0.3f),
                           V(0.2f, -1.0f, 0.1f, 0), V(1.0f, 0.0f, 0.1f, 1.0f), 0.45f, 0.4f, 1.5f, 0.1f, 5.0f};
  // Angle 90 and no dispersion: no edge shader. 0.6 with dispersion: the edge shaders.
  Kt2LightCylinder cylinder_normal{"cylinder", nullptr, V(0.4f, 0.6f, 1.0f, 1), V(-1.2f, 0.25f, -0.6f),
                                   V(1.2f, 0.25f, -0.6f), V(1.0f, 0.0f, 2.0f, 0.0f), 90.0f, 0.0f, 1.5f, 0.1f, 1.2f};
  Kt2LightCylinder cylinder_smooth{"cylinder smooth", nullptr, V(0.4f, 0.6f, 1.0f, 1), V(-1.2f, 0.25f, -0.6f),
                                   V(1.2f, 0.25f, -0.6f), V(1.0f, 0.0f, 2.0f, 1.0f), 90.0f, 0.0f, 1.5f, 0.1f, 1.2f};
  Kt2LightCylinder cylinder_edge_normal{"cylinder edge", nullptr, V(0.4f, 0.6f, 1.0f, 1), V(-1.2f, 0.25f, -0.6f),
                                        V(1.2f, 0.25f, -0.6f), V(1.0f, 0.0f, 2.0f, 0.0f), 0.6f, 0.5f, 1.5f, 0.1f,
                                        1.2f};
  Kt2LightCylinder cylinder_edge_smooth{"cylinder edge smooth", nullptr, V(0.4f, 0.6f, 1.0f, 1),
                                        V(-1.2f, 0.25f, -0.6f), V(1.2f, 0.25f, -0.6f), V(1.0f, 0.0f, 2.0f, 1.0f),
                                        0.6f, 0.5f, 1.5f, 0.1f, 1.2f};
  // The projector's image is set by the test (a checker).
  Kt2LightSpotProjector projector_normal{"projector", nullptr, nullptr, V(1.0f, 1.0f, 1.0f, 1), V(0.0f, 3.0f, -0.5f),
                                         V(0.0f, -1.0f, 0.3f, 0), V(1.0f, 0.0f, 0.05f, 0.0f), 0.5f, 0.3f, 30.0f,
                                         1.3f, 0.1f, 6.0f};
  Kt2LightSpotProjector projector_smooth{"projector smooth", nullptr, nullptr, V(1.0f, 1.0f, 1.0f, 1),
                                         V(0.0f, 3.0f, -0.5f), V(0.0f, -1.0f, 0.3f, 0), V(1.0f, 0.0f, 0.05f, 1.0f),
                                         0.5f, 0.3f, 30.0f, 1.3f, 0.1f, 6.0f};
  Kt2LightDirectionalRadial radial_normal{"radial", nullptr, V(1.0f, 0.9f, 0.3f, 1), V(0.6f, 3.0f, 0.3f),
                                          V(0.6f, -1.0f, 0.3f), V(1.0f, 0.0f, 0.02f, 0.0f), 0.5f, 1.3f, 0.1f, 1.0f};
  Kt2LightDirectionalRadial radial_smooth{"radial smooth", nullptr, V(1.0f, 0.9f, 0.3f, 1), V(0.6f, 3.0f, 0.3f),
                                          V(0.6f, -1.0f, 0.3f), V(1.0f, 0.0f, 0.02f, 1.0f), 0.5f, 1.3f, 0.1f, 4.5f};
};

int32_t MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size()) return 256;
  int32_t most = 0;
  for (size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(int(a[i]) - int(b[i])));
  return most;
}

int64_t Sum(const std::vector<uint8_t>& a) {
  int64_t sum = 0;
  for (size_t i = 0; i < a.size(); ++i)
    if (i % 4 != 3) sum += a[i];
  return sum;
}

TEST_P(LightPassRenderTest, EveryKindAndVariantOverTheGeometryBuffer) {
  Lights l;
  // The projectors' image: 4 x 4 squares of red and white.
  KtRenderTargetRecord record;
  record.name = "projector image";
  record.width = record.height = record.pitch = 8;
  auto* image = new KtRenderTarget(record);
  std::vector<uint8_t> checker;
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) {
      const bool red = ((x / 2) + (y / 2)) % 2 == 0;
      const uint8_t c[4] = {255, uint8_t(red ? 40 : 255), uint8_t(red ? 40 : 255), 255};
      checker.insert(checker.end(), c, c + 4);
    }
  engine_.server()->GetDeferredContext()->UpdateTexture(image->GetTexture(), 0, nullptr, checker.data(), 32);
  KtRenderTargetTextures<1> image_texture(KtRenderTargetTextureCache::WhenFull::kRefuse,
                                          KtRenderTargetTextureCache::Release::kAtOnce);
  l.projector_normal.SetImage(image_texture.Get(image));
  l.projector_smooth.SetImage(image_texture.Get(image));
  const struct {
    const char* golden;
    const Kt2Light* light;
    int32_t variant;
  } cases[] = {
      {"light_pass_ambient", &l.ambient, 0},
      {"light_pass_directional", &l.directional, 0},
      {"light_pass_point_normal", &l.point_normal, 0},
      {"light_pass_point_smooth", &l.point_smooth, 1},
      {"light_pass_spot_normal", &l.spot_normal, 0},
      {"light_pass_spot_smooth", &l.spot_smooth, 1},
      {"light_pass_cylinder_normal", &l.cylinder_normal, 0},
      {"light_pass_cylinder_smooth", &l.cylinder_smooth, 1},
      {"light_pass_cylinder_edge_normal", &l.cylinder_edge_normal, 2},
      {"light_pass_cylinder_edge_smooth", &l.cylinder_edge_smooth, 3},
      {"light_pass_spot_projector_normal", &l.projector_normal, 0},
      {"light_pass_spot_projector_smooth", &l.projector_smooth, 1},
      {"light_pass_directional_radial_normal", &l.radial_normal, 0},
      {"light_pass_directional_radial_smooth", &l.radial_smooth, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    EXPECT_EQ(c.light->Classify(DefaultScene().camera, nullptr).variant, c.variant);
    platform::GpuDevice* device = engine_.server()->GetDevice();
    device->ClearCallRecord();
    std::vector<uint8_t> rgba;
    Render(DefaultScene(), {c.light}, How::kDraw, &rgba);
    if (HasFatalFailure()) return;
    if (!Vulkan()) {
      // The depth copy and one full-screen draw into two colour targets (the
      // four slots bound, the last two empty).
      int32_t draws = 0, two_targets = 0;
      for (const std::string& line : device->GetCallRecord()) {
        if (line.rfind("deferred.Draw", 0) == 0) ++draws;
        if (line.rfind("deferred.OMSetRenderTargets 4 light diffuse light specular ", 0) == 0) ++two_targets;
      }
      EXPECT_EQ(draws, 2);
      EXPECT_GE(two_targets, 1);
      continue;
    }
    EXPECT_TRUE(q7test::MatchesGolden(c.golden, kSize, kSize, rgba.data()));
  }
  image_texture.Clear();
  KtReleaseRenderTarget(image);
}

// A volume light records its two stencil draws: marking with no pixel shader
// (stencil reference 255), then lighting; on lavapipe a light away from the
// camera looks the same through its volume as through the full screen.
TEST_P(LightPassRenderTest, VolumeAndFullScreenAgree) {
  Kt2LightPoint point{"point", nullptr, V(1.0f, 0.8f, 0.5f, 1), V(0.9f, 0.5f, 0.2f), V(1.0f, 0.0f, 0.3f, 1.0f),
                      1.6f, 0.1f, 1.4f};
  Kt2LightSpot spot{"spot", nullptr, V(0.4f, 1.0f, 0.5f, 1), V(-1.0f, 1.6f, 0.3f), V(0.2f, -1.0f, 0.1f, 0),
                    V(1.0f, 0.0f, 0.1f, 2.0f), 0.45f, 0.4f, 1.5f, 0.1f, 2.2f};
  Kt2LightCylinder cylinder{"cylinder", nullptr, V(0.4f, 0.6f, 1.0f, 1), V(-0.8f, 0.25f, -0.6f),
                            V(0.8f, 0.25f, -0.6f), V(1.0f, 0.0f, 2.0f, 1.0f), 0.6f, 0.5f, 1.5f, 0.1f, 0.8f};
  for (const Kt2Light* light : std::initializer_list<const Kt2Light*>{&point, &spot, &cylinder}) {
    SCOPED_TRACE(light->GetName());
    platform::GpuDevice* device = engine_.server()->GetDevice();
    device->ClearCallRecord();
    std::vector<uint8_t> volume, full;
    Render(DefaultScene(), {light}, How::kVolume, &volume);
    if (HasFatalFailure()) return;
    if (!Vulkan()) {
      int32_t draws = 0, marks = 0;
      for (const std::string& line : device->GetCallRecord()) {
        if (line.rfind("deferred.Draw", 0) == 0) ++draws;
        if (line.rfind("deferred.OMSetDepthStencilState", 0) == 0 && line.find(" 255") != std::string::npos) ++marks;
      }
      EXPECT_EQ(draws, 3);  // the depth copy, marking, lighting
      EXPECT_GE(marks, 1);
      continue;
    }
    Render(DefaultScene(), {light}, How::kFullScreen, &full);
    EXPECT_GT(Sum(full), 2000);
    EXPECT_LE(MaxDifference(volume, full), 2);
  }
}

// The volume view on the null GPU: the screen frame (a line strip of five
// vertices) in mode 0, the wire sphere (an indexed line strip) in mode 1.
TEST_P(LightPassRenderTest, VolumeViewDrawsTheFrameOrTheWireMesh) {
  if (Vulkan()) GTEST_SKIP() << "the null GPU's record";
  Kt2LightPoint point{"point", nullptr, V(1.0f, 0.8f, 0.5f, 1), V(0.9f, 0.5f, 0.2f), V(1.0f, 0.0f, 0.3f, 1.0f),
                      1.6f, 0.1f, 1.4f};
  platform::GpuDevice* device = engine_.server()->GetDevice();
  for (int32_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    device->ClearCallRecord();
    std::vector<uint8_t> rgba;
    Render(DefaultScene(), {&point}, How::kVolumeView, &rgba, mode);
    int32_t frame = 0, wire = 0;
    for (const std::string& line : device->GetCallRecord()) {
      if (line == "deferred.Draw 5 0") ++frame;
      if (line.rfind("deferred.DrawIndexed 88 ", 0) == 0) ++wire;
    }
    EXPECT_EQ(frame, mode == 0 ? 1 : 0);
    EXPECT_EQ(wire, mode == 1 ? 1 : 0);
  }
}

// Two volume lights that overlap: each second draw clears its marks, so the
// pair adds up to what each gives alone.
TEST_P(LightPassRenderTest, OverlappingVolumeLightsAddUp) {
  if (!Vulkan()) GTEST_SKIP() << "pictures";
  Kt2LightPoint left{"left", nullptr, V(1.0f, 0.5f, 0.3f, 1), V(-0.5f, 0.4f, 0.0f), V(1.0f, 0.0f, 0.3f, 1.0f), 1.6f,
                     0.1f, 1.4f};
  Kt2LightPoint right{"right", nullptr, V(0.3f, 0.5f, 1.0f, 1), V(0.5f, 0.4f, 0.0f), V(1.0f, 0.0f, 0.3f, 1.0f), 1.6f,
                      0.1f, 1.4f};
  std::vector<uint8_t> both, a, b, full;
  Render(DefaultScene(), {&left, &right}, How::kVolume, &both);
  Render(DefaultScene(), {&left}, How::kVolume, &a);
  Render(DefaultScene(), {&right}, How::kVolume, &b);
  Render(DefaultScene(), {&left, &right}, How::kFullScreen, &full);
  ASSERT_EQ(a.size(), both.size());
  std::vector<uint8_t> sum(a.size());
  for (size_t i = 0; i < a.size(); ++i) sum[i] = uint8_t(std::min(255, int(a[i]) + int(b[i])));
  EXPECT_LE(MaxDifference(both, full), 2);
  EXPECT_LE(MaxDifference(both, sum), 3);
  EXPECT_TRUE(q7test::MatchesGolden("light_pass_two_volumes", kSize, kSize, both.data()));
}

// The camera inside a small light: its classification takes the full-screen
// pass and the picture is the full-screen one; the volume's stencil draws from
// inside would light nothing.
TEST_P(LightPassRenderTest, CameraInsideASmallLight) {
  if (!Vulkan()) GTEST_SKIP() << "pictures";
  const Scene& scene = DefaultScene();
  Kt2LightPoint near{"near", nullptr, V(1.0f, 0.9f, 0.7f, 1), V(0.0f, 1.2f, -2.2f), V(1.0f, 0.0f, 0.3f, 1.0f), 1.6f,
                     0.1f, 2.0f};
  EXPECT_EQ(near.Classify(scene.camera, nullptr).mode, 0);
  std::vector<uint8_t> drawn, full, from_inside;
  Render(scene, {&near}, How::kDraw, &drawn);
  Render(scene, {&near}, How::kFullScreen, &full);
  Render(scene, {&near}, How::kVolume, &from_inside);
  EXPECT_EQ(MaxDifference(drawn, full), 0);
  EXPECT_GT(Sum(full), 2000);
  EXPECT_LT(Sum(from_inside), Sum(full) / 2);
}

INSTANTIATE_TEST_SUITE_P(Devices, LightPassRenderTest,
                         ::testing::Values(platform::GpuBackendKind::kNull, platform::GpuBackendKind::kVulkan),
                         [](const ::testing::TestParamInfo<platform::GpuBackendKind>& info) {
                           return std::string(platform::GpuBackendName(info.param));
                         });

}  // namespace
