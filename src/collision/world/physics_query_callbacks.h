#pragma once
// What a physics object's traversals hand the tree queries: the contexts
// (KtPhysicsQuery for contacts and hits, KtPhysicsSweepQuery for sweeps,
// KtPhysicsNestedQuery for the entries another physics object owns) and the
// callbacks that turn each overlapping entry into a contact, the hit, or a
// blocked sweep.
//
// Every callback reads the object's shape afresh from its context (entry
// `entry` of `cell`, placed in world space by `matrix` when `has_transform`
// is set) and ignores the query record the walker reports. When the tree's
// owner callback names another physics object for the entry, the callback
// asks that object's own cell instead, with the shape offset by the other
// object's motion over the same span of time; without an owner callback
// every entry is static.
//
//   contact: closest points of the shape (where it stands) and the entry,
//     recorded by AddContact; answers 0 (the query goes on).
//   hit: the same with the shape moved by the object's displacementHigh,
//     recorded by RecordHit; answers 0.
//   sweep end / hull: called for an entry the shape at the end of the tested
//     motion (grown by the 1/128 sweep skin) or the volume it sweeps on the
//     way overlaps; a static entry answers 1 (blocked); another object's cell
//     blocks only with entries the shape does not already touch at its start.
#include <cstdint>

#include "collision/tests/shape_records.h"
#include "collision/world/collision_tree_node.h"
#include "collision/world/physics_object.h"
#include "collision/world/strip_mesh_queries.h"
#include "collision/world/strip_mesh_tree_queries.h"
#include "collision/world/tree_query.h"

// The contact skin every shape is queried with, and the sweep skin.
constexpr float kKtPhysicsContactSkin = 1.0f / 64.0f;
constexpr float kKtPhysicsSweepSkin = 1.0f / 128.0f;

// The context of the contact and hit traversals.
struct alignas(16) KtPhysicsQuery {
  KtPhysicsObject* object = nullptr;
  int32_t has_transform = 0;
  KtTransform matrix{};  // the walked shape's cell to world; identity without one
  KtPhysicsOwnerCallback* owner = nullptr;
  KtCollisionTreeNode* cell = nullptr;  // the object's cell holding the shape
  int32_t entry = 0;
};

// The context of the sweeps.
struct alignas(16) KtPhysicsSweepQuery {
  KtPhysicsObject* object = nullptr;
  int32_t has_transform = 0;
  KtTransform matrix{};
  KtVector displacement{};  // the motion under test
  int32_t time = 0;         // its time, in units from the start of the remaining budget
  KtPhysicsOwnerCallback* owner = nullptr;
  KtCollisionTreeNode* cell = nullptr;
  int32_t entry = 0;
};

// The context of a query of another object's cell: the moving object, the
// other, and the moving object's shape (placed and offset) in the record of
// its kind.
template <class Shape>
struct alignas(16) KtPhysicsNestedQuery {
  KtPhysicsObject* object;
  KtPhysicsObject* other;
  Shape shape;
};

// A named callback run with its context: the form the tree queries (and the
// strip-mesh queries, whose entry element stands for the sub-index) take.
template <class Context, int32_t (*Function)(Context&, KtCollisionTreeNode*, int32_t, int32_t)>
class KtPhysicsCallback final : public KtTreeQueryCallback, public KtMeshQueryCallback {
 public:
  explicit KtPhysicsCallback(Context* context) : context_(context) {}
  int32_t OnEntry(const KtTreeQueryShape& query, KtCollisionTreeNode* cell, int32_t entry_index,
                  int32_t sub_index) override {
    (void)query;
    return Function(*context_, cell, entry_index, sub_index);
  }
  int32_t OnElement(const KtStripMesh& mesh, int32_t element, const KtTransform* placement, KtCollisionTreeNode* cell,
                    int32_t entry_index, int32_t other_element) override {
    (void)mesh, (void)element, (void)placement;
    return Function(*context_, cell, entry_index, other_element);
  }

 private:
  Context* context_;
};

