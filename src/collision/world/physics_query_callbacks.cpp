// The physics object's query callbacks: one template per family, told by a
// kind record of the object's shape (how it is made, grown, moved, queried
// and met with an entry).
#include "collision/world/physics_query_callbacks.h"

#include "collision/tests/lane_math.h"
#include "collision/tests/pair_frames.h"
#include "collision/tests/swept_strip_mesh.h"
#include "collision/world/physics_shape_kinds.h"

namespace {

namespace lanes = collision_lanes;

// Below this squared length a relative motion counts as none (2^-32).
constexpr float kNoMotionSquared = 1.0f / 4294967296.0f;

using namespace physics_shape_kinds;

template <class Kind, class Context>
typename Kind::Shape MakeShape(const Context& query) {
  const KtCollisionTreeEntry& e = query.cell->entries[query.entry];
  return Kind::Make(e, query.has_transform != 0 ? &query.matrix : nullptr);
}

// The other object owning a tree entry, or null (static).
KtPhysicsObject* OwnerOf(KtPhysicsOwnerCallback* owner, KtCollisionTreeNode* cell, int32_t entry, int32_t sub) {
  return owner != nullptr ? owner->OwnerOf(cell, entry, sub) : nullptr;
}

// Closest points of the exact shape and one entry, relative to the object's
// centre, to the contact list or the hit.
enum class Record { kContact, kHit };

template <class Kind, Record R>
void RecordPair(KtPhysicsObject& object, const typename Kind::Shape& shape, KtPhysicsObject* other,
                KtCollisionTreeNode* cell, int32_t entry, int32_t sub) {
  KtVector a;
  KtVector b;
  if (Kind::Closest(shape, cell, entry, sub, &a, &b) == 0) return;
  KtVector c;
  object.GetCentre(&c);
  const KtVector p0 = lanes::Sub(a, c);
  const KtVector p1 = lanes::Sub(b, c);
  if (R == Record::kContact) {
    object.AddContact(p0, p1, other, cell, entry, sub);
  } else {
    object.RecordHit(p0, p1, other, cell, entry, sub);
  }
}

template <class Kind, Record R>
int32_t OnPairNested(KtPhysicsNestedQuery<typename Kind::Shape>& nested, KtCollisionTreeNode* cell, int32_t entry,
                     int32_t sub) {
  RecordPair<Kind, R>(*nested.object, nested.shape, nested.other, cell, entry, sub);
  return 0;
}

// The contact and hit members: the shape (for hits moved by D) against the
// entry, or against the owning object's cell offset by its motion.
template <class Kind, Record R>
int32_t OnPair(KtPhysicsQuery& query, KtCollisionTreeNode* cell, int32_t entry, int32_t sub) {
  KtPhysicsObject& object = *query.object;
  typename Kind::Shape shape = MakeShape<Kind>(query);
  const KtVector d = R == Record::kHit ? object.displacement_high : KtVector{};
  KtPhysicsObject* other = OwnerOf(query.owner, cell, entry, sub);
  if (other != nullptr) {
    KtVector e{};
    if (R == Record::kHit) object.GetOtherMotionAt(*other, object.impact_time_high, &e);
    Kind::Move(&shape, lanes::Sub0(d, e));
    KtPhysicsNestedQuery<typename Kind::Shape> nested{&object, other, shape};
    KtPhysicsCallback<KtPhysicsNestedQuery<typename Kind::Shape>, &OnPairNested<Kind, R>> callback(&nested);
    const typename Kind::Grown grown = Kind::Grow(shape, kKtPhysicsContactSkin);
    Kind::Query(grown, other->GetCell(), &callback);
    return 0;
  }
  if (R == Record::kHit) Kind::Move(&shape, d);
  RecordPair<Kind, R>(object, shape, nullptr, cell, entry, sub);
  return 0;
}

// A sweep met the entry of another object's cell: it blocks only when the
// shape at its start does not already touch it.
template <class Kind>
int32_t OnSweepNested(KtPhysicsNestedQuery<typename Kind::Grown>& nested, KtCollisionTreeNode* cell, int32_t entry,
                      int32_t sub) {
  return Kind::Overlap(nested.shape, cell, entry, sub) == 0 ? 1 : 0;
}

// The sweep of the shape against another object's cell with the motion
// relative to it: the grown start shape (no relative motion), else the grown
// end shape and then the swept volume. The end and hull members differ in
// the original only by the hull's queries running without a callback; both
// filter here with the start-touch test, so an object that does not move
// relative to the other never blocks its sweep either way.
template <class Kind>
int32_t SweepOther(KtPhysicsSweepQuery& query, KtPhysicsObject* other) {
  KtPhysicsObject& object = *query.object;
  const typename Kind::Shape start = MakeShape<Kind>(query);
  const typename Kind::Grown grown = Kind::Grow(start, kKtPhysicsSweepSkin);
  KtVector e;
  object.GetOtherMotionAt(*other, query.time, &e);
  const KtVector t = lanes::Sub0(query.displacement, e);
  KtPhysicsNestedQuery<typename Kind::Grown> nested{&object, other, grown};
  KtPhysicsCallback<KtPhysicsNestedQuery<typename Kind::Grown>, &OnSweepNested<Kind>> callback(&nested);
  if (lanes::LengthSq(t) < kNoMotionSquared) return Kind::Query(grown, other->GetCell(), &callback);
  typename Kind::Shape end = start;
  Kind::Move(&end, t);
  const typename Kind::Grown grown_end = Kind::Grow(end, kKtPhysicsSweepSkin);
  if (Kind::Query(grown_end, other->GetCell(), &callback) != 0) return 1;
  return Kind::Swept(start, t, other->GetCell(), &callback);
}

template <class Kind>
int32_t OnSweep(KtPhysicsSweepQuery& query, KtCollisionTreeNode* cell, int32_t entry, int32_t sub) {
  KtPhysicsObject* other = OwnerOf(query.owner, cell, entry, sub);
  // A static entry blocks the sweep.
  if (other == nullptr) return 1;
  return SweepOther<Kind>(query, other);
}

}  // namespace

