#include "collision/tests/cylinder_disc_pairs.h"

#include <cmath>

#include "collision/tests/cylinder_disc_tests.h"
#include "collision/tests/lane_math.h"
#include "collision/tests/point_distances.h"
#include "collision/tests/root_solvers.h"
#include "kernel/sum_by_magnitude.h"

using namespace collision_lanes;

int32_t DiscDiscOverlap(const KtDisc& a, const KtDisc& b) {
  const KtVector line = Cross(a.normal, b.normal);
  const float l2 = Dot(line, line);
  const float k = Dot(a.normal, b.normal);
  const float ha = Dot(a.centre, a.normal), hb = Dot(b.centre, b.normal);
  if (!(l2 > kKtCollisionEpsilon)) {
    // Parallel planes meet in no line: in one plane the discs overlap when
    // their centres are within the sum of the radii.
    if (std::fabs(Dot(a.normal, Sub0(b.centre, a.centre))) > kKtCollisionEpsilon) return 0;
    const float reach = a.radius + b.radius;
    return LengthSq(Sub0(b.centre, a.centre)) <= reach * reach ? 1 : 0;
  }
  const float fb = (hb - ha * k) / l2, fa = (ha - hb * k) / l2;
  const KtVector x{fb * b.normal.x + fa * a.normal.x, fb * b.normal.y + fa * a.normal.y,
                   fb * b.normal.z + fa * a.normal.z, 0.0f};
  const KtVector d = Scale0(line, 1.0f / std::sqrt(l2));
  const KtVector ga = Sub0(x, a.centre), gb = Sub0(x, b.centre);
  const float pa = Dot(d, ga), pb = Dot(d, gb);
  const float qa = pa * pa - Dot(ga, ga) + a.radius * a.radius;
  const float qb = pb * pb - Dot(gb, gb) + b.radius * b.radius;
  if (qa < 0.0f || qb < 0.0f) return 0;
  const float sa = qa > 0.0f ? std::sqrt(qa) : 0.0f, sb = qb > 0.0f ? std::sqrt(qb) : 0.0f;
  return std::fabs(pb - pa) <= sa + sb ? 1 : 0;
}

namespace {

// p - centre turned by the rotation about k = (0, n.z, -n.y) / |k| that
// carries the unit normal n onto +x (cosine n.x, sine |k|, for either sign
// of n.x), in the row-vector form: p' = p.x row0 + p.y row1 + p.z row2.
struct DiscFrame {
  KtVector rows[3];
  bool turned = false;
  KtVector centre;

  explicit DiscFrame(const KtDisc& disc) : centre(disc.centre) {
    const KtVector& n = disc.normal;
    const float across = 1.0f - n.x * n.x;
    if (across <= 0.0f || std::sqrt(across) < kKtCollisionEpsilon) return;
    const float f = n.y * n.y + n.z * n.z;
    const float inv = f > 0.0f ? 1.0f / std::sqrt(f) : 0.0f;
    const KtVector k{0.0f, n.z * inv, -n.y * inv, 0.0f};
    const float c = n.x, s = std::sqrt(across);
    for (int i = 0; i < 3; ++i) {
      KtVector e{0.0f, 0.0f, 0.0f, 0.0f};
      Lane(e, i) = 1.0f;
      const KtVector ke = Cross(k, e);
      const float ki = Lane(k, i) * (1.0f - c);
      rows[i] =
          KtVector{ki * k.x + c * e.x + s * ke.x, ki * k.y + c * e.y + s * ke.y, ki * k.z + c * e.z + s * ke.z, 0.0f};
    }
    turned = true;
  }

  KtVector Apply(const KtVector& p) const {
    const KtVector v = Sub0(p, centre);
    if (!turned) return v;
    return KtVector{v.x * rows[0].x + v.y * rows[1].x + v.z * rows[2].x,
                    v.x * rows[0].y + v.y * rows[1].y + v.z * rows[2].y,
                    v.x * rows[0].z + v.y * rows[1].z + v.z * rows[2].z, 0.0f};
  }
};

}  // namespace

