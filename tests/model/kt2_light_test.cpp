#include "model/kt2_light.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "model/kt2_light_resource.h"
#include "model/light_module.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace kt2_light_test {

namespace {

TEST(Kt2LightParameterTest, AttenuationRangeCases) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float k0, k1, k2, c, expected;
  } cases[] = {
      {1.0f, 0.0f, 0.001f, 0.1f, std::sqrt(9.0f / 0.001f)},  // quadratic only
      {1.0f, 0.5f, 0.0f, 0.1f, 18.0f},                        // linear only
      {20.0f, 0.5f, 0.0f, 0.1f, -20.0f},                      // linear, cut-off never reached: negative, kept
      {1.0f, 1.0f, 1.0f, 0.5f, 0.6180340f},                   // both: 1 + d + d^2 = 2
      {1.0f, 0.0f, 0.0f, 0.1f, 0.0f},                         // no fall-off
      {1.0f, 0.0f, 0.001f, 0.0f, 0.0f},                       // cut-off 0: would be +infinity
      {1.0f, 0.5f, 0.0f, 0.0f, 0.0f},                         // cut-off 0: would be +infinity
      {1.0f, 1.0f, 1.0f, 0.0f, 0.0f},                         // cut-off 0: would be 0/0
      {1.0f, 1.0f, 1.0f, inf, 0.0f},
  };
  for (const Case& c : cases) {
    const float range = SolveAttenuationRange(c.k0, c.k1, c.k2, c.c);
    EXPECT_NEAR(range, c.expected, 1e-3f) << c.k0 << " " << c.k1 << " " << c.k2 << " cut-off " << c.c;
    EXPECT_TRUE(std::isfinite(range));
  }
}

TEST(Kt2LightParameterTest, RangeIsComputedUnlessGivenThenFrozen) {
  Kt2LightParameterAttenuationRange computed(1.0f, 0.0f, 0.001f, 0.1f, 0.1f, 0.0f);
  EXPECT_EQ(computed.GetAttenuationRangeFreeze(), 0);
  EXPECT_NEAR(computed.GetAttenuationRange(), 94.868f, 1e-3f);
  Kt2LightParameterAttenuationRange given(1.0f, 0.0f, 0.001f, 0.1f, 0.1f, -3.0f);
  EXPECT_EQ(given.GetAttenuationRangeFreeze(), 1);
  EXPECT_EQ(given.GetAttenuationRange(), -3.0f);
  given.SetAttenuationCutoff(0.5f);
  given.UpdateRange();
  EXPECT_EQ(given.GetAttenuationRange(), -3.0f);
  Kt2LightParameterAttenuationRange nan_given(KtVector{1, 0, 0.001f, 0}, 0.1f, std::nanf(""));
  EXPECT_EQ(nan_given.GetAttenuationRangeFreeze(), 1);
  // The default block computes nothing.
  EXPECT_EQ(Kt2LightParameterAttenuationRange().GetAttenuationRange(), 0.0f);
  // A cut-off of 0 set afterwards still leaves a usable range.
  computed.SetAttenuationCutoff(0.0f);
  computed.UpdateRange();
  EXPECT_EQ(computed.GetAttenuationRange(), 0.0f);
}

TEST(Kt2LightParameterTest, PackedColourAndDirection) {
  const Kt2LightParameterColor color(0x80FF0000u);
  EXPECT_EQ(color.GetColor().x, 0.0f);
  EXPECT_EQ(color.GetColor().y, 0.0f);
  EXPECT_EQ(color.GetColor().z, 1.0f);
  EXPECT_FLOAT_EQ(color.GetColor().w, 128.0f / 255.0f);
  const Kt2LightParameterDirection direction(KtVector{1, 2, 3, 1});
  EXPECT_EQ(direction.GetDirection().w, 0.0f);
  EXPECT_EQ(direction.GetDirection().z, 3.0f);
}

class Kt2LightResourceTest : public ::testing::Test {
 protected:
  void SetUp() override { LightModuleSoftInit(); }
  void TearDown() override { LightModuleSoftFinal(); }
};

