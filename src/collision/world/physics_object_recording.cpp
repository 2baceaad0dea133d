// How a physics object records what its queries find: contacts, the hit,
// the centre both refer to and the motion of another object.
#include <cmath>

#include "collision/tests/lane_math.h"
#include "collision/tests/pair_frames.h"
#include "collision/world/physics_object.h"

namespace {

namespace lanes = collision_lanes;

// Contacts whose planes lie within this of each other describe one obstacle.
constexpr float kPlaneTolerance = 1.0f / 64.0f;
// The squared length below which an offset counts as none (2^-32).
constexpr float kOffsetEpsilonSquared = 1.0f / 4294967296.0f;

// The vector from p0 to p1 (w of p1), its squared length and its direction.
struct PointPair {
  KtVector v;
  float s;
  KtVector n;
};
PointPair MakePointPair(const KtVector& p0, const KtVector& p1) {
  PointPair r;
  r.v = KtVector{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z, p1.w};
  r.s = lanes::Dot(r.v, r.v);
  if (r.s > 0.0f) {
    const float length = std::sqrt(r.s);
    r.n = KtVector{r.v.x / length, r.v.y / length, r.v.z / length, r.v.w};
  } else {
    r.n = KtVector{0.0f, 0.0f, 0.0f, r.v.w};
  }
  return r;
}

}  // namespace

int32_t KtPhysicsObject::GetCentre(KtVector* out) const {
  KtMatrix world;
  const int32_t placed = cell.GetWorldTransform(&world);
  if (placed != 0) {
    KtObb box;
    TransformAabbToObb(&box, TransformOfMatrix(world), cell.bounds);
    *out = box.center;
  } else {
    const KtVector& lo = cell.bounds.minimum;
    const KtVector& hi = cell.bounds.maximum;
    *out = KtVector{(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f, lo.w};
  }
  return placed;
}

void KtPhysicsObject::AddContact(const KtVector& p0, const KtVector& p1, KtPhysicsObject* other,
                                 KtCollisionTreeNode* obstacle_cell, int32_t entry, int32_t sub_index) {
  const PointPair pair = MakePointPair(p0, p1);
  bool covered = false;
  bool replaced = false;
  int32_t kept = 0;
  const int32_t n = contact_count < kKtPhysicsMaxContacts ? contact_count : kKtPhysicsMaxContacts;
  for (int32_t j = 0; j < n; ++j) {
    const KtPhysicsContact c = contacts[j];
    const float d = c.distance_squared;
    bool keep = true;
    if (pair.s > d) {
      // A farther contact whose obstacle point lies on a nearer contact's
      // plane adds nothing.
      if (std::fabs(lanes::Dot(lanes::Sub(p1, c.point), c.normal) - d) < kPlaneTolerance) covered = true;
    } else {
      // A nearer contact replaces one whose plane point lies on its own plane.
      const KtVector on_plane = lanes::Mad(c.point, c.normal, d);
      if (std::fabs(lanes::Dot(lanes::Sub(on_plane, p1), pair.n)) < kPlaneTolerance) {
        keep = false;
        covered = true;
        replaced = true;
      }
    }
    if (keep) contacts[kept++] = c;
  }
  contact_count = kept;
  if ((covered && !replaced) || kept >= kKtPhysicsMaxContacts) return;
  contacts[contact_count++] = KtPhysicsContact{p0, pair.n, pair.s, obstacle_cell, entry, sub_index, other};
}

void KtPhysicsObject::GetOtherMotionAt(const KtPhysicsObject& other, int32_t k, KtVector* out) const {
  const int64_t shifted = int64_t(k) + other.remaining - remaining;
  // An object with no budget left makes no more motion (and no division).
  if (shifted >= 1 && other.moving == 1 && other.remaining > 0) {
    const float f = float(shifted) / float(other.remaining);
    *out = KtVector{f * other.displacement.x, f * other.displacement.y, f * other.displacement.z, 0.0f};
  } else {
    *out = KtVector{0.0f, 0.0f, 0.0f, 0.0f};
  }
}

void KtPhysicsObject::RecordHit(const KtVector& p0, const KtVector& p1, KtPhysicsObject* other,
                                KtCollisionTreeNode* obstacle_cell, int32_t entry, int32_t sub_index) {
  const PointPair pair = MakePointPair(p0, p1);
  KtVector approach = displacement;
  if (other != nullptr) {
    KtVector motion;
    GetOtherMotionAt(*other, impact_time_high, &motion);
    approach = lanes::Sub(approach, motion);
  }
  // Only an obstacle the object moves into stops it.
  if (lanes::Dot(approach, pair.n) <= 0.0f) return;
  if (hit == 1 && pair.s > hit_distance_squared) return;
  hit = 1;
  hit_point = p0;
  hit_normal = pair.n;
  hit_distance_squared = pair.s;
  hit_cell = obstacle_cell;
  hit_entry = entry;
  hit_sub_index = sub_index;
  hit_object = other;
}

int32_t KtPhysicsObject::GetOffsetAt(const KtPhysicsObject& other, const KtVector& point, int32_t k,
                                     KtVector* out) const {
  KtVector motion;
  GetOtherMotionAt(other, k, &motion);
  *out = lanes::Sub(point, motion);
  return lanes::Dot(*out, *out) >= kOffsetEpsilonSquared ? 1 : 0;
}
