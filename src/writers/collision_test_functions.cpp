#include "writers/collision_test_functions.h"

#include <cstring>
#include <functional>
#include <limits>
#include <tuple>
#include <type_traits>

#include "collision/tests/aabb_obb_closest_points.h"
#include "collision/tests/aabb_obb_overlap_point.h"
#include "collision/tests/aabb_sphere_closest_points.h"
#include "collision/tests/box_disc_distances.h"
#include "collision/tests/box_segment_tests.h"
#include "collision/tests/box_tests.h"
#include "collision/tests/capsule_tests.h"
#include "collision/tests/closest_point_on_shape.h"
#include "collision/tests/contact_points.h"
#include "collision/tests/cylinder_disc_boxes.h"
#include "collision/tests/cylinder_disc_pairs.h"
#include "collision/tests/cylinder_disc_planes_rays.h"
#include "collision/tests/cylinder_disc_tests.h"
#include "collision/tests/cylinder_disc_triangles.h"
#include "collision/tests/frustum_classify.h"
#include "collision/tests/pair_closest_points.h"
#include "collision/tests/pair_frames.h"
#include "collision/tests/plane_frustum_tests.h"
#include "collision/tests/plane_triangle_closest_points.h"
#include "collision/tests/point_distances.h"
#include "collision/tests/radius_tests.h"
#include "collision/tests/ray_casts.h"
#include "collision/tests/root_solvers.h"
#include "collision/tests/segment_box_closest_points.h"
#include "collision/tests/segment_closest_points.h"
#include "collision/tests/segment_triangle_closest_points.h"
#include "collision/tests/shape_conversions.h"
#include "collision/tests/shape_records.h"
#include "collision/tests/swept_strip_mesh.h"
#include "collision/tests/triangle_box_closest_points.h"
#include "collision/tests/triangle_closest_points.h"
#include "collision/tests/triangle_distances.h"
#include "collision/tests/triangle_tests.h"
#include "collision/tests/view_frustum_tests.h"
#include "collision/world/narrow_phase/strip_mesh_narrow_phase.h"
#include "collision/world/strip_mesh_queries.h"
#include "writers/collision_description.h"

namespace collision_description {
namespace {

// Where each record type sits in a shape, and which kinds give it.
template <class T>
struct ShapeField;
#define Q7_SHAPE_FIELD(T, member, shape_kind)                                      \
  template <>                                                                      \
  struct ShapeField<T> {                                                           \
    static const T& Get(const Shape& s) { return s.member; }                       \
    static bool Accepts(ShapeKind k) { return k == shape_kind; }                   \
    static const char* Name() { return KindName(shape_kind); }                     \
  };
Q7_SHAPE_FIELD(KtSphere, sphere, ShapeKind::kSphere)
Q7_SHAPE_FIELD(KtCapsule, capsule, ShapeKind::kCapsule)
Q7_SHAPE_FIELD(KtCylinder, cylinder, ShapeKind::kCylinder)
Q7_SHAPE_FIELD(KtSegment, segment, ShapeKind::kSegment)
Q7_SHAPE_FIELD(KtRay, ray, ShapeKind::kRay)
Q7_SHAPE_FIELD(KtAabb, aabb, ShapeKind::kAabb)
Q7_SHAPE_FIELD(KtObb, obb, ShapeKind::kObb)
Q7_SHAPE_FIELD(KtTriangle, triangle, ShapeKind::kTriangle)
Q7_SHAPE_FIELD(KtThickTriangle, thick_triangle, ShapeKind::kThickTriangle)
Q7_SHAPE_FIELD(KtDisc, disc, ShapeKind::kDisc)
Q7_SHAPE_FIELD(KtTransform, transform, ShapeKind::kTransform)
Q7_SHAPE_FIELD(KtViewFrustum, view, ShapeKind::kView)
Q7_SHAPE_FIELD(KtFrustum, frustum, ShapeKind::kFrustum)
Q7_SHAPE_FIELD(KtStripMesh, strip_mesh, ShapeKind::kStripMesh)
Q7_SHAPE_FIELD(KtThickStripMesh, thick_strip_mesh, ShapeKind::kThickStripMesh)
#undef Q7_SHAPE_FIELD
// A vector argument: a point or a plane.
template <>
struct ShapeField<KtVector> {
  static const KtVector& Get(const Shape& s) { return s.vector; }
  static bool Accepts(ShapeKind k) { return k == ShapeKind::kPoint || k == ShapeKind::kPlane; }
  static const char* Name() { return "point or plane"; }
};

// The arguments of one `test` statement as they are read.
struct TestArguments {
  const std::vector<std::string>* words = nullptr;
  size_t next = 0;
  const std::map<std::string, std::unique_ptr<Shape>>* shapes = nullptr;
  std::string error;

