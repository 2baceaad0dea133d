// The collision side of the cloth step: a piece kept outside the capsules of
// its own cloth item and its segments kept off the partner piece's triangles.
// Motion is swept in sub-steps so neither fast cloth nor fast capsules tunnel.
#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "collision/tests/box_segment_tests.h"
#include "collision/tests/box_tests.h"
#include "collision/tests/capsule_tests.h"
#include "collision/tests/radius_tests.h"
#include "collision/tests/segment_closest_points.h"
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

// The point of the segment a-b nearest to p (a segment shorter than 2^-8
// gives a), inline for the per-triangle loops.
inline KtVector NearestOnSegment(const KtVector& a, const KtVector& b, const KtVector& p) {
  const KtVector ab = Sub(b, a);
  const float length2 = Dot3(ab, ab);
  if (length2 < 1.0f / 65536.0f) return a;
  const float t = Dot3(Sub(p, a), ab) / length2;
  return t <= 0.0f ? a : (t >= 1.0f ? b : Add(a, Mul(ab, t)));
}

KtTriangle Record(const KtVector& u0, const KtVector& u1, const KtVector& u2) {
  KtTriangle t{u0, u1, u2, Normalize3(Cross3(Sub(u1, u0), Sub(u2, u0)))};
  t.normal.w = 0.0f;
  return t;
}

// Bit for bit: the same floats give the same test, whatever they compare as.
inline bool SameBits(const KtVector& a, const KtVector& b) { return std::memcmp(&a, &b, sizeof(KtVector)) == 0; }

inline bool SameCapsule(const KtCapsule& a, const KtCapsule& b) {
  return SameBits(a.point0, b.point0) && SameBits(a.point1, b.point1) &&
         std::memcmp(&a.radius, &b.radius, sizeof(float)) == 0;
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
#if defined(__SSE2__)
  // The three axes in lanes: each lane's dot product, and min and max with
  // their operands placed so that they pick as std::min and std::max do
  // (ties and NaNs included).
  {
    const __m128 ax = _mm_setr_ps(X.x, Y.x, Z.x, 0.0f), ay = _mm_setr_ps(X.y, Y.y, Z.y, 0.0f);
    const __m128 az = _mm_setr_ps(X.z, Y.z, Z.z, 0.0f), w = _mm_set1_ps(widen);
    __m128 low = _mm_set1_ps(3.4028235e38f), high = _mm_set1_ps(-3.4028235e38f);
    for (uint32_t i = 0; i < columns * rows; ++i) {
      const KtVector& q = p[i].position;
      const __m128 d = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(q.x), ax), _mm_mul_ps(_mm_set1_ps(q.y), ay)),
                                  _mm_mul_ps(_mm_set1_ps(q.z), az));
      low = _mm_min_ps(_mm_sub_ps(d, w), low);
      high = _mm_max_ps(_mm_add_ps(d, w), high);
    }
    alignas(16) float l[4], h[4];
    _mm_store_ps(l, low);
    _mm_store_ps(h, high);
    for (int k = 0; k < 3; ++k) {
      lo[k] = l[k];
      hi[k] = h[k];
    }
  }
#else
  const KtVector* axes[3] = {&X, &Y, &Z};
  for (uint32_t i = 0; i < columns * rows; ++i) {
    for (int k = 0; k < 3; ++k) {
      const float d = Dot3(p[i].position, *axes[k]);
      lo[k] = std::min(lo[k], d - widen);
      hi[k] = std::max(hi[k], d + widen);
    }
  }
#endif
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
  // (Taken whole, as one branch: the answer goes either way from one
  // triangle to the next.)
  if ((int(h0 >= r) & int(h1 >= r)) | (int(h0 <= -r) & int(h1 <= -r))) return 0;
  KtVector a, b;
  if (ClosestPointsSegmentTriangleWithinHeights(axis, *t, r, h0, h1, &a, &b) == 0) return 0;
  KtVector e = Sub(b, a);
  float L = Length3(e);
  if (int(L >= r) | int(L <= 0.0f)) return 0;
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
    if (ClosestPointsSegmentTriangleWithin(axis, *t, r, &a, &b) == 0) return 1;
    e = Sub(b, a);
    L = Length3(e);
    if (!(L > 0.0f && L < r)) return 1;
    n = Mul(e, 1.0f / L);
    o = Dot3(Add(a, Mul(n, r)), n);
  }
  push();
  return 1;
}

