#pragma once
// KtPhysicsObject: a kinematic mover of a group of collision shapes through
// collision trees over a time budget. It has a velocity and an acceleration
// but no mass, rotation or restitution. Its shapes are the caller's records,
// held by a cell embedded in the object, so the tree walks reach them like any
// other cell; moving the object moves those records in place.
//
// Time is counted in integer units of 2^-20 second; one frame's movement
// budget is 16384 units (1/64 second). Lengths are the caller's world units.
#include <cstdint>

#include "collision/tests/shape_records.h"
#include "collision/world/collision_tree_node.h"
#include "kernel/engine_math.h"

class KtPhysicsObject;
struct KtPhysicsQuery;
struct KtPhysicsSweepQuery;

// Time units per second and one frame's budget.
constexpr int32_t kKtPhysicsUnitsPerSecond = 1 << 20;
constexpr int32_t kKtPhysicsFrameBudget = 16384;
constexpr int32_t kKtPhysicsMaxContacts = 20;
constexpr int32_t kKtPhysicsMaxSupports = 20;
// The roots one Settle or Advance walks at most.
constexpr int32_t kKtPhysicsMaxRoots = 8;
// The pairs of Settle and Advance one frame of the world's loop runs at most
// (an object that cannot move would otherwise spend one unit a pair).
constexpr int32_t kKtPhysicsMaxPairsPerFrame = 64;

// One contact of the last gathering. point is on the object's shape and
// relative to the object's centre (GetCentre); normal points from it to the
// obstacle's closest point ((0, 0, 0, w) when the two coincide).
struct alignas(16) KtPhysicsContact {
  KtVector point;
  KtVector normal;
  float distance_squared;
  KtCollisionTreeNode* cell;  // the obstacle's cell; its entry's value names the surface
  int32_t entry;
  int32_t sub_index;        // triangle position in a strip mesh, else 0
  KtPhysicsObject* object;  // the physics object owning the obstacle, or null
};

// Tells which tree entries belong to another physics object: the queries then
// test against that object's own cell, offset by its motion, instead of the
// entry. The default owns nothing (every entry static).
class KtPhysicsOwnerCallback {
 public:
  virtual ~KtPhysicsOwnerCallback() = default;
  virtual KtPhysicsObject* OwnerOf(KtCollisionTreeNode* cell, int32_t entry, int32_t sub_index) {
    (void)cell, (void)entry, (void)sub_index;
    return nullptr;
  }
};

// One tree an operation walks: the cell to start at and the owner callback of
// its entries (null: all static).
struct KtPhysicsTreeRef {
  KtCollisionTreeNode* root = nullptr;
  KtPhysicsOwnerCallback* owner = nullptr;
};

class KtPhysicsObject {
 public:
  // An empty, active, dirty cell whose user word is the object; no motion,
  // budget, contacts, supports or hit.
  KtPhysicsObject();
  virtual ~KtPhysicsObject();
  // The cell's user word and its children's parent links point into the
  // object: it stays where it was made.
  KtPhysicsObject(const KtPhysicsObject&) = delete;
  KtPhysicsObject& operator=(const KtPhysicsObject&) = delete;

  // Back to the constructed state (the entries' pointers are left, the count
  // is 0); returns 0.
  int32_t Reset();
  // The base acceleration less what each support takes up along its
  // contact's normal.
  virtual void GetAcceleration(KtVector* out) const;

  int32_t IsMoving() const { return moving; }
  void ClearHit() { hit = 0; }
  void Stop() { remaining = 0; }
  void GetHitDisplacement(KtVector* out) const { *out = displacement_high; }
  int32_t GetImpactTime() const { return impact_time_high; }
  KtCollisionTreeNode* GetCell() { return &cell; }

  // Moving the shapes. TranslateCell moves every shape below the cell by d
  // (x, y, z): spheres, capsules, boxes, triangles and oriented boxes in
  // place, a transformed child through its transform's translation; strip
  // meshes stay. Every changed cell is marked dirty. TranslateInFrame moves
  // the object's cell, lying under the world transform w, by the world
  // displacement d (w's rows orthonormal).
  static void TranslateCell(KtCollisionTreeNode* cell, const KtVector& d);
  static void TranslateInFrame(KtCollisionTreeNode* cell, const KtTransform& w, const KtVector& d);

