// The collision tree: its levels in one block, where bounds are filed, the
// refit, the overflow pool and editing (adds, removals with the hole refilled,
// moves, emptying), and the box query over what it holds.
#include "collision/world/collision_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "collision/world/tree_query.h"
#include "kernel/heap.h"
#include "support/log_capture.h"

namespace collision_tree_test_cases {

KtVector P(float x, float y, float z) { return KtVector{x, y, z, 1.0f}; }
KtAabb Box(float x0, float y0, float z0, float x1, float y1, float z1) { return KtAabb{P(x0, y0, z0), P(x1, y1, z1)}; }

// Level and grid coordinates of a cell, or -1 when it is not a grid cell.
struct Where {
  int32_t level = -1, x = -1, y = -1, z = -1;
  bool operator==(const Where& o) const { return level == o.level && x == o.x && y == o.y && z == o.z; }
};
Where Locate(const KtCollisionTree& tree, const KtCollisionTreeNode* cell) {
  for (int32_t l = 0; l < tree.GetLevelCount(); ++l) {
    const KtCollisionTreeLevel* level = tree.GetLevel(l);
    const int64_t n = int64_t(level->nx) * level->ny * level->nz;
    if (cell >= level->first && cell < level->first + n) {
      const int32_t i = int32_t(cell - level->first);
      return Where{l, i % level->nx, (i / level->nx) % level->ny, i / (level->nx * level->ny)};
    }
  }
  return Where{};
}
std::ostream& operator<<(std::ostream& o, const Where& w) {
  return o << "L" << w.level << "(" << w.x << "," << w.y << "," << w.z << ")";
}

// A tree over (0,0,0)-(8,8,8) with unit cells.
struct GridTree {
  KtCollisionTree tree;
  explicit GridTree(int32_t pool = 0, int32_t n = 8) {
    const KtAabb bounds = Box(0, 0, 0, float(n), float(n), float(n));
    EXPECT_EQ(tree.Init(&bounds, n, n, n, pool, nullptr), 1);
  }
};

TEST(CollisionTree, LevelsHalveDownToOneRoot) {
  struct Case {
    int32_t nx, ny, nz;
    std::vector<std::array<int32_t, 3>> levels;
  };
  const Case cases[] = {
      {64, 16, 64, {{64, 16, 64}, {32, 8, 32}, {16, 4, 16}, {8, 2, 8}, {4, 1, 4}, {2, 1, 2}, {1, 1, 1}}},
      {5, 5, 5, {{5, 5, 5}, {3, 3, 3}, {2, 2, 2}, {1, 1, 1}}},
      {1, 1, 1, {{1, 1, 1}}},
  };
  for (const Case& c : cases) {
    KtCollisionTree tree;
    const KtAabb bounds = Box(0, 0, 0, 1, 1, 1);
    ASSERT_EQ(tree.Init(&bounds, c.nx, c.ny, c.nz, 0, nullptr), 1);
    ASSERT_EQ(tree.GetLevelCount(), int32_t(c.levels.size())) << c.nx;
    for (size_t l = 0; l < c.levels.size(); ++l) {
      const KtCollisionTreeLevel* level = tree.GetLevel(int32_t(l));
      EXPECT_EQ(level->nx, c.levels[l][0]);
      EXPECT_EQ(level->ny, c.levels[l][1]);
      EXPECT_EQ(level->nz, c.levels[l][2]);
    }
    // The root is the single cell of the last level, the pool right after it.
    EXPECT_EQ(tree.GetRoot(), tree.GetLevel(tree.GetLevelCount() - 1)->first);
    EXPECT_EQ(tree.GetPool(), tree.GetRoot() + 1);
  }
  // One finest cell: every box goes to the root.
  KtCollisionTree single;
  const KtAabb bounds = Box(0, 0, 0, 1, 1, 1);
  single.Init(&bounds, 1, 1, 1, 0, nullptr);
  const KtAabb far = Box(5, 5, 5, 9, 9, 9);
  EXPECT_EQ(single.FindCell(&far), single.GetRoot());
}

TEST(CollisionTree, GridLinksGoZOutermostWithTheFinerLevelAsValue) {
  KtCollisionTree tree;
  const KtAabb bounds = Box(0, 0, 0, 3, 2, 2);
  ASSERT_EQ(tree.Init(&bounds, 3, 2, 2, 0, nullptr), 1);
  // Level 1 is 2 x 1 x 1: its cell (1, 0, 0) takes the finer cells with x = 2.
  const KtCollisionTreeNode* coarse = tree.GetGridCell(1, 1, 0, 0);
  ASSERT_EQ(coarse->count, 4);
  const Where order[4] = {{0, 2, 0, 0}, {0, 2, 1, 0}, {0, 2, 0, 1}, {0, 2, 1, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Locate(tree, coarse->entries[i].Cell()), order[i]) << i;
    EXPECT_EQ(coarse->entries[i].value, CollisionTreeValueOf(tree.GetLevel(0)->first));
    EXPECT_EQ(coarse->entries[i].Cell()->parent, coarse);
  }
  const KtCollisionTreeNode* full = tree.GetGridCell(1, 0, 0, 0);
  EXPECT_EQ(full->count, 8);
  EXPECT_EQ(Locate(tree, full->entries[1].Cell()), (Where{0, 1, 0, 0}));
  EXPECT_EQ(Locate(tree, full->entries[4].Cell()), (Where{0, 0, 0, 1}));
}

TEST(CollisionTree, FindCellFilesBySpanAtTheCentreAndClampsAtTheBorders) {
  GridTree g;
  struct Case {
    const char* what;
    KtAabb box;
    Where cell;
  };
  const Case cases[] = {
      {"inside one cell", Box(2.2f, 3.2f, 4.2f, 2.8f, 3.8f, 4.8f), {0, 2, 3, 4}},
      {"span 1 stays on level 0 at the centre", Box(2.5f, 0.5f, 0.5f, 3.5f, 0.6f, 0.6f), {0, 3, 0, 0}},
      {"span 2 goes to level 1", Box(2.5f, 0.5f, 0.5f, 4.5f, 0.6f, 0.6f), {1, 1, 0, 0}},
      {"span 3 goes to level 1", Box(2.5f, 0.5f, 0.5f, 5.5f, 0.6f, 0.6f), {1, 2, 0, 0}},
      {"span 4 goes to level 2", Box(0.5f, 0.5f, 0.5f, 4.5f, 0.6f, 0.6f), {2, 0, 0, 0}},
      {"wholly outside, clamped", Box(20, 20, -9, 21, 21, -8), {0, 7, 7, 0}},
      {"across the whole region: the level below the root", Box(-50, -50, -50, 50, 50, 50), {2, 0, 0, 0}},
      {"a negative span goes to level 0", Box(5.5f, 5.5f, 5.5f, 2.5f, 2.5f, 2.5f), {0, 4, 4, 4}},
      {"NaN takes the lowest cell", KtAabb{P(NAN, 1.5f, 1.5f), P(NAN, 1.6f, 1.6f)}, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(Locate(g.tree, g.tree.FindCell(&c.box)), c.cell) << c.what;
  // The inverted bounds of an empty cell have a level too.
  const KtAabb inverted{P(3.4e38f, 3.4e38f, 3.4e38f), P(-3.4e38f, -3.4e38f, -3.4e38f)};
  EXPECT_NE(g.tree.FindCell(&inverted), nullptr);
}

TEST(CollisionTree, InitRefusesCountsBelowOneAndASecondInitReleasesTheFirst) {
  KtCollisionTree tree;
  const KtAabb bounds = Box(0, 0, 0, 1, 1, 1);
  for (const auto& n : std::vector<std::array<int32_t, 4>>{{0, 1, 1, 0}, {1, 0, 1, 0}, {1, 1, -3, 0}, {2, 2, 2, -1}}) {
    EXPECT_EQ(tree.Init(&bounds, n[0], n[1], n[2], n[3], nullptr), 0);
    EXPECT_EQ(tree.GetRoot(), nullptr);
    EXPECT_EQ(KtCollisionTree::GetMemorySize(n[0], n[1], n[2], n[3]), 0);
  }
  const int64_t before = KtHeapUsedBytes(kKtHeapKernel);
  ASSERT_EQ(tree.Init(&bounds, 4, 4, 4, 2, nullptr), 1);
  const int64_t one = KtHeapUsedBytes(kKtHeapKernel);
  EXPECT_GE(one - before, KtCollisionTree::GetMemorySize(4, 4, 4, 2));
  ASSERT_EQ(tree.Init(&bounds, 4, 4, 4, 2, nullptr), 1);
  EXPECT_EQ(KtHeapUsedBytes(kKtHeapKernel), one) << "the first block went back";
  tree.Release();
  EXPECT_EQ(KtHeapUsedBytes(kKtHeapKernel), before);
  // Memory of the caller's stays the caller's.
  std::vector<uint8_t> memory(size_t(KtCollisionTree::GetMemorySize(2, 2, 2, 1)) + 16);
  void* aligned = reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(memory.data()) + 15) & ~uintptr_t(15));
  ASSERT_EQ(tree.Init(&bounds, 2, 2, 2, 1, aligned), 1);
  EXPECT_EQ(static_cast<void*>(tree.GetLevel(0)->first), aligned);
  tree.Release();
}

TEST(CollisionTree, RefitBoundsByEntriesSkippingInactiveAndEmptyChildren) {
  GridTree g;
  KtSphere sphere{P(1.5f, 1.5f, 1.5f), 0.25f};
  KtAabb box = Box(6.1f, 6.1f, 6.1f, 6.4f, 6.9f, 6.2f);
  ASSERT_EQ(g.tree.AddSphere(&sphere, 1), 1);
  ASSERT_EQ(g.tree.AddBox(&box, 2), 1);
  KtCollisionTreeNode* root = g.tree.GetRoot();
  root->RefitBounds();
  EXPECT_EQ(root->empty, 0);
  EXPECT_FLOAT_EQ(root->bounds.minimum.x, 1.25f);
  EXPECT_FLOAT_EQ(root->bounds.maximum.y, 6.9f);
  // A sub-tree whose only child is inactive refits to empty and adds nothing.
  KtCollisionTreeNode holder, inner;
  holder.Initialize();
  inner.Initialize();
  KtAabb far = Box(100, 100, 100, 101, 101, 101);
  inner.AppendBox(&far, 0);
  inner.active = 0;
  holder.AttachChild(&inner, 0);
  holder.RefitBounds();
  EXPECT_EQ(holder.empty, 1);
  EXPECT_GT(holder.bounds.minimum.x, holder.bounds.maximum.x) << "an empty cell keeps inverted bounds";
  // A transformed child is bounded in its parent's frame.
  KtTransform quarter{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {10, 0, 0, 1}};
  KtCollisionTreeNode placed;
  placed.Initialize();
  KtAabb local = Box(1, 0, 0, 3, 2, 0);
  placed.AppendBox(&local, 0);
  placed.transform = &quarter;
  KtCollisionTreeNode top;
  top.Initialize();
  top.AttachChild(&placed, 0);
  top.RefitBounds();
  EXPECT_FLOAT_EQ(top.bounds.minimum.x, 8.0f);
  EXPECT_FLOAT_EQ(top.bounds.maximum.y, 3.0f);
}

TEST(CollisionTree, MarkDirtyStopsAtTheFirstDirtyAncestor) {
  GridTree g;
  g.tree.GetRoot()->RefitBounds();
  KtCollisionTreeNode* leaf = g.tree.GetGridCell(0, 1, 1, 1);
  KtCollisionTreeNode* mid = g.tree.GetGridCell(1, 0, 0, 0);
  mid->dirty = 1;  // as if marked before
  leaf->MarkDirty();
  EXPECT_EQ(leaf->dirty, 1);
  EXPECT_EQ(g.tree.GetRoot()->dirty, 0) << "the walk ended at the dirty ancestor";
}

// Fifteen entries stay in the grid cell; the sixteenth place takes the link to
// a fresh pool cell that holds the next shape.
TEST(CollisionTreePool, TheFifteenthAndSixteenthEntriesAndThePoolCell) {
  GridTree g(2);
  KtSphere spheres[40];
  for (auto& s : spheres) s = KtSphere{P(2.5f, 2.5f, 2.5f), 0.1f};
  KtCollisionTreeNode* cell = g.tree.FindCellForSphere(&spheres[0]);
  for (int i = 0; i < 15; ++i) ASSERT_EQ(g.tree.AddSphere(&spheres[i], uint64_t(i)), 1);
  EXPECT_EQ(cell->count, 15);
  EXPECT_EQ(g.tree.IsPoolCellUsed(0), 0);
  ASSERT_EQ(g.tree.AddSphere(&spheres[15], 15), 1);
  ASSERT_EQ(cell->count, 16);
  EXPECT_EQ(cell->entries[15].kind, kKtCollisionEntryCell);
  EXPECT_EQ(cell->entries[15].value, CollisionTreeValueOf(g.tree.GetPool()));
  KtCollisionTreeNode* pool0 = cell->entries[15].Cell();
  EXPECT_EQ(pool0, g.tree.GetPool());
  EXPECT_EQ(g.tree.IsPoolCellUsed(0), 1);
  ASSERT_EQ(pool0->count, 1);
  EXPECT_EQ(pool0->entries[0].pointer, &spheres[15]);
  EXPECT_EQ(pool0->parent, cell);
  // Up to 29 the first pool cell; the 30th shape opens the second.
  for (int i = 16; i < 30; ++i) ASSERT_EQ(g.tree.AddSphere(&spheres[i], uint64_t(i)), 1);
  EXPECT_EQ(pool0->count, 15);
  ASSERT_EQ(g.tree.AddSphere(&spheres[30], 30), 1);
  EXPECT_EQ(pool0->count, 16);
  EXPECT_EQ(g.tree.IsPoolCellUsed(1), 1);
  // The pool exhausted: the add is refused with one warning, nothing lost.
  for (int i = 31; i < 40; ++i) ASSERT_EQ(g.tree.AddSphere(&spheres[i], uint64_t(i)), 1);
  KtSphere extra[6];
  for (auto& s : extra) s = KtSphere{P(2.5f, 2.5f, 2.5f), 0.1f};
  for (int i = 0; i < 5; ++i) ASSERT_EQ(g.tree.AddSphere(&extra[i], 100 + uint64_t(i)), 1);
  KtCollisionTreeNode* pool1 = g.tree.GetPool() + 1;
  EXPECT_EQ(pool1->count, 15);
  const std::string log =
      q7test::CaptureLog(KtLogLevel::kWarning, [&] { EXPECT_EQ(g.tree.AddSphere(&extra[5], 9), 0); });
  EXPECT_NE(log.find("no free overflow cell"), std::string::npos) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_EQ(pool1->count, 15) << "a refused add changes nothing";
}

TEST(CollisionTreePool, RemovalRefillsFromTheChainsEndAndFreesTheLastPoolCell) {
  GridTree g(2);
  KtSphere spheres[17];
  for (auto& s : spheres) s = KtSphere{P(2.5f, 2.5f, 2.5f), 0.1f};
  for (int i = 0; i < 17; ++i) ASSERT_EQ(g.tree.AddSphere(&spheres[i], uint64_t(i)), 1);
  KtCollisionTreeNode* cell = g.tree.FindCellForSphere(&spheres[0]);
  KtCollisionTreeNode* pool0 = g.tree.GetPool();
  ASSERT_EQ(pool0->count, 2);
  g.tree.GetRoot()->RefitBounds();
  // Out of the full cell: the first entry of the chain's last cell fills the
  // hole at the end; the cell keeps 16 entries.
  ASSERT_EQ(g.tree.RemoveSphere(&spheres[3]), 1);
  ASSERT_EQ(cell->count, 16);
  EXPECT_EQ(cell->entries[15].pointer, &spheres[15]);
  EXPECT_EQ(cell->entries[14].value, CollisionTreeValueOf(g.tree.GetPool())) << "the link moved down";
  EXPECT_EQ(pool0->count, 1);
  EXPECT_EQ(pool0->dirty, 1);
  EXPECT_EQ(cell->dirty, 1);
  EXPECT_EQ(g.tree.GetRoot()->dirty, 1);
  // The only entry of the last pool cell: unlinked and freed, 15 left.
  ASSERT_EQ(g.tree.RemoveSphere(&spheres[16]), 1);
  EXPECT_EQ(cell->count, 15);
  EXPECT_EQ(cell->FindEntryByKind(kKtCollisionEntryCell) >= 0 &&
                cell->entries[cell->FindEntryByKind(kKtCollisionEntryCell)].value == CollisionTreeValueOf(pool0),
            false);
  EXPECT_EQ(g.tree.IsPoolCellUsed(0), 0);
  // An entry that is not there: nothing changes, 0.
  KtSphere stranger{P(2.5f, 2.5f, 2.5f), 0.1f};
  EXPECT_EQ(g.tree.RemoveSphere(&stranger), 0);
  EXPECT_EQ(cell->count, 15);
}

TEST(CollisionTreePool, AnEntryFoundInAnAncestorLeavesTheChainAlone) {
  GridTree g(1);
  KtSphere big{P(3, 3, 3), 2.4f};  // filed at L2(0,0,0), above the small ones
  ASSERT_EQ(g.tree.AddSphere(&big, 1), 1);
  KtCollisionTreeNode* high = g.tree.FindCellForSphere(&big);
  KtSphere small[17];
  for (auto& s : small) s = KtSphere{P(3.5f, 3.5f, 3.5f), 0.1f};
  for (int i = 0; i < 17; ++i) ASSERT_EQ(g.tree.AddSphere(&small[i], 10 + uint64_t(i)), 1);
  KtCollisionTreeNode* leaf = g.tree.FindCellForSphere(&small[0]);
  ASSERT_EQ(leaf->count, 16);
  const int32_t high_count = high->count;
  // Removed through the leaf's chain: found above it, no entry of the chain moves up.
  ASSERT_EQ(g.tree.Remove(leaf, &big), 1);
  EXPECT_EQ(high->count, high_count - 1);
  EXPECT_EQ(leaf->count, 16);
  EXPECT_EQ(g.tree.GetPool()->count, 2);
}

TEST(CollisionTreePool, MovesWithinACellMarkNothingAndAcrossCellsRefile) {
  GridTree g(1);
  KtSphere s{P(2.5f, 2.5f, 2.5f), 0.1f};
  ASSERT_EQ(g.tree.AddSphere(&s, 7), 1);
  KtCollisionTreeNode* old_cell = g.tree.FindCellForSphere(&s);
  g.tree.GetRoot()->RefitBounds();
  s.centre.x = 2.6f;
  EXPECT_EQ(g.tree.MoveSphere(&s, old_cell, nullptr), 1);
  EXPECT_EQ(old_cell->dirty, 0) << "the same cell and pointer: nothing marked";
  EXPECT_EQ(g.tree.GetRoot()->dirty, 0);
  s.centre = P(6.5f, 1.5f, 0.5f);
  ASSERT_EQ(g.tree.MoveSphere(&s, old_cell, nullptr), 1);
  KtCollisionTreeNode* now = g.tree.FindCellForSphere(&s);
  EXPECT_EQ(old_cell->count, 0);
  ASSERT_EQ(now->count, 1);
  EXPECT_EQ(now->entries[0].value, 7u);
  EXPECT_EQ(old_cell->dirty, 1);
  EXPECT_EQ(now->dirty, 1);
  // A new record in place of the old pointer.
  KtSphere copy = s;
  EXPECT_EQ(g.tree.MoveSphere(&copy, now, &s), 1);
  EXPECT_EQ(now->entries[0].pointer, &copy);
  KtSphere stranger{P(1, 1, 1), 0.1f};
  EXPECT_EQ(g.tree.MoveSphere(&stranger, now, nullptr), 0) << "not filed there";
  EXPECT_EQ(now->count, 1);
}

TEST(CollisionTreePool, RemoveAllKeepsGridLinksAndGivesBackThePool) {
  GridTree g(3);
  KtSphere spheres[40];
  for (int i = 0; i < 40; ++i) spheres[i] = KtSphere{P(0.5f + float(i % 2) * 4, 0.5f, 0.5f), 0.1f};
  for (int i = 0; i < 40; ++i) ASSERT_EQ(g.tree.AddSphere(&spheres[i], uint64_t(i)), 1);
  KtCollisionTreeNode holder;
  holder.Initialize();
  KtAabb inner = Box(5, 5, 5, 5.5f, 5.5f, 5.5f);
  holder.AppendBox(&inner, 0);
  ASSERT_EQ(g.tree.AddSubtree(&holder, 99), 1);
  EXPECT_NE(holder.parent, nullptr);
  EXPECT_EQ(g.tree.IsPoolCellUsed(0) + g.tree.IsPoolCellUsed(1), 2);
  std::vector<int32_t> links;
  for (int32_t l = 1; l < g.tree.GetLevelCount(); ++l) {
    const KtCollisionTreeLevel* level = g.tree.GetLevel(l);
    for (int32_t i = 0; i < level->nx * level->ny * level->nz; ++i) links.push_back(level->first[i].count);
  }
  g.tree.RemoveAll();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(g.tree.IsPoolCellUsed(i), 0) << i;
  EXPECT_EQ(holder.parent, nullptr);
  size_t k = 0;
  for (int32_t l = 1; l < g.tree.GetLevelCount(); ++l) {
    const KtCollisionTreeLevel* level = g.tree.GetLevel(l);
    for (int32_t i = 0; i < level->nx * level->ny * level->nz; ++i) EXPECT_EQ(level->first[i].count, links[k++]);
  }
  EXPECT_EQ(g.tree.FindCellForSphere(&spheres[0])->count, 0);
  EXPECT_EQ(g.tree.FindCellForSphere(&spheres[0])->dirty, 1);
  EXPECT_EQ(g.tree.GetRoot()->dirty, 1);
  g.tree.GetRoot()->RefitBounds();
  EXPECT_EQ(g.tree.GetRoot()->empty, 1);
}

TEST(CollisionTree, AttachChildAndTheAppendsRefuseASeventeenthEntry) {
  KtCollisionTreeNode cell, children[17];
  cell.Initialize();
  for (auto& child : children) child.Initialize();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(cell.AttachChild(&children[i], uint64_t(i)), 1);
  EXPECT_EQ(cell.AttachChild(&children[16], 16), 0);
  EXPECT_EQ(children[16].parent, nullptr);
  KtSphere s{P(0, 0, 0), 1};
  EXPECT_EQ(cell.AppendSphere(&s, 0), 0);
  EXPECT_EQ(cell.count, 16);
  cell.RemoveEntry(&children[3]);
  EXPECT_EQ(cell.count, 15);
  EXPECT_EQ(cell.entries[3].pointer, &children[4]);
  EXPECT_EQ(children[3].parent, nullptr);
  EXPECT_EQ(cell.FindEntryByValue(10), 9);
  EXPECT_EQ(cell.FindEntryByKind(kKtCollisionEntrySphere), -1);
  // A child moves from one parent to another.
  KtCollisionTreeNode other;
  other.Initialize();
  EXPECT_EQ(other.AttachChild(&children[0], 5), 1);
  EXPECT_EQ(cell.FindEntry(&children[0]), -1);
  EXPECT_EQ(children[0].GetTopCell(), &other);
}

TEST(CollisionTree, WorldTransformComposesThisCellFirst) {
  KtTransform a{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 1}};
  KtTransform b{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 5, 0, 1}};
  KtCollisionTreeNode inner, outer;
  inner.Initialize();
  outer.Initialize();
  outer.AttachChild(&inner, 0);
  KtMatrix m;
  EXPECT_EQ(inner.GetWorldTransform(&m), 0);
  EXPECT_EQ(m.m[3][1], 0.0f);
  inner.transform = &a;
  outer.transform = &b;
  ASSERT_EQ(inner.GetWorldTransform(&m), 1);
  // (1, 0, 0) by a: (0, 1, 0) + (1, 0, 0) = (1, 1, 0); by b: (1, 6, 0).
  const float x = 1 * m.m[0][0] + m.m[3][0], y = 1 * m.m[0][1] + m.m[3][1];
  EXPECT_FLOAT_EQ(x, 1.0f);
  EXPECT_FLOAT_EQ(y, 6.0f);
}

