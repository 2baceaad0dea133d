#include "collision/world/collision_tree_node.h"

#include <cfloat>

#include "collision/tests/pair_frames.h"

namespace {

KtVector LaneMin(const KtVector& a, const KtVector& b) {
  return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z, a.w < b.w ? a.w : b.w};
}
KtVector LaneMax(const KtVector& a, const KtVector& b) {
  return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z, a.w > b.w ? a.w : b.w};
}

// a x b for two transforms as 4 x 4 row-vector matrices (a applied first).
void MultiplyTransform(KtMatrix* out, const KtMatrix& a, const KtMatrix& b) {
  KtMatrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0.0f;
      for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  *out = r;
}

}  // namespace

void KtCollisionTreeNode::Initialize() {
  active = 1;
  empty = 1;
  dirty = 1;
  parent = nullptr;
  transform = nullptr;
  count = 0;
  user = 0;
}

int32_t ComputeEntryAabb(KtAabb* out, const KtCollisionTreeEntry& entry) {
  switch (entry.kind) {
    case kKtCollisionEntrySphere:
      ComputeSphereAabb(out, *entry.Sphere());
      return 1;
    case kKtCollisionEntryCapsule:
      ComputeCapsuleAabb(out, *entry.Capsule());
      return 1;
    case kKtCollisionEntryBox:
      *out = *entry.Box();
      return 1;
    case kKtCollisionEntryTriangle:
      ComputeTriangleAabb(out, *entry.Triangle());
      return 1;
    case kKtCollisionEntryOrientedBox:
      ComputeObbAabb(out, *entry.OrientedBox());
      return 1;
    case kKtCollisionEntryStripMesh:
      *out = *entry.Box();
      return 1;
    case kKtCollisionEntryThickStripMesh: {
      // The head bounds hold the points; the mesh reaches its radius beyond.
      const KtThickStripMesh& mesh = *entry.ThickStripMesh();
      const float r = mesh.radius;
      *out = KtAabb{{mesh.bounds.minimum.x - r, mesh.bounds.minimum.y - r, mesh.bounds.minimum.z - r,
                     mesh.bounds.minimum.w},
                    {mesh.bounds.maximum.x + r, mesh.bounds.maximum.y + r, mesh.bounds.maximum.z + r,
                     mesh.bounds.maximum.w}};
      return 1;
    }
    default:
      return 0;
  }
}

void KtCollisionTreeNode::RefitBounds() {
  if (dirty == 0) return;
  empty = 1;
  KtVector lo{FLT_MAX, FLT_MAX, FLT_MAX, 1.0f};
  KtVector hi{-FLT_MAX, -FLT_MAX, -FLT_MAX, 1.0f};
  for (int32_t i = 0; i < count; ++i) {
    const KtCollisionTreeEntry& entry = entries[i];
    KtAabb box;
    if (entry.kind == kKtCollisionEntryCell) {
      KtCollisionTreeNode* child = entry.Cell();
      child->RefitBounds();
      if (child->active == 0 || child->empty != 0) continue;
      if (child->transform != nullptr) {
        KtObb placed;
        TransformAabbToObb(&placed, *child->transform, child->bounds);
        ComputeObbAabb(&box, placed);
      } else {
        box = child->bounds;
      }
    } else if (!ComputeEntryAabb(&box, entry)) {
      continue;
    }
    lo = LaneMin(lo, box.minimum);
    hi = LaneMax(hi, box.maximum);
    empty = 0;
  }
  bounds.minimum = lo;
  bounds.maximum = hi;
  dirty = 0;
}

void KtCollisionTreeNode::MarkDirty() {
  if (dirty != 0) return;
  dirty = 1;
  for (KtCollisionTreeNode* up = parent; up != nullptr && up->dirty == 0; up = up->parent) up->dirty = 1;
}

void KtCollisionTreeNode::RemoveEntry(const void* pointer) {
  const int32_t i = FindEntry(pointer);
  if (i < 0) return;
  if (entries[i].kind == kKtCollisionEntryCell && entries[i].Cell()->parent == this) entries[i].Cell()->parent = nullptr;
  for (int32_t k = i + 1; k < count; ++k) entries[k - 1] = entries[k];
  --count;
}

