// The physics object's records: construction and reset, the effective
// acceleration its supports leave, moving its shapes in place (and through
// transforms), and how contacts and the hit are recorded.
#include "collision/world/physics_object.h"

#include <gtest/gtest.h>

#include <cmath>

#include "collision/tests/collision_points.h"

namespace physics_object_test_cases {

using collision_points::P;
using collision_points::V;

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

// A point of a cell's frame placed in the world by the cell's transforms.
KtVector World(const KtCollisionTreeNode& cell, const KtVector& p) {
  KtMatrix m;
  cell.GetWorldTransform(&m);
  return KtVector{p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
                  p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
                  p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2], 1.0f};
}

TEST(PhysicsObject, TranslateCellMovesEveryShapeButStripMeshes) {
  KtSphere sphere{P(0, 0, 0), 1};
  KtCapsule capsule{P(0, 0, 0), P(0, 2, 0), 0.5f};
  KtAabb box{P(-1, -1, -1), P(1, 1, 1)};
  KtTriangle triangle{P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), V(0, 0, 1)};
  KtObb obb{P(1, 1, 1), {V(1, 0, 0), V(0, 1, 0), V(0, 0, 1)}, P(3, 3, 3)};
  const KtVector mesh_points[3] = {P(5, 5, 5), P(6, 5, 5), P(5, 6, 5)};
  const uint16_t mesh_indices[3] = {0, 1, 2};
  const KtStripMesh mesh{{P(5, 5, 5), P(6, 6, 5)}, 3, mesh_indices, mesh_points};
  // A placed child and a plain child with a sphere each, and an empty child.
  KtSphere placed_sphere{P(1, 0, 0), 1};
  KtSphere nested_sphere{P(0, 7, 0), 1};
  KtTransform placement{V(0, 0, 1), V(0, 1, 0), V(-1, 0, 0), P(10, 0, 0)};
  KtCollisionTreeNode placed, nested, empty;
  placed.Initialize();
  nested.Initialize();
  empty.Initialize();
  placed.transform = &placement;
  placed.AppendSphere(&placed_sphere, 0);
  nested.AppendSphere(&nested_sphere, 0);

  KtPhysicsObject object;
  KtCollisionTreeNode* cell = object.GetCell();
  cell->AppendSphere(&sphere, 0);
  cell->AppendCapsule(&capsule, 0);
  cell->AppendBox(&box, 0);
  cell->AppendTriangle(&triangle, 0);
  cell->AppendObb(&obb, 0);
  cell->AppendStripMesh(&mesh, 0);
  cell->AttachChild(&placed, 0);
  cell->AttachChild(&nested, 0);
  cell->AttachChild(&empty, 0);
  KtCollisionTreeNode parent;
  parent.Initialize();
  parent.AttachChild(cell, 0);
  parent.RefitBounds();
  ASSERT_EQ(cell->dirty, 0);
  ASSERT_EQ(placed.dirty, 0);
  const KtVector placed_world = World(placed, placed_sphere.centre);

  // A zero displacement still marks the moved shapes' cells and their
  // ancestors dirty.
  KtPhysicsObject::TranslateCell(cell, V(0, 0, 0));
  EXPECT_EQ(cell->dirty, 1);
  EXPECT_EQ(parent.dirty, 1);
  EXPECT_EQ(nested.dirty, 1);
  parent.RefitBounds();

  const KtVector d = KtVector{1, 2, 3, 9};
  KtPhysicsObject::TranslateCell(cell, d);
  ExpectVector(sphere.centre, P(1, 2, 3), "sphere");
  ExpectVector(capsule.point0, P(1, 2, 3), "capsule point0");
  ExpectVector(capsule.point1, P(1, 4, 3), "capsule point1");
  ExpectVector(box.minimum, P(0, 1, 2), "box min");
  ExpectVector(box.maximum, P(2, 3, 4), "box max");
  ExpectVector(triangle.corner2, P(1, 3, 3), "triangle corner2");
  ExpectVector(triangle.normal, V(0, 0, 1), "the triangle's normal stays");
  ExpectVector(obb.center, P(4, 5, 6), "oriented box");
  ExpectVector(obb.half_extents, P(1, 1, 1), "oriented box extents");
  ExpectVector(mesh_points[0], P(5, 5, 5), "the strip mesh stays");
  ExpectVector(mesh.bounds.minimum, P(5, 5, 5), "the strip mesh's bounds stay");
  ExpectVector(nested_sphere.centre, P(1, 9, 3), "a plain child's shape");
  // The placed child moves through its transform; its shape keeps its
  // local place, and the child's own bounds stay valid.
  ExpectVector(placed_sphere.centre, P(1, 0, 0), "a placed child's shape stays local");
  ExpectVector(placement.translation, P(11, 2, 3), "the placed child's translation");
  const KtVector moved_world = World(placed, placed_sphere.centre);
  ExpectVector(moved_world, KtVector{placed_world.x + 1, placed_world.y + 2, placed_world.z + 3, 1}, "placed world");
  EXPECT_EQ(placed.dirty, 0);
  EXPECT_EQ(cell->dirty, 1);
  EXPECT_EQ(parent.dirty, 1);
}