int32_t OnContactSphere(KtPhysicsQuery& q, KtCollisionTreeNode* c, int32_t e, int32_t s) {
  return OnPair<SphereKind, Record::kContact>(q, c, e, s);
}
int32_t OnContactCapsule(KtPhysicsQuery& q, KtCollisionTreeNode* c, int32_t e, int32_t s) {
  return OnPair<CapsuleKind, Record::kContact>(q, c, e, s);
}
int32_t OnContactBox(KtPhysicsQuery& q, KtCollisionTreeNode* c, int32_t e, int32_t s) {
  return OnPair<BoxKind, Record::kContact>(q, c, e, s);
}
int32_t OnContactBoxInFrame(KtPhysicsQuery& q, KtCollisionTreeNode* c, int32_t e, int32_t s) {
  return OnPair<BoxInFrameKind, Record::kContact>(q, c, e, s);
}
int32_t OnContactTriangle(KtPhysicsQuery& q, KtCollisionTreeNode* c, int32_t e, int32_t s) {
  return OnPair<TriangleKind, Record::kContact>(q, c, e, s);
}
int32_t OnContactObb(KtPhysicsQuery& q, KtCollisionTreeNode* c, int32_t e, int32_t s) {
  return OnPair<ObbKind, Record::kContact>(q, c, e, s);
}

int32_t OnHitSphere(KtPhysicsQuery& q, KtCollisionTreeNode* c, int32_t e, int32_t s) {
  return OnPair<SphereKind, Record::kHit>(q, c, e, s);
}
int32_t OnHitCapsule(KtPhysicsQuery& q, KtCollisionTreeNode* c, int32_t e, int32_t s) {
  return OnPair<CapsuleKind, Record::kHit>(q, c, e, s);
}
int32_t OnHitBox(KtPhysicsQuery& q, KtCollisionTreeNode* c, int32_t e, int32_t s) {
  return OnPair<BoxKind, Record::kHit>(q, c, e, s);
}
int32_t OnHitBoxInFrame(KtPhysicsQuery& q, KtCollisionTreeNode* c, int32_t e, int32_t s) {
  return OnPair<BoxInFrameKind, Record::kHit>(q, c, e, s);
}
int32_t OnHitTriangle(KtPhysicsQuery& q, KtCollisionTreeNode* c, int32_t e, int32_t s) {
  return OnPair<TriangleKind, Record::kHit>(q, c, e, s);
}
int32_t OnHitObb(KtPhysicsQuery& q, KtCollisionTreeNode* c, int32_t e, int32_t s) {
  return OnPair<ObbKind, Record::kHit>(q, c, e, s);
}

