#include "kernel/engine_math.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/matrix_reference.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace engine_math_test {

namespace {

using q7test::Transform;
using q7test::Mul;
using q7test::Identity;

constexpr float kPi = 3.14159265f;
constexpr float kEps = 1e-5f;

// The axis rotations written out from the convention table.
KtMatrix AxisMatrix(int axis, float a) {
  const float c = std::cos(a), s = std::sin(a);
  switch (axis) {
    case 0:
      return KtMatrix{{{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}}};
    case 1:
      return KtMatrix{{{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}}};
    default:
      return KtMatrix{{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  }
}

// Axes of the orders XYZ, XZY, YXZ, YZX, ZXY, ZYX.
constexpr int kOrderAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};

KtMatrix EulerByHand(const KtVector& angles, int order) {
  const float a[3] = {angles.x, angles.y, angles.z};
  KtMatrix m = Identity();
  for (int axis : kOrderAxes[order]) m = Mul(m, AxisMatrix(axis, a[axis]));
  return m;
}

void ExpectMatrixNear(const KtMatrix& a, const KtMatrix& b, float eps, const char* what) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], eps) << what << " m" << r << c;
}

void EngineMathExpectVectorNear(const KtVector& a, const KtVector& b, float eps, const char* what = "") {
  EXPECT_NEAR(a.x, b.x, eps) << what;
  EXPECT_NEAR(a.y, b.y, eps) << what;
  EXPECT_NEAR(a.z, b.z, eps) << what;
  EXPECT_NEAR(a.w, b.w, eps) << what;
}

TEST(EngineMath, AxisRotationsActOnRowVectors) {
  struct Case {
    void (*rotate)(KtMatrix*, const KtMatrix*, float, float);
    KtVector in, out;  // in x R for +90 degrees
  };
  const Case cases[] = {
      {MatrixRotateZ, {1, 0, 0, 0}, {0, 1, 0, 0}},  {MatrixRotateZ, {0, 1, 0, 0}, {-1, 0, 0, 0}},
      {MatrixRotateX, {0, 1, 0, 0}, {0, 0, 1, 0}},  {MatrixRotateX, {0, 0, 1, 0}, {0, -1, 0, 0}},
      {MatrixRotateY, {1, 0, 0, 0}, {0, 0, -1, 0}}, {MatrixRotateY, {0, 0, 1, 0}, {1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const KtMatrix identity = Identity();
    KtMatrix r;
    c.rotate(&r, &identity, 1.0f, 0.0f);
    EngineMathExpectVectorNear(Transform(c.in, r), c.out, 0.0f);
  }
}

TEST(EngineMath, AxisRotationPostMultipliesInPlace) {
  KtMatrix in{{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}};
  const float a = 0.7f;
  void (*rotate[3])(KtMatrix*, const KtMatrix*, float, float) = {MatrixRotateX, MatrixRotateY, MatrixRotateZ};
  for (int axis = 0; axis < 3; ++axis) {
    KtMatrix m = in;
    rotate[axis](&m, &m, std::sin(a), std::cos(a));
    ExpectMatrixNear(m, Mul(in, AxisMatrix(axis, a)), kEps, "in x R");
  }
}

TEST(EngineMath, EulerOrdersApplyTheFirstAxisFirst) {
  const KtVector angles{0.3f, -0.7f, 1.1f, 0.0f};
  const KtMatrix in = Mul(AxisMatrix(0, 0.2f), KtMatrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {4, 5, 6, 1}}});
  for (int order = 0; order < 6; ++order) {
    SCOPED_TRACE(order);
    KtMatrix m;
    MatrixRotateEuler(&m, &in, &angles, order);
    ExpectMatrixNear(m, Mul(in, EulerByHand(angles, order)), kEps, "MatrixRotateEuler");

    const KtMatrix identity = Identity();
    MatrixRotateEuler(&m, &identity, &angles, order);
    KtQuaternion q;
    EulerToQuaternion(&q, &angles, order);
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, kEps);
    KtMatrix from_q;
    QuaternionToMatrix(&from_q, &q);
    ExpectMatrixNear(from_q, m, kEps, "EulerToQuaternion");
  }
}

// Axis of each order's middle angle, the one taken from an arcsine.
constexpr int kMiddleAxis[6] = {1, 2, 0, 2, 0, 1};

