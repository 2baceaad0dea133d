#include "model/box_placement.h"

#include <cmath>

#include "kernel/matrix_functions.h"

namespace {

float Dot3(const KtVector& a, const KtVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

void PlaceBoxByMatrix(KtObb* out, const KtVector& minimum, const KtVector& maximum, const KtMatrix& m) {
  const KtVector center{(minimum.x + maximum.x) * 0.5f, (minimum.y + maximum.y) * 0.5f,
                        (minimum.z + maximum.z) * 0.5f, 1.0f};
  const float half[3] = {(maximum.x - minimum.x) * 0.5f, (maximum.y - minimum.y) * 0.5f,
                         (maximum.z - minimum.z) * 0.5f};
  float scaled[3];
  for (int32_t i = 0; i < 3; ++i) {
    const KtVector row{m.m[i][0], m.m[i][1], m.m[i][2], 0.0f};
    const float length_sq = Dot3(row, row);
    const float length = length_sq > 0.0f ? std::sqrt(length_sq) : 0.0f;
    const float inverse = length > 0.0f ? 1.0f / length : 0.0f;
    out->axes[i] = KtVector{row.x * inverse, row.y * inverse, row.z * inverse, 0.0f};
    scaled[i] = half[i] * length;
  }
  out->half_extents = KtVector{scaled[0], scaled[1], scaled[2], 1.0f};
  Vec4Transform(&out->center, &center, &m);
  out->center.w = 1.0f;
}

void CarryFrustumByMatrix(KtFrustum* out, const KtMatrix& matrix, const KtFrustum& source) {
  // Which corners span each plane, as FrustumFromInverse builds them: normal =
  // (b - a) x (c - a), distance from corner p.
  static constexpr int32_t kRecipe[kKtFrustumPlaneCount][4] = {{0, 2, 4, 6}, {1, 5, 3, 7}, {0, 4, 1, 5},
                                                               {2, 3, 6, 7}, {0, 1, 2, 3}, {4, 6, 5, 7}};
  for (int32_t k = 0; k < 8; ++k) {
    KtVector p{source.corners[k].x, source.corners[k].y, source.corners[k].z, 1.0f};
    Vec4Transform(&out->corners[k], &p, &matrix);
    out->corners[k].w = 1.0f;
  }
  const KtVector* c = out->corners;
  for (int32_t i = 0; i < kKtFrustumPlaneCount; ++i) {
    const KtVector& a = c[kRecipe[i][0]];
    const KtVector& b = c[kRecipe[i][1]];
    const KtVector& d = c[kRecipe[i][2]];
    const KtVector u{b.x - a.x, b.y - a.y, b.z - a.z, 0.0f};
    const KtVector v{d.x - a.x, d.y - a.y, d.z - a.z, 0.0f};
    KtVector n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x, 0.0f};
    Vec3Normalize(&n, &n);
    n.w = Dot3(n, c[kRecipe[i][3]]);
    out->planes[i] = n;
  }
}
