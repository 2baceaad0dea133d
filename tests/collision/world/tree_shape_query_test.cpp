// Shape queries of a collision tree: for every query shape over every entry
// kind, the reports equal a scan of all entries (no pruning) through the same
// pair tests in walk order; a stopping callback, one that removes its entry,
// the query in a transformed child's frame, an empty root and the triangle
// positions of strip entries.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <type_traits>
#include <utility>
#include <vector>

#include "collision/tests/box_segment_tests.h"
#include "collision/tests/box_tests.h"
#include "collision/tests/pair_frames.h"
#include "collision/tests/plane_frustum_tests.h"
#include "collision/tests/radius_tests.h"
#include "collision/tests/shape_conversions.h"
#include "collision/tests/triangle_tests.h"
#include "collision/world/collision_tree.h"
#include "collision/world/narrow_phase/strip_mesh_narrow_phase.h"
#include "collision/world/strip_mesh_queries.h"
#include "collision/world/tree_query.h"
#include "world_points.h"

namespace tree_shape_query_cases {

using world_points::D;
using world_points::P;

using Hits = std::vector<std::pair<uint64_t, int32_t>>;  // entry value, sub-index

struct Recorder : KtTreeQueryCallback {
  Hits hits;
  int32_t stop_at = 0;
  int32_t OnEntry(const KtTreeQueryShape&, KtCollisionTreeNode* cell, int32_t i, int32_t sub) override {
    hits.emplace_back(cell->entries[i].value, sub);
    return stop_at != 0 && int32_t(hits.size()) == stop_at ? 1 : 0;
  }
};

// The scan: every entry below the cell, no bounds looked at, each through the
// pair test of the query shape and the entry's kind (strip meshes through
// their strip-mesh test), children depth first in their frame.
struct ObbScan {
  using Q = KtObb;
  static int32_t Pair(const KtCollisionTreeEntry& e, const Q& q) {
    switch (e.kind) {
      case 1:
        return SphereObbOverlap(*e.Sphere(), q);
      case 2:
        return CapsuleObbOverlap(*e.Capsule(), q);
      case 3:
        return AabbObbOverlap(*e.Box(), q);
      case 4:
        return TriangleObbOverlap(*e.Triangle(), q);
      default:
        return ObbObbOverlap(*e.OrientedBox(), q);
    }
  }
  static int32_t Mesh(const KtCollisionTreeEntry& e, const Q& q, KtTreeQueryCallback* cb, KtCollisionTreeNode* c,
                      int32_t i) {
    return e.kind == 6 ? ObbStripMeshQuery(q, *e.StripMesh(), cb, c, i)
                       : ObbThickStripMeshQuery(q, *e.ThickStripMesh(), cb, c, i);
  }
  static void Local(Q* out, const KtTransform& t, const Q& q) { ObbToLocal(out, t, q); }
  static int32_t Query(const Q& q, KtCollisionTreeNode* c, KtTreeQueryCallback* cb) { return QueryTreeObb(&q, c, cb); }
};

struct AabbScan {
  using Q = KtAabb;
  static int32_t Pair(const KtCollisionTreeEntry& e, const Q& q) {
    switch (e.kind) {
      case 1:
        return SphereAabbOverlap(*e.Sphere(), q);
      case 2:
        return CapsuleAabbOverlap(*e.Capsule(), q);
      case 3:
        return AabbOverlap(*e.Box(), q);
      case 4:
        return AabbTriangleOverlap(q, *e.Triangle());
      default:
        return AabbObbOverlap(q, *e.OrientedBox());
    }
  }
  static int32_t Mesh(const KtCollisionTreeEntry& e, const Q& q, KtTreeQueryCallback* cb, KtCollisionTreeNode* c,
                      int32_t i) {
    return e.kind == 6 ? AabbStripMeshQuery(q, *e.StripMesh(), cb, c, i)
                       : AabbThickStripMeshQuery(q, *e.ThickStripMesh(), cb, c, i);
  }
  static int32_t Query(const Q& q, KtCollisionTreeNode* c, KtTreeQueryCallback* cb) { return QueryTreeAabb(&q, c, cb); }
};

struct CapsuleScan {
  using Q = KtCapsule;
  static int32_t Pair(const KtCollisionTreeEntry& e, const Q& q) {
    switch (e.kind) {
      case 1:
        return SphereCapsuleOverlap(*e.Sphere(), q);
      case 2:
        return CapsuleCapsuleOverlap(*e.Capsule(), q);
      case 3:
        return CapsuleAabbOverlap(q, *e.Box());
      case 4:
        return CapsuleTriangleOverlap(q, *e.Triangle());
      default:
        return CapsuleObbOverlap(q, *e.OrientedBox());
    }
  }
  static int32_t Mesh(const KtCollisionTreeEntry& e, const Q& q, KtTreeQueryCallback* cb, KtCollisionTreeNode* c,
                      int32_t i) {
    KtCapsuleQuery context;
    MakeCapsuleQuery(&context, q, cb);
    return e.kind == 6 ? CapsuleStripMeshQuery(context, *e.StripMesh(), cb, c, i)
                       : CapsuleThickStripMeshQuery(context, *e.ThickStripMesh(), cb, c, i);
  }
  static void Local(Q* out, const KtTransform& t, const Q& q) { CapsuleToLocal(out, t, q); }
  static int32_t Query(const Q& q, KtCollisionTreeNode* c, KtTreeQueryCallback* cb) {
    return QueryTreeCapsule(&q, c, cb);
  }
};

struct SegmentScan {
  using Q = KtSegment;
  static int32_t Pair(const KtCollisionTreeEntry& e, const Q& q) {
    switch (e.kind) {
      case 1:
        return SphereSegmentOverlap(*e.Sphere(), q);
      case 2:
        return CapsuleSegmentOverlap(*e.Capsule(), q);
      case 3:
        return SegmentAabbOverlap(*e.Box(), q);
      case 4:
        return SegmentTriangleOverlap(q, *e.Triangle());
      default:
        return SegmentObbOverlap(q, *e.OrientedBox());
    }
  }
  static int32_t Mesh(const KtCollisionTreeEntry& e, const Q& q, KtTreeQueryCallback* cb, KtCollisionTreeNode* c,
                      int32_t i) {
    KtSegmentQuery context;
    MakeSegmentQuery(&context, q, cb);
    return e.kind == 6 ? SegmentStripMeshQuery(context, *e.StripMesh(), cb, c, i)
                       : SegmentThickStripMeshQuery(context, *e.ThickStripMesh(), cb, c, i);
  }
  static void Local(Q* out, const KtTransform& t, const Q& q) { SegmentToLocal(out, t, q); }
  static int32_t Query(const Q& q, KtCollisionTreeNode* c, KtTreeQueryCallback* cb) {
    return QueryTreeSegment(&q, c, cb);
  }
};

struct PlaneScan {
  using Q = KtPlane;
  static int32_t Pair(const KtCollisionTreeEntry& e, const Q& q) {
    switch (e.kind) {
      case 1:
        return PlaneSphereOverlap(*e.Sphere(), q);
      case 2:
        return PlaneCapsuleOverlap(*e.Capsule(), q);
      case 3:
        return PlaneAabbOverlap(*e.Box(), q);
      case 4:
        return PlaneTriangleOverlap(q, *e.Triangle());
      default:
        return PlaneObbOverlap(q, *e.OrientedBox());
    }
  }
  static int32_t Mesh(const KtCollisionTreeEntry& e, const Q& q, KtTreeQueryCallback* cb, KtCollisionTreeNode* c,
                      int32_t i) {
    return e.kind == 6 ? PlaneStripMeshQuery(q, *e.StripMesh(), cb, c, i)
                       : PlaneThickStripMeshQuery(q, *e.ThickStripMesh(), cb, c, i);
  }
  static void Local(Q* out, const KtTransform& t, const Q& q) { PlaneToLocal(out, t, q); }
  static int32_t Query(const Q& q, KtCollisionTreeNode* c, KtTreeQueryCallback* cb) {
    return QueryTreePlane(&q, c, cb);
  }
};

struct RayScan {
  using Q = KtRay;
  static int32_t Pair(const KtCollisionTreeEntry& e, const Q& q) {
    switch (e.kind) {
      case 1:
        return SphereRayOverlap(*e.Sphere(), q);
      case 2:
        return CapsuleRayOverlap(*e.Capsule(), q);
      case 3:
        return RayAabbOverlap(*e.Box(), q);
      case 4:
        return RayTriangleOverlap(*e.Triangle(), q);
      default:
        return RayObbOverlap(*e.OrientedBox(), q);
    }
  }
  static int32_t Mesh(const KtCollisionTreeEntry& e, const Q& q, KtTreeQueryCallback* cb, KtCollisionTreeNode* c,
                      int32_t i) {
    return e.kind == 6 ? RayVsStripMesh(q, *e.StripMesh(), cb, c, i)
                       : RayVsThickStripMesh(q, *e.ThickStripMesh(), cb, c, i);
  }
  static void Local(Q* out, const KtTransform& t, const Q& q) { RayToLocal(out, t, q); }
  static int32_t Query(const Q& q, KtCollisionTreeNode* c, KtTreeQueryCallback* cb) { return QueryTreeRay(&q, c, cb); }
};

struct SphereScan {
  using Q = KtSphere;
  static int32_t Pair(const KtCollisionTreeEntry& e, const Q& q) {
    switch (e.kind) {
      case 1:
        return SphereSphereOverlap(q, *e.Sphere());
      case 2:
        return SphereCapsuleOverlap(q, *e.Capsule());
      case 3:
        return SphereAabbOverlap(q, *e.Box());
      case 4:
        return SphereTriangleOverlap(q, *e.Triangle());
      default:
        return SphereObbOverlap(q, *e.OrientedBox());
    }
  }
  static int32_t Mesh(const KtCollisionTreeEntry& e, const Q& q, KtTreeQueryCallback* cb, KtCollisionTreeNode* c,
                      int32_t i) {
    KtSphereQuery context;
    MakeSphereQuery(&context, q, cb);
    return e.kind == 6 ? SphereVsStripMesh(context, *e.StripMesh(), cb, c, i)
                       : SphereVsThickStripMesh(context, *e.ThickStripMesh(), cb, c, i);
  }
  static void Local(Q* out, const KtTransform& t, const Q& q) { SphereToLocal(out, t, q); }
  static int32_t Query(const Q& q, KtCollisionTreeNode* c, KtTreeQueryCallback* cb) {
    return QueryTreeSphere(&q, c, cb);
  }
};

struct TriangleScan {
  using Q = KtTriangle;
  static int32_t Pair(const KtCollisionTreeEntry& e, const Q& q) {
    switch (e.kind) {
      case 1:
        return SphereTriangleOverlap(*e.Sphere(), q);
      case 2:
        return CapsuleTriangleOverlap(*e.Capsule(), q);
      case 3:
        return AabbTriangleOverlap(*e.Box(), q);
      case 4:
        return TriangleTriangleOverlap(q, *e.Triangle());
      default:
        return TriangleObbOverlap(q, *e.OrientedBox());
    }
  }
  static int32_t Mesh(const KtCollisionTreeEntry& e, const Q& q, KtTreeQueryCallback* cb, KtCollisionTreeNode* c,
                      int32_t i) {
    return e.kind == 6 ? TriangleStripMeshQuery(q, *e.StripMesh(), cb, c, i)
                       : TriangleThickStripMeshQuery(q, *e.ThickStripMesh(), cb, c, i);
  }
  static void Local(Q* out, const KtTransform& t, const Q& q) { TriangleToLocal(out, t, q); }
  static int32_t Query(const Q& q, KtCollisionTreeNode* c, KtTreeQueryCallback* cb) {
    return QueryTreeTriangle(&q, c, cb);
  }
};

struct ThickTriangleScan {
  using Q = KtThickTriangle;
  static int32_t Pair(const KtCollisionTreeEntry& e, const Q& q) {
    switch (e.kind) {
      case 1:
        return SphereThickTriangleOverlap(*e.Sphere(), q);
      case 2:
        return CapsuleThickTriangleOverlap(*e.Capsule(), q);
      case 3:
        return ThickTriangleAabbOverlap(*e.Box(), q);
      case 4:
        return TriangleThickTriangleOverlap(*e.Triangle(), q);
      default:
        return ThickTriangleObbOverlap(*e.OrientedBox(), q);
    }
  }
  static int32_t Mesh(const KtCollisionTreeEntry& e, const Q& q, KtTreeQueryCallback* cb, KtCollisionTreeNode* c,
                      int32_t i) {
    return e.kind == 6 ? ThickTriangleStripMeshQuery(q, *e.StripMesh(), cb, c, i)
                       : ThickTriangleThickStripMeshQuery(q, *e.ThickStripMesh(), cb, c, i);
  }
  static void Local(Q* out, const KtTransform& t, const Q& q) { ThickTriangleToLocal(out, t, q); }
  static int32_t Query(const Q& q, KtCollisionTreeNode* c, KtTreeQueryCallback* cb) {
    return QueryTreeThickTriangle(&q, c, cb);
  }
};

template <class S, class Q>
void ScanCell(const Q& q, KtCollisionTreeNode* cell, Recorder* out) {
  for (int32_t i = 0; i < cell->count; ++i) {
    const KtCollisionTreeEntry& e = cell->entries[i];
    if (e.kind == kKtCollisionEntryCell) {
      KtCollisionTreeNode* child = e.Cell();
      if (child->active == 0 || child->empty != 0) continue;
      if (child->transform == nullptr) {
        ScanCell<S>(q, child, out);
      } else if constexpr (std::is_same_v<S, AabbScan>) {
        KtObb local;
        AabbToLocalObb(&local, *child->transform, q);
        ScanCell<ObbScan>(local, child, out);
      } else {
        Q local;
        S::Local(&local, *child->transform, q);
        ScanCell<S>(local, child, out);
      }
    } else if (e.kind >= 1 && e.kind <= 5) {
      if (S::Pair(e, q)) out->hits.emplace_back(e.value, 0);
    } else if (e.kind == 6 || e.kind == 7) {
      S::Mesh(e, q, out, cell, i);
    }
  }
}

// A tree of every entry kind over (0..8)^3, a placed sub-tree holding a
// placed child of its own, and an inactive child whose sphere is never met.
struct World {
  KtCollisionTree tree;
  std::vector<KtSphere> spheres;
  std::vector<KtCapsule> capsules;
  std::vector<KtAabb> boxes;
  std::vector<KtTriangle> triangles;
  std::vector<KtObb> obbs;
  std::vector<std::vector<KtVector>> mesh_points;
  std::vector<std::vector<uint16_t>> mesh_indices;
  std::vector<KtStripMesh> meshes;
  std::vector<KtThickStripMesh> thick_meshes;
  KtTransform placement{D(0.8f, 0.6f, 0), D(-0.6f, 0.8f, 0), D(0, 0, 1), P(4, 4, 3)};
  KtTransform inner_placement{D(1, 0, 0), D(0, 0, 1), D(0, -1, 0), P(1, 1, 0)};
  KtCollisionTreeNode sub, inner, off;
  KtSphere off_sphere{P(4, 4, 4), 3.0f};
  uint64_t next_value = 1;
  std::mt19937 random{1084};