int32_t KtCollisionTreeNode::FindEntry(const void* pointer) const {
  for (int32_t i = 0; i < count; ++i)
    if (entries[i].pointer == pointer) return i;
  return -1;
}

int32_t KtCollisionTreeNode::FindEntryByValue(uint64_t value) const {
  for (int32_t i = 0; i < count; ++i)
    if (entries[i].value == value) return i;
  return -1;
}

int32_t KtCollisionTreeNode::FindEntryByKind(int32_t kind) const {
  for (int32_t i = 0; i < count; ++i)
    if (entries[i].kind == kind) return i;
  return -1;
}

KtCollisionTreeNode* KtCollisionTreeNode::GetTopCell() {
  KtCollisionTreeNode* cell = this;
  while (cell->parent != nullptr) cell = cell->parent;
  return cell;
}

int32_t KtCollisionTreeNode::GetWorldTransform(KtMatrix* out) const {
  *out = KtMatrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  int32_t any = 0;
  for (const KtCollisionTreeNode* cell = this; cell != nullptr; cell = cell->parent) {
    if (cell->transform == nullptr) continue;
    const KtTransform& t = *cell->transform;
    const KtMatrix m{{{t.row0.x, t.row0.y, t.row0.z, t.row0.w},
                      {t.row1.x, t.row1.y, t.row1.z, t.row1.w},
                      {t.row2.x, t.row2.y, t.row2.z, t.row2.w},
                      {t.translation.x, t.translation.y, t.translation.z, t.translation.w}}};
    MultiplyTransform(out, *out, m);
    any = 1;
  }
  return any;
}

int32_t KtCollisionTreeNode::AttachChild(KtCollisionTreeNode* child, uint64_t value) {
  if (child == nullptr) return 0;
  // A cell under itself would make every refit and walk recurse without end.
  for (const KtCollisionTreeNode* up = this; up != nullptr; up = up->parent) {
    if (up == child) return 0;
  }
  // A full cell refuses before the child leaves its old parent.
  if (count >= kMaxEntries && child->parent != this) return 0;
  if (child->parent != nullptr) child->parent->RemoveEntry(child);
  child->parent = this;
  entries[count++] = KtCollisionTreeEntry{kKtCollisionEntryCell, child, value};
  return 1;
}

int32_t KtCollisionTreeNode::AppendEntry(int32_t kind, const void* pointer, uint64_t value) {
  if (count >= kMaxEntries) return 0;
  entries[count++] = KtCollisionTreeEntry{kind, pointer, value};
  return 1;
}

int32_t KtCollisionTreeNode::AppendSphere(const KtSphere* s, uint64_t v) { return AppendEntry(kKtCollisionEntrySphere, s, v); }
int32_t KtCollisionTreeNode::AppendCapsule(const KtCapsule* c, uint64_t v) {
  return AppendEntry(kKtCollisionEntryCapsule, c, v);
}
int32_t KtCollisionTreeNode::AppendBox(const KtAabb* b, uint64_t v) { return AppendEntry(kKtCollisionEntryBox, b, v); }
int32_t KtCollisionTreeNode::AppendTriangle(const KtTriangle* t, uint64_t v) {
  return AppendEntry(kKtCollisionEntryTriangle, t, v);
}
int32_t KtCollisionTreeNode::AppendObb(const KtObb* b, uint64_t v) { return AppendEntry(kKtCollisionEntryOrientedBox, b, v); }
int32_t KtCollisionTreeNode::AppendStripMesh(const KtStripMesh* m, uint64_t v) {
  return AppendEntry(kKtCollisionEntryStripMesh, m, v);
}
int32_t KtCollisionTreeNode::AppendThickStripMesh(const KtThickStripMesh* m, uint64_t v) {
  return AppendEntry(kKtCollisionEntryThickStripMesh, m, v);
}
