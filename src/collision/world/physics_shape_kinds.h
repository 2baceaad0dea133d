#pragma once
// The object shape kinds the physics object's callbacks and traversals meet
// (private to collision/world). Each gives:
//   Shape / Grown: the exact record and the record it is queried as;
//   Make: the shape from the object's entry (placed by the matrix or copied);
//   Grow, Move: the skin added, the shape displaced;
//   Query: the tree query of the grown record;
//   Closest, Overlap: the dispatchers against a tree entry;
//   Swept: the tree query of the volume swept moving by t (no skin).
#include <cmath>

#include "collision/tests/box_tests.h"
#include "collision/tests/pair_frames.h"
#include "collision/tests/shape_conversions.h"
#include "collision/tests/swept_strip_mesh.h"
#include "collision/world/physics_object.h"
#include "collision/world/physics_query_callbacks.h"
#include "collision/world/shape_entry_dispatchers.h"
#include "collision/world/strip_mesh_tree_queries.h"
#include "collision/world/tree_query.h"

namespace physics_shape_kinds {

inline void MoveXyz(KtVector* p, const KtVector& d) {
  p->x += d.x;
  p->y += d.y;
  p->z += d.z;
}

struct SphereKind {
  using Shape = KtSphere;
  using Grown = KtSphere;
  static Shape Make(const KtCollisionTreeEntry& e, const KtTransform* m) {
    Shape s = *e.Sphere();
    if (m != nullptr) TransformSphere(&s, *m, *e.Sphere());
    return s;
  }
  static Grown Grow(const Shape& s, float k) {
    Grown g = s;
    g.radius += k;
    return g;
  }
  static void Move(Shape* s, const KtVector& d) { MoveXyz(&s->centre, d); }
  static int32_t Query(const Grown& g, KtCollisionTreeNode* root, KtTreeQueryCallback* cb) {
    return QueryTreeSphere(&g, root, cb);
  }
  static int32_t Closest(const Shape& s, KtCollisionTreeNode* c, int32_t e, int32_t sub, KtVector* a, KtVector* b) {
    return ClosestPointsSphereEntry(s, c, e, sub, a, b);
  }
  static int32_t Overlap(const Grown& g, KtCollisionTreeNode* c, int32_t e, int32_t sub) {
    return OverlapSphereEntry(g, c, e, sub);
  }
  template <class Callback>
  static int32_t Swept(const Shape& s, const KtVector& t, KtCollisionTreeNode* root, Callback* cb) {
    KtCapsule capsule;
    SweptSphereCapsule(&capsule, s, t);
    return QueryTreeCapsule(&capsule, root, cb);
  }
};

// The capsule over a capsule's sweep by t when the sweep spans (nearly) no
// area; 0 when it spans one.
inline int32_t CollinearSweep(const KtCapsule& s, const KtVector& t, KtCapsule* out) {
  const KtVector axis{s.point1.x - s.point0.x, s.point1.y - s.point0.y, s.point1.z - s.point0.z, 0.0f};
  const KtVector c{axis.y * t.z - axis.z * t.y, axis.z * t.x - axis.x * t.z, axis.x * t.y - axis.y * t.x, 0.0f};
  const float aa = axis.x * axis.x + axis.y * axis.y + axis.z * axis.z;
  const float tt = t.x * t.x + t.y * t.y + t.z * t.z;
  const float cc = c.x * c.x + c.y * c.y + c.z * c.z;
  // Below an angle of about 2^-10 between the axis and the motion.
  if (cc > aa * tt * (1.0f / 1048576.0f)) return 0;
  const KtVector u = aa >= tt ? axis : t;
  const float uu = aa >= tt ? aa : tt;
  const KtVector points[4] = {s.point0, s.point1, KtVector{s.point0.x + t.x, s.point0.y + t.y, s.point0.z + t.z, s.point0.w},
                              KtVector{s.point1.x + t.x, s.point1.y + t.y, s.point1.z + t.z, s.point1.w}};
  int32_t lo = 0;
  int32_t hi = 0;
  float lo_p = 0.0f;
  float hi_p = 0.0f;
  for (int32_t i = 0; i < 4; ++i) {
    const float p = points[i].x * u.x + points[i].y * u.y + points[i].z * u.z;
    if (i == 0 || p < lo_p) lo = i, lo_p = p;
    if (i == 0 || p > hi_p) hi = i, hi_p = p;
  }
  // The farthest any of the four points lies from the line through the
  // extremes is at most |axis x t| / |u|.
  const float stray = uu > 0.0f ? std::sqrt(cc / uu) : 0.0f;
  *out = KtCapsule{points[lo], points[hi], s.radius + stray};
  return 1;
}

struct CapsuleKind {
  using Shape = KtCapsule;
  using Grown = KtCapsule;
  static Shape Make(const KtCollisionTreeEntry& e, const KtTransform* m) {
    Shape s = *e.Capsule();
    if (m != nullptr) TransformCapsule(&s, *m, *e.Capsule());
    return s;
  }
  static Grown Grow(const Shape& s, float k) {
    Grown g = s;
    g.radius += k;
    return g;
  }
  static void Move(Shape* s, const KtVector& d) { TranslatePairInPlace(s, d); }
  static int32_t Query(const Grown& g, KtCollisionTreeNode* root, KtTreeQueryCallback* cb) {
    return QueryTreeCapsule(&g, root, cb);
  }
  static int32_t Closest(const Shape& s, KtCollisionTreeNode* c, int32_t e, int32_t sub, KtVector* a, KtVector* b) {
    return ClosestPointsCapsuleEntry(s, c, e, sub, a, b);
  }
  static int32_t Overlap(const Grown& g, KtCollisionTreeNode* c, int32_t e, int32_t sub) {
    return OverlapCapsuleEntry(g, c, e, sub);
  }
  template <class Callback>
  static int32_t Swept(const Shape& s, const KtVector& t, KtCollisionTreeNode* root, Callback* cb) {
    // Moving along its own axis (a fall of a standing capsule), or a capsule
    // that is a sphere, sweeps no area: the mesh's triangles would collapse
    // onto a line, and the distance tests of collapsed triangles are not
    // sound. The volume is then the capsule over the line's extreme points,
    // its radius grown by how far the four points stray from that line.
    KtCapsule along;
    if (CollinearSweep(s, t, &along)) return QueryTreeCapsule(&along, root, cb);
    KtVector points[4];
    KtThickStripMesh mesh;
    SweptCapsuleStripMesh(&mesh, s, t, points);
    return QueryTreeThickStripMesh(&mesh, root, cb);
  }
};

struct BoxKind {
  using Shape = KtAabb;
  using Grown = KtAabb;
  static Shape Make(const KtCollisionTreeEntry& e, const KtTransform* m) {
    (void)m;  // the plain box walkers run only without a matrix
    return *e.Box();
  }
  static Grown Grow(const Shape& s, float k) {
    Grown g = s;
    InflateAabbInPlace(&g, k);
    return g;
  }
  static void Move(Shape* s, const KtVector& d) { TranslatePairInPlace(s, d); }
  static int32_t Query(const Grown& g, KtCollisionTreeNode* root, KtTreeQueryCallback* cb) {
    return QueryTreeAabb(&g, root, cb);
  }
  static int32_t Closest(const Shape& s, KtCollisionTreeNode* c, int32_t e, int32_t sub, KtVector* a, KtVector* b) {
    return ClosestPointsAabbEntry(s, c, e, sub, a, b);
  }
  static int32_t Overlap(const Grown& g, KtCollisionTreeNode* c, int32_t e, int32_t sub) {
    return OverlapAabbEntry(g, c, e, sub);
  }
  template <class Callback>
  static int32_t Swept(const Shape& s, const KtVector& t, KtCollisionTreeNode* root, Callback* cb) {
    KtAabb moved = s;
    TranslatePairInPlace(&moved, t);
    KtVector points[16];
    KtStripMesh mesh;
    AabbPairStripMesh(&mesh, s, moved, points);
    return QueryTreeStripMesh(&mesh, root, cb);
  }
};

struct ObbKind {
  using Shape = KtObb;
  using Grown = KtObb;
  static Shape Make(const KtCollisionTreeEntry& e, const KtTransform* m) {
    Shape s = *e.OrientedBox();
    if (m != nullptr) TransformObb(&s, *m, *e.OrientedBox());
    return s;
  }
  static Grown Grow(const Shape& s, float k) {
    Grown g;
    InflateObb(&g, s, k);
    return g;
  }
  static void Move(Shape* s, const KtVector& d) { TranslateObbInPlace(s, d); }
  static int32_t Query(const Grown& g, KtCollisionTreeNode* root, KtTreeQueryCallback* cb) {
    return QueryTreeObb(&g, root, cb);
  }
  static int32_t Closest(const Shape& s, KtCollisionTreeNode* c, int32_t e, int32_t sub, KtVector* a, KtVector* b) {
    return ClosestPointsObbEntry(s, c, e, sub, a, b);
  }
  static int32_t Overlap(const Grown& g, KtCollisionTreeNode* c, int32_t e, int32_t sub) {
    return OverlapObbEntry(g, c, e, sub);
  }
  template <class Callback>
  static int32_t Swept(const Shape& s, const KtVector& t, KtCollisionTreeNode* root, Callback* cb) {
    KtObb moved;
    TranslateObb(&moved, s, t);
    KtVector points[16];
    KtStripMesh mesh;
    ObbPairStripMesh(&mesh, s, moved, points);
    return QueryTreeStripMesh(&mesh, root, cb);
  }
};

// A box entry under a matrix: the oriented box the matrix makes of it.
struct BoxInFrameKind : ObbKind {
  static Shape Make(const KtCollisionTreeEntry& e, const KtTransform* m) {
    Shape s;
    if (m != nullptr) {
      TransformAabbToObb(&s, *m, *e.Box());
    } else {
      AabbToObb(&s, *e.Box());
    }
    return s;
  }
};

struct TriangleKind {
  using Shape = KtTriangle;
  using Grown = KtThickTriangle;
  static Shape Make(const KtCollisionTreeEntry& e, const KtTransform* m) {
    Shape s = *e.Triangle();
    if (m != nullptr) TransformTriangle(&s, *m, *e.Triangle());
    return s;
  }
  static Grown Grow(const Shape& s, float k) {
    Grown g;
    ThickenTriangle(&g, s, k);
    return g;
  }
  static void Move(Shape* s, const KtVector& d) { TranslateTriangleInPlace(s, d); }
  static int32_t Query(const Grown& g, KtCollisionTreeNode* root, KtTreeQueryCallback* cb) {
    return QueryTreeThickTriangle(&g, root, cb);
  }
  static int32_t Closest(const Shape& s, KtCollisionTreeNode* c, int32_t e, int32_t sub, KtVector* a, KtVector* b) {
    return ClosestPointsTriangleEntry(s, c, e, sub, a, b);
  }
  static int32_t Overlap(const Grown& g, KtCollisionTreeNode* c, int32_t e, int32_t sub) {
    return OverlapThickTriangleEntry(g, c, e, sub);
  }
  template <class Callback>
  static int32_t Swept(const Shape& s, const KtVector& t, KtCollisionTreeNode* root, Callback* cb) {
    KtTriangle moved;
    TranslateTriangle(&moved, s, t);
    KtVector points[6];
    KtStripMesh mesh;
    TrianglePairStripMesh(&mesh, s, moved, points);
    return QueryTreeStripMesh(&mesh, root, cb);
  }
};

}  // namespace physics_shape_kinds