TEST(EngineMath, MatrixToEulerReturnsTheAngles) {
  const float sets[][3] = {
      {0.3f, -0.7f, 1.1f},   {-1.2f, 0.4f, -1.45f}, {1.45f, 1.3f, 0.05f}, {0, 0, 0},
      {-0.01f, -1.4f, 0.9f}, {2.9f, -2.5f, 3.0f},  // wide outer angles; the middle one is replaced below
  };
  for (int order = 0; order < 6; ++order) {
    for (const auto& set : sets) {
      float a[3] = {set[0], set[1], set[2]};
      // The arcsine only gives the middle angle within +-90 degrees.
      if (std::fabs(a[kMiddleAxis[order]]) >= kPi / 2) a[kMiddleAxis[order]] = 0.6f;
      const KtVector angles{a[0], a[1], a[2], 0};
      SCOPED_TRACE(testing::Message() << "order " << order << " angles " << a[0] << " " << a[1] << " " << a[2]);
      const KtMatrix identity = Identity();
      KtMatrix m;
      MatrixRotateEuler(&m, &identity, &angles, order);
      KtVector back{9, 9, 9, 9};
      MatrixToEuler(&back, &m, order);
      EngineMathExpectVectorNear(back, angles, 1e-4f);
    }
  }
}

// At +-90 degrees about the middle axis the angles are not unique; the matrix is.
TEST(EngineMath, MatrixToEulerAtGimbalLockRebuildsTheMatrix) {
  for (int order = 0; order < 6; ++order) {
    for (float sign : {1.0f, -1.0f}) {
      SCOPED_TRACE(testing::Message() << "order " << order << " sign " << sign);
      float a[3] = {0.4f, -0.9f, 0.25f};
      a[kMiddleAxis[order]] = sign * kPi / 2;
      const KtVector angles{a[0], a[1], a[2], 0};
      const KtMatrix identity = Identity();
      KtMatrix m, rebuilt;
      MatrixRotateEuler(&m, &identity, &angles, order);
      KtVector back;
      MatrixToEuler(&back, &m, order);
      MatrixRotateEuler(&rebuilt, &identity, &back, order);
      ExpectMatrixNear(rebuilt, m, 1e-4f, "rebuilt");
    }
  }
}

TEST(EngineMath, UnknownOrderLeavesOutputsAlone) {
  const KtVector angles{0.3f, 0.2f, 0.1f, 0};
  const KtMatrix identity = Identity();
  for (int order : {-1, 6, 100}) {
    KtMatrix m{{{7, 7, 7, 7}, {7, 7, 7, 7}, {7, 7, 7, 7}, {7, 7, 7, 7}}};
    MatrixRotateEuler(&m, &identity, &angles, order);
    EXPECT_EQ(m.m[1][2], 7.0f);
    KtQuaternion q{7, 7, 7, 7};
    EulerToQuaternion(&q, &angles, order);
    EngineMathExpectVectorNear(q, KtQuaternion{7, 7, 7, 7}, 0.0f);
    KtVector e{7, 7, 7, 7};
    MatrixToEuler(&e, &identity, order);
    EngineMathExpectVectorNear(e, KtVector{7, 7, 7, 0}, 0.0f);
  }
}

TEST(EngineMath, QuaternionProductAppliesTheRightFactorFirst) {
  KtQuaternion a, b, ab;
  QuaternionFromAxisAngle(&a, 1, 2, 3, 0.8f);
  QuaternionFromAxisAngle(&b, -2, 0.5f, 1, 1.9f);
  QuaternionMultiply(&ab, &a, &b);
  KtMatrix ma, mb, mab;
  QuaternionToMatrix(&ma, &a);
  QuaternionToMatrix(&mb, &b);
  QuaternionToMatrix(&mab, &ab);
  ExpectMatrixNear(mab, Mul(mb, ma), kEps, "M(a b) = M(b) M(a)");

  KtQuaternion aliased = a;
  QuaternionMultiply(&aliased, &aliased, &b);
  EngineMathExpectVectorNear(aliased, ab, 0.0f, "out aliases a");
}

TEST(EngineMath, QuaternionTransformVectorMatchesTheMatrix) {
  KtQuaternion q;
  QuaternionFromAxisAngle(&q, 0, 1, 0, kPi / 2);
  const KtVector x{1, 0, 0, 0};
  KtVector out;
  QuaternionTransformVector(&out, &x, &q);
  EngineMathExpectVectorNear(out, KtVector{0, 0, -1, 0}, 1e-6f, "+x about +y");

  QuaternionFromAxisAngle(&q, 0.3f, -1, 0.6f, 2.2f);
  KtMatrix m;
  QuaternionToMatrix(&m, &q);
  const KtVector v{1.5f, -2, 0.25f, 3};
  QuaternionTransformVector(&out, &v, &q);
  KtVector expected = Transform(KtVector{v.x, v.y, v.z, 0}, m);
  expected.w = v.w;
  EngineMathExpectVectorNear(out, expected, kEps, "v x M(q), w kept");
}