int32_t CylinderSideDiscOverlap(const KtCylinder& cylinder, const KtDisc& disc) {
  // The unit frame divides by the radius: a disc of none has no rim.
  if (!(disc.radius > 0.0f)) return 0;
  const DiscFrame frame(disc);
  const float inv_r = 1.0f / disc.radius;
  const KtVector a = Scale0(frame.Apply(cylinder.point0), inv_r);
  const KtVector b = Scale0(frame.Apply(cylinder.point1), inv_r);
  const float rho = cylinder.radius * inv_r;
  const KtVector d = Sub0(b, a);
  const float len = Length(d);
  const KtVector u = len > 0.0f ? Scale0(d, 1.0f / len) : KtVector{0.0f, 0.0f, 0.0f, 0.0f};
  const float across = u.y * u.y + u.z * u.z;
  if (across < kKtCollisionEpsilon) {
    // Along the normal: the section where the axis crosses the disc's plane,
    // within the length, against the unit disc.
    const float h = -(a.x * u.x);
    if (!(h >= 0.0f && h <= len)) return 0;
    const float cy = a.y + h * u.y, cz = a.z + h * u.z;
    return cy * cy + cz * cz - (1.0f + rho) * (1.0f + rho) < kKtCollisionEpsilon ? 1 : 0;
  }
  const double ax = a.x, ay = a.y, az = a.z, ux = u.x, uy = u.y, uz = u.z;
  const double h = 1.0 - double(rho) * rho;
  const double ax2 = ax * ax, ay2 = ay * ay, az2 = az * az, uy2 = uy * uy, uz2 = uz * uz;
  const double axux = ax * ux, ayuy = ay * uy, azuz = az * uz;
  double c2[] = {4 * ay2,         4 * az2,         -2 * uy2 * h,  -2 * uz2 * h,    -2 * uy2 * ax2,
                 4 * ayuy * axux, -2 * uz2 * ax2,  2 * uy2 * ay2, 4 * azuz * axux, -2 * uz2 * ay2,
                 -2 * uy2 * az2,  8 * azuz * ayuy, 2 * uz2 * az2};
  double c1[] = {8 * axux * ay2, -4 * azuz * h,  -4 * ayuy * ax2, -4 * ayuy * h,  -4 * azuz * ax2,
                 4 * ayuy * ay2, 8 * axux * az2, 4 * azuz * ay2,  4 * ayuy * az2, 4 * azuz * az2};
  double c0[] = {8 * azuz * ayuy,
                 -4 * uy2 * az2,
                 -4 * uz2 * ay2,
                 2 * h * uy2 * ax2,
                 -4 * h * ayuy * axux,
                 2 * h * uz2 * ax2,
                 -2 * h * uy2 * ay2,
                 -4 * h * azuz * axux,
                 2 * h * uz2 * ay2,
                 2 * h * uy2 * az2,
                 -8 * h * azuz * ayuy,
                 -2 * h * uz2 * az2,
                 4 * ax2 * ay2 * ux * ux,
                 -4 * ax2 * ayuy * axux,
                 -2 * ax2 * uy2 * ay2,
                 4 * ax2 * az2 * ux * ux,
                 -4 * ax2 * azuz * axux,
                 4 * ay2 * ayuy * axux,
                 2 * ax2 * uz2 * ay2,
                 2 * ax2 * uy2 * az2,
                 -8 * ax2 * azuz * ayuy,
                 4 * ay2 * azuz * axux,
                 4 * az2 * ayuy * axux,
                 -2 * ax2 * uz2 * az2,
                 2 * ay2 * uy2 * az2,
                 4 * az2 * azuz * axux,
                 2 * ay2 * uz2 * az2,
                 uy2 * h * h,
                 uz2 * h * h,
                 uy2 * ax2 * ax2,
                 uz2 * ax2 * ax2,
                 uy2 * ay2 * ay2,
                 uz2 * ay2 * ay2,
                 uy2 * az2 * az2,
                 uz2 * az2 * az2};
  const double s4 = uy2 + uz2, s3 = 4 * (ayuy + azuz);
  const double s2 = SumByMagnitude(c2, 13), s1 = SumByMagnitude(c1, 10), s0 = SumByMagnitude(c0, 35);
  float roots[4];
  const int32_t count = SolveQuartic(roots, s4, s3, s2, s1, s0);
  const double rho2 = double(rho) * rho;
  for (int32_t i = 0; i < count && i < 4; ++i) {
    const float t = roots[i];
    if (!(t >= 0.0f && t <= len)) continue;
    const KtVector x = Mad(a, u, t);
    // The section circle at t cuts the plane x = 0 in a chord about its foot
    // F along (-u.z, u.y); at a true root one end lies on the unit circle.
    const double reach = rho2 * s4 - double(x.x) * x.x;
    const double half = reach > 0.0 ? std::sqrt(reach) / s4 : 0.0;
    const double lift = double(u.x) * x.x / s4;
    const double fy = x.y + lift * uy, fz = x.z + lift * uz;
    const KtVector end0{0.0f, float(fy - half * uz), float(fz + half * uy), 0.0f};
    const KtVector end1{0.0f, float(fy + half * uz), float(fz - half * uy), 0.0f};
    if (PointSegmentEndsDistanceSq(end0, end1, KtVector{0.0f, 0.0f, 0.0f, 0.0f}) - 1.0f < kKtCollisionEpsilon) return 1;
  }
  return 0;
}