  // The centre of the cell's bounds in world space (the bounds as they
  // stand); 1 when the cell lies under a transform.
  int32_t GetCentre(KtVector* out) const;
  // Records a pair of closest points, p0 on the object's shape and p1 on the
  // obstacle, both relative to the centre: as a contact (kept only when no
  // nearer contact covers its plane; it replaces farther ones whose plane it
  // covers; at most 20) or as the hit (kept when the object moves into the
  // obstacle and nothing nearer is stored).
  void AddContact(const KtVector& p0, const KtVector& p1, KtPhysicsObject* other, KtCollisionTreeNode* obstacle_cell,
                  int32_t entry, int32_t sub_index);
  void RecordHit(const KtVector& p0, const KtVector& p1, KtPhysicsObject* other, KtCollisionTreeNode* obstacle_cell,
                 int32_t entry, int32_t sub_index);
  // The other object's motion at time k (this object's units) on x, y, z.
  void GetOtherMotionAt(const KtPhysicsObject& other, int32_t k, KtVector* out) const;
  // The point less the other object's motion at time k; 1 when the result
  // is at least 2^-16 long.
  int32_t GetOffsetAt(const KtPhysicsObject& other, const KtVector& point, int32_t k, KtVector* out) const;

  // Gathering. CollectContacts refits the object's cell and fills the contact
  // list from every tree of the list (each shape grown by the 1/64 skin, the
  // closest points taken on the shape itself); CollectHits keeps the nearest
  // hit of the shapes placed at displacementHigh that the motion drives into
  // its obstacle. The walkers: a cell of the object's, with the matrix that
  // places it in world space for the in-frame forms.
  void CollectContacts(const KtPhysicsTreeRef* refs, int32_t n);
  void CollectHits(const KtPhysicsTreeRef* refs, int32_t n);
  static void ContactsInCell(const KtPhysicsTreeRef& ref, KtCollisionTreeNode* cell, KtPhysicsQuery& query);
  static void ContactsInFrame(const KtPhysicsTreeRef& ref, const KtTransform& m, KtCollisionTreeNode* cell,
                              KtPhysicsQuery& query);
  static void HitsInCell(const KtPhysicsTreeRef& ref, KtCollisionTreeNode* cell, KtPhysicsQuery& query);
  static void HitsInFrame(const KtPhysicsTreeRef& ref, const KtTransform& m, KtCollisionTreeNode* cell,
                          KtPhysicsQuery& query);

  // Time of impact: 0 when the whole displacement is free; else 1 with the
  // last free and the first blocked time and their displacements, found by
  // bisecting the remaining budget until the two lie within 1/512 of each
  // other (or one unit apart). A sweep tests each shape at the end of the
  // motion, grown by the 1/128 sweep skin, then the volume it sweeps.
  int32_t FindTimeOfImpact(const KtPhysicsTreeRef* refs, int32_t n);
  int32_t SweepTrees(const KtPhysicsTreeRef* refs, int32_t n, KtPhysicsSweepQuery& query);
  static int32_t SweepCell(const KtPhysicsTreeRef& ref, KtCollisionTreeNode* cell, KtPhysicsSweepQuery& query);
  static int32_t SweepCellInFrame(const KtPhysicsTreeRef& ref, const KtTransform& m, KtCollisionTreeNode* cell,
                                  KtPhysicsSweepQuery& query);

  // The step, called in pairs until the budget is spent: Settle gathers the
  // contacts, pushes the object out of penetration and picks its supports;
  // Advance moves it for the remaining time up to the first impact (then
  // hit is 1 and at least one unit is spent), or the whole way. The roots
  // are walked with no owner callback (every entry static); at most 8.
  void Settle(KtCollisionTreeNode* const* roots, int32_t n);
  void Advance(KtCollisionTreeNode* const* roots, int32_t n);
  // The steps of Advance: the displacement of the remaining time under the
  // effective acceleration (moving when at least 2^-24 squared), the velocity
  // after it, a move of the shapes by the part of the displacement that
  // `units` of the remaining time make (spending them), and the whole move.
  void ComputeDisplacement();
  void IntegrateVelocity();
  void MovePartial(int32_t units);
  void MoveRemaining();
  // Pushes the object out of its contacts to the target separation (3/256),
  // at most 1/256 a pass; the contacts stay as gathered. 1 when it moved.
  int32_t ResolvePenetration();
  // Picks the contacts that hold the object up against its acceleration
  // over the remaining time (a corner, a crease, a floor, then every other
  // contact it is driven into) and stops, turns or strips the velocity they
  // can stop. The number of supports.
  int32_t FindSupports();

