// The penetration solver: the pushes the target separation and the step
// limit give on floors, walls and corners, what it refuses to push, that it
// always ends, and the physics object's pass that moves the shapes by it.
#include "collision/world/penetration_solver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "collision/world/physics_object.h"
#include "world_points.h"

namespace penetration_solver_test_cases {

using world_points::D;
using world_points::P;

struct SolverPlane {
  KtVector normal;
  float separation;
};

struct SolverCase {
  const char* what;
  std::vector<SolverPlane> planes;
  KtVector displacement;
};

KtVector Solved(const std::vector<SolverPlane>& planes, KtPenetrationSolver* solver) {
  solver->Init();
  for (const SolverPlane& p : planes) solver->AddPlane(p.normal, p.separation * p.separation);
  solver->Solve();
  return solver->displacement;
}

TEST(PenetrationSolver, PushesOutToTheTargetWithinTheStepLimit) {
  const float s2 = std::sqrt(0.5f);
  const std::vector<SolverCase> cases = {
      {"nothing", {}, D(0, 0, 0)},
      {"all clear", {{D(0, -1, 0), 0.02f}, {D(1, 0, 0), 0.0117188f}}, D(0, 0, 0)},
      // T - 0.0078125 is exactly the limit: clamped onto it.
      {"floor at 0.0078125", {{D(0, -1, 0), 0.0078125f}}, D(0, 0.00390625f, 0)},
      {"floor at 0", {{D(0, -1, 0), 0.0f}}, D(0, 0.00390625f, 0)},
      {"floor within the limit", {{D(0, -1, 0), 0.01f}}, D(0, 0.00171875f, 0)},
      // Equal already: pushed together along the sum of the normals.
      {"two walls", {{D(1, 0, 0), 0.01f}, {D(0, 0, 1), 0.01f}}, D(-0.00171875f, 0, -0.00171875f)},
      {"three walls",
       {{D(1, 0, 0), 0.01f}, {D(0, -1, 0), 0.011f}, {D(0, 0, 1), 0.0105f}},
       D(-0.00171875f, 0.00071875f, -0.00121875f)},
      // The nearer wall is held by the other and dropped, then the other by it.
      {"opposite walls", {{D(1, 0, 0), 0.005f}, {D(-1, 0, 0), 0.008f}}, D(0, 0, 0)},
      // A clear slope the push would reach stops it at the target; the
      // floor's push then slides along the slope: both end at T.
      {"blocked by a slope",
       {{D(0, -1, 0), 0.009f}, {D(s2, s2, 0), 0.0125f}},
       D(0.00078125f / s2 - 0.00271875f, 0.00271875f, 0)},
      // No direction moves a plane without a normal.
      {"zero normal", {{D(0, 0, 0), 0.0f}}, D(0, 0, 0)},
      {"zero normal and a floor", {{D(0, 0, 0), 0.0f}, {D(0, -1, 0), 0.01f}}, D(0, 0.00171875f, 0)},
  };
  for (const SolverCase& c : cases) {
    KtPenetrationSolver solver;
    const KtVector d = Solved(c.planes, &solver);
    EXPECT_NEAR(d.x, c.displacement.x, 2e-6f) << c.what;
    EXPECT_NEAR(d.y, c.displacement.y, 2e-6f) << c.what;
    EXPECT_NEAR(d.z, c.displacement.z, 2e-6f) << c.what;
    EXPECT_EQ(d.w, 0.0f) << c.what;
    EXPECT_LE(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), kKtPenetrationStepLimit * (1 + 1e-5f)) << c.what;
  }
}

TEST(PenetrationSolver, EveryPlaneEndsAtTheTargetWhenTheLimitAllows) {
  // The three walls: each separation rises to T, and the pass settles them.
  KtPenetrationSolver solver;
  Solved({{D(1, 0, 0), 0.01f}, {D(0, -1, 0), 0.011f}, {D(0, 0, 1), 0.0105f}}, &solver);
  for (int32_t i = 0; i < solver.plane_count; ++i) {
    EXPECT_NEAR(solver.planes[i].separation, kKtPenetrationTarget, 2e-6f) << i;
  }
  EXPECT_EQ(solver.violated_count, 0);
  EXPECT_EQ(solver.HasDisplacement(), 1);
}

