#include "collision/world/ray_strip_mesh_cast.h"

#include <cstring>

#include "collision/tests/ray_casts.h"

namespace {

constexpr float kFar = 3.4028235e38f;

KtVector PointAt(const KtVector* points, uint16_t index) {
  KtVector p;
  std::memcpy(&p, points + index, sizeof(p));
  return p;
}

// Walks the strips, calling visit(corner0, corner1, corner2, position of
// corner 0) for each triangle in list order.
template <class Visit>
void WalkStrips(int32_t count, const uint16_t* indices, const KtVector* points, Visit&& visit) {
  int32_t i = 0;
  while (i < count) {
    if (indices[i] == StripRestartIndex) {
      ++i;
      continue;
    }
    if (i + 1 >= count) return;
    if (indices[i + 1] == StripRestartIndex) {
      i += 2;
      continue;
    }
    KtVector a = PointAt(points, indices[i]);
    KtVector b = PointAt(points, indices[i + 1]);
    int32_t p = i + 2;
    for (; p < count && indices[p] != StripRestartIndex; ++p) {
      const KtVector c = PointAt(points, indices[p]);
      visit(a, b, c, p - 2);
      a = b;
      b = c;
    }
    i = p + 1;
  }
}

template <class Cast>
int32_t CastStrips(const KtRay& ray, const KtAabb& bounds, int32_t count, const uint16_t* indices,
                   const KtVector* points, float* distance, int32_t* element, Cast&& cast) {
  float entry;
  if (count < 3 || indices == nullptr || points == nullptr || !RayAabbCast(ray, bounds, &entry)) return 0;
  float best = kFar;
  int32_t best_at = -1;
  WalkStrips(count, indices, points, [&](const KtVector& a, const KtVector& b, const KtVector& c, int32_t at) {
    float t;
    if (cast(a, b, c, &t) && t < best) {
      best = t;
      best_at = at;
    }
  });
  if (best_at < 0) return 0;
  *distance = best;
  if (element != nullptr) *element = best_at;
  return 1;
}

}  // namespace

int32_t RayStripMeshCast(const KtRay& ray, const KtStripMesh& mesh, float* distance, int32_t* element) {
  return CastStrips(ray, mesh.bounds, mesh.index_count, mesh.indices, mesh.points, distance, element,
                    [&](const KtVector& a, const KtVector& b, const KtVector& c, float* t) {
                      KtTriangle triangle;
                      MakeTriangle(&triangle, a, b, c);
                      return RayTriangleCast(ray, triangle, t);
                    });
}

int32_t RayThickStripMeshCast(const KtRay& ray, const KtThickStripMesh& mesh, float* distance, int32_t* element) {
  // The bounds grown by the radius: whether a builder grew them already or
  // not, no swept triangle reaches past these.
  const float r = mesh.radius;
  const KtAabb bounds{KtVector{mesh.bounds.minimum.x - r, mesh.bounds.minimum.y - r, mesh.bounds.minimum.z - r,
                               mesh.bounds.minimum.w},
                      KtVector{mesh.bounds.maximum.x + r, mesh.bounds.maximum.y + r, mesh.bounds.maximum.z + r,
                               mesh.bounds.maximum.w}};
  return CastStrips(ray, bounds, mesh.index_count, mesh.indices, mesh.points, distance, element,
                    [&](const KtVector& a, const KtVector& b, const KtVector& c, float* t) {
                      KtTriangle core;
                      if (MakeTriangle(&core, a, b, c) != 0) {
                        const KtThickTriangle triangle{core.corner0, core.corner1, core.corner2, core.normal, r};
                        return RayThickTriangleCast(ray, triangle, t);
                      }
                      // Collinear corners have no faces to sweep: what is
                      // left is their edges' capsules.
                      float nearest = kFar, hit;
                      const KtCapsule edges[3] = {{a, b, r}, {b, c, r}, {c, a, r}};
                      for (const KtCapsule& edge : edges) {
                        if (RayCapsuleCast(ray, edge, &hit) && hit < nearest) nearest = hit;
                      }
                      if (!(nearest < kFar)) return 0;
                      *t = nearest;
                      return 1;
                    });
}