  // The object's own cell: the caller fills its entries (kind, shape,
  // value 0) and count; it may be made a child of another cell or given a
  // transform, and the object then works in the cell's world frame.
  KtCollisionTreeNode cell{};
  KtVector velocity{};      // per second
  KtVector acceleration{};  // per second squared: gravity and the caller's pull
  int32_t remaining = 0;    // time budget left, in units
  int32_t contact_count = 0;
  KtPhysicsContact contacts[kKtPhysicsMaxContacts]{};
  int32_t support_count = 0;
  int32_t support_contact[kKtPhysicsMaxSupports]{};    // index into contacts
  float support_coefficient[kKtPhysicsMaxSupports]{};  // acceleration taken up along the normal
  KtVector displacement{};                             // what the remaining budget would move; w the acceleration's
  int32_t moving = 0;
  int32_t impact_time_low = 0;   // the last time found free
  int32_t impact_time_high = 0;  // the first time found blocked
  KtVector displacement_low{};
  KtVector displacement_high{};  // where the hit traversal places the shapes
  int32_t hit = 0;
  KtVector hit_point{};   // on the object's shape, relative to its centre
  KtVector hit_normal{};  // unit, from hit_point to the obstacle
  float hit_distance_squared = 0.0f;
  KtCollisionTreeNode* hit_cell = nullptr;
  int32_t hit_entry = 0;
  int32_t hit_sub_index = 0;
  KtPhysicsObject* hit_object = nullptr;
};

// Shape helpers of the physics object (d a displacement, k a scalar): x, y, z
// change, w stays.
void AddScalarXyzInPlace(KtVector* v, float k);
void InflateCapsuleInPlace(KtCapsule* capsule, float k);
void InflateAabbInPlace(KtAabb* box, float k);
void InflateSphereInPlace(KtSphere* sphere, float k);
void TranslateObbInPlace(KtObb* box, const KtVector& d);
// Both points of a two-point record.
void TranslatePairInPlace(KtCapsule* capsule, const KtVector& d);
void TranslatePairInPlace(KtAabb* box, const KtVector& d);
void TranslatePairInPlace(KtSegment* segment, const KtVector& d);
void TranslatePointInPlace(KtVector* point, const KtVector& d);
void TranslateTriangleInPlace(KtTriangle* triangle, const KtVector& d);
void InflateObb(KtObb* out, const KtObb& box, float k);
void TranslateObb(KtObb* out, const KtObb& box, const KtVector& d);
void InflateCapsule(KtCapsule* out, const KtCapsule& capsule, float k);
void InflateSphere(KtSphere* out, const KtSphere& sphere, float k);
void TranslateAabb(KtAabb* out, const KtAabb& box, const KtVector& d);
// {centre, centre + d, radius}.
void SweptSphereCapsule(KtCapsule* out, const KtSphere& sphere, const KtVector& d);
// The surface a shape sweeps moving by d, as a strip mesh over the caller's
// point buffer (16 points for a box, 6 for a triangle).
void SweptObbStripMesh(KtStripMesh* out, const KtObb& box, const KtVector& d, KtVector* points);
void SweptAabbStripMesh(KtStripMesh* out, const KtAabb& box, const KtVector& d, KtVector* points);
void SweptTriangleStripMesh(KtStripMesh* out, const KtTriangle& triangle, const KtVector& d, KtVector* points);
void ThickenTriangle(KtThickTriangle* out, const KtTriangle& triangle, float k);

// The rigid transform of a 4 x 4 row-vector matrix (rows as they stand).
KtTransform TransformOfMatrix(const KtMatrix& m);

// What one frame of the world's loop did.
struct KtPhysicsFrameCounts {
  int32_t pairs = 0;    // Settle and Advance pairs run
  int32_t hits = 0;     // pairs whose Advance hit
  int32_t stopped = 0;  // 1 when the pair limit ended the frame with budget left
};

// One frame as the world walks a character: the budget set to 16384 units,
// then Settle and Advance until it is spent, the velocity losing its
// component along each hit's normal. An object that cannot move spends
// little a pair: after 64 pairs the frame stops (the budget set to 0; a
// warning the first time in the process).
KtPhysicsFrameCounts WalkPhysicsFrame(KtPhysicsObject* object, KtCollisionTreeNode* const* roots, int32_t n);
