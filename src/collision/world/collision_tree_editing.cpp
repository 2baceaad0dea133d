// Filling and emptying a KtCollisionTree: adds at the cell the bounds give,
// overflow chains of pool cells, removal with the hole refilled from the end
// of the chain, moves, and emptying the whole tree.
#include "collision/world/collision_tree.h"

#include "kernel/log.h"

namespace {

// The child of a cell's overflow link; null when it has none.
KtCollisionTreeNode* OverflowChild(const KtCollisionTreeNode* cell, uint64_t pool_value) {
  const int32_t i = cell->FindEntryByValue(pool_value);
  return i >= 0 && cell->entries[i].kind == kKtCollisionEntryCell ? cell->entries[i].Cell() : nullptr;
}

}  // namespace

int32_t KtCollisionTree::_PoolIndex(const KtCollisionTreeNode* cell) const {
  if (pool_ == nullptr || cell < pool_ || cell >= pool_ + pool_count_) return -1;
  return int32_t(cell - pool_);
}

bool KtCollisionTree::_IsGridLink(const KtCollisionTreeEntry& entry) const {
  if (entry.kind != kKtCollisionEntryCell || levels_ == nullptr) return false;
  return entry.value >= CollisionTreeValueOf(levels_[0].first) && entry.value <= CollisionTreeValueOf(root_);
}

KtCollisionTreeNode* KtCollisionTree::GetInsertCell(KtCollisionTreeNode* cell) {
  const uint64_t pool_value = CollisionTreeValueOf(pool_);
  while (cell->count >= KtCollisionTreeNode::kMaxEntries) {
    KtCollisionTreeNode* next = OverflowChild(cell, pool_value);
    // A full cell without its link (filled by hand) has no room to give.
    if (next == nullptr) return nullptr;
    cell = next;
  }
  if (cell->count < KtCollisionTreeNode::kMaxEntries - 1) return cell;
  for (int32_t i = 0; i < pool_count_; ++i) {
    if (pool_used_[i] != 0) continue;
    pool_used_[i] = 1;
    KtCollisionTreeNode* fresh = pool_ + i;
    fresh->Initialize();
    cell->AttachChild(fresh, pool_value);
    cell->MarkDirty();
    return fresh;
  }
  return nullptr;
}

int32_t KtCollisionTree::_Append(KtCollisionTreeNode* target, const KtCollisionTreeEntry& entry) {
  if (entry.kind == kKtCollisionEntryCell) return target->AttachChild(entry.Cell(), entry.value);
  if (entry.kind < 0 || entry.kind > kKtCollisionEntryThickStripMesh) return 0;
  return target->AppendEntry(entry.kind, entry.pointer, entry.value);
}

int32_t KtCollisionTree::_Add(int32_t kind, const void* pointer, const KtAabb& bounds, uint64_t value) {
  KtCollisionTreeNode* cell = FindCell(&bounds);
  if (cell == nullptr) return 0;
  KtCollisionTreeNode* target = GetInsertCell(cell);
  if (target == nullptr) {
    KtLog(KtLogLevel::kWarning, "collision tree: no free overflow cell (pool of %d); a kind %d entry refused",
          pool_count_, kind);
    return 0;
  }
  if (!_Append(target, KtCollisionTreeEntry{kind, pointer, value})) return 0;
  target->MarkDirty();
  return 1;
}

int32_t KtCollisionTree::AddObb(const KtObb* box, uint64_t value) {
  KtAabb b;
  ComputeObbAabb(&b, *box);
  return _Add(kKtCollisionEntryOrientedBox, box, b, value);
}

int32_t KtCollisionTree::AddCapsule(const KtCapsule* capsule, uint64_t value) {
  KtAabb b;
  ComputeCapsuleAabb(&b, *capsule);
  return _Add(kKtCollisionEntryCapsule, capsule, b, value);
}

int32_t KtCollisionTree::AddSphere(const KtSphere* sphere, uint64_t value) {
  KtAabb b;
  ComputeSphereAabb(&b, *sphere);
  return _Add(kKtCollisionEntrySphere, sphere, b, value);
}

int32_t KtCollisionTree::AddTriangle(const KtTriangle* triangle, uint64_t value) {
  KtAabb b;
  ComputeTriangleAabb(&b, *triangle);
  return _Add(kKtCollisionEntryTriangle, triangle, b, value);
}

int32_t KtCollisionTree::AddBox(const KtAabb* box, uint64_t value) { return _Add(kKtCollisionEntryBox, box, *box, value); }

int32_t KtCollisionTree::AddStripMesh(const KtStripMesh* mesh, uint64_t value) {
  return _Add(kKtCollisionEntryStripMesh, mesh, mesh->bounds, value);
}

int32_t KtCollisionTree::AddThickStripMesh(const KtThickStripMesh* mesh, uint64_t value) {
  return _Add(kKtCollisionEntryThickStripMesh, mesh, mesh->bounds, value);
}

