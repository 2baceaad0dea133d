#include "collision/world/narrow_phase/strip_mesh_narrow_phase.h"

#include <cmath>
#include <cstring>

#include "collision/tests/box_segment_tests.h"
#include "collision/tests/lane_math.h"
#include "collision/tests/point_distances.h"
#include "collision/tests/ray_casts.h"
#include "collision/tests/triangle_tests.h"
#include "collision/world/strip_mesh_queries.h"

using namespace collision_lanes;

namespace {

constexpr float kEps = kNarrowPhaseEpsilon;
constexpr float kProbe = 131072.0f;
constexpr float kNoHit = 3.4028235e38f;

// Points are read by copy: a block's data may hold them unaligned.
KtVector NarrowPoint(const KtVector* points, uint16_t index) {
  KtVector p;
  std::memcpy(&p, points + index, sizeof(p));
  return p;
}

// A point's offset from o (w 0), its three floats read one by one: a whole
// record copied to the stack and read back lane by lane stalls the loads.
KtVector NarrowOffset(const KtVector* points, uint16_t index, const KtVector& o) {
  const unsigned char* at = reinterpret_cast<const unsigned char*>(points + index);
  float x, y, z;
  std::memcpy(&x, at, sizeof x);
  std::memcpy(&y, at + 4, sizeof y);
  std::memcpy(&z, at + 8, sizeof z);
  return KtVector{x - o.x, y - o.y, z - o.z, 0.0f};
}

bool AllPositiveOrNone(float a, float b, float c) {
  const bool pa = a > 0.0f, pb = b > 0.0f, pc = c > 0.0f;
  return pa == pb && pb == pc;
}

bool AllNegativeOrNone(float a, float b, float c) {
  const bool na = a < 0.0f, nb = b < 0.0f, nc = c < 0.0f;
  return na == nb && nb == nc;
}

// The report bookkeeping of the point-and-edge walks: a mark for the current
// triangle and the triangles scheduled ahead (bit 0 the current one), both
// cleared at every strip start. Without a callback any report answers 1.
class FeatureReports {
 public:
  FeatureReports(ShapeReportFn* callback, const KtTreeQueryShape& reported, KtCollisionTreeNode* cell,
                 int32_t entry_index)
      : callback_(callback), reported_(reported), cell_(cell), entry_index_(entry_index) {}

  void StartStrip() {
    marked_ = false;
    scheduled_ = 0;
  }
  // 1 when the walk must stop.
  int32_t Report(int32_t position) {
    if (callback_ == nullptr) return 1;
    if (marked_) return 0;
    marked_ = true;
    return callback_->OnEntry(reported_, cell_, entry_index_, position) != 0 ? 1 : 0;
  }
  int32_t ReportIfScheduled(int32_t position) { return (scheduled_ & 1u) != 0 ? Report(position) : 0; }
  void ScheduleNext() { scheduled_ |= 2u; }
  void ScheduleNextTwo() { scheduled_ |= 6u; }
  void NextTriangle() {
    marked_ = false;
    scheduled_ >>= 1;
  }