  float U(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); }
  KtVector Near(const KtVector& c, float r) { return P(c.x + U(-r, r), c.y + U(-r, r), c.z + U(-r, r)); }
  KtVector Anywhere(float lo, float hi) { return P(U(lo, hi), U(lo, hi), U(lo, hi)); }

  // Shapes around (lo..hi)^3 into the records (kept so the tree's pointers stay valid).
  void MakeShapes(float lo, float hi, int n) {
    for (int i = 0; i < n; ++i) {
      spheres.push_back(KtSphere{Anywhere(lo, hi), U(0.1f, 0.6f)});
      const KtVector c = Anywhere(lo, hi);
      capsules.push_back(KtCapsule{c, Near(c, 0.8f), U(0.05f, 0.4f)});
      const KtVector m = Anywhere(lo, hi);
      boxes.push_back(KtAabb{m, P(m.x + U(0.1f, 0.8f), m.y + U(0.1f, 0.8f), m.z + U(0.1f, 0.8f))});
      KtTriangle t;
      const KtVector a = Anywhere(lo, hi);
      MakeTriangle(&t, a, Near(a, 1.0f), Near(a, 1.0f));
      triangles.push_back(t);
      const float s = std::sin(U(0, 3)), co = std::sqrt(1 - s * s);
      obbs.push_back(KtObb{
          P(U(0.1f, 0.5f), U(0.1f, 0.5f), U(0.1f, 0.5f)), {D(co, s, 0), D(-s, co, 0), D(0, 0, 1)}, Anywhere(lo, hi)});
    }
    for (int i = 0; i < 2; ++i) {
      std::vector<KtVector> points;
      std::vector<uint16_t> indices;
      const KtVector start = Anywhere(lo, hi);
      for (int k = 0; k < 14; ++k) {
        points.push_back(Near(P(start.x + 0.4f * float(k / 2), start.y + float(k % 2), start.z), 0.2f));
        indices.push_back(uint16_t(k));
        if (k == 7) indices.push_back(StripRestartIndex);
      }
      KtAabb b{points[0], points[0]};
      for (const KtVector& p : points) {
        b.minimum = P(std::min(b.minimum.x, p.x), std::min(b.minimum.y, p.y), std::min(b.minimum.z, p.z));
        b.maximum = P(std::max(b.maximum.x, p.x), std::max(b.maximum.y, p.y), std::max(b.maximum.z, p.z));
      }
      mesh_points.push_back(std::move(points));
      mesh_indices.push_back(std::move(indices));
      (void)b;
    }
  }

