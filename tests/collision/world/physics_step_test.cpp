// The physics object's traversals and step: contacts within the skin, the
// owner callback, the time of impact by sweeps and bisection, Settle and
// Advance, and whole frames of the world's loop against floors and walls.
#include <gtest/gtest.h>

#include <cmath>

#include "collision/tests/collision_points.h"
#include "collision/tests/pair_frames.h"
#include "collision/world/physics_object.h"
#include "collision/world/physics_query_callbacks.h"

namespace physics_step_test_cases {

using collision_points::P;
using collision_points::V;

// A root cell holding boxes (the caller's records).
struct Boxes {
  KtCollisionTreeNode root;
  KtAabb boxes[8];
  int32_t count = 0;
  Boxes() { root.Initialize(); }
  KtAabb* Add(const KtVector& lo, const KtVector& hi) {
    boxes[count] = KtAabb{lo, hi};
    root.AppendBox(&boxes[count], 0);
    root.MarkDirty();
    return &boxes[count++];
  }
};

// A floor whose top is y = 0 and a wall whose face is x = 1.
void AddFloor(Boxes* world) { world->Add(P(-20, -1, -20), P(20, 0, 20)); }
void AddWall(Boxes* world) { world->Add(P(1, -1, -20), P(2, 10, 20)); }

// A vertical capsule of radius 0.25, its axis from (x, y, z) up 0.93 (the quay walkers: ends 0.27 and 1.2 above the paving).
KtCapsule Standing(float x, float y, float z) { return KtCapsule{P(x, y, z), P(x, y + 0.93f, z), 0.25f}; }

// Seconds of n time units.
float Seconds(int32_t units) { return float(units) / 16384.0f / 64.0f; }

TEST(PhysicsContacts, ShapesWithinTheSkinOfAWallGiveOneContact) {
  struct Case {
    float gap;
    int32_t contacts;
  } cases[] = {{0.01f, 1}, {0.02f, 0}};
  for (const Case& c : cases) {
    Boxes world;
    AddWall(&world);
    KtCapsule capsule = Standing(1.0f - 0.25f - c.gap, 0.0f, 0.0f);
    KtPhysicsObject object;
    object.GetCell()->AppendCapsule(&capsule, 0);
    const KtPhysicsTreeRef ref{&world.root, nullptr};
    object.CollectContacts(&ref, 1);
    ASSERT_EQ(object.contact_count, c.contacts) << c.gap;
    if (c.contacts == 0) continue;
    const KtPhysicsContact& contact = object.contacts[0];
    EXPECT_NEAR(std::sqrt(contact.distance_squared), c.gap, 1e-5f);
    EXPECT_NEAR(contact.normal.x, 1.0f, 1e-5f);
    EXPECT_EQ(contact.cell, &world.root);
    EXPECT_EQ(contact.entry, 0);
    EXPECT_EQ(contact.object, nullptr);
  }
}

TEST(PhysicsContacts, AnEmptyCellOrAFarTreeGivesNone) {
  Boxes world;
  AddWall(&world);
  KtPhysicsObject empty;
  empty.contact_count = 3;
  const KtPhysicsTreeRef ref{&world.root, nullptr};
  empty.CollectContacts(&ref, 1);
  EXPECT_EQ(empty.contact_count, 0);

  // A transformed child of the object's cell is met in world space.
  KtPhysicsObject placed;
  KtCollisionTreeNode child;
  child.Initialize();
  const KtTransform shift{V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), P(0.5f, 0, 0)};
  child.transform = &shift;
  KtCapsule capsule = Standing(1.0f - 0.25f - 0.01f - 0.5f, 0.0f, 0.0f);
  child.AppendCapsule(&capsule, 0);
  ASSERT_EQ(placed.GetCell()->AttachChild(&child, 0), 1);
  placed.CollectContacts(&ref, 1);
  ASSERT_EQ(placed.contact_count, 1);
  EXPECT_NEAR(std::sqrt(placed.contacts[0].distance_squared), 0.01f, 1e-5f);
  // Without the placement the same capsule is 0.51 from the wall.
  child.transform = nullptr;
  child.MarkDirty();
  placed.CollectContacts(&ref, 1);
  EXPECT_EQ(placed.contact_count, 0);
}

