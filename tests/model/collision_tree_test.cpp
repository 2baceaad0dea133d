// The collision world's grid tree, tested here beside the model code that
// files its lights in it (collision/world has no test folder of its own yet).
#include "collision/world/collision_tree.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

int32_t LevelOf(const KtCollisionTree& tree, const KtCollisionTreeNode* cell) {
  int32_t level = 0;
  for (const KtCollisionTreeNode* c = cell; c != nullptr && c != tree.GetRoot(); c = c->parent) ++level;
  return tree.GetLevelCount() - 1 - level;
}

TEST(KtCollisionTreeTest, LevelsHalveRoundingUp) {
  KtCollisionTree tree;
  tree.Init(KtVector{0, 0, 0, 1}, KtVector{64, 16, 64, 1}, 64, 16, 64);
  EXPECT_EQ(tree.GetLevelCount(), 7);
  EXPECT_EQ(KtCollisionTree::GetCellCount(5, 1, 1), 5 + 3 + 2 + 1);
  tree.Init(KtVector{0, 0, 0, 1}, KtVector{1, 1, 1, 1}, 1, 1, 1);
  EXPECT_EQ(tree.GetLevelCount(), 1);
  EXPECT_EQ(tree.FindCell(KtVector{-5, -5, -5, 1}, KtVector{9, 9, 9, 1}), tree.GetRoot());
}

TEST(KtCollisionTreeTest, BoxesGoToTheLevelOfTheirSpan) {
  KtCollisionTree tree;
  tree.Init(KtVector{0, 0, 0, 1}, KtVector{16, 16, 16, 1}, 16, 16, 16);
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    KtVector lo, hi;
    int32_t level;
  } cases[] = {
      {{0.2f, 0.2f, 0.2f, 1}, {0.8f, 0.8f, 0.8f, 1}, 0},  // inside one cell
      {{0.5f, 0.5f, 0.5f, 1}, {1.5f, 0.8f, 0.8f, 1}, 0},  // span 1
      {{0.5f, 0.5f, 0.5f, 1}, {2.5f, 0.8f, 0.8f, 1}, 1},  // span 2
      {{0.5f, 0.5f, 0.5f, 1}, {3.5f, 0.8f, 0.8f, 1}, 1},  // span 3
      {{0.5f, 0.5f, 0.5f, 1}, {4.5f, 0.8f, 0.8f, 1}, 2},  // span 4
      {{-50, 3, 3, 1}, {-40, 3.5f, 3.5f, 1}, 0},          // outside: clamped into the border
      {{-inf, 0, 0, 1}, {inf, 1, 1, 1}, 0},              // no int32 holds an infinity: both ends clamp to 0
      {{5, 5, 5, 1}, {1, 1, 1, 1}, 0},                    // inside out: by its centre
  };
  for (const Case& c : cases) {
    const KtCollisionTreeNode* cell = tree.FindCell(c.lo, c.hi);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(LevelOf(tree, cell), c.level) << c.lo.x << ".." << c.hi.x;
  }
}

struct Collect : KtCollisionTreeVisitor {
  std::vector<uint32_t> ids;
  bool Visit(KtCollisionTreeNode* cell, uint32_t index) override {
    ids.push_back(cell->entries[index].user);
    return false;
  }
};

TEST(KtCollisionTreeTest, SpheresAreFoundMovedAndRemoved) {
  KtCollisionTree tree;
  tree.Init(KtVector{0, 0, 0, 1}, KtVector{8, 8, 8, 1}, 8, 8, 8);
  // Twenty spheres in one cell: more than a cell's 16 entries, so the rest
  // are handed up to the coarser cells instead of being dropped.
  std::vector<KtCollisionSphere> spheres(20, KtCollisionSphere{{1.5f, 1.5f, 1.5f, 1}, 0.25f});
  std::vector<KtCollisionTreeNode*> cells;
  for (uint32_t i = 0; i < spheres.size(); ++i) {
    cells.push_back(tree.InsertSphere(&spheres[i], i + 1));
    ASSERT_NE(cells.back(), nullptr) << i;
  }
  Collect found;
  tree.Query(KtVector{1, 1, 1, 1}, KtVector{2, 2, 2, 1}, &found);
  EXPECT_EQ(found.ids.size(), 20u);

  spheres[3].centre = KtVector{6.5f, 6.5f, 6.5f, 1};
  cells[3] = tree.MoveSphere(&spheres[3], 4, cells[3]);
  Collect near, far;
  tree.Query(KtVector{1, 1, 1, 1}, KtVector{2, 2, 2, 1}, &near);
  tree.Query(KtVector{6, 6, 6, 1}, KtVector{7, 7, 7, 1}, &far);
  EXPECT_EQ(near.ids.size(), 19u);
  EXPECT_EQ(far.ids, std::vector<uint32_t>{4});

  KtCollisionTree::RemoveSphere(cells[3], &spheres[3]);
  Collect none;
  tree.Query(KtVector{6, 6, 6, 1}, KtVector{7, 7, 7, 1}, &none);
  EXPECT_TRUE(none.ids.empty());
}

}  // namespace
