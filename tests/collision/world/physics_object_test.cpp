// The physics object's records: construction and reset, the effective
// acceleration its supports leave, moving its shapes in place (and through
// transforms), and how contacts and the hit are recorded.
#include "collision/world/physics_object.h"

#include <gtest/gtest.h>

#include <cmath>

namespace physics_object_test_cases {

KtVector P(float x, float y, float z) { return KtVector{x, y, z, 1.0f}; }
KtVector V(float x, float y, float z) { return KtVector{x, y, z, 0.0f}; }

void ExpectVector(const KtVector& got, const KtVector& want, const char* what, float tolerance = 1e-5f) {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
  EXPECT_NEAR(got.z, want.z, tolerance) << what;
  EXPECT_NEAR(got.w, want.w, tolerance) << what;
}

TEST(PhysicsObject, StartsEmptyAndResetsToTheSameState) {
  KtPhysicsObject object;
  const KtCollisionTreeNode& cell = *object.GetCell();
  EXPECT_EQ(cell.count, 0);
  EXPECT_EQ(cell.active, 1);
  EXPECT_EQ(cell.empty, 1);
  EXPECT_EQ(cell.dirty, 1);
  EXPECT_EQ(cell.parent, nullptr);
  EXPECT_EQ(cell.transform, nullptr);
  EXPECT_EQ(cell.user, CollisionTreeValueOf(&object));
  EXPECT_EQ(object.contact_count, 0);
  EXPECT_EQ(object.support_count, 0);
  EXPECT_EQ(object.hit, 0);
  EXPECT_EQ(object.remaining, 0);

  // The base acceleration comes back unchanged with no supports.
  object.acceleration = V(0, -9.8f, 0);
  KtVector a;
  object.GetAcceleration(&a);
  ExpectVector(a, V(0, -9.8f, 0), "no supports");

  // Used, then reset: the same state again, the entries' pointers left.
  KtCollisionTreeNode parent;
  parent.Initialize();
  const KtSphere sphere{P(0, 0, 0), 1};
  object.GetCell()->AppendSphere(&sphere, 0);
  ASSERT_EQ(parent.AttachChild(object.GetCell(), 0), 1);
  object.velocity = V(1, 2, 3);
  object.remaining = kKtPhysicsFrameBudget;
  object.contact_count = 3;
  object.support_count = 1;
  object.hit = 1;
  object.GetCell()->dirty = 0;
  EXPECT_EQ(object.Reset(), 0);
  EXPECT_EQ(cell.count, 0);
  EXPECT_EQ(cell.entries[0].pointer, &sphere);
  EXPECT_EQ(cell.parent, nullptr);
  EXPECT_EQ(cell.dirty, 1);
  EXPECT_EQ(cell.user, CollisionTreeValueOf(&object));
  ExpectVector(object.velocity, V(0, 0, 0), "velocity");
  ExpectVector(object.acceleration, V(0, 0, 0), "acceleration");
  EXPECT_EQ(object.remaining, 0);
  EXPECT_EQ(object.contact_count, 0);
  EXPECT_EQ(object.support_count, 0);
  EXPECT_EQ(object.hit, 0);
}

TEST(PhysicsObject, SupportsTakeUpTheAccelerationAlongTheirNormals) {
  KtPhysicsObject object;
  object.acceleration = KtVector{0, -9.8f, 0, 0};
  object.contacts[0].normal = V(0, -1, 0);
  object.contacts[1].normal = V(0.6f, 0, 0.8f);
  object.contact_count = 2;
  // A floor below the object takes the whole pull.
  object.support_count = 1;
  object.support_contact[0] = 0;
  object.support_coefficient[0] = 9.8f;
  KtVector a;
  object.GetAcceleration(&a);
  ExpectVector(a, KtVector{0, 0, 0, 0}, "floor support");
  // Each support lowers it in order; w is kept.
  object.acceleration = KtVector{1, -9.8f, 0, 0.5f};
  object.support_count = 2;
  object.support_contact[1] = 1;
  object.support_coefficient[1] = 2.0f;
  object.GetAcceleration(&a);
  ExpectVector(a, KtVector{1 - 1.2f, 0, -1.6f, 0.5f}, "floor and wall");
}

}  // namespace physics_object_test_cases