 private:
  ShapeReportFn* callback_;
  KtTreeQueryShape reported_;
  KtCollisionTreeNode* cell_;
  int32_t entry_index_;
  bool marked_ = false;
  uint32_t scheduled_ = 0;
};

// The point-and-edge walk shared by the capsule and the sphere: Features
// brings Point(v) (1: touches), StartEdge(u, w) (the first edge of a strip),
// and Triangle(v0, v1, v2, reports, k) (1: stop), which tests the new point
// and what the new triangle adds.
template <class Features>
int32_t WalkFeatures(const KtStripMesh& mesh, Features& f, FeatureReports& reports) {
  const int32_t n = mesh.index_count;
  const uint16_t* indices = mesh.indices;
  if (n <= 0 || indices == nullptr || mesh.points == nullptr) return 0;
  int32_t s = 0;
  while (s < n) {
    if (indices[s] == StripRestartIndex) {  // never a strip's first point
      ++s;
      continue;
    }
    reports.StartStrip();
    KtVector v0 = NarrowPoint(mesh.points, indices[s]);
    if (f.Point(v0) && reports.Report(s)) return 1;
    if (s + 1 >= n) return 0;
    if (indices[s + 1] == StripRestartIndex) {
      s += 2;
      continue;
    }
    KtVector v1 = NarrowPoint(mesh.points, indices[s + 1]);
    if (f.Point(v1)) {
      if (reports.Report(s)) return 1;
      reports.ScheduleNext();
    }
    if (f.Edge(v0, v1) && reports.Report(s)) return 1;
    int32_t q = s + 2;
    for (; q < n && indices[q] != StripRestartIndex; ++q) {
      const int32_t k = q - 2;
      const KtVector v2 = NarrowPoint(mesh.points, indices[q]);
      if (reports.ReportIfScheduled(k)) return 1;
      if (f.Point(v2)) {
        if (reports.Report(k)) return 1;
        reports.ScheduleNextTwo();
      }
      if (f.Edge(v1, v2)) {
        if (reports.Report(k)) return 1;
        reports.ScheduleNext();
      }
      if (f.Triangle(v0, v1, v2) && reports.Report(k)) return 1;
      reports.NextTriangle();
      v0 = v1;
      v1 = v2;
    }
    s = q + 1;
  }
  return 0;
}

// The capsule's features. kBoolean: the overlap form's signs of the face
// test (negativity in place of positivity).
template <bool kBoolean>
struct CapsuleFeatures {
  explicit CapsuleFeatures(const KtCapsule& c)
      : p0(c.point0), p1(c.point1), D(Sub0(c.point1, c.point0)), DD(LengthSq(D)), rr(c.radius * c.radius),
        rrDD(rr * DD) {
    for (int i = 0; i < 3; ++i) {
      Lane(lo, i) = std::fmin(Lane(D, i), 0.0f) - c.radius;
      Lane(hi, i) = std::fmax(Lane(D, i), 0.0f) + c.radius;
    }
  }

  // Beyond the capsule's box along an axis a point or an edge is farther than
  // the radius from the core: most of a stage's points and edges end here.
  bool OutsideBox(const KtVector& a) const {
    return a.x < lo.x || a.x > hi.x || a.y < lo.y || a.y > hi.y || a.z < lo.z || a.z > hi.z;
  }
  bool EdgeOutsideBox(const KtVector& au, const KtVector& aw) const {
    for (int i = 0; i < 3; ++i) {
      const float a = Lane(au, i), b = Lane(aw, i);
      if ((a < b ? b : a) < Lane(lo, i) || (a < b ? a : b) > Lane(hi, i)) return true;
    }
    return false;
  }

  bool Point(const KtVector& v) const {
    if (OutsideBox(Sub0(v, p0))) return false;
    const KtVector a = Sub0(v, p0), b = Sub0(v, p1);
    const float aa = LengthSq(a), da = Dot(D, a);
    return LengthSq(b) < rr || aa < rr || (0.0f <= da && da < DD && aa * DD - da * da < rrDD);
  }

  bool Edge(const KtVector& u, const KtVector& w) const {
    if (EdgeOutsideBox(Sub0(u, p0), Sub0(w, p0))) return false;
    const KtVector E = Sub0(w, u);
    const float EE = LengthSq(E);
    if (EE < kEps) return false;
    const KtVector au = Sub0(u, p0), bu = Sub0(u, p1);
    const float aa = LengthSq(au);
    const float ta = Dot(E, au);
    if (-EE < ta && ta <= 0.0f && (aa - rr) * EE < ta * ta) return true;
    const float tb = Dot(E, bu);
    if (-EE < tb && tb <= 0.0f && (LengthSq(bu) - rr) * EE < tb * tb) return true;
    const float da = Dot(D, au), dE = Dot(D, E), Ea = ta;
    const float den = DD * EE - dE * dE;
    const float sNum = da * EE - dE * Ea, eNum = da * dE - DD * Ea;
    return 0.0f < sNum && sNum <= den && 0.0f < eNum && eNum <= den &&
           -da * sNum + Ea * eNum + aa * den - rr * den < 0.0f;
  }

  static bool SameSide(float a, float b, float c) {
    return kBoolean ? AllNegativeOrNone(a, b, c) : AllPositiveOrNone(a, b, c);
  }