TEST(PenetrationSolver, EndsWithinTheLimitAndNeverPushesAClearPlaneIn) {
  // Up to twenty planes of a floor and slopes, near the target on either
  // side: the solve ends within its plans, the displacement finite and
  // within the limit, and no plane that was clear ends below the target.
  for (int32_t seed = 1; seed <= 300; ++seed) {
    uint32_t r = uint32_t(seed) * 2654435761u;
    const auto next = [&r]() {
      r = r * 1664525u + 1013904223u;
      return float(r >> 8) / float(1 << 24) * 2.0f - 1.0f;
    };
    const int32_t n = 2 + seed % 19;
    std::vector<SolverPlane> planes;
    for (int32_t i = 0; i < n; ++i) {
      const float x = next();
      const float y = -std::fabs(next()) - 0.5f;
      const float z = next();
      const float length = std::sqrt(x * x + y * y + z * z);
      planes.push_back({D(x / length, y / length, z / length), 0.0117f - next() * 0.004f});
    }
    KtPenetrationSolver solver;
    solver.Init();
    for (const SolverPlane& p : planes) ASSERT_EQ(solver.AddPlane(p.normal, p.separation * p.separation), 1);
    EXPECT_LE(solver.Solve(), kKtPenetrationMaxPlans) << seed;
    const KtVector& d = solver.displacement;
    ASSERT_TRUE(std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z)) << seed;
    EXPECT_LE(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), kKtPenetrationStepLimit * (1 + 1e-5f)) << seed;
    for (const SolverPlane& p : planes) {
      if (p.separation < kKtPenetrationTarget) continue;
      const float now = p.separation - (p.normal.x * d.x + p.normal.y * d.y + p.normal.z * d.z);
      EXPECT_GE(now, kKtPenetrationTarget - 1e-6f) << seed;
    }
  }
  KtPenetrationSolver full;
  full.Init();
  for (int32_t i = 0; i < kKtPenetrationMaxPlanes; ++i) EXPECT_EQ(full.AddPlane(D(0, -1, 0), 0.0f), 1);
  EXPECT_EQ(full.AddPlane(D(0, -1, 0), 0.0f), 0) << "a 21st plane";
}

TEST(PenetrationSolver, ResolvePenetrationMovesTheObjectsShapes) {
  KtCapsule capsule{P(0, 0.26f, 0), P(0, 1.2f, 0), 0.25f};
  KtPhysicsObject object;
  object.GetCell()->AppendCapsule(&capsule, 0);
  // A floor 0.0078125 below, and an all-zero normal that adds nothing.
  object.contact_count = 2;
  object.contacts[0].normal = D(0, -1, 0);
  object.contacts[0].distance_squared = 0.0078125f * 0.0078125f;
  object.contacts[1].normal = D(0, 0, 0);
  object.contacts[1].distance_squared = 0.0f;
  EXPECT_EQ(object.ResolvePenetration(), 1);
  EXPECT_NEAR(capsule.point0.y, 0.26f + 0.00390625f, 1e-6f);
  EXPECT_NEAR(capsule.point1.y, 1.2f + 0.00390625f, 1e-6f);
  EXPECT_EQ(capsule.point0.x, 0.0f);
  EXPECT_EQ(object.contacts[0].distance_squared, 0.0078125f * 0.0078125f) << "the contacts stay as gathered";

  // Under a transform that turns a quarter about z, the push stays up in the
  // world.
  const KtTransform turn{D(0, 1, 0), D(-1, 0, 0), D(0, 0, 1), P(5, 0, 0)};
  KtCollisionTreeNode parent;
  parent.Initialize();
  parent.transform = &turn;
  KtCapsule local{P(0, 0, 0), P(1, 0, 0), 0.25f};
  KtPhysicsObject placed;
  placed.GetCell()->AppendCapsule(&local, 0);
  ASSERT_EQ(parent.AttachChild(placed.GetCell(), 0), 1);
  placed.contact_count = 1;
  placed.contacts[0].normal = D(0, -1, 0);
  placed.contacts[0].distance_squared = 0.01f * 0.01f;
  EXPECT_EQ(placed.ResolvePenetration(), 1);
  // World y is the local x under the turn.
  EXPECT_NEAR(local.point0.x, 0.00171875f, 1e-6f);
  EXPECT_NEAR(local.point0.y, 0.0f, 1e-6f);

  // Nothing nearer than the target: nothing moves.
  object.contact_count = 1;
  object.contacts[0].distance_squared = 0.02f * 0.02f;
  const KtCapsule before = capsule;
  EXPECT_EQ(object.ResolvePenetration(), 0);
  EXPECT_EQ(capsule.point0.y, before.point0.y);
}

}  // namespace penetration_solver_test_cases
