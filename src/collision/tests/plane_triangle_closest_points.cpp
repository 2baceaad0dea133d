#include "collision/tests/plane_triangle_closest_points.h"

#include <cmath>

namespace {

constexpr float kLevel = 1.0f / 65536.0f;

float Dot3(const KtVector& a, const KtVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The point and its signed distance: a corner, or a mean of corners taking
// the first one's w.
struct Lowest {
  KtVector point;
  float distance;
};

Lowest Middle(const KtVector& a, const KtVector& b, float da, float db) {
  return {{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f, a.w}, (da + db) * 0.5f};
}

}  // namespace

int32_t PlaneTriangleClosestPoints(const KtPlane& plane, const KtTriangle& triangle, KtVector* point_on_plane,
                                   KtVector* point_on_triangle) {
  const KtVector* c[3] = {&triangle.corner0, &triangle.corner1, &triangle.corner2};
  float d[3];
  for (int i = 0; i < 3; ++i) d[i] = Dot3(plane, *c[i]) - plane.w;
  bool level[3];
  int32_t crossings = 0;
  KtVector sum{0.0f, 0.0f, 0.0f, 0.0f};
  for (int i = 0; i < 3; ++i) {
    const KtVector& a = *c[i];
    const KtVector& b = *c[(i + 1) % 3];
    const KtVector e{b.x - a.x, b.y - a.y, b.z - a.z, 0.0f};
    const float k = Dot3(plane, e);
    level[i] = std::fabs(k) < kLevel;
    if (level[i]) continue;
    const float t = -d[i] / k;
    if (!(t >= 0.0f && t <= 1.0f)) continue;
    sum.x += a.x + t * e.x;
    sum.y += a.y + t * e.y;
    sum.z += a.z + t * e.z;
    ++crossings;
  }
  if (crossings > 0) {
    const float inv = 1.0f / float(crossings);
    const KtVector mean{sum.x * inv, sum.y * inv, sum.z * inv, 0.0f};
    *point_on_plane = mean;
    *point_on_triangle = mean;
    return 1;
  }
  const int32_t levels = int32_t(level[0]) + int32_t(level[1]) + int32_t(level[2]);
  Lowest x;
  if (levels >= 2) {
    const KtVector& a = *c[0];
    const KtVector& b = *c[1];
    const KtVector& g = *c[2];
    const float third = 1.0f / 3.0f;
    x = {{(a.x + b.x + g.x) * third, (a.y + b.y + g.y) * third, (a.z + b.z + g.z) * third, a.w},
         (d[0] + d[1] + d[2]) * third};
  } else if (levels == 1) {
    // The level edge i runs from corner i to corner i + 1; the corner across
    // from it wins only when strictly lower than both its ends.
    const int i = level[0] ? 0 : (level[1] ? 1 : 2);
    const int j = (i + 1) % 3, o = (i + 2) % 3;
    if (d[o] < d[i] && d[o] < d[j]) {
      x = {*c[o], d[o]};
    } else {
      x = Middle(*c[i], *c[j], d[i], d[j]);
    }
  } else {
    int best = 0;
    if (d[1] < d[best]) best = 1;
    if (d[2] < d[best]) best = 2;
    x = {*c[best], d[best]};
  }
  *point_on_triangle = x.point;
  *point_on_plane = {x.point.x - x.distance * plane.x, x.point.y - x.distance * plane.y,
                     x.point.z - x.distance * plane.z, x.point.w};
  return 0;
}