  bool Triangle(const KtVector& v0, const KtVector& v1, const KtVector& v2) const {
    const KtVector a0 = Sub0(v0, p0), a1 = Sub0(v1, p0), a2 = Sub0(v2, p0);
    // The triangle's box against the capsule's, both relative to p0.
    for (int i = 0; i < 3; ++i) {
      // Plain comparisons: the library's fmin/fmax are calls here, and this
      // test runs for every triangle the walk meets.
      const float x0 = Lane(a0, i), x1 = Lane(a1, i), x2 = Lane(a2, i);
      const float low = x0 < x1 ? (x0 < x2 ? x0 : x2) : (x1 < x2 ? x1 : x2);
      const float high = x0 > x1 ? (x0 > x2 ? x0 : x2) : (x1 > x2 ? x1 : x2);
      if (high < Lane(lo, i) || low > Lane(hi, i)) return false;
    }
    if (Edge(v2, v0)) return true;
    const KtVector N = Cross(Sub0(v2, v1), Sub0(v0, v2));
    const KtVector b0 = Sub0(v0, p1), b1 = Sub0(v1, p1), b2 = Sub0(v2, p1);
    const float h0 = Dot(N, a2), h1 = Dot(N, b2);
    if ((h0 < 0.0f) != (h1 < 0.0f) &&
        SameSide(Dot(D, Cross(a0, a1)), Dot(D, Cross(a1, a2)), Dot(D, Cross(a2, a0))))
      return true;
    const float NN = LengthSq(N);
    if (h0 * h0 < h1 * h1)
      return h0 * h0 < NN * rr && SameSide(Dot(N, Cross(a0, a1)), Dot(N, Cross(a1, a2)), Dot(N, Cross(a2, a0)));
    return h1 * h1 < NN * rr && SameSide(Dot(N, Cross(b0, b1)), Dot(N, Cross(b1, b2)), Dot(N, Cross(b2, b0)));
  }

  KtVector p0, p1, D;
  float DD, rr, rrDD;
  KtVector lo{}, hi{};
};

struct SphereFeatures {
  explicit SphereFeatures(const KtSphere& s) : c(s.centre), rr(s.radius * s.radius) {}

  bool Point(const KtVector& v) const { return LengthSq(Sub0(v, c)) - rr < 0.0f; }

  bool Edge(const KtVector& u, const KtVector& w) const {
    const KtVector E = Sub0(w, u), au = Sub0(u, c), aw = Sub0(w, c);
    const float tu = Dot(E, au), tw = Dot(E, aw), EE = LengthSq(E);
    return tu < 0.0f && 0.0f <= tw && LengthSq(au) * EE - EE * rr - tu * tu < 0.0f;
  }

  // The new triangle's face, or its closing edge, where the centre lies over
  // them and not in the regions its points and shared edges have answered.
  bool Triangle(const KtVector& v0, const KtVector& v1, const KtVector& v2) const {
    const KtVector a0 = Sub0(v0, c), a1 = Sub0(v1, c), a2 = Sub0(v2, c);
    const KtVector E01 = Sub0(a1, a0), E12 = Sub0(a2, a1), E20 = Sub0(a0, a2);
    const float d01_0 = Dot(E01, a0), d01_1 = Dot(E01, a1), d12_1 = Dot(E12, a1), d12_2 = Dot(E12, a2),
                d20_2 = Dot(E20, a2), d20_0 = Dot(E20, a0);
    auto neg = [](float x) { return std::signbit(x); };
    if (neg(d01_1) && !neg(d12_1)) return false;
    if (neg(d12_2) && !neg(d20_2)) return false;
    if (neg(d20_0) && !neg(d01_0)) return false;
    const float X01 = d01_0 * (d01_1 + d12_1) + d20_0 * d01_1;
    if (neg(X01) && !neg(d01_1) && neg(d01_0)) return false;
    const float X12 = d12_1 * (d12_2 + d20_2) + d01_1 * d12_2;
    if (neg(X12) && !neg(d12_2) && neg(d12_1)) return false;
    const float X20 = d20_2 * (d20_0 + d01_0) + d12_2 * d20_0;
    if (neg(X20) && !neg(d20_0) && neg(d20_2)) {
      const float EE = LengthSq(E20);
      return neg(LengthSq(a2) * EE - EE * rr - d20_2 * d20_2);
    }
    const KtVector N = Cross(E12, E20);
    const float h = Dot(N, a2);
    return h * h < LengthSq(N) * rr;
  }

