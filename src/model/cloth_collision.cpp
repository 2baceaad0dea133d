// The collision side of the cloth step: a piece kept outside the capsules of
// its own cloth item and its segments kept off the partner piece's triangles.
// Motion is swept in sub-steps so neither fast cloth nor fast capsules tunnel.
#include <algorithm>
#include <cmath>

#include "collision/tests/capsule_tests.h"
#include "model/job_cloth.h"
#include "model/rotation_vector.h"

using namespace ktv;

namespace {

inline float Min3(float a, float b, float c) { return a < b ? (a < c ? a : c) : (b < c ? b : c); }
inline float Max3(float a, float b, float c) { return a > b ? (a > c ? a : c) : (b > c ? b : c); }

inline KtVector Bounds(const KtVector& a, const KtVector& b, const KtVector& c, KtVector* maximum) {
  *maximum = KtVector{Max3(a.x, b.x, c.x), Max3(a.y, b.y, c.y), Max3(a.z, b.z, c.z), 1.0f};
  return KtVector{Min3(a.x, b.x, c.x), Min3(a.y, b.y, c.y), Min3(a.z, b.z, c.z), 1.0f};
}

// ClosestPointOnSegment, inline for the per-triangle loops.
inline KtVector NearestOnSegment(const KtVector& a, const KtVector& b, const KtVector& p) {
  const KtVector ab = Sub(b, a);
  const float length2 = Dot3(ab, ab);
  if (length2 < 1.0f / 65536.0f) return a;
  const float t = Dot3(Sub(p, a), ab) / length2;
  return t <= 0.0f ? a : (t >= 1.0f ? b : Add(a, Mul(ab, t)));
}

// AabbOverlap, inline for the per-triangle loops.
inline bool BoxesOverlap(const KtAabb& a, const KtAabb& b) {
  return std::min(a.maximum.x, b.maximum.x) >= std::max(a.minimum.x, b.minimum.x) &&
         std::min(a.maximum.y, b.maximum.y) >= std::max(a.minimum.y, b.minimum.y) &&
         std::min(a.maximum.z, b.maximum.z) >= std::max(a.minimum.z, b.minimum.z);
}

KtTriangle Record(const KtVector& u0, const KtVector& u1, const KtVector& u2) {
  KtTriangle t{u0, u1, u2, Normalize3(Cross3(Sub(u1, u0), Sub(u2, u0)))};
  t.normal.w = 0.0f;
  return t;
}

int32_t SubSteps(float distance, float radius) {
  // A radius of 0 (or less) cannot size a step: one step then.
  if (!(radius > 0.0f)) return 1;
  const float steps = distance / radius;
  return steps >= float(kKtClothMaxSubSteps) ? kKtClothMaxSubSteps : int32_t(steps) + 1;
}

}  // namespace