int32_t KtCollisionTree::AddSubtree(KtCollisionTreeNode* subtree, uint64_t value) {
  if (subtree == nullptr) return 0;
  KtCollisionTreeNode* cell = FindCellForSubtree(subtree);
  if (cell == nullptr) return 0;
  // Filed under itself (the tree's own root or one of its cells) the sub-tree
  // would make every refit and walk recurse without end; refused before a
  // pool cell is taken for it.
  for (const KtCollisionTreeNode* up = cell; up != nullptr; up = up->parent) {
    if (up == subtree) return 0;
  }
  KtCollisionTreeNode* target = GetInsertCell(cell);
  if (target == nullptr) {
    KtLog(KtLogLevel::kWarning, "collision tree: no free overflow cell (pool of %d); a sub-tree refused", pool_count_);
    return 0;
  }
  if (!target->AttachChild(subtree, value)) return 0;
  target->MarkDirty();
  return 1;
}

KtCollisionTreeNode* KtCollisionTree::FindEntryCell(KtCollisionTreeNode* cell, const void* pointer) const {
  if (cell == nullptr) return nullptr;
  const uint64_t pool_value = CollisionTreeValueOf(pool_);
  KtCollisionTreeNode* last = cell;
  while (last->count >= KtCollisionTreeNode::kMaxEntries) {
    KtCollisionTreeNode* next = OverflowChild(last, pool_value);
    if (next == nullptr) break;
    last = next;
  }
  KtCollisionTreeNode* holder = last;
  while (holder != nullptr && holder->FindEntry(pointer) < 0) holder = holder->parent;
  return holder;
}

int32_t KtCollisionTree::_Take(KtCollisionTreeNode* cell, const void* pointer, KtCollisionTreeEntry* removed) {
  if (cell == nullptr) return 0;
  // A chain is edited from its head, the grid cell.
  while (_PoolIndex(cell) >= 0 && cell->parent != nullptr) cell = cell->parent;
  const uint64_t pool_value = CollisionTreeValueOf(pool_);
  KtCollisionTreeNode* last = cell;
  while (last->count >= KtCollisionTreeNode::kMaxEntries) {
    KtCollisionTreeNode* next = OverflowChild(last, pool_value);
    if (next == nullptr) break;
    last = next;
  }
  // Up from the chain's end: first the chain itself, then the grid cell's
  // ancestors; the top ends the search.
  bool in_chain = true;
  KtCollisionTreeNode* holder = last;
  int32_t index = -1;
  while (holder != nullptr && (index = holder->FindEntry(pointer)) < 0) {
    if (holder == cell) in_chain = false;
    holder = holder->parent;
  }
  if (holder == nullptr) return 0;
  *removed = holder->entries[index];
  holder->RemoveEntry(pointer);
  holder->MarkDirty();
  if (holder != last && in_chain) {
    // Fill the hole from the end of the chain with its first entry that is
    // not an overflow link.
    for (int32_t i = 0; i < last->count; ++i) {
      const KtCollisionTreeEntry moved = last->entries[i];
      if (moved.value == pool_value && moved.kind == kKtCollisionEntryCell) continue;
      last->RemoveEntry(moved.pointer);
      last->MarkDirty();
      _Append(holder, moved);
      holder->MarkDirty();
      break;
    }
  }
  if (last->count == 0 && last != cell) {
    const int32_t p = _PoolIndex(last);
    if (last->parent != nullptr) {
      KtCollisionTreeNode* up = last->parent;
      up->RemoveEntry(last);
      up->MarkDirty();
    }
    if (p >= 0) pool_used_[p] = 0;
  }
  return 1;
}

int32_t KtCollisionTree::Remove(KtCollisionTreeNode* cell, const void* pointer) {
  KtCollisionTreeEntry removed;
  return _Take(cell, pointer, &removed);
}

int32_t KtCollisionTree::RemoveObb(const KtObb* box) { return Remove(FindCellForObb(box), box); }
int32_t KtCollisionTree::RemoveCapsule(const KtCapsule* c) { return Remove(FindCellForCapsule(c), c); }
int32_t KtCollisionTree::RemoveSphere(const KtSphere* s) { return Remove(FindCellForSphere(s), s); }
int32_t KtCollisionTree::RemoveTriangle(const KtTriangle* t) { return Remove(FindCellForTriangle(t), t); }
int32_t KtCollisionTree::RemoveBox(const KtAabb* b) { return Remove(FindCellForBox(b), b); }
int32_t KtCollisionTree::RemoveStripMesh(const KtStripMesh* m) { return Remove(FindCellForStripMesh(m), m); }
int32_t KtCollisionTree::RemoveThickStripMesh(const KtThickStripMesh* m) {
  return Remove(FindCellForThickStripMesh(m), m);
}
int32_t KtCollisionTree::RemoveSubtree(KtCollisionTreeNode* c) { return Remove(FindCellForSubtree(c), c); }

