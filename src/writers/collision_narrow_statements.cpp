#include "writers/collision_narrow_statements.h"

#include <cstdint>

#include "collision/world/narrow_phase/strip_mesh_narrow_phase.h"
#include "collision/world/strip_mesh_queries.h"
#include "collision/world/tree_query.h"

namespace collision_description {

namespace {

enum class NarrowForm { kReport, kOverlap, kNearest };

struct NarrowTest {
  const char* name;
  ShapeKind shape;
  bool thick;
  NarrowForm form;
};

constexpr NarrowTest kNarrowTests[] = {
    {"CapsuleStripMeshReport", ShapeKind::kCapsule, false, NarrowForm::kReport},
    {"CapsuleStripMeshOverlap", ShapeKind::kCapsule, false, NarrowForm::kOverlap},
    {"SphereStripMeshReport", ShapeKind::kSphere, false, NarrowForm::kReport},
    {"SphereStripMeshOverlap", ShapeKind::kSphere, false, NarrowForm::kOverlap},
    {"SphereVsStripMesh", ShapeKind::kSphere, false, NarrowForm::kReport},
    {"SphereVsThickStripMesh", ShapeKind::kSphere, true, NarrowForm::kReport},
    {"SegmentStripMeshReport", ShapeKind::kSegment, false, NarrowForm::kReport},
    {"SegmentStripMeshOverlap", ShapeKind::kSegment, false, NarrowForm::kOverlap},
    {"RayVsStripMesh", ShapeKind::kRay, false, NarrowForm::kReport},
    {"RayVsThickStripMesh", ShapeKind::kRay, true, NarrowForm::kReport},
    {"RayHitStripMesh", ShapeKind::kRay, false, NarrowForm::kNearest},
    {"RayHitThickStripMesh", ShapeKind::kRay, true, NarrowForm::kNearest},
};

const NarrowTest* Find(const std::string& name) {
  for (const NarrowTest& t : kNarrowTests) {
    if (name == t.name) return &t;
  }
  return nullptr;
}

class PositionRecorder : public KtTreeQueryCallback {
 public:
  explicit PositionRecorder(int64_t stop) : stop_(stop) {}
  int32_t OnEntry(const KtTreeQueryShape&, KtCollisionTreeNode*, int32_t, int32_t position) override {
    positions.push_back(position);
    return stop_ != 0 && int64_t(positions.size()) == stop_ ? 1 : 0;
  }
  std::vector<int32_t> positions;

