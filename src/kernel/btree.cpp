#include "kernel/btree.h"

#include "kernel/heap.h"

namespace {

constexpr uint32_t kCapacity = KtBTreeNode::kCapacity;
constexpr uint32_t kMinCount = KtBTreeNode::kMinCount;

// Four values per leaf and four children per inner node at the least (two at
// the root) bound a tree of 2^32 keys to 16 levels.
constexpr int32_t kMaxDepth = 16;

// The shared in-order iteration state of Begin/Next.
struct IterationLevel {
  KtBTreeNode* node;
  uint32_t index;
};
IterationLevel g_iteration[kMaxDepth];
int32_t g_iteration_depth = 0;

// The largest index from count - 1 down to 1 whose key is <= key, else 0.
uint32_t ChooseIndex(const KtBTreeNode* node, uint32_t key) {
  for (uint32_t i = node->count; i-- > 1;) {
    if (node->keys[i] <= key) return i;
  }
  return 0;
}

void RecomputeSize(KtBTreeNode* node) {
  if (node->leaf != 0) {
    node->size = node->count;
    return;
  }
  uint32_t size = 0;
  for (uint32_t i = 0; i < node->count; ++i) size += static_cast<KtBTreeNode*>(node->entries[i])->size;
  node->size = size;
}

// Inserts (entry, key) at position p of a node with room.
void InsertAt(KtBTreeNode* node, uint32_t p, void* entry, uint32_t key) {
  for (uint32_t j = node->count; j > p; --j) {
    node->entries[j] = node->entries[j - 1];
    node->keys[j] = node->keys[j - 1];
  }
  node->entries[p] = entry;
  node->keys[p] = key;
  ++node->count;
}

void RemoveAt(KtBTreeNode* node, uint32_t p) {
  for (uint32_t j = p + 1; j < node->count; ++j) {
    node->entries[j - 1] = node->entries[j];
    node->keys[j - 1] = node->keys[j];
  }
  --node->count;
}

// Splits a full node while placing (entry, key) at position p: the node keeps
// the lower 4 of the 9 entries, `sibling` takes the upper 5.
void SplitInsert(KtBTreeNode* node, uint32_t p, void* entry, uint32_t key, KtBTreeNode* sibling) {
  void* entries[kCapacity + 1];
  uint32_t keys[kCapacity + 1];
  for (uint32_t j = 0, s = 0; j <= kCapacity; ++j) {
    if (j == p) {
      entries[j] = entry;
      keys[j] = key;
    } else {
      entries[j] = node->entries[s];
      keys[j] = node->keys[s];
      ++s;
    }
  }
  constexpr uint32_t kLower = kCapacity / 2;
  for (uint32_t j = 0; j < kLower; ++j) {
    node->entries[j] = entries[j];
    node->keys[j] = keys[j];
  }
  node->count = kLower;
  sibling->leaf = node->leaf;
  sibling->reserved = 0;
  sibling->count = kCapacity + 1 - kLower;
  for (uint32_t j = 0; j < sibling->count; ++j) {
    sibling->entries[j] = entries[kLower + j];
    sibling->keys[j] = keys[kLower + j];
  }
  RecomputeSize(node);
  RecomputeSize(sibling);
}

// Evens out the children a and a + 1 of `parent`, or merges them when they fit in one node.
void Rebalance(KtBTreeNode* parent, uint32_t a) {
  KtBTreeNode* left = static_cast<KtBTreeNode*>(parent->entries[a]);
  KtBTreeNode* right = static_cast<KtBTreeNode*>(parent->entries[a + 1]);
  uint32_t total = left->count + right->count;
  if (total > kCapacity) {
    uint32_t left_target = total / 2;
    if (left->count < left_target) {
      uint32_t move = left_target - left->count;
      for (uint32_t j = 0; j < move; ++j) {
        left->entries[left->count + j] = right->entries[j];
        left->keys[left->count + j] = right->keys[j];
      }
      for (uint32_t j = move; j < right->count; ++j) {
        right->entries[j - move] = right->entries[j];
        right->keys[j - move] = right->keys[j];
      }
      left->count += move;
      right->count -= move;
    } else if (left->count > left_target) {
      uint32_t move = left->count - left_target;
      for (uint32_t j = right->count; j > 0; --j) {
        right->entries[j - 1 + move] = right->entries[j - 1];
        right->keys[j - 1 + move] = right->keys[j - 1];
      }
      for (uint32_t j = 0; j < move; ++j) {
        right->entries[j] = left->entries[left_target + j];
        right->keys[j] = left->keys[left_target + j];
      }
      left->count -= move;
      right->count += move;
    }
    parent->keys[a + 1] = right->keys[0];
    RecomputeSize(left);
    RecomputeSize(right);
    return;
  }
  for (uint32_t j = 0; j < right->count; ++j) {
    left->entries[left->count + j] = right->entries[j];
    left->keys[left->count + j] = right->keys[j];
  }
  left->count = total;
  RemoveAt(parent, a + 1);
  KtHeapFree(right);
  RecomputeSize(left);
}

// Pushes the leftmost path below `node` onto the iteration stack; returns the
// first leaf's first slot, or null when the stack would overflow.
void** PushLeftmost(KtBTreeNode* node) {
  for (;;) {
    if (g_iteration_depth >= kMaxDepth) return nullptr;
    g_iteration[g_iteration_depth++] = {node, 0};
    if (node->leaf != 0) return &node->entries[0];
    node = static_cast<KtBTreeNode*>(node->entries[0]);
  }
}

}  // namespace