namespace {

// The narrow phase's cheap rejections (the triangle's box against the
// capsule's by the corners' side codes, then the ball around the triangle
// and the tangent plane, four triangles to a vector) for a batch of
// triangles at once. The operations and their order are
// those of the one-triangle tests, so a triangle passes here exactly when it
// would pass there, to the bit.
constexpr uint32_t kBatch = kClothTriangleBatch;
static_assert(kBatch <= 32, "a batch's passes are the bits of one word");

// The capsule's axis as the one-triangle path takes it.
struct CapsuleAxis {
  float ax, ay, az, bx, by, bz, abx, aby, abz;
  float length2;  // 1 for a point-like axis
  float along;    // 0 for an axis shorter than 2^-8 (its nearest point is its first end), else 1
  float radius;
};

// 1 when the triangle may touch the capsule, one triangle at a time: the
// reference the vector path follows (and what a triangle on a corner pushed
// earlier in its batch is tested with again). The box test is left to the
// caller: a triangle reaches here only when its corners' side codes share no
// side of a well-formed capsule box, which is exactly when the boxes overlap.
inline uint8_t LanePass(float x0, float y0, float z0, float x1, float y1, float z1, float x2, float y2, float z2,
                        const CapsuleAxis& c) {
  const float third = 0.33333334f;
  const float cx = ((x0 + x1) + x2) * third, cy = ((y0 + y1) + y2) * third, cz = ((z0 + z1) + z2) * third;
  // NearestOnSegment: a point-like axis (c.along 0) always gives its first end.
  const float t = ((cx - c.ax) * c.abx + (cy - c.ay) * c.aby + (cz - c.az) * c.abz) / c.length2 * c.along;
  const bool before = t <= 0.0f, after = t >= 1.0f;
  const float px = before ? c.ax : (after ? c.bx : c.ax + c.abx * t);
  const float py = before ? c.ay : (after ? c.by : c.ay + c.aby * t);
  const float pz = before ? c.az : (after ? c.bz : c.az + c.abz * t);
  float hx = cx - px, hy = cy - py, hz = cz - pz;
  const float d0 = (x0 - cx) * (x0 - cx) + (y0 - cy) * (y0 - cy) + (z0 - cz) * (z0 - cz);
  const float d1 = (x1 - cx) * (x1 - cx) + (y1 - cy) * (y1 - cy) + (z1 - cz) * (z1 - cz);
  const float d2 = (x2 - cx) * (x2 - cx) + (y2 - cy) * (y2 - cy) + (z2 - cz) * (z2 - cz);
  const float reach = std::sqrt(std::max(std::max(d0, d1), d2)) + c.radius;
  const float hh = hx * hx + hy * hy + hz * hz;
  const bool near = !(hh > reach * reach);
  // Normalize3: the length taken again from the same sum.
  const bool has_length = hh > 0.0f;
  const float length = std::sqrt(has_length ? hh : 1.0f);
  hx = has_length ? hx / length : 0.0f;
  hy = has_length ? hy / length : 0.0f;
  hz = has_length ? hz / length : 0.0f;
  const float s = (px * hx + py * hy + pz * hz) + c.radius;
  const bool beyond = ((x0 * hx + y0 * hy + z0 * hz) > s) & ((x1 * hx + y1 * hy + z1 * hz) > s) &
                      ((x2 * hx + y2 * hy + z2 * hz) > s);
  return uint8_t(near & !beyond);
}

inline uint8_t TrianglePass(const ClothParticle* particles, const ClothTriangle& tri, const CapsuleAxis& c) {
  const KtVector& u0 = particles[tri.i0].position;
  const KtVector& u1 = particles[tri.i1].position;
  const KtVector& u2 = particles[tri.i2].position;
  return LanePass(u0.x, u0.y, u0.z, u1.x, u1.y, u1.z, u2.x, u2.y, u2.z, c);
}

// Beside a point's side bits: pushed earlier in the batch being walked.
constexpr uint8_t kMovedCorner = 0x80;

// Where a point lies against the capsule's box: bits 0-2 below the minimum
// on x, y, z, bits 3-5 above the maximum. A triangle whose three corners
// share a bit lies wholly on one side, so its box misses the capsule's (the
// box test would say the same, exactly: it compares the same floats).
inline uint8_t Outcode(const KtVector& p, const KtAabb& box) {
#if defined(__SSE2__)
  const __m128 v = _mm_load_ps(&p.x);
  return uint8_t((_mm_movemask_ps(_mm_cmplt_ps(v, _mm_load_ps(&box.minimum.x))) & 7) |
                 ((_mm_movemask_ps(_mm_cmpgt_ps(v, _mm_load_ps(&box.maximum.x))) & 7) << 3));
#else
  return uint8_t((p.x < box.minimum.x) | (p.y < box.minimum.y) << 1 | (p.z < box.minimum.z) << 2 |
                 (p.x > box.maximum.x) << 3 | (p.y > box.maximum.y) << 4 | (p.z > box.maximum.z) << 5);
#endif
}

// Bit slot[k] of the result is set when triangle batch[slot[k]] may touch the
// capsule: LanePass four triangles at a time (SSE2, which every x86-64 has),
// its operations in its order. `slot` holds n positions padded to a
// multiple of four.
uint32_t Filter(const ClothParticle* particles, const ClothTriangle* batch, const uint8_t* slot, uint32_t n,
                const CapsuleAxis& c) {
  uint32_t pass = 0;
#if defined(__SSE2__)
  const __m128 third = _mm_set1_ps(0.33333334f), zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
  const __m128 ax = _mm_set1_ps(c.ax), ay = _mm_set1_ps(c.ay), az = _mm_set1_ps(c.az);
  const __m128 bx = _mm_set1_ps(c.bx), by = _mm_set1_ps(c.by), bz = _mm_set1_ps(c.bz);
  const __m128 abx = _mm_set1_ps(c.abx), aby = _mm_set1_ps(c.aby), abz = _mm_set1_ps(c.abz);
  const __m128 length2 = _mm_set1_ps(c.length2), along = _mm_set1_ps(c.along), radius = _mm_set1_ps(c.radius);
  auto select = [](__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); };
  auto dot = [](__m128 x0, __m128 y0, __m128 z0, __m128 x1, __m128 y1, __m128 z1) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(x0, x1), _mm_mul_ps(y0, y1)), _mm_mul_ps(z0, z1));
  };
  for (uint32_t i = 0; i < n; i += 4) {
    // Four triangles' corners, a position a row, turned into lanes of x, y
    // and z (the list is padded to a whole group; lanes past n are dropped).
    const ClothTriangle* const group[4] = {batch + slot[i], batch + slot[i + 1], batch + slot[i + 2],
                                           batch + slot[i + 3]};
    __m128 x0 = _mm_load_ps(&particles[group[0]->i0].position.x), y0 = _mm_load_ps(&particles[group[1]->i0].position.x);
    __m128 z0 = _mm_load_ps(&particles[group[2]->i0].position.x), w0 = _mm_load_ps(&particles[group[3]->i0].position.x);
    _MM_TRANSPOSE4_PS(x0, y0, z0, w0);
    __m128 x1 = _mm_load_ps(&particles[group[0]->i1].position.x), y1 = _mm_load_ps(&particles[group[1]->i1].position.x);
    __m128 z1 = _mm_load_ps(&particles[group[2]->i1].position.x), w1 = _mm_load_ps(&particles[group[3]->i1].position.x);
    _MM_TRANSPOSE4_PS(x1, y1, z1, w1);
    __m128 x2 = _mm_load_ps(&particles[group[0]->i2].position.x), y2 = _mm_load_ps(&particles[group[1]->i2].position.x);
    __m128 z2 = _mm_load_ps(&particles[group[2]->i2].position.x), w2 = _mm_load_ps(&particles[group[3]->i2].position.x);
    _MM_TRANSPOSE4_PS(x2, y2, z2, w2);
    const __m128 cx = _mm_mul_ps(_mm_add_ps(_mm_add_ps(x0, x1), x2), third);
    const __m128 cy = _mm_mul_ps(_mm_add_ps(_mm_add_ps(y0, y1), y2), third);
    const __m128 cz = _mm_mul_ps(_mm_add_ps(_mm_add_ps(z0, z1), z2), third);
    const __m128 s = _mm_mul_ps(
        _mm_div_ps(dot(_mm_sub_ps(cx, ax), _mm_sub_ps(cy, ay), _mm_sub_ps(cz, az), abx, aby, abz), length2), along);
    const __m128 before = _mm_cmple_ps(s, zero), after = _mm_cmpge_ps(s, one);
    const __m128 px = select(before, ax, select(after, bx, _mm_add_ps(ax, _mm_mul_ps(abx, s))));
    const __m128 py = select(before, ay, select(after, by, _mm_add_ps(ay, _mm_mul_ps(aby, s))));
    const __m128 pz = select(before, az, select(after, bz, _mm_add_ps(az, _mm_mul_ps(abz, s))));
    __m128 hx = _mm_sub_ps(cx, px), hy = _mm_sub_ps(cy, py), hz = _mm_sub_ps(cz, pz);
    auto spread = [&](__m128 x, __m128 y, __m128 z) {
      const __m128 dx = _mm_sub_ps(x, cx), dy = _mm_sub_ps(y, cy), dz = _mm_sub_ps(z, cz);
      return dot(dx, dy, dz, dx, dy, dz);
    };
    const __m128 reach =
        _mm_add_ps(_mm_sqrt_ps(_mm_max_ps(_mm_max_ps(spread(x0, y0, z0), spread(x1, y1, z1)), spread(x2, y2, z2))),
                   radius);
    const __m128 hh = dot(hx, hy, hz, hx, hy, hz);
    const __m128 far = _mm_cmpgt_ps(hh, _mm_mul_ps(reach, reach));
    const __m128 has_length = _mm_cmpgt_ps(hh, zero);
    const __m128 length = _mm_sqrt_ps(select(has_length, hh, one));
    hx = _mm_and_ps(has_length, _mm_div_ps(hx, length));
    hy = _mm_and_ps(has_length, _mm_div_ps(hy, length));
    hz = _mm_and_ps(has_length, _mm_div_ps(hz, length));
    const __m128 level = _mm_add_ps(dot(px, py, pz, hx, hy, hz), radius);
    const __m128 beyond = _mm_and_ps(_mm_and_ps(_mm_cmpgt_ps(dot(x0, y0, z0, hx, hy, hz), level),
                                                _mm_cmpgt_ps(dot(x1, y1, z1, hx, hy, hz), level)),
                                     _mm_cmpgt_ps(dot(x2, y2, z2, hx, hy, hz), level));
    uint32_t bits = ~uint32_t(_mm_movemask_ps(_mm_or_ps(far, beyond))) & (n - i >= 4 ? 15u : (1u << (n - i)) - 1u);
    for (; bits != 0; bits &= bits - 1) pass |= 1u << slot[i + uint32_t(__builtin_ctz(bits))];
  }