TEST_F(Kt2LightResourceTest, MeshSizesAndScalesOfTheSixSegmentResources) {
  struct Case {
    int32_t kind;
    uint32_t vertices, solid_indices, wire_vertices, wire_indices;
    int32_t solid_primitive;
    float volume_scale, bound_scale;
  } cases[] = {
      // The sphere's wire count is N (T + 2) + (T - 1)(N + 2): 48 + 40.
      {kKt2LightPoint, 84, 0, 49, 88, kKtLightPrimitiveTriangleStrip, 1.1823f, 1.1823f},
      {kKt2LightSpot, 9, 18, 9, 25, kKtLightPrimitiveTriangleFan, 0.7559f, 1.1701f},
      {kKt2LightSpotProjector, 9, 18, 9, 25, kKtLightPrimitiveTriangleFan, 0.7559f, 1.1701f},
      {kKt2LightCylinder, 16, 45, 16, 33, kKtLightPrimitiveTriangleStrip, 1.1547f, 1.5689f},
      {kKt2LightDirectionalRadial, 16, 45, 16, 33, kKtLightPrimitiveTriangleStrip, 1.1547f, 1.1547f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const Kt2LightResource* r = GetLightResource(c.kind);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetVertexCount(0, 1, 0), c.vertices);
    EXPECT_EQ(r->GetIndexCount(0, 1, 0), c.solid_indices);
    EXPECT_EQ(r->GetVertexCount(1, 1, 0), c.wire_vertices);
    EXPECT_EQ(r->GetIndexCount(1, 1, 0), c.wire_indices);
    EXPECT_EQ(r->GetPrimitiveType(0, 1, 0), c.solid_primitive);
    EXPECT_EQ(r->GetPrimitiveType(1, 1, 0), kKtLightPrimitiveLineStrip);
    EXPECT_NEAR(r->GetVolumeScale(), c.volume_scale, 1e-3f);
    EXPECT_NEAR(r->GetBoundScale(), c.bound_scale, 1e-3f);
    // Every index is a cut or names a vertex of its mesh.
    for (int32_t pass : {0, 1}) {
      const uint16_t* indices = r->GetIndexData(pass, 1, 0);
      for (uint32_t i = 0; i < r->GetIndexCount(pass, 1, 0); ++i) {
        EXPECT_TRUE(indices[i] == kKtLightStripCut || indices[i] < r->GetVertexCount(pass, 1, 0)) << pass << " " << i;
      }
    }
  }
}

TEST_F(Kt2LightResourceTest, PassTables) {
  for (int32_t kind = 0; kind < 7; ++kind) {
    SCOPED_TRACE(kind);
    const Kt2LightResource* r = GetLightResource(kind);
    ASSERT_NE(r, nullptr);
    // The full-screen pass draws the quad's four vertices as a rect list.
    EXPECT_EQ(r->GetIndexCount(0, 0, 1), 0u);
    EXPECT_EQ(r->GetVertexCount(0, 0, 0), 4u);
    EXPECT_EQ(r->GetPrimitiveType(0, 0, 0), kKtLightPrimitiveRectList);
    EXPECT_EQ(r->GetVertexShader(0, 0, 0), kKtLightVertexShaderFull);
    EXPECT_EQ(r->GetVertexStride(0, 0, 0), 12);
    // The volume view's full-screen answer is the frame, flat-shaded.
    EXPECT_EQ(r->GetVertexCount(1, 0, 0), 5u);
    EXPECT_EQ(r->GetVertexShader(1, 0, 0), kKtLightVertexShaderScreen);
    EXPECT_EQ(r->GetPixelShader(1, 1, 3), (Kt2LightPixelShaderRef{-1, kKtLightPixelShaderFlat}));
  }
  const Kt2LightResource* point = GetLightResource(kKt2LightPoint);
  EXPECT_EQ(point->GetVertexShader(0, 1, 0), kKtLightVertexShaderVolume);
  EXPECT_EQ(point->GetVertexShader(1, 1, 0), kKtLightVertexShaderWire);
  EXPECT_EQ(point->GetPixelShader(0, 1, 1), (Kt2LightPixelShaderRef{1, -1}));
  EXPECT_EQ(point->GetPixelShader(0, 0, 0), (Kt2LightPixelShaderRef{0, -1}));
  // A variant past the own shaders takes the first, never a neighbouring entry.
  EXPECT_EQ(point->GetPixelShader(0, 1, 3), (Kt2LightPixelShaderRef{0, -1}));
  EXPECT_EQ(GetLightResource(kKt2LightCylinder)->GetPixelShader(0, 1, 3), (Kt2LightPixelShaderRef{3, -1}));
  EXPECT_EQ(GetLightResource(kKt2LightAmbient)->GetOwnPixelShaderCount(), 1);
  EXPECT_EQ(GetLightResource(7), nullptr);
}