// Nodes that an insertion will need, taken before the tree is touched, so that
// a failed allocation leaves the tree as it was.
struct KtBTreeBase::NodePool {
  KtBTreeNode* nodes[kMaxDepth + 1];
  int32_t count = 0;

  KtBTreeNode* Take() { return nodes[--count]; }
  void Release() {
    while (count > 0) KtHeapFree(nodes[--count]);
  }
};

void KtBTreeBase::Init() {
  root_ = nullptr;
  default_ = nullptr;
}

void KtBTreeBase::SetDefault(void* value) { default_ = value; }

KtBTreeNode* KtBTreeBase::_allocNode() {
  // Alignment 8 rather than 4: the node holds pointers.
  void* memory = KtHeap::GetHeapTable()[kKtHeapKernel].Alloc(sizeof(KtBTreeNode), alignof(KtBTreeNode), kKtHeapBack,
                                                            "KtBTreeBase::_allocNode()");
  return static_cast<KtBTreeNode*>(memory);
}

void** KtBTreeBase::Find(const uint32_t* key, int32_t* found) {
  KtBTreeNode* node = root_;
  if (node != nullptr) {
    while (node->leaf == 0) node = static_cast<KtBTreeNode*>(node->entries[ChooseIndex(node, *key)]);
    uint32_t i = ChooseIndex(node, *key);
    if (node->keys[i] == *key) {
      if (found != nullptr) *found = 1;
      return &node->entries[i];
    }
  }
  if (found != nullptr) *found = 0;
  return &default_;
}

int32_t KtBTreeBase::Insert(const uint32_t* key, void* const* value) {
  uint32_t k = *key;
  if (root_ == nullptr) {
    KtBTreeNode* leaf = _allocNode();
    if (leaf == nullptr) return -1;
    leaf->leaf = 1;
    leaf->count = 1;
    leaf->size = 1;
    leaf->reserved = 0;
    leaf->entries[0] = *value;
    leaf->keys[0] = k;
    root_ = leaf;
    return 1;
  }

  // Walk the path first: a present key is replaced without any allocation;
  // otherwise every full node from the leaf up splits, plus a new root when
  // the root splits too.
  KtBTreeNode* path[kMaxDepth];
  int32_t depth = 0;
  KtBTreeNode* node = root_;
  for (;;) {
    if (depth >= kMaxDepth) return -1;
    path[depth++] = node;
    if (node->leaf != 0) break;
    node = static_cast<KtBTreeNode*>(node->entries[ChooseIndex(node, k)]);
  }
  uint32_t i = ChooseIndex(node, k);
  if (node->keys[i] == k) {
    node->entries[i] = *value;
    return 0;
  }
  int32_t needed = 0;
  while (needed < depth && path[depth - 1 - needed]->count == kCapacity) ++needed;
  if (needed == depth) ++needed;

  NodePool pool;
  while (pool.count < needed) {
    KtBTreeNode* spare = _allocNode();
    if (spare == nullptr) {
      pool.Release();
      return -1;
    }
    pool.nodes[pool.count++] = spare;
  }

  KtBTreeNode* split = nullptr;
  int32_t result = _insert(root_, k, *value, &pool, &split);
  if (split != nullptr) {
    KtBTreeNode* new_root = pool.Take();
    new_root->leaf = 0;
    new_root->count = 2;
    new_root->reserved = 0;
    new_root->entries[0] = root_;
    new_root->entries[1] = split;
    new_root->keys[0] = root_->keys[0];
    new_root->keys[1] = split->keys[0];
    new_root->size = root_->size + split->size;
    root_ = new_root;
  }
  pool.Release();  // empty when the count above was right
  return result;
}