#else
  for (uint32_t i = 0; i < n; ++i) pass |= uint32_t(TrianglePass(particles, batch[slot[i]], c)) << slot[i];
#endif
  return pass;
}

// 1 when every triangle's corners lie inside the particles.
bool CornersInside(const ClothTriangle* triangles, uint32_t count, uint32_t particle_count) {
  uint32_t outside = 0;
  for (uint32_t i = 0; i < count; ++i) {
    outside |= uint32_t(triangles[i].i0 >= particle_count) | uint32_t(triangles[i].i1 >= particle_count) |
               uint32_t(triangles[i].i2 >= particle_count);
  }
  return outside == 0;
}

// ClothTrianglesVsCapsule; kChecked false for triangles known to lie inside
// the particles (the sweep checks a piece's once per step, not per call).
// `corners` (null for none): the map of ClothPiece::triangle_corners.
template <bool kChecked>
uint32_t TrianglesVsCapsule(ClothParticle* particles, uint32_t particle_count, const ClothTriangle* triangles,
                            uint32_t count, const KtCapsule& capsule, const KtAabb& capsule_box, uint8_t* codes,
                            const uint32_t* corners = nullptr) {
  CapsuleAxis axis;
  axis.ax = capsule.point0.x, axis.ay = capsule.point0.y, axis.az = capsule.point0.z;
  axis.bx = capsule.point1.x, axis.by = capsule.point1.y, axis.bz = capsule.point1.z;
  const KtVector ab = Sub(capsule.point1, capsule.point0);
  axis.abx = ab.x, axis.aby = ab.y, axis.abz = ab.z;
  const float length2 = Dot3(ab, ab);
  const bool point = length2 < 1.0f / 65536.0f;
  axis.length2 = point ? 1.0f : length2;
  axis.along = point ? 0.0f : 1.0f;
  axis.radius = capsule.radius;
  // An inverted box (a radius below minus half the axis's extent) or one
  // with a NaN meets no triangle; from here on the side codes stand for the
  // box test.
  if (!(capsule_box.maximum.x >= capsule_box.minimum.x && capsule_box.maximum.y >= capsule_box.minimum.y &&
        capsule_box.maximum.z >= capsule_box.minimum.z)) {
    return 0;
  }
  uint32_t first_single = 0;
#if defined(__SSE2__)
  // Four particles at a time: their x, y and z in lanes against the box's
  // sides, each compare's lanes masked to its bit, packed to bytes.
  {
    const __m128 lox = _mm_set1_ps(capsule_box.minimum.x), loy = _mm_set1_ps(capsule_box.minimum.y);
    const __m128 loz = _mm_set1_ps(capsule_box.minimum.z), hix = _mm_set1_ps(capsule_box.maximum.x);
    const __m128 hiy = _mm_set1_ps(capsule_box.maximum.y), hiz = _mm_set1_ps(capsule_box.maximum.z);
    auto bit = [](__m128 mask, int b) { return _mm_and_si128(_mm_castps_si128(mask), _mm_set1_epi32(b)); };
    for (; first_single + 4 <= particle_count; first_single += 4) {
      const ClothParticle* q = particles + first_single;
      __m128 x = _mm_load_ps(&q[0].position.x), y = _mm_load_ps(&q[1].position.x);
      __m128 z = _mm_load_ps(&q[2].position.x), w = _mm_load_ps(&q[3].position.x);
      _MM_TRANSPOSE4_PS(x, y, z, w);
      const __m128i lanes = _mm_or_si128(
          _mm_or_si128(_mm_or_si128(bit(_mm_cmplt_ps(x, lox), 1), bit(_mm_cmplt_ps(y, loy), 2)),
                       _mm_or_si128(bit(_mm_cmplt_ps(z, loz), 4), bit(_mm_cmpgt_ps(x, hix), 8))),
          _mm_or_si128(bit(_mm_cmpgt_ps(y, hiy), 16), bit(_mm_cmpgt_ps(z, hiz), 32)));
      const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(lanes, lanes), _mm_setzero_si128());
      const int packed = _mm_cvtsi128_si32(bytes);
      std::memcpy(codes + first_single, &packed, 4);
    }
  }