  World() {
    spheres.reserve(64), capsules.reserve(64), boxes.reserve(64), triangles.reserve(64), obbs.reserve(64);
    mesh_points.reserve(8), mesh_indices.reserve(8), meshes.reserve(8), thick_meshes.reserve(8);
    const KtAabb bounds{P(0, 0, 0), P(8, 8, 8)};
    EXPECT_EQ(tree.Init(&bounds, 8, 8, 8, 8, nullptr), 1);
    // 24 shapes of each kind 1-5 and three meshes in the tree's frame, two of
    // each kind and two meshes in the sub-tree's and in the inner cell's.
    MakeShapes(0.5f, 7.5f, 24);
    MakeShapes(-1.5f, 1.5f, 4);
    MakeShapes(-1.0f, 1.0f, 3);
    for (size_t i = 0; i < mesh_points.size(); ++i) {
      KtAabb b{mesh_points[i][0], mesh_points[i][0]};
      for (const KtVector& p : mesh_points[i]) {
        b.minimum = P(std::min(b.minimum.x, p.x), std::min(b.minimum.y, p.y), std::min(b.minimum.z, p.z));
        b.maximum = P(std::max(b.maximum.x, p.x), std::max(b.maximum.y, p.y), std::max(b.maximum.z, p.z));
      }
      const int32_t n = int32_t(mesh_indices[i].size());
      meshes.push_back(KtStripMesh{b, n, mesh_indices[i].data(), mesh_points[i].data()});
      const float r = 0.25f;
      const KtAabb grown{P(b.minimum.x - r, b.minimum.y - r, b.minimum.z - r),
                         P(b.maximum.x + r, b.maximum.y + r, b.maximum.z + r)};
      thick_meshes.push_back(KtThickStripMesh{grown, n, mesh_indices[i].data(), mesh_points[i].data(), r});
    }
    sub.Initialize();
    sub.transform = &placement;
    inner.Initialize();
    inner.transform = &inner_placement;
    off.Initialize();
    // Kinds 1-5 of each group, then the group's meshes (thin in the first
    // two groups, thick ones too in the first and the last).
    const auto fill = [&](size_t from, size_t to, auto&& add) {
      for (size_t i = from; i < to; ++i) {
        add(kKtCollisionEntrySphere, &spheres[i]);
        add(kKtCollisionEntryCapsule, &capsules[i]);
        add(kKtCollisionEntryBox, &boxes[i]);
        add(kKtCollisionEntryTriangle, &triangles[i]);
        add(kKtCollisionEntryOrientedBox, &obbs[i]);
      }
    };
    const auto in_tree = [&](int32_t kind, const void* p) {
      int32_t added = 0;
      switch (kind) {
        case 1:
          added = tree.AddSphere(static_cast<const KtSphere*>(p), next_value);
          break;
        case 2:
          added = tree.AddCapsule(static_cast<const KtCapsule*>(p), next_value);
          break;
        case 3:
          added = tree.AddBox(static_cast<const KtAabb*>(p), next_value);
          break;
        case 4:
          added = tree.AddTriangle(static_cast<const KtTriangle*>(p), next_value);
          break;
        case 5:
          added = tree.AddObb(static_cast<const KtObb*>(p), next_value);
          break;
        case 6:
          added = tree.AddStripMesh(static_cast<const KtStripMesh*>(p), next_value);
          break;
        default:
          added = tree.AddThickStripMesh(static_cast<const KtThickStripMesh*>(p), next_value);
          break;
      }
      EXPECT_EQ(added, 1);
      ++next_value;
    };
    const auto in_cell = [&](KtCollisionTreeNode* cell) {
      return [this, cell](int32_t kind, const void* p) { EXPECT_EQ(cell->AppendEntry(kind, p, next_value++), 1); };
    };
    fill(0, 24, in_tree);
    in_tree(6, &meshes[0]), in_tree(6, &meshes[1]), in_tree(7, &thick_meshes[0]);
    fill(24, 26, in_cell(&sub));
    in_cell (&sub)(6, &meshes[2]);
    in_cell (&sub)(7, &thick_meshes[3]);
    fill(28, 30, in_cell(&inner));
    in_cell (&inner)(7, &thick_meshes[4]);
    in_cell (&inner)(6, &meshes[5]);
    EXPECT_EQ(sub.AttachChild(&inner, 999), 1);
    EXPECT_EQ(tree.AddSubtree(&sub, 1000), 1);
    EXPECT_EQ(off.AppendSphere(&off_sphere, 5000), 1);
    EXPECT_EQ(tree.AddSubtree(&off, 1001), 1);
    off.active = 0;
    off.MarkDirty();
    if (off.parent != nullptr) off.parent->MarkDirty();
  }
};

