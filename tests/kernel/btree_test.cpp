#include "kernel/btree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "kernel/heap.h"

namespace {

// Stand-in values: distinct, non-null, never dereferenced.
void* ValueFor(uint32_t key, uint32_t generation = 0) {
  return reinterpret_cast<void*>((static_cast<uintptr_t>(key) << 8) | (generation << 1) | 1);
}

const KtBTreeNode* Child(const KtBTreeNode* node, uint32_t i) {
  return static_cast<const KtBTreeNode*>(node->entries[i]);
}

std::vector<uint32_t> Keys(const KtBTreeNode* node) { return {node->keys, node->keys + node->count}; }

int32_t CountNodes(const KtBTreeNode* node) {
  if (node == nullptr) return 0;
  int32_t count = 1;
  if (node->leaf == 0) {
    for (uint32_t i = 0; i < node->count; ++i) count += CountNodes(Child(node, i));
  }
  return count;
}

// Walks a subtree and reports the first broken rule; returns its key range and depth through the outs.
std::string CheckNode(const KtBTreeNode* node, bool is_root, int32_t depth, int32_t* leaf_depth, uint32_t* min_key,
                      uint32_t* max_key) {
  std::string where = " at depth " + std::to_string(depth);
  if (!KtHeapIsBlockOf(kKtHeapKernel, node)) return "node outside the Kernel heap" + where;
  if (node->count < 1 || node->count > KtBTreeNode::kCapacity) return "bad count" + where;
  if (!is_root && node->count < KtBTreeNode::kMinCount) return "non-root node under 4 entries" + where;
  if (node->leaf != 0) {
    if (*leaf_depth < 0) *leaf_depth = depth;
    if (*leaf_depth != depth) return "leaves at different depths";
    for (uint32_t i = 1; i < node->count; ++i) {
      if (node->keys[i - 1] >= node->keys[i]) return "leaf keys not ascending" + where;
    }
    if (node->size != node->count) return "leaf size != count" + where;
    *min_key = node->keys[0];
    *max_key = node->keys[node->count - 1];
    return {};
  }
  uint32_t size = 0;
  for (uint32_t i = 0; i < node->count; ++i) {
    uint32_t lo = 0;
    uint32_t hi = 0;
    std::string error = CheckNode(Child(node, i), false, depth + 1, leaf_depth, &lo, &hi);
    if (!error.empty()) return error;
    if (i > 0 && lo < node->keys[i]) return "child holds a key below its recorded bound" + where;
    if (i > 0 && *max_key >= node->keys[i]) return "child overlaps the next child's bound" + where;
    if (i == 0) *min_key = lo;
    *max_key = hi;
    size += Child(node, i)->size;
  }
  if (node->size != size) return "inner size != sum of children" + where;
  return {};
}

std::string CheckTree(const KtBTreeBase& tree) {
  if (tree.root() == nullptr) return {};
  int32_t leaf_depth = -1;
  uint32_t lo = 0;
  uint32_t hi = 0;
  return CheckNode(tree.root(), true, 0, &leaf_depth, &lo, &hi);
}

class BTreeTest : public ::testing::Test {
 protected:
  void SetUp() override { tree_.Init(); }
  void TearDown() override { tree_.Clear(); }

  void InsertRange(uint32_t first, uint32_t last) {
    for (uint32_t k = first; k <= last; ++k) ASSERT_EQ(Insert(k, ValueFor(k)), 1) << k;
  }
  int32_t Insert(uint32_t key, void* value) { return tree_.Insert(&key, &value); }
  int32_t Erase(uint32_t key) { return tree_.Erase(&key); }
  void** Find(uint32_t key, int32_t* found) { return tree_.Find(&key, found); }