  KtVector c;
  float rr;
};

// Every triangle of the strips, in walk order: visit(v0, v1, v2, k), 1 stops.
template <class Visit>
int32_t WalkNarrowTriangles(const KtStripMesh& mesh, Visit&& visit) {
  const int32_t n = mesh.index_count;
  const uint16_t* indices = mesh.indices;
  if (n <= 0 || indices == nullptr || mesh.points == nullptr) return 0;
  int32_t s = 0;
  while (s < n) {
    if (indices[s] == StripRestartIndex) {
      ++s;
      continue;
    }
    if (s + 1 >= n) return 0;
    if (indices[s + 1] == StripRestartIndex) {
      s += 2;
      continue;
    }
    KtVector v0 = NarrowPoint(mesh.points, indices[s]);
    KtVector v1 = NarrowPoint(mesh.points, indices[s + 1]);
    int32_t q = s + 2;
    for (; q < n && indices[q] != StripRestartIndex; ++q) {
      const KtVector v2 = NarrowPoint(mesh.points, indices[q]);
      if (visit(v0, v1, v2, q - 2)) return 1;
      v0 = v1;
      v1 = v2;
    }
    s = q + 1;
  }
  return 0;
}

int32_t NarrowReport(ShapeReportFn* callback, const KtTreeQueryShape& reported, KtCollisionTreeNode* cell,
                     int32_t entry_index, int32_t position) {
  return callback == nullptr ? 1 : (callback->OnEntry(reported, cell, entry_index, position) != 0 ? 1 : 0);
}

bool SegmentCrosses(const KtVector& p0, const KtVector& D, const KtVector& v0, const KtVector& v1,
                    const KtVector& v2) {
  const KtVector a0 = Sub0(v0, p0), a1 = Sub0(v1, p0), a2 = Sub0(v2, p0);
  const KtVector c01 = Cross(a0, a1), c12 = Cross(a1, a2), c20 = Cross(a2, a0);
  const float s01 = Dot(D, c01), s12 = Dot(D, c12), s20 = Dot(D, c20);
  if (!AllPositiveOrNone(s01, s12, s20)) return false;
  const float den = s01 + s12 + s20;
  if (-kEps <= den && den < kEps) return false;
  const float num = Dot(Add(Add(c01, c12), c20), a1);
  return den > 0.0f ? (0.0f <= num && num < den) : (den <= num && num < 0.0f);
}

bool ProbeCrosses(const KtVector& o, const KtVector& P, const KtVector& v0, const KtVector& v1,
                  const KtVector& v2) {
  const KtVector a0 = Sub0(v0, o), a1 = Sub0(v1, o), a2 = Sub0(v2, o);
  const KtVector c01 = Cross(a0, a1), c12 = Cross(a1, a2), c20 = Cross(a2, a0);
  if (!AllNegativeOrNone(Dot(P, c01), Dot(P, c12), Dot(P, c20))) return false;
  const KtVector N = Add(Add(c01, c12), c20);
  const float num = Dot(N, a0), den = Dot(N, P);
  if (den > kEps) return 0.0f < num && num < den;
  if (den < -kEps) return num < 0.0f && den < num;
  if (!(LengthSq(N) > kEps)) return false;
  const KtVector e1 = Sub0(v1, v0), e2 = Sub0(v2, v0);
  const KtVector q0 = Sub0(o, v0), q1 = Add(q0, P);
  return CoplanarSegmentTriangleOverlap(N, e1, e2, q0, q1) != 0;
}

KtVector ProbeExtent(const KtRay& ray) { return Scale0(ray.direction, kProbe); }

}  // namespace

int32_t CapsuleStripMeshOverlap(const KtCapsule& capsule, const KtStripMesh& mesh) {
  CapsuleFeatures<true> f(capsule);
  FeatureReports reports(nullptr, KtTreeQueryShape{KtTreeQueryShape::kCapsule, nullptr}, nullptr, 0);
  return WalkFeatures(mesh, f, reports);
}

int32_t CapsuleStripMeshReport(const KtCapsuleQuery& query, const KtStripMesh& mesh, ShapeReportFn* callback,
                               KtCollisionTreeNode* cell, int32_t entry_index) {
  if (callback == nullptr) return CapsuleStripMeshOverlap(query.capsule, mesh);
  CapsuleFeatures<false> f(query.capsule);
  FeatureReports reports(callback, KtTreeQueryShape{KtTreeQueryShape::kCapsule, &query}, cell, entry_index);
  return WalkFeatures(mesh, f, reports);
}

