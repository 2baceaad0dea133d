#include "collision/world/tree_query.h"

#include <cmath>

#include "collision/tests/box_segment_tests.h"
#include "collision/tests/box_tests.h"
#include "collision/tests/pair_frames.h"
#include "collision/tests/plane_frustum_tests.h"
#include "collision/tests/point_distances.h"
#include "collision/tests/radius_tests.h"
#include "collision/tests/shape_conversions.h"
#include "collision/tests/triangle_tests.h"
#include "collision/world/narrow_phase/strip_mesh_narrow_phase.h"
#include "collision/world/strip_mesh_queries.h"
#include "collision/world/tree_query_walk.h"

using namespace collision_tree_walk;

namespace {

KtVector Difference(const KtVector& a, const KtVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
KtVector Total(const KtVector& a, const KtVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }

}  // namespace

void MakeCapsuleQuery(KtCapsuleQuery* out, const KtCapsule& capsule, KtTreeQueryCallback* callback) {
  out->capsule = capsule;
  out->axis = Difference(capsule.point1, capsule.point0);
  out->sum = Total(capsule.point0, capsule.point1);
  out->doubled_radius = 2.0f * capsule.radius;
  out->callback = callback;
}

void MakeSegmentQuery(KtSegmentQuery* out, const KtSegment& segment, KtTreeQueryCallback* callback) {
  out->segment = segment;
  out->axis = Difference(segment.point1, segment.point0);
  out->sum = Total(segment.point0, segment.point1);
  out->callback = callback;
}

void MakeSphereQuery(KtSphereQuery* out, const KtSphere& sphere, KtTreeQueryCallback* callback) {
  out->sphere = sphere;
  out->squared_radius = sphere.radius * sphere.radius;
  out->callback = callback;
}

namespace {

int32_t AxisBoundsOverlap(const KtAabb& bounds, const KtVector& axis, const KtVector& sum, float grow) {
  // On doubled quantities: the cell's doubled extent and centre against the
  // query's axis and end-point sum. Equality does not reject.
  const KtVector e{bounds.maximum.x - bounds.minimum.x + grow, bounds.maximum.y - bounds.minimum.y + grow,
                   bounds.maximum.z - bounds.minimum.z + grow, 0.0f};
  const KtVector f{sum.x - (bounds.minimum.x + bounds.maximum.x), sum.y - (bounds.minimum.y + bounds.maximum.y),
                   sum.z - (bounds.minimum.z + bounds.maximum.z), 0.0f};
  const KtVector d{std::fabs(axis.x), std::fabs(axis.y), std::fabs(axis.z), 0.0f};
  if (std::fabs(f.x) > d.x + e.x || std::fabs(f.y) > d.y + e.y || std::fabs(f.z) > d.z + e.z) return 0;
  const KtVector w{d.x + kKtCollisionEpsilon, d.y + kKtCollisionEpsilon, d.z + kKtCollisionEpsilon, 0.0f};
  const float cx = axis.y * f.z - axis.z * f.y, cy = axis.z * f.x - axis.x * f.z, cz = axis.x * f.y - axis.y * f.x;
  if (std::fabs(cx) > e.y * w.z + e.z * w.y) return 0;
  if (std::fabs(cy) > e.x * w.z + e.z * w.x) return 0;
  if (std::fabs(cz) > e.x * w.y + e.y * w.x) return 0;
  return 1;
}

// The walk records of the query shapes (tree_query_walk.h says what each
// brings).
struct ObbWalk {
  using Record = KtObb;
  using Child = ObbWalk;
  static int32_t Bounds(const KtAabb& b, const KtObb& q) { return AabbObbOverlap(b, q); }
  static int32_t Box(const KtAabb& b, const KtObb& q) { return AabbObbOverlap(b, q); }
  static int32_t Shape(const KtCollisionTreeEntry& e, const KtObb& q) {
    switch (e.kind) {
      case kKtCollisionEntrySphere:
        return SphereObbOverlap(*e.Sphere(), q);
      case kKtCollisionEntryCapsule:
        return CapsuleObbOverlap(*e.Capsule(), q);
      case kKtCollisionEntryBox:
        return AabbObbOverlap(*e.Box(), q);
      case kKtCollisionEntryTriangle:
        return TriangleObbOverlap(*e.Triangle(), q);
      case kKtCollisionEntryOrientedBox:
        return ObbObbOverlap(*e.OrientedBox(), q);
      default:
        return 0;
    }
  }
  static int32_t Mesh(const KtCollisionTreeEntry& e, const KtObb& q, KtTreeQueryCallback* cb, KtCollisionTreeNode* cell,
                      int32_t i) {
    return e.kind == kKtCollisionEntryStripMesh ? ObbStripMeshQuery(q, *e.StripMesh(), cb, cell, i)
                                                : ObbThickStripMeshQuery(q, *e.ThickStripMesh(), cb, cell, i);
  }
  static KtTreeQueryShape Reported(const KtObb& q, KtObb*) { return {KtTreeQueryShape::kObb, &q}; }
  static void ToLocal(KtObb* out, const KtTransform& t, const KtObb& q) { ObbToLocal(out, t, q); }
};

struct AabbWalk {
  using Record = KtAabb;
  using Child = ObbWalk;
  static int32_t Bounds(const KtAabb& b, const KtAabb& q) { return AabbOverlap(b, q); }
  static int32_t Box(const KtAabb& b, const KtAabb& q) { return AabbOverlap(b, q); }
  static int32_t Shape(const KtCollisionTreeEntry& e, const KtAabb& q) {
    switch (e.kind) {
      case kKtCollisionEntrySphere:
        return SphereAabbOverlap(*e.Sphere(), q);
      case kKtCollisionEntryCapsule:
        return CapsuleAabbOverlap(*e.Capsule(), q);
      case kKtCollisionEntryBox:
        return AabbOverlap(*e.Box(), q);
      case kKtCollisionEntryTriangle:
        return AabbTriangleOverlap(q, *e.Triangle());
      case kKtCollisionEntryOrientedBox:
        return AabbObbOverlap(q, *e.OrientedBox());
      default:
        return 0;
    }
  }
  static int32_t Mesh(const KtCollisionTreeEntry& e, const KtAabb& q, KtTreeQueryCallback* cb,
                      KtCollisionTreeNode* cell, int32_t i) {
    return e.kind == kKtCollisionEntryStripMesh ? AabbStripMeshQuery(q, *e.StripMesh(), cb, cell, i)
                                                : AabbThickStripMeshQuery(q, *e.ThickStripMesh(), cb, cell, i);
  }
  // One callback serves the box and the oriented-box query.
  static KtTreeQueryShape Reported(const KtAabb& q, KtObb* storage) {
    AabbToObb(storage, q);
    return {KtTreeQueryShape::kObb, storage};
  }
  static void ToLocal(KtObb* out, const KtTransform& t, const KtAabb& q) { AabbToLocalObb(out, t, q); }
};

struct CapsuleWalk {
  using Record = KtCapsuleQuery;
  using Child = CapsuleWalk;
  static int32_t Bounds(const KtAabb& b, const KtCapsuleQuery& q) {
    return AxisBoundsOverlap(b, q.axis, q.sum, q.doubled_radius);
  }
  static int32_t Box(const KtAabb& b, const KtCapsuleQuery& q) { return CapsuleAabbOverlap(q.capsule, b); }
  static int32_t Shape(const KtCollisionTreeEntry& e, const KtCapsuleQuery& q) {
    const KtCapsule& c = q.capsule;
    switch (e.kind) {
      case kKtCollisionEntrySphere:
        return SphereCapsuleOverlap(*e.Sphere(), c);
      case kKtCollisionEntryCapsule:
        return CapsuleCapsuleOverlap(*e.Capsule(), c);
      case kKtCollisionEntryBox:
        return CapsuleAabbOverlap(c, *e.Box());
      case kKtCollisionEntryTriangle:
        return CapsuleTriangleOverlap(c, *e.Triangle());
      case kKtCollisionEntryOrientedBox:
        return CapsuleObbOverlap(c, *e.OrientedBox());
      default:
        return 0;
    }
  }
  static int32_t Mesh(const KtCollisionTreeEntry& e, const KtCapsuleQuery& q, KtTreeQueryCallback* cb,
                      KtCollisionTreeNode* cell, int32_t i) {
    return e.kind == kKtCollisionEntryStripMesh ? CapsuleStripMeshQuery(q, *e.StripMesh(), cb, cell, i)
                                                : CapsuleThickStripMeshQuery(q, *e.ThickStripMesh(), cb, cell, i);
  }
  static KtTreeQueryShape Reported(const KtCapsuleQuery& q, KtObb*) { return {KtTreeQueryShape::kCapsule, &q}; }
  static void ToLocal(KtCapsuleQuery* out, const KtTransform& t, const KtCapsuleQuery& q) {
    KtCapsule local;
    CapsuleToLocal(&local, t, q.capsule);
    MakeCapsuleQuery(out, local, q.callback);
  }
};

struct SegmentWalk {
  using Record = KtSegmentQuery;
  using Child = SegmentWalk;
  static int32_t Bounds(const KtAabb& b, const KtSegmentQuery& q) { return AxisBoundsOverlap(b, q.axis, q.sum, 0.0f); }
  static int32_t Box(const KtAabb& b, const KtSegmentQuery& q) { return SegmentAabbOverlap(b, q.segment); }
  static int32_t Shape(const KtCollisionTreeEntry& e, const KtSegmentQuery& q) {
    const KtSegment& s = q.segment;
    switch (e.kind) {
      case kKtCollisionEntrySphere:
        return SphereSegmentOverlap(*e.Sphere(), s);
      case kKtCollisionEntryCapsule:
        return CapsuleSegmentOverlap(*e.Capsule(), s);
      case kKtCollisionEntryBox:
        return SegmentAabbOverlap(*e.Box(), s);
      case kKtCollisionEntryTriangle:
        return SegmentTriangleOverlap(s, *e.Triangle());
      case kKtCollisionEntryOrientedBox:
        return SegmentObbOverlap(s, *e.OrientedBox());
      default:
        return 0;
    }
  }
  static int32_t Mesh(const KtCollisionTreeEntry& e, const KtSegmentQuery& q, KtTreeQueryCallback* cb,
                      KtCollisionTreeNode* cell, int32_t i) {
    return e.kind == kKtCollisionEntryStripMesh ? SegmentStripMeshQuery(q, *e.StripMesh(), cb, cell, i)
                                                : SegmentThickStripMeshQuery(q, *e.ThickStripMesh(), cb, cell, i);
  }
  static KtTreeQueryShape Reported(const KtSegmentQuery& q, KtObb*) { return {KtTreeQueryShape::kSegment, &q}; }
  static void ToLocal(KtSegmentQuery* out, const KtTransform& t, const KtSegmentQuery& q) {
    KtSegment local;
    SegmentToLocal(&local, t, q.segment);
    MakeSegmentQuery(out, local, q.callback);
  }
};

struct SphereWalk {
  using Record = KtSphereQuery;
  using Child = SphereWalk;
  // Touching rejects.
  static int32_t Bounds(const KtAabb& b, const KtSphereQuery& q) {
    return AabbPointDistanceSq(b, q.sphere.centre) < q.squared_radius ? 1 : 0;
  }
  static int32_t Box(const KtAabb& b, const KtSphereQuery& q) { return SphereAabbOverlap(q.sphere, b); }
  static int32_t Shape(const KtCollisionTreeEntry& e, const KtSphereQuery& q) {
    const KtSphere& s = q.sphere;
    switch (e.kind) {
      case kKtCollisionEntrySphere:
        return SphereSphereOverlap(s, *e.Sphere());
      case kKtCollisionEntryCapsule:
        return SphereCapsuleOverlap(s, *e.Capsule());
      case kKtCollisionEntryBox:
        return SphereAabbOverlap(s, *e.Box());
      case kKtCollisionEntryTriangle:
        return SphereTriangleOverlap(s, *e.Triangle());
      case kKtCollisionEntryOrientedBox:
        return SphereObbOverlap(s, *e.OrientedBox());
      default:
        return 0;
    }
  }
  static int32_t Mesh(const KtCollisionTreeEntry& e, const KtSphereQuery& q, KtTreeQueryCallback* cb,
                      KtCollisionTreeNode* cell, int32_t i) {
    return e.kind == kKtCollisionEntryStripMesh ? SphereVsStripMesh(q, *e.StripMesh(), cb, cell, i)
                                                : SphereVsThickStripMesh(q, *e.ThickStripMesh(), cb, cell, i);
  }
  static KtTreeQueryShape Reported(const KtSphereQuery& q, KtObb*) { return {KtTreeQueryShape::kSphere, &q}; }
  static void ToLocal(KtSphereQuery* out, const KtTransform& t, const KtSphereQuery& q) {
    KtSphere local;
    SphereToLocal(&local, t, q.sphere);
    MakeSphereQuery(out, local, q.callback);
  }
};

struct PlaneWalk {
  using Record = KtPlane;
  using Child = PlaneWalk;
  static int32_t Bounds(const KtAabb& b, const KtPlane& q) { return PlaneAabbOverlap(b, q); }
  static int32_t Box(const KtAabb& b, const KtPlane& q) { return PlaneAabbOverlap(b, q); }
  static int32_t Shape(const KtCollisionTreeEntry& e, const KtPlane& q) {
    switch (e.kind) {
      case kKtCollisionEntrySphere:
        return PlaneSphereOverlap(*e.Sphere(), q);
      case kKtCollisionEntryCapsule:
        return PlaneCapsuleOverlap(*e.Capsule(), q);
      case kKtCollisionEntryBox:
        return PlaneAabbOverlap(*e.Box(), q);
      case kKtCollisionEntryTriangle:
        return PlaneTriangleOverlap(q, *e.Triangle());
      case kKtCollisionEntryOrientedBox:
        return PlaneObbOverlap(q, *e.OrientedBox());
      default:
        return 0;
    }
  }
  static int32_t Mesh(const KtCollisionTreeEntry& e, const KtPlane& q, KtTreeQueryCallback* cb,
                      KtCollisionTreeNode* cell, int32_t i) {
    return e.kind == kKtCollisionEntryStripMesh ? PlaneStripMeshQuery(q, *e.StripMesh(), cb, cell, i)
                                                : PlaneThickStripMeshQuery(q, *e.ThickStripMesh(), cb, cell, i);
  }
  static KtTreeQueryShape Reported(const KtPlane& q, KtObb*) { return {KtTreeQueryShape::kPlane, &q}; }
  static void ToLocal(KtPlane* out, const KtTransform& t, const KtPlane& q) { PlaneToLocal(out, t, q); }
};

struct RayWalk {
  using Record = KtRay;
  using Child = RayWalk;
  static int32_t Bounds(const KtAabb& b, const KtRay& q) { return RayAabbOverlap(b, q); }
  static int32_t Box(const KtAabb& b, const KtRay& q) { return RayAabbOverlap(b, q); }
  static int32_t Shape(const KtCollisionTreeEntry& e, const KtRay& q) {
    switch (e.kind) {
      case kKtCollisionEntrySphere:
        return SphereRayOverlap(*e.Sphere(), q);
      case kKtCollisionEntryCapsule:
        return CapsuleRayOverlap(*e.Capsule(), q);
      case kKtCollisionEntryBox:
        return RayAabbOverlap(*e.Box(), q);
      case kKtCollisionEntryTriangle:
        return RayTriangleOverlap(*e.Triangle(), q);
      case kKtCollisionEntryOrientedBox:
        return RayObbOverlap(*e.OrientedBox(), q);
      default:
        return 0;
    }
  }
  static int32_t Mesh(const KtCollisionTreeEntry& e, const KtRay& q, KtTreeQueryCallback* cb, KtCollisionTreeNode* cell,
                      int32_t i) {
    return e.kind == kKtCollisionEntryStripMesh ? RayVsStripMesh(q, *e.StripMesh(), cb, cell, i)
                                                : RayVsThickStripMesh(q, *e.ThickStripMesh(), cb, cell, i);
  }
  static KtTreeQueryShape Reported(const KtRay& q, KtObb*) { return {KtTreeQueryShape::kRay, &q}; }
  static void ToLocal(KtRay* out, const KtTransform& t, const KtRay& q) { RayToLocal(out, t, q); }
};

struct TriangleWalk {
  using Record = KtTriangle;
  using Child = TriangleWalk;
  static int32_t Bounds(const KtAabb& b, const KtTriangle& q) { return AabbTriangleOverlap(b, q); }
  static int32_t Box(const KtAabb& b, const KtTriangle& q) { return AabbTriangleOverlap(b, q); }
  static int32_t Shape(const KtCollisionTreeEntry& e, const KtTriangle& q) {
    switch (e.kind) {
      case kKtCollisionEntrySphere:
        return SphereTriangleOverlap(*e.Sphere(), q);
      case kKtCollisionEntryCapsule:
        return CapsuleTriangleOverlap(*e.Capsule(), q);
      case kKtCollisionEntryBox:
        return AabbTriangleOverlap(*e.Box(), q);
      case kKtCollisionEntryTriangle:
        return TriangleTriangleOverlap(q, *e.Triangle());
      case kKtCollisionEntryOrientedBox:
        return TriangleObbOverlap(q, *e.OrientedBox());
      default:
        return 0;
    }
  }
  static int32_t Mesh(const KtCollisionTreeEntry& e, const KtTriangle& q, KtTreeQueryCallback* cb,
                      KtCollisionTreeNode* cell, int32_t i) {
    return e.kind == kKtCollisionEntryStripMesh ? TriangleStripMeshQuery(q, *e.StripMesh(), cb, cell, i)
                                                : TriangleThickStripMeshQuery(q, *e.ThickStripMesh(), cb, cell, i);
  }
  static KtTreeQueryShape Reported(const KtTriangle& q, KtObb*) { return {KtTreeQueryShape::kTriangle, &q}; }
  static void ToLocal(KtTriangle* out, const KtTransform& t, const KtTriangle& q) { TriangleToLocal(out, t, q); }
};

struct ThickTriangleWalk {
  using Record = KtThickTriangle;
  using Child = ThickTriangleWalk;
  static int32_t Bounds(const KtAabb& b, const KtThickTriangle& q) { return ThickTriangleAabbOverlap(b, q); }
  static int32_t Box(const KtAabb& b, const KtThickTriangle& q) { return ThickTriangleAabbOverlap(b, q); }
  static int32_t Shape(const KtCollisionTreeEntry& e, const KtThickTriangle& q) {
    switch (e.kind) {
      case kKtCollisionEntrySphere:
        return SphereThickTriangleOverlap(*e.Sphere(), q);
      case kKtCollisionEntryCapsule:
        return CapsuleThickTriangleOverlap(*e.Capsule(), q);
      case kKtCollisionEntryBox:
        return ThickTriangleAabbOverlap(*e.Box(), q);
      case kKtCollisionEntryTriangle:
        return TriangleThickTriangleOverlap(*e.Triangle(), q);
      case kKtCollisionEntryOrientedBox:
        return ThickTriangleObbOverlap(*e.OrientedBox(), q);
      default:
        return 0;
    }
  }
  static int32_t Mesh(const KtCollisionTreeEntry& e, const KtThickTriangle& q, KtTreeQueryCallback* cb,
                      KtCollisionTreeNode* cell, int32_t i) {
    return e.kind == kKtCollisionEntryStripMesh ? ThickTriangleStripMeshQuery(q, *e.StripMesh(), cb, cell, i)
                                                : ThickTriangleThickStripMeshQuery(q, *e.ThickStripMesh(), cb, cell, i);
  }
  static KtTreeQueryShape Reported(const KtThickTriangle& q, KtObb*) { return {KtTreeQueryShape::kThickTriangle, &q}; }
  static void ToLocal(KtThickTriangle* out, const KtTransform& t, const KtThickTriangle& q) {
    ThickTriangleToLocal(out, t, q);
  }
};

}  // namespace

int32_t QueryCellObb(const KtObb& box, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback) {
  return QueryCell<ObbWalk>(box, cell, callback);
}
int32_t QueryCellAabb(const KtAabb& box, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback) {
  return QueryCell<AabbWalk>(box, cell, callback);
}
int32_t QueryCellCapsule(const KtCapsuleQuery& query, KtCollisionTreeNode* cell) {
  return QueryCell<CapsuleWalk>(query, cell, query.callback);
}
int32_t QueryCellSegment(const KtSegmentQuery& query, KtCollisionTreeNode* cell) {
  return QueryCell<SegmentWalk>(query, cell, query.callback);
}
int32_t QueryCellSphere(const KtSphereQuery& query, KtCollisionTreeNode* cell) {
  return QueryCell<SphereWalk>(query, cell, query.callback);
}
int32_t QueryCellPlane(const KtPlane& plane, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback) {
  return QueryCell<PlaneWalk>(plane, cell, callback);
}
int32_t QueryCellRay(const KtRay& ray, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback) {
  return QueryCell<RayWalk>(ray, cell, callback);
}
int32_t QueryCellTriangle(const KtTriangle& triangle, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback) {
  return QueryCell<TriangleWalk>(triangle, cell, callback);
}
int32_t QueryCellThickTriangle(const KtThickTriangle& triangle, KtCollisionTreeNode* cell,
                               KtTreeQueryCallback* callback) {
  return QueryCell<ThickTriangleWalk>(triangle, cell, callback);
}

int32_t QueryTreeObb(const KtObb* box, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback) {
  return box != nullptr && cell != nullptr ? QueryTree<ObbWalk>(*box, cell, callback) : 0;
}
int32_t QueryTreeAabb(const KtAabb* box, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback) {
  return box != nullptr && cell != nullptr ? QueryTree<AabbWalk>(*box, cell, callback) : 0;
}
int32_t QueryTreeCapsule(const KtCapsule* capsule, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback) {
  if (capsule == nullptr || cell == nullptr) return 0;
  KtCapsuleQuery query;
  MakeCapsuleQuery(&query, *capsule, callback);
  return QueryTree<CapsuleWalk>(query, cell, callback);
}
int32_t QueryTreeSegment(const KtSegment* segment, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback) {
  if (segment == nullptr || cell == nullptr) return 0;
  KtSegmentQuery query;
  MakeSegmentQuery(&query, *segment, callback);
  return QueryTree<SegmentWalk>(query, cell, callback);
}
int32_t QueryTreeSphere(const KtSphere* sphere, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback) {
  if (sphere == nullptr || cell == nullptr) return 0;
  KtSphereQuery query;
  MakeSphereQuery(&query, *sphere, callback);
  return QueryTree<SphereWalk>(query, cell, callback);
}
int32_t QueryTreePlane(const KtPlane* plane, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback) {
  return plane != nullptr && cell != nullptr ? QueryTree<PlaneWalk>(*plane, cell, callback) : 0;
}
int32_t QueryTreeRay(const KtRay* ray, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback) {
  return ray != nullptr && cell != nullptr ? QueryTree<RayWalk>(*ray, cell, callback) : 0;
}
int32_t QueryTreeTriangle(const KtTriangle* triangle, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback) {
  return triangle != nullptr && cell != nullptr ? QueryTree<TriangleWalk>(*triangle, cell, callback) : 0;
}
int32_t QueryTreeThickTriangle(const KtThickTriangle* triangle, KtCollisionTreeNode* cell,
                               KtTreeQueryCallback* callback) {
  return triangle != nullptr && cell != nullptr ? QueryTree<ThickTriangleWalk>(*triangle, cell, callback) : 0;
}

KtCollisionTreeNode* LocateTreeObb(KtCollisionTreeNode* cell, const KtObb* box) {
  return cell != nullptr && box != nullptr ? LocateTree<ObbWalk>(cell, *box) : nullptr;
}
KtCollisionTreeNode* LocateTreeAabb(KtCollisionTreeNode* cell, const KtAabb* box) {
  return cell != nullptr && box != nullptr ? LocateTree<AabbWalk>(cell, *box) : nullptr;
}
KtCollisionTreeNode* LocateTreeCapsule(KtCollisionTreeNode* cell, const KtCapsule* capsule) {
  if (cell == nullptr || capsule == nullptr) return nullptr;
  KtCapsuleQuery query;
  MakeCapsuleQuery(&query, *capsule, nullptr);
  return LocateTree<CapsuleWalk>(cell, query);
}
KtCollisionTreeNode* LocateTreeSegment(KtCollisionTreeNode* cell, const KtSegment* segment) {
  if (cell == nullptr || segment == nullptr) return nullptr;
  KtSegmentQuery query;
  MakeSegmentQuery(&query, *segment, nullptr);
  return LocateTree<SegmentWalk>(cell, query);
}
KtCollisionTreeNode* LocateTreeSphere(KtCollisionTreeNode* cell, const KtSphere* sphere) {
  if (cell == nullptr || sphere == nullptr) return nullptr;
  KtSphereQuery query;
  MakeSphereQuery(&query, *sphere, nullptr);
  return LocateTree<SphereWalk>(cell, query);
}
KtCollisionTreeNode* LocateTreePlane(KtCollisionTreeNode* cell, const KtPlane* plane) {
  return cell != nullptr && plane != nullptr ? LocateTree<PlaneWalk>(cell, *plane) : nullptr;
}
KtCollisionTreeNode* LocateTreeRay(KtCollisionTreeNode* cell, const KtRay* ray) {
  return cell != nullptr && ray != nullptr ? LocateTree<RayWalk>(cell, *ray) : nullptr;
}
KtCollisionTreeNode* LocateTreeTriangle(KtCollisionTreeNode* cell, const KtTriangle* triangle) {
  return cell != nullptr && triangle != nullptr ? LocateTree<TriangleWalk>(cell, *triangle) : nullptr;
}
KtCollisionTreeNode* LocateTreeThickTriangle(KtCollisionTreeNode* cell, const KtThickTriangle* triangle) {
  return cell != nullptr && triangle != nullptr ? LocateTree<ThickTriangleWalk>(cell, *triangle) : nullptr;
}
