// Support selection: which contacts hold the object (a floor, a crease, a
// corner, the others it is driven into), the acceleration they take up and
// the velocity they stop, turn or strip.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "collision/world/physics_object.h"
#include "world_points.h"

namespace support_selection_test_cases {

using world_points::D;
using world_points::P;

struct SupportsCase {
  const char* what;
  KtVector velocity;
  KtVector acceleration;
  std::vector<KtVector> normals;
  std::vector<std::pair<int32_t, float>> supports;  // contact, coefficient
  KtVector velocity_after;
  KtVector effective;  // acceleration after the supports
};

TEST(Supports, FloorsCreasesCornersAndWhatMovesAway) {
  const float s2 = std::sqrt(0.5f);
  const float crease = 9.8f * s2;  // each slope of a 45-degree V takes this
  const KtVector g = D(0, -9.8f, 0);
  const std::vector<SupportsCase> cases = {
      {"no contacts", D(1, 2, 3), g, {}, {}, D(1, 2, 3), g},
      {"at rest on a floor", D(0, 0, 0), g, {D(0, -1, 0)}, {{0, 9.8f}}, D(0, 0, 0), D(0, 0, 0)},
      // Only the velocity into the floor is compared and stripped.
      {"sliding on a floor", D(3, -0.1f, 1), g, {D(0, -1, 0)}, {{0, 9.8f}}, D(3, 0, 1), D(0, 0, 0)},
      // Falling faster than the floor stops in the remaining time: the
      // floor still takes the acceleration, the velocity is left.
      {"falling onto a floor", D(0, -2, 0), g, {D(0, -1, 0)}, {{0, 9.8f}}, D(0, -2, 0), D(0, 0, 0)},
      {"moving away from a floor", D(0, 5, 0), g, {D(0, -1, 0)}, {}, D(0, 5, 0), g},
      {"a wall beside", D(0, 0, 0), g, {D(1, 0, 0)}, {}, D(0, 0, 0), g},
      // Both slopes hold it; the velocity turns along the crease line.
      {"a crease",
       D(0.05f, 0, 2),
       g,
       {D(-s2, -s2, 0), D(s2, -s2, 0)},
       {{0, crease}, {1, crease}},
       D(0, 0, 2),
       D(0, 0, 0)},
      // Pulled into two walls and the floor, slow: stopped.
      {"a corner at rest",
       D(0, 0, 0),
       D(2, -9.8f, 3),
       {D(1, 0, 0), D(0, -1, 0), D(0, 0, 1)},
       {{0, 2}, {1, 9.8f}, {2, 3}},
       D(0, 0, 0),
       D(0, 0, 0)},
      // Too fast along x for the corner: the crease of the floor and the z
      // wall holds it, the x wall is appended with its share.
      {"a corner too fast",
       D(1, 0, 0),
       D(2, -9.8f, 3),
       {D(1, 0, 0), D(0, -1, 0), D(0, 0, 1)},
       {{1, 9.8f}, {2, 3}, {0, 2}},
       D(1, 0, 0),
       D(0, 0, 0)},
      // A fourth contact outside the corner's cone joins the corner with
      // nothing to take.
      {"a corner and a ceiling",
       D(0, 0, 0),
       D(2, -9.8f, 3),
       {D(1, 0, 0), D(0, -1, 0), D(0, 0, 1), D(0, 1, 0)},
       {{0, 2}, {1, 9.8f}, {2, 3}, {3, 0}},
       D(0, 0, 0),
       D(0, 0, 0)},
  };
  for (const SupportsCase& c : cases) {
    KtSphere sphere{P(0, 0.5f, 0), 0.5f};
    KtPhysicsObject object;
    object.GetCell()->AppendSphere(&sphere, 0);
    object.velocity = c.velocity;
    object.acceleration = c.acceleration;
    object.remaining = kKtPhysicsFrameBudget;
    object.contact_count = int32_t(c.normals.size());
    for (size_t i = 0; i < c.normals.size(); ++i) object.contacts[i].normal = c.normals[i];
    EXPECT_EQ(object.FindSupports(), int32_t(c.supports.size())) << c.what;
    ASSERT_EQ(object.support_count, int32_t(c.supports.size())) << c.what;
    for (size_t i = 0; i < c.supports.size(); ++i) {
      EXPECT_EQ(object.support_contact[i], c.supports[i].first) << c.what << " support " << i;
      EXPECT_NEAR(object.support_coefficient[i], c.supports[i].second, 1e-5f) << c.what << " support " << i;
    }
    EXPECT_NEAR(object.velocity.x, c.velocity_after.x, 1e-5f) << c.what;
    EXPECT_NEAR(object.velocity.y, c.velocity_after.y, 1e-5f) << c.what;
    EXPECT_NEAR(object.velocity.z, c.velocity_after.z, 1e-5f) << c.what;
    KtVector a;
    object.GetAcceleration(&a);
    EXPECT_NEAR(a.x, c.effective.x, 1e-5f) << c.what;
    EXPECT_NEAR(a.y, c.effective.y, 1e-5f) << c.what;
    EXPECT_NEAR(a.z, c.effective.z, 1e-5f) << c.what;
  }
}

TEST(Supports, TheToleranceFollowsTheRemainingTime) {
  // A floor stops the speed into it that it can in the remaining time,
  // t * 9.8 + t / 64: with the whole frame (t = 1/64 s) 9.8/64 + 1/4096.
  const float t = 1.0f / 64.0f;
  const float reach = 9.8f * t + t / 64.0f;
  for (const float remaining_fraction : {1.0f, 0.5f}) {
    const float r = reach * remaining_fraction;
    for (const float speed : {r * 0.999f, r * 1.001f}) {
      KtSphere sphere{P(0, 0.5f, 0), 0.5f};
      KtPhysicsObject object;
      object.GetCell()->AppendSphere(&sphere, 0);
      object.velocity = D(0, -speed, 0);
      object.acceleration = D(0, -9.8f, 0);
      object.remaining = int32_t(kKtPhysicsFrameBudget * remaining_fraction);
      object.contact_count = 1;
      object.contacts[0].normal = D(0, -1, 0);
      EXPECT_EQ(object.FindSupports(), 1) << remaining_fraction << " " << speed;
      EXPECT_FLOAT_EQ(object.velocity.y, speed < r ? 0.0f : -speed) << remaining_fraction << " " << speed;
    }
  }
}

TEST(Supports, AnEmptyObjectOrTwentyContactsStayInTheSlots) {
  // No shapes: no supports, whatever the contacts say.
  KtPhysicsObject empty;
  empty.acceleration = D(0, -9.8f, 0);
  empty.remaining = kKtPhysicsFrameBudget;
  empty.contact_count = 1;
  empty.contacts[0].normal = D(0, -1, 0);
  EXPECT_EQ(empty.FindSupports(), 0);

  // Twenty floor contacts (and a count past the list): one support, the
  // others appended, never past the twenty slots.
  KtSphere sphere{P(0, 0.5f, 0), 0.5f};
  KtPhysicsObject object;
  object.GetCell()->AppendSphere(&sphere, 0);
  object.acceleration = D(0, -9.8f, 0);
  object.remaining = kKtPhysicsFrameBudget;
  object.contact_count = kKtPhysicsMaxContacts + 5;
  for (KtPhysicsContact& c : object.contacts) c.normal = D(0, -1, 0);
  EXPECT_EQ(object.FindSupports(), kKtPhysicsMaxSupports);
  for (int32_t i = 0; i < kKtPhysicsMaxSupports; ++i) EXPECT_EQ(object.support_contact[i], i);
}

}  // namespace support_selection_test_cases