template <class S>
void ExpectQueriesEqualTheScan(World& w, const std::vector<typename S::Q>& queries, const char* name) {
  int with_hits = 0, total = 0;
  for (size_t n = 0; n < queries.size(); ++n) {
    const typename S::Q& q = queries[n];
    Recorder all;
    EXPECT_EQ(S::Query(q, w.tree.GetRoot(), &all), 0);
    Recorder scan;
    ScanCell<S>(q, w.tree.GetRoot(), &scan);
    ASSERT_EQ(all.hits, scan.hits) << name << " query " << n;
    for (const auto& hit : all.hits) EXPECT_NE(hit.first, 5000u) << "an inactive child's entry";
    EXPECT_EQ(S::Query(q, w.tree.GetRoot(), nullptr), all.hits.empty() ? 0 : 1) << name << " query " << n;
    if (all.hits.size() >= 2) {
      Recorder stop;
      stop.stop_at = 2;
      EXPECT_EQ(S::Query(q, w.tree.GetRoot(), &stop), 1);
      EXPECT_EQ(stop.hits, Hits(all.hits.begin(), all.hits.begin() + 2)) << name << " query " << n;
    }
    with_hits += all.hits.empty() ? 0 : 1;
    total += int(all.hits.size());
  }
  // The queries meet things, and not everything.
  EXPECT_GT(with_hits, int(queries.size()) / 8) << name;
  EXPECT_LT(total, int(queries.size()) * 60) << name;
}