// The end and hull members answer alike: a static entry blocks, another
// object's entries through the sweep of its cell.
int32_t OnSweepEndSphere(KtPhysicsSweepQuery& q, KtCollisionTreeNode* c, int32_t e, int32_t s) {
  return OnSweep<SphereKind>(q, c, e, s);
}
int32_t OnSweepEndCapsule(KtPhysicsSweepQuery& q, KtCollisionTreeNode* c, int32_t e, int32_t s) {
  return OnSweep<CapsuleKind>(q, c, e, s);
}
int32_t OnSweepEndBox(KtPhysicsSweepQuery& q, KtCollisionTreeNode* c, int32_t e, int32_t s) {
  return OnSweep<BoxKind>(q, c, e, s);
}
int32_t OnSweepEndBoxInFrame(KtPhysicsSweepQuery& q, KtCollisionTreeNode* c, int32_t e, int32_t s) {
  return OnSweep<BoxInFrameKind>(q, c, e, s);
}
int32_t OnSweepEndTriangle(KtPhysicsSweepQuery& q, KtCollisionTreeNode* c, int32_t e, int32_t s) {
  return OnSweep<TriangleKind>(q, c, e, s);
}
int32_t OnSweepEndObb(KtPhysicsSweepQuery& q, KtCollisionTreeNode* c, int32_t e, int32_t s) {
  return OnSweep<ObbKind>(q, c, e, s);
}
int32_t OnSweepHullSphere(KtPhysicsSweepQuery& q, KtCollisionTreeNode* c, int32_t e, int32_t s) {
  return OnSweep<SphereKind>(q, c, e, s);
}
int32_t OnSweepHullCapsule(KtPhysicsSweepQuery& q, KtCollisionTreeNode* c, int32_t e, int32_t s) {
  return OnSweep<CapsuleKind>(q, c, e, s);
}
int32_t OnSweepHullBox(KtPhysicsSweepQuery& q, KtCollisionTreeNode* c, int32_t e, int32_t s) {
  return OnSweep<BoxKind>(q, c, e, s);
}
int32_t OnSweepHullBoxInFrame(KtPhysicsSweepQuery& q, KtCollisionTreeNode* c, int32_t e, int32_t s) {
  return OnSweep<BoxInFrameKind>(q, c, e, s);
}
int32_t OnSweepHullTriangle(KtPhysicsSweepQuery& q, KtCollisionTreeNode* c, int32_t e, int32_t s) {
  return OnSweep<TriangleKind>(q, c, e, s);
}
int32_t OnSweepHullObb(KtPhysicsSweepQuery& q, KtCollisionTreeNode* c, int32_t e, int32_t s) {
  return OnSweep<ObbKind>(q, c, e, s);
}

void SweptCapsuleStripMesh(KtThickStripMesh* out, const KtCapsule& capsule, const KtVector& d, KtVector* points) {
  points[0] = capsule.point0;
  points[1] = capsule.point1;
  points[2] = lanes::Add(capsule.point0, d);
  points[3] = lanes::Add(capsule.point1, d);
  KtVector lo = points[0];
  KtVector hi = points[0];
  for (int32_t i = 1; i < 4; ++i) {
    lo = lanes::Min(lo, points[i]);
    hi = lanes::Max(hi, points[i]);
  }
  const float r = capsule.radius;
  out->bounds.minimum = KtVector{lo.x - r, lo.y - r, lo.z - r, lo.w};
  out->bounds.maximum = KtVector{hi.x + r, hi.y + r, hi.z + r, hi.w};
  out->index_count = 4;
  out->indices = SegmentPairStripIndices;
  out->points = points;
  out->radius = r;
}
