#include "collision/tests/shape_tests.h"

#include <cmath>

#include "kernel/matrix_functions.h"

namespace {

float Dot3(const KtVector& a, const KtVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

int32_t FrustumTestObb(const KtFrustum& frustum, const KtObb& box) {
  int32_t result = kKtShapeInside;
  for (const KtVector& plane : frustum.planes) {
    // The box's reach along the plane normal.
    const float reach = std::fabs(Dot3(plane, box.axes[0])) * box.half_extents.x +
                        std::fabs(Dot3(plane, box.axes[1])) * box.half_extents.y +
                        std::fabs(Dot3(plane, box.axes[2])) * box.half_extents.z;
    const float distance = Dot3(plane, box.center) - plane.w;
    if (distance < -reach) return kKtShapeOutside;
    if (distance < reach) result = kKtShapeIntersecting;
  }
  return result;
}

int32_t PlaneSetTestAabb(const KtPlaneSet& planes, const KtVector& minimum, const KtVector& maximum) {
  const KtVector center{(minimum.x + maximum.x) * 0.5f, (minimum.y + maximum.y) * 0.5f,
                        (minimum.z + maximum.z) * 0.5f, 1.0f};
  const KtVector half{(maximum.x - minimum.x) * 0.5f, (maximum.y - minimum.y) * 0.5f,
                      (maximum.z - minimum.z) * 0.5f, 0.0f};
  int32_t result = kKtShapeInside;
  for (const KtVector& plane : planes.planes) {
    const float reach = std::fabs(plane.x) * half.x + std::fabs(plane.y) * half.y + std::fabs(plane.z) * half.z;
    const float distance = Dot3(plane, center) - plane.w;
    if (distance < -reach) return kKtShapeOutside;
    if (distance < reach) result = kKtShapeIntersecting;
  }
  return result;
}

void PlaneSetFromMatrix(KtPlaneSet* out, const KtMatrix& matrix, const KtVector source[14]) {
  // Which corners span each plane, as FrustumFromInverse builds them: normal =
  // (b - a) x (c - a), distance from corner p.
  static constexpr int32_t kRecipe[kKtFrustumPlaneCount][4] = {{0, 2, 4, 6}, {1, 5, 3, 7}, {0, 4, 1, 5},
                                                               {2, 3, 6, 7}, {0, 1, 2, 3}, {4, 6, 5, 7}};
  for (int32_t k = 0; k < 8; ++k) {
    KtVector p{source[k].x, source[k].y, source[k].z, 1.0f};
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

void ComputeObbAabb(const KtObb& box, KtVector* minimum, KtVector* maximum) {
  const float h[3] = {box.half_extents.x, box.half_extents.y, box.half_extents.z};
  float reach[3] = {0.0f, 0.0f, 0.0f};
  for (int32_t i = 0; i < 3; ++i) {
    reach[0] += std::fabs(box.axes[i].x) * h[i];
    reach[1] += std::fabs(box.axes[i].y) * h[i];
    reach[2] += std::fabs(box.axes[i].z) * h[i];
  }
  *minimum = KtVector{box.center.x - reach[0], box.center.y - reach[1], box.center.z - reach[2], 1.0f};
  *maximum = KtVector{box.center.x + reach[0], box.center.y + reach[1], box.center.z + reach[2], 1.0f};
}

void ObbFromAabbTransformed(KtObb* out, const KtVector& minimum, const KtVector& maximum, const KtMatrix& m) {
  const KtVector center{(minimum.x + maximum.x) * 0.5f, (minimum.y + maximum.y) * 0.5f,
                        (minimum.z + maximum.z) * 0.5f, 1.0f};
  out->half_extents = KtVector{(maximum.x - minimum.x) * 0.5f, (maximum.y - minimum.y) * 0.5f,
                               (maximum.z - minimum.z) * 0.5f, 0.0f};
  for (int32_t i = 0; i < 3; ++i) out->axes[i] = KtVector{m.m[i][0], m.m[i][1], m.m[i][2], 0.0f};
  Vec4Transform(&out->center, &center, &m);
  out->center.w = 1.0f;
}
