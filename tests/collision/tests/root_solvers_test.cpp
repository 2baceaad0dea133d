// The polynomial root solvers: tables of quadratics, cubics and quartics with
// known roots (double and merged roots, no real roots, leading coefficients
// below the threshold), the quartic's degenerate resolvent, random quartics
// built from their roots, and the cubic polisher.
#include "collision/tests/root_solvers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace root_solvers_test_cases {

void ExpectRoots(const char* what, int32_t count, const float* roots, const std::vector<float>& expect) {
  ASSERT_EQ(count, static_cast<int32_t>(expect.size())) << what;
  for (size_t i = 0; i < expect.size(); ++i) EXPECT_NEAR(roots[i], expect[i], 2e-4f) << what << " root " << i;
}

TEST(RootSolvers, QuadraticTable) {
  struct Case {
    const char* what;
    float a, b, c;
    std::vector<float> expect;
  };
  const Case cases[] = {
      {"two roots, ascending for a > 0", 1, -3, 2, {1, 2}},
      {"two roots, descending for a < 0", -1, 3, -2, {2, 1}},
      {"double root", 1, 2, 1, {-1}},
      {"no real root", 1, 0, 1, {}},
      {"linear", 0, 2, -4, {2}},
      {"0 = 0", 0, 0, 0, {0}},
      {"0 = 1", 0, 0, 1, {}},
  };
  for (const Case& k : cases) {
    float roots[2] = {99, 99};
    ExpectRoots(k.what, SolveQuadratic(roots, k.a, k.b, k.c), roots, k.expect);
    if (k.expect.size() < 2) {
      EXPECT_EQ(roots[1], 99.0f) << k.what << ": an entry past the count is left alone";
    }
  }
}

TEST(RootSolvers, CubicTable) {
  struct Case {
    const char* what;
    float a, b, c, d;
    std::vector<float> expect;
  };
  const Case cases[] = {
      {"three roots", 1, -6, 11, -6, {1, 2, 3}},
      {"scaled", 2, -12, 22, -12, {1, 2, 3}},
      {"a double root gives only the simple one", 1, 0, -3, 2, {-2}},
      {"one real root", 1, 0, 0, -1, {1}},
      {"leading coefficient below 1e-5: the quadratic", 0, 1, -3, 2, {1, 2}},
  };
  for (const Case& k : cases) {
    float roots[3];
    ExpectRoots(k.what, SolveCubic(roots, k.a, k.b, k.c, k.d), roots, k.expect);
  }
}

TEST(RootSolvers, QuarticTable) {
  struct Case {
    const char* what;
    double a, b, c, d, e;
    std::vector<float> expect;
  };
  const Case cases[] = {
      {"four roots", 1, -10, 35, -50, 24, {1, 2, 3, 4}},
      {"biquadratic", 1, 0, -5, 0, 4, {-2, -1, 1, 2}},
      {"biquadratic scaled", 2, 0, -10, 0, 8, {-2, -1, 1, 2}},
      {"a double root merged", 1, -7, 17, -17, 6, {1, 2, 3}},
      {"a fourfold root", 1, -4, 6, -4, 1, {1}},
      {"x^4", 1, 0, 0, 0, 0, {0}},
      {"two real, two complex", 1, -3, 3, -3, 2, {1, 2}},
      {"no real root", 1, 0, 2, 0, 1, {}},
      {"x^4 - 1", 1, 0, 0, 0, -1, {-1, 1}},
      {"x^4 + x^2 - 2", 1, 0, 1, 0, -2, {-1, 1}},
      {"leading 1e-6: the cubic", 1e-6, 1, -6, 11, -6, {1, 2, 3}},
  };
  for (const Case& k : cases) {
    float roots[4];
    ExpectRoots(k.what, SolveQuartic(roots, k.a, k.b, k.c, k.d, k.e), roots, k.expect);
  }
}

// q is not 0 but so small that the resolvent's root rounds to 0: the factors
// would divide by 0, so those candidates are dropped rather than turned into
// infinite or NaN roots.
TEST(RootSolvers, QuarticZeroResolventRootDropsCandidates) {
  float roots[4] = {7, 7, 7, 7};
  const int32_t count = SolveQuartic(roots, 1, 0, 0, 1e-30, 0);
  ASSERT_GE(count, 0);
  ASSERT_LE(count, 4);
  for (int32_t i = 0; i < count; ++i) EXPECT_TRUE(std::isfinite(roots[i])) << i;
  for (int32_t i = count; i < 4; ++i) EXPECT_EQ(roots[i], 7.0f);
}

TEST(RootSolvers, QuarticRandomRootsFound) {
  std::mt19937 rng(83);
  std::uniform_real_distribution<float> pick(-4.0f, 4.0f);
  for (int n = 0; n < 200; ++n) {
    std::vector<double> r(4);
    for (double& v : r) v = pick(rng);
    std::sort(r.begin(), r.end());
    bool close = false;
    for (int i = 0; i + 1 < 4; ++i) close = close || r[i + 1] - r[i] < 0.05;
    if (close) continue;  // near-double roots are the merge table's business
    // (x - r0)(x - r1)(x - r2)(x - r3), scaled.
    const double s = 0.5 + (n % 5);
    const double e1 = r[0] + r[1] + r[2] + r[3];
    const double e2 = r[0] * r[1] + r[0] * r[2] + r[0] * r[3] + r[1] * r[2] + r[1] * r[3] + r[2] * r[3];
    const double e3 = r[0] * r[1] * r[2] + r[0] * r[1] * r[3] + r[0] * r[2] * r[3] + r[1] * r[2] * r[3];
    const double e4 = r[0] * r[1] * r[2] * r[3];
    float roots[4];
    ASSERT_EQ(SolveQuartic(roots, s, -s * e1, s * e2, -s * e3, s * e4), 4) << n;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(roots[i], r[i], 2e-3) << n << " root " << i;
  }
}

TEST(RootSolvers, CubicRandomRootsFound) {
  std::mt19937 rng(383);
  std::uniform_real_distribution<float> pick(-4.0f, 4.0f);
  for (int n = 0; n < 200; ++n) {
    float r[3] = {pick(rng), pick(rng), pick(rng)};
    std::sort(r, r + 3);
    if (r[1] - r[0] < 0.05f || r[2] - r[1] < 0.05f) continue;
    const float s = (n % 2 == 0 ? 1.0f : -1.0f) * (0.5f + static_cast<float>(n % 4));
    float roots[3];
    ASSERT_EQ(SolveCubic(roots, s, -s * (r[0] + r[1] + r[2]), s * (r[0] * r[1] + r[0] * r[2] + r[1] * r[2]),
                         -s * r[0] * r[1] * r[2]),
              3)
        << n;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(roots[i], r[i], 2e-3f) << n << " root " << i;
  }
}

TEST(RootSolvers, PolishCubicRoot) {
  float root = 0.0f;
  EXPECT_EQ(PolishCubicRoot(&root, 0.5f, 1, -6, 11, -6, 10), 1);
  EXPECT_NEAR(root, 1.0f, 1e-5f);
  root = 42.0f;
  EXPECT_EQ(PolishCubicRoot(&root, 0.5f, 1, -6, 11, -6, 0), 0) << "no steps allowed";
  EXPECT_EQ(PolishCubicRoot(&root, 0.5f, 1, 0, 1, 1, 1), 0) << "one step does not get there";
  EXPECT_EQ(root, 42.0f) << "nothing written";
}

}  // namespace root_solvers_test_cases