int32_t KtCollisionTree::Move(KtCollisionTreeNode* new_cell, KtCollisionTreeNode* old_cell, const void* pointer,
                              const void* old_pointer) {
  if (new_cell == nullptr || old_cell == nullptr) return 0;
  if (old_pointer == nullptr) old_pointer = pointer;
  if (new_cell == old_cell && pointer == old_pointer) return 1;
  KtCollisionTreeEntry entry;
  if (!_Take(old_cell, old_pointer, &entry)) return 0;
  if (entry.kind == kKtCollisionEntryCell && entry.Cell()->parent != nullptr) entry.Cell()->parent = nullptr;
  entry.pointer = pointer;
  KtCollisionTreeNode* target = GetInsertCell(new_cell);
  if (target == nullptr) {
    // The old chain has room again (the entry just left it): it stays there.
    KtLog(KtLogLevel::kWarning, "collision tree: no free overflow cell (pool of %d); a kind %d entry not moved",
          pool_count_, entry.kind);
    KtCollisionTreeNode* back = GetInsertCell(old_cell);
    if (back != nullptr && _Append(back, entry)) back->MarkDirty();
    return 0;
  }
  if (!_Append(target, entry)) return 0;
  target->MarkDirty();
  return 1;
}

int32_t KtCollisionTree::MoveObb(const KtObb* box, KtCollisionTreeNode* old_cell, const void* old_pointer) {
  return Move(FindCellForObb(box), old_cell, box, old_pointer);
}
int32_t KtCollisionTree::MoveCapsule(const KtCapsule* c, KtCollisionTreeNode* old_cell, const void* old_pointer) {
  return Move(FindCellForCapsule(c), old_cell, c, old_pointer);
}
int32_t KtCollisionTree::MoveSphere(const KtSphere* s, KtCollisionTreeNode* old_cell, const void* old_pointer) {
  return Move(FindCellForSphere(s), old_cell, s, old_pointer);
}
int32_t KtCollisionTree::MoveTriangle(const KtTriangle* t, KtCollisionTreeNode* old_cell, const void* old_pointer) {
  return Move(FindCellForTriangle(t), old_cell, t, old_pointer);
}
int32_t KtCollisionTree::MoveBox(const KtAabb* b, KtCollisionTreeNode* old_cell, const void* old_pointer) {
  return Move(FindCellForBox(b), old_cell, b, old_pointer);
}
int32_t KtCollisionTree::MoveStripMesh(const KtStripMesh* m, KtCollisionTreeNode* old_cell, const void* old_pointer) {
  return Move(FindCellForStripMesh(m), old_cell, m, old_pointer);
}
int32_t KtCollisionTree::MoveThickStripMesh(const KtThickStripMesh* m, KtCollisionTreeNode* old_cell,
                                            const void* old_pointer) {
  return Move(FindCellForThickStripMesh(m), old_cell, m, old_pointer);
}
int32_t KtCollisionTree::MoveSubtree(KtCollisionTreeNode* c, KtCollisionTreeNode* old_cell, const void* old_pointer) {
  return Move(FindCellForSubtree(c), old_cell, c, old_pointer);
}

void KtCollisionTree::RemoveAll() {
  if (root_ == nullptr) return;
  root_->RefitBounds();
  if (root_->empty == 0) _ClearCell(root_);
}

void KtCollisionTree::_ClearCell(KtCollisionTreeNode* cell) {
  const uint64_t pool_value = CollisionTreeValueOf(pool_);
  int32_t i = cell->count - 1;
  for (; i >= 0; --i) {
    const KtCollisionTreeEntry entry = cell->entries[i];
    if (_IsGridLink(entry)) break;
    if (entry.kind == kKtCollisionEntryCell) {
      if (entry.value == pool_value) _FreeOverflowCell(entry.Cell());
      entry.Cell()->parent = nullptr;
    }
    for (int32_t k = i + 1; k < cell->count; ++k) cell->entries[k - 1] = cell->entries[k];
    --cell->count;
    cell->MarkDirty();
  }
  for (; i >= 0; --i) {
    KtCollisionTreeNode* child = cell->entries[i].Cell();
    if (child->empty == 0) _ClearCell(child);
  }
}

void KtCollisionTree::_FreeOverflowCell(KtCollisionTreeNode* cell) {
  const uint64_t pool_value = CollisionTreeValueOf(pool_);
  for (int32_t i = cell->count - 1; i >= 0; --i) {
    const KtCollisionTreeEntry entry = cell->entries[i];
    if (entry.kind == kKtCollisionEntryCell) {
      if (entry.value == pool_value) _FreeOverflowCell(entry.Cell());
      entry.Cell()->parent = nullptr;
    }
    for (int32_t k = i + 1; k < cell->count; ++k) cell->entries[k - 1] = cell->entries[k];
    --cell->count;
    cell->MarkDirty();
  }
  const int32_t p = _PoolIndex(cell);
  if (p >= 0) pool_used_[p] = 0;
}