  const std::string* Take(const char* what) {
    if (next >= words->size()) {
      error = std::string("missing argument: ") + what;
      return nullptr;
    }
    return &(*words)[next++];
  }
  const Shape* Named(const char* what) {
    const std::string* word = Take(what);
    if (word == nullptr) return nullptr;
    const auto it = shapes->find(*word);
    if (it == shapes->end()) {
      error = "no shape named \"" + *word + "\"";
      return nullptr;
    }
    return it->second.get();
  }
};

// One argument of a library function: a named shape, a number, or an output.
template <class A>
struct Argument;

template <class T>
struct Argument<const T&> {
  const T* value = nullptr;
  bool Read(TestArguments* a) {
    const Shape* s = a->Named(ShapeField<T>::Name());
    if (s == nullptr) return false;
    if (!ShapeField<T>::Accepts(s->kind)) {
      a->error = "\"" + s->name + "\" is a " + KindName(s->kind) + ", not a " + ShapeField<T>::Name();
      return false;
    }
    value = &ShapeField<T>::Get(*s);
    return true;
  }
  const T& Get() { return *value; }
  void Print(std::vector<std::string>*, bool) const {}
};

// A point passed by address: a point or a plane, like a vector by reference.
template <>
struct Argument<const KtVector*> : Argument<const KtVector&> {
  const KtVector* Get() { return value; }
};

// A points list (the builders that index one).
struct PointsArgument {
  const KtVector* value = nullptr;
  size_t count = 0;
  bool Read(TestArguments* a) {
    const Shape* s = a->Named("points");
    if (s == nullptr) return false;
    if (s->kind != ShapeKind::kPoints) {
      a->error = "\"" + s->name + "\" is a " + KindName(s->kind) + ", not a points list";
      return false;
    }
    value = s->points.data();
    count = s->points.size();
    return true;
  }
};

template <>
struct Argument<double> {
  double value = 0.0;
  bool Read(TestArguments* a) {
    const std::string* w = a->Take("number");
    if (w == nullptr) return false;
    float f = 0.0f;
    if (!ParseFloat(*w, &f)) {
      a->error = "\"" + *w + "\" is not a number";
      return false;
    }
    value = f;
    return true;
  }
  double Get() { return value; }
  void Print(std::vector<std::string>*, bool) const {}
};

template <>
struct Argument<float> {
  float value = 0.0f;
  bool Read(TestArguments* a) {
    const std::string* w = a->Take("number");
    if (w == nullptr) return false;
    if (!ParseFloat(*w, &value)) {
      a->error = "\"" + *w + "\" is not a number";
      return false;
    }
    return true;
  }
  float Get() { return value; }
  void Print(std::vector<std::string>*, bool) const {}
};

template <class I>
struct IntegerArgument {
  I value = 0;
  bool Read(TestArguments* a) {
    const std::string* w = a->Take("whole number");
    if (w == nullptr) return false;
    int64_t v = 0;
    if (!ParseInteger(*w, int64_t(std::numeric_limits<I>::min()), int64_t(std::numeric_limits<I>::max()), &v)) {
      a->error = "\"" + *w + "\" is not a whole number in range";
      return false;
    }
    value = I(v);
    return true;
  }
  I Get() { return value; }
  void Print(std::vector<std::string>*, bool) const {}
};
template <>
struct Argument<uint32_t> : IntegerArgument<uint32_t> {};
template <>
struct Argument<int32_t> : IntegerArgument<int32_t> {};
template <>
struct Argument<uint16_t> : IntegerArgument<uint16_t> {};

// An output: filled with 0xFF before the call, so one the function leaves
// alone prints "-".
template <class T>
struct Argument<T*> {
  alignas(16) unsigned char raw[sizeof(T)];
  bool Read(TestArguments*) {
    std::memset(raw, 0xFF, sizeof raw);
    return true;
  }
  T* Get() { return reinterpret_cast<T*>(raw); }
  void Print(std::vector<std::string>* parts, bool vectors_are_planes) const {
    bool written = false;
    for (unsigned char c : raw) written = written || c != 0xFF;
    if (!written) {
      parts->push_back("-");
      return;
    }
    T value;
    std::memcpy(static_cast<void*>(&value), raw, sizeof value);
    std::string s;
    if constexpr (std::is_same_v<T, KtVector>) {
      if (vectors_are_planes) {
        Put4(&s, value);
      } else {
        Put3(&s, value);
      }
    } else {
      PrintRecord(&s, value);
    }
    parts->push_back(s);
  }
};

// Bounds-checked forms of the builders that index a points list: an index
// past the list is refused here rather than read past it.
template <class F>
bool CheckPointIndices(TestArguments* a, size_t count, uint32_t i, uint32_t j, F) {
  if (i >= count || j >= count) {
    a->error = "an index past the points (" + std::to_string(count) + ")";
    return false;
  }
  return true;
}

using TestRunner = std::function<bool(TestArguments*, std::vector<std::string>*)>;

struct TestFunction {
  const char* name;
  TestRunner run;
};

enum : int { kPlaneOutputs = 1 };

template <class R, class... A>
TestFunction Test(const char* name, R (*function)(A...), int flags = 0) {
  return {name, [function, flags](TestArguments* a, std::vector<std::string>* parts) -> bool {
            std::tuple<Argument<A>...> args;
            const bool read = std::apply([&](auto&... x) { return (x.Read(a) && ...); }, args);
            if (!read) return false;
            if (a->next != a->words->size()) {
              a->error = "more arguments than the function takes";
              return false;
            }
            if constexpr (std::is_void_v<R> || std::is_pointer_v<R>) {
              std::apply([&](auto&... x) { function(x.Get()...); }, args);
            } else {
              const R result = std::apply([&](auto&... x) { return function(x.Get()...); }, args);
              if constexpr (std::is_same_v<R, KtVector>) {
                std::string text;
                Put3(&text, result);
                parts->push_back(text);
              } else if constexpr (std::is_floating_point_v<R>) {
                parts->push_back(Number(result));
              } else {
                parts->push_back(std::to_string(result));
              }
            }
            std::apply([&](const auto&... x) { (x.Print(parts, (flags & kPlaneOutputs) != 0), ...); }, args);
            return true;
          }};
}

// MakeEdgeSegment reads points[a] and points[b]: checked against the list.
TestFunction EdgeSegmentTest() {
  return {"MakeEdgeSegment", [](TestArguments* a, std::vector<std::string>* parts) -> bool {
            Argument<KtSegment*> out;
            PointsArgument points;
            Argument<uint32_t> i;
            Argument<uint32_t> j;
            if (!out.Read(a) || !points.Read(a) || !i.Read(a) || !j.Read(a)) return false;
            if (a->next != a->words->size()) {
              a->error = "more arguments than the function takes";
              return false;
            }
            if (!CheckPointIndices(a, points.count, i.value, j.value, 0)) return false;
            MakeEdgeSegment(out.Get(), points.value, i.value, j.value);
            out.Print(parts, false);
            return true;
          }};
}

// MakeThickTriangleEdgeCapsule takes corner numbers 0 to 2.
TestFunction EdgeCapsuleTest() {
  return {"MakeThickTriangleEdgeCapsule", [](TestArguments* a, std::vector<std::string>* parts) -> bool {
            Argument<KtCapsule*> out;
            Argument<const KtThickTriangle&> triangle;
            Argument<uint32_t> i;
            Argument<uint32_t> j;
            if (!out.Read(a) || !triangle.Read(a) || !i.Read(a) || !j.Read(a)) return false;
            if (a->next != a->words->size()) {
              a->error = "more arguments than the function takes";
              return false;
            }
            if (!CheckPointIndices(a, 3, i.value, j.value, 0)) return false;
            MakeThickTriangleEdgeCapsule(out.Get(), triangle.Get(), i.value, j.value);
            out.Print(parts, false);
            return true;
          }};
}

// An index list as a description writes it: "-" for a restart.
std::string IndexList(const uint16_t* indices, int32_t count) {
  std::string text;
  for (int32_t i = 0; i < count; ++i) {
    if (!text.empty()) text.push_back(' ');
    text += indices[i] == StripRestartIndex ? std::string("-") : std::to_string(indices[i]);
  }
  return text.empty() ? "-" : text;
}

// BuildSweptStripMesh reads the moved copy of every point at index + offset:
// each must name a point of the mesh's list. Prints the index list and the
// bounds.
TestFunction SweptStripMeshTest() {
  return {"BuildSweptStripMesh", [](TestArguments* a, std::vector<std::string>* parts) -> bool {
            const Shape* mesh = a->Named("strip mesh");
            if (mesh == nullptr) return false;
            if (mesh->kind != ShapeKind::kStripMesh) {
              a->error = "\"" + mesh->name + "\" is a " + KindName(mesh->kind) + ", not a strip mesh";
              return false;
            }
            Argument<uint16_t> offset;
            if (!offset.Read(a)) return false;
            if (a->next != a->words->size()) {
              a->error = "more arguments than the function takes";
              return false;
            }
            for (uint16_t i : mesh->indices) {
              if (i == StripRestartIndex) continue;
              const uint16_t moved = uint16_t(i + offset.value);
              if (moved == StripRestartIndex || moved >= mesh->points.size()) {
                a->error = "index " + std::to_string(i) + " + offset names no point of \"" + mesh->name + "\" (" +
                           std::to_string(mesh->points.size()) + " points)";
                return false;
              }
            }
            std::vector<uint16_t> buffer(size_t(SweptStripMeshIndexCapacity(mesh->strip_mesh.index_count)));
            KtStripMesh out;
            BuildSweptStripMesh(&out, mesh->strip_mesh, offset.value, buffer.data());
            parts->push_back(IndexList(out.indices, out.index_count));
            std::string bounds;
            PrintRecord(&bounds, out.bounds);
            parts->push_back(bounds);
            return true;
          }};
}

// The root solvers write up to four roots (as many as they answer).
template <class... A>
TestFunction RootsTest(const char* name, int32_t (*function)(float*, A...)) {
  return {name, [function](TestArguments* a, std::vector<std::string>* parts) -> bool {
            std::tuple<Argument<A>...> args;
            const bool read = std::apply([&](auto&... x) { return (x.Read(a) && ...); }, args);
            if (!read) return false;
            if (a->next != a->words->size()) {
              a->error = "more arguments than the function takes";
              return false;
            }
            float roots[4];
            std::memset(roots, 0xFF, sizeof roots);
            const int32_t count = std::apply([&](auto&... x) { return function(roots, x.Get()...); }, args);
            parts->push_back(std::to_string(count));
            std::string text;
            for (int i = 0; i < count && i < 4; ++i) Put(&text, roots[i]);
            parts->push_back(text.empty() ? "-" : text);
            return true;
          }};
}

// PolishCubicRoot takes a count of Newton steps: a description may ask for
// at most 1000.
TestFunction PolishTest() {
  return {"PolishCubicRoot", [](TestArguments* a, std::vector<std::string>* parts) -> bool {
            Argument<float*> root;
            Argument<float> x0, c3, c2, c1, c0;
            Argument<int32_t> steps;
            if (!root.Read(a) || !x0.Read(a) || !c3.Read(a) || !c2.Read(a) || !c1.Read(a) || !c0.Read(a) ||
                !steps.Read(a)) {
              return false;
            }
            if (a->next != a->words->size()) {
              a->error = "more arguments than the function takes";
              return false;
            }
            if (steps.value > 1000) {
              a->error = "at most 1000 steps";
              return false;
            }
            parts->push_back(std::to_string(
                PolishCubicRoot(root.Get(), x0.value, c3.value, c2.value, c1.value, c0.value, steps.value)));
            root.Print(parts, false);
            return true;
          }};
}

// Every public function of the shapes, frames, conversions and tests; one
// entry a function, named as in the library. Outputs take no word: the
// arguments are the inputs in order.
const std::vector<TestFunction>& TestFunctions() {
  static const std::vector<TestFunction> table = {
      // Records and bounds.
      Test("ComputeSphereAabb", &ComputeSphereAabb),
      Test("ComputeCapsuleAabb", &ComputeCapsuleAabb),
      Test("ComputeCylinderAabb", &ComputeCylinderAabb),
      Test("ComputeDiscAabb", &ComputeDiscAabb),
      Test("ComputeSegmentAabb", &ComputeSegmentAabb),
      Test("ComputeTriangleAabb", &ComputeTriangleAabb),
      Test("ComputeThickTriangleAabb", &ComputeThickTriangleAabb),
      Test("ComputeObbAabb", &ComputeObbAabb),
      Test("TransformAabb", &TransformAabb),
      Test("VectorEqual", &VectorEqual),
      Test("VectorScaleXyz", &VectorScaleXyz),
      Test("VectorSubtractScalar", &VectorSubtractScalar),
      Test("VectorAddScalar", &VectorAddScalar),
      Test("MakeSegment", &MakeSegment),
      EdgeSegmentTest(),
      Test("MakeCapsule", &MakeCapsule),
      EdgeCapsuleTest(),
      Test("CopyCapsule", &CopyCapsule),
      Test("CopySphere", &CopySphere),
      Test("MakeTriangle", &MakeTriangle),
      // Pair frames.
      Test("ObbToLocal", &ObbToLocal),
      Test("AabbToLocalObb", &AabbToLocalObb),
      Test("CapsuleToLocal", &CapsuleToLocal),
      Test("CylinderToLocal", &CylinderToLocal),
      Test("SegmentToLocal", &SegmentToLocal),
      Test("SphereToLocal", &SphereToLocal),
      Test("TriangleToLocal", &TriangleToLocal),
      Test("ThickTriangleToLocal", &ThickTriangleToLocal),
      Test("DiscToLocal", &DiscToLocal),
      Test("RayToLocal", &RayToLocal),
      Test("PlaneToLocal", &PlaneToLocal, kPlaneOutputs),
      Test("FrustumToLocal", &FrustumToLocal),
      Test("TransformObb", &TransformObb),
      Test("TransformAabbToObb", &TransformAabbToObb),
      Test("TransformCapsule", &TransformCapsule),
      Test("TransformCylinder", &TransformCylinder),
      Test("TransformSegment", &TransformSegment),
      Test("TransformSphere", &TransformSphere),
      Test("TransformTriangle", &TransformTriangle),
      Test("TransformThickTriangle", &TransformThickTriangle),
      Test("TransformDisc", &TransformDisc),
      Test("TransformRay", &TransformRay),
      Test("TransformPlane", &TransformPlane, kPlaneOutputs),
      Test("TransformFrustum", &TransformFrustum),
      Test("HalfExtentsToAabb", &HalfExtentsToAabb),
      Test("MakeViewFrustum", &MakeViewFrustum),
      // Conversions.
      Test("CapsuleToObb", &CapsuleToObb),
      Test("CylinderToObb", &CylinderToObb),
      Test("SegmentToObb", &SegmentToObb),
      Test("DiscToObb", &DiscToObb),
      Test("AabbToObb", &AabbToObb),
      Test("SphereToObb", &SphereToObb),
      Test("TriangleToObb", &TriangleToObb),
      Test("ThickTriangleToObb", &ThickTriangleToObb),
      Test("ObbBoundingSphere", &ObbBoundingSphere),
      Test("AabbBoundingSphere", &AabbBoundingSphere),
      Test("CapsuleBoundingSphere", &CapsuleBoundingSphere),
      Test("CylinderBoundingSphere", &CylinderBoundingSphere),
      Test("TriangleCircumsphere", &TriangleCircumsphere),
      Test("ThickTriangleCircumsphere", &ThickTriangleCircumsphere),
      Test("ObbSweptCapsule", &ObbSweptCapsule),
      Test("AabbSweptCapsule", &AabbSweptCapsule),
      Test("SphereSweptCapsule", &SphereSweptCapsule),
      Test("TriangleCircumdisc", &TriangleCircumdisc),
      Test("TrianglePlane", &TrianglePlane, kPlaneOutputs),
      Test("DiscPlane", &DiscPlane, kPlaneOutputs),
      Test("SegmentToRay", &SegmentToRay),
      Test("RayToLongSegment", &RayToLongSegment),
      Test("TranslateTriangle", &TranslateTriangle),
      // Swept strip meshes.
      SweptStripMeshTest(),
      // Box separating-axis tests.
      Test("ObbObbOverlap", &ObbObbOverlap),
      Test("AabbObbOverlap", &AabbObbOverlap),
      Test("AabbOverlap", &AabbOverlap),
      // Segments, rays, capsules and points against boxes.
      Test("SegmentAabbOverlap", &SegmentAabbOverlap),
      Test("RayAabbOverlap", &RayAabbOverlap),
      Test("SegmentObbOverlap", &SegmentObbOverlap),
      Test("RayObbOverlap", &RayObbOverlap),
      Test("CapsuleAabbOverlap", &CapsuleAabbOverlap),
      Test("CapsuleAabbAxisOverlap", &CapsuleAabbAxisOverlap),
      Test("CapsuleObbOverlap", &CapsuleObbOverlap),
      Test("PointObbOverlap", &PointObbOverlap),
      Test("PointAabbOverlap", &PointAabbOverlap),
      // Radius overlap tests.
      Test("SphereSphereOverlap", &SphereSphereOverlap),
      Test("PointSphereOverlap", &PointSphereOverlap),
      Test("SphereAabbOverlap", &SphereAabbOverlap),
      Test("SphereObbOverlap", &SphereObbOverlap),
      Test("CapsuleCapsuleOverlap", &CapsuleCapsuleOverlap),
      Test("CapsuleSegmentOverlap", &CapsuleSegmentOverlap),
      Test("CapsuleRayOverlap", &CapsuleRayOverlap),
      Test("SegmentSegmentTouch", &SegmentSegmentTouch),
      Test("SegmentRayTouch", &SegmentRayTouch),
      Test("RayRayTouch", &RayRayTouch),
      Test("SphereRayOverlap", &SphereRayOverlap),
      Test("SphereCapsuleOverlap", &SphereCapsuleOverlap),
      Test("SphereSegmentOverlap", &SphereSegmentOverlap),
      Test("SphereTriangleOverlap", &SphereTriangleOverlap),
      Test("SphereThickTriangleOverlap", &SphereThickTriangleOverlap),
      Test("PointCapsuleOverlap", &PointCapsuleOverlap),
      Test("PointThickTriangleOverlap", &PointThickTriangleOverlap),
      Test("CapsuleTriangleOverlap", &CapsuleTriangleOverlap),
      Test("CapsuleThickTriangleOverlap", &CapsuleThickTriangleOverlap),
      Test("SegmentThickTriangleOverlap", &SegmentThickTriangleOverlap),
      Test("RayThickTriangleOverlap", &RayThickTriangleOverlap),
      Test("ThickTriangleAabbOverlap", &ThickTriangleAabbOverlap),
      Test("ThickTriangleObbOverlap", &ThickTriangleObbOverlap),
      Test("TriangleThickTriangleOverlap", &TriangleThickTriangleOverlap),
      Test("ThickTriangleThickTriangleOverlap", &ThickTriangleThickTriangleOverlap),
      // Planes and frustums.
      Test("PlaneSphereOverlap", &PlaneSphereOverlap),
      Test("PlaneAabbOverlap", &PlaneAabbOverlap),
      Test("PlaneObbOverlap", &PlaneObbOverlap),
      Test("PlaneCapsuleOverlap", &PlaneCapsuleOverlap),
      Test("PlaneSegmentOverlap", &PlaneSegmentOverlap),
      Test("PlaneRayOverlap", &PlaneRayOverlap),
      Test("PlaneTriangleOverlap", &PlaneTriangleOverlap),
      Test("PlaneThickTriangleOverlap", &PlaneThickTriangleOverlap),
      Test("PlanePlaneIntersect", &PlanePlaneIntersect),
      Test("FrustumSphereOverlap", &FrustumSphereOverlap),
      Test("FrustumAabbOverlap", &FrustumAabbOverlap),
      Test("FrustumObbOverlap", &FrustumObbOverlap),
      Test("FrustumAabbTest", &FrustumAabbTest),
      Test("FrustumObbTest", &FrustumObbTest),
      Test("FrustumSphereTest", &FrustumSphereTest),
      // View frustums and classifications.
      Test("ViewFrustumSphereOverlap", &ViewFrustumSphereOverlap),
      Test("ViewFrustumSphereTest", &ViewFrustumSphereTest),
      Test("ViewFrustumAabbOverlap", &ViewFrustumAabbOverlap),
      Test("ViewFrustumBoxOverlap", &ViewFrustumBoxOverlap),
      Test("ViewFrustumObbOverlap", &ViewFrustumObbOverlap),
      Test("ViewFrustumObbTest", &ViewFrustumObbTest),
      Test("FrustumAabbClassify", &FrustumAabbClassify),
      Test("FrustumObbClassify", &FrustumObbClassify),
      Test("FrustumSphereClassify", &FrustumSphereClassify),
      Test("ViewFrustumObbClassify", &ViewFrustumObbClassify),
      Test("ViewFrustumAabbClassify", &ViewFrustumAabbClassify),
      Test("ViewFrustumSphereClassify", &ViewFrustumSphereClassify),
      // Segment closest points and clipping, and their lane helpers.
      Test("SegmentSegmentClosestPoints", &SegmentSegmentClosestPoints),
      Test("SegmentAabbClip", &SegmentAabbClip),
      Test("VectorDotTriple", &VectorDotTriple),
      Test("VectorPlusScalar", &VectorPlusScalar),
      Test("VectorMinusScalar", &VectorMinusScalar),
      Test("VectorPerpendicularUnit", &VectorPerpendicularUnit),
      Test("VectorSelect", &VectorSelect),
      // Point, plane, disc and segment distances.
      Test("PointSegmentDistanceSq", &PointSegmentDistanceSq),
      Test("PointSegmentEndsDistanceSq", &PointSegmentEndsDistanceSq),
      Test("AabbPointDistanceSq", &AabbPointDistanceSq),
      Test("BoundsPointDistanceSq", &BoundsPointDistanceSq),
      Test("PlanePointDistanceSq", &PlanePointDistanceSq),
      Test("PlaneSegmentDistanceSq", &PlaneSegmentDistanceSq),
      Test("PlaneTriangleNearestDistance", &PlaneTriangleNearestDistance),
      Test("DiscPointDistanceSq", &DiscPointDistanceSq),
      Test("UnitDiscPointDistanceSq", &UnitDiscPointDistanceSq),
      Test("DiscAxisContainsPoint", &DiscAxisContainsPoint),
      Test("PointInTriangle", &PointInTriangle),
      Test("PointInTriangleCorners", &PointInTriangleCorners),
      Test("RotateByRows", &RotateByRows),
      Test("ReciprocalSqrtOrZero", &ReciprocalSqrtOrZero),
      Test("SegmentPairClosestPoints", &SegmentPairClosestPoints),
      // Segment and triangle distances, triangle pair closest points.
      Test("SegmentSegmentDistanceSq", &SegmentSegmentDistanceSq),
      Test("TrianglePointDistanceSq", &TrianglePointDistanceSq),
      Test("TriangleSegmentDistanceSq", &TriangleSegmentDistanceSq),
      Test("TriangleTriangleDistanceSq", &TriangleTriangleDistanceSq),
      Test("TriangleTriangleClosestPoints", &TriangleTriangleClosestPoints),
      Test("TriangleThickTriangleClosestPoints", &TriangleThickTriangleClosestPoints),
      Test("ClosestPointsSegmentTriangleWithin", &ClosestPointsSegmentTriangleWithin),
      Test("ClosestPointsSegmentTriangleWithinHeights", &ClosestPointsSegmentTriangleWithinHeights),
      // Segment-box, segment-triangle and triangle-box closest points.
      Test("SegmentAabbClosestPoints", &SegmentAabbClosestPoints),
      Test("AabbCapsuleClosestPoints", &AabbCapsuleClosestPoints),
      Test("SegmentTriangleClosestPoints", &SegmentTriangleClosestPoints),
      Test("SegmentTriangleClosestPointsWithHeights", &SegmentTriangleClosestPointsWithHeights),
      Test("SegmentThickTriangleClosestPoints", &SegmentThickTriangleClosestPoints),
      Test("TriangleCapsuleClosestPoints", &TriangleCapsuleClosestPoints),
      Test("TriangleAabbClosestPoints", &TriangleAabbClosestPoints),
      Test("TriangleObbClosestPoints", &TriangleObbClosestPoints),
      Test("AabbThickTriangleClosestPoints", &AabbThickTriangleClosestPoints),
      // Closest point on a shape, and the radius rule of the pair tests.
      Test("ClosestPointOnAabb", &ClosestPointOnAabb),
      Test("ClosestPointOnObb", &ClosestPointOnObb),
      Test("ClosestPointOnSegment", &ClosestPointOnSegment),
      Test("ClosestPointOnCapsule", &ClosestPointOnCapsule),
      Test("ClosestPointOnSphere", &ClosestPointOnSphere),
      Test("ClosestPointOnPlane", &ClosestPointOnPlane),
      Test("ClosestPointOnTriangle", &ClosestPointOnTriangle),
      Test("ClosestPointOnThickTriangle", &ClosestPointOnThickTriangle),
      Test("RadiusRule", &RadiusRule),
      // Box pairs, boxes and spheres, and the pair closest points.
      Test("AabbObbClosestPoints", &AabbObbClosestPoints),
      Test("AabbObbOverlapPoint", &AabbObbOverlapPoint),
      Test("SegmentSphereClosestPoints", &SegmentSphereClosestPoints),
      Test("TriangleSphereClosestPoints", &TriangleSphereClosestPoints),
      Test("AabbSphereClosestPoints", &AabbSphereClosestPoints),
      Test("AabbAabbClosestPoints", &AabbAabbClosestPoints),
      Test("AabbObbContactPoints", &AabbObbContactPoints),
      Test("ObbObbContactPoints", &ObbObbContactPoints),
      Test("SegmentObbClosestPoints", &SegmentObbClosestPoints),
      Test("ObbCapsuleClosestPoints", &ObbCapsuleClosestPoints),
      Test("ObbThickTriangleClosestPoints", &ObbThickTriangleClosestPoints),
      Test("ObbSphereClosestPoints", &ObbSphereClosestPoints),
      Test("SegmentCapsuleClosestPoints", &SegmentCapsuleClosestPoints),
      Test("ClosestSegmentPoints", &ClosestSegmentPoints),
      Test("SegmentPlaneClosestPoints", &SegmentPlaneClosestPoints),
      // Polynomial roots.
      RootsTest("SolveQuadratic", &SolveQuadratic),
      RootsTest("SolveCubic", &SolveCubic),
      RootsTest("SolveQuartic", &SolveQuartic),
      PolishTest(),
      // Triangle intersection tests.
      Test("SegmentTriangleOverlap", &SegmentTriangleOverlap),
      Test("RayTriangleOverlap", &RayTriangleOverlap),
      Test("CoplanarSegmentTriangleOverlap", &CoplanarSegmentTriangleOverlap),
      Test("TriangleTriangleOverlap", &TriangleTriangleOverlap),
      Test("CoplanarTriangleTriangleOverlap", &CoplanarTriangleTriangleOverlap),
      Test("AabbTriangleOverlap", &AabbTriangleOverlap),
      Test("TriangleObbOverlap", &TriangleObbOverlap),
      // Box and disc distances.
      Test("AabbSegmentDistanceSq", &AabbSegmentDistanceSq),
      Test("AabbTriangleDistanceSq", &AabbTriangleDistanceSq),
      Test("DiscSegmentDistanceSq", &DiscSegmentDistanceSq),
      Test("TriangleAabbCentralPoint", &TriangleAabbCentralPoint),
      // Ray casts.
      Test("RayAabbCast", &RayAabbCast),
      Test("RayTriangleCast", &RayTriangleCast),
      Test("RayTriangleInPlaneCast", &RayTriangleInPlaneCast),
      // Plane-triangle closest points and the contact point tests.
      Test("PlaneTriangleClosestPoints", &PlaneTriangleClosestPoints),
      Test("CylinderSphereContactPoint", &CylinderSphereContactPoint),
      Test("AabbAabbContactPoint", &AabbAabbContactPoint),
      Test("TriangleCapsuleContactPoint", &TriangleCapsuleContactPoint),
      // Strip-mesh elements (a mesh and an index position) and whole-mesh overlaps.
      Test("StripTriangleValid", static_cast<int32_t (*)(const KtStripMesh&, int32_t)>(&StripTriangleValid)),
      Test("StripEdgeValid", static_cast<int32_t (*)(const KtStripMesh&, int32_t)>(&StripEdgeValid)),
      Test("StripEdgeSegment",
           static_cast<int32_t (*)(KtSegment*, const KtStripMesh&, int32_t)>(&StripEdgeSegment)),
      Test("StripEdgeCapsule", &StripEdgeCapsule),
      Test("StripPointSphere", &StripPointSphere),
      Test("StripTriangle", static_cast<int32_t (*)(KtTriangle*, const KtStripMesh&, int32_t)>(&StripTriangle)),
      Test("StripThickTriangle", &StripThickTriangle),
      Test("CapsuleStripMeshOverlap", &CapsuleStripMeshOverlap),
      Test("InflateThickTriangle", &InflateThickTriangle),
      Test("MakeThickTriangle", &MakeThickTriangle),
      Test("RayObbCast", &RayObbCast),
      Test("RaySphereCast", &RaySphereCast),
      Test("RayPlaneCast", &RayPlaneCast),
      Test("RayCapsuleCast", &RayCapsuleCast),
      Test("RaySegmentCast", &RaySegmentCast),
      Test("RayRayCast", &RayRayCast),
      Test("RayThickTriangleCast", &RayThickTriangleCast),
      Test("SegmentPlaneCrossing", &SegmentPlaneCrossing),
      Test("SegmentTriangleCrossing", &SegmentTriangleCrossing),
      // Cylinders and discs.
      Test("CylinderSectionDisc", &CylinderSectionDisc),
      Test("SegmentCylinderOverlap", &SegmentCylinderOverlap),
      Test("SegmentDiscOverlap", &SegmentDiscOverlap),
      Test("RayCylinderOverlap", &RayCylinderOverlap),
      Test("RayDiscOverlap", &RayDiscOverlap),
      Test("SphereCylinderOverlap", &SphereCylinderOverlap),
      Test("SphereDiscOverlap", &SphereDiscOverlap),
      Test("CapsuleCylinderOverlap", &CapsuleCylinderOverlap),
      Test("CapsuleDiscOverlap", &CapsuleDiscOverlap),
      Test("AabbCylinderOverlap", &AabbCylinderOverlap),
      Test("AabbDiscOverlap", &AabbDiscOverlap),
      Test("ObbCylinderOverlap", &ObbCylinderOverlap),
      Test("ObbDiscOverlap", &ObbDiscOverlap),
      Test("TriangleCylinderOverlap", &TriangleCylinderOverlap),
      Test("TriangleDiscOverlap", &TriangleDiscOverlap),
      Test("ThickTriangleCylinderOverlap", &ThickTriangleCylinderOverlap),
      Test("ThickTriangleDiscOverlap", &ThickTriangleDiscOverlap),
      Test("PlaneDiscOverlap", &PlaneDiscOverlap),
      Test("PlaneCylinderOverlap", &PlaneCylinderOverlap),
      Test("RayDiscCast", &RayDiscCast),
      Test("RayCylinderCast", &RayCylinderCast),
      Test("AxisRotationEntry", &AxisRotationEntry),
      Test("DiscDiscOverlap", &DiscDiscOverlap),
      Test("CylinderSideDiscOverlap", &CylinderSideDiscOverlap),
      Test("CylinderDiscOverlap", &CylinderDiscOverlap),
      Test("CylinderCylinderOverlap", &CylinderCylinderOverlap),
  };
  return table;
}

const TestFunction* FindTestFunction(const std::string& name) {
  for (const TestFunction& f : TestFunctions()) {
    if (name == f.name) return &f;
  }
  return nullptr;
}

}  // namespace

bool CallTestFunction(const std::vector<std::string>& words, const ShapeMap& shapes, std::vector<std::string>* parts,
                      std::string* error) {
  if (words.size() < 2) {
    *error = "test needs a function";
    return false;
  }
  const TestFunction* f = FindTestFunction(words[1]);
  if (f == nullptr) {
    *error = "no function named \"" + words[1] + "\"";
    return false;
  }
  const std::vector<std::string> args(words.begin() + 2, words.end());
  TestArguments a;
  a.words = &args;
  a.shapes = &shapes;
  if (!f->run(&a, parts)) {
    *error = words[1] + ": " + a.error;
    return false;
  }
  return true;
}

}  // namespace collision_description

std::string CollisionTestFunctionNames() {
  std::string names;
  for (const collision_description::TestFunction& f : collision_description::TestFunctions()) {
    names.append(f.name).push_back('\n');
  }
  return names;
}
