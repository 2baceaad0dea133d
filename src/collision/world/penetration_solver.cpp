// The penetration solver and the physics object's pass that runs it.
#include "collision/world/penetration_solver.h"

#include <cfloat>
#include <cmath>

#include "collision/tests/lane_math.h"
#include "collision/world/physics_object.h"

namespace {

namespace lanes = collision_lanes;

// Dot products and differences below this count as zero.
constexpr float kSolverNearlyZero = 1.0f / 65536.0f;
// Squared lengths of cross products below this count as parallel (2^-32).
constexpr float kSolverParallelSquared = 1.0f / 4294967296.0f;

// x, y, z scaled; a direction carries no w.
KtVector SolverStep(const KtVector& u, float k) { return KtVector{u.x * k, u.y * k, u.z * k, 0.0f}; }
KtVector SolverNegated(const KtVector& u) { return KtVector{-u.x, -u.y, -u.z, u.w}; }

}  // namespace

float TripleProduct(const KtVector& a, const KtVector& b, const KtVector& c) {
  return lanes::Dot(lanes::Cross(a, b), c);
}

void KtPenetrationSolver::Init() {
  target = kKtPenetrationTarget;
  step_limit = kKtPenetrationStepLimit;
  displacement = KtVector{};
  start = 0;
  violated_count = 0;
  plane_count = 0;
  active_count = 0;
}

int32_t KtPenetrationSolver::AddPlane(const KtVector& normal, float squared_distance) {
  if (plane_count >= kKtPenetrationMaxPlanes) return 0;
  // No step along any direction moves a plane without a normal: it would
  // divide by a zero dot product.
  if (!(lanes::LengthSq(normal) > kSolverNearlyZero)) return 0;
  KtPenetrationPlane& p = planes[plane_count++];
  p.normal = normal;
  p.separation = squared_distance > 0.0f ? std::sqrt(squared_distance) : 0.0f;
  return 1;
}

int32_t KtPenetrationSolver::Solve() {
  SortPlanes(0, plane_count);
  violated_count = CountViolated(0, plane_count);
  int32_t plans = 0;
  while (violated_count != 0 && plans < kKtPenetrationMaxPlans) {
    PlanOne();
    ++plans;
  }
  return plans;
}

int32_t KtPenetrationSolver::HasDisplacement() const {
  return displacement.x != 0.0f || displacement.y != 0.0f || displacement.z != 0.0f ? 1 : 0;
}

void KtPenetrationSolver::PlanOne() {
  const int32_t a = start;
  // Copies: the steps below re-sort the planes under the directions.
  const KtVector na = planes[a].normal;
  active_count = 1;
  active[0] = a;
  const int32_t b = FirstConflict(na);
  if (b < 0) {
    if (violated_count >= 2) {
      EqualizeSecond(na);
    } else {
      MoveOnFirst(na);
    }
    return;
  }
  // Hold b still: push along the part of n_a perpendicular to n_b.
  active_count = 2;
  active[1] = b;
  const KtVector nb = planes[b].normal;
  KtVector f = lanes::Cross(lanes::Cross(na, nb), nb);
  if (lanes::LengthSq(f) < kSolverParallelSquared) return DropPlanes(1);
  f = lanes::Normalize(f);
  const float fa = lanes::Dot(f, na);
  if (std::fabs(fa) < kSolverNearlyZero) return DropPlanes(1);
  if (fa < 0.0f) f = SolverNegated(f);
  const int32_t m = FirstConflict(f);
  if (m < 0) {
    if (violated_count >= 2) {
      EqualizeSecond(f);
    } else {
      MoveOnFirst(f);
    }
    return;
  }
  // Hold b and m still: push along their common edge.
  active_count = 3;
  active[2] = m;
  KtVector v = lanes::Normalize(lanes::Cross(nb, planes[m].normal));
  const float va = lanes::Dot(v, na);
  if (std::fabs(va) < kSolverNearlyZero) return DropPlanes(1);
  if (va < 0.0f) v = SolverNegated(v);
  if (FirstConflict(v) >= 0) return Finish();
  if (violated_count >= 2) {
    EqualizeSecond(v);
  } else {
    MoveOnFirst(v);
  }
}

void KtPenetrationSolver::PlanTwo() {
  const int32_t a = start;
  const KtVector n0 = planes[a].normal;
  const KtVector n1 = planes[a + 1].normal;
  active_count = 2;
  active[0] = a;
  active[1] = a + 1;
  // Opposite normals have no direction that pushes both.
  const KtVector sum = lanes::Add(n0, n1);
  if (lanes::LengthSq(sum) < kSolverParallelSquared) return DropPlanes(2);
  KtVector u = lanes::Normalize(sum);
  const int32_t c = FirstConflict(u);
  if (c >= 0) {
    active_count = 3;
    active[2] = c;
    KtVector g = lanes::Cross(lanes::Sub0(n0, n1), planes[c].normal);
    if (lanes::LengthSq(g) < kSolverParallelSquared) return DropPlanes(2);
    g = lanes::Normalize(g);
    const float gu = lanes::Dot(g, u);
    if (std::fabs(gu) < kSolverNearlyZero) return DropPlanes(2);
    if (gu < 0.0f) g = SolverNegated(g);
    if (FirstConflict(g) >= 0) return Finish();
    u = g;
  }
  if (violated_count >= 3) {
    EqualizeThird(u);
  } else {
    MoveOnFirst(u);
  }
}

