#include "collision/world/collision_tree_node.h"

#include <cfloat>
#include <cstring>

void KtCollisionTreeNode::Reset() {
  std::memset(static_cast<void*>(this), 0, sizeof(*this));
  minimum = KtVector{FLT_MAX, FLT_MAX, FLT_MAX, 1.0f};
  maximum = KtVector{-FLT_MAX, -FLT_MAX, -FLT_MAX, 1.0f};
  level[0] = level[1] = 1;
  refit_needed = 1;
}

bool KtCollisionTreeNode::AppendEntry(int32_t kind, void* pointer, uint32_t user_value) {
  if (entry_count >= kMaxEntries) return false;
  entries[entry_count++] = KtCollisionEntry{kind, pointer, user_value};
  return true;
}

bool KtCollisionTreeNode::AppendChild(KtCollisionTreeNode* child) {
  if (child == nullptr || child == this) return false;
  if (child->parent != nullptr) RemoveEntry(child->parent, child);
  if (!AppendEntry(kKtCollisionEntryCell, child, 0)) return false;
  child->parent = this;
  return true;
}

void KtCollisionTreeNode::RemoveEntry(KtCollisionTreeNode* cell, KtCollisionTreeNode* child) {
  if (cell == nullptr || child == nullptr) return;
  for (uint32_t i = 0; i < cell->entry_count; ++i) {
    if (cell->entries[i].pointer != child) continue;
    for (uint32_t k = i + 1; k < cell->entry_count; ++k) cell->entries[k - 1] = cell->entries[k];
    --cell->entry_count;
    break;
  }
  if (child->parent == cell) child->parent = nullptr;
}

void KtCollisionTreeNode::RefitBounds(KtCollisionTreeNode* cell) {
  if (cell == nullptr || cell->refit_needed == 0) return;
  bool any_cell = false;
  KtVector lo{FLT_MAX, FLT_MAX, FLT_MAX, 1.0f};
  KtVector hi{-FLT_MAX, -FLT_MAX, -FLT_MAX, 1.0f};
  for (uint32_t i = 0; i < cell->entry_count; ++i) {
    if (cell->entries[i].kind != kKtCollisionEntryCell) continue;
    auto* child = static_cast<KtCollisionTreeNode*>(cell->entries[i].pointer);
    RefitBounds(child);
    any_cell = true;
    lo = KtVector{child->minimum.x < lo.x ? child->minimum.x : lo.x, child->minimum.y < lo.y ? child->minimum.y : lo.y,
                  child->minimum.z < lo.z ? child->minimum.z : lo.z, 1.0f};
    hi = KtVector{child->maximum.x > hi.x ? child->maximum.x : hi.x, child->maximum.y > hi.y ? child->maximum.y : hi.y,
                  child->maximum.z > hi.z ? child->maximum.z : hi.z, 1.0f};
  }
  if (any_cell) {
    cell->minimum = lo;
    cell->maximum = hi;
  }
  cell->refit_needed = 0;
}

void KtCollisionTreeNode::MarkForRefit() {
  for (KtCollisionTreeNode* cell = this; cell != nullptr && cell->refit_pending == 0; cell = cell->parent) {
    cell->refit_needed = 1;
  }
}

void KtCollisionTreeNode::GrowBounds(const KtVector& lo, const KtVector& hi) {
  if (lo.x < minimum.x) minimum.x = lo.x;
  if (lo.y < minimum.y) minimum.y = lo.y;
  if (lo.z < minimum.z) minimum.z = lo.z;
  if (hi.x > maximum.x) maximum.x = hi.x;
  if (hi.y > maximum.y) maximum.y = hi.y;
  if (hi.z > maximum.z) maximum.z = hi.z;
}
