// The camera block of the render state: projection and view x projection
// built lazily from their inputs, frustum terms, dirty bits, keep bits and
// copy on write.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/camera_block.h"
#include "graphics/env.h"
#include "graphics/render_target.h"
#include "kernel/camera.h"
#include "kernel/dynamic_packet.h"
#include "kernel/engine_servers.h"
#include "support/fake_servers.h"
#include "support/scoped_engine_globals.h"
#include "support/matrix_reference.h"

namespace {

using q7test::Transform;
using q7test::Mul;

constexpr double kPi = 3.14159265358979323846;

void ExpectIdentity(const KtMatrix& m, float eps, const char* what) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(m.m[r][c], r == c ? 1.0f : 0.0f, eps) << what << " [" << r << "][" << c << "]";
}

// Clip-space position divided by w.
KtVector Project(const KtVector& p, const KtMatrix& m) {
  const KtVector clip = Transform(p, m);
  return KtVector{clip.x / clip.w, clip.y / clip.w, clip.z / clip.w, clip.w};
}

class EnvCameraTest : public ::testing::Test {
 protected:
  EnvCameraTest() : server_(1 << 20), packet_("main", 0x10000), env_("main", &packet_) {}
  void SetUp() override {
    KtGetEngineServers().graphic = &graphic_;
    env_.BeginFrame();
  }

  // A colour target of that size in slot 0 (the screen block follows it; the
  // graphic server tells its size).
  void BindTarget(int32_t width, int32_t height) {
    graphic_.frame = &target_;
    graphic_.frame_width = width;
    graphic_.frame_height = height;
    env_.SetRenderTarget(kKtRenderTargetColor0, nullptr);
    env_.SetRenderTarget(kKtRenderTargetColor0, &target_);
  }
  const KtMatrix& Matrix(int32_t index) const { return env_.camera()->matrices[index]; }
  uint32_t Dirty() const { return env_.state_flags() & kKtStateCameraDirtyBits; }

  ScopedEngineGlobals globals_;
  FakeGraphicServer graphic_;  // display 1920 x 1080
  KtDynamicPacketServer server_;
  KtDynamicPacket packet_;
  KtEnv env_;
  KtRenderTarget target_;
};

TEST_F(EnvCameraTest, ResetState) {
  const KtCameraBlock* camera = env_.camera();
  ASSERT_NE(camera, nullptr);
  for (const KtMatrix& m : camera->matrices) ExpectIdentity(m, 0.0f, "reset");
  for (float term : camera->frustum_terms) EXPECT_EQ(term, 0.0f);
  EXPECT_EQ(camera->field_of_view, 60.0f);
  EXPECT_EQ(camera->near_z, 0.1f);
  EXPECT_EQ(camera->far_z, 65535.0f);
  EXPECT_EQ(camera->aspect_x, 1.0f);
  EXPECT_EQ(camera->aspect_y, 1.0f);
  EXPECT_EQ(Dirty(), 0xF0u);
  // The screen starts at the display size, no target yet.
  const KtScreenBlock* screen = env_.screen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->screen_width, 1920.0f);
  EXPECT_EQ(screen->virtual_height, 1080.0f);
  EXPECT_EQ(screen->target_width, 0.0f);
  EXPECT_EQ(screen->aspect_x, 1.0f);
  EXPECT_EQ(screen->aspect_y, 1080.0f / 1920.0f);
}

TEST_F(EnvCameraTest, TargetsStayOpaqueWithoutAGraphicServer) {
  KtGetEngineServers().graphic = nullptr;
  char tag = 0;  // stands for a target; never read
  env_.SetRenderTarget(kKtRenderTargetColor0, &tag);
  EXPECT_EQ(env_.screen()->target_width, 0.0f);
  EXPECT_EQ(env_.screen()->screen_width, 1920.0f);
}

