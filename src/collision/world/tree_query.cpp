#include "collision/world/tree_query.h"

#include "collision/tests/box_segment_tests.h"
#include "collision/tests/box_tests.h"
#include "collision/tests/pair_frames.h"
#include "collision/tests/radius_tests.h"
#include "collision/tests/shape_conversions.h"

namespace {

KtVector Difference(const KtVector& a, const KtVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
KtVector Total(const KtVector& a, const KtVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }

// Reports an overlapping shape entry: with no callback the query stops.
int32_t Report(KtTreeQueryCallback* callback, const KtTreeQueryShape& query, KtCollisionTreeNode* cell, int32_t i) {
  return callback == nullptr ? 1 : (callback->OnEntry(query, cell, i, 0) != 0 ? 1 : 0);
}

}  // namespace

void MakeCapsuleQuery(KtCapsuleQuery* out, const KtCapsule& capsule, KtTreeQueryCallback* callback) {
  out->capsule = capsule;
  out->axis = Difference(capsule.point1, capsule.point0);
  out->sum = Total(capsule.point0, capsule.point1);
  out->doubled_radius = 2.0f * capsule.radius;
  out->callback = callback;
}

void MakeSegmentQuery(KtSegmentQuery* out, const KtSegment& segment, KtTreeQueryCallback* callback) {
  out->segment = segment;
  out->axis = Difference(segment.point1, segment.point0);
  out->sum = Total(segment.point0, segment.point1);
  out->callback = callback;
}

void MakeSphereQuery(KtSphereQuery* out, const KtSphere& sphere, KtTreeQueryCallback* callback) {
  out->sphere = sphere;
  out->squared_radius = sphere.radius * sphere.radius;
  out->callback = callback;
}

namespace {

// What the box walks differ in: the test of the cell's bounds and of each
// entry kind against the box, the box carried into a placed cell's frame
// (an oriented box there) and the box as the callback sees it (an oriented
// box either way).
int32_t BoundsOverlap(const KtAabb& bounds, const KtObb& box) { return AabbObbOverlap(bounds, box); }
int32_t BoundsOverlap(const KtAabb& bounds, const KtAabb& box) { return AabbOverlap(bounds, box); }

int32_t EntryOverlap(const KtCollisionTreeEntry& entry, const KtObb& box) {
  switch (entry.kind) {
    case kKtCollisionEntrySphere:
      return SphereObbOverlap(*entry.Sphere(), box);
    case kKtCollisionEntryCapsule:
      return CapsuleObbOverlap(*entry.Capsule(), box);
    case kKtCollisionEntryBox:
      return AabbObbOverlap(*entry.Box(), box);
    case kKtCollisionEntryOrientedBox:
      return ObbObbOverlap(*entry.OrientedBox(), box);
    default:
      return 0;
  }
}

int32_t EntryOverlap(const KtCollisionTreeEntry& entry, const KtAabb& box) {
  switch (entry.kind) {
    case kKtCollisionEntrySphere:
      return SphereAabbOverlap(*entry.Sphere(), box);
    case kKtCollisionEntryCapsule:
      return CapsuleAabbOverlap(*entry.Capsule(), box);
    case kKtCollisionEntryBox:
      return AabbOverlap(*entry.Box(), box);
    case kKtCollisionEntryOrientedBox:
      return AabbObbOverlap(box, *entry.OrientedBox());
    default:
      return 0;
  }
}

void ToLocal(KtObb* out, const KtTransform& t, const KtObb& box) { ObbToLocal(out, t, box); }
void ToLocal(KtObb* out, const KtTransform& t, const KtAabb& box) { AabbToLocalObb(out, t, box); }

const KtObb& AsObb(const KtObb& box, KtObb* /*storage*/) { return box; }
const KtObb& AsObb(const KtAabb& box, KtObb* storage) {
  AabbToObb(storage, box);
  return *storage;
}

template <class Box>
int32_t QueryCellBox(const Box& box, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback) {
  if (!BoundsOverlap(cell->bounds, box)) return 0;
  KtObb storage;
  const KtTreeQueryShape query{KtTreeQueryShape::kObb, &AsObb(box, &storage)};
  // The count is read again at each step: a callback may remove its entry.
  for (int32_t i = 0; i < cell->count; ++i) {
    const KtCollisionTreeEntry& entry = cell->entries[i];
    if (entry.kind == kKtCollisionEntryCell) {
      KtCollisionTreeNode* child = entry.Cell();
      if (child->active == 0 || child->empty != 0) continue;
      if (child->transform != nullptr) {
        KtObb local;
        ToLocal(&local, *child->transform, box);
        if (QueryCellBox(local, child, callback)) return 1;
      } else if (QueryCellBox(box, child, callback)) {
        return 1;
      }
      continue;
    }
    if (EntryOverlap(entry, box) && Report(callback, query, cell, i)) return 1;
  }
  return 0;
}

template <class Box>
int32_t QueryTreeBox(const Box* box, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback) {
  if (cell == nullptr || box == nullptr) return 0;
  cell->RefitBounds();
  if (cell->empty != 0) return 0;
  if (cell->transform != nullptr) {
    KtObb local;
    ToLocal(&local, *cell->transform, *box);
    return QueryCellBox(local, cell, callback);
  }
  return QueryCellBox(*box, cell, callback);
}

}  // namespace

int32_t QueryCellObb(const KtObb& box, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback) {
  return QueryCellBox(box, cell, callback);
}

int32_t QueryCellAabb(const KtAabb& box, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback) {
  return QueryCellBox(box, cell, callback);
}

int32_t QueryTreeObb(const KtObb* box, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback) {
  return QueryTreeBox(box, cell, callback);
}

int32_t QueryTreeAabb(const KtAabb* box, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback) {
  return QueryTreeBox(box, cell, callback);
}
