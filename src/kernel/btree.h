#pragma once
// KtBTreeBase: a B-tree from unsigned 32-bit keys to pointers. Every node also
// counts the values below it, so values can be reached by key, by rank (the
// n-th smallest key) and in key order. The tree owns its nodes (heap "Kernel",
// from the back) but not the values.
#include <cstdint>

struct KtBTreeNode {
  static constexpr uint32_t kCapacity = 8;
  static constexpr uint32_t kMinCount = 4;  // every node but the root, after any erase

  uint32_t leaf;      // 1: entries are values; 0: entries are child nodes
  uint32_t count;     // entries in use
  uint32_t size;      // values in this subtree
  uint32_t reserved;
  void* entries[kCapacity];
  // Leaf: the key of each value, ascending. Inner node: for each child, its
  // smallest key when it was linked (key 0 is never compared).
  uint32_t keys[kCapacity];
};
static_assert(sizeof(KtBTreeNode) == 112, "a node is one 112-byte heap block");

class KtBTreeBase {
 public:
  using ForEachFunction = void (*)(const uint32_t* key, void** value, void* user);

  void Init();
  void SetDefault(void* value);

  // The value slot of `key`, or the default slot (found = 0) when absent.
  void** Find(const uint32_t* key, int32_t* found);
  // Stores *value under *key: 1 when the key was new, 0 when its value was
  // replaced, -1 when a node could not be allocated (the tree is left unchanged).
  int32_t Insert(const uint32_t* key, void* const* value);
  // 1 when the key was present and removed, 0 otherwise.
  int32_t Erase(const uint32_t* key);
  // The slot of the n-th value in key order (0-based), or the default slot
  // (found = 0) when n is past the end.
  void** At(uint32_t n, int32_t* found);
  void ForEach(ForEachFunction function, void* user);

  // In-order iteration. The state is shared by the whole process: only one
  // iteration may be in progress at a time, on one thread, and the tree must
  // not change while it runs. At the end, at_end = 1 and the default slot is
  // returned.
  void** Begin(int32_t* at_end);
  void** Next(int32_t* at_end);

  // Frees every node; the values are not touched.
  void Clear();

  // Read-only view of the structure, for checks.
  const KtBTreeNode* root() const { return root_; }
  uint32_t size() const { return root_ != nullptr ? root_->size : 0; }

 private:
  static KtBTreeNode* _allocNode();
  struct NodePool;
  static int32_t _insert(KtBTreeNode* node, uint32_t key, void* value, NodePool* pool, KtBTreeNode** split);
  static int32_t _erase(KtBTreeNode* node, uint32_t key);
  static void _clear(KtBTreeNode* node);

  KtBTreeNode* root_ = nullptr;
  void* default_ = nullptr;
};