// Contacts, by the object's shape kind (a box under a matrix is met as an
// oriented box).
int32_t OnContactSphere(KtPhysicsQuery& query, KtCollisionTreeNode* cell, int32_t entry, int32_t sub);
int32_t OnContactCapsule(KtPhysicsQuery& query, KtCollisionTreeNode* cell, int32_t entry, int32_t sub);
int32_t OnContactBox(KtPhysicsQuery& query, KtCollisionTreeNode* cell, int32_t entry, int32_t sub);
int32_t OnContactBoxInFrame(KtPhysicsQuery& query, KtCollisionTreeNode* cell, int32_t entry, int32_t sub);
int32_t OnContactTriangle(KtPhysicsQuery& query, KtCollisionTreeNode* cell, int32_t entry, int32_t sub);
int32_t OnContactObb(KtPhysicsQuery& query, KtCollisionTreeNode* cell, int32_t entry, int32_t sub);

// Hits: the shape at the object's displacementHigh.
int32_t OnHitSphere(KtPhysicsQuery& query, KtCollisionTreeNode* cell, int32_t entry, int32_t sub);
int32_t OnHitCapsule(KtPhysicsQuery& query, KtCollisionTreeNode* cell, int32_t entry, int32_t sub);
int32_t OnHitBox(KtPhysicsQuery& query, KtCollisionTreeNode* cell, int32_t entry, int32_t sub);
int32_t OnHitBoxInFrame(KtPhysicsQuery& query, KtCollisionTreeNode* cell, int32_t entry, int32_t sub);
int32_t OnHitTriangle(KtPhysicsQuery& query, KtCollisionTreeNode* cell, int32_t entry, int32_t sub);
int32_t OnHitObb(KtPhysicsQuery& query, KtCollisionTreeNode* cell, int32_t entry, int32_t sub);

// Sweeps: the end shape's entries, then the swept volume's.
int32_t OnSweepEndSphere(KtPhysicsSweepQuery& query, KtCollisionTreeNode* cell, int32_t entry, int32_t sub);
int32_t OnSweepEndCapsule(KtPhysicsSweepQuery& query, KtCollisionTreeNode* cell, int32_t entry, int32_t sub);
int32_t OnSweepEndBox(KtPhysicsSweepQuery& query, KtCollisionTreeNode* cell, int32_t entry, int32_t sub);
int32_t OnSweepEndBoxInFrame(KtPhysicsSweepQuery& query, KtCollisionTreeNode* cell, int32_t entry, int32_t sub);
int32_t OnSweepEndTriangle(KtPhysicsSweepQuery& query, KtCollisionTreeNode* cell, int32_t entry, int32_t sub);
int32_t OnSweepEndObb(KtPhysicsSweepQuery& query, KtCollisionTreeNode* cell, int32_t entry, int32_t sub);
int32_t OnSweepHullSphere(KtPhysicsSweepQuery& query, KtCollisionTreeNode* cell, int32_t entry, int32_t sub);
int32_t OnSweepHullCapsule(KtPhysicsSweepQuery& query, KtCollisionTreeNode* cell, int32_t entry, int32_t sub);
int32_t OnSweepHullBox(KtPhysicsSweepQuery& query, KtCollisionTreeNode* cell, int32_t entry, int32_t sub);
int32_t OnSweepHullBoxInFrame(KtPhysicsSweepQuery& query, KtCollisionTreeNode* cell, int32_t entry, int32_t sub);
int32_t OnSweepHullTriangle(KtPhysicsSweepQuery& query, KtCollisionTreeNode* cell, int32_t entry, int32_t sub);
int32_t OnSweepHullObb(KtPhysicsSweepQuery& query, KtCollisionTreeNode* cell, int32_t entry, int32_t sub);

// The volume a capsule sweeps moving by d: the thick strip mesh of its axis
// at both places (points end0, end1, end0 + d, end1 + d over the caller's
// buffer of 4), its radius, bounds around the four points grown by it.
void SweptCapsuleStripMesh(KtThickStripMesh* out, const KtCapsule& capsule, const KtVector& d, KtVector* points);