TEST(ShapeQuery, EveryShapeReportsAsAScanOfAllEntriesInWalkOrder) {
  World w;
  std::mt19937& r = w.random;
  const auto u = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(r); };
  const auto unit = [&]() {
    for (;;) {
      const KtVector v = D(u(-1, 1), u(-1, 1), u(-1, 1));
      const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
      if (l > 0.1f && l <= 1.0f) return D(v.x / l, v.y / l, v.z / l);
    }
  };
  const int n = 80;
  std::vector<KtAabb> aabbs;
  std::vector<KtObb> obbs;
  std::vector<KtCapsule> capsules;
  std::vector<KtSegment> segments;
  std::vector<KtPlane> planes;
  std::vector<KtRay> rays;
  std::vector<KtSphere> spheres;
  std::vector<KtTriangle> triangles;
  std::vector<KtThickTriangle> thick;
  for (int i = 0; i < n; ++i) {
    const KtVector c = w.Anywhere(0.0f, 8.0f);
    const KtVector h = P(u(0.2f, 1.2f), u(0.2f, 1.2f), u(0.2f, 1.2f));
    aabbs.push_back(KtAabb{P(c.x - h.x, c.y - h.y, c.z - h.z), P(c.x + h.x, c.y + h.y, c.z + h.z)});
    const KtVector a0 = unit();
    KtVector a1 = unit();
    const float d = a0.x * a1.x + a0.y * a1.y + a0.z * a1.z;
    a1 = D(a1.x - d * a0.x, a1.y - d * a0.y, a1.z - d * a0.z);
    const float l = std::sqrt(a1.x * a1.x + a1.y * a1.y + a1.z * a1.z);
    a1 = D(a1.x / l, a1.y / l, a1.z / l);
    const KtVector a2 = D(a0.y * a1.z - a0.z * a1.y, a0.z * a1.x - a0.x * a1.z, a0.x * a1.y - a0.y * a1.x);
    obbs.push_back(KtObb{h, {a0, a1, a2}, c});
    capsules.push_back(KtCapsule{c, w.Near(c, 1.5f), u(0.1f, 0.8f)});
    segments.push_back(KtSegment{c, w.Near(c, 3.0f)});
    const KtVector normal = unit();
    planes.push_back(KtVector{normal.x, normal.y, normal.z, normal.x * c.x + normal.y * c.y + normal.z * c.z});
    rays.push_back(KtRay{c, unit()});
    spheres.push_back(KtSphere{c, u(0.2f, 1.5f)});
    KtTriangle t;
    MakeTriangle(&t, w.Near(c, 1.5f), w.Near(c, 1.5f), w.Near(c, 1.5f));
    triangles.push_back(t);
    thick.push_back(KtThickTriangle{t.corner0, t.corner1, t.corner2, t.normal, u(0.05f, 0.5f)});
  }
  ExpectQueriesEqualTheScan<AabbScan>(w, aabbs, "aabb");
  ExpectQueriesEqualTheScan<ObbScan>(w, obbs, "obb");
  ExpectQueriesEqualTheScan<CapsuleScan>(w, capsules, "capsule");
  ExpectQueriesEqualTheScan<SegmentScan>(w, segments, "segment");
  ExpectQueriesEqualTheScan<PlaneScan>(w, planes, "plane");
  ExpectQueriesEqualTheScan<RayScan>(w, rays, "ray");
  ExpectQueriesEqualTheScan<SphereScan>(w, spheres, "sphere");
  ExpectQueriesEqualTheScan<TriangleScan>(w, triangles, "triangle");
  ExpectQueriesEqualTheScan<ThickTriangleScan>(w, thick, "thick triangle");
}

