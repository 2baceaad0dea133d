#include "kernel/matrix_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "support/matrix_reference.h"

namespace {

using q7test::Mul;
using q7test::Identity;

KtMatrix Translation(float x, float y, float z) {
  return KtMatrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, y, z, 1}}};
}

// A rotation about an arbitrary axis followed by a translation: rigid.
KtMatrix Rigid() {
  const float c = std::cos(0.7f), s = std::sin(0.7f);
  const KtMatrix z{{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  const float c2 = std::cos(-1.2f), s2 = std::sin(-1.2f);
  const KtMatrix x{{{1, 0, 0, 0}, {0, c2, s2, 0}, {0, -s2, c2, 0}, {0, 0, 0, 1}}};
  return Mul(Mul(z, x), Translation(4, -2, 9));
}

void ExpectNear(const KtMatrix& a, const KtMatrix& b, float eps, const char* what) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], eps) << what << " [" << r << "][" << c << "]";
}

}  // namespace

TEST(MatrixInverse, InvertsEachKindOfMatrix) {
  const KtMatrix scaled_rigid = Mul(KtMatrix{{{2, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 3, 0}, {0, 0, 0, 1}}}, Rigid());
  // A perspective projection (fourth column (0, 0, 1, 0)): the full 4x4 path.
  const KtMatrix projection{{{1.7320508f, 0, 0, 0}, {0, 3.0792014f, 0, 0}, {0, 0, 1.0000015f, 1}, {0, 0, -0.1f, 0}}};
  const KtMatrix dense{{{2, 1, 0, 3}, {-1, 4, 2, 0}, {0, 1, 5, 1}, {3, 0, -2, 6}}};
  struct Case {
    const char* name;
    KtMatrix in;
    bool general;
  };
  const Case cases[] = {
      {"rigid, general", Rigid(), true},
      {"rigid, rigid path", Rigid(), false},
      {"scaled affine", scaled_rigid, true},
      {"projection", projection, true},
      {"dense", dense, true},
      {"view x projection", Mul(Rigid(), projection), true},
  };
  for (const Case& c : cases) {
    KtMatrix inverse;
    EXPECT_TRUE(MatrixInverse(&inverse, &c.in, c.general)) << c.name;
    ExpectNear(Mul(c.in, inverse), Identity(), 2e-5f, c.name);
    ExpectNear(Mul(inverse, c.in), Identity(), 2e-5f, c.name);
  }
}

TEST(MatrixInverse, TranslationAndPathChoice) {
  for (bool general : {true, false}) {
    KtMatrix inverse;
    const KtMatrix t = Translation(1, 2, 3);
    ASSERT_TRUE(MatrixInverse(&inverse, &t, general));
    ExpectNear(inverse, Translation(-1, -2, -3), 0.0f, general ? "general" : "rigid");
  }
  // [3][3] within 1e-5 of 1 counts as affine: the result's [3][3] is 1 exactly
  // and the translation is undone as if the element were 1.
  KtMatrix almost = Translation(1, 2, 3);
  almost.m[3][3] = 1.000001f;
  KtMatrix inverse;
  ASSERT_TRUE(MatrixInverse(&inverse, &almost, true));
  ExpectNear(inverse, Translation(-1, -2, -3), 0.0f, "affine path");
  // 1.0001 takes the full path, which honours the element.
  almost.m[3][3] = 1.0001f;
  ASSERT_TRUE(MatrixInverse(&inverse, &almost, true));
  EXPECT_NEAR(inverse.m[3][3], 1.0f / 1.0001f, 1e-7f);
  EXPECT_NEAR(inverse.m[3][0], -1.0f / 1.0001f, 1e-6f);
  // In place.
  KtMatrix self = Translation(5, 6, 7);
  ASSERT_TRUE(MatrixInverse(&self, &self, true));
  ExpectNear(self, Translation(-5, -6, -7), 0.0f, "in place");
}