TEST_F(EnvCameraTest, ProjectionsTable) {
  struct Case {
    float fov, near_z, far_z, aspect_x, aspect_y;
    int32_t width, height;
  };
  const Case cases[] = {
      {60, 0.1f, 65535, 1, 1, 1920, 1080},  // the game's default view on a 16:9 target
      {90, 1, 1000, 1, 1, 1280, 720},      {60, 0.5f, 100, 2, 1, 1920, 1080}, {45, 10, 5000, 1, 0.5f, 1024, 1024},
      {120, 0.01f, 10, 1, 1, 1080, 1920},  {30, 5, 6, 1.5f, 0.75f, 640, 480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fov " << c.fov << " near " << c.near_z << " far " << c.far_z << " scales "
                                    << c.aspect_x << " " << c.aspect_y << " target " << c.width << "x" << c.height);
    env_.BeginFrame();
    BindTarget(c.width, c.height);
    env_.SetProjection(c.fov, c.near_z, c.far_z, c.aspect_x, c.aspect_y);
    env_.UpdateProjection();
    EXPECT_EQ(env_.state_flags() & kKtStateProjectionDirty, 0u);

    // Expected from the definition: cot(fov / 2), the y scale divided by the
    // target's height-to-width ratio, depth far / (far - near).
    const double cot = 1.0 / std::tan(c.fov * kPi / 360.0);
    const double sx = c.aspect_x;
    const double sy = c.aspect_y * double(c.height) / c.width;
    const double f = double(c.far_z) / (double(c.far_z) - c.near_z);
    const KtMatrix& p = Matrix(kKtCameraProjection);
    const double expected[4][4] = {{cot / sx, 0, 0, 0}, {0, cot / sy, 0, 0}, {0, 0, f, 1}, {0, 0, -f * c.near_z, 0}};
    for (int r = 0; r < 4; ++r)
      for (int col = 0; col < 4; ++col)
        EXPECT_NEAR(p.m[r][col], expected[r][col], 2e-6 * std::fabs(expected[r][col]) + 1e-7) << r << col;
    ExpectIdentity(Mul(p, Matrix(kKtCameraInverseProjection)), 2e-5f, "P x inverse");

    // Clip z runs from 0 at near to 1 at far; the edges of the field of view
    // land on x = +-1 and y = +-1.
    const double tan_d = std::tan(c.fov * kPi / 360.0);
    for (float z : {c.near_z, (c.near_z + c.far_z) * 0.5f, c.far_z}) {
      const KtVector edge{float(z * tan_d * sx), float(-z * tan_d * sy), z, 1};
      const KtVector clip = Project(edge, p);
      EXPECT_NEAR(clip.x, 1.0f, 1e-5f);
      EXPECT_NEAR(clip.y, -1.0f, 1e-5f);
      EXPECT_NEAR(clip.w, z, 1e-3f * z);
      if (z == c.near_z) {
        EXPECT_NEAR(clip.z, 0.0f, 1e-5f);
      }
      if (z == c.far_z) {
        EXPECT_NEAR(clip.z, 1.0f, 1e-5f);
      }
    }
  }
}

TEST_F(EnvCameraTest, DefaultProjectionOnSixteenByNine) {
  BindTarget(1920, 1080);
  env_.UpdateProjection();
  EXPECT_NEAR(Matrix(kKtCameraProjection).m[0][0], 1.7320508f, 1e-6f);
  EXPECT_NEAR(Matrix(kKtCameraProjection).m[1][1], 3.0792014f, 1e-6f);
}

TEST_F(EnvCameraTest, ViewProjectionsTable) {
  struct Case {
    KtVector eye, target;
    float roll, fov, near_z, far_z;
    int32_t width, height;
  };
  const Case cases[] = {
      {{0, 0, -100, 1}, {0, 0, 0, 1}, 0, 60, 0.1f, 65535, 1920, 1080},
      {{3, 2, -5, 1}, {-1, 4, 2, 1}, 0, 90, 1, 1000, 1280, 720},
      {{10, 50, 10, 1}, {0, 0, 0, 1}, 0.5f, 45, 0.5f, 300, 1024, 1024},
      {{0, 0, 0, 1}, {10, 0, 0, 1}, -1.0f, 75, 2, 80, 800, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "eye " << c.eye.x << "," << c.eye.y << "," << c.eye.z << " fov " << c.fov);
    env_.BeginFrame();
    BindTarget(c.width, c.height);
    KtCameraLookAt camera;
    camera.SetEye(c.eye.x, c.eye.y, c.eye.z);
    camera.SetTarget(c.target.x, c.target.y, c.target.z);
    camera.SetRoll(c.roll);
    camera.Refresh();
    env_.SetProjection(c.fov, c.near_z, c.far_z, 1, 1);
    env_.SetViewMatrix(camera.GetViewMatrix(), &camera.GetInverseViewMatrix());
    env_.UpdateViewProjection();
    EXPECT_EQ(env_.state_flags() & (kKtStateProjectionDirty | kKtStateViewProjectionDirty), 0u);

    const KtMatrix& vp = Matrix(kKtCameraViewProjection);
    ExpectIdentity(Mul(vp, Matrix(kKtCameraInverseViewProjection)), 1e-4f, "VP x inverse");
    // The target projects to the centre; points on the viewing axis at near
    // and far to depth 0 and 1; the view's right edge to x = 1.
    const KtMatrix& inverse_view = camera.GetInverseViewMatrix();
    const KtVector right{inverse_view.m[0][0], inverse_view.m[0][1], inverse_view.m[0][2], 0};
    const KtVector ahead{inverse_view.m[2][0], inverse_view.m[2][1], inverse_view.m[2][2], 0};
    auto along = [&](float z, float x) {
      return KtVector{c.eye.x + ahead.x * z + right.x * x, c.eye.y + ahead.y * z + right.y * x,
                      c.eye.z + ahead.z * z + right.z * x, 1};
    };
    const KtVector centre = Project(c.target, vp);
    EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-5f);
    EXPECT_NEAR(Project(along(c.near_z, 0), vp).z, 0.0f, 1e-4f);
    EXPECT_NEAR(Project(along(c.far_z, 0), vp).z, 1.0f, 1e-4f);
    const float tan_d = float(std::tan(c.fov * kPi / 360.0));
    EXPECT_NEAR(Project(along(20, 20 * tan_d), vp).x, 1.0f, 1e-4f);
  }
}