// A capsule, sphere or ray reported from inside the placed sub-tree comes in
// the sub-tree's frame (and the inner cell's in the inner cell's), the box
// query as an oriented box; the entry functions move the query into a
// placed start cell's frame too.
TEST(ShapeQuery, ATransformedChildGetsTheQueryInItsFrame) {
  KtTransform placement{D(0, 1, 0), D(-1, 0, 0), D(0, 0, 1), P(5, 2, 1)};
  KtCollisionTreeNode root, child;
  root.Initialize();
  child.Initialize();
  child.transform = &placement;
  KtSphere local_sphere{P(1, 0, 0), 0.5f};  // at (5, 3, 1) placed
  child.AppendSphere(&local_sphere, 7);
  root.AttachChild(&child, 0);
  struct Seen : KtTreeQueryCallback {
    KtTreeQueryShape::Kind kind{};
    KtVector first{};
    int32_t calls = 0;
    int32_t OnEntry(const KtTreeQueryShape& q, KtCollisionTreeNode*, int32_t, int32_t) override {
      kind = q.kind;
      switch (q.kind) {
        case KtTreeQueryShape::kCapsule:
          first = q.Capsule()->capsule.point0;
          break;
        case KtTreeQueryShape::kSphere:
          first = q.Sphere()->sphere.centre;
          break;
        case KtTreeQueryShape::kRay:
          first = q.Ray()->origin;
          break;
        case KtTreeQueryShape::kObb:
          first = q.Obb()->center;
          break;
        case KtTreeQueryShape::kSegment:
          first = q.Segment()->segment.point0;
          break;
        default:
          break;
      }
      ++calls;
      return 0;
    }
  };
  // (5, 3.2, 1) in the world is (1.2, 0, 0) in the child's frame.
  const KtVector expected = P(1.2f, 0.0f, 0.0f);
  const auto check = [&](const Seen& s, KtTreeQueryShape::Kind kind, const char* name) {
    EXPECT_EQ(s.calls, 1) << name;
    EXPECT_EQ(s.kind, kind) << name;
    EXPECT_NEAR(s.first.x, expected.x, 1e-5f) << name;
    EXPECT_NEAR(s.first.y, expected.y, 1e-5f) << name;
    EXPECT_NEAR(s.first.z, expected.z, 1e-5f) << name;
  };
  const KtCapsule capsule{P(5, 3.2f, 1), P(5, 3.2f, 3), 0.1f};
  Seen c;
  EXPECT_EQ(QueryTreeCapsule(&capsule, &root, &c), 0);
  check(c, KtTreeQueryShape::kCapsule, "capsule");
  const KtSphere sphere{P(5, 3.2f, 1), 0.1f};
  Seen s;
  EXPECT_EQ(QueryTreeSphere(&sphere, &root, &s), 0);
  check(s, KtTreeQueryShape::kSphere, "sphere");
  const KtSegment segment{P(5, 3.2f, 1), P(5, 2.5f, 1)};
  Seen g;
  EXPECT_EQ(QueryTreeSegment(&segment, &root, &g), 0);
  check(g, KtTreeQueryShape::kSegment, "segment");
  const KtRay ray{P(5, 3.2f, 1), D(0, -1, 0)};
  Seen y;
  EXPECT_EQ(QueryTreeRay(&ray, &root, &y), 0);
  check(y, KtTreeQueryShape::kRay, "ray");
  const KtAabb box{P(4.9f, 3.1f, 0.9f), P(5.1f, 3.3f, 1.1f)};
  Seen b;
  EXPECT_EQ(QueryTreeAabb(&box, &root, &b), 0);
  check(b, KtTreeQueryShape::kObb, "box");
  // Started at the placed cell itself.
  Seen direct;
  EXPECT_EQ(QueryTreeSphere(&sphere, &child, &direct), 0);
  check(direct, KtTreeQueryShape::kSphere, "placed start cell");
  Seen direct_box;
  EXPECT_EQ(QueryTreeAabb(&box, &child, &direct_box), 0);
  check(direct_box, KtTreeQueryShape::kObb, "box from a placed start cell");
  // The world-space sphere itself is nowhere near the child's local sphere.
  const KtSphere unmoved{P(1, 0, 0), 0.1f};
  EXPECT_EQ(QueryTreeSphere(&unmoved, &root, nullptr), 0);
}