// Names one physics object as the owner of every entry of one cell.
class OwnerOfCell : public KtPhysicsOwnerCallback {
 public:
  OwnerOfCell(KtCollisionTreeNode* cell, KtPhysicsObject* owner) : cell_(cell), owner_(owner) {}
  KtPhysicsObject* OwnerOf(KtCollisionTreeNode* cell, int32_t entry, int32_t sub_index) override {
    (void)entry, (void)sub_index;
    return cell == cell_ ? owner_ : nullptr;
  }

 private:
  KtCollisionTreeNode* cell_;
  KtPhysicsObject* owner_;
};

TEST(PhysicsContacts, AnEntryOwnedByAnotherObjectIsMetThroughThatObjectsCell) {
  // The tree holds a stand-in box for the other object; its own cell holds
  // the wall it really is, 0.01 beyond the capsule.
  Boxes world;
  world.Add(P(0.5f, -1, -1), P(3, 2, 1));
  KtPhysicsObject other;
  KtAabb wall{P(1, -1, -20), P(2, 10, 20)};
  other.GetCell()->AppendBox(&wall, 0);
  OwnerOfCell owner(&world.root, &other);
  KtCapsule capsule = Standing(0.74f, 0.0f, 0.0f);
  KtPhysicsObject object;
  object.GetCell()->AppendCapsule(&capsule, 0);
  const KtPhysicsTreeRef ref{&world.root, &owner};
  object.CollectContacts(&ref, 1);
  ASSERT_EQ(object.contact_count, 1);
  EXPECT_EQ(object.contacts[0].object, &other);
  EXPECT_EQ(object.contacts[0].cell, other.GetCell());
  EXPECT_NEAR(std::sqrt(object.contacts[0].distance_squared), 0.01f, 1e-5f);

  // An other object that does not move relative to this one never blocks
  // its sweep; a static entry in the same place does.
  object.displacement = V(0.0f, 0.0f, 0.0f);
  object.remaining = kKtPhysicsFrameBudget;
  other.moving = 0;
  KtPhysicsSweepQuery query;
  query.object = &object;
  query.displacement = V(0, 0, 0);
  EXPECT_EQ(object.SweepTrees(&ref, 1, query), 0);
  const KtPhysicsTreeRef unowned{&world.root, nullptr};
  EXPECT_EQ(object.SweepTrees(&unowned, 1, query), 1);
}

// A sphere of radius 0.5 at the origin moving by d over the budget.
struct MovingSphere {
  KtSphere sphere{P(0, 0, 0), 0.5f};
  KtPhysicsObject object;
  MovingSphere(const KtVector& d, int32_t budget) {
    object.GetCell()->AppendSphere(&sphere, 0);
    object.displacement = d;
    object.remaining = budget;
  }
};