int32_t CylinderDiscOverlap(const KtCylinder& cylinder, const KtDisc& disc) {
  if (CylinderSideDiscOverlap(cylinder, disc)) return 1;
  KtDisc end;
  CylinderSectionDisc(&end, cylinder, 0.0f);
  if (DiscDiscOverlap(end, disc)) return 1;
  CylinderSectionDisc(&end, cylinder, 1.0f);
  if (DiscDiscOverlap(end, disc)) return 1;
  // No boundaries cross: the section of the cylinder holds the disc, or the
  // disc holds the section (and then the axis goes through it).
  if (SegmentDiscOverlap(KtSegment{cylinder.point0, cylinder.point1}, disc)) return 1;
  const KtVector d = Sub0(cylinder.point1, cylinder.point0);
  const KtVector m = Sub0(disc.centre, cylinder.point0);
  const float md = Dot(m, d), dd = Dot(d, d);
  if (!(md >= 0.0f && md <= dd && dd > 0.0f)) return 0;
  return Dot(m, m) - md * md / dd < cylinder.radius * cylinder.radius ? 1 : 0;
}

int32_t CylinderCylinderOverlap(const KtCylinder& a, const KtCylinder& b) {
  const KtSegment axis_a{a.point0, a.point1}, axis_b{b.point0, b.point1};
  KtVector on_a, on_b;
  float s = 0.0f, t = 0.0f;
  const float d2 = SegmentPairClosestPoints(axis_a, axis_b, &on_a, &on_b, &s, &t);
  const float reach = a.radius + b.radius;
  if (d2 > reach * reach) return 0;
  if (s > 0.0f && s < 1.0f && t > 0.0f && t < 1.0f) return 1;
  if (SegmentCylinderOverlap(axis_a, b) || SegmentCylinderOverlap(axis_b, a)) return 1;
  KtDisc section;
  CylinderSectionDisc(&section, a, s);
  if (CylinderSideDiscOverlap(b, section)) return 1;
  CylinderSectionDisc(&section, b, t);
  if (CylinderSideDiscOverlap(a, section)) return 1;
  const KtVector da = Sub0(a.point1, a.point0), db = Sub0(b.point1, b.point0);
  const KtVector nn = Cross(da, db);
  const float n2 = Dot(nn, nn);
  if (n2 < kKtCollisionEpsilon) return 0;
  // Pairs of end discs: the chords they cut from the line where their
  // planes meet.
  const float inv = ReciprocalSqrtOrZero(n2);
  const KtVector m = Scale0(nn, inv);
  const KtVector* ends_a[2] = {&a.point0, &a.point1};
  const KtVector* ends_b[2] = {&b.point0, &b.point1};
  const float ra2 = a.radius * a.radius, rb2 = b.radius * b.radius;
  for (const KtVector* ea : ends_a) {
    const float ha = Dot(*ea, da) * inv;
    for (const KtVector* eb : ends_b) {
      const float hb = Dot(*eb, db) * inv;
      const KtVector x = Cross(Sub0(Scale0(db, ha), Scale0(da, hb)), m);
      const KtVector ga = Sub0(x, *ea), gb = Sub0(x, *eb);
      const float pa = Dot(m, ga), pb = Dot(m, gb);
      const float qa = ra2 - Dot(ga, ga) + pa * pa, qb = rb2 - Dot(gb, gb) + pb * pb;
      if (qa < 0.0f || qb < 0.0f) continue;
      const float sa = qa > 0.0f ? std::sqrt(qa) : 0.0f, sb = qb > 0.0f ? std::sqrt(qb) : 0.0f;
      if (sb - pb > -pa - sa && sa - pa > -pb - sb) return 1;
    }
  }
  return 0;
}