TEST(EngineMath, QuaternionFromAxisAngle) {
  struct Case {
    float x, y, z, angle;
    KtQuaternion expected;
  };
  const float h = std::sqrt(0.5f);
  const Case cases[] = {
      {0, 0, 1e-7f, 1.0f, {0, 0, 0, 1}},  // too short an axis
      {0, 0, 0, 1.0f, {0, 0, 0, 1}},      // no axis
      {0, 2, 0, kPi / 2, {0, h, 0, h}},   // the axis need not be unit length
      {3, 0, 0, kPi, {1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    KtQuaternion q{9, 9, 9, 9};
    QuaternionFromAxisAngle(&q, c.x, c.y, c.z, c.angle);
    EngineMathExpectVectorNear(q, c.expected, 1e-6f);
  }
}

// About each unit axis it is that axis's rotation; about a tilted axis it
// leaves the axis where it is and agrees with the quaternion of the same turn.
TEST(EngineMath, AxisAngleRotationByRows) {
  const float a = 0.7f, s = std::sin(a), c = std::cos(a);
  const KtVector units[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  for (int axis = 0; axis < 3; ++axis) {
    KtMatrix r;
    AxisAngleRotation(&r, &units[axis], s, c);
    ExpectMatrixNear(r, AxisMatrix(axis, a), 1e-6f, "unit axis");
  }
  KtVector k{1, 2, 2, 0};
  Vec3Normalize(&k, &k);
  KtMatrix r;
  AxisAngleRotation(&r, &k, s, c);
  EngineMathExpectVectorNear(Transform(k, r), k, 1e-6f, "the axis stays");
  KtQuaternion q;
  QuaternionFromAxisAngle(&q, k.x, k.y, k.z, a);
  KtMatrix m;
  QuaternionToMatrix(&m, &q);
  ExpectMatrixNear(r, m, 1e-6f, "the quaternion's matrix");
}

TEST(EngineMath, QuaternionFromMatrixRoundTripsEveryBranch) {
  struct Case {
    const char* branch;
    float x, y, z, angle;
  };
  const Case cases[] = {
      {"trace", 0.2f, 1, -0.4f, 1.0f},
      {"x largest", 1, 0, 0, kPi},
      {"y largest", 0, 1, 0, kPi},
      {"z largest", 0, 0, 1, kPi},
      {"x largest, tilted", 1, 0.2f, -0.1f, 3.0f},
      {"y largest, tilted", 0.1f, -1, 0.3f, 2.8f},
      {"z largest, tilted", -0.2f, 0.1f, 1, 2.9f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.branch);
    KtQuaternion q, back;
    QuaternionFromAxisAngle(&q, c.x, c.y, c.z, c.angle);
    KtMatrix m, rebuilt;
    QuaternionToMatrix(&m, &q);
    QuaternionFromMatrix(&back, &m);
    // q and -q are the same rotation.
    const float sign = (q.x * back.x + q.y * back.y + q.z * back.z + q.w * back.w) < 0 ? -1.0f : 1.0f;
    EngineMathExpectVectorNear(KtQuaternion{sign * back.x, sign * back.y, sign * back.z, sign * back.w}, q, 1e-5f);
    QuaternionToMatrix(&rebuilt, &back);
    ExpectMatrixNear(rebuilt, m, 1e-5f, "rebuilt");
  }
}

TEST(EngineMath, Vec3NormalizeKeepsW) {
  KtVector out;
  const KtVector zero{0, 0, 0, 5};
  EXPECT_FALSE(Vec3Normalize(&out, &zero));
  EngineMathExpectVectorNear(out, KtVector{0, 0, 0, 5}, 0.0f);

  const KtVector v{3, 0, -4, 7};
  EXPECT_TRUE(Vec3Normalize(&out, &v));
  EngineMathExpectVectorNear(out, KtVector{0.6f, 0, -0.8f, 7}, 1e-7f);
}

TEST(EngineMath, DirectionToAngles) {
  struct Case {
    KtVector direction;
    bool ok;
    KtVector expected;  // (pitch, yaw, 0, 0)
  };
  const Case cases[] = {
      {{0, 0, 1, 9}, true, {0, 0, 0, 0}},
      {{1, 0, 0, 0}, true, {0, kPi / 2, 0, 0}},
      {{0, 1, 0, 0}, true, {-kPi / 2, 0, 0, 0}},
      {{0, -3, 0, 0}, true, {kPi / 2, 0, 0, 0}},
      {{0, 0, -2, 0}, true, {0, kPi, 0, 0}},
      {{1, 1, 1, 0}, true, {-std::atan2(1.0f, std::sqrt(2.0f)), kPi / 4, 0, 0}},
      {{0, 0, 0, 3}, false, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    KtVector out{9, 9, 9, 9};
    EXPECT_EQ(DirectionToAngles(&out, &c.direction), c.ok);
    EngineMathExpectVectorNear(out, c.expected, 1e-6f);
  }
}

TEST(EngineMath, HermiteInterpolate) {
  struct Case {
    float p0, m0, p1, m1, t, expected;
  };
  const Case cases[] = {
      {2, 5, -3, 7, 0, 2},         {2, 5, -3, 7, 1, -3},
      {0, 0, 1, 0, 0.5f, 0.5f},    {0, 1, 0, 0, 0.5f, 0.125f},  // the start tangent's basis at the middle
      {0, 0, 0, 1, 0.5f, -0.125f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(HermiteInterpolate(c.p0, c.m0, c.p1, c.m1, c.t), c.expected);
}

TEST(EngineMath, PerspectiveMapsNearAndFarToZeroAndOne) {
  KtMatrix m;
  MatrixPerspectiveFov(&m, 90.0f, 1.0f, 1.0f, 0.5f, 100.0f);
  EXPECT_NEAR(m.m[0][0], 1.0f, 1e-6f);
  EXPECT_NEAR(m.m[1][1], 1.0f, 1e-6f);
  EXPECT_EQ(m.m[2][3], 1.0f);
  EXPECT_EQ(m.m[3][3], 0.0f);

  MatrixPerspectiveFov(&m, 60.0f, 16.0f / 9.0f, 1.0f, 0.5f, 100.0f);
  const float c = 1.0f / std::tan(kPi / 6);
  EXPECT_NEAR(m.m[0][0], c * 9.0f / 16.0f, 1e-5f);
  EXPECT_NEAR(m.m[1][1], c, 1e-5f);
  for (float z : {0.5f, 100.0f}) {
    const KtVector p = Transform(KtVector{0, 0, z, 1}, m);
    EXPECT_NEAR(p.z / p.w, z == 0.5f ? 0.0f : 1.0f, 1e-6f);
  }
}

TEST(EngineMath, LookAtPutsTheEyeAtTheOriginLookingDownZ) {
  const KtVector eye{3, 2, -5, 1};
  const KtVector target{-1, 4, 2, 1};
  const KtVector up{0, 1, 0, 0};
  KtMatrix m;
  MatrixLookAt(&m, &eye, &target, &up);

  EngineMathExpectVectorNear(Transform(eye, m), KtVector{0, 0, 0, 1}, 1e-5f, "eye");
  const float d = std::sqrt(16.0f + 4.0f + 49.0f);
  EngineMathExpectVectorNear(Transform(target, m), KtVector{0, 0, d, 1}, 1e-5f, "target");
  // Up stays in the upper half of the view; the basis is orthonormal and left-handed.
  EXPECT_GT(Transform(up, m).y, 0.0f);
  const KtVector r{m.m[0][0], m.m[1][0], m.m[2][0], 0}, u{m.m[0][1], m.m[1][1], m.m[2][1], 0},
      f{m.m[0][2], m.m[1][2], m.m[2][2], 0};
  EXPECT_NEAR(r.y * u.z - r.z * u.y, f.x, 1e-5f);
  EXPECT_NEAR(r.z * u.x - r.x * u.z, f.y, 1e-5f);
  EXPECT_NEAR(r.x * u.y - r.y * u.x, f.z, 1e-5f);

  // Looking straight along up leaves no side vector, but nothing turns into NaN.
  const KtVector above{3, 9, -5, 1};
  MatrixLookAt(&m, &eye, &above, &up);
  for (int i = 0; i < 16; ++i) EXPECT_FALSE(std::isnan(m.m[i / 4][i % 4])) << i;
}

TEST(EngineMath, SinCosTableWritesCountPlusOneEntries) {
  float sine[8], cosine[8];
  for (int i = 0; i < 8; ++i) sine[i] = cosine[i] = -99.0f;
  SinCosTable(sine, cosine, 0.0f, kPi, 6, 1.0f);
  for (int i = 0; i <= 6; ++i) {
    EXPECT_NEAR(sine[i], std::sin(kPi * i / 6), 1e-6f) << i;
    EXPECT_NEAR(cosine[i], std::cos(kPi * i / 6), 1e-6f) << i;
  }
  EXPECT_EQ(sine[7], -99.0f);
  EXPECT_EQ(cosine[7], -99.0f);

  SinCosTable(sine, cosine, -1.0f, 2.0f, 5, 3.0f);
  for (int i = 0; i <= 5; ++i) {
    const float angle = -1.0f + 0.6f * i;
    EXPECT_NEAR(sine[i], 3.0f * std::sin(angle), 1e-5f) << i;
    EXPECT_NEAR(cosine[i], 3.0f * std::cos(angle), 1e-5f) << i;
  }
}

}  // namespace

}  // namespace engine_math_test