int32_t SphereStripMeshOverlap(const KtSphere& sphere, const KtStripMesh& mesh) {
  SphereFeatures f(sphere);
  FeatureReports reports(nullptr, KtTreeQueryShape{KtTreeQueryShape::kSphere, nullptr}, nullptr, 0);
  return WalkFeatures(mesh, f, reports);
}

int32_t SphereStripMeshReport(const KtSphereQuery& query, const KtStripMesh& mesh, ShapeReportFn* callback,
                              KtCollisionTreeNode* cell, int32_t entry_index) {
  SphereFeatures f(query.sphere);
  FeatureReports reports(callback, KtTreeQueryShape{KtTreeQueryShape::kSphere, &query}, cell, entry_index);
  return WalkFeatures(mesh, f, reports);
}

int32_t SphereVsStripMesh(const KtSphereQuery& query, const KtStripMesh& mesh, ShapeReportFn* callback,
                          KtCollisionTreeNode* cell, int32_t entry_index) {
  const KtSphere& sphere = query.sphere;
  if (!(AabbPointDistanceSq(mesh.bounds, sphere.centre) < sphere.radius * sphere.radius)) return 0;
  if (callback != nullptr) return SphereStripMeshReport(query, mesh, callback, cell, entry_index);
  return SphereStripMeshOverlap(sphere, mesh);
}

int32_t SphereVsThickStripMesh(const KtSphereQuery& query, const KtThickStripMesh& mesh,
                               ShapeReportFn* callback, KtCollisionTreeNode* cell, int32_t entry_index) {
  KtSphereQuery grown;
  MakeSphereQuery(&grown, KtSphere{query.sphere.centre, query.sphere.radius + mesh.radius}, query.callback);
  return SphereVsStripMesh(grown, StripMeshOf(mesh), callback, cell, entry_index);
}

int32_t SegmentStripMeshOverlap(const KtSegment& segment, const KtStripMesh& mesh) {
  const KtVector D = Sub0(segment.point1, segment.point0);
  return WalkNarrowTriangles(mesh, [&](const KtVector& v0, const KtVector& v1, const KtVector& v2, int32_t) {
    return SegmentCrosses(segment.point0, D, v0, v1, v2) ? 1 : 0;
  });
}

int32_t SegmentStripMeshReport(const KtSegmentQuery& query, const KtStripMesh& mesh, ShapeReportFn* callback,
                               KtCollisionTreeNode* cell, int32_t entry_index) {
  const KtSegment& segment = query.segment;
  const KtVector D = Sub0(segment.point1, segment.point0);
  const KtTreeQueryShape reported{KtTreeQueryShape::kSegment, &query};
  return WalkNarrowTriangles(mesh, [&](const KtVector& v0, const KtVector& v1, const KtVector& v2, int32_t k) {
    if (!SegmentCrosses(segment.point0, D, v0, v1, v2)) return 0;
    return NarrowReport(callback, reported, cell, entry_index, k);
  });
}

int32_t RayVsStripMesh(const KtRay& ray, const KtStripMesh& mesh, ShapeReportFn* callback,
                       KtCollisionTreeNode* cell, int32_t entry_index) {
  if (!RayAabbOverlap(mesh.bounds, ray)) return 0;
  const KtVector P = ProbeExtent(ray);
  const KtTreeQueryShape reported{KtTreeQueryShape::kRay, &ray};
  return WalkNarrowTriangles(mesh, [&](const KtVector& v0, const KtVector& v1, const KtVector& v2, int32_t k) {
    if (!ProbeCrosses(ray.origin, P, v0, v1, v2)) return 0;
    return NarrowReport(callback, reported, cell, entry_index, k);
  });
}