#endif
  for (uint32_t j = first_single; j < particle_count; ++j) codes[j] = Outcode(particles[j].position, capsule_box);
  uint8_t slot[kBatch + 3];  // room to pad to a whole group of four
  // Corners pushed in this batch, marked in their codes: a later triangle on
  // one of them is tested again on its moved corners (the others' results
  // stand, as their corners did not move).
  uint32_t moved_corners[3 * kBatch];
  uint32_t moved = 0;
  for (uint32_t first = 0; first < count; first += kBatch) {
    const uint32_t n = std::min(kBatch, count - first);
    const ClothTriangle* batch = triangles + first;
    // Only the triangles whose corners share no side of the capsule's box go
    // on to the vector tests; most of a piece is off to one side.
    // Written for every triangle and kept by counting it, without a branch
    // on the codes (which go either way all over a piece).
    uint32_t m = 0;
    for (uint32_t i = 0; i < n; ++i) {
      const ClothTriangle& tri = batch[i];
      if (kChecked && (tri.i0 >= particle_count || tri.i1 >= particle_count || tri.i2 >= particle_count)) continue;
      slot[m] = uint8_t(i);
      m += (codes[tri.i0] & codes[tri.i1] & codes[tri.i2]) == 0 ? 1u : 0u;
    }
    if (m == 0) continue;
    for (uint32_t k = m; k % 4 != 0; ++k) slot[k] = slot[m - 1];
    const uint32_t pass = Filter(particles, batch, slot, m, axis);
    uint32_t moved_count = 0;
    // Only the passing triangles are looked at, found by their bits, and
    // after a push those on its corners (with no map of the corners, every
    // later triangle): the others' results stand.
    const uint32_t* batch_corners = corners != nullptr ? corners + size_t(first / kBatch) * particle_count : nullptr;
    uint32_t touched = 0;
    for (uint32_t i = 0;; ++i) {
      const uint32_t rest = i < kBatch ? (pass | touched) & (~0u << i) : 0u;
      if (rest == 0) break;
      i = uint32_t(__builtin_ctz(rest));
      if (i >= n) break;
      const ClothTriangle& tri = batch[i];
      if (kChecked && (tri.i0 >= particle_count || tri.i1 >= particle_count || tri.i2 >= particle_count)) continue;
      uint8_t passes = uint8_t((pass >> i) & 1u);
      if (moved_count != 0 && ((codes[tri.i0] | codes[tri.i1] | codes[tri.i2]) & kMovedCorner) != 0) {
        // Corners sharing a side of the capsule's box (their codes are
        // current) fail the box test there, as before the listing.
        passes = (codes[tri.i0] & codes[tri.i1] & codes[tri.i2] & uint8_t(~kMovedCorner)) != 0
                     ? 0
                     : TrianglePass(particles, tri, axis);
      }
      if (passes == 0) continue;
      KtTriangle record = Record(particles[tri.i0].position, particles[tri.i1].position, particles[tri.i2].position);
      if (ClothPushTriangle(&record, capsule) == 1) {
        particles[tri.i0].position = record.corner0;
        particles[tri.i1].position = record.corner1;
        particles[tri.i2].position = record.corner2;
        for (uint32_t v : {tri.i0, tri.i1, tri.i2}) {
          codes[v] = uint8_t(Outcode(particles[v].position, capsule_box) | kMovedCorner);
          moved_corners[moved_count++] = v;
          touched |= batch_corners != nullptr ? batch_corners[v] : ~0u;
        }
        ++moved;
      }
    }
    // The mark would read as a shared side in the next batch's listing.
    for (uint32_t k = 0; k < moved_count; ++k) codes[moved_corners[k]] &= uint8_t(~kMovedCorner);
  }
  return moved;
}

}  // namespace

