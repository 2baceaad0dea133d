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

int32_t QueryCellObb(const KtObb& box, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback) {
  if (!AabbObbOverlap(cell->bounds, box)) return 0;
  const KtTreeQueryShape query{KtTreeQueryShape::kObb, &box};
  // The count is read again at each step: a callback may remove its entry.
  for (int32_t i = 0; i < cell->count; ++i) {
    const KtCollisionTreeEntry& entry = cell->entries[i];
    int32_t hit = 0;
    switch (entry.kind) {
      case kKtCollisionEntryCell: {
        KtCollisionTreeNode* child = entry.Cell();
        if (child->active == 0 || child->empty != 0) continue;
        if (child->transform != nullptr) {
          KtObb local;
          ObbToLocal(&local, *child->transform, box);
          if (QueryCellObb(local, child, callback)) return 1;
        } else if (QueryCellObb(box, child, callback)) {
          return 1;
        }
        continue;
      }
      case kKtCollisionEntrySphere:
        hit = SphereObbOverlap(*entry.Sphere(), box);
        break;
      case kKtCollisionEntryCapsule:
        hit = CapsuleObbOverlap(*entry.Capsule(), box);
        break;
      case kKtCollisionEntryBox:
        hit = AabbObbOverlap(*entry.Box(), box);
        break;
      case kKtCollisionEntryOrientedBox:
        hit = ObbObbOverlap(*entry.OrientedBox(), box);
        break;
      default:
        continue;
    }
    if (hit && Report(callback, query, cell, i)) return 1;
  }
  return 0;
}

int32_t QueryCellAabb(const KtAabb& box, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback) {
  if (!AabbOverlap(cell->bounds, box)) return 0;
  // One callback serves the box and the oriented-box queries: it sees the
  // box as an oriented box.
  KtObb as_obb;
  AabbToObb(&as_obb, box);
  const KtTreeQueryShape query{KtTreeQueryShape::kObb, &as_obb};
  for (int32_t i = 0; i < cell->count; ++i) {
    const KtCollisionTreeEntry& entry = cell->entries[i];
    int32_t hit = 0;
    switch (entry.kind) {
      case kKtCollisionEntryCell: {
        KtCollisionTreeNode* child = entry.Cell();
        if (child->active == 0 || child->empty != 0) continue;
        if (child->transform != nullptr) {
          KtObb local;
          AabbToLocalObb(&local, *child->transform, box);
          if (QueryCellObb(local, child, callback)) return 1;
        } else if (QueryCellAabb(box, child, callback)) {
          return 1;
        }
        continue;
      }
      case kKtCollisionEntrySphere:
        hit = SphereAabbOverlap(*entry.Sphere(), box);
        break;
      case kKtCollisionEntryCapsule:
        hit = CapsuleAabbOverlap(*entry.Capsule(), box);
        break;
      case kKtCollisionEntryBox:
        hit = AabbOverlap(*entry.Box(), box);
        break;
      case kKtCollisionEntryOrientedBox:
        hit = AabbObbOverlap(box, *entry.OrientedBox());
        break;
      default:
        continue;
    }
    if (hit && Report(callback, query, cell, i)) return 1;
  }
  return 0;
}

int32_t QueryTreeObb(const KtObb* box, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback) {
  if (cell == nullptr || box == nullptr) return 0;
  cell->RefitBounds();
  if (cell->empty != 0) return 0;
  if (cell->transform != nullptr) {
    KtObb local;
    ObbToLocal(&local, *cell->transform, *box);
    return QueryCellObb(local, cell, callback);
  }
  return QueryCellObb(*box, cell, callback);
}

int32_t QueryTreeAabb(const KtAabb* box, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback) {
  if (cell == nullptr || box == nullptr) return 0;
  cell->RefitBounds();
  if (cell->empty != 0) return 0;
  if (cell->transform != nullptr) {
    KtObb local;
    AabbToLocalObb(&local, *cell->transform, *box);
    return QueryCellObb(local, cell, callback);
  }
  return QueryCellAabb(*box, cell, callback);
}