TEST(TimeOfImpact, BisectsTheBudgetToTheFirstBlockedTime) {
  // Nothing in the way: one sweep, no bisection.
  {
    Boxes world;
    world.Add(P(5, -1, -1), P(6, 1, 1));
    MovingSphere m(V(1, 0, 0), kKtPhysicsFrameBudget);
    m.object.impact_time_high = -7;
    const KtPhysicsTreeRef ref{&world.root, nullptr};
    EXPECT_EQ(m.object.FindTimeOfImpact(&ref, 1), 0);
    EXPECT_EQ(m.object.impact_time_high, -7);
  }
  // A wall ahead of a sphere moving 1.0: the bisection ends within 1/512
  // (32 units) with the wall, grown by the sweep skin, between the two.
  {
    Boxes world;
    world.Add(P(1.25f, -1, -1), P(2, 1, 1));
    MovingSphere m(V(1, 0, 0), kKtPhysicsFrameBudget);
    const KtPhysicsTreeRef ref{&world.root, nullptr};
    ASSERT_EQ(m.object.FindTimeOfImpact(&ref, 1), 1);
    EXPECT_GT(m.object.impact_time_low, 0);
    EXPECT_LT(m.object.impact_time_high - m.object.impact_time_low, 32);
    const float touch = 1.25f - 0.5f - 1.0f / 128.0f;
    EXPECT_LE(m.object.displacement_low.x, touch + 1e-6f);
    EXPECT_GE(m.object.displacement_high.x, touch - 1e-6f);
    EXPECT_NEAR(m.object.displacement_high.x, float(m.object.impact_time_high) / 16384.0f, 1e-6f);
  }
  // A thin wall the end pose has passed: the swept volume still meets it.
  {
    Boxes world;
    world.Add(P(2, -1, -1), P(2.01f, 1, 1));
    MovingSphere m(V(4, 0, 0), kKtPhysicsFrameBudget);
    const KtPhysicsTreeRef ref{&world.root, nullptr};
    ASSERT_EQ(m.object.FindTimeOfImpact(&ref, 1), 1);
    EXPECT_LT(m.object.displacement_low.x, 1.5f);
    EXPECT_GE(m.object.displacement_high.x, 1.5f - 1.0f / 128.0f - 1e-6f);
    EXPECT_LT(m.object.displacement_high.x - m.object.displacement_low.x, 1.0f / 512.0f);
  }
  // A budget of one unit: blocked at once, no bisection.
  {
    Boxes world;
    world.Add(P(0.5f, -1, -1), P(2, 1, 1));
    MovingSphere m(V(0.001f, 0, 0), 1);
    const KtPhysicsTreeRef ref{&world.root, nullptr};
    ASSERT_EQ(m.object.FindTimeOfImpact(&ref, 1), 1);
    EXPECT_EQ(m.object.impact_time_low, 0);
    EXPECT_EQ(m.object.impact_time_high, 1);
  }
  // Touching at the start blocks at every time: the search ends one unit in.
  {
    Boxes world;
    world.Add(P(0.5f, -1, -1), P(2, 1, 1));
    MovingSphere m(V(1, 0, 0), kKtPhysicsFrameBudget);
    const KtPhysicsTreeRef ref{&world.root, nullptr};
    ASSERT_EQ(m.object.FindTimeOfImpact(&ref, 1), 1);
    EXPECT_EQ(m.object.impact_time_low, 0);
    EXPECT_EQ(m.object.impact_time_high, 1);
  }
  // No budget and no motion: nothing to divide by, nothing found.
  {
    Boxes world;
    world.Add(P(0.5f, -1, -1), P(2, 1, 1));
    MovingSphere m(V(0, 0, 0), 0);
    const KtPhysicsTreeRef ref{&world.root, nullptr};
    ASSERT_EQ(m.object.FindTimeOfImpact(&ref, 1), 1);
    EXPECT_EQ(m.object.impact_time_high, 0);
  }
}

TEST(TimeOfImpact, AWallBelowAPlacedCellIsMetWhereThePlacementPutsIt) {
  // The wall (local x 1 to 2) sits in a cell below a child moved 5 along x:
  // in the world it is at x 6 to 7, and the bisection finds it there, not
  // where its own cell's coordinates would put it.
  KtCollisionTreeNode root, placed, inner;
  root.Initialize();
  placed.Initialize();
  inner.Initialize();
  const KtTransform shift{V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), P(5, 0, 0)};
  placed.transform = &shift;
  const KtAabb wall{P(1, -1, -1), P(2, 1, 1)};
  inner.AppendBox(&wall, 0);
  ASSERT_EQ(placed.AttachChild(&inner, 0), 1);
  ASSERT_EQ(root.AttachChild(&placed, 0), 1);
  MovingSphere m(V(8, 0, 0), kKtPhysicsFrameBudget);
  const KtPhysicsTreeRef ref{&root, nullptr};
  ASSERT_EQ(m.object.FindTimeOfImpact(&ref, 1), 1);
  const float touch = 6.0f - 0.5f - 1.0f / 128.0f;
  EXPECT_LE(m.object.displacement_low.x, touch + 1e-5f);
  EXPECT_GE(m.object.displacement_high.x, touch - 1e-5f);
  EXPECT_LT(m.object.displacement_high.x - m.object.displacement_low.x, 1.0f / 512.0f);
}

