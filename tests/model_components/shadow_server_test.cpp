#include "model_components/shadow_server.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/camera.h"
#include "kernel/matrix_functions.h"
#include "model_components/game_render_manager.h"

namespace {

using Op::ShadowCascadeSettings;
using Op::ShadowMap;
using Op::ShadowServer;

// The render manager's set-up: near 1, far 110, two cascades.
void SetUpAsTheGame(ShadowServer& server) {
  Op::ShadowServerSettings s;
  s.near_z = 1.0f;
  s.far_z = 110.0f;
  s.color = s.shadow_color = 0x000D1414;
  server.SetSettings(s);
  server.SetLightDirection(KtVector{-0.0f, -0.2159620f, -0.7925940f, 0.0f});
  const float extent[2] = {10.0f, 20.0f};
  const float splits[2][2] = {{0.0f, 0.15f}, {0.1f, 0.3f}};
  for (int32_t i = 0; i < 2; ++i) {
    ShadowMap* c = server.GetCascade(i);
    c->SetTargetSize(2048, 2048);
    c->SetFlag(ShadowMap::kFlagBoundsFollowCamera);
    ShadowCascadeSettings cs;
    cs.split_start = splits[i][0];
    cs.split_end = splits[i][1];
    cs.fade_fraction = 0.95f;
    cs.bounds_min = KtVector{-extent[i], -extent[i], -extent[i], 1.0f};
    cs.bounds_max = KtVector{extent[i], extent[i], extent[i], 1.0f};
    c->SetSettings(cs);
  }
  server.SaveSettings();
}

struct LookAt {
  KtCameraLookAt camera;
  Op::ShadowView view;
  LookAt(KtVector eye, KtVector target, KtVector up = {0.0f, 1.0f, 0.0f, 0.0f}) {
    camera.SetEye(eye.x, eye.y, eye.z);
    camera.SetTarget(target.x, target.y, target.z);
    camera.SetUp(up.x, up.y, up.z);
    view.camera = &camera;
    view.eye = KtVector{eye.x, eye.y, eye.z, 1.0f};
    view.target = KtVector{target.x, target.y, target.z, 1.0f};
    view.field_of_view = 60.0f;
    view.x_scale = 1.0f;
    view.y_scale = 0.5625f;
  }
};

bool Finite(const KtMatrix& m) {
  for (const auto& row : m.m)
    for (float v : row)
      if (!std::isfinite(v)) return false;
  return true;
}

// Where the cascade's body lands in its light clip space: a fit puts it
// exactly in x, y in [-1, 1] and depth in [0, 1].
void ExpectBodyFitsClipBox(const ShadowMap& c) {
  float lo[3] = {1e30f, 1e30f, 1e30f};
  float hi[3] = {-1e30f, -1e30f, -1e30f};
  for (int32_t i = 0; i < c.GetBodyCount(); ++i) {
    const KtVector p{c.GetBody()[i].x, c.GetBody()[i].y, c.GetBody()[i].z, 1.0f};
    KtVector q;
    Vec4Transform(&q, &p, &c.GetLightViewProjection());
    ASSERT_GT(q.w, 0.0f);
    const float v[3] = {q.x / q.w, q.y / q.w, q.z / q.w};
    for (int32_t k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], v[k]);
      hi[k] = std::max(hi[k], v[k]);
    }
  }
  EXPECT_NEAR(lo[0], -1.0f, 1e-3f);
  EXPECT_NEAR(hi[0], 1.0f, 1e-3f);
  EXPECT_NEAR(lo[1], -1.0f, 1e-3f);
  EXPECT_NEAR(hi[1], 1.0f, 1e-3f);
  EXPECT_NEAR(lo[2], 0.0f, 1e-3f);
  EXPECT_NEAR(hi[2], 1.0f, 1e-3f);
}