struct Collect : KtTreeQueryCallback {
  std::vector<uint64_t> values;
  int32_t stop_after = -1;
  int32_t OnEntry(const KtTreeQueryShape& query, KtCollisionTreeNode* cell, int32_t i, int32_t) override {
    EXPECT_EQ(query.kind, KtTreeQueryShape::kObb);
    values.push_back(cell->entries[i].value);
    return stop_after >= 0 && int32_t(values.size()) >= stop_after ? 1 : 0;
  }
};

TEST(CollisionTree, BoxQueryReportsOverlappingEntriesAndStopsOnRequest) {
  GridTree g(1);
  KtSphere near{P(1.5f, 1.5f, 1.5f), 0.5f};
  KtSphere corner{P(3.4f, 3.4f, 3.4f), 0.5f};  // its box meets the query, the sphere does not
  KtAabb box = Box(2.1f, 1.0f, 1.0f, 2.4f, 2.0f, 2.0f);
  KtCapsule capsule{P(6, 6, 6), P(7, 7, 7), 0.2f};
  ASSERT_EQ(g.tree.AddSphere(&near, 1), 1);
  ASSERT_EQ(g.tree.AddSphere(&corner, 2), 1);
  ASSERT_EQ(g.tree.AddBox(&box, 3), 1);
  ASSERT_EQ(g.tree.AddCapsule(&capsule, 4), 1);
  const KtAabb query = Box(1.0f, 1.0f, 1.0f, 3.0f, 3.0f, 3.0f);
  Collect all;
  EXPECT_EQ(QueryTreeAabb(&query, g.tree.GetRoot(), &all), 0);
  std::sort(all.values.begin(), all.values.end());
  EXPECT_EQ(all.values, (std::vector<uint64_t>{1, 3}));
  EXPECT_EQ(QueryTreeAabb(&query, g.tree.GetRoot(), nullptr), 1) << "no callback: any overlap";
  Collect first;
  first.stop_after = 1;
  EXPECT_EQ(QueryTreeAabb(&query, g.tree.GetRoot(), &first), 1);
  EXPECT_EQ(first.values.size(), 1u);
  const KtAabb empty_space = Box(4.5f, 0.1f, 6.1f, 4.9f, 0.4f, 6.4f);
  EXPECT_EQ(QueryTreeAabb(&empty_space, g.tree.GetRoot(), nullptr), 0);
  GridTree none;
  EXPECT_EQ(QueryTreeAabb(&query, none.tree.GetRoot(), nullptr), 0) << "an empty root";
}