TEST(ShapeQuery, ACallbackRemovingItsEntrySkipsTheOneTakingItsPlace) {
  KtCollisionTreeNode cell;
  cell.Initialize();
  KtSphere a{P(0, 0, 0), 1}, b{P(0.5f, 0, 0), 1}, c{P(1, 0, 0), 1};
  cell.AppendSphere(&a, 1), cell.AppendSphere(&b, 2), cell.AppendSphere(&c, 3);
  struct Remover : KtTreeQueryCallback {
    std::vector<uint64_t> seen;
    int32_t OnEntry(const KtTreeQueryShape&, KtCollisionTreeNode* cell, int32_t i, int32_t) override {
      seen.push_back(cell->entries[i].value);
      if (cell->entries[i].value == 1) cell->RemoveEntry(cell->entries[i].pointer);
      return 0;
    }
  } remover;
  const KtSphere query{P(0.5f, 0, 0), 0.5f};
  EXPECT_EQ(QueryTreeSphere(&query, &cell, &remover), 0);
  EXPECT_EQ(remover.seen, (std::vector<uint64_t>{1, 3}));
  EXPECT_EQ(cell.count, 2);
  // Removing the last entry ends the walk there.
  struct RemoveAll : KtTreeQueryCallback {
    int32_t calls = 0;
    int32_t OnEntry(const KtTreeQueryShape&, KtCollisionTreeNode* cell, int32_t i, int32_t) override {
      ++calls;
      cell->RemoveEntry(cell->entries[i].pointer);
      return 0;
    }
  } all;
  EXPECT_EQ(QueryTreeSphere(&query, &cell, &all), 0);
  EXPECT_EQ(all.calls, 1);
  EXPECT_EQ(cell.count, 1);
}