TEST(ShadowServerTest, CascadeSplitsAndFade) {
  ShadowServer server(0.01f, 160.0f, 60.0f, 2);
  SetUpAsTheGame(server);
  struct Case {
    int32_t cascade;
    float field_of_view;
    float split_near, split_far, fade_start, fade_end;
  };
  // A narrower view than the initial one stretches the fade: far 2 x 17.35 -
  // 17.35 x tan 15 / tan 30.
  const float narrowed = 2.0f * 17.35f - 17.35f * std::tan(15.0f * 3.1415927f / 180.0f) /
                                             std::tan(30.0f * 3.1415927f / 180.0f);
  const Case cases[] = {
      {0, 60.0f, 1.0f, 17.35f, 16.5325f, 17.35f},
      {1, 60.0f, 11.9f, 33.7f, 32.61f, 33.7f},
      {0, 30.0f, 1.0f, 17.35f, 1.0f + (narrowed - 1.0f) * 0.95f, narrowed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cascade " << c.cascade << " fov " << c.field_of_view);
    ShadowMap* m = server.GetCascade(c.cascade);
    m->SetFieldOfView(c.field_of_view);
    EXPECT_NEAR(m->GetSplitNear(), c.split_near, 1e-4f);
    EXPECT_NEAR(m->GetSplitFar(), c.split_far, 1e-4f);
    EXPECT_NEAR(m->GetParameters().z, c.fade_start, 1e-4f);
    EXPECT_NEAR(m->GetParameters().w, 1.0f / (c.fade_end - c.fade_start), 1e-2f);
    EXPECT_FLOAT_EQ(m->GetParameters().x, 1.0f / 2048.0f);
    m->SetFieldOfView(60.0f);
  }
  // Stage settings change them; restoring brings the game's back.
  server.GetCascade(0)->SetSplit(0.0f, 0.5f);
  server.SetNearFar(2.0f, 50.0f);
  server.RestoreSettings();
  EXPECT_NEAR(server.GetCascade(0)->GetSplitFar(), 17.35f, 1e-4f);
  EXPECT_NEAR(server.GetCascade(1)->GetParameters().z, 32.61f, 1e-4f);
  // No size yet: the reciprocals are the large stand-in, not an infinity.
  ShadowMap bare(1.0f, 10.0f, 60.0f, 0);
  bare.SetTargetSize(0, 0);
  EXPECT_EQ(bare.GetParameters().x, 8388608.0f);
}

TEST(ShadowServerTest, LightViewUpVector) {
  struct Case {
    KtVector light;
    KtVector up_axis;  // the world axis the light view turns to +y
  };
  const Case cases[] = {
      {{0.0f, -1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}},       // straight down
      {{0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}},        // straight up
      {{0.6f, -0.0f, -0.8f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}},      // level
  };
  for (const Case& c : cases) {
    ShadowServer server(1.0f, 100.0f, 60.0f, 1);
    server.SetLightDirection(c.light);
    LookAt look({0.0f, 2.0f, -5.0f, 1.0f}, {0.0f, 2.0f, 5.0f, 1.0f});
    ASSERT_TRUE(server.Update(0, &look.view));
    ASSERT_TRUE(Finite(server.GetLightView()));
    KtVector along, up;
    Vec4Transform(&along, &c.light, &server.GetLightView());
    Vec4Transform(&up, &c.up_axis, &server.GetLightView());
    EXPECT_NEAR(along.z, 1.0f, 1e-5f);  // the light looks down its own +z
    EXPECT_NEAR(up.y, 1.0f, 1e-5f);
  }
}

TEST(ShadowServerTest, FitsEveryCascadeToItsBody) {
  struct Case {
    const char* name;
    KtVector eye, target, light;
    int32_t fit_mode;
    bool orthographic;
  };
  const KtVector sun{-0.0f, -0.2159620f, -0.7925940f, 0.0f};
  const Case cases[] = {
      {"level view, the game's sun", {0, 2, -5, 1}, {0, 2, 5, 1}, sun, 0, false},
      {"view across the light", {0, 2, 0, 1}, {5, 1, 0, 1}, sun, 0, false},
      {"view along the light", {0, 20, 0, 1}, {-0.0f, 20.0f - 0.2159620f, -0.7925940f, 1}, sun, 0, true},
      {"view against the light", {0, 0, 0, 1}, {0.0f, 0.2159620f, 0.7925940f, 1}, sun, 0, true},
      {"orthographic mode", {0, 2, -5, 1}, {0, 2, 5, 1}, sun, 1, true},
      // The view is the orthographic fit's up: along the light it has no side.
      {"straight down, light straight down", {0, 30, 0, 1}, {0, 0, 0, 1}, {0, -1, 0, 0}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShadowServer server(0.01f, 160.0f, 60.0f, 2);
    SetUpAsTheGame(server);
    server.SetLightDirection(c.light);
    for (int32_t i = 0; i < 2; ++i) {
      ShadowCascadeSettings s;
      server.GetCascade(i)->GetSettings(&s);
      s.fit_mode = c.fit_mode;
      server.GetCascade(i)->SetSettings(s);
    }
    LookAt look(c.eye, c.target, {0.0f, 0.0f, 1.0f, 0.0f});
    ASSERT_TRUE(server.Update(1, &look.view));
    for (int32_t i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      const ShadowMap& m = *server.GetCascade(i);
      EXPECT_EQ(m.LastFitOrthographic(), c.orthographic);
      EXPECT_FALSE(m.BodyFellBack());
      ASSERT_TRUE(Finite(m.GetLightViewProjection()));
      ExpectBodyFitsClipBox(m);
      // The casters are culled by the light's volume of this view.
      EXPECT_EQ(FrustumTestSphere(m.GetPlanes(1), m.GetBody()[0], 0.01f) != kKtFrustumOutside, true);
    }
  }
}

struct CountingCaster : Op::ShadowCaster {
  int32_t casts = 1;
  int32_t draws = 0;
  int32_t last_cull_view = -1;
  int32_t HasCasters(int32_t, int32_t) override { return casts; }
  void DrawShadowDepth(const KtFrustum&, int32_t cull_view, int32_t) override {
    ++draws;
    last_cull_view = cull_view;
  }
};

struct CountingPass : Op::ShadowDepthPass {
  int32_t begun = 0;
  void BeginCascade(const ShadowMap&) override { ++begun; }
};

TEST(ShadowServerTest, CasterListHoldsFiveHundredTwelve) {
  ShadowServer server(1.0f, 100.0f, 60.0f, 2);
  CountingCaster casters[513];
  CountingCaster none;
  none.casts = 0;
  server.AddCaster(&none, 0);
  for (CountingCaster& c : casters) server.AddCaster(&c, 7);
  EXPECT_EQ(server.GetCasterCount(), 512);
  CountingPass pass;
  server.DrawDepth(0, pass);
  EXPECT_EQ(pass.begun, 2);
  EXPECT_EQ(casters[0].draws, 2);
  EXPECT_EQ(casters[511].draws, 2);
  EXPECT_EQ(casters[511].last_cull_view, 3);
  EXPECT_EQ(casters[512].draws, 0);
  EXPECT_EQ(none.draws, 0);

  server.SetSingleMapMode(1);
  server.DrawDepth(0, pass);
  EXPECT_EQ(casters[0].draws, 3);
  server.ClearCasters();
  CountingPass idle;
  server.DrawDepth(0, idle);  // nothing listed: not even a cascade is opened
  EXPECT_EQ(idle.begun, 0);

  server.AddCharacter(&casters[0], 1, 2);
  server.DrawDepthCharacter(0, pass);
  EXPECT_EQ(casters[0].draws, 4);
  EXPECT_EQ(server.GetCharacterCount(), 1);
}

TEST(ShadowServerTest, FaultsLeaveFiniteFits) {
  // No camera, or a light without direction: nothing is fitted, no NaN.
  {
    ShadowServer server(1.0f, 100.0f, 60.0f, 1);
    EXPECT_FALSE(server.Update(0, nullptr));
    LookAt look({0, 2, -5, 1}, {0, 2, 5, 1});
    EXPECT_FALSE(server.Update(0, &look.view));  // never given a direction
    server.SetLightDirection(KtVector{0.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_FALSE(server.Update(0, &look.view));
    EXPECT_TRUE(Finite(server.GetCascade(0)->GetLightViewProjection()));
    EXPECT_TRUE(Finite(server.GetLightView()));
  }
  // A box that clips the whole slice away and has no extent: the body falls
  // back to the box, whose fit would divide by its zero width.
  {
    ShadowServer server(1.0f, 100.0f, 60.0f, 1);
    server.SetLightDirection(KtVector{0.3f, -0.8f, 0.2f, 0.0f});
    ShadowMap* m = server.GetCascade(0);
    m->SetFlag(ShadowMap::kFlagClipToBounds);
    m->SetBounds(KtVector{0.0f, 0.0f, 0.0f, 1.0f}, KtVector{0.0f, 0.0f, 0.0f, 1.0f});
    LookAt look({0, 2, -5, 1}, {0, 2, 5, 1});
    ASSERT_TRUE(server.Update(0, &look.view));
    EXPECT_TRUE(m->BodyFellBack());
    EXPECT_EQ(m->GetBodyCount(), 8);
    EXPECT_TRUE(Finite(m->GetLightViewProjection()));
  }
  // Near and far together: a slice without depth still fits finitely.
  {
    ShadowServer server(1.0f, 100.0f, 60.0f, 1);
    server.SetLightDirection(KtVector{0.0f, 0.0f, 1.0f, 0.0f});
    server.SetNearFar(0.0f, 0.0f);
    LookAt look({0, 2, -5, 1}, {0, 2, 5, 1});
    ASSERT_TRUE(server.Update(0, &look.view));
    EXPECT_TRUE(Finite(server.GetCascade(0)->GetLightViewProjection()));
  }
}

// A clipped slice has at most 20 corners and each adds one extruded point, so
// only a smaller working set shows what an overrun does: the body falls back
// to the bounds box, or to the slice's corners while the box is empty.
TEST(ShadowServerTest, BodyBeyondThePoolFallsBackToABox) {
  const KtVector lo{-10.0f, -10.0f, -10.0f, 1.0f};
  const KtVector hi{10.0f, 10.0f, 10.0f, 1.0f};
  for (bool with_box : {true, false}) {
    SCOPED_TRACE(with_box);
    ShadowServer server(1.0f, 100.0f, 60.0f, 1);
    server.SetLightDirection(KtVector{0.3f, -0.8f, 0.2f, 0.0f});
    ShadowMap* m = server.GetCascade(0);
    if (with_box) m->SetBounds(lo, hi);
    LookAt look({0, 2, -5, 1}, {0, 2, 5, 1});
    ASSERT_TRUE(server.Update(0, &look.view));
    ASSERT_GT(m->GetBodyCount(), 8);
    EXPECT_FALSE(m->BodyFellBack());
    m->SetPointLimit(8);
    ASSERT_TRUE(server.Update(0, &look.view));
    EXPECT_TRUE(m->BodyFellBack());
    ASSERT_EQ(m->GetBodyCount(), 8);
    const KtVector& far_corner = m->GetBody()[7];
    const KtVector expected = with_box ? hi : m->GetSplitFrustum().corners[7];
    EXPECT_FLOAT_EQ(far_corner.x, expected.x);
    EXPECT_FLOAT_EQ(far_corner.z, expected.z);
    EXPECT_TRUE(Finite(m->GetLightViewProjection()));
    ExpectBodyFitsClipBox(*m);
  }
}

// The render manager sets the game's server up and takes it down with itself.
TEST(ShadowServerTest, TheRenderManagerSetsTheServerUp) {
  ASSERT_EQ(ShadowServer::GetInstance(), nullptr);
  GameRenderManager::Create();
  ShadowServer* server = ShadowServer::GetInstance();
  ASSERT_NE(server, nullptr);
  ASSERT_EQ(server->GetCascadeCount(), 2);
  EXPECT_NEAR(server->GetCascade(0)->GetParameters().z, 16.5325f, 1e-4f);
  EXPECT_NEAR(server->GetCascade(1)->GetSplitFar(), 33.7f, 1e-4f);
  EXPECT_EQ(server->GetCascade(1)->GetFlags() & ShadowMap::kFlagBoundsFollowCamera,
            ShadowMap::kFlagBoundsFollowCamera);
  Op::ShadowServerSettings s;
  server->GetSettings(&s);
  EXPECT_EQ(s.shadow_color, 0x000D1414u);
  // Stage settings changed, then the defaults back.
  server->SetNearFar(5.0f, 50.0f);
  server->RestoreSettings();
  EXPECT_NEAR(server->GetCascade(0)->GetSplitFar(), 17.35f, 1e-4f);
  EXPECT_EQ(ShadowServer::Create(1.0f, 2.0f, 30.0f, 1), server);  // one server
  GameRenderManager::Destroy();
  EXPECT_EQ(ShadowServer::GetInstance(), nullptr);
}

}  // namespace
