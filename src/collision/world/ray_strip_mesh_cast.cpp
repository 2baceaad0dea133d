#include "collision/world/ray_strip_mesh_cast.h"

#include <cmath>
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

namespace {

// Where a point lies seen along the ray: its two coordinates across the
// direction, relative to the origin. Rays along an axis (the floor rays)
// read two lanes; others project on two unit vectors across the direction.
struct AxisView {
  int u, v;
  float ou, ov;
  void operator()(const KtVector& p, float* pu, float* pv) const {
    *pu = (&p.x)[u] - ou;
    *pv = (&p.x)[v] - ov;
  }
};
struct PlaneView {
  KtVector u, v;
  float ou, ov;
  void operator()(const KtVector& p, float* pu, float* pv) const {
    *pu = p.x * u.x + p.y * u.y + p.z * u.z - ou;
    *pv = p.x * v.x + p.y * v.y + p.z * v.z - ov;
  }
};

// Most triangles lie plainly beside the ray's line. RayTriangleCast tells
// them by the signs of d.(a x b) over their edges (corners relative to the
// origin), which are |d| times the edges' cross products seen along the ray;
// those share a corner's view along a strip and one edge a triangle. Only a
// triangle whose signs differ by more than both ways' rounding (a few 2^-24
// of R^2, R the farthest the bounds reach from the origin) is left out
// unasked; any other goes to RayTriangleCast, whose answer stands.
template <class View>
int32_t CastStripsAlong(const KtRay& ray, const KtStripMesh& mesh, const View& view, float tolerance,
                        float* distance, int32_t* element) {
  const int32_t count = mesh.index_count;
  const uint16_t* indices = mesh.indices;
  float best = kFar;
  int32_t best_at = -1;
  int32_t i = 0;
  while (i < count) {
    if (indices[i] == StripRestartIndex) {
      ++i;
      continue;
    }
    if (i + 1 >= count) break;
    if (indices[i + 1] == StripRestartIndex) {
      i += 2;
      continue;
    }
    KtVector pa = PointAt(mesh.points, indices[i]), pb = PointAt(mesh.points, indices[i + 1]);
    float au, av, bu, bv;
    view(pa, &au, &av);
    view(pb, &bu, &bv);
    float m_ab = au * bv - av * bu;
    int32_t p = i + 2;
    for (; p < count && indices[p] != StripRestartIndex; ++p) {
      const KtVector pc = PointAt(mesh.points, indices[p]);
      float cu, cv;
      view(pc, &cu, &cv);
      const float m_bc = bu * cv - bv * cu;
      const bool mixed = (m_ab > tolerance && m_bc < -tolerance) || (m_ab < -tolerance && m_bc > tolerance);
      if (!mixed) {
        const float m_ca = cu * av - cv * au;
        const float high = m_ab > m_bc ? (m_ab > m_ca ? m_ab : m_ca) : (m_bc > m_ca ? m_bc : m_ca);
        const float low = m_ab < m_bc ? (m_ab < m_ca ? m_ab : m_ca) : (m_bc < m_ca ? m_bc : m_ca);
        if (!(high > tolerance && low < -tolerance)) {
          KtTriangle triangle;
          MakeTriangle(&triangle, pa, pb, pc);
          float t;
          if (RayTriangleCast(ray, triangle, &t) && t < best) {
            best = t;
            best_at = p - 2;
          }
        }
      }
      pa = pb, pb = pc;
      au = bu, av = bv, bu = cu, bv = cv;
      m_ab = m_bc;
    }
    i = p + 1;
  }
  if (best_at < 0) return 0;
  *distance = best;
  if (element != nullptr) *element = best_at;
  return 1;
}

}  // namespace

int32_t RayStripMeshCast(const KtRay& ray, const KtStripMesh& mesh, float* distance, int32_t* element) {
  float entry;
  if (mesh.index_count < 3 || mesh.indices == nullptr || mesh.points == nullptr ||
      !RayAabbCast(ray, mesh.bounds, &entry)) {
    return 0;
  }
  const KtVector& o = ray.origin;
  const KtVector& d = ray.direction;
  float reach_sq = 0.0f;
  for (int corner = 0; corner < 8; ++corner) {
    const float dx = ((corner & 1) ? mesh.bounds.maximum.x : mesh.bounds.minimum.x) - o.x;
    const float dy = ((corner & 2) ? mesh.bounds.maximum.y : mesh.bounds.minimum.y) - o.y;
    const float dz = ((corner & 4) ? mesh.bounds.maximum.z : mesh.bounds.minimum.z) - o.z;
    const float r = dx * dx + dy * dy + dz * dz;
    reach_sq = r > reach_sq ? r : reach_sq;
  }
  const float tolerance = kKtCollisionEpsilon * reach_sq;
  const float length_sq = d.x * d.x + d.y * d.y + d.z * d.z;
  if (!(length_sq > 0.0f)) {
    // No direction: nothing to see along; every triangle is asked.
    return CastStripsAlong(ray, mesh, AxisView{0, 1, o.x, o.y}, 3.4028235e38f, distance, element);
  }
  // Along an axis, the other two lanes; d's sign only turns the views over.
  if (d.x == 0.0f && d.y == 0.0f) return CastStripsAlong(ray, mesh, AxisView{0, 1, o.x, o.y}, tolerance, distance, element);
  if (d.x == 0.0f && d.z == 0.0f) return CastStripsAlong(ray, mesh, AxisView{2, 0, o.z, o.x}, tolerance, distance, element);
  if (d.y == 0.0f && d.z == 0.0f) return CastStripsAlong(ray, mesh, AxisView{1, 2, o.y, o.z}, tolerance, distance, element);
  const float inverse = 1.0f / std::sqrt(length_sq);
  const KtVector n{d.x * inverse, d.y * inverse, d.z * inverse, 0.0f};
  // Across the direction: from the axis it leans on least.
  const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  const KtVector e = ax <= ay && ax <= az ? KtVector{1, 0, 0, 0} : (ay <= az ? KtVector{0, 1, 0, 0} : KtVector{0, 0, 1, 0});
  KtVector u{n.y * e.z - n.z * e.y, n.z * e.x - n.x * e.z, n.x * e.y - n.y * e.x, 0.0f};
  const float ul = 1.0f / std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
  u = KtVector{u.x * ul, u.y * ul, u.z * ul, 0.0f};
  const KtVector v{n.y * u.z - n.z * u.y, n.z * u.x - n.x * u.z, n.x * u.y - n.y * u.x, 0.0f};
  const PlaneView view{u, v, o.x * u.x + o.y * u.y + o.z * u.z, o.x * v.x + o.y * v.y + o.z * v.z};
  // The views' own rounding grows with the origin's distance from the
  // frame's origin too: the tolerance covers it.
  const float origin_sq = o.x * o.x + o.y * o.y + o.z * o.z;
  return CastStripsAlong(ray, mesh, view, tolerance + kKtCollisionEpsilon * origin_sq, distance, element);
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
