#include "collision/tests/cylinder_disc_boxes.h"

#include <cmath>

#include "collision/tests/box_segment_tests.h"
#include "collision/tests/cylinder_disc_tests.h"
#include "collision/tests/lane_math.h"
#include "collision/tests/pair_frames.h"

using namespace collision_lanes;

namespace {

// Corner i takes max on x when bit 1 is set, min on y when bit 2 is set,
// max on z when bit 0 is set: the numbering of the edge walk.
KtVector BoxCorner(const KtAabb& box, int i) {
  return KtVector{(i & 2) ? box.maximum.x : box.minimum.x, (i & 4) ? box.minimum.y : box.maximum.y,
                  (i & 1) ? box.maximum.z : box.minimum.z, 1.0f};
}

constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}, {4, 5}, {6, 7},
                               {4, 6}, {5, 7}, {0, 4}, {2, 6}, {1, 5}, {3, 7}};

// E strictly inside the face of axis k (on the two other axes).
bool InsideFace(const KtAabb& box, const KtVector& e, int i, int j) {
  return Lane(box.minimum, i) < Lane(e, i) && Lane(e, i) < Lane(box.maximum, i) && Lane(box.minimum, j) < Lane(e, j) &&
         Lane(e, j) < Lane(box.maximum, j);
}

}  // namespace

int32_t AabbCylinderOverlap(const KtAabb& box, const KtCylinder& cylinder) {
  if (SegmentAabbOverlap(box, KtSegment{cylinder.point0, cylinder.point1})) return 1;
  for (const auto& edge : kEdges) {
    if (SegmentCylinderOverlap(KtSegment{BoxCorner(box, edge[0]), BoxCorner(box, edge[1])}, cylinder)) return 1;
  }
  // Neither the axis nor an edge: an end disc's rim may still cross a face.
  const KtVector d = Sub0(cylinder.point1, cylinder.point0);
  const float r2 = cylinder.radius * cylinder.radius;
  for (int k = 0; k < 3; ++k) {
    const int i = k == 0 ? 1 : 0, j = k == 2 ? 1 : 2;
    const float w = Lane(d, i) * Lane(d, i) + Lane(d, j) * Lane(d, j);
    if (w <= kKtCollisionEpsilon) continue;  // end discs parallel to these faces
    KtVector ek{0.0f, 0.0f, 0.0f, 0.0f};
    Lane(ek, k) = 1.0f;
    const KtVector line = Cross(ek, d);
    const KtVector lu = Scale0(line, 1.0f / std::sqrt(w));
    const KtVector lw = Scale0(line, 1.0f / w);
    const KtVector* ends[2] = {&cylinder.point0, &cylinder.point1};
    const float faces[2] = {Lane(box.minimum, k), Lane(box.maximum, k)};
    for (int pair = 0; pair < 4; ++pair) {
      const KtVector& c = *ends[pair & 1];
      const float f = faces[pair >> 1];
      const float h = Dot(d, c);
      const KtVector x0 = Cross(lw, KtVector{ek.x * h - f * d.x, ek.y * h - f * d.y, ek.z * h - f * d.z, 0.0f});
      const KtVector g = Sub0(x0, c);
      const float p = Dot(g, lu);
      const float q = r2 - Dot(g, g) + p * p;
      if (q < 0.0f) continue;
      const float s = q > 0.0f ? std::sqrt(q) : 0.0f;
      if (InsideFace(box, Mad(x0, lu, -p - s), i, j) || InsideFace(box, Mad(x0, lu, s - p), i, j)) return 1;
    }
  }
  return 0;
}

int32_t AabbDiscOverlap(const KtAabb& box, const KtDisc& disc) {
  const KtVector e = Scale0(Sub0(box.maximum, box.minimum), 0.5f);
  const KtVector mid = Scale0(Add(box.maximum, box.minimum), 0.5f);
  const KtVector t = Sub0(disc.centre, mid);
  const KtVector n = disc.normal;
  const float r = disc.radius;
  if (std::fabs(Dot(n, t)) > std::fabs(n.x) * e.x + std::fabs(n.y) * e.y + std::fabs(n.z) * e.z) return 0;
  const float across[3] = {n.y * n.y + n.z * n.z, n.x * n.x + n.z * n.z, n.x * n.x + n.y * n.y};
  for (int k = 0; k < 3; ++k) {
    const float reach = across[k] > 0.0f ? r * std::sqrt(across[k]) : 0.0f;
    if (std::fabs(Lane(t, k)) - reach > Lane(e, k)) return 0;
  }
  const KtVector crossed[3] = {{0.0f, -n.z, n.y, 0.0f}, {n.z, 0.0f, -n.x, 0.0f}, {-n.y, n.x, 0.0f, 0.0f}};
  for (const KtVector& u : crossed) {
    if (std::fabs(Dot(u, t)) - r > std::fabs(u.x) * e.x + std::fabs(u.y) * e.y + std::fabs(u.z) * e.z) return 0;
  }
  return 1;
}

namespace {

KtAabb ObbAsLocalAabb(const KtObb& box) {
  const KtVector& h = box.half_extents;
  return KtAabb{{-h.x, -h.y, -h.z, h.w}, h};
}

}  // namespace

int32_t ObbCylinderOverlap(const KtObb& box, const KtCylinder& cylinder) {
  KtCylinder local;
  CylinderToLocal(&local, AsTransform(box), cylinder);
  return AabbCylinderOverlap(ObbAsLocalAabb(box), local);
}

int32_t ObbDiscOverlap(const KtObb& box, const KtDisc& disc) {
  KtDisc local;
  DiscToLocal(&local, AsTransform(box), disc);
  return AabbDiscOverlap(ObbAsLocalAabb(box), local);
}