void KtPenetrationSolver::PlanThree() {
  const int32_t a = start;
  const KtVector n0 = planes[a].normal;
  active_count = 3;
  active[0] = a;
  active[1] = a + 1;
  active[2] = a + 2;
  KtVector e = lanes::Cross(lanes::Sub0(planes[a + 1].normal, n0), lanes::Sub0(planes[a + 2].normal, n0));
  if (lanes::LengthSq(e) < kSolverParallelSquared) return DropPlanes(3);
  e = lanes::Normalize(e);
  const float ea = lanes::Dot(e, n0);
  if (std::fabs(ea) < kSolverNearlyZero) return DropPlanes(3);
  if (ea < 0.0f) e = SolverNegated(e);
  if (FirstConflict(e) >= 0) return Finish();
  if (violated_count > 3) {
    EqualizeFourth(e);
  } else {
    MoveOnFirstFinal(e);
  }
}

void KtPenetrationSolver::EqualizeSecond(const KtVector& u) { Equalize(1, u); }
void KtPenetrationSolver::EqualizeThird(const KtVector& u) { Equalize(2, u); }
void KtPenetrationSolver::EqualizeFourth(const KtVector& u) { Equalize(3, u); }

void KtPenetrationSolver::Equalize(int32_t k, const KtVector& u) {
  const bool final_move = k == 3;
  const int32_t a = start;
  const int32_t b = a + k;
  const float da = planes[a].separation;
  const float db = planes[b].separation;
  const float h = lanes::Dot(planes[a].normal, u);
  const float f = lanes::Dot(planes[b].normal, u);
  // u leaves plane b where it is, and b is clear: only a needs the push.
  if (std::fabs(f) < kSolverNearlyZero && db > target) return MoveOnPlane(0, u, final_move);
  // Already equal, or u changes both alike: push them together.
  const bool moves_b = final_move ? std::fabs(f) > kSolverNearlyZero : std::fabs(f) >= kSolverNearlyZero;
  if (moves_b && (std::fabs(f - h) < kSolverNearlyZero || std::fabs(db - da) < kSolverNearlyZero)) {
    if (k == 1) return PlanTwo();
    if (k == 2) return PlanThree();
    return Finish();
  }
  // u barely moves either plane: no meeting point to step to.
  if (std::fabs(f - h) < kSolverNearlyZero) return MoveOnPlane(0, u, final_move);
  const float sigma = (db - da) / (f - h);
  const float common = (f * da - h * db) / (f - h);
  if (sigma > 0.0f || common >= target) {
    // The two never meet below the target: push the one that needs it.
    return MoveOnPlane(target > db ? k : 0, u, final_move);
  }
  const KtVector s = SolverStep(u, sigma);
  const int32_t o = FindBlockingPlane(s);
  if (o >= 0) {
    KtVector blocked;
    if (StepOnPlane(o, u, &blocked) == 0) return Finish();
    if (ApplyStep(blocked) != 0) return;
    if (final_move) return Finish();
    AdmitPlane(o);
    return ResortAndTrim();
  }
  if (ApplyStep(s) != 0) return;
  if (final_move) return Finish();
  ResortAndTrim();
  if (k == 1 && violated_count >= 2) return PlanTwo();
  if (k == 2 && violated_count >= 3) return PlanThree();
}

void KtPenetrationSolver::MoveOnFirst(const KtVector& u) { MoveOnPlane(0, u, false); }
void KtPenetrationSolver::MoveOnSecond(const KtVector& u) { MoveOnPlane(1, u, false); }
void KtPenetrationSolver::MoveOnThird(const KtVector& u) { MoveOnPlane(2, u, false); }
void KtPenetrationSolver::MoveOnFirstFinal(const KtVector& u) { MoveOnPlane(0, u, true); }
void KtPenetrationSolver::MoveOnFourthFinal(const KtVector& u) { MoveOnPlane(3, u, true); }

void KtPenetrationSolver::MoveOnPlane(int32_t k, const KtVector& u, bool final_move) {
  KtVector s;
  if (StepOnPlane(start + k, u, &s) == 0) return Finish();
  const int32_t o = FindBlockingPlane(s);
  if (o >= 0) {
    KtVector blocked;
    if (StepOnPlane(o, u, &blocked) == 0) return Finish();
    const int32_t clamped = ApplyStep(blocked);
    if (final_move) return Finish();
    if (clamped == 0) {
      AdmitPlane(o);
      ResortAndTrim();
    }
    return;
  }
  if (ApplyStep(s) != 0) return;
  ResortAndRecount();
}