KtObb ClothPieceBox(const ClothParticle* p, uint32_t columns, uint32_t rows, float radius) {
  KtVector X, Y, Z;
  float widen = 0.0f;
  if (columns >= 2) {
    X = Normalize3(Sub(p[columns - 1].position, p[0].position));
    const KtVector V = Sub(p[(rows - 1) * columns + columns / 2].position, p[columns / 2].position);
    Z = Normalize3(Cross3(X, V));
    Y = Normalize3(Cross3(Z, X));
  } else {
    X = Normalize3(Sub(p[rows - 1].position, p[0].position));
    const KtVector h = std::fabs(X.z) > std::fabs(X.x) ? KtVector{1, 0, 0, 0} : KtVector{0, 0, 1, 0};
    Y = Normalize3(Cross3(h, X));
    Z = Cross3(X, Y);
    widen = radius;
  }
  X.w = Y.w = Z.w = 0.0f;
  float lo[3] = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
  float hi[3] = {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
  const KtVector* axes[3] = {&X, &Y, &Z};
  for (uint32_t i = 0; i < columns * rows; ++i) {
    for (int k = 0; k < 3; ++k) {
      const float d = Dot3(p[i].position, *axes[k]);
      lo[k] = std::min(lo[k], d - widen);
      hi[k] = std::max(hi[k], d + widen);
    }
  }
  KtObb box;
  box.half_extents = KtVector{(hi[0] - lo[0]) * 0.5f, (hi[1] - lo[1]) * 0.5f, (hi[2] - lo[2]) * 0.5f, 0.0f};
  const float c[3] = {(hi[0] + lo[0]) * 0.5f, (hi[1] + lo[1]) * 0.5f, (hi[2] + lo[2]) * 0.5f};
  box.axes[0] = X;
  box.axes[1] = Y;
  box.axes[2] = Z;
  box.center = Add(Add(Mul(X, c[0]), Mul(Y, c[1])), Mul(Z, c[2]));
  box.center.w = 1.0f;
  return box;
}

int32_t ClothPushTriangle(KtTriangle* t, const KtCapsule& capsule) {
  const float r = capsule.radius;
  const KtSegment axis{capsule.point0, capsule.point1};
  // Both ends a radius or more to one side of the triangle's plane: no contact
  // (the closest points would say the same, at a higher price).
  const float h0 = Dot3(t->normal, Sub(capsule.point0, t->corner0));
  const float h1 = Dot3(t->normal, Sub(capsule.point1, t->corner0));
  if ((h0 >= r && h1 >= r) || (h0 <= -r && h1 <= -r)) return 0;
  KtVector a, b;
  ClosestPointsSegmentTriangle(axis, *t, &a, &b);
  KtVector e = Sub(b, a);
  float L = Length3(e);
  if (L >= r || L <= 0.0f) return 0;
  KtVector n = Mul(e, 1.0f / L);
  float o = Dot3(Add(a, Mul(n, r)), n);
  KtVector* v[3] = {&t->corner0, &t->corner1, &t->corner2};
  auto push = [&]() {
    for (KtVector* x : v) {
      const float h = Dot3(*x, n);
      if (h < o) {
        x->x += n.x * (o - h);
        x->y += n.y * (o - h);
        x->z += n.z * (o - h);
      }
    }
  };
  if (L < 0.01f) {
    push();
    *t = Record(t->corner0, t->corner1, t->corner2);
    ClosestPointsSegmentTriangle(axis, *t, &a, &b);
    e = Sub(b, a);
    L = Length3(e);
    if (!(L > 0.0f && L < r)) return 1;
    n = Mul(e, 1.0f / L);
    o = Dot3(Add(a, Mul(n, r)), n);
  }
  push();
  return 1;
}

uint32_t ClothTrianglesVsCapsule(ClothParticle* particles, const ClothTriangle* triangles, uint32_t count,
                                 const KtCapsule& capsule, const KtAabb& capsule_box) {
  uint32_t moved = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const ClothTriangle& tri = triangles[i];
    KtAabb box;
    box.minimum = Bounds(particles[tri.i0].position, particles[tri.i1].position, particles[tri.i2].position,
                         &box.maximum);
    if (!BoxesOverlap(capsule_box, box)) continue;
    const KtVector& u0 = particles[tri.i0].position;
    const KtVector& u1 = particles[tri.i1].position;
    const KtVector& u2 = particles[tri.i2].position;
    const KtVector c = Mul(Add(Add(u0, u1), u2), 0.33333334f);
    const KtVector p = NearestOnSegment(capsule.point0, capsule.point1, c);
    KtVector h = Sub(c, p);
    h.w = 0.0f;
    // A ball around the triangle that does not reach the capsule: no contact
    // (cheaper than the tangent-plane test and the closest points).
    const float reach = std::sqrt(Max3(Dot3(Sub(u0, c), Sub(u0, c)), Dot3(Sub(u1, c), Sub(u1, c)),
                                       Dot3(Sub(u2, c), Sub(u2, c)))) +
                        capsule.radius;
    if (Dot3(h, h) > reach * reach) continue;
    h = Normalize3(h);
    const float s = Dot3(p, h) + capsule.radius;
    if (Dot3(u0, h) > s && Dot3(u1, h) > s && Dot3(u2, h) > s) continue;
    KtTriangle record = Record(u0, u1, u2);
    if (ClothPushTriangle(&record, capsule) == 1) {
      particles[tri.i0].position = record.corner0;
      particles[tri.i1].position = record.corner1;
      particles[tri.i2].position = record.corner2;
      ++moved;
    }
  }
  return moved;
}

