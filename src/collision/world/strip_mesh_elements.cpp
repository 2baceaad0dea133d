#include "collision/world/strip_mesh_elements.h"

#include "collision/tests/lane_math.h"

namespace {

namespace lanes = collision_lanes;

// The list and points of either mesh record.
struct StripList {
  const uint16_t* indices;
  int32_t count;
  const KtVector* points;

  // 1 when position k lies in the list and holds a point, not a restart.
  bool IsPoint(int32_t k) const { return k >= 0 && k < count && indices[k] != StripRestartIndex; }
  const KtVector& At(int32_t k) const { return points[indices[k]]; }
};
StripList ListOf(const KtStripMesh& m) { return StripList{m.indices, m.index_count, m.points}; }
StripList ListOf(const KtThickStripMesh& m) { return StripList{m.indices, m.index_count, m.points}; }

bool Apart(const KtVector& a, const KtVector& b) {
  return lanes::LengthSq(lanes::Sub(a, b)) >= kKtStripPointEpsilonSquared;
}

int32_t TriangleValid(const StripList& l, int32_t s) {
  if (!l.IsPoint(s) || !l.IsPoint(s + 1) || !l.IsPoint(s + 2)) return 0;
  const KtVector& a = l.At(s);
  const KtVector n = lanes::Cross(lanes::Sub(l.At(s + 1), a), lanes::Sub(l.At(s + 2), a));
  return lanes::LengthSq(n) >= kKtStripPointEpsilonSquared ? 1 : 0;
}

int32_t EdgeValid(const StripList& l, int32_t s) {
  if (!l.IsPoint(s) || !l.IsPoint(s + 1)) return 0;
  const KtVector& a = l.At(s);
  const KtVector& b = l.At(s + 1);
  const bool d = Apart(a, b);
  if (!l.IsPoint(s + 2)) return d ? 1 : 0;
  const KtVector& c = l.At(s + 2);
  const bool f = Apart(b, c);
  const bool g = Apart(c, a);
  return ((d && !f) || (f && !g) || (g && !d)) ? 1 : 0;
}

int32_t EdgeSegment(KtSegment* out, const StripList& l, int32_t s) {
  if (!l.IsPoint(s)) return 0;
  const KtVector& a = l.At(s);
  // A strip that ends after its first point leaves that point alone.
  if (!l.IsPoint(s + 1)) {
    *out = KtSegment{a, a};
    return 1;
  }
  const KtVector& b = l.At(s + 1);
  if (!Apart(a, b) && l.IsPoint(s + 2)) {
    const KtVector& c = l.At(s + 2);
    if (Apart(b, c)) {
      *out = KtSegment{b, c};
      return 1;
    }
    if (Apart(c, a)) {
      *out = KtSegment{c, a};
      return 1;
    }
  }
  *out = KtSegment{a, b};
  return 1;
}

}  // namespace

int32_t StripTriangleValid(const KtStripMesh& mesh, int32_t s) { return TriangleValid(ListOf(mesh), s); }
int32_t StripTriangleValid(const KtThickStripMesh& mesh, int32_t s) { return TriangleValid(ListOf(mesh), s); }
int32_t StripEdgeValid(const KtStripMesh& mesh, int32_t s) { return EdgeValid(ListOf(mesh), s); }
int32_t StripEdgeValid(const KtThickStripMesh& mesh, int32_t s) { return EdgeValid(ListOf(mesh), s); }
int32_t StripEdgeSegment(KtSegment* out, const KtStripMesh& mesh, int32_t s) {
  return EdgeSegment(out, ListOf(mesh), s);
}
int32_t StripEdgeSegment(KtSegment* out, const KtThickStripMesh& mesh, int32_t s) {
  return EdgeSegment(out, ListOf(mesh), s);
}

int32_t StripEdgeCapsule(KtCapsule* out, const KtThickStripMesh& mesh, int32_t s) {
  KtSegment segment;
  if (!EdgeSegment(&segment, ListOf(mesh), s)) return 0;
  *out = KtCapsule{segment.point0, segment.point1, mesh.radius};
  return 1;
}

int32_t StripPointSphere(KtSphere* out, const KtThickStripMesh& mesh, int32_t s) {
  const StripList l = ListOf(mesh);
  if (!l.IsPoint(s)) return 0;
  *out = KtSphere{l.At(s), mesh.radius};
  return 1;
}

int32_t StripTriangle(KtTriangle* out, const KtStripMesh& mesh, int32_t s) {
  const StripList l = ListOf(mesh);
  if (!l.IsPoint(s) || !l.IsPoint(s + 1) || !l.IsPoint(s + 2)) return 0;
  return MakeTriangle(out, l.At(s), l.At(s + 1), l.At(s + 2));
}

int32_t StripThickTriangle(KtThickTriangle* out, const KtThickStripMesh& mesh, int32_t s) {
  const StripList l = ListOf(mesh);
  if (!l.IsPoint(s) || !l.IsPoint(s + 1) || !l.IsPoint(s + 2)) return 0;
  KtTriangle t;
  const int32_t made = MakeTriangle(&t, l.At(s), l.At(s + 1), l.At(s + 2));
  *out = KtThickTriangle{t.corner0, t.corner1, t.corner2, t.normal, mesh.radius};
  return made;
}
