#pragma once
// KtPenetrationSolver: one displacement that pushes a physics object out of
// every contact nearer than the target separation. Each contact is a plane
// (the normal from the object to the obstacle, the separation); moving by s
// lowers the separation of plane j by dot(n_j, s). An active-set method: the
// nearest violated planes are pushed, up to three at once and equally, planes
// a push would worsen are held still, a push stops where a clear plane would
// become violated, and the total displacement never grows past the step
// limit. What is left over is for the next pass.
//
// Ranges of the plane array: [0, start) settled (guarded, no longer pushed),
// [start, start + violated_count) violated, nearest first, the rest clear.
#include <cstdint>

#include "kernel/engine_math.h"

// Target separation and the longest total displacement of one solve.
constexpr float kKtPenetrationTarget = 3.0f / 256.0f;
constexpr float kKtPenetrationStepLimit = 1.0f / 256.0f;
constexpr int32_t kKtPenetrationMaxPlanes = 20;
// The solve gives up after this many plans (each one a push of up to three
// planes); a pass that could not settle leaves the rest to the next.
constexpr int32_t kKtPenetrationMaxPlans = 64;

struct alignas(16) KtPenetrationPlane {
  KtVector normal;  // unit, x, y, z
  float separation;
};

// dot(cross(a, b), c).
float TripleProduct(const KtVector& a, const KtVector& b, const KtVector& c);

struct alignas(16) KtPenetrationSolver {
  float target = kKtPenetrationTarget;
  float step_limit = kKtPenetrationStepLimit;
  KtVector displacement{};  // x, y, z the total so far; w stays 0
  int32_t start = 0;
  int32_t violated_count = 0;
  int32_t plane_count = 0;
  KtPenetrationPlane planes[kKtPenetrationMaxPlanes]{};
  int32_t active_count = 0;
  int32_t active[3]{};

  // Target, limit, no displacement and no planes.
  void Init();
  // Appends {normal, sqrt(squared_distance)} (separation 0 when the squared
  // distance is not above 0). A normal whose squared length is not above
  // 2^-16 (coincident closest points) gives no direction to push along and
  // is not added; neither is a 21st plane. 1 when added.
  int32_t AddPlane(const KtVector& normal, float squared_distance);
  // Sorts the planes, counts the violated ones and plans until none is left
  // (at most kKtPenetrationMaxPlans plans). The number of plans run.
  int32_t Solve();
  int32_t HasDisplacement() const;

  // The plans: push the nearest violated plane (holding at most two others),
  // the nearest two equally, the nearest three equally.
  void PlanOne();
  void PlanTwo();
  void PlanThree();
  // Bring plane start + k to the nearest one's separation along u, then plan
  // with one more plane (k 1, 2, 3).
  void EqualizeSecond(const KtVector& u);
  void EqualizeThird(const KtVector& u);
  void EqualizeFourth(const KtVector& u);
  // Step along u until plane start + k reaches the target; the final
  // variants end the solve whatever happens.
  void MoveOnFirst(const KtVector& u);
  void MoveOnSecond(const KtVector& u);
  void MoveOnThird(const KtVector& u);
  void MoveOnFirstFinal(const KtVector& u);
  void MoveOnFourthFinal(const KtVector& u);

  // Applies s to every plane and the displacement; a step that would carry
  // the displacement to the limit or past it is clamped onto the limit and
  // ends the solve. 1 when clamped.
  int32_t ApplyStep(const KtVector& s);
  // |displacement + s| < limit.
  int32_t IsWithinLimit(const KtVector& s) const;
  // The part of s that brings |displacement| to exactly the limit, applied.
  void ClampStep(const KtVector& s);
  // The clear plane with the smallest ratio that s would carry below the
  // target, or -1.
  int32_t FindBlockingPlane(const KtVector& s) const;
  // The first plane of [0, start + violated_count), not active, that loses
  // separation along u, or -1.
  int32_t FirstConflict(const KtVector& u) const;
  void AdmitPlane(int32_t o);
  void ResortAndTrim();
  void ResortAndRecount();
  void SortPlanes(int32_t first, int32_t n);
  int32_t CountViolated(int32_t first, int32_t n) const;
  void SkipPlanes(int32_t k);
  void SwapPlanes(int32_t i, int32_t j);
  void Finish();

 private:
  // The step along u that brings plane k to the target; 0 when u barely
  // moves it (the solve then ends rather than take an unbounded step).
  int32_t StepOnPlane(int32_t k, const KtVector& u, KtVector* s) const;
  void DropPlanes(int32_t k);
  // The shared moves and equalizes (k the plane's offset from start).
  void MoveOnPlane(int32_t k, const KtVector& u, bool final_move);
  void Equalize(int32_t k, const KtVector& u);
};
