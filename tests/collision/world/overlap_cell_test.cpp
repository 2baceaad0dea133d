// Overlap cell location: the first cell going down in which the shape
// overlaps one of the cell's own entries or meets two children's bounds.
#include <gtest/gtest.h>

#include "collision/world/collision_tree_node.h"
#include "collision/world/tree_query.h"
#include "world_points.h"

namespace overlap_cell_cases {

using world_points::D;
using world_points::P;

// root: a sphere of its own far out at (6, 6, 6); child a (0..1)^3 holding
// a1 (a sphere at (0.15, 0.15, 0.15)) and a2 (a box at 0.8..1); child b
// (3..4)^3 holding a sphere at (3.5, 3.5, 3.5).
struct Cells {
  KtCollisionTreeNode root, a, a1, a2, b;
  KtSphere own{P(6, 6, 6), 0.5f};
  KtSphere in_a1{P(0.15f, 0.15f, 0.15f), 0.15f};
  KtAabb in_a2{P(0.8f, 0.8f, 0.8f), P(1, 1, 1)};
  KtSphere in_b{P(3.5f, 3.5f, 3.5f), 0.5f};
  Cells() {
    for (KtCollisionTreeNode* c : {&root, &a, &a1, &a2, &b}) c->Initialize();
    a1.AppendSphere(&in_a1, 1);
    a2.AppendBox(&in_a2, 2);
    a.AttachChild(&a1, 0);
    a.AttachChild(&a2, 0);
    b.AppendSphere(&in_b, 3);
    root.AttachChild(&a, 0);
    root.AttachChild(&b, 0);
    root.AppendSphere(&own, 4);
  }
};

TEST(OverlapCell, AShapeOfTheStartCellItselfGivesTheStartCell) {
  Cells c;
  const KtSphere sphere{P(6, 6, 5.3f), 0.3f};
  EXPECT_EQ(LocateTreeSphere(&c.root, &sphere), &c.root);
  // Also when the query meets a child's bounds before the shape.
  const KtCapsule capsule{P(0.9f, 0.9f, 0.9f), P(6, 6, 6), 0.05f};
  EXPECT_EQ(LocateTreeCapsule(&c.root, &capsule), &c.root);
}

TEST(OverlapCell, OneChildMetAllTheWayDownGivesTheCellHoldingTheShape) {
  Cells c;
  const KtSphere sphere{P(0.1f, 0.1f, 0.1f), 0.05f};
  EXPECT_EQ(LocateTreeSphere(&c.root, &sphere), &c.a1);
  const KtAabb box{P(0.9f, 0.9f, 0.9f), P(1.2f, 1.2f, 1.2f)};
  EXPECT_EQ(LocateTreeAabb(&c.root, &box), &c.a2);
  const KtRay ray{P(0.1f, 0.1f, -5), D(0, 0, 1)};
  EXPECT_EQ(LocateTreeRay(&c.root, &ray), &c.a1);
  const KtSegment segment{P(3.5f, 3.5f, 2), P(3.5f, 3.5f, 3.2f)};
  EXPECT_EQ(LocateTreeSegment(&c.root, &segment), &c.b);
}

TEST(OverlapCell, TwoChildrenMetGiveTheirParentWhateverTheyHold) {
  Cells c;
  // Through a's far corner and b's near corner, touching no shape.
  const KtCapsule capsule{P(0.99f, 0.5f, 0.5f), P(3.01f, 3.5f, 3.0f), 0.02f};
  EXPECT_EQ(LocateTreeCapsule(&c.root, &capsule), &c.root);
  // Inside a, between a1 and a2 but meeting both their bounds.
  const KtAabb box{P(0.25f, 0.25f, 0.25f), P(0.85f, 0.85f, 0.85f)};
  EXPECT_EQ(LocateTreeAabb(&c.root, &box), &c.a);
}

TEST(OverlapCell, OneChildsBoundsButNoneOfItsShapesGivesNull) {
  Cells c;
  // In a's bounds, in the gap between a1 and a2.
  const KtSphere sphere{P(0.5f, 0.5f, 0.5f), 0.1f};
  EXPECT_EQ(LocateTreeSphere(&c.root, &sphere), nullptr);
  const KtSphere outside{P(-5, -5, -5), 1};
  EXPECT_EQ(LocateTreeSphere(&c.root, &outside), nullptr);
}

TEST(OverlapCell, APlacedCandidateIsSearchedInItsOwnFrame) {
  KtTransform right{D(0, 1, 0), D(-1, 0, 0), D(0, 0, 1), P(2, 0, 0)};
  KtTransform left{D(1, 0, 0), D(0, 1, 0), D(0, 0, 1), P(-2, 0, 0)};
  KtCollisionTreeNode root, first, second;
  for (KtCollisionTreeNode* c : {&root, &first, &second}) c->Initialize();
  KtSphere local_first{P(1, 0, 0), 0.3f};   // at (2, 1, 0)
  KtSphere local_second{P(0, 0, 0), 0.3f};  // at (-2, 0, 0)
  first.AppendSphere(&local_first, 1);
  second.AppendSphere(&local_second, 2);
  first.transform = &right;
  second.transform = &left;
  root.AttachChild(&first, 0);
  root.AttachChild(&second, 0);
  // The second child is tested after the first, in its own frame, and missed.
  const KtSphere sphere{P(2, 1.2f, 0), 0.1f};
  EXPECT_EQ(LocateTreeSphere(&root, &sphere), &first);
  const KtAabb box{P(1.9f, 1.1f, -0.1f), P(2.1f, 1.3f, 0.1f)};
  EXPECT_EQ(LocateTreeAabb(&root, &box), &first);
  const KtCapsule capsule{P(2, 1.2f, -1), P(2, 1.2f, 1), 0.05f};
  EXPECT_EQ(LocateTreeCapsule(&root, &capsule), &first);
  // Started at the placed cell: the query goes into its frame first.
  EXPECT_EQ(LocateTreeSphere(&first, &sphere), &first);
  const KtSphere unmoved{P(1, 0, 0), 0.1f};
  EXPECT_EQ(LocateTreeSphere(&first, &unmoved), nullptr);
}

}  // namespace overlap_cell_cases
