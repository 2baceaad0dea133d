// A cell is never linked under itself: attaching a cell to itself or to one
// of its own descendants, or filing a tree's cell in that tree, is refused,
// and refits and queries end.
#include <gtest/gtest.h>

#include "collision/world/collision_tree.h"
#include "collision/world/tree_query.h"
#include "world_points.h"

namespace collision_tree_loop_cases {

using world_points::P;

TEST(CollisionTree, AttachChildRefusesTheCellItselfAndItsAncestors) {
  KtCollisionTreeNode top, middle, bottom;
  for (KtCollisionTreeNode* c : {&top, &middle, &bottom}) c->Initialize();
  KtSphere sphere{P(0, 0, 0), 1};
  bottom.AppendSphere(&sphere, 1);
  ASSERT_EQ(top.AttachChild(&middle, 0), 1);
  ASSERT_EQ(middle.AttachChild(&bottom, 0), 1);
  EXPECT_EQ(bottom.AttachChild(&bottom, 0), 0);
  EXPECT_EQ(bottom.AttachChild(&top, 0), 0);
  EXPECT_EQ(bottom.AttachChild(&middle, 0), 0);
  // Nothing moved: each cell keeps its parent and its entries.
  EXPECT_EQ(middle.parent, &top);
  EXPECT_EQ(top.parent, nullptr);
  EXPECT_EQ(bottom.count, 1);
  EXPECT_EQ(top.count, 1);
  // A cell of another branch may still move under it.
  KtCollisionTreeNode other;
  other.Initialize();
  EXPECT_EQ(bottom.AttachChild(&other, 0), 1);
  top.RefitBounds();
  EXPECT_EQ(top.empty, 0);
  const KtSphere query{P(0, 0, 0), 0.5f};
  EXPECT_EQ(QueryTreeSphere(&query, &top, nullptr), 1);
}

TEST(CollisionTree, AddSubtreeRefusesTheTreesOwnCells) {
  KtCollisionTree tree;
  const KtAabb bounds{P(0, 0, 0), P(8, 8, 8)};
  ASSERT_EQ(tree.Init(&bounds, 8, 8, 8, 2, nullptr), 1);
  KtSphere sphere{P(1.5f, 1.5f, 1.5f), 0.4f};
  ASSERT_EQ(tree.AddSphere(&sphere, 1), 1);
  KtCollisionTreeNode* holder = tree.FindCellForSphere(&sphere);
  EXPECT_EQ(tree.AddSubtree(tree.GetRoot(), 2), 0);
  EXPECT_EQ(tree.AddSubtree(holder, 3), 0);
  EXPECT_EQ(tree.AddSubtree(holder->parent, 4), 0);
  EXPECT_EQ(tree.GetRoot()->parent, nullptr);
  EXPECT_EQ(tree.IsPoolCellUsed(0), 0) << "refused before a pool cell is taken";
  const KtSphere query{P(1.5f, 1.5f, 1.5f), 0.1f};
  EXPECT_EQ(QueryTreeSphere(&query, tree.GetRoot(), nullptr), 1);
  EXPECT_EQ(LocateTreeSphere(tree.GetRoot(), &query), holder);
}

}  // namespace collision_tree_loop_cases