TEST(PhysicsObject, TranslateInFrameMovesByTheWorldDisplacement) {
  // The object's cell under a parent turned a quarter about y and moved.
  const KtTransform turn{V(0, 0, -1), V(0, 1, 0), V(1, 0, 0), P(4, 0, -2)};
  const KtVector d = V(1, 2, 3);
  for (const bool own_transform : {false, true}) {
    KtCollisionTreeNode parent;
    parent.Initialize();
    parent.transform = &turn;
    KtTransform own{V(0, 1, 0), V(-1, 0, 0), V(0, 0, 1), P(0, 5, 0)};
    KtSphere sphere{P(1, 1, 1), 0.5f};
    KtPhysicsObject object;
    KtCollisionTreeNode* cell = object.GetCell();
    cell->AppendSphere(&sphere, 0);
    if (own_transform) cell->transform = &own;
    parent.AttachChild(cell, 0);
    parent.RefitBounds();
    const KtVector before = World(*cell, sphere.centre);
    KtMatrix m;
    ASSERT_EQ(cell->GetWorldTransform(&m), 1);
    KtPhysicsObject::TranslateInFrame(cell, TransformOfMatrix(m), d);
    const KtVector after = World(*cell, sphere.centre);
    const char* what = own_transform ? "through the cell's own transform" : "the shapes in the cell's frame";
    ExpectVector(after, KtVector{before.x + 1, before.y + 2, before.z + 3, 1}, what);
    if (own_transform) {
      ExpectVector(sphere.centre, P(1, 1, 1), "the shape stays local");
      EXPECT_EQ(cell->dirty, 0) << what;
    } else {
      EXPECT_EQ(cell->dirty, 1) << what;
    }
    EXPECT_EQ(parent.dirty, 1) << what;
  }
}

TEST(PhysicsObject, GetCentreIsTheMiddleOfTheBoundsInTheWorld) {
  KtAabb box{P(0, 0, 0), P(2, 4, 6)};
  KtPhysicsObject object;
  object.GetCell()->AppendBox(&box, 0);
  object.GetCell()->RefitBounds();
  KtVector centre;
  EXPECT_EQ(object.GetCentre(&centre), 0);
  ExpectVector(centre, P(1, 2, 3), "no transform");
  // A quarter turn about z and a move: (1, 2, 3) goes to (-2, 1, 3) + t.
  const KtTransform turn{V(0, 1, 0), V(-1, 0, 0), V(0, 0, 1), P(10, 0, 0)};
  object.GetCell()->transform = &turn;
  EXPECT_EQ(object.GetCentre(&centre), 1);
  ExpectVector(centre, P(8, 1, 3), "placed");
}

TEST(PhysicsObject, AddContactKeepsOneContactPerPlane) {
  KtPhysicsObject object;
  KtCollisionTreeNode obstacle;
  obstacle.Initialize();
  // The floor 1 below a point 1 below the centre (distances of 1 keep the
  // squared and plain lengths alike).
  object.AddContact(P(0, -1, 0), P(0, -2, 0), nullptr, &obstacle, 3, 6);
  ASSERT_EQ(object.contact_count, 1);
  const KtPhysicsContact& first = object.contacts[0];
  ExpectVector(first.point, P(0, -1, 0), "point");
  ExpectVector(first.normal, KtVector{0, -1, 0, 1}, "normal keeps p1's w");
  EXPECT_FLOAT_EQ(first.distance_squared, 1.0f);
  EXPECT_EQ(first.cell, &obstacle);
  EXPECT_EQ(first.entry, 3);
  EXPECT_EQ(first.sub_index, 6);
  EXPECT_EQ(first.object, nullptr);
  // Farther, on the same floor plane: covered, not added.
  object.AddContact(P(1, -0.5f, 0), P(1, -2, 0), nullptr, &obstacle, 4, 0);
  EXPECT_EQ(object.contact_count, 1);
  // A wall: nearer but off the floor's plane, added.
  object.AddContact(P(0.5f, 0, 0), P(0.75f, 0, 0), nullptr, &obstacle, 5, 0);
  ASSERT_EQ(object.contact_count, 2);
  // Nearer, on the floor's plane: replaces the floor contact; the wall moves
  // down over it.
  object.AddContact(P(0, -1.5f, 0), P(0, -2, 0), nullptr, &obstacle, 7, 0);
  ASSERT_EQ(object.contact_count, 2);
  EXPECT_EQ(object.contacts[0].entry, 5);
  EXPECT_EQ(object.contacts[1].entry, 7);
  EXPECT_FLOAT_EQ(object.contacts[1].distance_squared, 0.25f);
  // Coincident points give a zero normal with p1's w.
  KtPhysicsObject touching;
  touching.AddContact(P(0, 0, 0), KtVector{0, 0, 0, 0.5f}, nullptr, &obstacle, 0, 0);
  ASSERT_EQ(touching.contact_count, 1);
  ExpectVector(touching.contacts[0].normal, KtVector{0, 0, 0, 0.5f}, "zero normal");
}