 private:
  int64_t stop_;
};

int32_t RunReport(const NarrowTest& test, const Shape& shape, const KtStripMesh& strips, const KtThickStripMesh& thick,
                  KtTreeQueryCallback* callback) {
  const std::string name = test.name;
  if (test.shape == ShapeKind::kCapsule) {
    KtCapsuleQuery query;
    MakeCapsuleQuery(&query, shape.capsule, nullptr);
    return CapsuleStripMeshReport(query, strips, callback, nullptr, 0);
  }
  if (test.shape == ShapeKind::kSphere) {
    KtSphereQuery query;
    MakeSphereQuery(&query, shape.sphere, nullptr);
    if (name == "SphereStripMeshReport") return SphereStripMeshReport(query, strips, callback, nullptr, 0);
    if (name == "SphereVsStripMesh") return SphereVsStripMesh(query, strips, callback, nullptr, 0);
    return SphereVsThickStripMesh(query, thick, callback, nullptr, 0);
  }
  if (test.shape == ShapeKind::kSegment) {
    KtSegmentQuery query;
    MakeSegmentQuery(&query, shape.segment, nullptr);
    return SegmentStripMeshReport(query, strips, callback, nullptr, 0);
  }
  if (name == "RayVsStripMesh") return RayVsStripMesh(shape.ray, strips, callback, nullptr, 0);
  return RayVsThickStripMesh(shape.ray, thick, callback, nullptr, 0);
}

}  // namespace

bool IsNarrowStatement(const std::string& word) { return word == "narrow"; }

bool FindNarrowTest(const std::string& name, ShapeKind* shape, bool* thick) {
  const NarrowTest* t = Find(name);
  if (t == nullptr) return false;
  *shape = t->shape;
  *thick = t->thick;
  return true;
}

std::string CollisionNarrowTestNames() {
  std::string out;
  for (const NarrowTest& t : kNarrowTests) out.append(t.name).push_back('\n');
  return out;
}

bool RunNarrowStatement(const std::vector<std::string>& words, const ShapeMap& shapes, std::string* line,
                        std::string* error) {
  if (words.size() < 5 || words.size() > 6) {
    *error = "narrow takes a number, a test, a mesh, a shape and maybe nocb or stop=N";
    return false;
  }
  int64_t index = 0;
  if (!ParseInteger(words[1], 0, INT32_MAX, &index)) {
    *error = "\"" + words[1] + "\" is not a query number";
    return false;
  }
  const NarrowTest* test = Find(words[2]);
  if (test == nullptr) {
    *error = "\"" + words[2] + "\" is no narrow-phase test";
    return false;
  }
  const auto mesh_at = shapes.find(words[3]);
  const auto shape_at = shapes.find(words[4]);
  if (mesh_at == shapes.end() || shape_at == shapes.end()) {
    *error = "\"" + (mesh_at == shapes.end() ? words[3] : words[4]) + "\" is not defined";
    return false;
  }
  const Shape& mesh = *mesh_at->second;
  const Shape& shape = *shape_at->second;
  if (mesh.kind != ShapeKind::kThickStripMesh && (test->thick || mesh.kind != ShapeKind::kStripMesh)) {
    *error = words[2] + " needs a " + (test->thick ? "thickstripmesh" : "stripmesh") + ", not a " +
             KindName(mesh.kind);
    return false;
  }
  if (shape.kind != test->shape) {
    *error = words[2] + " needs a " + KindName(test->shape) + ", not a " + KindName(shape.kind);
    return false;
  }
  bool callback = test->form == NarrowForm::kReport;
  int64_t stop = 0;
  if (words.size() == 6) {
    if (words[5] == "nocb") {
      callback = false;
    } else if (test->form != NarrowForm::kReport || words[5].rfind("stop=", 0) != 0 ||
               !ParseInteger(words[5].substr(5), 1, INT32_MAX, &stop)) {
      *error = "\"" + words[5] + "\" is neither nocb nor stop=N (N from 1) of a test with a callback";
      return false;
    }
  }
  const KtStripMesh strips = mesh.kind == ShapeKind::kStripMesh ? mesh.strip_mesh : StripMeshOf(mesh.thick_strip_mesh);
  KtThickStripMesh thick = mesh.thick_strip_mesh;
  const float r = thick.radius;
  thick.bounds.minimum = {thick.bounds.minimum.x - r, thick.bounds.minimum.y - r, thick.bounds.minimum.z - r, 1.0f};
  thick.bounds.maximum = {thick.bounds.maximum.x + r, thick.bounds.maximum.y + r, thick.bounds.maximum.z + r, 1.0f};
  *line = words[1] + " " + words[2] + " result=";
  if (test->form == NarrowForm::kNearest) {
    float t = 0.0f;
    int32_t position = -1;
    const int32_t hit = test->thick ? RayHitThickStripMesh(shape.ray, thick, &t, &position)
                                    : RayHitStripMesh(shape.ray, strips, &t, &position);
    *line += std::to_string(hit);
    if (hit != 0) *line += " t=" + Number(t) + " pos=" + std::to_string(position);
    return true;
  }
  if (test->form == NarrowForm::kOverlap) {
    int32_t result = 0;
    if (test->shape == ShapeKind::kCapsule) result = CapsuleStripMeshOverlap(shape.capsule, strips);
    if (test->shape == ShapeKind::kSphere) result = SphereStripMeshOverlap(shape.sphere, strips);
    if (test->shape == ShapeKind::kSegment) result = SegmentStripMeshOverlap(shape.segment, strips);
    *line += std::to_string(result);
    return true;
  }
  PositionRecorder recorder(stop);
  const int32_t result = RunReport(*test, shape, strips, thick, callback ? &recorder : nullptr);
  *line += std::to_string(result);
  if (!callback) return true;
  std::string reports;
  for (int32_t p : recorder.positions) reports += (reports.empty() ? "" : ",") + std::to_string(p);
  *line += " reports=" + (reports.empty() ? std::string("none") : reports);
  return true;
}

}  // namespace collision_description