TEST(MatrixInverse, SingularGivesTheIdentityAndFalse) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    KtMatrix in;
  };
  const Case cases[] = {
      {"zero", KtMatrix{}},
      {"flattened axis (affine)", KtMatrix{{{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}, {4, 5, 6, 1}}}},
      {"two equal rows (full)", KtMatrix{{{1, 2, 3, 4}, {5, 6, 7, 8}, {1, 2, 3, 4}, {0, 1, 0, 2}}}},
      {"dependent rows up to rounding", KtMatrix{{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}}},
      {"projection with near = far", KtMatrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}}}},
      {"inverse too large for floats", KtMatrix{{{1e-39f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}},
      {"NaN element", KtMatrix{{{1, 0, 0, 0}, {0, nan, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}},
  };
  for (const Case& c : cases) {
    KtMatrix out = Translation(9, 9, 9);
    EXPECT_FALSE(MatrixInverse(&out, &c.in, true)) << c.name;
    ExpectNear(out, Identity(), 0.0f, c.name);
  }
}

TEST(MatrixFunctions, ProductTransposeAndRowVector) {
  const KtMatrix scale{{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 1}}};
  KtMatrix m;
  // Translate first, then scale: the translation is scaled too.
  const KtMatrix t = Translation(1, 1, 1);
  MatrixMultiply(&m, &t, &scale);
  KtVector p{1, 2, 3, 1};
  Vec4Transform(&p, &p, &m);
  EXPECT_EQ(p.x, 4.0f);
  EXPECT_EQ(p.y, 9.0f);
  EXPECT_EQ(p.z, 16.0f);
  EXPECT_EQ(p.w, 1.0f);
  MatrixMultiply(&m, &m, &m);  // aliasing both inputs
  ExpectNear(m, Mul(Mul(t, scale), Mul(t, scale)), 0.0f, "aliased product");

  KtMatrix a{{{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}, {12, 13, 14, 15}}};
  MatrixTranspose(&a, &a);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(a.m[r][c], float(c * 4 + r));
}

TEST(MatrixFunctions, DiffersComparesAsFloats) {
  KtMatrix a = Rigid();
  KtMatrix b = a;
  EXPECT_EQ(Matrix4x4Differs(&a, &b), 0);
  a.m[0][3] = 0.0f;
  b.m[0][3] = -0.0f;
  EXPECT_EQ(Matrix4x4Differs(&a, &b), 0);
  b.m[2][1] += 1e-6f;
  EXPECT_EQ(Matrix4x4Differs(&a, &b), 1);
  b = a;
  a.m[3][3] = b.m[3][3] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(Matrix4x4Differs(&a, &b), 1);

  const KtVector u{1, 0.0f, 3, 4}, v{1, -0.0f, 3, 4}, w{1, 0, 3, 5};
  EXPECT_EQ(Float4Differs(&u, &v), 0);
  EXPECT_EQ(Float4Differs(&u, &w), 1);
}

TEST(MatrixFunctions, Float4Helpers) {
  KtVector v{1, -2, 3, 4};
  Vec3Negate(&v, &v);
  EXPECT_EQ(v.x, -1.0f);
  EXPECT_EQ(v.y, 2.0f);
  EXPECT_EQ(v.z, -3.0f);
  EXPECT_EQ(v.w, 4.0f);

  const KtVector a{1, 2, 3, 4}, b{5, 6, -7, 8};
  const uint32_t mask[4] = {0, 0xFFFFFFFFu, 0x80000000u, 0};
  KtVector s;
  Float4Select(&s, &a, &b, mask);
  EXPECT_EQ(s.x, 1.0f);
  EXPECT_EQ(s.y, 6.0f);
  EXPECT_EQ(s.z, -3.0f);  // only the sign bit taken from -7
  EXPECT_EQ(s.w, 4.0f);

  const int32_t lanes[4] = {7, 0, 5, 2};
  KtVector g = a;
  Float4Gather(&g, &g, &b, lanes);
  EXPECT_EQ(g.x, 8.0f);
  EXPECT_EQ(g.y, 1.0f);
  EXPECT_EQ(g.z, 6.0f);
  EXPECT_EQ(g.w, 3.0f);

  EXPECT_EQ(FloatSqrt(9.0f), 3.0f);
  EXPECT_EQ(FloatSqrt(0.0f), 0.0f);
  EXPECT_EQ(FloatSqrt(-4.0f), 0.0f);
  EXPECT_EQ(FloatSqrt(std::numeric_limits<float>::quiet_NaN()), 0.0f);
  EXPECT_EQ(FloatFloor(-1.5f), -2.0f);
}