TEST(PhysicsObject, AddContactHoldsTwentyAndAReplacementStillEnters) {
  KtPhysicsObject object;
  // Walls all around at the same distance, none on another's plane.
  auto wall = [](int i) {
    const float a = float(i) * 6.2831853f / 21.0f;
    return KtVector{std::cos(a), 0, std::sin(a), 0};
  };
  for (int i = 0; i < 21; ++i) {
    const KtVector n = wall(i);
    object.AddContact(KtVector{0.5f * n.x, 0, 0.5f * n.z, 1}, KtVector{1.5f * n.x, 0, 1.5f * n.z, 1}, nullptr, nullptr,
                      i, 0);
  }
  ASSERT_EQ(object.contact_count, kKtPhysicsMaxContacts);
  EXPECT_EQ(object.contacts[19].entry, 19);
  // Nearer, on the first wall's plane: the first wall goes, the new one comes.
  const KtVector n = wall(0);
  object.AddContact(KtVector{1.0f * n.x, 0, 1.0f * n.z, 1}, KtVector{1.5f * n.x, 0, 1.5f * n.z, 1}, nullptr, nullptr,
                    99, 0);
  ASSERT_EQ(object.contact_count, kKtPhysicsMaxContacts);
  EXPECT_EQ(object.contacts[0].entry, 1);
  EXPECT_EQ(object.contacts[19].entry, 99);
}

TEST(PhysicsObject, RecordHitKeepsTheNearestApproachingHit) {
  KtPhysicsObject object;
  object.displacement = V(0, -1, 0);
  KtCollisionTreeNode obstacle;
  obstacle.Initialize();
  // Moving away from an obstacle above: ignored.
  object.RecordHit(P(0, 1, 0), P(0, 1.5f, 0), nullptr, &obstacle, 1, 0);
  EXPECT_EQ(object.hit, 0);
  object.RecordHit(P(0, -1, 0), P(0, -1.5f, 0), nullptr, &obstacle, 2, 4);
  ASSERT_EQ(object.hit, 1);
  ExpectVector(object.hit_normal, KtVector{0, -1, 0, 1}, "hit normal");
  EXPECT_FLOAT_EQ(object.hit_distance_squared, 0.25f);
  EXPECT_EQ(object.hit_entry, 2);
  EXPECT_EQ(object.hit_sub_index, 4);
  EXPECT_EQ(object.hit_cell, &obstacle);
  // Farther: the nearer stays. Equally near: the later one is stored.
  object.RecordHit(P(0, -1, 0), P(0, -2, 0), nullptr, &obstacle, 3, 0);
  EXPECT_EQ(object.hit_entry, 2);
  object.RecordHit(P(1, -1, 0), P(1, -1.5f, 0), nullptr, &obstacle, 5, 0);
  EXPECT_EQ(object.hit_entry, 5);
  ExpectVector(object.hit_point, P(1, -1, 0), "the later equal hit");

  // Another object falling faster below: relative to it this one moves away.
  KtPhysicsObject other;
  other.displacement = V(0, -3, 0);
  other.moving = 1;
  other.remaining = kKtPhysicsFrameBudget;
  object.remaining = kKtPhysicsFrameBudget;
  object.impact_time_high = kKtPhysicsFrameBudget / 2;
  object.hit = 0;
  object.RecordHit(P(0, -1, 0), P(0, -1.1f, 0), &other, &obstacle, 6, 0);
  EXPECT_EQ(object.hit, 0);
  // The same object at rest is an obstacle, recorded with its owner.
  other.moving = 0;
  object.RecordHit(P(0, -1, 0), P(0, -1.1f, 0), &other, &obstacle, 6, 0);
  ASSERT_EQ(object.hit, 1);
  EXPECT_EQ(object.hit_object, &other);
}

TEST(PhysicsObject, GetOffsetAtRemovesTheOtherObjectsMotionSoFar) {
  KtPhysicsObject object, other;
  object.remaining = 1000;
  other.remaining = 2000;
  other.moving = 1;
  other.displacement = V(4, 0, 0);
  KtVector out;
  // At time 500 of this object the other has gone 1500 of its 2000 units.
  EXPECT_EQ(object.GetOffsetAt(other, P(5, 1, 0), 500, &out), 1);
  ExpectVector(out, P(2, 1, 0), "offset");
  // A point that the motion cancels is no offset.
  EXPECT_EQ(object.GetOffsetAt(other, P(3, 0, 0), 500, &out), 0);
  // Before the other object's span (k' < 1), or with it at rest: no motion.
  EXPECT_EQ(object.GetOffsetAt(other, P(5, 1, 0), -1000, &out), 1);
  ExpectVector(out, P(5, 1, 0), "before the span");
  // One with no budget left moves no more (and divides by nothing).
  other.remaining = 0;
  object.GetOffsetAt(other, P(5, 1, 0), 2000, &out);
  ExpectVector(out, P(5, 1, 0), "no budget");
}

}  // namespace physics_object_test_cases
