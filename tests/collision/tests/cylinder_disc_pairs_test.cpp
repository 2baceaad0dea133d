// Disc and cylinder pairs: disc pairs (crossing, missed by the line, chords
// just touching, parallel and coplanar), the side of a cylinder against a
// disc in any orientation (normals on either side of the x axis), cylinders
// against discs and cylinder pairs, and random pairs against sampled
// references.
#include "collision/tests/cylinder_disc_pairs.h"

#include <gtest/gtest.h>

#include <random>

#include "collision_points.h"
#include "cylinder_disc_reference.h"

namespace cylinder_disc_pairs_cases {

using collision_points::P;
using collision_points::V;
namespace ref = cylinder_disc_reference;

TEST(CylinderDiscPairs, DiscPairs) {
  struct Case {
    const char* what;
    KtDisc a, b;
    int32_t expect;
  } cases[] = {
      {"crossing at the origin", {P(0, 0, 0), 1, V(1, 0, 0)}, {P(0, 0, 0), 1, V(0, 1, 0)}, 1},
      {"the line misses the second", {P(0, 0, 0), 1, V(1, 0, 0)}, {P(2.5f, 0, 0), 1, V(0, 1, 0)}, 0},
      {"chords just touching", {P(0, 0, 0), 1, V(1, 0, 0)}, {P(0, 0, 2), 1, V(0, 1, 0)}, 1},
      {"chords apart", {P(0, 0, 0), 1, V(1, 0, 0)}, {P(0, 0, 2.1f), 1, V(0, 1, 0)}, 0},
      {"coplanar, overlapping", {P(0, 1, 0), 1, V(0, 1, 0)}, {P(1.5f, 1, 0), 1, V(0, 1, 0)}, 1},
      {"coplanar, facing the other way", {P(0, 1, 0), 1, V(0, 1, 0)}, {P(1.5f, 1, 0), 1, V(0, -1, 0)}, 1},
      {"coplanar, apart", {P(0, 1, 0), 1, V(0, 1, 0)}, {P(2.5f, 1, 0), 1, V(0, 1, 0)}, 0},
      {"parallel, in two planes", {P(0, 1, 0), 1, V(0, 1, 0)}, {P(0.5f, 1.5f, 0), 1, V(0, 1, 0)}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DiscDiscOverlap(c.a, c.b), c.expect) << c.what;
    EXPECT_EQ(DiscDiscOverlap(c.b, c.a), c.expect) << c.what << ", swapped";
  }
}

// The disc's frame turns its normal onto x from either side: the same scene
// seen with the normal flipped, and turned about each axis, answers alike.
TEST(CylinderDiscPairs, SideAgainstDiscsOfEveryNormal) {
  // Along the normal: through the disc, or beside it (the section circle
  // reaching the disc or not).
  const KtDisc ground{P(0, 0, 0), 1, V(0, 1, 0)};
  EXPECT_EQ(CylinderSideDiscOverlap(KtCylinder{P(0.3f, -1, 0), P(0.3f, 1, 0), 0.1f}, ground), 1);
  EXPECT_EQ(CylinderSideDiscOverlap(KtCylinder{P(3, -1, 0), P(3, 1, 0), 0.1f}, ground), 0);
  EXPECT_EQ(CylinderSideDiscOverlap(KtCylinder{P(3, -1, 0), P(3, 1, 0), 1.5f}, ground), 0);
  EXPECT_EQ(CylinderSideDiscOverlap(KtCylinder{P(3, -1, 0), P(3, 1, 0), 2.1f}, ground), 1);
  EXPECT_EQ(CylinderSideDiscOverlap(KtCylinder{P(0.3f, 0.5f, 0), P(0.3f, 2, 0), 0.1f}, ground), 0) << "above";
  // A tilted cylinder whose side crosses the rim at x = 1, and one clear of
  // it, under disc normals turned every way (both signs of n.x).
  const float c = 0.70710678f;
  const KtVector normals[] = {V(1, 0, 0), V(-1, 0, 0), V(0, 1, 0),   V(0, -1, 0),           V(0, 0, 1),
                              V(c, c, 0), V(-c, c, 0), V(-c, 0, -c), V(-0.6f, 0.48f, 0.64f)};
  for (const KtVector& n : normals) {
    // A frame (n, e1, e2) for the disc; the scene is written in it.
    ref::D3 e1, e2;
    ref::Perpendiculars(ref::Of(n), &e1, &e2);
    const auto at = [&](float along, float x, float y) {
      const ref::D3 p = ref::Of(n) * along + e1 * x + e2 * y;
      return P(float(p.x), float(p.y), float(p.z));
    };
    const KtDisc disc{P(0, 0, 0), 1, n};
    EXPECT_EQ(CylinderSideDiscOverlap(KtCylinder{at(-1, 1, -1), at(1, 1, 1), 0.3f}, disc), 1) << n.x << " " << n.y;
    EXPECT_EQ(CylinderSideDiscOverlap(KtCylinder{at(-1, 1.6f, -1), at(1, 1.6f, 1), 0.3f}, disc), 0) << n.x;
    EXPECT_EQ(CylinderDiscOverlap(KtCylinder{at(-1, 0.2f, -1), at(1, 0.2f, 1), 0.3f}, disc), 1) << n.x;
  }
}

TEST(CylinderDiscPairs, CylindersAgainstDiscs) {
  const KtDisc ground{P(0, 0, 0), 1, V(0, 1, 0)};
  struct Case {
    const char* what;
    KtCylinder cylinder;
    int32_t expect;
  } cases[] = {
      {"standing through the middle", {P(0, -1, 0), P(0, 1, 0), 0.2f}, 1},
      {"standing on the disc", {P(0.5f, 0, 0), P(0.5f, 1, 0), 0.2f}, 1},
      {"standing beside, reaching in", {P(1.5f, -1, 0), P(1.5f, 1, 0), 1}, 1},
      {"standing beside, clear", {P(2.5f, -1, 0), P(2.5f, 1, 0), 1}, 0},
      {"a thin slanted rod through the middle", {P(-1, -1, 0.3f), P(1, 1, 0.3f), 0.05f}, 1},
      {"a wide drum holding the disc", {P(0, -1, 0), P(0, 1, 0), 5}, 1},
      {"a wide slanted drum holding the disc", {P(-1, -1, 0), P(1, 1, 0), 4}, 1},
      {"lying above", {P(-3, 0.5f, 0), P(3, 0.5f, 0), 0.4f}, 0},
      {"lying across, its side dipping in", {P(-3, 0.3f, 0), P(3, 0.3f, 0), 0.4f}, 1},
      {"an end disc crossing it from above", {P(0, 0.5f, 0), P(0, 2, 0.01f), 0.6f}, 0},
      {"an end disc cut by its plane", {P(0, 0.1f, 0), P(2, 1, 0), 0.6f}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(CylinderDiscOverlap(c.cylinder, ground), c.expect) << c.what;
}

TEST(CylinderDiscPairs, CylinderPairs) {
  struct Case {
    const char* what;
    KtCylinder a, b;
    int32_t expect;
  } cases[] = {
      {"crossing axes", {P(-2, 0, 0), P(2, 0, 0), 0.5f}, {P(0, -2, 0.6f), P(0, 2, 0.6f), 0.5f}, 1},
      {"crossing axes too far apart", {P(-2, 0, 0), P(2, 0, 0), 0.5f}, {P(0, -2, 1.1f), P(0, 2, 1.1f), 0.5f}, 0},
      {"end to end with a gap", {P(0, 0, 0), P(0, 1, 0), 0.5f}, {P(0, 1.2f, 0), P(0, 2, 0), 0.5f}, 0},
      {"end to end, overlapping", {P(0, 0, 0), P(0, 1, 0), 0.5f}, {P(0, 0.8f, 0), P(0, 2, 0), 0.5f}, 1},
      {"side by side", {P(0, 0, 0), P(0, 2, 0), 0.5f}, {P(0.9f, 1, 0), P(0.9f, 3, 0), 0.5f}, 1},
      {"side by side, apart", {P(0, 0, 0), P(0, 2, 0), 0.5f}, {P(1.1f, 1, 0), P(1.1f, 3, 0), 0.5f}, 0},
      {"stacked, offset, end discs overlapping",
       {P(0, 0, 0), P(0, 1, 0), 0.5f},
       {P(0.8f, 1, 0), P(0.8f, 2, 0), 0.5f},
       1},
      {"a rod through an end disc", {P(0, 0, 0), P(0, 1, 0), 1}, {P(-2, 0.8f, 0.2f), P(2, 1.2f, 0.2f), 0.05f}, 1},
      {"a rod beyond the end's rim", {P(0, 0, 0), P(0, 1, 0), 1}, {P(1.2f, 1.05f, -2), P(1.2f, 1.05f, 2), 0.1f}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CylinderCylinderOverlap(c.a, c.b), c.expect) << c.what;
    EXPECT_EQ(CylinderCylinderOverlap(c.b, c.a), c.expect) << c.what << ", swapped";
  }
}

// Discs sampled against cylinders and cylinders against cylinders, both
// sides decided; disc pairs with a gap must answer 0.
TEST(CylinderDiscPairs, RandomPairsAgreeWithSampledReferences) {
  std::mt19937 random(8545);
  const double step = 0.05, margin = 1e-3;
  int decided = 0;
  for (int n = 0; n < 150; ++n) {
    const KtCylinder a = ref::RandomCylinder(random, 1.2f), b = ref::RandomCylinder(random, 1.2f);
    const KtDisc disc = ref::RandomDisc(random, 1.2f), other = ref::RandomDisc(random, 1.2f);
    ref::Verdict with_disc{margin, step}, with_cylinder{margin, step}, discs{margin, step};
    ref::SampleDisc(disc, step, [&](const ref::D3& p) {
      with_disc.Take(ref::CylinderDepth(a, p));
      discs.Take(-ref::DiscDistance(other, p));
    });
    ref::SampleCylinder(b, step, [&](const ref::D3& p) { with_cylinder.Take(ref::CylinderDepth(a, p)); });
    if (with_disc.Expect() >= 0) {
      ++decided;
      EXPECT_EQ(CylinderDiscOverlap(a, disc), with_disc.Expect()) << n;
    }
    if (with_cylinder.Expect() >= 0) {
      ++decided;
      EXPECT_EQ(CylinderCylinderOverlap(a, b), with_cylinder.Expect()) << n;
    }
    if (discs.Expect() == 0) {
      ++decided;
      EXPECT_EQ(DiscDiscOverlap(disc, other), 0) << n;
    }
  }
  EXPECT_GT(decided, 250);
}

}  // namespace cylinder_disc_pairs_cases