TEST_F(Kt2LightResourceTest, VolumeMeshesEncloseTheirShapes) {
  // The sphere scaled by its volume scale holds the unit sphere: the centre
  // of every strip quad lies at least 1 from the middle.
  const Kt2LightResource* point = GetLightResource(kKt2LightPoint);
  const float* v = point->GetVertexData(0, 1, 0);
  const float s = point->GetVolumeScale();
  for (uint32_t q = 0; q + 3 < point->GetVertexCount(0, 1, 0); q += 2) {
    float c[3] = {0, 0, 0};
    for (int k = 0; k < 4; ++k)
      for (int a = 0; a < 3; ++a) c[a] += v[(q + k) * 3 + a] * 0.25f;
    EXPECT_GE(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) * s, 0.999f) << q;
  }
}

TEST(Kt2LightTest, VariantsAndBoundSpheres) {
  LightModuleSoftInit();
  Kt2LightPoint no_range("p", nullptr);
  EXPECT_EQ(no_range.ClassifyVariant().variant, 0);
  Kt2LightPoint smooth("p", nullptr, KtVector{1, 1, 1, 1}, KtVector{1, 2, 3, 1}, KtVector{1, 0, 0.001f, 0.5f}, 1.0f,
                       0.1f, 10.0f);
  EXPECT_EQ(smooth.ClassifyVariant().variant, 1);
  EXPECT_NEAR(smooth.GetBoundSphere(nullptr).radius, 10.0f * 1.1823f, 1e-2f);
  // The cylinder's angle (radians) is compared with 90: every real cone
  // takes the edge shaders; 90 or more with no dispersion does not.
  struct Case {
    float angle, dispersion, smooth;
    int32_t variant;
  } cases[] = {{0.5f, 0.0f, 0.0f, 2}, {0.5f, 0.0f, 0.2f, 3}, {90.0f, 0.0f, 0.0f, 0}, {90.0f, 0.1f, 0.2f, 3},
               {100.0f, 0.0f, 0.2f, 1}};
  for (const Case& c : cases) {
    Kt2LightCylinder cylinder("c", nullptr, KtVector{1, 1, 1, 1}, KtVector{0, 0, 0, 1}, KtVector{0, 0, 4, 1},
                              KtVector{1, 0, 0.001f, c.smooth}, c.angle, c.dispersion, 1.0f, 0.1f, 5.0f);
    EXPECT_EQ(cylinder.ClassifyVariant().variant, c.variant) << c.angle << " " << c.dispersion;
    EXPECT_NEAR(cylinder.GetBoundRadius(), 2.0f + 5.0f * 1.5689f, 1e-2f);
  }
  Kt2LightSpot spot("s", nullptr, KtVector{1, 1, 1, 1}, KtVector{0, 0, 0, 1}, KtVector{0, 0, 2, 0},
                    KtVector{1, 0, 0.001f, 0}, 3.0f, 0.0f, 1.0f, 0.1f, 10.0f);
  // An angle past 90 degrees is clamped just below it: a huge, finite radius.
  EXPECT_TRUE(std::isfinite(spot.GetBoundRadius()));
  EXPECT_GT(spot.GetBoundRadius(), 10.0f);
  EXPECT_NEAR(spot.GetBoundSphere(nullptr).centre.z, 10.0f, 1e-5f);
  LightModuleSoftFinal();
}