TEST(ShapeQuery, AnEmptyRootAnswersZeroForEveryShape) {
  KtCollisionTree tree;
  const KtAabb bounds{P(0, 0, 0), P(4, 4, 4)};
  ASSERT_EQ(tree.Init(&bounds, 4, 4, 4, 0, nullptr), 1);
  KtCollisionTreeNode* root = tree.GetRoot();
  struct Never : KtTreeQueryCallback {
    int32_t OnEntry(const KtTreeQueryShape&, KtCollisionTreeNode*, int32_t, int32_t) override {
      ADD_FAILURE() << "reported from an empty tree";
      return 1;
    }
  } never;
  const KtAabb box{P(-100, -100, -100), P(100, 100, 100)};
  KtObb obb;
  AabbToObb(&obb, box);
  const KtCapsule capsule{P(0, 0, 0), P(4, 4, 4), 10};
  const KtSegment segment{P(0, 0, 0), P(4, 4, 4)};
  const KtPlane plane{0, 1, 0, 2};
  const KtRay ray{P(2, 10, 2), D(0, -1, 0)};
  const KtSphere sphere{P(2, 2, 2), 10};
  KtTriangle triangle;
  MakeTriangle(&triangle, P(0, 2, 0), P(4, 2, 0), P(0, 2, 4));
  const KtThickTriangle thick{triangle.corner0, triangle.corner1, triangle.corner2, triangle.normal, 1};
  EXPECT_EQ(QueryTreeAabb(&box, root, &never), 0);
  EXPECT_EQ(QueryTreeObb(&obb, root, &never), 0);
  EXPECT_EQ(QueryTreeCapsule(&capsule, root, &never), 0);
  EXPECT_EQ(QueryTreeSegment(&segment, root, &never), 0);
  EXPECT_EQ(QueryTreePlane(&plane, root, &never), 0);
  EXPECT_EQ(QueryTreeRay(&ray, root, &never), 0);
  EXPECT_EQ(QueryTreeSphere(&sphere, root, &never), 0);
  EXPECT_EQ(QueryTreeTriangle(&triangle, root, &never), 0);
  EXPECT_EQ(QueryTreeThickTriangle(&thick, root, &never), 0);
  EXPECT_EQ(QueryTreeSphere(&sphere, root, nullptr), 0);
  EXPECT_EQ(LocateTreeSphere(root, &sphere), nullptr);
}

// A strip entry reports each touching triangle by its corner 0's position;
// a sphere touching only a cell's bounds does not enter the cell.
TEST(ShapeQuery, StripEntriesReportTrianglePositions) {
  const KtVector points[] = {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(1, 1, 0), P(5, 0, 0), P(6, 0, 0), P(5, 1, 0)};
  const uint16_t indices[] = {0, 1, 2, 3, StripRestartIndex, 4, 5, 6};
  const KtStripMesh mesh{KtAabb{P(0, 0, 0), P(6, 1, 0)}, 8, indices, points};
  KtCollisionTreeNode cell;
  cell.Initialize();
  cell.AppendStripMesh(&mesh, 11);
  Recorder r;
  const KtSphere right{P(5.2f, 0.2f, 0.1f), 0.2f};
  EXPECT_EQ(QueryTreeSphere(&right, &cell, &r), 0);
  EXPECT_EQ(r.hits, (Hits{{11, 5}}));
  Recorder both;
  const KtSphere middle{P(0.6f, 0.6f, 0.0f), 0.3f};
  EXPECT_EQ(QueryTreeSphere(&middle, &cell, &both), 0);
  EXPECT_EQ(both.hits, (Hits{{11, 0}, {11, 1}}));
  // Touching the bounds' top face from above: rejected at the cell.
  const KtSphere above{P(0.5f, 0.5f, 0.5f), 0.5f};
  EXPECT_EQ(QueryTreeSphere(&above, &cell, nullptr), 0);
}

// Touching a cell's bounds: a segment or capsule lying exactly on a face
// enters the cell (and meets the box there), a sphere touching a face does not.
TEST(ShapeQuery, ASegmentOrCapsuleOnACellFaceEntersASphereTouchingItDoesNot) {
  KtCollisionTreeNode cell;
  cell.Initialize();
  const KtAabb box{P(0, 0, 0), P(1, 1, 1)};
  cell.AppendBox(&box, 1);
  const KtSegment on_top{P(0, 1, 0.25f), P(1, 1, 0.75f)};
  EXPECT_EQ(QueryTreeSegment(&on_top, &cell, nullptr), 1);
  const KtCapsule resting{P(0.25f, 1.25f, 0.5f), P(0.75f, 1.25f, 0.5f), 0.25f};
  EXPECT_EQ(QueryTreeCapsule(&resting, &cell, nullptr), 1);
  const KtCapsule above{P(0.25f, 1.25f, 0.5f), P(0.75f, 1.25f, 0.5f), 0.125f};
  EXPECT_EQ(QueryTreeCapsule(&above, &cell, nullptr), 0);
  const KtSphere touching{P(0.5f, 1.5f, 0.5f), 0.5f};
  EXPECT_EQ(QueryTreeSphere(&touching, &cell, nullptr), 0);
  EXPECT_EQ(LocateTreeSegment(&cell, &on_top), &cell);
}

}  // namespace tree_shape_query_cases