int32_t KtPenetrationSolver::StepOnPlane(int32_t k, const KtVector& u, KtVector* s) const {
  const float along = lanes::Dot(planes[k].normal, u);
  if (std::fabs(along) < kSolverNearlyZero) return 0;
  *s = SolverStep(u, (planes[k].separation - target) / along);
  return 1;
}

int32_t KtPenetrationSolver::ApplyStep(const KtVector& s) {
  if (IsWithinLimit(s) == 0) {
    ClampStep(s);
    Finish();
    return 1;
  }
  for (int32_t j = 0; j < plane_count; ++j) planes[j].separation -= lanes::Dot(planes[j].normal, s);
  displacement.x += s.x;
  displacement.y += s.y;
  displacement.z += s.z;
  return 0;
}

int32_t KtPenetrationSolver::IsWithinLimit(const KtVector& s) const {
  const KtVector end{displacement.x + s.x, displacement.y + s.y, displacement.z + s.z, 0.0f};
  return lanes::LengthSq(end) < step_limit * step_limit ? 1 : 0;
}

void KtPenetrationSolver::ClampStep(const KtVector& s) {
  const KtVector u = lanes::Normalize(s);
  const float g = lanes::Dot(displacement, u);
  const float r = g * g + step_limit * step_limit - lanes::LengthSq(displacement);
  const float h = r > 0.0f ? std::sqrt(r) : 0.0f;
  const KtVector step = SolverStep(u, h - g);
  for (int32_t j = 0; j < plane_count; ++j) planes[j].separation -= lanes::Dot(planes[j].normal, step);
  displacement.x += step.x;
  displacement.y += step.y;
  displacement.z += step.z;
}

int32_t KtPenetrationSolver::FindBlockingPlane(const KtVector& s) const {
  float best = FLT_MAX;
  int32_t found = -1;
  for (int32_t j = start + violated_count; j < plane_count; ++j) {
    const float along = lanes::Dot(planes[j].normal, s);
    // A plane the step does not approach cannot block it (and would divide
    // by zero).
    if (!(along > 0.0f) || !(target > planes[j].separation - along)) continue;
    const float ratio = (planes[j].separation - target) / along;
    if (ratio < best) {
      best = ratio;
      found = j;
    }
  }
  return found;
}

int32_t KtPenetrationSolver::FirstConflict(const KtVector& u) const {
  const int32_t end = start + violated_count;
  for (int32_t i = 0; i < end; ++i) {
    bool held = false;
    for (int32_t k = 0; k < active_count; ++k) held = held || active[k] == i;
    if (!held && lanes::Dot(u, planes[i].normal) < 0.0f) return i;
  }
  return -1;
}

void KtPenetrationSolver::AdmitPlane(int32_t o) {
  const int32_t at = start + violated_count;
  if (o != at) SwapPlanes(o, at);
  ++violated_count;
}

void KtPenetrationSolver::ResortAndTrim() {
  SortPlanes(start, plane_count - start);
  while (violated_count > 0 && planes[start + violated_count - 1].separation >= target + kSolverNearlyZero) {
    --violated_count;
  }
}

void KtPenetrationSolver::ResortAndRecount() {
  SortPlanes(start, plane_count - start);
  violated_count = CountViolated(start, violated_count);
}

void KtPenetrationSolver::SortPlanes(int32_t first, int32_t n) {
  const int32_t end = first + n;
  for (int32_t i = first; i < end; ++i) {
    int32_t least = i;
    for (int32_t j = i + 1; j < end; ++j) {
      if (planes[j].separation < planes[least].separation) least = j;
    }
    if (least != i) SwapPlanes(i, least);
  }
}

int32_t KtPenetrationSolver::CountViolated(int32_t first, int32_t n) const {
  int32_t count = 0;
  for (int32_t j = first; j < first + n; ++j) count += planes[j].separation < target ? 1 : 0;
  return count;
}

void KtPenetrationSolver::SkipPlanes(int32_t k) {
  start += k;
  violated_count -= k;
}

void KtPenetrationSolver::DropPlanes(int32_t k) {
  SkipPlanes(k);
  ResortAndRecount();
}

void KtPenetrationSolver::SwapPlanes(int32_t i, int32_t j) {
  const KtPenetrationPlane t = planes[i];
  planes[i] = planes[j];
  planes[j] = t;
}

void KtPenetrationSolver::Finish() {
  start = plane_count;
  violated_count = 0;
}

int32_t KtPhysicsObject::ResolvePenetration() {
  KtPenetrationSolver solver;
  solver.Init();
  const int32_t n = contact_count < kKtPhysicsMaxContacts ? contact_count : kKtPhysicsMaxContacts;
  for (int32_t i = 0; i < n; ++i) solver.AddPlane(contacts[i].normal, contacts[i].distance_squared);
  solver.Solve();
  if (solver.HasDisplacement() == 0) return 0;
  KtMatrix world;
  if (cell.GetWorldTransform(&world) != 0) {
    TranslateInFrame(&cell, TransformOfMatrix(world), solver.displacement);
  } else {
    TranslateCell(&cell, solver.displacement);
  }
  return 1;
}