// The query contexts begin with their shapes (a callback reads them as the
// plain records) and carry what the pair tests take of them.
TEST(CollisionTree, QueryContextsBeginWithTheirShapes) {
  KtTreeQueryCallback callback;
  KtCapsuleQuery capsule;
  MakeCapsuleQuery(&capsule, KtCapsule{P(1, 2, 3), P(4, 6, 3), 0.25f}, &callback);
  const KtCapsule& as_capsule = *reinterpret_cast<const KtCapsule*>(&capsule);
  EXPECT_EQ(as_capsule.point1.y, 6.0f);
  EXPECT_EQ(as_capsule.radius, 0.25f);
  EXPECT_EQ(capsule.axis.x, 3.0f);
  EXPECT_EQ(capsule.axis.y, 4.0f);
  EXPECT_EQ(capsule.sum.x, 5.0f);
  EXPECT_EQ(capsule.sum.z, 6.0f);
  EXPECT_EQ(capsule.doubled_radius, 0.5f);
  EXPECT_EQ(capsule.callback, &callback);
  KtSegmentQuery segment;
  MakeSegmentQuery(&segment, KtSegment{P(1, 1, 1), P(2, 3, 5)}, nullptr);
  EXPECT_EQ(reinterpret_cast<const KtSegment*>(&segment)->point1.z, 5.0f);
  EXPECT_EQ(segment.axis.z, 4.0f);
  EXPECT_EQ(segment.sum.y, 4.0f);
  KtSphereQuery sphere;
  MakeSphereQuery(&sphere, KtSphere{P(1, 2, 3), 3}, nullptr);
  EXPECT_EQ(reinterpret_cast<const KtSphere*>(&sphere)->radius, 3.0f);
  EXPECT_EQ(sphere.squared_radius, 9.0f);
  static_assert(offsetof(KtCapsuleQuery, capsule) == 0 && offsetof(KtSegmentQuery, segment) == 0 &&
                offsetof(KtSphereQuery, sphere) == 0);
}

