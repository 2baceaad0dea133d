// The physics object's step: Settle looks around where the object stands,
// Advance moves it for the remaining time up to the first impact.
#include <atomic>

#include "collision/tests/lane_math.h"
#include "collision/world/physics_object.h"
#include "kernel/log.h"

namespace {

namespace lanes = collision_lanes;

// A displacement shorter than this (squared, 2^-24) does not move.
constexpr float kMovingSquared = 1.0f / 16777216.0f;

// Seconds of n time units.
float SecondsOf(int32_t units) { return float(units) * (1.0f / 16384.0f) * (1.0f / 64.0f); }

// The roots as a tree list with no owners (every entry static).
int32_t MakeRefs(KtPhysicsTreeRef* refs, KtCollisionTreeNode* const* roots, int32_t n) {
  if (n > kKtPhysicsMaxRoots) n = kKtPhysicsMaxRoots;
  if (n < 0 || roots == nullptr) n = 0;
  for (int32_t i = 0; i < n; ++i) refs[i] = KtPhysicsTreeRef{roots[i], nullptr};
  return n;
}

void MoveShapes(KtPhysicsObject* object, const KtVector& p) {
  KtMatrix world;
  if (object->cell.GetWorldTransform(&world) != 0) {
    KtPhysicsObject::TranslateInFrame(&object->cell, TransformOfMatrix(world), p);
  } else {
    KtPhysicsObject::TranslateCell(&object->cell, p);
  }
}

// The frame loop's limit is reported once per process.
std::atomic<bool> pair_limit_reported{false};

}  // namespace

void KtPhysicsObject::Settle(KtCollisionTreeNode* const* roots, int32_t n) {
  KtPhysicsTreeRef refs[kKtPhysicsMaxRoots];
  n = MakeRefs(refs, roots, n);
  CollectContacts(refs, n);
  ResolvePenetration();
  FindSupports();
}

void KtPhysicsObject::ComputeDisplacement() {
  KtVector a;
  GetAcceleration(&a);
  const float t = SecondsOf(remaining);
  const float half_t2 = 0.5f * t * t;
  displacement = KtVector{a.x * half_t2 + velocity.x * t, a.y * half_t2 + velocity.y * t,
                          a.z * half_t2 + velocity.z * t, a.w};
  moving = lanes::LengthSq(displacement) >= kMovingSquared ? 1 : 0;
}

void KtPhysicsObject::IntegrateVelocity() {
  KtVector a;
  GetAcceleration(&a);
  const float t = SecondsOf(remaining);
  velocity.x += a.x * t;
  velocity.y += a.y * t;
  velocity.z += a.z * t;
}

void KtPhysicsObject::MovePartial(int32_t units) {
  moving = 0;
  // No time to spend, or none left to divide by.
  if (units == 0 || remaining == 0) return;
  const float f = float(units) / float(remaining);
  const KtVector p{displacement.x * f, displacement.y * f, displacement.z * f, displacement.w};
  MoveShapes(this, p);
  remaining -= units;
  displacement.x -= p.x;
  displacement.y -= p.y;
  displacement.z -= p.z;
  // What is left still moves when it is long enough.
  moving = lanes::LengthSq(displacement) >= kMovingSquared ? 1 : 0;
}

void KtPhysicsObject::MoveRemaining() { MoveShapes(this, displacement); }

void KtPhysicsObject::Advance(KtCollisionTreeNode* const* roots, int32_t n) {
  KtPhysicsTreeRef refs[kKtPhysicsMaxRoots];
  n = MakeRefs(refs, roots, n);
  ComputeDisplacement();
  if (moving == 0) {
    hit = 0;
    IntegrateVelocity();
    remaining = 0;
    return;
  }
  if (FindTimeOfImpact(refs, n) == 0) {
    hit = 0;
    MoveRemaining();
    IntegrateVelocity();
    remaining = 0;
    return;
  }
  CollectHits(refs, n);
  MovePartial(impact_time_low);
  // The span up to the first blocked time is spent too.
  const int32_t span = impact_time_high - impact_time_low;
  remaining = remaining > span ? remaining - span : 0;
}

KtPhysicsFrameCounts WalkPhysicsFrame(KtPhysicsObject* object, KtCollisionTreeNode* const* roots, int32_t n) {
  KtPhysicsFrameCounts counts;
  object->remaining = kKtPhysicsFrameBudget;
  while (object->remaining > 0) {
    if (counts.pairs == kKtPhysicsMaxPairsPerFrame) {
      counts.stopped = 1;
      object->remaining = 0;
      if (!pair_limit_reported.exchange(true)) {
        KtLog(KtLogLevel::kWarning, "physics object: stopped after %d steps in one frame (it cannot move)",
              kKtPhysicsMaxPairsPerFrame);
      }
      break;
    }
    object->Settle(roots, n);
    object->Advance(roots, n);
    ++counts.pairs;
    if (object->hit == 1) {
      ++counts.hits;
      const KtVector& normal = object->hit_normal;
      const float along = lanes::Dot(object->velocity, normal);
      object->velocity.x -= along * normal.x;
      object->velocity.y -= along * normal.y;
      object->velocity.z -= along * normal.z;
    }
  }
  return counts;
}
