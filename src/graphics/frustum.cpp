#include "graphics/frustum.h"

#include <algorithm>
#include <cmath>

#include "graphics/camera_block.h"
#include "kernel/camera.h"
#include "kernel/matrix_functions.h"

namespace {

constexpr float kClipCorners[8][3] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0},
                                      {-1, -1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, 1}};

// Plane k: normal = (corner b - corner a) x (corner c - corner a), d from corner p.
struct PlaneRecipe {
  int32_t a, b, c, p;
};
constexpr PlaneRecipe kPlanes[kKtFrustumPlaneCount] = {
    {0, 2, 4, 6},  // left
    {1, 5, 3, 7},  // right
    {0, 4, 1, 5},  // bottom
    {2, 3, 6, 7},  // top
    {0, 1, 2, 3},  // near
    {4, 6, 5, 7},  // far
};

KtVector Sub(const KtVector& a, const KtVector& b) { return KtVector{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }

KtVector Cross(const KtVector& a, const KtVector& b) {
  return KtVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

float PlaneDistance(const KtVector& plane, float x, float y, float z) {
  return plane.x * x + plane.y * y + plane.z * z - plane.w;
}

}  // namespace

void FrustumFromInverse(KtFrustum* frustum, const KtMatrix& m) {
  for (int32_t k = 0; k < 8; ++k) {
    const KtVector clip{kClipCorners[k][0], kClipCorners[k][1], kClipCorners[k][2], 1.0f};
    KtVector p;
    Vec4Transform(&p, &clip, &m);
    const float inverse_w = p.w != 0.0f ? 1.0f / p.w : 0.0f;
    frustum->corners[k] = KtVector{p.x * inverse_w, p.y * inverse_w, p.z * inverse_w, 1.0f};
  }
  const KtVector* c = frustum->corners;
  for (int32_t i = 0; i < kKtFrustumPlaneCount; ++i) {
    const PlaneRecipe& r = kPlanes[i];
    KtVector normal = Cross(Sub(c[r.b], c[r.a]), Sub(c[r.c], c[r.a]));
    Vec3Normalize(&normal, &normal);
    normal.w = normal.x * c[r.p].x + normal.y * c[r.p].y + normal.z * c[r.p].z;
    frustum->planes[i] = normal;
  }
}

bool FrustumFromViewProjection(KtFrustum* frustum, const KtMatrix& view_projection) {
  KtMatrix inverse;
  const bool invertible = MatrixInverse(&inverse, &view_projection, true);
  FrustumFromInverse(frustum, inverse);
  return invertible;
}

bool FrustumSlice(KtFrustum* frustum, const KtCameraBlock& camera, KtCamera* view_source, float field_of_view,
                  float x_scale, float y_scale, float t0, float t1) {
  const float n = camera.near_z;
  const float f = camera.far_z;
  const float slice_near = n + (f - n) * t0;
  float slice_far = n + (f - n) * t1;
  // A slice without depth has no invertible projection; a sliver of depth
  // keeps it finite, its near and far planes together to float precision.
  if (slice_far == slice_near) slice_far = slice_near + std::max(std::fabs(slice_near) * 1e-5f, 1e-6f);
  KtMatrix projection;
  MatrixPerspectiveFov(&projection, field_of_view, x_scale, y_scale, slice_near, slice_far);
  view_source->Refresh();
  KtMatrix view_projection;
  MatrixMultiply(&view_projection, &view_source->GetViewMatrix(), &projection);
  return FrustumFromViewProjection(frustum, view_projection);
}

KtFrustumSide FrustumTestSphere(const KtFrustum& frustum, const KtVector& center, float radius) {
  KtFrustumSide side = kKtFrustumInside;
  for (const KtVector& plane : frustum.planes) {
    const float distance = PlaneDistance(plane, center.x, center.y, center.z);
    if (distance < -radius) return kKtFrustumOutside;
    if (distance < radius) side = kKtFrustumStraddling;
  }
  return side;
}

KtFrustumSide FrustumTestBox(const KtFrustum& frustum, const KtBox& box) {
  KtFrustumSide side = kKtFrustumInside;
  for (const KtVector& plane : frustum.planes) {
    // The corner furthest along the normal and the one furthest against it.
    const float far_x = plane.x >= 0.0f ? box.maximum[0] : box.minimum[0];
    const float far_y = plane.y >= 0.0f ? box.maximum[1] : box.minimum[1];
    const float far_z = plane.z >= 0.0f ? box.maximum[2] : box.minimum[2];
    const float near_x = plane.x >= 0.0f ? box.minimum[0] : box.maximum[0];
    const float near_y = plane.y >= 0.0f ? box.minimum[1] : box.maximum[1];
    const float near_z = plane.z >= 0.0f ? box.minimum[2] : box.maximum[2];
    if (PlaneDistance(plane, far_x, far_y, far_z) < 0.0f) return kKtFrustumOutside;
    if (PlaneDistance(plane, near_x, near_y, near_z) < 0.0f) side = kKtFrustumStraddling;
  }
  return side;
}

void BoxAddPoint(KtBox* box, const KtVector& point) {
  const float p[3] = {point.x, point.y, point.z};
  for (int32_t i = 0; i < 3; ++i) {
    if (p[i] < box->minimum[i]) box->minimum[i] = p[i];
    if (p[i] > box->maximum[i]) box->maximum[i] = p[i];
  }
}