// A placed sub-tree is filed by its bounds in world space, and a box query
// reaches its entries as an oriented box in the sub-tree's own frame.
TEST(CollisionTree, PlacedSubtreesAreFiledAndQueriedInTheirFrame) {
  GridTree g(1);
  KtTransform placement{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {6, 1, 1, 1}};
  KtCollisionTreeNode sub;
  sub.Initialize();
  KtAabb local = Box(0.1f, 0.1f, 0.1f, 0.4f, 0.3f, 0.2f);  // (5.7..5.9, 1.1..1.4, 1.1..1.2) placed
  sub.AppendBox(&local, 42);
  sub.transform = &placement;
  EXPECT_EQ(Locate(g.tree, g.tree.FindCellForSubtree(&sub)), (Where{0, 5, 1, 1}));
  ASSERT_EQ(g.tree.AddSubtree(&sub, 7), 1);
  struct Frame : KtTreeQueryCallback {
    KtObb seen{};
    int32_t calls = 0;
    int32_t OnEntry(const KtTreeQueryShape& query, KtCollisionTreeNode*, int32_t, int32_t) override {
      seen = *query.Obb();
      ++calls;
      return 0;
    }
  } frame;
  const KtAabb hit = Box(5.75f, 1.2f, 1.0f, 5.85f, 1.3f, 1.3f);
  EXPECT_EQ(QueryTreeAabb(&hit, g.tree.GetRoot(), &frame), 0);
  ASSERT_EQ(frame.calls, 1);
  // The query's centre (5.8, 1.25, 1.15) seen from the sub-tree: (0.25, 0.2, 0.15).
  EXPECT_NEAR(frame.seen.center.x, 0.25f, 1e-5f);
  EXPECT_NEAR(frame.seen.center.y, 0.2f, 1e-5f);
  EXPECT_NEAR(frame.seen.center.z, 0.15f, 1e-5f);
  const KtAabb miss = Box(5.95f, 1.2f, 1.0f, 6.05f, 1.3f, 1.3f);
  EXPECT_EQ(QueryTreeAabb(&miss, g.tree.GetRoot(), nullptr), 0);
  ASSERT_EQ(g.tree.RemoveSubtree(&sub), 1);
  EXPECT_EQ(sub.parent, nullptr);
}

}  // namespace collision_tree_test_cases