uint32_t ClothTrianglesVsCapsule(ClothParticle* particles, uint32_t particle_count, const ClothTriangle* triangles,
                                 uint32_t count, const KtCapsule& capsule, const KtAabb& capsule_box,
                                 uint8_t* codes, const uint32_t* corners) {
  return CornersInside(triangles, count, particle_count)
             ? TrianglesVsCapsule<false>(particles, particle_count, triangles, count, capsule, capsule_box, codes,
                                         corners)
             : TrianglesVsCapsule<true>(particles, particle_count, triangles, count, capsule, capsule_box, codes);
}

size_t ClothTriangleCornerWords(uint32_t columns, uint32_t rows, uint32_t count) {
  if (columns < 2 || count == 0) return 0;
  return (size_t(count) + kClothTriangleBatch - 1) / kClothTriangleBatch * columns * rows;
}

bool ClothMapTriangleCorners(const ClothTriangle* triangles, uint32_t count, uint32_t columns, uint32_t rows,
                             uint32_t* masks) {
  const size_t words = ClothTriangleCornerWords(columns, rows, count);
  if (words == 0) return false;
  std::memset(masks, 0, words * sizeof(uint32_t));
  const size_t n = size_t(columns) * rows;
  for (uint32_t i = 0; i < count; ++i) {
    const ClothTriangle& t = triangles[i];
    if (t.i0 >= n || t.i1 >= n || t.i2 >= n) return false;
    uint32_t* batch = masks + size_t(i / kClothTriangleBatch) * n;
    const uint32_t bit = 1u << (i % kClothTriangleBatch);
    batch[t.i0] |= bit;
    batch[t.i1] |= bit;
    batch[t.i2] |= bit;
  }
  return true;
}