TEST(PhysicsStep, AdvanceFallsFreelyStaysBelowTheThresholdAndStopsAtAHit) {
  // Free fall: moved by v t + a t^2 / 2, v grown by a t, the budget spent.
  {
    MovingSphere m(V(0, 0, 0), kKtPhysicsFrameBudget);
    m.object.velocity = V(1, 2, 0);
    m.object.acceleration = V(0, -9.8f, 0);
    m.object.Advance(nullptr, 0);
    const float t = Seconds(kKtPhysicsFrameBudget);
    EXPECT_NEAR(m.sphere.centre.x, t, 1e-6f);
    EXPECT_NEAR(m.sphere.centre.y, 2 * t - 4.9f * t * t, 1e-6f);
    EXPECT_NEAR(m.object.velocity.y, 2 - 9.8f * t, 1e-6f);
    EXPECT_EQ(m.object.remaining, 0);
    EXPECT_EQ(m.object.hit, 0);
  }
  // A displacement below 2^-24 squared does not move; the velocity changes.
  {
    MovingSphere m(V(0, 0, 0), kKtPhysicsFrameBudget);
    m.object.velocity = V(0.01f, 0, 0);  // 1.5e-4 in the frame
    m.object.acceleration = V(0, 0, 0.5f);
    m.object.Advance(nullptr, 0);
    EXPECT_EQ(m.object.moving, 0);
    EXPECT_EQ(m.sphere.centre.x, 0.0f);
    EXPECT_NEAR(m.object.velocity.z, 0.5f / 64.0f, 1e-7f);
    EXPECT_EQ(m.object.remaining, 0);
  }
  // A wall reached after half the budget: moved to the last free time, the
  // hit recorded, the budget spent up to the first blocked time.
  {
    Boxes world;
    world.Add(P(1.0f, -1, -1), P(2, 1, 1));
    KtCollisionTreeNode* roots[] = {&world.root};
    MovingSphere m(V(0, 0, 0), kKtPhysicsFrameBudget);
    m.object.velocity = V(64, 0, 0);  // 1.0 over the budget
    m.object.Advance(roots, 1);
    ASSERT_EQ(m.object.hit, 1);
    EXPECT_NEAR(m.object.hit_normal.x, 1.0f, 1e-5f);
    EXPECT_NEAR(m.sphere.centre.x, m.object.displacement_low.x, 1e-6f);
    EXPECT_LE(m.sphere.centre.x, 0.5f - 1.0f / 128.0f + 1e-6f);
    EXPECT_GT(m.sphere.centre.x, 0.5f - 1.0f / 128.0f - 1.0f / 256.0f);
    EXPECT_EQ(m.object.remaining, kKtPhysicsFrameBudget - m.object.impact_time_high);
    EXPECT_NEAR(m.object.impact_time_high, 8064, 32);
    EXPECT_EQ(m.object.velocity.x, 64.0f);  // not integrated on an impact
  }
  // At rest on a floor at the gap: the floor supports the whole pull, so
  // nothing moves and the pair only spends the budget.
  {
    Boxes world;
    AddFloor(&world);
    KtCollisionTreeNode* roots[] = {&world.root};
    MovingSphere m(V(0, 0, 0), kKtPhysicsFrameBudget);
    m.sphere.centre.y = 0.5f + 3.0f / 256.0f;
    m.object.acceleration = V(0, -9.8f, 0);
    m.object.Settle(roots, 1);
    ASSERT_EQ(m.object.support_count, 1);
    m.object.Advance(roots, 1);
    EXPECT_EQ(m.object.moving, 0);
    EXPECT_EQ(m.object.remaining, 0);
    EXPECT_EQ(m.sphere.centre.y, 0.5f + 3.0f / 256.0f);
    EXPECT_EQ(m.object.velocity.y, 0.0f);
  }
  // MovePartial with no budget left moves nothing.
  {
    MovingSphere m(V(1, 0, 0), 0);
    m.object.moving = 1;
    m.object.MovePartial(100);
    EXPECT_EQ(m.sphere.centre.x, 0.0f);
    EXPECT_EQ(m.object.moving, 0);
    // What is left after a partial move still moves (at least 2^-24).
    m.object.remaining = 100;
    m.object.MovePartial(50);
    EXPECT_NEAR(m.sphere.centre.x, 0.5f, 1e-6f);
    EXPECT_EQ(m.object.remaining, 50);
    EXPECT_EQ(m.object.moving, 1);
  }
}

