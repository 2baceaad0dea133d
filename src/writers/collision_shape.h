#pragma once
// The shapes a collision description names, and the number reading and
// printing its statements share (collision_description.cpp and
// collision_test_functions.cpp; not for other users).
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "collision/tests/shape_records.h"
#include "collision/world/collision_tree_node.h"

namespace collision_description {

enum class ShapeKind {
  kPoint,
  kSphere,
  kCapsule,
  kCylinder,
  kSegment,
  kRay,
  kAabb,
  kObb,
  kTriangle,
  kThickTriangle,
  kDisc,
  kPlane,
  kTransform,
  kView,
  kFrustum,
  kPoints,
  kStripMesh,
  kThickStripMesh,
  kCell,
};

inline const char* KindName(ShapeKind kind) {
  switch (kind) {
    case ShapeKind::kPoint: return "point";
    case ShapeKind::kSphere: return "sphere";
    case ShapeKind::kCapsule: return "capsule";
    case ShapeKind::kCylinder: return "cylinder";
    case ShapeKind::kSegment: return "segment";
    case ShapeKind::kRay: return "ray";
    case ShapeKind::kAabb: return "aabb";
    case ShapeKind::kObb: return "obb";
    case ShapeKind::kTriangle: return "triangle";
    case ShapeKind::kThickTriangle: return "thicktriangle";
    case ShapeKind::kDisc: return "disc";
    case ShapeKind::kPlane: return "plane";
    case ShapeKind::kTransform: return "transform";
    case ShapeKind::kView: return "view";
    case ShapeKind::kFrustum: return "frustum";
    case ShapeKind::kPoints: return "points";
    case ShapeKind::kStripMesh: return "stripmesh";
    case ShapeKind::kThickStripMesh: return "thickstripmesh";
    case ShapeKind::kCell: return "cell";
  }
  return "?";
}

struct Shape {
  ShapeKind kind = ShapeKind::kPoint;
  std::string name;
  KtVector vector{};
  KtSphere sphere{};
  KtCapsule capsule{};
  KtCylinder cylinder{};
  KtSegment segment{};
  KtRay ray{};
  KtAabb aabb{};
  KtObb obb{};
  KtTriangle triangle{};
  KtThickTriangle thick_triangle{};
  KtDisc disc{};
  KtTransform transform{};
  KtViewFrustum view{};
  KtFrustum frustum{};
  std::vector<KtVector> points;
  std::vector<uint16_t> indices;
  KtStripMesh strip_mesh{};
  KtThickStripMesh thick_strip_mesh{};
  KtCollisionTreeNode cell;
  // Per tree: the grid cell the shape was last filed at.
  std::map<std::string, KtCollisionTreeNode*> filed;
};

using ShapeMap = std::map<std::string, std::unique_ptr<Shape>>;

inline std::string Number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", double(v));
  return text;
}

inline void Put(std::string* s, float v) {
  if (!s->empty()) s->push_back(' ');
  s->append(Number(v));
}
inline void Put3(std::string* s, const KtVector& v) { Put(s, v.x), Put(s, v.y), Put(s, v.z); }
inline void Put4(std::string* s, const KtVector& v) { Put3(s, v), Put(s, v.w); }

// Records printed with their fields in order.
inline void PrintRecord(std::string* s, float v) { Put(s, v); }
inline void PrintRecord(std::string* s, const KtAabb& r) { Put3(s, r.minimum), Put3(s, r.maximum); }
inline void PrintRecord(std::string* s, const KtSphere& r) { Put3(s, r.centre), Put(s, r.radius); }
inline void PrintRecord(std::string* s, const KtCapsule& r) { Put3(s, r.point0), Put3(s, r.point1), Put(s, r.radius); }
inline void PrintRecord(std::string* s, const KtCylinder& r) { Put3(s, r.point0), Put3(s, r.point1), Put(s, r.radius); }
inline void PrintRecord(std::string* s, const KtSegment& r) { Put3(s, r.point0), Put3(s, r.point1); }
inline void PrintRecord(std::string* s, const KtRay& r) { Put3(s, r.origin), Put3(s, r.direction); }
inline void PrintRecord(std::string* s, const KtTriangle& r) {
  Put3(s, r.corner0), Put3(s, r.corner1), Put3(s, r.corner2), Put3(s, r.normal);
}
inline void PrintRecord(std::string* s, const KtThickTriangle& r) {
  Put3(s, r.corner0), Put3(s, r.corner1), Put3(s, r.corner2), Put3(s, r.normal), Put(s, r.radius);
}
inline void PrintRecord(std::string* s, const KtDisc& r) { Put3(s, r.centre), Put(s, r.radius), Put3(s, r.normal); }
inline void PrintRecord(std::string* s, const KtObb& r) {
  Put3(s, r.half_extents), Put3(s, r.axes[0]), Put3(s, r.axes[1]), Put3(s, r.axes[2]), Put3(s, r.center);
}
inline void PrintRecord(std::string* s, const KtTransform& r) {
  Put3(s, r.row0), Put3(s, r.row1), Put3(s, r.row2), Put3(s, r.translation);
}
inline void PrintRecord(std::string* s, const KtFrustum& r) {
  for (const KtVector& c : r.corners) Put3(s, c);
  for (const KtVector& p : r.planes) Put4(s, p);
}

inline bool ParseFloat(const std::string& word, float* out) {
  if (word.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(word.c_str(), &end);
  if (end != word.c_str() + word.size()) return false;
  const float f = float(v);
  if (!std::isfinite(f)) return false;
  *out = f;
  return true;
}

inline bool ParseInteger(const std::string& word, int64_t low, int64_t high, int64_t* out) {
  if (word.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(word.c_str(), &end, 10);
  if (end != word.c_str() + word.size() || errno != 0 || v < low || v > high) return false;
  *out = v;
  return true;
}

}  // namespace collision_description