  KtBTreeBase tree_;
};

TEST_F(BTreeTest, NinthKeySplitsTheRootLeafIntoFourAndFive) {
  InsertRange(1, 8);
  ASSERT_EQ(tree_.root()->leaf, 1u);
  EXPECT_EQ(tree_.root()->count, 8u);

  InsertRange(9, 9);
  const KtBTreeNode* root = tree_.root();
  ASSERT_EQ(root->leaf, 0u);
  EXPECT_EQ(root->count, 2u);
  EXPECT_EQ(root->size, 9u);
  EXPECT_EQ(Keys(root), (std::vector<uint32_t>{1, 5}));
  EXPECT_EQ(Child(root, 0)->leaf, 1u);
  EXPECT_EQ(Keys(Child(root, 0)), (std::vector<uint32_t>{1, 2, 3, 4}));
  EXPECT_EQ(Child(root, 0)->size, 4u);
  EXPECT_EQ(Keys(Child(root, 1)), (std::vector<uint32_t>{5, 6, 7, 8, 9}));
  EXPECT_EQ(Child(root, 1)->size, 5u);
  EXPECT_EQ(Child(root, 1)->entries[4], ValueFor(9));
}

TEST_F(BTreeTest, SplitPlacesTheNewKeyInItsHalf) {
  // Keys 10, 20, ..., 80 fill the root leaf; the ninth key lands at each position in turn.
  struct Case {
    uint32_t key;
    std::vector<uint32_t> left;
    std::vector<uint32_t> right;
  };
  const Case cases[] = {
      {5, {5, 10, 20, 30}, {40, 50, 60, 70, 80}},
      {35, {10, 20, 30, 35}, {40, 50, 60, 70, 80}},
      {45, {10, 20, 30, 40}, {45, 50, 60, 70, 80}},
      {75, {10, 20, 30, 40}, {50, 60, 70, 75, 80}},
      {90, {10, 20, 30, 40}, {50, 60, 70, 80, 90}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    tree_.Clear();
    for (uint32_t k = 10; k <= 80; k += 10) Insert(k, ValueFor(k));
    EXPECT_EQ(Insert(c.key, ValueFor(c.key)), 1);
    const KtBTreeNode* root = tree_.root();
    EXPECT_EQ(Keys(root), (std::vector<uint32_t>{c.left[0], c.right[0]}));
    EXPECT_EQ(Keys(Child(root, 0)), c.left);
    EXPECT_EQ(Keys(Child(root, 1)), c.right);
    int32_t found = 0;
    EXPECT_EQ(*Find(c.key, &found), ValueFor(c.key));
    EXPECT_EQ(found, 1);
  }
}

TEST_F(BTreeTest, ReplacingAKeyKeepsEverySize) {
  InsertRange(1, 40);
  std::vector<uint32_t> sizes_before;
  auto collect = [](const KtBTreeNode* node, std::vector<uint32_t>* out, auto& self) -> void {
    out->push_back(node->size);
    if (node->leaf == 0) {
      for (uint32_t i = 0; i < node->count; ++i) self(Child(node, i), out, self);
    }
  };
  collect(tree_.root(), &sizes_before, collect);

  for (uint32_t key : {1u, 17u, 40u}) {
    EXPECT_EQ(Insert(key, ValueFor(key, 7)), 0) << key;
    int32_t found = 0;
    EXPECT_EQ(*Find(key, &found), ValueFor(key, 7));
  }
  std::vector<uint32_t> sizes_after;
  collect(tree_.root(), &sizes_after, collect);
  EXPECT_EQ(sizes_after, sizes_before);
}

TEST_F(BTreeTest, AbsentKeysGiveTheDefaultSlot) {
  int32_t found = 1;
  void** slot = Find(3, &found);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(*slot, nullptr);
  EXPECT_EQ(Find(3, nullptr), slot);  // the found flag may be left out

  int marker = 0;
  tree_.SetDefault(&marker);
  for (uint32_t k : {10u, 30u, 50u}) Insert(k, ValueFor(k));
  for (uint32_t absent : {0u, 9u, 11u, 29u, 31u, 51u, 0xFFFFFFFFu}) {
    found = 1;
    EXPECT_EQ(Find(absent, &found), slot) << absent;
    EXPECT_EQ(found, 0) << absent;
  }
  EXPECT_EQ(*slot, &marker);
}

TEST_F(BTreeTest, AtCountsInKeyOrder) {
  int32_t found = 1;
  EXPECT_EQ(*tree_.At(0, &found), nullptr);
  EXPECT_EQ(found, 0);

  std::vector<uint32_t> keys(60);
  std::iota(keys.begin(), keys.end(), 1);
  std::shuffle(keys.begin(), keys.end(), std::mt19937(5));
  for (uint32_t k : keys) Insert(k * 3, ValueFor(k * 3));
  ASSERT_EQ(tree_.size(), 60u);
  for (uint32_t n = 0; n < 60; ++n) {
    EXPECT_EQ(*tree_.At(n, &found), ValueFor((n + 1) * 3)) << n;
    EXPECT_EQ(found, 1);
  }
  EXPECT_EQ(*tree_.At(59, &found), ValueFor(180));
  void** default_slot = Find(1, nullptr);
  for (uint32_t n : {60u, 61u, 0xFFFFFFFFu}) {
    found = 1;
    EXPECT_EQ(tree_.At(n, &found), default_slot) << n;
    EXPECT_EQ(found, 0);
  }
}

TEST_F(BTreeTest, SlotsAreWritable) {
  InsertRange(1, 20);
  *Find(12, nullptr) = ValueFor(12, 3);
  *tree_.At(0, nullptr) = ValueFor(1, 3);
  EXPECT_EQ(*tree_.At(11, nullptr), ValueFor(12, 3));
  EXPECT_EQ(*Find(1, nullptr), ValueFor(1, 3));
}

TEST_F(BTreeTest, EraseInFirstOfLeavesFourAndFiveMergesIntoTheRoot) {
  InsertRange(1, 9);
  int32_t blocks = KtHeapUsedBlockCount(kKtHeapKernel);
  int32_t removed = Erase(2);
  int32_t freed = blocks - KtHeapUsedBlockCount(kKtHeapKernel);
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(freed, 2);  // the old root and the right leaf
  const KtBTreeNode* root = tree_.root();
  EXPECT_EQ(root->leaf, 1u);
  EXPECT_EQ(root->size, 8u);
  EXPECT_EQ(Keys(root), (std::vector<uint32_t>{1, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(root->entries[1], ValueFor(3));
}

TEST_F(BTreeTest, EraseInFirstOfLeavesFourAndSixRedistributes) {
  InsertRange(1, 10);
  ASSERT_EQ(Child(tree_.root(), 1)->count, 6u);
  EXPECT_EQ(Erase(1), 1);
  const KtBTreeNode* root = tree_.root();
  ASSERT_EQ(root->leaf, 0u);
  EXPECT_EQ(root->size, 9u);
  EXPECT_EQ(root->keys[1], 6u);
  EXPECT_EQ(Keys(Child(root, 0)), (std::vector<uint32_t>{2, 3, 4, 5}));
  EXPECT_EQ(Keys(Child(root, 1)), (std::vector<uint32_t>{6, 7, 8, 9, 10}));
  EXPECT_EQ(Child(root, 0)->entries[3], ValueFor(5));
  EXPECT_EQ(Child(root, 0)->size, 4u);
  EXPECT_EQ(Child(root, 1)->size, 5u);
}

TEST_F(BTreeTest, EraseRebalancesWithTheLeftNeighbourWhenThereIsOne) {
  // 1-9 gives leaves 1-4 and 5-9; 1-13 gives leaves 1-4, 5-8 and 9-13.
  struct Case {
    uint32_t last;
    std::vector<uint32_t> erased;
    std::vector<std::vector<uint32_t>> leaves;
  };
  const Case cases[] = {
      {9, {5, 6}, {{1, 2, 3, 4, 7, 8, 9}}},
      {13, {6}, {{1, 2, 3, 4, 5, 7, 8}, {9, 10, 11, 12, 13}}},
      {13, {2}, {{1, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13}}},
      {13, {10, 11}, {{1, 2, 3, 4}, {5, 6, 7, 8, 9, 12, 13}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    tree_.Clear();
    InsertRange(1, c.last);
    for (uint32_t k : c.erased) EXPECT_EQ(Erase(k), 1) << k;
    const KtBTreeNode* root = tree_.root();
    std::vector<std::vector<uint32_t>> leaves;
    if (root->leaf != 0) {
      leaves.push_back(Keys(root));
    } else {
      for (uint32_t i = 0; i < root->count; ++i) leaves.push_back(Keys(Child(root, i)));
    }
    EXPECT_EQ(leaves, c.leaves);
    EXPECT_EQ(CheckTree(tree_), "");
  }
}

TEST_F(BTreeTest, EraseOfAnAbsentKeyChangesNothing) {
  EXPECT_EQ(Erase(4), 0);
  InsertRange(1, 9);
  for (uint32_t absent : {0u, 10u, 0xFFFFFFFFu}) EXPECT_EQ(Erase(absent), 0);
  EXPECT_EQ(tree_.size(), 9u);
  EXPECT_EQ(Keys(Child(tree_.root(), 0)).size(), 4u);
  EXPECT_EQ(CheckTree(tree_), "");
}

TEST_F(BTreeTest, ErasingEverythingFreesEveryNode) {
  std::vector<uint32_t> keys(500);
  std::iota(keys.begin(), keys.end(), 0);
  int32_t blocks = KtHeapUsedBlockCount(kKtHeapKernel);
  std::shuffle(keys.begin(), keys.end(), std::mt19937(11));
  for (uint32_t k : keys) Insert(k, ValueFor(k));
  std::shuffle(keys.begin(), keys.end(), std::mt19937(12));
  int32_t failures = 0;
  for (uint32_t k : keys) failures += Erase(k) != 1;
  int32_t leaked = KtHeapUsedBlockCount(kKtHeapKernel) - blocks;
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(tree_.root(), nullptr);
  EXPECT_EQ(leaked, 0);
}

TEST_F(BTreeTest, ClearFreesEveryNode) {
  int32_t blocks = KtHeapUsedBlockCount(kKtHeapKernel);
  for (uint32_t k = 0; k < 2000; ++k) Insert(k * 7919u, ValueFor(k));
  int32_t nodes = CountNodes(tree_.root());
  int32_t grown = KtHeapUsedBlockCount(kKtHeapKernel) - blocks;
  tree_.Clear();
  int32_t left = KtHeapUsedBlockCount(kKtHeapKernel) - blocks;
  EXPECT_EQ(grown, nodes);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(tree_.root(), nullptr);
  tree_.Clear();  // clearing an empty tree is harmless
  EXPECT_EQ(Insert(1, ValueFor(1)), 1);
}

TEST_F(BTreeTest, IterationVisitsInKeyOrder) {
  int32_t at_end = 0;
  void** default_slot = Find(0, nullptr);
  EXPECT_EQ(tree_.Begin(&at_end), default_slot);
  EXPECT_EQ(at_end, 1);

  std::vector<uint32_t> keys = {0xFFFFFFFFu, 0u, 0x80000000u, 0x7FFFFFFFu};
  for (uint32_t k = 1; k <= 300; ++k) keys.push_back(k * 2654435761u);
  for (uint32_t k : keys) Insert(k, ValueFor(k & 0xFFFFFF));
  std::sort(keys.begin(), keys.end());

  std::vector<void*> expected;
  for (uint32_t k : keys) expected.push_back(ValueFor(k & 0xFFFFFF));
  std::vector<void*> visited;
  for (void** slot = tree_.Begin(&at_end); at_end == 0; slot = tree_.Next(&at_end)) visited.push_back(*slot);
  EXPECT_EQ(visited, expected);
  EXPECT_EQ(tree_.Next(&at_end), default_slot);  // stays at the end
  EXPECT_EQ(at_end, 1);

  struct Visit {
    std::vector<uint32_t> keys;
    std::vector<void*> values;
  } visit;
  tree_.ForEach(
      [](const uint32_t* key, void** value, void* user) {
        static_cast<Visit*>(user)->keys.push_back(*key);
        static_cast<Visit*>(user)->values.push_back(*value);
      },
      &visit);
  EXPECT_EQ(visit.keys, keys);
  EXPECT_EQ(visit.values, expected);
}

// Takes every block the Kernel heap can still give, so that the next node allocation fails.
class KernelHeapFiller {
 public:
  ~KernelHeapFiller() { Release(); }
  void Fill() {
    for (uint64_t size = 1ull << 30; size >= 8 && count_ < kMax;) {
      void* block = KtHeapAlloc(kKtHeapKernel, size, 8, kKtHeapFront);
      if (block != nullptr) {
        blocks_[count_++] = block;
      } else {
        size /= 2;
      }
    }
  }
  void Release() {
    while (count_ > 0) KtHeapFree(blocks_[--count_]);
  }

 private:
  static constexpr int32_t kMax = 4096;
  void* blocks_[kMax];
  int32_t count_ = 0;
};

TEST_F(BTreeTest, FailedNodeAllocationLeavesTheTreeUnchanged) {
  static KernelHeapFiller filler;  // too large for the stack
  int32_t blocks = KtHeapUsedBlockCount(kKtHeapKernel);

  // Empty tree: the first leaf cannot be made.
  filler.Fill();
  int32_t first = Insert(1, ValueFor(1));
  const KtBTreeNode* root_after_first = tree_.root();
  filler.Release();
  EXPECT_EQ(first, -1);
  EXPECT_EQ(root_after_first, nullptr);

  // A full root leaf needs two nodes to split; give it room for only one.
  InsertRange(1, 8);
  const KtBTreeNode* root = tree_.root();
  void* one_node = KtHeap::GetHeapTable()[kKtHeapKernel].Alloc(sizeof(KtBTreeNode), 8, kKtHeapBack, "test");
  ASSERT_NE(one_node, nullptr);
  int32_t used_full = KtHeapUsedBlockCount(kKtHeapKernel);
  filler.Fill();
  KtHeapFree(one_node);
  int32_t used_before = KtHeapUsedBlockCount(kKtHeapKernel);
  int32_t split = Insert(9, ValueFor(9));
  int32_t used_after = KtHeapUsedBlockCount(kKtHeapKernel);
  int32_t replaced = Insert(3, ValueFor(3, 1));  // needs no node
  int32_t added = Insert(0x7FFFFFFF, ValueFor(10));
  filler.Release();

  EXPECT_EQ(split, -1);
  EXPECT_EQ(used_after, used_before);
  EXPECT_EQ(replaced, 0);
  EXPECT_EQ(added, -1);
  EXPECT_EQ(KtHeapUsedBlockCount(kKtHeapKernel), used_full - 1);
  EXPECT_EQ(tree_.root(), root);
  EXPECT_EQ(Keys(root), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(*Find(3, nullptr), ValueFor(3, 1));

  // With memory back the same insertions work.
  EXPECT_EQ(Insert(9, ValueFor(9)), 1);
  EXPECT_EQ(tree_.size(), 9u);
  EXPECT_EQ(CheckTree(tree_), "");
  tree_.Clear();
  EXPECT_EQ(KtHeapUsedBlockCount(kKtHeapKernel), blocks);
}

TEST_F(BTreeTest, MatchesAnOrderedMapUnderRandomChanges) {
  std::mt19937 random(0x5EED);
  std::map<uint32_t, void*> expected;
  auto random_key = [&random]() -> uint32_t {
    uint32_t roll = random() % 16;
    if (roll == 0) return random();                     // anywhere in the key range
    if (roll == 1) return 0xFFFFFFFFu - random() % 64;  // crowding the top
    return random() % 3000;                             // dense, so keys repeat
  };

  for (int32_t batch = 0; batch < 40; ++batch) {
    SCOPED_TRACE("batch " + std::to_string(batch));
    // Grow for the first half, then shrink until nearly empty.
    uint32_t insert_share = batch < 20 ? 65 : 10;
    uint32_t erase_share = batch < 20 ? 25 : 70;
    int32_t mismatches = 0;
    for (int32_t op = 0; op < 400; ++op) {
      uint32_t key = random_key();
      uint32_t roll = random() % 100;
      if (roll < insert_share) {
        void* value = ValueFor(key & 0xFFFFFF, static_cast<uint32_t>(op & 63));
        int32_t result = Insert(key, value);
        mismatches += result != (expected.count(key) == 0 ? 1 : 0);
        expected[key] = value;
      } else if (roll < insert_share + erase_share) {
        // Mostly keys that are present, so erases really shrink the tree.
        auto present = expected.lower_bound(key);
        if (roll % 2 == 0 && present != expected.end()) key = present->first;
        mismatches += Erase(key) != static_cast<int32_t>(expected.erase(key));
      } else {
        int32_t found = 0;
        void* value = *Find(key, &found);
        auto it = expected.find(key);
        mismatches += found != (it != expected.end()) || value != (it != expected.end() ? it->second : nullptr);
      }
    }
    EXPECT_EQ(mismatches, 0);
    ASSERT_EQ(CheckTree(tree_), "");
    ASSERT_EQ(tree_.size(), expected.size());

    uint32_t n = 0;
    int32_t at_mismatches = 0;
    int32_t find_mismatches = 0;
    for (const auto& [key, value] : expected) {
      int32_t found = 0;
      find_mismatches += *Find(key, &found) != value || found != 1;
      at_mismatches += *tree_.At(n++, &found) != value || found != 1;
    }
    EXPECT_EQ(find_mismatches, 0);
    EXPECT_EQ(at_mismatches, 0);

    std::vector<std::pair<uint32_t, void*>> in_order(expected.begin(), expected.end());
    std::vector<void*> values;
    for (const auto& entry : in_order) values.push_back(entry.second);
    std::vector<void*> iterated;
    int32_t at_end = 0;
    for (void** slot = tree_.Begin(&at_end); at_end == 0; slot = tree_.Next(&at_end)) iterated.push_back(*slot);
    EXPECT_EQ(iterated, values);
    std::vector<std::pair<uint32_t, void*>> visited;
    tree_.ForEach(
        [](const uint32_t* key, void** value, void* user) {
          static_cast<std::vector<std::pair<uint32_t, void*>>*>(user)->push_back({*key, *value});
        },
        &visited);
    EXPECT_EQ(visited, in_order);
  }
}

}  // namespace