TEST_F(EnvCameraTest, FrustumTermsOfTheDefaultView) {
  env_.SetScreenSize(1920, 1080);
  env_.UpdateFrustumTerms();
  EXPECT_EQ(env_.state_flags() & kKtStateFrustumDirty, 0u);
  const float* t = env_.camera()->frustum_terms;
  const float expected[16] = {
      0.8660254f, -0.8660254f, 0.9511013f, -0.9511013f, 0.5f, 0.5f,       0.3088792f, 0.3088792f,
      0.4813255f, 0.2707456f,  0.8336802f, 0,           0.1f, 0.1199501f, 0,          0};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(t[i], expected[i], 1e-6f) << i;
}

TEST_F(EnvCameraTest, SphereAgainstTheFrustumTerms) {
  float terms[16] = {};
  KtComputeFrustumTerms(terms, 60, 0.1f, 1920, 1080);
  const float tan_d = std::tan(float(kPi) / 6), tan_e = tan_d * 1080 / 1920;
  // At depth 10 the side planes are at x = +-10 tan d and y = +-10 tan e.
  struct Case {
    const char* name;
    KtVector centre;
    float radius;
    bool visible;
  };
  const Case cases[] = {
      {"ahead", {0, 0, 10, 1}, 1, true},
      {"behind the eye", {0, 0, -5, 1}, 1, false},
      {"across the near distance", {0, 0, -0.5f, 1}, 0.7f, true},
      {"left, outside", {-10 * tan_d - 2.5f, 0, 10, 1}, 1, false},
      {"left, straddling", {-10 * tan_d - 0.5f, 0, 10, 1}, 1, true},
      {"right, outside", {10 * tan_d + 2.5f, 0, 10, 1}, 1, false},
      {"right, straddling", {10 * tan_d + 0.5f, 0, 10, 1}, 1, true},
      {"bottom, outside", {0, -10 * tan_e - 2.5f, 10, 1}, 1, false},
      {"bottom, straddling", {0, -10 * tan_e - 0.5f, 10, 1}, 1, true},
      {"top, outside", {0, 10 * tan_e + 2.5f, 10, 1}, 1, false},
      {"top, straddling", {0, 10 * tan_e + 0.5f, 10, 1}, 1, true},
  };
  for (const Case& c : cases) EXPECT_EQ(KtFrustumTermsSphereVisible(terms, c.centre, c.radius), c.visible) << c.name;
}

TEST_F(EnvCameraTest, DirtyBitsFollowTheSetters) {
  BindTarget(1920, 1080);
  env_.UpdateViewProjection();
  env_.UpdateFrustumTerms();
  EXPECT_EQ(Dirty(), uint32_t{kKtStateViewNotSet});
  // The same projection again marks nothing.
  env_.SetProjection(60, 0.1f, 65535, 1, 1);
  EXPECT_EQ(Dirty(), uint32_t{kKtStateViewNotSet});
  // Another near marks projection, view x projection and frustum terms.
  env_.SetProjection(60, 0.2f, 65535, 1, 1);
  EXPECT_EQ(Dirty(), 0xF0u);
  env_.UpdateViewProjection();
  env_.UpdateFrustumTerms();
  // A view leaves the frustum terms (view space) and the projection alone.
  KtMatrix view{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 100, 1}}};
  env_.SetViewMatrix(view, nullptr);
  EXPECT_EQ(Dirty(), uint32_t{kKtStateViewProjectionDirty});
  EXPECT_NEAR(Matrix(kKtCameraInverseView).m[3][2], -100.0f, 0.0f);  // computed when not given
  // A target of another shape changes the projection, another size the terms.
  env_.UpdateViewProjection();
  BindTarget(1280, 1080);
  EXPECT_EQ(Dirty(), 0xE0u);
  env_.UpdateViewProjection();
  env_.UpdateFrustumTerms();
  EXPECT_EQ(env_.screen()->aspect_y, 1080.0f / 1280.0f);
  EXPECT_EQ(env_.screen()->screen_width, 1280.0f);
}