uint32_t ClothSegmentsVsCapsule(ClothParticle* particles, uint32_t n, float thickness, const KtCapsule& capsule) {
  uint32_t touching = 0;
  for (uint32_t i = 0; i + 1 < n; ++i) {
    KtCapsule S{particles[i].position, particles[i + 1].position, thickness};
    if (!CapsuleCapsuleOverlap(capsule, S)) continue;
    KtVector a, b;
    SegmentSegmentClosestPoints(&S.point0, &S.point1, &capsule.point0, &capsule.point1, &a, &b, nullptr, nullptr);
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
  if (ClosestPointsSegmentTriangleWithin(KtSegment{S->point0, S->point1}, record, S->radius, &a, &b) == 0) return 0;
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
        if (ClosestPointsSegmentTriangleWithin(KtSegment{seg.point0, seg.point1}, record, thickness, &a, &b) == 0)
          continue;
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
  const bool inside = grid && CornersInside(piece->triangles, piece->triangle_count, n);
  // The capsules the last step left settled against these very particles.
  ClothSettled* settled = grid && piece->settled != nullptr && piece->settled->particle_count == n ? piece->settled
                                                                                                  : nullptr;
  uint32_t still_settled = 0;
  if (settled != nullptr && settled->valid != 0) {
    bool same = true;
    for (uint32_t j = 0; j < n && same; ++j) same = SameBits(p[j].position, settled->positions[j]);
    still_settled = same ? settled->capsules : 0;
  }
  auto triangles_vs_capsule = [&](const KtCapsule& capsule, const KtAabb& box) {
    return inside ? TrianglesVsCapsule<false>(p, n, piece->triangles, piece->triangle_count, capsule, box, work.codes,
                                              piece->triangle_corners)
                  : TrianglesVsCapsule<true>(p, n, piece->triangles, piece->triangle_count, capsule, box, work.codes);
  };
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
        // Before the particles move, a capsule where the last step's sweep
        // left it, with nothing moved since, moves nothing.
        if (k == 0 && (still_settled & (1u << c)) != 0 && SameCapsule(previous[c], settled->capsule[c])) continue;
        KtAabb box;
        ComputeCapsuleAabb(&box, previous[c]);
        triangles_vs_capsule(previous[c], box);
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
  // Bit c: capsule c's last test in the sweep moved nothing, and nothing
  // moved after it.
  uint32_t settling = 0;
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
          ComputeCapsuleAabb(&capsule_box, moving);
          result = triangles_vs_capsule(moving, capsule_box);
          if (settled != nullptr) {
            settling = result != 0 ? 0u : settling | (1u << c);
            settled->capsule[c] = moving;
          }
        } else {
          result = ClothSegmentsVsCapsule(p, n, P.thickness, moving);
        }
        if (result != 0) due = true;
      }
    }
  }
  for (uint32_t j = 0; j < n; ++j) {
    // A w other than 1 was what those tests saw: nothing is left settled.
    if (!(p[j].position.w == 1.0f)) settling = 0;
    p[j].position.w = 1.0f;
  }
  if (settled != nullptr) {
    for (uint32_t j = 0; j < n; ++j) settled->positions[j] = p[j].position;
    settled->capsules = settling;
    settled->valid = 1;
  }
}
