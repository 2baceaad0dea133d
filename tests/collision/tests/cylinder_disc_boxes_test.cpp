// Boxes and oriented boxes against cylinders and discs: the cases of each
// step (the axis, an edge, an end disc's rim through a face, the disc's
// separating axes), oriented boxes in their frames, and random pairs against
// sampled references.
#include "collision/tests/cylinder_disc_boxes.h"

#include <gtest/gtest.h>

#include <random>

#include "closest_points_support.h"
#include "collision_points.h"
#include "cylinder_disc_reference.h"

namespace cylinder_disc_boxes_cases {

using collision_points::P;
using collision_points::V;
namespace ref = cylinder_disc_reference;

const KtAabb kCube{P(-1, -1, -1), P(1, 1, 1)};

TEST(CylinderDiscBoxes, CylinderCases) {
  const KtAabb slab{P(-10, -10, -1), P(10, 10, 1)};
  struct Case {
    const char* what;
    const KtAabb& box;
    KtCylinder cylinder;
    int32_t expect;
  } cases[] = {
      {"cylinder inside the box", kCube, {P(-0.5f, 0, 0), P(0.5f, 0, 0), 0.2f}, 1},
      {"box inside the cylinder, off its axis", kCube, {P(-5, 3, 0), P(5, 3, 0), 5}, 1},
      {"the side reaches down to an edge", kCube, {P(0, 1.5f, 0), P(4, 1.5f, 0), 1}, 1},
      {"the side short of the box", kCube, {P(0, 2.5f, 0), P(4, 2.5f, 0), 1}, 0},
      {"a tilted end disc dips through a face", slab, {P(0, 0, 1.2f), P(2, 0, 3.2f), 1}, 1},
      {"the same end disc clear of the face", slab, {P(0, 0, 1.8f), P(2, 0, 3.8f), 1}, 0},
      {"an end disc parallel to a face, above it", kCube, {P(0, 0, 1.5f), P(0, 0, 3), 0.5f}, 0},
      {"beside a corner", kCube, {P(2, 2, -3), P(2, 2, 3), 1.3f}, 0},
      {"over a corner", kCube, {P(2, 2, -3), P(2, 2, 3), 1.5f}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(AabbCylinderOverlap(c.box, c.cylinder), c.expect) << c.what;
}

TEST(CylinderDiscBoxes, DiscCases) {
  const KtAabb big{P(-10, -10, -10), P(10, 10, 10)};
  struct Case {
    const char* what;
    const KtAabb& box;
    KtDisc disc;
    int32_t expect;
  } cases[] = {
      {"reaching x = 0.5", kCube, {P(1.5f, 0, 0), 1, V(0, 1, 0)}, 1},
      {"beyond the x faces", kCube, {P(2.5f, 0, 0), 1, V(0, 1, 0)}, 0},
      {"over the top, parallel", kCube, {P(0, 1.5f, 0), 1, V(0, 1, 0)}, 0},
      {"lying on the top", kCube, {P(0, 1, 0), 1, V(0, 1, 0)}, 1},
      {"5 along its normal in a box of half extent 10", big, {P(0, 5, 0), 1, V(0, 1, 0)}, 1},
      {"edge-on beside a face", kCube, {P(2.2f, 0, 0), 1, V(0, 0, 1)}, 0},
      {"tilted plane past a corner", kCube, {P(2, 2, 2), 1, V(0.57735f, 0.57735f, 0.57735f)}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(AabbDiscOverlap(c.box, c.disc), c.expect) << c.what;
}

TEST(CylinderDiscBoxes, OrientedBoxesAnswerInTheirFrames) {
  // A cube of half extent 1 turned 45 degrees about z at (5, 0, 0): its
  // corner reaches x = 5 + 1.414.
  const float c = 0.70710678f;
  const KtObb turned{P(1, 1, 1), {V(c, c, 0), V(-c, c, 0), V(0, 0, 1)}, P(5, 0, 0)};
  EXPECT_EQ(ObbCylinderOverlap(turned, KtCylinder{P(6.9f, 0, -3), P(6.9f, 0, 3), 0.6f}), 1);
  EXPECT_EQ(ObbCylinderOverlap(turned, KtCylinder{P(6.9f, 0, -3), P(6.9f, 0, 3), 0.4f}), 0);
  EXPECT_EQ(ObbDiscOverlap(turned, KtDisc{P(7.2f, 0, 0), 0.9f, V(0, 0, 1)}), 1);
  EXPECT_EQ(ObbDiscOverlap(turned, KtDisc{P(7.2f, 0, 0), 0.3f, V(0, 0, 1)}), 0);
  // Short of the corner by 0.086, but only the diagonal separates them, and
  // no axis of the test lies along it: a near miss that answers 1.
  EXPECT_EQ(ObbDiscOverlap(turned, KtDisc{P(7.2f, 0, 0), 0.7f, V(0, 0, 1)}), 1);
}

// Cylinders sampled against boxes and oriented boxes (both sides decided);
// discs sampled against boxes (an overlap must answer 1: the crossed axes
// take the disc's full radius).
TEST(CylinderDiscBoxes, RandomPairsAgreeWithSampledReferences) {
  std::mt19937 random(8543);
  const double step = 0.06, margin = 1e-3;
  int decided = 0;
  for (int n = 0; n < 150; ++n) {
    const KtCylinder cyl = ref::RandomCylinder(random, 1.5f);
    const KtObb obb = closest_points_support::RandomObb(random, 1.0f, 0.2f, 1.2f);
    const KtAabb box{
        {obb.center.x - obb.half_extents.x, obb.center.y - obb.half_extents.y, obb.center.z - obb.half_extents.z, 1.0f},
        {obb.center.x + obb.half_extents.x, obb.center.y + obb.half_extents.y, obb.center.z + obb.half_extents.z,
         1.0f}};
    const KtAabb local{{-obb.half_extents.x, -obb.half_extents.y, -obb.half_extents.z, 1.0f}, obb.half_extents};
    ref::Verdict axis_aligned{margin, step}, oriented{margin, step};
    ref::SampleCylinder(cyl, step, [&](const ref::D3& p) {
      axis_aligned.Take(ref::BoxDepth(box, p));
      const ref::D3 q = p - ref::Of(obb.center);
      oriented.Take(ref::BoxDepth(
          local, {Dot(q, ref::Of(obb.axes[0])), Dot(q, ref::Of(obb.axes[1])), Dot(q, ref::Of(obb.axes[2]))}));
    });
    if (axis_aligned.Expect() >= 0) {
      ++decided;
      EXPECT_EQ(AabbCylinderOverlap(box, cyl), axis_aligned.Expect()) << n;
    }
    if (oriented.Expect() >= 0) {
      ++decided;
      EXPECT_EQ(ObbCylinderOverlap(obb, cyl), oriented.Expect()) << n;
    }
    const KtDisc disc = ref::RandomDisc(random, 1.5f);
    ref::Verdict flat{margin, step};
    ref::SampleDisc(disc, step, [&](const ref::D3& p) { flat.Take(ref::BoxDepth(box, p)); });
    if (flat.Expect() == 1) {
      ++decided;
      EXPECT_EQ(AabbDiscOverlap(box, disc), 1) << n;
    }
  }
  EXPECT_GT(decided, 200);
}

}  // namespace cylinder_disc_boxes_cases