TEST(PhysicsStep, EveryShapeKindStopsBeforeTheWallItIsDrivenInto) {
  // Each shape reaches x = 0.5 and is driven 1.0 along x over the budget into
  // a wall at x = 1: it stops within 1/256 before the sweep skin, hit along
  // +x. The box under a transform is met as an oriented box.
  const KtSphere sphere{P(0, 0, 0), 0.5f};
  const KtCapsule capsule{P(0, -0.5f, 0), P(0, 0.5f, 0), 0.5f};
  const KtAabb box{P(-0.5f, -0.5f, -0.5f), P(0.5f, 0.5f, 0.5f)};
  const KtAabb placed_box{P(-0.75f, -0.5f, -0.5f), P(0.25f, 0.5f, 0.5f)};
  const KtTransform shift{V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), P(0.25f, 0, 0)};
  KtTriangle triangle;
  MakeTriangle(&triangle, P(0.5f, 0, 0), P(-0.5f, 0.5f, 0), P(-0.5f, -0.5f, 0));
  const KtObb obb{P(0.5f, 0.5f, 0.5f), {V(1, 0, 0), V(0, 1, 0), V(0, 0, 1)}, P(0, 0, 0)};
  struct Case {
    const char* name;
    int32_t kind;
    const void* shape;
    const KtTransform* transform;
  } cases[] = {{"sphere", kKtCollisionEntrySphere, &sphere, nullptr},
               {"capsule", kKtCollisionEntryCapsule, &capsule, nullptr},
               {"box", kKtCollisionEntryBox, &box, nullptr},
               {"placed box", kKtCollisionEntryBox, &placed_box, &shift},
               {"triangle", kKtCollisionEntryTriangle, &triangle, nullptr},
               {"oriented box", kKtCollisionEntryOrientedBox, &obb, nullptr}};
  for (const Case& c : cases) {
    Boxes world;
    world.Add(P(1.0f, -2, -2), P(2, 2, 2));
    KtCollisionTreeNode* roots[] = {&world.root};
    // The object moves its caller's records: a copy of each.
    KtSphere s = sphere;
    KtCapsule k = capsule;
    KtAabb b = *static_cast<const KtAabb*>(c.kind == kKtCollisionEntryBox ? c.shape : &box);
    KtTriangle t = triangle;
    KtObb o = obb;
    KtTransform placement = shift;
    const void* records[] = {nullptr, &s, &k, &b, &t, &o};
    KtPhysicsObject object;
    object.GetCell()->AppendEntry(c.kind, records[c.kind], 0);
    if (c.transform != nullptr) object.GetCell()->transform = &placement;
    object.velocity = V(64, 0, 0);
    object.remaining = kKtPhysicsFrameBudget;
    object.Advance(roots, 1);
    ASSERT_EQ(object.hit, 1) << c.name;
    EXPECT_NEAR(object.hit_normal.x, 1.0f, 1e-4f) << c.name;
    object.GetCell()->RefitBounds();
    KtObb bounds;
    TransformAabbToObb(&bounds, c.transform != nullptr ? placement : KtTransform{V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), P(0, 0, 0)},
                       object.GetCell()->bounds);
    const float front = bounds.center.x + bounds.half_extents.x;
    EXPECT_LE(front, 1.0f - 1.0f / 128.0f + 1e-5f) << c.name;
    EXPECT_GT(front, 1.0f - 1.0f / 128.0f - 1.0f / 256.0f) << c.name;
  }
}