int32_t RayVsThickStripMesh(const KtRay& ray, const KtThickStripMesh& mesh, ShapeReportFn* callback,
                            KtCollisionTreeNode* cell, int32_t entry_index) {
  const KtCapsule probe{ray.origin, Add(ray.origin, ProbeExtent(ray)), mesh.radius};
  if (!CapsuleAabbOverlap(probe, mesh.bounds)) return 0;
  const KtStripMesh strips = StripMeshOf(mesh);
  if (callback == nullptr) return CapsuleStripMeshOverlap(probe, strips);
  KtCapsuleQuery query;
  MakeCapsuleQuery(&query, probe, nullptr);
  ReportForwarder forward(callback, KtTreeQueryShape{KtTreeQueryShape::kRay, &ray});
  return CapsuleStripMeshReport(query, strips, &forward, cell, entry_index);
}

int32_t RayHitStripMesh(const KtRay& ray, const KtStripMesh& mesh, float* distance, int32_t* position) {
  if (!RayAabbOverlap(mesh.bounds, ray)) return 0;
  const KtVector o = ray.origin, d = Sub0(ray.direction, KtVector{});
  float best = kNoHit;
  int32_t best_at = -1;
  // Most triangles lie plainly beside the ray's line: the signs of
  // d.(a x b) over their edges (corners relative to the origin) differ. Seen
  // along the ray, in a frame (u, v) across it with u x v along d, those are
  // |d| times the corners' 2D cross products: each corner is seen once along
  // a strip and each edge's sign shared by the two triangles on it. Only a
  // triangle whose signs differ by more than rounding (a few 2^-16 of R^2, R
  // the farthest the bounds reach from the origin) is left out unasked; the
  // test below decides every other.
  float reach_sq = 0.0f;
  for (int corner = 0; corner < 8; ++corner) {
    const float dx = ((corner & 1) ? mesh.bounds.maximum.x : mesh.bounds.minimum.x) - o.x;
    const float dy = ((corner & 2) ? mesh.bounds.maximum.y : mesh.bounds.minimum.y) - o.y;
    const float dz = ((corner & 4) ? mesh.bounds.maximum.z : mesh.bounds.minimum.z) - o.z;
    const float r = dx * dx + dy * dy + dz * dz;
    reach_sq = r > reach_sq ? r : reach_sq;
  }
  float tolerance = kKtCollisionEpsilon * reach_sq;
  const float dd = LengthSq(d);
  // The axis d leans on least, crossed with d, is u; v = d x u / |d|.
  const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
  const KtVector least = ax <= ay && ax <= az ? KtVector{1, 0, 0, 0} : (ay <= az ? KtVector{0, 1, 0, 0} : KtVector{0, 0, 1, 0});
  const bool sees = dd > 0.0f;
  const KtVector u = sees ? Normalize(Cross(d, least)) : KtVector{};
  const KtVector v = sees ? Scale0(Cross(d, u), 1.0f / std::sqrt(dd)) : KtVector{};
  // The exact test of one triangle (corners relative to the origin).
  auto cast = [&](const KtVector& a0, const KtVector& a1, const KtVector& a2, int32_t k) {
    const KtVector c01 = Cross(a0, a1), c12 = Cross(a1, a2), c20 = Cross(a2, a0);
    if (!AllNegativeOrNone(Dot(d, c01), Dot(d, c12), Dot(d, c20))) return;
    const KtVector N = Add(Add(c01, c12), c20);
    const float num = Dot(N, a0), den = Dot(N, d);
    float t;
    if (den > kEps) {
      if (!(num > 0.0f)) return;
      t = num / den;
    } else if (den < -kEps) {
      if (!(num < 0.0f)) return;
      t = num / den;
    } else {
      if (!(LengthSq(N) > kEps) || !RayTriangleInPlaneCast(d, a0, a1, a2, &t)) return;
    }
    if (t < best) {
      best = t;
      best_at = k;
    }
  };
  // The strips walked as WalkNarrowTriangles walks them, in one loop so that
  // the corners' views stay in registers. `view` gives a corner's two
  // coordinates across the ray (the signs' orientation does not matter).
  const int32_t n = mesh.index_count;
  const uint16_t* indices = mesh.indices;
  if (n <= 0 || indices == nullptr || mesh.points == nullptr) return 0;
  auto walk = [&](auto view) {
    int32_t s = 0;
    while (s < n) {
      if (indices[s] == StripRestartIndex) {
        ++s;
        continue;
      }
      if (s + 1 >= n) break;
      if (indices[s + 1] == StripRestartIndex) {
        s += 2;
        continue;
      }
      // The corners' views alone go along the strip (whole records copied
      // from corner to corner stall on the stores of their lanes); a triangle
      // left in has its corners read again for the cast.
      float au, av, bu, bv;
      view(NarrowOffset(mesh.points, indices[s], o), &au, &av);
      view(NarrowOffset(mesh.points, indices[s + 1], o), &bu, &bv);
      float m_ab = au * bv - av * bu;
      int32_t q = s + 2;
      for (; q < n && indices[q] != StripRestartIndex; ++q) {
        float cu, cv;
        view(NarrowOffset(mesh.points, indices[q], o), &cu, &cv);
        const float m_bc = bu * cv - bv * cu;
        // Two edges of opposite signs already leave the triangle out.
        const bool mixed = (m_ab > tolerance && m_bc < -tolerance) || (m_ab < -tolerance && m_bc > tolerance);
        if (!mixed) {
          const float m_ca = cu * av - cv * au;
          const float high = m_ab > m_bc ? (m_ab > m_ca ? m_ab : m_ca) : (m_bc > m_ca ? m_bc : m_ca);
          const float low = m_ab < m_bc ? (m_ab < m_ca ? m_ab : m_ca) : (m_bc < m_ca ? m_bc : m_ca);
          if (!(high > tolerance && low < -tolerance)) {
            cast(NarrowOffset(mesh.points, indices[q - 2], o), NarrowOffset(mesh.points, indices[q - 1], o),
                 NarrowOffset(mesh.points, indices[q], o), q - 2);
          }
        }
        au = bu, av = bv, bu = cu, bv = cv;
        m_ab = m_bc;
      }
      s = q + 1;
    }
  };
  // Along an axis (the floor rays) the other two lanes; else two unit
  // vectors across the direction. Without a direction nothing is left out.
  auto lanes = [](int i, int j) {
    return [i, j](const KtVector& a, float* pu, float* pv) {
      *pu = Lane(a, i);
      *pv = Lane(a, j);
    };
  };
  if (!sees) {
    const float keep = tolerance;
    tolerance = kNoHit;
    walk(lanes(0, 1));
    tolerance = keep;
  } else if (d.x == 0.0f && d.y == 0.0f) {
    walk(lanes(0, 1));
  } else if (d.x == 0.0f && d.z == 0.0f) {
    walk(lanes(2, 0));
  } else if (d.y == 0.0f && d.z == 0.0f) {
    walk(lanes(1, 2));
  } else {
    walk([&](const KtVector& a, float* pu, float* pv) {
      *pu = Dot(a, u);
      *pv = Dot(a, v);
    });
  }
  if (!(best < kNoHit)) return 0;
  *distance = best;
  if (position != nullptr) *position = best_at;
  return 1;
}

