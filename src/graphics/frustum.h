#pragma once
// View frusta and bounding boxes for the shadow and light code: the eight
// corners and six planes of a (view x projection) volume, of a depth slice of
// it, and axis-aligned boxes around sets of points. Clip space is x and y from
// -1 to 1 and z from 0 (near) to 1 (far).
#include <cstdint>

#include "kernel/engine_math.h"

class KtCamera;
struct KtCameraBlock;

enum : int32_t {
  kKtFrustumLeft = 0,
  kKtFrustumRight = 1,
  kKtFrustumBottom = 2,
  kKtFrustumTop = 3,
  kKtFrustumNear = 4,
  kKtFrustumFar = 5,
  kKtFrustumPlaneCount = 6,
};

struct KtFrustum {
  // P0..P7 (w = 1): the clip-space points (-1, -1, 0), (1, -1, 0), (-1, 1, 0),
  // (1, 1, 0), then the same at z = 1, brought back to world space.
  KtVector corners[8];
  // Unit normal (x, y, z) and distance w: the plane holds the points q with
  // dot(normal, q) = w. For a matrix that does not mirror, the normals point
  // inwards: q is inside when dot(normal, q) >= w for every plane.
  KtVector planes[kKtFrustumPlaneCount];
};

struct KtBox {
  float minimum[3];
  float maximum[3];
};

// Fills the frustum from an inverse view x projection matrix.
void FrustumFromInverse(KtFrustum* frustum, const KtMatrix& inverse_view_projection);
// Inverts the matrix first. False (and the clip-space cube) when it is singular.
bool FrustumFromViewProjection(KtFrustum* frustum, const KtMatrix& view_projection);
// The part of a camera's frustum from t0 to t1 of the way from its near to
// its far distance (`camera`'s near_z and far_z), seen through `view_source`
// (refreshed first when dirty): view x MatrixPerspectiveFov (field of view,
// x scale, y scale, the two slice distances). With t0 = t1 the near and far
// planes coincide. False (and the clip-space cube) when the product is singular.
bool FrustumSlice(KtFrustum* frustum, const KtCameraBlock& camera, KtCamera* view_source, float field_of_view,
                  float x_scale, float y_scale, float t0, float t1);

enum KtFrustumSide : int32_t {
  kKtFrustumOutside = 0,
  kKtFrustumInside = 1,
  kKtFrustumStraddling = 2,  // crosses at least one plane and lies outside none
};
// Where a sphere (centre x, y, z; radius) or a box lies against the six planes.
KtFrustumSide FrustumTestSphere(const KtFrustum& frustum, const KtVector& center, float radius);
KtFrustumSide FrustumTestBox(const KtFrustum& frustum, const KtBox& box);

// Each minimum becomes the smaller of itself and the point's coordinate, each
// maximum the larger.
void BoxAddPoint(KtBox* box, const KtVector& point);