uint32_t ClothTrianglesVsCapsule(ClothParticle* particles, uint32_t columns, uint32_t rows,
                                 const ClothTriangle* triangles, uint32_t count, const KtCapsule& capsule,
                                 const KtAabb& capsule_box) {
  const uint32_t bands = rows > 1 ? rows - 1 : 0;
  if (bands == 0 || columns == 0 || count % bands != 0)
    return ClothTrianglesVsCapsule(particles, triangles, count, capsule, capsule_box);
  const uint32_t per_band = count / bands;
  uint32_t moved = 0;
  for (uint32_t b = 0; b < bands; ++b) {
    const ClothTriangle* band = triangles + size_t(b) * per_band;
    const uint32_t first = b * columns, end = first + 2 * columns;
    bool in_rows = true;
    for (uint32_t i = 0; i < per_band && in_rows; ++i) {
      const ClothTriangle& t = band[i];
      in_rows = t.i0 >= first && t.i0 < end && t.i1 >= first && t.i1 < end && t.i2 >= first && t.i2 < end;
    }
    if (in_rows) {
      // After the bands before it pushed: their pushes move this band's first row.
      float lo[3] = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
      float hi[3] = {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
      for (uint32_t j = first; j < end; ++j) {
        const KtVector& q = particles[j].position;
        lo[0] = std::min(lo[0], q.x), hi[0] = std::max(hi[0], q.x);
        lo[1] = std::min(lo[1], q.y), hi[1] = std::max(hi[1], q.y);
        lo[2] = std::min(lo[2], q.z), hi[2] = std::max(hi[2], q.z);
      }
      KtAabb rows_box;
      rows_box.minimum = KtVector{lo[0], lo[1], lo[2], 1.0f};
      rows_box.maximum = KtVector{hi[0], hi[1], hi[2], 1.0f};
      if (!BoxesOverlap(capsule_box, rows_box)) continue;
    }
    moved += ClothTrianglesVsCapsule(particles, band, per_band, capsule, capsule_box);
  }
  return moved;
}

uint32_t ClothSegmentsVsCapsule(ClothParticle* particles, uint32_t n, float thickness, const KtCapsule& capsule) {
  uint32_t touching = 0;
  for (uint32_t i = 0; i + 1 < n; ++i) {
    KtCapsule S{particles[i].position, particles[i + 1].position, thickness};
    if (!CapsuleCapsuleOverlap(capsule, S)) continue;
    KtVector a, b;
    ClosestPointsSegmentSegment(KtSegment{S.point0, S.point1}, KtSegment{capsule.point0, capsule.point1}, &a, &b);
    const KtVector e = Sub(a, b);
    const float L = Length3(e);
    const float R = thickness + capsule.radius;
    if (L < R && L > 9.9999997e-05f) {
      const KtVector nrm = Mul(e, 1.0f / L);
      const float o = Dot3(Add(b, Mul(nrm, R)), nrm);
      for (KtVector* end : {&S.point0, &S.point1}) {
        const float h = Dot3(*end, nrm);
        if (h < o) {
          end->x += nrm.x * (o - h);
          end->y += nrm.y * (o - h);
          end->z += nrm.z * (o - h);
        }
      }
    }
    particles[i].position = S.point0;
    particles[i + 1].position = S.point1;
    ++touching;
  }
  return touching;
}

int32_t ClothPushSegment(KtCapsule* S, const KtTriangle& record) {
  KtVector a, b;
  ClosestPointsSegmentTriangle(KtSegment{S->point0, S->point1}, record, &a, &b);
  KtVector e = Sub(a, b);
  e.w = 0.0f;
  const float L = Length3(e);
  if (!(L > 0.0f && L < S->radius)) return 0;
  const KtVector shift = Mul(e, (S->radius - L) / L);
  S->point0 = Add(S->point0, shift);
  S->point1 = Add(S->point1, shift);
  return 1;
}

void ClothPartnerPrePass(ClothPiece* piece, const ClothPiece& Q) {
  const float thickness = piece->params->thickness;
  const uint32_t n = piece->columns * piece->rows;
  const uint32_t qn = Q.columns * Q.rows;
  float m = 0.0f;
  for (uint32_t j = 0; j < qn; ++j) m = std::max(m, Length3(Sub(Q.particles[j].position, Q.particles[j].previous)));
  const int32_t steps = SubSteps(m, thickness);
  ClothParticle* p = piece->particles;
  for (int32_t k = 1; k <= steps; ++k) {
    const float t = float(k) / float(steps);
    for (uint32_t i = 0; i < Q.triangle_count; ++i) {
      const ClothTriangle& tri = Q.triangles[i];
      if (tri.i0 >= qn || tri.i1 >= qn || tri.i2 >= qn) continue;
      auto at = [&](uint32_t v) {
        return Add(Mul(Q.particles[v].position, t), Mul(Q.particles[v].previous, 1.0f - t));
      };
      const KtVector u0 = at(tri.i0), u1 = at(tri.i1), u2 = at(tri.i2);
      KtAabb box;
      box.minimum = Bounds(u0, u1, u2, &box.maximum);
      for (uint32_t j = 0; j + 1 < n; ++j) {
        const KtCapsule seg{p[j].position, p[j + 1].position, thickness};
        if (!CapsuleAabbOverlap(seg, box)) continue;
        const KtTriangle record = Record(u0, u1, u2);
        KtVector a, b;
        ClosestPointsSegmentTriangle(KtSegment{seg.point0, seg.point1}, record, &a, &b);
        KtVector e = Sub(a, b);
        e.w = 0.0f;
        const float L = Length3(e);
        if (L > 0.0f && L < thickness) {
          const KtVector shift = Mul(e, (thickness - L) / L);
          p[j].position = Add(p[j].position, shift);
          p[j + 1].position = Add(p[j + 1].position, shift);
        }
      }
    }
  }
}

void ClothCollide(ClothPiece* piece, const ClothPiece* Q, const KtMatrix& Ai, const KtMatrix& Bi,
                  const ClothWork& work) {
  const ClothParams& P = *piece->params;
  const uint32_t C = piece->columns, Rw = piece->rows, n = C * Rw;
  ClothParticle* p = piece->particles;
  KtVector* next = work.vectors;
  KtCapsule current[kKtClothMaxCapsules], previous[kKtClothMaxCapsules];
  const uint32_t capsule_count = std::min(piece->capsule_count, kKtClothMaxCapsules);
  float r = 3.4028235e38f;
  for (uint32_t c = 0; c < capsule_count; ++c) {
    const ClothCapsule& s = piece->capsules[c];
    current[c] = KtCapsule{Transform(s.a, Ai), Transform(s.b, Ai), s.radius};
    previous[c] = KtCapsule{Transform(s.previous_a, Bi), Transform(s.previous_b, Bi), s.radius};
    r = std::min(r, s.radius);
  }
  float m = 0.0f;
  for (uint32_t j = 0; j < n; ++j) m = std::max(m, Length3(next[j]));
  KtObb partner_box{};
  const uint32_t qn = Q != nullptr ? Q->columns * Q->rows : 0;
  if (Q != nullptr) {
    r = std::min(r, P.thickness);
    for (uint32_t i = 0; i < Q->triangle_count; ++i) {
      const ClothTriangle& tri = Q->triangles[i];
      if (tri.i0 >= qn || tri.i1 >= qn || tri.i2 >= qn) continue;
      work.triangle_boxes[2 * i] = Bounds(Q->particles[tri.i0].position, Q->particles[tri.i1].position,
                                          Q->particles[tri.i2].position, &work.triangle_boxes[2 * i + 1]);
    }
    partner_box = ClothPieceBox(Q->particles, Q->columns, Q->rows, Q->params->thickness);
  }
  const int32_t steps = SubSteps(m, r);
  const bool grid = C > 1;
  for (int32_t k = 0; k <= steps; ++k) {
    if (k > 0) {
      for (uint32_t j = 0; j < n; ++j) {
        p[j].position = Add(p[j].position, Mul(next[j], 1.0f / float(steps)));
      }
    }
    const KtObb own = ClothPieceBox(p, C, Rw, P.thickness);
    for (uint32_t c = 0; c < capsule_count; ++c) {
      if (!CapsuleObbOverlap(previous[c], own)) continue;
      if (grid) {
        KtAabb box;
        ComputeCapsuleAabb(previous[c], &box);
        ClothTrianglesVsCapsule(p, C, Rw, piece->triangles, piece->triangle_count, previous[c], box);
      } else {
        ClothSegmentsVsCapsule(p, n, P.thickness, previous[c]);
      }
    }
    if (Q != nullptr) {
      for (uint32_t j = 0; j + 1 < n; ++j) {
        KtCapsule seg{p[j].position, p[j + 1].position, P.thickness};
        if (!CapsuleObbOverlap(seg, partner_box)) continue;
        for (uint32_t i = 0; i < Q->triangle_count; ++i) {
          const ClothTriangle& tri = Q->triangles[i];
          if (tri.i0 >= qn || tri.i1 >= qn || tri.i2 >= qn) continue;
          const KtAabb box{work.triangle_boxes[2 * i], work.triangle_boxes[2 * i + 1]};
          if (!CapsuleAabbOverlap(seg, box)) continue;
          const KtTriangle record =
              Record(Q->particles[tri.i0].position, Q->particles[tri.i1].position, Q->particles[tri.i2].position);
          ClothPushSegment(&seg, record);
        }
        p[j].position = seg.point0;
        p[j + 1].position = seg.point1;
      }
    }
  }
  if (capsule_count != 0) {
    int32_t steps2 = 1;
    for (uint32_t c = 0; c < capsule_count; ++c) {
      const float d = std::max(Length3(Sub(current[c].point0, previous[c].point0)),
                               Length3(Sub(current[c].point1, previous[c].point1)));
      steps2 = std::max(steps2, SubSteps(d, current[c].radius));
    }
    bool due = true;
    KtObb box{};
    for (int32_t k = 1; k <= steps2; ++k) {
      const float t = float(k) / float(steps2);
      if (due) {
        box = ClothPieceBox(p, C, Rw, P.thickness);
        due = false;
      }
      for (uint32_t c = 0; c < capsule_count; ++c) {
        const KtCapsule moving{Add(Mul(previous[c].point0, 1.0f - t), Mul(current[c].point0, t)),
                               Add(Mul(previous[c].point1, 1.0f - t), Mul(current[c].point1, t)), current[c].radius};
        if (!CapsuleObbOverlap(moving, box)) continue;
        uint32_t result;
        if (grid) {
          KtAabb capsule_box;
          ComputeCapsuleAabb(moving, &capsule_box);
          result = ClothTrianglesVsCapsule(p, C, Rw, piece->triangles, piece->triangle_count, moving, capsule_box);
        } else {
          result = ClothSegmentsVsCapsule(p, n, P.thickness, moving);
        }
        if (result != 0) due = true;
      }
    }
  }
  for (uint32_t j = 0; j < n; ++j) p[j].position.w = 1.0f;
}