TEST(PhysicsStep, AnObjectThatMeetsItsOwnEntryStopsAfterSixtyFourPairs) {
  // The object's sphere is also an entry of the tree: every sweep is blocked
  // from the start and no hit has a direction, so each pair spends one unit.
  Boxes world;
  MovingSphere m(V(0, 0, 0), 0);
  world.root.AppendSphere(&m.sphere, 0);
  m.object.velocity = V(1, 0, 0);
  KtCollisionTreeNode* roots[] = {&world.root};
  const KtPhysicsFrameCounts counts = WalkPhysicsFrame(&m.object, roots, 1);
  EXPECT_EQ(counts.pairs, kKtPhysicsMaxPairsPerFrame);
  EXPECT_EQ(counts.stopped, 1);
  EXPECT_EQ(m.object.remaining, 0);
}

// Frames of the world's loop with a capsule on a floor and before a wall.
struct Walker {
  KtCapsule capsule;
  KtPhysicsObject object;
  explicit Walker(const KtCapsule& start) : capsule(start) {
    object.GetCell()->AppendCapsule(&capsule, 0);
    object.acceleration = V(0, -9.8f, 0);
  }
  void Frames(KtCollisionTreeNode* root, int32_t frames) {
    for (int32_t f = 0; f < frames; ++f) WalkPhysicsFrame(&object, &root, 1);
  }
};

TEST(PhysicsStep, ADroppedCapsuleRestsOnTheFloorAndAWalkedOneStopsAtTheWall) {
  Boxes world;
  AddFloor(&world);
  AddWall(&world);
  // Dropped from 0.5 m: it lands and rests just above the floor.
  Walker dropped(Standing(-2.0f, 0.5f, 0.0f));
  dropped.Frames(&world.root, 120);
  const float rest = dropped.capsule.point0.y - 0.25f;
  EXPECT_GE(rest, 0.0f);
  EXPECT_LE(rest, 0.03f);
  EXPECT_NEAR(dropped.object.velocity.y, 0.0f, 0.2f);
  // It agrees with a plain integration of the fall until it lands.
  Walker falling(Standing(-2.0f, 3.0f, 0.0f));
  float y = 3.0f;
  float vy = 0.0f;
  const float t = Seconds(kKtPhysicsFrameBudget);
  for (int32_t f = 0; f < 20; ++f) {
    falling.Frames(&world.root, 1);
    y += vy * t - 4.9f * t * t;
    vy -= 9.8f * t;
    EXPECT_NEAR(falling.capsule.point0.y, y, 0.03f) << f;
  }
  // Walked at 3 m/s into the wall from 1.2 m: it stops at the radius plus
  // the gap, sliding on the floor at the walking speed until then.
  Walker walked(Standing(1.0f - 1.2f, 0.27f, 0.0f));
  walked.object.velocity = V(3, 0, 0);
  float x = walked.capsule.point0.x;
  for (int32_t f = 0; f < 90; ++f) {
    walked.object.velocity.x = 3.0f;
    walked.Frames(&world.root, 1);
    x = std::fmin(x + 3.0f * t, 1.0f - 0.25f);
    EXPECT_NEAR(walked.capsule.point0.x, x, 0.03f) << f;
  }
  const float gap = 1.0f - (walked.capsule.point0.x + 0.25f);
  EXPECT_GE(gap, 0.0f);
  EXPECT_LE(gap, 0.03f);
  EXPECT_GE(walked.capsule.point0.y - 0.25f, 0.0f);
  EXPECT_LE(walked.capsule.point0.y - 0.25f, 0.03f);
}

}  // namespace physics_step_test_cases