TEST_F(EnvCameraTest, KeepBitsLeaveUserValuesAlone) {
  BindTarget(1920, 1080);
  const KtMatrix mine{{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 0.5f, 0}, {0, 0, 0.25f, 1}}};
  env_.ChangeStateFlags(kKtStateKeepProjection | kKtStateKeepFrustum, 0);
  KtCameraBlock* camera = env_.GetWritableCamera();
  ASSERT_NE(camera, nullptr);
  camera->matrices[kKtCameraProjection] = mine;
  camera->frustum_terms[0] = 42.0f;
  env_.SetProjection(90, 1, 10, 1, 1);
  const KtMatrix view{{{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {5, 6, 7, 1}}};
  env_.SetViewMatrix(view, nullptr);
  env_.UpdateProjection();
  env_.UpdateViewProjection();
  env_.UpdateFrustumTerms();
  ExpectIdentity(Mul(Matrix(kKtCameraProjection),
                     KtMatrix{{{0.5f, 0, 0, 0}, {0, 1 / 3.0f, 0, 0}, {0, 0, 2, 0}, {0, 0, -0.5f, 1}}}),
                 1e-6f, "kept projection");
  const KtMatrix expected = Mul(view, mine);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(Matrix(kKtCameraViewProjection).m[r][c], expected.m[r][c], 1e-6f);
  EXPECT_EQ(env_.camera()->frustum_terms[0], 42.0f);
  // Clearing the keep bit lets the next update rebuild it.
  env_.ChangeStateFlags(0, kKtStateKeepProjection);
  env_.UpdateProjection();
  EXPECT_NEAR(Matrix(kKtCameraProjection).m[0][0], 1.0f, 1e-6f);
}

TEST_F(EnvCameraTest, ClonedStatesKeepTheirCamera) {
  const KtRenderState* first = env_.SnapshotState();
  ASSERT_NE(first, nullptr);
  env_.SetProjection(90, 1, 100, 1, 1);
  EXPECT_EQ(first->camera->field_of_view, 60.0f);
  EXPECT_EQ(env_.camera()->field_of_view, 90.0f);
  // Without a change in between, two clones share the block.
  const KtRenderState* second = env_.SnapshotState();
  const KtRenderState* third = env_.SnapshotState();
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(second->camera, third->camera);
  // A lazy update is a change too: the cloned block keeps its projection.
  BindTarget(1920, 1080);
  env_.UpdateProjection();
  EXPECT_NE(third->camera, env_.camera());
  EXPECT_EQ(third->camera->matrices[kKtCameraProjection].m[0][0], 1.0f);
  env_.SetProjection(30, 1, 100, 1, 1);
  EXPECT_EQ(third->camera->field_of_view, 90.0f);

  // Push and pop bring the camera back.
  env_.PushState();
  env_.SetProjection(45, 1, 100, 1, 1);
  env_.PopState();
  EXPECT_EQ(env_.camera()->field_of_view, 30.0f);
}

TEST_F(EnvCameraTest, PushStateUpdatesWhenAColourTargetIsBound) {
  env_.PushState();
  EXPECT_EQ(Dirty(), 0xF0u);  // no target: nothing to draw into, nothing updated
  env_.PopState();
  BindTarget(1920, 1080);
  env_.PushState();
  EXPECT_EQ(Dirty(), uint32_t{kKtStateViewNotSet});
  EXPECT_NEAR(Matrix(kKtCameraProjection).m[0][0], 1.7320508f, 1e-6f);
  EXPECT_NEAR(env_.camera()->frustum_terms[2], 0.9511013f, 1e-6f);
  env_.PopState();
}

TEST_F(EnvCameraTest, AStateWithoutBlocksTakesNoChange) {
  // A state that was never reset has nothing to write into; nothing crashes.
  KtRenderState bare{};
  KtRenderState* own = env_.ExchangeState(&bare);
  EXPECT_EQ(env_.camera(), nullptr);
  env_.UpdateViewProjection();
  env_.SetProjection(90, 1, 100, 1, 1);
  BindTarget(640, 480);
  env_.PushState();
  env_.PopState();
  EXPECT_EQ(env_.camera(), nullptr);
  EXPECT_EQ(env_.screen(), nullptr);
  EXPECT_EQ(env_.ExchangeState(own), &bare);
  EXPECT_EQ(env_.camera()->field_of_view, 60.0f);
}

}  // namespace
