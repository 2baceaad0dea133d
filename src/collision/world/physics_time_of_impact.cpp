// How far a physics object can move before it strikes something: sweeps of
// its shapes (the end pose grown by the sweep skin, then the swept volume)
// and a bisection of the remaining budget.
#include <cmath>

#include "collision/tests/box_segment_tests.h"
#include "collision/tests/lane_math.h"
#include "collision/world/physics_query_callbacks.h"
#include "collision/world/physics_shape_kinds.h"

namespace {

namespace lanes = collision_lanes;
using namespace physics_shape_kinds;

constexpr KtTransform kIdentity{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
// The bisection ends once the two times lie this close along the motion.
constexpr float kImpactLength = 1.0f / 512.0f;

using SweepFunction = int32_t (*)(KtPhysicsSweepQuery&, KtCollisionTreeNode*, int32_t, int32_t);

// The end pose grown by the sweep skin, then the volume swept on the way.
template <class Kind, SweepFunction End, SweepFunction Hull>
int32_t SweepShape(const KtPhysicsTreeRef& ref, const KtCollisionTreeEntry& entry, const KtTransform* m,
                   KtPhysicsSweepQuery& query) {
  const typename Kind::Shape start = Kind::Make(entry, m);
  typename Kind::Shape end = start;
  Kind::Move(&end, query.displacement);
  const typename Kind::Grown grown = Kind::Grow(end, kKtPhysicsSweepSkin);
  KtPhysicsCallback<KtPhysicsSweepQuery, End> end_callback(&query);
  if (Kind::Query(grown, ref.root, &end_callback) != 0) return 1;
  KtPhysicsCallback<KtPhysicsSweepQuery, Hull> hull_callback(&query);
  return Kind::Swept(start, query.displacement, ref.root, &hull_callback);
}

// The cell's bounds (grown by the contact skin) where the motion ends, or
// failing that the capsule its bounding sphere sweeps, against the root.
int32_t SweepCullPasses(const KtCollisionTreeNode& cell, const KtTransform* m, const KtVector& d,
                        const KtCollisionTreeNode& root) {
  KtSphere sphere;
  if (m == nullptr) {
    KtAabb grown = cell.bounds;
    InflateAabbInPlace(&grown, kKtPhysicsContactSkin);
    TranslatePairInPlace(&grown, d);
    if (AabbOverlap(grown, root.bounds) != 0) return 1;
    AabbBoundingSphere(&sphere, cell.bounds);
  } else {
    KtObb placed;
    TransformAabbToObb(&placed, *m, cell.bounds);
    KtObb grown;
    InflateObb(&grown, placed, kKtPhysicsContactSkin);
    if (AabbObbOverlap(root.bounds, grown) != 0) return 1;
    ObbBoundingSphere(&sphere, placed);
  }
  KtCapsule motion;
  SweptSphereCapsule(&motion, sphere, d);
  return CapsuleAabbOverlap(motion, root.bounds);
}

int32_t SweepWalk(const KtPhysicsTreeRef& ref, const KtTransform* m, KtCollisionTreeNode* cell,
                  KtPhysicsSweepQuery& query) {
  if (SweepCullPasses(*cell, m, query.displacement, *ref.root) == 0) return 0;
  for (int32_t i = 0; i < cell->count; ++i) {
    const KtCollisionTreeEntry& entry = cell->entries[i];
    if (entry.kind == kKtCollisionEntryCell) {
      KtCollisionTreeNode* child = entry.Cell();
      if (child->active == 0 || child->empty != 0) continue;
      int32_t blocked;
      if (child->transform != nullptr) {
        const KtTransform composed = PlacementInFrame(*child->transform, m);
        blocked = SweepWalk(ref, &composed, child, query);
      } else {
        blocked = SweepWalk(ref, m, child, query);
      }
      if (blocked != 0) return 1;
      continue;
    }
    if (entry.kind < kKtCollisionEntrySphere || entry.kind > kKtCollisionEntryOrientedBox) continue;
    query.cell = cell;
    query.entry = i;
    query.has_transform = m != nullptr ? 1 : 0;
    query.matrix = m != nullptr ? *m : kIdentity;
    int32_t blocked = 0;
    switch (entry.kind) {
      case kKtCollisionEntrySphere:
        blocked = SweepShape<SphereKind, &OnSweepEndSphere, &OnSweepHullSphere>(ref, entry, m, query);
        break;
      case kKtCollisionEntryCapsule:
        blocked = SweepShape<CapsuleKind, &OnSweepEndCapsule, &OnSweepHullCapsule>(ref, entry, m, query);
        break;
      case kKtCollisionEntryBox:
        if (m != nullptr) {
          blocked = SweepShape<BoxInFrameKind, &OnSweepEndBoxInFrame, &OnSweepHullBoxInFrame>(ref, entry, m, query);
        } else {
          blocked = SweepShape<BoxKind, &OnSweepEndBox, &OnSweepHullBox>(ref, entry, m, query);
        }
        break;
      case kKtCollisionEntryTriangle:
        blocked = SweepShape<TriangleKind, &OnSweepEndTriangle, &OnSweepHullTriangle>(ref, entry, m, query);
        break;
      default:
        blocked = SweepShape<ObbKind, &OnSweepEndObb, &OnSweepHullObb>(ref, entry, m, query);
        break;
    }
    if (blocked != 0) return 1;
  }
  return 0;
}

// One sweep of the object's cell against one tree. The walk rewrites the
// query's frame for each shape (a child cell composes its own), so the
// object's is taken afresh.
int32_t SweepRef(KtPhysicsObject& object, const KtPhysicsTreeRef& ref, KtPhysicsSweepQuery& query) {
  ref.root->RefitBounds();
  query.owner = ref.owner;
  KtMatrix world;
  if (object.cell.GetWorldTransform(&world) != 0) {
    return KtPhysicsObject::SweepCellInFrame(ref, TransformOfMatrix(world), &object.cell, query);
  }
  return KtPhysicsObject::SweepCell(ref, &object.cell, query);
}

// Where the whole motion first touches anything below the root, or null.
// A cell found below a transform of the tree keeps the root: the sweeps
// start their queries in the start cell's own frame, and a cell deeper than
// a placed child would have them in the wrong one.
KtCollisionTreeNode* NarrowedRoot(KtCollisionTreeNode* root, const KtCapsule& motion) {
  KtCollisionTreeNode* found = LocateTreeCapsule(root, &motion);
  if (found == nullptr) return nullptr;
  for (const KtCollisionTreeNode* up = found; up != nullptr && up != root; up = up->parent) {
    if (up->transform != nullptr) return root;
  }
  return found;
}

}  // namespace

int32_t KtPhysicsObject::SweepCell(const KtPhysicsTreeRef& ref, KtCollisionTreeNode* c, KtPhysicsSweepQuery& query) {
  return SweepWalk(ref, nullptr, c, query);
}

int32_t KtPhysicsObject::SweepCellInFrame(const KtPhysicsTreeRef& ref, const KtTransform& m, KtCollisionTreeNode* c,
                                          KtPhysicsSweepQuery& query) {
  return SweepWalk(ref, &m, c, query);
}

int32_t KtPhysicsObject::SweepTrees(const KtPhysicsTreeRef* refs, int32_t n, KtPhysicsSweepQuery& query) {
  for (int32_t r = 0; r < n; ++r) {
    if (refs[r].root == nullptr) continue;
    if (SweepRef(*this, refs[r], query) != 0) return 1;
  }
  return 0;
}

int32_t KtPhysicsObject::FindTimeOfImpact(const KtPhysicsTreeRef* refs, int32_t n) {
  if (n > kKtPhysicsMaxRoots) n = kKtPhysicsMaxRoots;
  if (n < 0) n = 0;
  KtPhysicsSweepQuery query;
  query.object = this;
  KtMatrix world;
  query.has_transform = cell.GetWorldTransform(&world);
  query.matrix = query.has_transform != 0 ? TransformOfMatrix(world) : kIdentity;
  const KtTransform own = query.matrix;
  query.displacement = displacement;
  query.time = remaining;
  cell.RefitBounds();
  if (cell.empty != 0) return 0;
  if (SweepTrees(refs, n, query) == 0) return 0;
  // Each ref narrowed to the cell where the whole motion first touches
  // anything.
  KtSphere sphere;
  if (query.has_transform != 0) {
    KtObb placed;
    TransformAabbToObb(&placed, own, cell.bounds);
    ObbBoundingSphere(&sphere, placed);
  } else {
    AabbBoundingSphere(&sphere, cell.bounds);
  }
  KtCapsule motion;
  SweptSphereCapsule(&motion, sphere, displacement);
  motion.radius += kKtPhysicsContactSkin;
  KtPhysicsTreeRef narrowed[kKtPhysicsMaxRoots];
  for (int32_t r = 0; r < n; ++r) {
    narrowed[r].owner = refs[r].owner;
    narrowed[r].root = refs[r].root != nullptr ? NarrowedRoot(refs[r].root, motion) : nullptr;
  }
  // The length of one time unit of the motion (none when no budget is left).
  const float squared = lanes::LengthSq(displacement);
  const float per_unit = squared > 0.0f && remaining > 0 ? std::sqrt(squared) / float(remaining) : 0.0f;
  impact_time_low = 0;
  impact_time_high = remaining;
  displacement_low = KtVector{0.0f, 0.0f, 0.0f, displacement.w};
  displacement_high = displacement;
  if (remaining < 2) return 1;
  for (;;) {
    const int32_t mid = int32_t((int64_t(impact_time_low) + impact_time_high) / 2);
    query.time = mid;
    const float f = float(mid) / float(remaining);
    query.displacement = KtVector{displacement.x * f, displacement.y * f, displacement.z * f, displacement.w};
    int32_t blocked = 0;
    for (int32_t r = 0; r < n && blocked == 0; ++r) {
      if (narrowed[r].root == nullptr) continue;
      blocked = SweepRef(*this, narrowed[r], query);
    }
    if (blocked != 0) {
      impact_time_high = mid;
      displacement_high = query.displacement;
    } else {
      impact_time_low = mid;
      displacement_low = query.displacement;
    }
    const int32_t span = impact_time_high - impact_time_low;
    if (impact_time_low > 0 && float(span) * per_unit < kImpactLength) break;
    if (span < 2) break;
  }
  return 1;
}