namespace {

// The thick mesh's features along the ray, each candidate kept when strictly
// nearer. Squared distances that rounding leaves slightly negative are taken
// as 0 before their roots.
struct ThickRayHit {
  ThickRayHit(const KtRay& ray, float radius)
      : o(ray.origin), d(Sub0(ray.direction, KtVector{})), r(radius), rr(radius * radius) {}

  void Keep(float t, int32_t k) {
    if (t < best) {
      best = t;
      best_at = k;
    }
  }

  void PointSphere(const KtVector& v, int32_t k) {
    const KtVector m = Sub0(v, o);
    const float mm = LengthSq(m), dm = Dot(d, m);
    if (mm <= rr) {
      Keep(std::sqrt(mm) - r, k);
      return;
    }
    if (!(dm > 0.0f)) return;
    const float disc = dm * dm - mm + rr;
    if (disc >= 0.0f) Keep(dm - std::sqrt(disc), k);
  }

  void EdgeCylinder(const KtVector& u, const KtVector& w, int32_t k) {
    const KtVector mu = Sub0(u, o), E = Sub0(w, u);
    const float EE = LengthSq(E);
    if (!(EE >= kEps)) return;
    const float Em = Dot(E, mu);
    if (-EE < Em && Em < 0.0f) {
      const float dist2 = std::fmax(LengthSq(mu) - Em * Em / EE, 0.0f);
      if (dist2 < rr) {
        Keep(std::sqrt(dist2) - r, k);
        return;
      }
    }
    const KtVector c = Cross(E, d), g = Cross(E, mu);
    const float cc = LengthSq(c);
    if (!(cc >= kEps)) return;
    const float gc = Dot(g, c);
    const float disc = gc * gc - (LengthSq(g) - EE * rr) * cc;
    if (!(disc > 0.0f)) return;
    const float root = gc - std::sqrt(disc);
    if (!(root > 0.0f)) return;
    const float t = root / cc;
    const float X = t * Dot(d, E) - Em;
    if (0.0f < X && X < EE) Keep(t, k);
  }