int32_t KtBTreeBase::_insert(KtBTreeNode* node, uint32_t key, void* value, NodePool* pool, KtBTreeNode** split) {
  uint32_t i = ChooseIndex(node, key);
  if (node->leaf != 0) {
    if (node->keys[i] == key) {
      node->entries[i] = value;
      return 0;
    }
    uint32_t p = node->keys[i] < key ? i + 1 : i;
    if (node->count < kCapacity) {
      InsertAt(node, p, value, key);
      node->size = node->count;
    } else {
      KtBTreeNode* sibling = pool->Take();
      SplitInsert(node, p, value, key, sibling);
      *split = sibling;
    }
    return 1;
  }

  KtBTreeNode* child_split = nullptr;
  int32_t result = _insert(static_cast<KtBTreeNode*>(node->entries[i]), key, value, pool, &child_split);
  if (result == 1) ++node->size;
  if (child_split != nullptr) {
    if (node->count < kCapacity) {
      InsertAt(node, i + 1, child_split, child_split->keys[0]);
    } else {
      KtBTreeNode* sibling = pool->Take();
      SplitInsert(node, i + 1, child_split, child_split->keys[0], sibling);
      *split = sibling;
    }
  }
  return result;
}

int32_t KtBTreeBase::Erase(const uint32_t* key) {
  if (root_ == nullptr) return 0;
  int32_t result = _erase(root_, *key);
  if (root_->count == 0) {
    KtHeapFree(root_);
    root_ = nullptr;
  } else if (root_->leaf == 0 && root_->count == 1) {
    KtBTreeNode* child = static_cast<KtBTreeNode*>(root_->entries[0]);
    KtHeapFree(root_);
    root_ = child;
  }
  return result;
}

int32_t KtBTreeBase::_erase(KtBTreeNode* node, uint32_t key) {
  uint32_t i = ChooseIndex(node, key);
  if (node->leaf != 0) {
    if (node->keys[i] != key) return 0;
    RemoveAt(node, i);
    node->size = node->count;
    return 1;
  }
  KtBTreeNode* child = static_cast<KtBTreeNode*>(node->entries[i]);
  if (_erase(child, key) == 0) return 0;
  --node->size;
  if (child->count < kMinCount && node->count >= 2) Rebalance(node, i > 0 ? i - 1 : 0);
  return 1;
}

void** KtBTreeBase::At(uint32_t n, int32_t* found) {
  KtBTreeNode* node = root_;
  if (node != nullptr && n < node->size) {
    while (node->leaf == 0) {
      KtBTreeNode* next = nullptr;
      for (uint32_t j = 0; j < node->count; ++j) {
        KtBTreeNode* child = static_cast<KtBTreeNode*>(node->entries[j]);
        if (n < child->size) {
          next = child;
          break;
        }
        n -= child->size;
      }
      if (next == nullptr) break;
      node = next;
    }
    if (node->leaf != 0 && n < node->count) {
      if (found != nullptr) *found = 1;
      return &node->entries[n];
    }
  }
  if (found != nullptr) *found = 0;
  return &default_;
}

namespace {

void ForEachIn(KtBTreeNode* node, KtBTreeBase::ForEachFunction function, void* user) {
  if (node->leaf != 0) {
    for (uint32_t j = 0; j < node->count; ++j) function(&node->keys[j], &node->entries[j], user);
    return;
  }
  for (uint32_t j = 0; j < node->count; ++j) ForEachIn(static_cast<KtBTreeNode*>(node->entries[j]), function, user);
}

}  // namespace

void KtBTreeBase::ForEach(ForEachFunction function, void* user) {
  if (root_ != nullptr) ForEachIn(root_, function, user);
}

void** KtBTreeBase::Begin(int32_t* at_end) {
  g_iteration_depth = 0;
  void** slot = root_ != nullptr ? PushLeftmost(root_) : nullptr;
  if (slot == nullptr) {
    g_iteration_depth = 0;
    if (at_end != nullptr) *at_end = 1;
    return &default_;
  }
  if (at_end != nullptr) *at_end = 0;
  return slot;
}

void** KtBTreeBase::Next(int32_t* at_end) {
  if (g_iteration_depth > 0) {
    IterationLevel& leaf = g_iteration[g_iteration_depth - 1];
    if (++leaf.index < leaf.node->count) {
      if (at_end != nullptr) *at_end = 0;
      return &leaf.node->entries[leaf.index];
    }
    --g_iteration_depth;
    while (g_iteration_depth > 0) {
      IterationLevel& level = g_iteration[g_iteration_depth - 1];
      if (++level.index < level.node->count) {
        void** slot = PushLeftmost(static_cast<KtBTreeNode*>(level.node->entries[level.index]));
        if (slot == nullptr) break;
        if (at_end != nullptr) *at_end = 0;
        return slot;
      }
      --g_iteration_depth;
    }
  }
  g_iteration_depth = 0;
  if (at_end != nullptr) *at_end = 1;
  return &default_;
}

void KtBTreeBase::_clear(KtBTreeNode* node) {
  if (node->leaf == 0) {
    for (uint32_t j = 0; j < node->count; ++j) _clear(static_cast<KtBTreeNode*>(node->entries[j]));
  }
  KtHeapFree(node);
}

void KtBTreeBase::Clear() {
  if (root_ != nullptr) _clear(root_);
  root_ = nullptr;
}