TEST(Kt2LightTest, LightsMadeOnSeveralThreadsKeepTheListWhole) {
  const int32_t before = Kt2Light::GetLiveCount();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 2000; ++i) {
        auto a = std::make_unique<Kt2LightAmbient>("a", nullptr);
        auto b = std::make_unique<Kt2LightPoint>("b", nullptr);
        a.reset();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(Kt2Light::GetLiveCount(), before);
}

}  // namespace

namespace {

TEST(Kt2LightTest, ClassifyAgainstACamera) {
  LightModuleSoftInit();
  KtMatrix view, projection;
  const KtVector eye{0, 0, 0, 1}, target{0, 0, 1, 1}, up{0, 1, 0, 0};
  MatrixLookAt(&view, &eye, &target, &up);
  MatrixPerspectiveFov(&projection, 60.0f, 1.0f, 1.0f, 0.1f, 100.0f);
  const Kt2LightCamera camera = MakeLightCamera(view, projection, eye);
  const float bound = GetLightResource(kKt2LightPoint)->GetBoundScale();
  struct Case {
    const char* what;
    KtVector position;
    float range;
    Kt2LightDrawQuery expected;
  } cases[] = {
      {"no range: full screen", {0, 0, -50, 1}, 0.0f, {0, 0, 0}},
      {"small and far: volume", {0, 0, 10, 1}, 0.5f, {0, 1, 0}},
      {"large: full screen", {0, 0, 20, 1}, 10.0f, {0, 0, 0}},
      {"behind the camera: culled", {0, 0, -10, 1}, 2.0f, {1, 0, 0}},
      {"radius 0.5: culled", {0, 0, 10, 1}, 0.5f / bound, {1, 0, 0}},
      {"radius 0.51: drawn", {0, 0, 10, 1}, 0.51f / bound, {0, 1, 0}},
      // Near enough for the volume pass by its projected depth, but the eye
      // is inside: the stencil draws would light nothing.
      {"camera inside: full screen", {0, 0, 0.3f, 1}, 0.5f, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    Kt2LightPoint light("p", nullptr, KtVector{1, 1, 1, 1}, c.position, KtVector{1, 0, 0.001f, 0}, 1.0f, 0.1f,
                        c.range);
    const Kt2LightDrawQuery q = light.Classify(camera, nullptr);
    EXPECT_EQ(q.culled, c.expected.culled) << c.what;
    EXPECT_EQ(q.mode, c.expected.mode) << c.what;
    EXPECT_EQ(q.variant, c.expected.variant) << c.what;
  }
  // The same small light seen from just outside its sphere takes the volume pass.
  Kt2LightPoint outside("p", nullptr, KtVector{1, 1, 1, 1}, KtVector{0, 0, 0.3f + 0.5f * bound + 0.05f, 1},
                        KtVector{1, 0, 0.001f, 0}, 1.0f, 0.1f, 0.5f);
  EXPECT_EQ(outside.Classify(camera, nullptr).mode, 1);
  LightModuleSoftFinal();
}

}  // namespace

namespace {

KtVector Kt2LightAt(const KtMatrix& m, float x, float y, float z, float w = 1.0f) {
  return Kt2LightTransform(KtVector{x, y, z, w}, m);
}

}  // namespace

// The volume matrices place the unit meshes: the cone's tip at the light and
// its axis along the direction; the cylinder from R before the start to R past
// the end; the radial column exactly from start to end.
TEST(Kt2LightTest, VolumeMatricesPlaceTheUnitMeshes) {
  LightModuleSoftInit();
  Kt2LightSpot spot{"spot", nullptr, KtVector{1, 1, 1, 1}, KtVector{1, 2, 3, 1}, KtVector{0, -1, 1, 0},
                    KtVector{1, 0, 0.1f, 0}, 0.5f, 0.2f, 1.0f, 0.1f, 4.0f};
  const KtMatrix cone = spot.BuildVolumeMatrix();
  const KtVector tip = Kt2LightAt(cone, 0, 0, 0), axis_end = Kt2LightAt(cone, 0, 0, 1);
  EXPECT_NEAR(tip.x, 1, 1e-5);
  EXPECT_NEAR(tip.y, 2, 1e-5);
  EXPECT_NEAR(tip.z, 3, 1e-5);
  const float s = 4.0f / std::sqrt(2.0f);
  EXPECT_NEAR(axis_end.x, 1, 1e-4);
  EXPECT_NEAR(axis_end.y, 2 - s, 1e-4);
  EXPECT_NEAR(axis_end.z, 3 + s, 1e-4);

  Kt2LightCylinder cylinder{"cylinder", nullptr, KtVector{1, 1, 1, 1}, KtVector{0, 1, 0, 1}, KtVector{3, 1, 0, 1},
                            KtVector{1, 0, 0.1f, 0}, 0.5f, 0.0f, 1.0f, 0.1f, 0.5f};
  const KtMatrix tube = cylinder.BuildVolumeMatrix();
  EXPECT_NEAR(Kt2LightAt(tube, 0, 0, 0).x, -0.5f, 1e-5);
  EXPECT_NEAR(Kt2LightAt(tube, 0, 0, 1).x, 3.5f, 1e-5);
  EXPECT_NEAR(Kt2LightAt(tube, 0, 0, 1).y, 1.0f, 1e-5);

  Kt2LightDirectionalRadial radial{"radial", nullptr, KtVector{1, 1, 1, 1}, KtVector{0, 3, 0, 1},
                                   KtVector{0, -1, 0, 1}, KtVector{1, 0, 0.1f, 0}, 0.5f, 1.0f, 0.1f, 1.0f};
  const KtMatrix column = radial.BuildVolumeMatrix();
  EXPECT_NEAR(Kt2LightAt(column, 0, 0, 0).y, 3.0f, 1e-5);
  EXPECT_NEAR(Kt2LightAt(column, 0, 0, 1).y, -1.0f, 1e-5);
  LightModuleSoftFinal();
}

// The projector matrix maps the light's axis to the image's centre; a roll of
// 360 is a roll of 0; pointing straight down stays defined; a radial light
// whose start is its end has the bounding radius R x B.
TEST(Kt2LightTest, ProjectorMatrixAndRadialBounds) {
  LightModuleSoftInit();
  Kt2LightSpotProjector projector{"projector", nullptr, nullptr, KtVector{1, 1, 1, 1}, KtVector{0, 3, 0, 1},
                                  KtVector{0, -1, 0.3f, 0}, KtVector{1, 0, 0.1f, 0}, 0.5f, 0.3f, 0.0f, 1.0f, 0.1f,
                                  6.0f};
  const KtMatrix m0 = projector.BuildProjectorMatrix(nullptr);
  const KtVector centre = Kt2LightAt(m0, 0.0f, 3.0f - 2.0f / std::sqrt(1.09f), 0.6f / std::sqrt(1.09f));
  EXPECT_NEAR(centre.x / centre.w, 0.5f, 1e-4);
  EXPECT_NEAR(centre.y / centre.w, 0.5f, 1e-4);
  projector.SetOrientation(360.0f);
  const KtMatrix m360 = projector.BuildProjectorMatrix(nullptr);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(m0.m[r][c], m360.m[r][c], 1e-4) << r << c;
  projector.SetDirection(KtVector{0, -1, 0, 0});
  const KtMatrix down = projector.BuildProjectorMatrix(nullptr);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(std::isfinite(down.m[r][c])) << r << c;

  Kt2LightDirectionalRadial radial{"radial", nullptr, KtVector{1, 1, 1, 1}, KtVector{1, 1, 1, 1},
                                   KtVector{1, 1, 1, 1}, KtVector{1, 0, 0.1f, 0}, 0.5f, 1.0f, 0.1f, 2.0f};
  EXPECT_NEAR(radial.GetBoundSphere(nullptr).radius, 2.0f * GetLightResource(kKt2LightDirectionalRadial)->GetBoundScale(),
              1e-5);
  Kt2LightDirectionalRadial unlit{"radial", nullptr};
  unlit.SetAttenuationRange(0.0f);
  EXPECT_EQ(unlit.GetBoundSphere(nullptr).radius, 0.0f);  // the full-screen pass
  LightModuleSoftFinal();
}

}  // namespace kt2_light_test