  // 1 when the origin lies inside the triangle's slab (the answer is 0 there).
  bool FaceSlab(const KtVector& v0, const KtVector& v1, const KtVector& v2, int32_t k) {
    const KtVector m0 = Sub0(v0, o), m1 = Sub0(v1, o), m2 = Sub0(v2, o);
    const KtVector N = Cross(Sub0(v1, v0), Sub0(v2, v1));
    const float NN = LengthSq(N), num = Dot(N, m0);
    // Inside the slab: within r of the plane and over the triangle (the
    // origin on the inner side of each edge). The origin's projections
    // falling inside all three edges is not enough: beyond an edge's middle
    // they still do.
    const bool over = Dot(N, Cross(m0, m1)) >= 0.0f && Dot(N, Cross(m1, m2)) >= 0.0f &&
                      Dot(N, Cross(m2, m0)) >= 0.0f;
    if (over && NN > 0.0f && num * num < NN * rr) {
      best = 0.0f;
      best_at = k;
      return true;
    }
    const float den = Dot(N, d);
    KtVector O{};
    if (NN > 0.0f) O = Scale0(N, (den < 0.0f ? -r : r) / std::sqrt(NN));
    const KtVector n0 = Sub0(m0, O), n1 = Sub0(m1, O), n2 = Sub0(m2, O);
    if (!AllNegativeOrNone(Dot(d, Cross(n0, n1)), Dot(d, Cross(n1, n2)), Dot(d, Cross(n2, n0)))) return false;
    // The offset face's own plane: num / den less the radius over the
    // direction's share along the normal, so oblique rays meet it where it is.
    if ((den > kEps && num >= 0.0f) || (den < -kEps && num <= 0.0f)) Keep(Dot(N, n0) / den, k);
    return false;
  }

  KtVector o, d;
  float r, rr;
  float best = kNoHit;
  int32_t best_at = -1;
};

}  // namespace

int32_t RayHitThickStripMesh(const KtRay& ray, const KtThickStripMesh& mesh, float* distance, int32_t* position) {
  const KtCapsule probe{ray.origin, Add(ray.origin, ProbeExtent(ray)), mesh.radius};
  if (!CapsuleAabbOverlap(probe, mesh.bounds)) return 0;
  ThickRayHit hit(ray, mesh.radius);
  const int32_t n = mesh.index_count;
  const uint16_t* indices = mesh.indices;
  if (n > 0 && indices != nullptr && mesh.points != nullptr) {
    int32_t s = 0;
    bool inside = false;
    while (s < n && !inside) {
      if (indices[s] == StripRestartIndex) {
        ++s;
        continue;
      }
      KtVector v0 = NarrowPoint(mesh.points, indices[s]);
      hit.PointSphere(v0, s);
      if (s + 1 >= n) break;
      if (indices[s + 1] == StripRestartIndex) {
        s += 2;
        continue;
      }
      KtVector v1 = NarrowPoint(mesh.points, indices[s + 1]);
      hit.PointSphere(v1, s);
      hit.EdgeCylinder(v0, v1, s);
      int32_t q = s + 2;
      for (; q < n && indices[q] != StripRestartIndex; ++q) {
        const int32_t k = q - 2;
        const KtVector v2 = NarrowPoint(mesh.points, indices[q]);
        hit.PointSphere(v2, k);
        hit.EdgeCylinder(v1, v2, k);
        hit.EdgeCylinder(v2, v0, k);
        if (hit.FaceSlab(v0, v1, v2, k)) {
          inside = true;
          break;
        }
        v0 = v1;
        v1 = v2;
      }
      s = q + 1;
    }
  }
  if (!(hit.best < kNoHit)) return 0;
  *distance = std::fmax(hit.best, 0.0f);
  if (position != nullptr) *position = hit.best_at;
  return 1;
}
