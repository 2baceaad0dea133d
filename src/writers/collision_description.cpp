#include "writers/collision_description.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "collision/world/collision_tree.h"
#include "collision/world/collision_tree_node.h"
#include "collision/world/physics_object.h"
#include "collision/world/cylinder_disc_queries.h"
#include "collision/world/strip_mesh_tree_queries.h"
#include "collision/world/tree_pair_queries.h"
#include "collision/world/tree_query.h"
#include "collision/world/tree_ray_cast.h"
#include "writers/collision_narrow_statements.h"
#include "writers/collision_shape.h"
#include "writers/collision_solver_statements.h"
#include "writers/collision_test_functions.h"

namespace {

using namespace collision_description;

struct Tree {
  std::string name;
  std::vector<KtVector> memory;  // 16-byte aligned block (before the tree: freed after it)
  KtCollisionTree own;
  KtCollisionTree* tree = &own;
  const CollisionValueNames* values = nullptr;
};

// The runner: statements in order over the shapes and trees they define.
class DescriptionRun {
 public:
  DescriptionRun(const CollisionRunOptions& options, std::string* out) : options_(options), out_(out) {
    if (options.stage != nullptr) {
      auto stage = std::make_unique<Tree>();
      stage->name = "stage";
      stage->tree = options.stage;
      stage->values = options.stage_values;
      trees_["stage"] = std::move(stage);
    }
  }

  bool Statement(const std::vector<std::string>& words, std::string* error);

 private:
  bool Fail(std::string* error, const std::string& reason) {
    *error = reason;
    return false;
  }
  bool Define(const std::string& name, std::unique_ptr<Shape> shape, std::string* error);
  bool ReadNumbers(const std::vector<std::string>& words, size_t first, size_t count, float* out, std::string* error);
  bool DefineShape(const std::vector<std::string>& words, std::string* error);
  bool DefineMesh(const std::vector<std::string>& words, bool thick, std::string* error);
  Shape* FindShape(const std::string& name, std::string* error);
  Tree* FindTree(const std::string& name, std::string* error);
  bool TreeStatement(const std::vector<std::string>& words, std::string* error);
  bool RunTest(const std::vector<std::string>& words, std::string* error);
  bool RayCast(Tree& tree, const std::vector<std::string>& words, std::string* error);
  bool Dump(Tree& tree, std::string* error);
  std::string CellName(const Tree& tree, const KtCollisionTreeNode* cell) const;
  std::string AnyCellName(const Tree* tree, const KtCollisionTreeNode* cell) const;
  bool QueryStatement(const std::vector<std::string>& words, std::string* error);
  bool PhysicsStatement(const std::vector<std::string>& words, std::string* error);
  KtPhysicsObject* FindPhysics(const std::string& name, std::string* error);
  bool PairStatement(const std::vector<std::string>& words, std::string* error);
  bool FindStart(const std::string& name, const Tree** tree, KtCollisionTreeNode** start, std::string* error);
  std::string ValueText(const Tree& tree, uint64_t value) const;
  void Line(const std::string& text) {
    if (out_ != nullptr) out_->append(text).push_back('\n');
  }

  const CollisionRunOptions& options_;
  std::string* out_;
  std::map<std::string, std::unique_ptr<Shape>> shapes_;
  std::map<std::string, std::unique_ptr<Tree>> trees_;
  std::map<std::string, std::unique_ptr<KtPhysicsObject>> physics_;
  int64_t tree_bytes_ = 0;
};

bool DescriptionRun::Define(const std::string& name, std::unique_ptr<Shape> shape, std::string* error) {
  if (shapes_.count(name) != 0 || trees_.count(name) != 0) return Fail(error, "\"" + name + "\" is defined already");
  shape->name = name;
  shapes_[name] = std::move(shape);
  return true;
}

bool DescriptionRun::ReadNumbers(const std::vector<std::string>& words, size_t first, size_t count, float* out,
                                 std::string* error) {
  if (words.size() != first + count) {
    return Fail(error, words[0] + " takes " + std::to_string(count) + " numbers after its name, not " +
                           std::to_string(words.size() > first ? words.size() - first : 0));
  }
  for (size_t i = 0; i < count; ++i) {
    if (!ParseFloat(words[first + i], &out[i])) return Fail(error, "\"" + words[first + i] + "\" is not a number");
  }
  return true;
}

KtVector AsPoint(const float* v) { return {v[0], v[1], v[2], 1.0f}; }
KtVector AsDirection(const float* v) { return {v[0], v[1], v[2], 0.0f}; }

bool DescriptionRun::DefineShape(const std::vector<std::string>& words, std::string* error) {
  const std::string& word = words[0];
  if (words.size() < 2) return Fail(error, word + " needs a name");
  if (word == "stripmesh" || word == "thickstripmesh") return DefineMesh(words, word == "thickstripmesh", error);
  auto s = std::make_unique<Shape>();
  float v[48];
  const auto numbers = [&](size_t count) { return ReadNumbers(words, 2, count, v, error); };
  if (word == "point") {
    if (!numbers(3)) return false;
    s->kind = ShapeKind::kPoint;
    s->vector = AsPoint(v);
  } else if (word == "sphere") {
    if (!numbers(4)) return false;
    s->kind = ShapeKind::kSphere;
    s->sphere.centre = AsPoint(v);
    s->sphere.radius = v[3];
  } else if (word == "capsule" || word == "cylinder") {
    if (!numbers(7)) return false;
    if (word == "capsule") {
      s->kind = ShapeKind::kCapsule;
      s->capsule = KtCapsule{AsPoint(v), AsPoint(v + 3), v[6]};
    } else {
      s->kind = ShapeKind::kCylinder;
      s->cylinder = KtCylinder{AsPoint(v), AsPoint(v + 3), v[6]};
    }
  } else if (word == "segment") {
    if (!numbers(6)) return false;
    s->kind = ShapeKind::kSegment;
    s->segment = KtSegment{AsPoint(v), AsPoint(v + 3)};
  } else if (word == "ray") {
    if (!numbers(6)) return false;
    s->kind = ShapeKind::kRay;
    s->ray = KtRay{AsPoint(v), AsDirection(v + 3)};
  } else if (word == "aabb") {
    if (!numbers(6)) return false;
    s->kind = ShapeKind::kAabb;
    s->aabb = KtAabb{AsPoint(v), AsPoint(v + 3)};
  } else if (word == "obb") {
    if (!numbers(15)) return false;
    s->kind = ShapeKind::kObb;
    s->obb.half_extents = AsPoint(v);
    s->obb.axes[0] = AsDirection(v + 3);
    s->obb.axes[1] = AsDirection(v + 6);
    s->obb.axes[2] = AsDirection(v + 9);
    s->obb.center = AsPoint(v + 12);
  } else if (word == "triangle" || word == "thicktriangle") {
    const bool thick = word == "thicktriangle";
    if (!numbers(thick ? 10 : 9)) return false;
    KtTriangle t;
    MakeTriangle(&t, AsPoint(v), AsPoint(v + 3), AsPoint(v + 6));
    if (thick) {
      s->kind = ShapeKind::kThickTriangle;
      s->thick_triangle = KtThickTriangle{t.corner0, t.corner1, t.corner2, t.normal, v[9]};
    } else {
      s->kind = ShapeKind::kTriangle;
      s->triangle = t;
    }
  } else if (word == "disc") {
    if (!numbers(7)) return false;
    s->kind = ShapeKind::kDisc;
    s->disc = KtDisc{AsPoint(v), v[3], AsDirection(v + 4)};
  } else if (word == "plane") {
    if (!numbers(4)) return false;
    s->kind = ShapeKind::kPlane;
    s->vector = KtVector{v[0], v[1], v[2], v[3]};
  } else if (word == "transform") {
    if (!numbers(12)) return false;
    s->kind = ShapeKind::kTransform;
    s->transform = KtTransform{AsDirection(v), AsDirection(v + 3), AsDirection(v + 6), AsPoint(v + 9)};
  } else if (word == "view") {
    if (!numbers(13)) return false;
    s->kind = ShapeKind::kView;
    s->view.side_lateral = KtVector{v[0], v[1], v[2], v[3]};
    s->view.side_depth = KtVector{v[4], v[5], v[6], v[7]};
    s->view.corner_edge = AsDirection(v + 8);
    s->view.near_distance = v[11];
    s->view.corner_edge_near = v[12];
  } else if (word == "frustum") {
    if (!numbers(48)) return false;
    s->kind = ShapeKind::kFrustum;
    for (int i = 0; i < 8; ++i) s->frustum.corners[i] = AsPoint(v + 3 * i);
    for (int i = 0; i < 6; ++i) {
      const float* p = v + 24 + 4 * i;
      s->frustum.planes[i] = KtVector{p[0], p[1], p[2], p[3]};
    }
  } else if (word == "points") {
    const size_t count = words.size() - 2;
    if (count == 0 || count % 3 != 0) return Fail(error, "points takes x y z for each point, not " + std::to_string(count) + " numbers");
    if (count / 3 > 0xFFFF) return Fail(error, "points lists at most 65535 points");
    std::vector<float> all(count);
    if (!ReadNumbers(words, 2, count, all.data(), error)) return false;
    s->kind = ShapeKind::kPoints;
    for (size_t i = 0; i < count; i += 3) s->points.push_back(AsPoint(&all[i]));
  } else if (word == "cell") {
    if (words.size() > 3) return Fail(error, "cell takes a name and at most a transform");
    s->kind = ShapeKind::kCell;
    s->cell.Initialize();
    if (words.size() == 3) {
      Shape* t = FindShape(words[2], error);
      if (t == nullptr) return false;
      if (t->kind != ShapeKind::kTransform) return Fail(error, "\"" + words[2] + "\" is a " + KindName(t->kind) + ", not a transform");
      s->cell.transform = &t->transform;
    }
  } else {
    return Fail(error, "unknown statement \"" + word + "\"");
  }
  return Define(words[1], std::move(s), error);
}

bool DescriptionRun::DefineMesh(const std::vector<std::string>& words, bool thick, std::string* error) {
  const size_t first_index = thick ? 4 : 3;
  if (words.size() <= first_index) {
    return Fail(error, words[0] + (thick ? " takes a name, a points list, a radius and indices"
                                         : " takes a name, a points list and indices"));
  }
  Shape* source = FindShape(words[2], error);
  if (source == nullptr) return false;
  if (source->kind != ShapeKind::kPoints) return Fail(error, "\"" + words[2] + "\" is a " + KindName(source->kind) + ", not a points list");
  if (words.size() - first_index > 0x7FFFFFFF) return Fail(error, "too many indices");
  auto s = std::make_unique<Shape>();
  s->points = source->points;
  float radius = 0.0f;
  if (thick && !ParseFloat(words[3], &radius)) return Fail(error, "\"" + words[3] + "\" is not a number");
  for (size_t i = first_index; i < words.size(); ++i) {
    if (words[i] == "-") {
      s->indices.push_back(StripRestartIndex);
      continue;
    }
    int64_t index = 0;
    if (!ParseInteger(words[i], 0, 0xFFFE, &index)) return Fail(error, "\"" + words[i] + "\" is not an index (0 to 65534, or -)");
    if (size_t(index) >= s->points.size()) {
      return Fail(error, "index " + words[i] + " names no point of \"" + words[2] + "\" (" + std::to_string(s->points.size()) + " points)");
    }
    s->indices.push_back(uint16_t(index));
  }
  // Bounds as every strip-mesh builder makes them.
  KtStripMesh built;
  const char* reason = "";
  if (!BuildMeshShape(&built, int32_t(s->indices.size()), s->indices.data(), s->points.data(),
                      uint32_t(s->points.size()), &reason)) {
    return Fail(error, words[0] + " names no point");
  }
  const KtAabb bounds = built.bounds;
  if (thick) {
    s->kind = ShapeKind::kThickStripMesh;
    s->thick_strip_mesh = KtThickStripMesh{bounds, int32_t(s->indices.size()), s->indices.data(), s->points.data(), radius};
  } else {
    s->kind = ShapeKind::kStripMesh;
    s->strip_mesh = KtStripMesh{bounds, int32_t(s->indices.size()), s->indices.data(), s->points.data()};
  }
  return Define(words[1], std::move(s), error);
}

Shape* DescriptionRun::FindShape(const std::string& name, std::string* error) {
  const auto it = shapes_.find(name);
  if (it == shapes_.end()) {
    Fail(error, "no shape named \"" + name + "\"");
    return nullptr;
  }
  return it->second.get();
}

Tree* DescriptionRun::FindTree(const std::string& name, std::string* error) {
  const auto it = trees_.find(name);
  if (it == trees_.end()) {
    Fail(error, "no tree named \"" + name + "\"");
    return nullptr;
  }
  return it->second.get();
}

// The pointer a tree files for a shape, and the bounds it is filed by.
const void* EntryPointer(Shape& s) {
  switch (s.kind) {
    case ShapeKind::kSphere: return &s.sphere;
    case ShapeKind::kCapsule: return &s.capsule;
    case ShapeKind::kAabb: return &s.aabb;
    case ShapeKind::kTriangle: return &s.triangle;
    case ShapeKind::kObb: return &s.obb;
    case ShapeKind::kStripMesh: return &s.strip_mesh;
    case ShapeKind::kThickStripMesh: return &s.thick_strip_mesh;
    case ShapeKind::kCell: return &s.cell;
    default: return nullptr;
  }
}

KtCollisionTreeNode* CellFor(KtCollisionTree& tree, Shape& s) {
  switch (s.kind) {
    case ShapeKind::kSphere: return tree.FindCellForSphere(&s.sphere);
    case ShapeKind::kCapsule: return tree.FindCellForCapsule(&s.capsule);
    case ShapeKind::kAabb: return tree.FindCellForBox(&s.aabb);
    case ShapeKind::kTriangle: return tree.FindCellForTriangle(&s.triangle);
    case ShapeKind::kObb: return tree.FindCellForObb(&s.obb);
    case ShapeKind::kStripMesh: return tree.FindCellForStripMesh(&s.strip_mesh);
    case ShapeKind::kThickStripMesh: return tree.FindCellForThickStripMesh(&s.thick_strip_mesh);
    case ShapeKind::kCell: return tree.FindCellForSubtree(&s.cell);
    default: return nullptr;
  }
}

void Translate(KtVector* p, const float* d) { p->x += d[0], p->y += d[1], p->z += d[2]; }

// Moves a shape in place; false for a cell without a transform to move.
bool TranslateShape(Shape& s, const float* d) {
  switch (s.kind) {
    case ShapeKind::kSphere: Translate(&s.sphere.centre, d); return true;
    case ShapeKind::kCapsule: Translate(&s.capsule.point0, d), Translate(&s.capsule.point1, d); return true;
    case ShapeKind::kAabb: Translate(&s.aabb.minimum, d), Translate(&s.aabb.maximum, d); return true;
    case ShapeKind::kTriangle:
      Translate(&s.triangle.corner0, d), Translate(&s.triangle.corner1, d), Translate(&s.triangle.corner2, d);
      return true;
    case ShapeKind::kObb: Translate(&s.obb.center, d); return true;
    case ShapeKind::kStripMesh:
    case ShapeKind::kThickStripMesh: {
      for (KtVector& p : s.points) Translate(&p, d);
      KtAabb& b = s.kind == ShapeKind::kStripMesh ? s.strip_mesh.bounds : s.thick_strip_mesh.bounds;
      Translate(&b.minimum, d), Translate(&b.maximum, d);
      return true;
    }
    case ShapeKind::kCell: {
      if (s.cell.transform == nullptr) return false;
      Translate(const_cast<KtVector*>(&s.cell.transform->translation), d);
      return true;
    }
    default: return false;
  }
}

int32_t AddShape(KtCollisionTree& tree, Shape& s, uint64_t value) {
  switch (s.kind) {
    case ShapeKind::kSphere: return tree.AddSphere(&s.sphere, value);
    case ShapeKind::kCapsule: return tree.AddCapsule(&s.capsule, value);
    case ShapeKind::kAabb: return tree.AddBox(&s.aabb, value);
    case ShapeKind::kTriangle: return tree.AddTriangle(&s.triangle, value);
    case ShapeKind::kObb: return tree.AddObb(&s.obb, value);
    case ShapeKind::kStripMesh: return tree.AddStripMesh(&s.strip_mesh, value);
    case ShapeKind::kThickStripMesh: return tree.AddThickStripMesh(&s.thick_strip_mesh, value);
    case ShapeKind::kCell: return tree.AddSubtree(&s.cell, value);
    default: return 0;
  }
}

int32_t AppendShape(KtCollisionTreeNode& cell, Shape& s, uint64_t value) {
  switch (s.kind) {
    case ShapeKind::kSphere: return cell.AppendSphere(&s.sphere, value);
    case ShapeKind::kCapsule: return cell.AppendCapsule(&s.capsule, value);
    case ShapeKind::kAabb: return cell.AppendBox(&s.aabb, value);
    case ShapeKind::kTriangle: return cell.AppendTriangle(&s.triangle, value);
    case ShapeKind::kObb: return cell.AppendObb(&s.obb, value);
    case ShapeKind::kStripMesh: return cell.AppendStripMesh(&s.strip_mesh, value);
    case ShapeKind::kThickStripMesh: return cell.AppendThickStripMesh(&s.thick_strip_mesh, value);
    case ShapeKind::kCell: return cell.AttachChild(&s.cell, value);
    default: return 0;
  }
}

bool Fileable(ShapeKind k) {
  return k == ShapeKind::kSphere || k == ShapeKind::kCapsule || k == ShapeKind::kAabb || k == ShapeKind::kTriangle ||
         k == ShapeKind::kObb || k == ShapeKind::kStripMesh || k == ShapeKind::kThickStripMesh || k == ShapeKind::kCell;
}

std::string PoolName(int32_t index) {
  char text[24];
  std::snprintf(text, sizeof text, "P%d", index);
  return text;
}

// Where a cell of the tree sits: "L<level>(x,y,z)", "P<index>", or "" for
// a cell that is neither.
std::string GridName(const KtCollisionTree& tree, const KtCollisionTreeNode* cell) {
  for (int32_t l = 0; l < tree.GetLevelCount(); ++l) {
    const KtCollisionTreeLevel* level = tree.GetLevel(l);
    const int64_t count = int64_t(level->nx) * level->ny * level->nz;
    if (cell >= level->first && cell < level->first + count) {
      const int64_t i = cell - level->first;
      char text[64];
      std::snprintf(text, sizeof text, "L%d(%lld,%lld,%lld)", l, (long long)(i % level->nx),
                    (long long)(i / level->nx % level->ny), (long long)(i / level->nx / level->ny));
      return text;
    }
  }
  const KtCollisionTreeNode* pool = tree.GetPool();
  if (pool != nullptr && cell >= pool && cell < pool + tree.GetPoolCount()) return PoolName(int32_t(cell - pool));
  return "";
}

std::string DescriptionRun::CellName(const Tree& tree, const KtCollisionTreeNode* cell) const {
  const std::string grid = GridName(*tree.tree, cell);
  if (!grid.empty()) return grid;
  for (const auto& [name, shape] : shapes_) {
    if (shape->kind == ShapeKind::kCell && &shape->cell == cell) return name;
  }
  return "?";
}

std::string DescriptionRun::AnyCellName(const Tree* tree, const KtCollisionTreeNode* cell) const {
  if (tree != nullptr) return CellName(*tree, cell);
  // Below a described cell: a description cell, or a cell of a tree the
  // description attached a tree's cell to.
  for (const auto& [name, shape] : shapes_) {
    if (shape->kind == ShapeKind::kCell && &shape->cell == cell) return name;
  }
  for (const auto& [name, t] : trees_) {
    const std::string grid = GridName(*t->tree, cell);
    if (!grid.empty()) return grid;
  }
  return "?";
}

std::string DescriptionRun::ValueText(const Tree& tree, uint64_t value) const {
  return tree.values != nullptr ? tree.values->Name(value) : std::to_string(value);
}

bool DescriptionRun::Dump(Tree& t, std::string* error) {
  KtCollisionTree& tree = *t.tree;
  KtCollisionTreeNode* root = tree.GetRoot();
  if (root == nullptr) return Fail(error, "tree \"" + t.name + "\" has no cells");
  root->RefitBounds();
  auto print_cell = [&](const KtCollisionTreeNode* cell, const std::string& where) {
    std::string entries;
    int shown = 0;
    for (int32_t i = 0; i < cell->count && i < KtCollisionTreeNode::kMaxEntries; ++i) {
      const KtCollisionTreeEntry& e = cell->entries[i];
      if (e.kind == kKtCollisionEntryCell) {
        const std::string grid = GridName(tree, e.Cell());
        if (!grid.empty() && grid[0] == 'L') continue;  // a grid link
        entries += " c:" + CellName(t, e.Cell());
      } else {
        entries += " k" + std::to_string(e.kind) + ":" + ValueText(t, e.value);
      }
      ++shown;
    }
    if (shown == 0) return;
    std::string bounds;
    PrintRecord(&bounds, cell->bounds);
    Line(t.name + " cell " + where + " n=" + std::to_string(shown) + " bounds=" + bounds + " :" + entries);
  };
  for (int32_t l = 0; l < tree.GetLevelCount(); ++l) {
    const KtCollisionTreeLevel* level = tree.GetLevel(l);
    const int64_t count = int64_t(level->nx) * level->ny * level->nz;
    for (int64_t i = 0; i < count; ++i) print_cell(level->first + i, GridName(tree, level->first + i));
  }
  std::string flags;
  for (int32_t i = 0; i < tree.GetPoolCount(); ++i) {
    if (tree.IsPoolCellUsed(i)) print_cell(tree.GetPool() + i, PoolName(i));
    flags.push_back(tree.IsPoolCellUsed(i) ? '1' : '0');
  }
  Line(t.name + " pool" + (flags.empty() ? std::string() : " " + flags));
  return true;
}

// What a query reports, in report order: the entry's value and sub-index;
// answers nonzero at the stop-th report (0: never).
class QueryCollector : public KtTreeQueryCallback {
 public:
  explicit QueryCollector(int64_t stop) : stop_(stop) {}
  int32_t OnEntry(const KtTreeQueryShape&, KtCollisionTreeNode* cell, int32_t entry_index, int32_t sub) override {
    if (entry_index >= 0 && entry_index < cell->count && entry_index < KtCollisionTreeNode::kMaxEntries) {
      met.emplace_back(cell->entries[entry_index].value, sub);
    }
    return stop_ != 0 && int64_t(met.size()) >= stop_ ? 1 : 0;
  }
  std::vector<std::pair<uint64_t, int32_t>> met;

 private:
  int64_t stop_;
};

bool QueryShape(ShapeKind k) {
  return k == ShapeKind::kAabb || k == ShapeKind::kObb || k == ShapeKind::kCapsule || k == ShapeKind::kSegment ||
         k == ShapeKind::kPlane || k == ShapeKind::kRay || k == ShapeKind::kSphere || k == ShapeKind::kTriangle ||
         k == ShapeKind::kThickTriangle || k == ShapeKind::kCylinder || k == ShapeKind::kDisc;
}

// Cylinders and discs are queried without a callback: the result alone.
bool ResultOnlyQuery(ShapeKind k) { return k == ShapeKind::kCylinder || k == ShapeKind::kDisc; }

// The tree query of the shape's kind from the cell.
int32_t RunQuery(const Shape& s, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback) {
  switch (s.kind) {
    case ShapeKind::kAabb: return QueryTreeAabb(&s.aabb, cell, callback);
    case ShapeKind::kObb: return QueryTreeObb(&s.obb, cell, callback);
    case ShapeKind::kCapsule: return QueryTreeCapsule(&s.capsule, cell, callback);
    case ShapeKind::kSegment: return QueryTreeSegment(&s.segment, cell, callback);
    case ShapeKind::kPlane: return QueryTreePlane(&s.vector, cell, callback);
    case ShapeKind::kRay: return QueryTreeRay(&s.ray, cell, callback);
    case ShapeKind::kSphere: return QueryTreeSphere(&s.sphere, cell, callback);
    case ShapeKind::kTriangle: return QueryTreeTriangle(&s.triangle, cell, callback);
    case ShapeKind::kThickTriangle: return QueryTreeThickTriangle(&s.thick_triangle, cell, callback);
    case ShapeKind::kCylinder: return QueryTreeCylinder(&s.cylinder, cell);
    case ShapeKind::kDisc: return QueryTreeDisc(&s.disc, cell);
    default: return 0;
  }
}

KtCollisionTreeNode* RunLocate(const Shape& s, KtCollisionTreeNode* cell) {
  switch (s.kind) {
    case ShapeKind::kAabb: return LocateTreeAabb(cell, &s.aabb);
    case ShapeKind::kObb: return LocateTreeObb(cell, &s.obb);
    case ShapeKind::kCapsule: return LocateTreeCapsule(cell, &s.capsule);
    case ShapeKind::kSegment: return LocateTreeSegment(cell, &s.segment);
    case ShapeKind::kPlane: return LocateTreePlane(cell, &s.vector);
    case ShapeKind::kRay: return LocateTreeRay(cell, &s.ray);
    case ShapeKind::kSphere: return LocateTreeSphere(cell, &s.sphere);
    case ShapeKind::kTriangle: return LocateTreeTriangle(cell, &s.triangle);
    case ShapeKind::kThickTriangle: return LocateTreeThickTriangle(cell, &s.thick_triangle);
    case ShapeKind::kCylinder: return LocateTreeCylinder(cell, &s.cylinder);
    case ShapeKind::kDisc: return LocateTreeDisc(cell, &s.disc);
    default: return nullptr;
  }
}

// What a strip-mesh query reports: the entry's value, the query mesh's
// element and the entry's own element; answers nonzero at the stop-th report.
class MeshQueryCollector : public KtMeshQueryCallback {
 public:
  explicit MeshQueryCollector(int64_t stop) : stop_(stop) {}
  int32_t OnElement(const KtStripMesh&, int32_t element, const KtTransform*, KtCollisionTreeNode* cell,
                    int32_t entry_index, int32_t other) override {
    if (entry_index >= 0 && entry_index < cell->count && entry_index < KtCollisionTreeNode::kMaxEntries) {
      met.emplace_back(cell->entries[entry_index].value, element, other);
    }
    return stop_ != 0 && int64_t(met.size()) >= stop_ ? 1 : 0;
  }
  std::vector<std::tuple<uint64_t, int32_t, int32_t>> met;

 private:
  int64_t stop_;
};

bool MeshQueryShape(ShapeKind k) { return k == ShapeKind::kStripMesh || k == ShapeKind::kThickStripMesh; }

bool DescriptionRun::QueryStatement(const std::vector<std::string>& words, std::string* error) {
  const std::string& word = words[0];
  const bool query = word == "query";
  if (query ? words.size() != 3 && words.size() != 4 : words.size() != 3) {
    return Fail(error, query ? "query takes a tree or a cell, a shape and at most stop=N or nocb"
                             : "locate takes a tree or a cell and a shape");
  }
  // The start: a tree's root or a described cell.
  const Tree* tree = nullptr;
  KtCollisionTreeNode* start = nullptr;
  const auto tree_it = trees_.find(words[1]);
  if (tree_it != trees_.end()) {
    tree = tree_it->second.get();
    start = tree->tree->GetRoot();
    if (start == nullptr) return Fail(error, "tree \"" + words[1] + "\" has no cells");
  } else {
    const auto shape_it = shapes_.find(words[1]);
    if (shape_it == shapes_.end()) return Fail(error, "no tree or cell named \"" + words[1] + "\"");
    if (shape_it->second->kind != ShapeKind::kCell) {
      return Fail(error, "\"" + words[1] + "\" is a " + KindName(shape_it->second->kind) + ", not a tree or a cell");
    }
    start = &shape_it->second->cell;
  }
  const Shape* s = FindShape(words[2], error);
  if (s == nullptr) return false;
  const bool mesh = MeshQueryShape(s->kind);
  if (!QueryShape(s->kind) && !mesh) {
    return Fail(error, word + " takes an aabb, obb, capsule, segment, plane, ray, sphere, triangle, thicktriangle, "
                              "cylinder, disc, stripmesh or thickstripmesh, not a " +
                           KindName(s->kind));
  }
  std::string head = word;
  for (size_t i = 1; i < words.size(); ++i) head += " " + words[i];
  head += " : ";
  if (!query && mesh) {
    KtCollisionTreeNode* cell = s->kind == ShapeKind::kStripMesh ? LocateTreeStripMesh(start, &s->strip_mesh)
                                                                  : LocateTreeThickStripMesh(start, &s->thick_strip_mesh);
    Line(head + (cell == nullptr ? std::string("null") : AnyCellName(tree, cell)));
    return true;
  }
  if (!query) {
    KtCollisionTreeNode* cell = RunLocate(*s, start);
    Line(head + (cell == nullptr ? std::string("null") : AnyCellName(tree, cell)));
    return true;
  }
  int64_t stop = 0;
  bool callback = true;
  if (ResultOnlyQuery(s->kind)) {
    if (words.size() == 4 && words[3] != "nocb") {
      return Fail(error, std::string("a ") + KindName(s->kind) + " query takes no callback: no \"" + words[3] + "\"");
    }
    Line(head + std::to_string(RunQuery(*s, start, nullptr)));
    return true;
  }
  if (words.size() == 4) {
    if (words[3] == "nocb") {
      callback = false;
    } else if (words[3].rfind("stop=", 0) != 0 || !ParseInteger(words[3].substr(5), 1, INT32_MAX, &stop)) {
      return Fail(error, "\"" + words[3] + "\" is neither stop=N (N from 1) nor nocb");
    }
  }
  if (mesh) {
    // Mesh pairs come in the order of the pair tests' loops: sorted.
    MeshQueryCollector collector(stop);
    KtMeshQueryCallback* report = callback ? &collector : nullptr;
    const int32_t result = s->kind == ShapeKind::kStripMesh ? QueryTreeStripMesh(&s->strip_mesh, start, report)
                                                             : QueryTreeThickStripMesh(&s->thick_strip_mesh, start, report);
    std::string line = head + std::to_string(result);
    if (callback) {
      std::sort(collector.met.begin(), collector.met.end());
      std::string met;
      for (const auto& [value, element, other] : collector.met) {
        met += " " + (tree != nullptr ? ValueText(*tree, value) : std::to_string(value)) + ":" +
               std::to_string(element) + ":" + std::to_string(other);
      }
      line += " |" + (met.empty() ? std::string(" -") : met);
    }
    Line(line);
    return true;
  }
  QueryCollector collector(stop);
  const int32_t result = RunQuery(*s, start, callback ? &collector : nullptr);
  std::string line = head + std::to_string(result);
  if (callback) {
    std::string met;
    for (const auto& [value, sub] : collector.met) {
      met += " " + (tree != nullptr ? ValueText(*tree, value) : std::to_string(value)) + ":" + std::to_string(sub);
    }
    line += " |" + (met.empty() ? std::string(" -") : met);
  }
  Line(line);
  return true;
}

// What a tree-pair query reports: each pair's entry values and sub-indices.
class PairCollector : public KtTreePairCallback {
 public:
  int32_t OnPair(KtCollisionTreeNode* cell_a, int32_t entry_a, int32_t sub_a, const KtTransform*,
                 KtCollisionTreeNode* cell_b, int32_t entry_b, int32_t sub_b) override {
    if (entry_a >= 0 && entry_a < cell_a->count && entry_b >= 0 && entry_b < cell_b->count) {
      met.emplace_back(cell_a->entries[entry_a].value, sub_a, cell_b->entries[entry_b].value, sub_b);
    }
    return 0;
  }
  std::vector<std::tuple<uint64_t, int32_t, uint64_t, int32_t>> met;
};

// A tree's root or a described cell.
bool DescriptionRun::FindStart(const std::string& name, const Tree** tree, KtCollisionTreeNode** start,
                               std::string* error) {
  *tree = nullptr;
  const auto tree_it = trees_.find(name);
  if (tree_it != trees_.end()) {
    *tree = tree_it->second.get();
    *start = (*tree)->tree->GetRoot();
    if (*start == nullptr) return Fail(error, "tree \"" + name + "\" has no cells");
    return true;
  }
  const auto shape_it = shapes_.find(name);
  if (shape_it == shapes_.end()) return Fail(error, "no tree or cell named \"" + name + "\"");
  if (shape_it->second->kind != ShapeKind::kCell) {
    return Fail(error, "\"" + name + "\" is a " + KindName(shape_it->second->kind) + ", not a tree or a cell");
  }
  *start = &shape_it->second->cell;
  return true;
}

bool DescriptionRun::PairStatement(const std::vector<std::string>& words, std::string* error) {
  if (words.size() != 3 && !(words.size() == 4 && words[3] == "nocb")) {
    return Fail(error, "pair takes two trees or cells and at most nocb");
  }
  const Tree* tree_a = nullptr;
  const Tree* tree_b = nullptr;
  KtCollisionTreeNode* a = nullptr;
  KtCollisionTreeNode* b = nullptr;
  if (!FindStart(words[1], &tree_a, &a, error) || !FindStart(words[2], &tree_b, &b, error)) return false;
  std::string line = words[0];
  for (size_t i = 1; i < words.size(); ++i) line += " " + words[i];
  line += " : ";
  if (words.size() == 4) {
    Line(line + std::to_string(QueryTreeTree(a, b, nullptr)));
    return true;
  }
  PairCollector collector;
  line += std::to_string(QueryTreeTree(a, b, &collector));
  // Pairs come in B's entry order: sorted.
  std::sort(collector.met.begin(), collector.met.end());
  std::string met;
  for (const auto& [value_a, sub_a, value_b, sub_b] : collector.met) {
    met += " " + (tree_a != nullptr ? ValueText(*tree_a, value_a) : std::to_string(value_a)) + ":" +
           std::to_string(sub_a) + "/" + (tree_b != nullptr ? ValueText(*tree_b, value_b) : std::to_string(value_b)) +
           ":" + std::to_string(sub_b);
  }
  Line(line + " |" + (met.empty() ? std::string(" -") : met));
  return true;
}

bool DescriptionRun::TreeStatement(const std::vector<std::string>& words, std::string* error) {
  const std::string& word = words[0];
  if (word == "tree") {
    if (words.size() != 12) return Fail(error, "tree takes a name, min x y z, max x y z, nx ny nz and a pool count");
    float b[6];
    for (int i = 0; i < 6; ++i) {
      if (!ParseFloat(words[2 + i], &b[i])) return Fail(error, "\"" + words[2 + i] + "\" is not a number");
    }
    int64_t n[4];
    for (int i = 0; i < 4; ++i) {
      if (!ParseInteger(words[8 + i], -0x7FFFFFFFll, 0x7FFFFFFF, &n[i])) {
        return Fail(error, "\"" + words[8 + i] + "\" is not a whole number");
      }
    }
    const std::string& name = words[1];
    if (shapes_.count(name) != 0 || trees_.count(name) != 0) return Fail(error, "\"" + name + "\" is defined already");
    const int64_t bytes = KtCollisionTree::GetMemorySize(int32_t(n[0]), int32_t(n[1]), int32_t(n[2]), int32_t(n[3]));
    if (bytes <= 0) return Fail(error, "tree \"" + name + "\": counts below 1 or a negative pool");
    if (bytes > options_.max_tree_bytes - tree_bytes_) {
      return Fail(error, "tree \"" + name + "\" needs " + std::to_string(bytes) + " bytes, more than the " +
                             std::to_string(options_.max_tree_bytes - tree_bytes_) + " left of " +
                             std::to_string(options_.max_tree_bytes));
    }
    tree_bytes_ += bytes;
    auto t = std::make_unique<Tree>();
    t->name = name;
    t->memory.resize(size_t((bytes + 15) / 16));
    const KtAabb bounds{AsPoint(b), AsPoint(b + 3)};
    if (!t->own.Init(&bounds, int32_t(n[0]), int32_t(n[1]), int32_t(n[2]), int32_t(n[3]), t->memory.data())) {
      return Fail(error, "tree \"" + name + "\" refused by the tree");
    }
    trees_[name] = std::move(t);
    return true;
  }
  if (word == "append") {
    if (words.size() != 4) return Fail(error, "append takes a cell, a shape and a value");
    Shape* cell = FindShape(words[1], error);
    if (cell == nullptr) return false;
    if (cell->kind != ShapeKind::kCell) return Fail(error, "\"" + words[1] + "\" is a " + KindName(cell->kind) + ", not a cell");
    Shape* s = FindShape(words[2], error);
    if (s == nullptr) return false;
    if (!Fileable(s->kind)) return Fail(error, "a " + std::string(KindName(s->kind)) + " cannot go in a cell");
    if (s == cell) return Fail(error, "a cell cannot hold itself");
    int64_t value = 0;
    if (!ParseInteger(words[3], 0, INT64_MAX, &value)) return Fail(error, "\"" + words[3] + "\" is not a value");
    if (s->kind == ShapeKind::kCell) {
      for (const KtCollisionTreeNode* up = &cell->cell; up != nullptr; up = up->parent) {
        if (up == &s->cell) return Fail(error, "\"" + words[2] + "\" holds \"" + words[1] + "\" already");
      }
    }
    if (!AppendShape(cell->cell, *s, uint64_t(value))) Line("append " + words[1] + " " + words[2] + " : refused");
    cell->cell.MarkDirty();
    return true;
  }
  if (words.size() < 2) return Fail(error, word + " needs a tree");
  Tree* t = FindTree(words[1], error);
  if (t == nullptr) return false;
  KtCollisionTree& tree = *t->tree;
  if (word == "removeall") {
    if (words.size() != 2) return Fail(error, "removeall takes a tree");
    tree.RemoveAll();
    for (auto& [name, s] : shapes_) s->filed.erase(t->name);
    return true;
  }
  if (word == "dump") {
    if (words.size() != 2) return Fail(error, "dump takes a tree");
    return Dump(*t, error);
  }
  if (word == "raycast") return RayCast(*t, words, error);
  if (words.size() < 3) return Fail(error, word + " needs a tree and a shape");
  Shape* s = FindShape(words[2], error);
  if (s == nullptr) return false;
  if (!Fileable(s->kind)) return Fail(error, "a " + std::string(KindName(s->kind)) + " cannot be filed in a tree");
  const std::string head = word + " " + words[1] + " " + words[2] + " : ";
  if (word == "add") {
    if (words.size() != 4) return Fail(error, "add takes a tree, a shape and a value");
    int64_t value = 0;
    if (!ParseInteger(words[3], 0, INT64_MAX, &value)) return Fail(error, "\"" + words[3] + "\" is not a value");
    if (s->kind == ShapeKind::kCell && s->cell.parent != nullptr) return Fail(error, "cell \"" + words[2] + "\" sits in a cell already");
    KtCollisionTreeNode* cell = CellFor(tree, *s);
    if (AddShape(tree, *s, uint64_t(value))) {
      s->filed[t->name] = cell;
    } else {
      Line(head + "refused");
    }
    return true;
  }
  if (word == "findcell") {
    if (words.size() != 3) return Fail(error, "findcell takes a tree and a shape");
    Line(head + CellName(*t, CellFor(tree, *s)));
    return true;
  }
  if (word == "remove") {
    if (words.size() != 3) return Fail(error, "remove takes a tree and a shape");
    int32_t done = 0;
    switch (s->kind) {
      case ShapeKind::kSphere: done = tree.RemoveSphere(&s->sphere); break;
      case ShapeKind::kCapsule: done = tree.RemoveCapsule(&s->capsule); break;
      case ShapeKind::kAabb: done = tree.RemoveBox(&s->aabb); break;
      case ShapeKind::kTriangle: done = tree.RemoveTriangle(&s->triangle); break;
      case ShapeKind::kObb: done = tree.RemoveObb(&s->obb); break;
      case ShapeKind::kStripMesh: done = tree.RemoveStripMesh(&s->strip_mesh); break;
      case ShapeKind::kThickStripMesh: done = tree.RemoveThickStripMesh(&s->thick_strip_mesh); break;
      case ShapeKind::kCell: done = tree.RemoveSubtree(&s->cell); break;
      default: break;
    }
    if (done) {
      s->filed.erase(t->name);
    } else {
      Line(head + "not found");
    }
    return true;
  }
  if (word == "move") {
    if (words.size() != 6) return Fail(error, "move takes a tree, a shape and dx dy dz");
    float d[3];
    for (int i = 0; i < 3; ++i) {
      if (!ParseFloat(words[3 + i], &d[i])) return Fail(error, "\"" + words[3 + i] + "\" is not a number");
    }
    const auto filed = s->filed.find(t->name);
    KtCollisionTreeNode* old_cell = filed != s->filed.end() ? filed->second : CellFor(tree, *s);
    if (!TranslateShape(*s, d)) return Fail(error, "cell \"" + words[2] + "\" has no transform to move");
    KtCollisionTreeNode* new_cell = CellFor(tree, *s);
    int32_t done = 0;
    switch (s->kind) {
      case ShapeKind::kSphere: done = tree.MoveSphere(&s->sphere, old_cell, nullptr); break;
      case ShapeKind::kCapsule: done = tree.MoveCapsule(&s->capsule, old_cell, nullptr); break;
      case ShapeKind::kAabb: done = tree.MoveBox(&s->aabb, old_cell, nullptr); break;
      case ShapeKind::kTriangle: done = tree.MoveTriangle(&s->triangle, old_cell, nullptr); break;
      case ShapeKind::kObb: done = tree.MoveObb(&s->obb, old_cell, nullptr); break;
      case ShapeKind::kStripMesh: done = tree.MoveStripMesh(&s->strip_mesh, old_cell, nullptr); break;
      case ShapeKind::kThickStripMesh: done = tree.MoveThickStripMesh(&s->thick_strip_mesh, old_cell, nullptr); break;
      case ShapeKind::kCell: done = tree.MoveSubtree(&s->cell, old_cell, nullptr); break;
      default: break;
    }
    if (!done) {
      Line(head + "not moved");
      return true;
    }
    // The cell that holds it now has new bounds to fit.
    KtCollisionTreeNode* holder = tree.FindEntryCell(new_cell, EntryPointer(*s));
    if (holder != nullptr) holder->MarkDirty();
    s->filed[t->name] = new_cell;
    return true;
  }
  return Fail(error, "unknown statement \"" + word + "\"");
}

KtPhysicsObject* DescriptionRun::FindPhysics(const std::string& name, std::string* error) {
  const auto it = physics_.find(name);
  if (it == physics_.end()) {
    Fail(error, "no physics object named \"" + name + "\"");
    return nullptr;
  }
  return it->second.get();
}

// The first point of the object's first shape (where a walker reads its
// place).
KtVector FirstPoint(const KtPhysicsObject& object) {
  if (object.cell.count == 0) return KtVector{};
  const KtCollisionTreeEntry& e = object.cell.entries[0];
  switch (e.kind) {
    case kKtCollisionEntrySphere: return e.Sphere()->centre;
    case kKtCollisionEntryCapsule: return e.Capsule()->point0;
    case kKtCollisionEntryBox: return e.Box()->minimum;
    case kKtCollisionEntryTriangle: return e.Triangle()->corner0;
    case kKtCollisionEntryOrientedBox: return e.OrientedBox()->center;
    default: return KtVector{};
  }
}

bool DescriptionRun::PhysicsStatement(const std::vector<std::string>& words, std::string* error) {
  const std::string& word = words[0];
  if (word == "physics") {
    if (words.size() != 2) return Fail(error, "physics takes a name");
    const std::string& name = words[1];
    if (shapes_.count(name) != 0 || trees_.count(name) != 0 || physics_.count(name) != 0) {
      return Fail(error, "\"" + name + "\" is defined already");
    }
    physics_[name] = std::make_unique<KtPhysicsObject>();
    return true;
  }
  if (words.size() < 2) return Fail(error, word + " needs a physics object");
  KtPhysicsObject* object = FindPhysics(words[1], error);
  if (object == nullptr) return false;
  if (word == "pshape") {
    if (words.size() != 3) return Fail(error, "pshape takes a physics object and a shape");
    Shape* s = FindShape(words[2], error);
    if (s == nullptr) return false;
    if (s->kind != ShapeKind::kSphere && s->kind != ShapeKind::kCapsule && s->kind != ShapeKind::kAabb &&
        s->kind != ShapeKind::kTriangle && s->kind != ShapeKind::kObb) {
      return Fail(error, "pshape takes a sphere, capsule, aabb, triangle or obb, not a " + std::string(KindName(s->kind)));
    }
    if (!AppendShape(object->cell, *s, 0)) return Fail(error, "physics object \"" + words[1] + "\" holds 16 shapes already");
    object->cell.MarkDirty();
    return true;
  }
  if (word == "pset") {
    float v[6];
    if (!ReadNumbers(words, 2, 6, v, error)) return false;
    object->velocity = AsDirection(v);
    object->acceleration = AsDirection(v + 3);
    return true;
  }
  if (words.size() < 3) return Fail(error, word + " needs a physics object and a tree or a cell");
  const Tree* tree = nullptr;
  KtCollisionTreeNode* start = nullptr;
  if (!FindStart(words[2], &tree, &start, error)) return false;
  const auto value_text = [&](const KtCollisionTreeNode* cell, int32_t entry) {
    if (cell == nullptr || entry < 0 || entry >= cell->count || entry >= KtCollisionTreeNode::kMaxEntries) {
      return std::string("-");
    }
    const uint64_t value = cell->entries[entry].value;
    return tree != nullptr ? ValueText(*tree, value) : std::to_string(value);
  };
  const std::string head = word + " " + words[1] + " " + words[2];
  if (word == "contacts") {
    if (words.size() != 3) return Fail(error, "contacts takes a physics object and a tree or a cell");
    const KtPhysicsTreeRef ref{start, nullptr};
    object->CollectContacts(&ref, 1);
    std::string line = head + " : " + std::to_string(object->contact_count);
    for (int32_t i = 0; i < object->contact_count; ++i) {
      const KtPhysicsContact& c = object->contacts[i];
      std::string fields;
      Put3(&fields, c.normal);
      Put(&fields, c.distance_squared > 0.0f ? std::sqrt(c.distance_squared) : 0.0f);
      line += " | " + fields + " " + value_text(c.cell, c.entry) + ":" + std::to_string(c.sub_index);
    }
    Line(line);
    return true;
  }
  if (word == "walk") {
    if (words.size() != 4) return Fail(error, "walk takes a physics object, a tree or a cell and a frame count");
    int64_t frames = 0;
    if (!ParseInteger(words[3], 1, 100000, &frames)) return Fail(error, "\"" + words[3] + "\" is not a frame count from 1 to 100000");
    if (object->cell.count == 0) return Fail(error, "physics object \"" + words[1] + "\" has no shapes");
    KtCollisionTreeNode* roots[] = {start};
    for (int64_t f = 1; f <= frames; ++f) {
      const KtPhysicsFrameCounts counts = WalkPhysicsFrame(object, roots, 1);
      std::string place;
      Put3(&place, FirstPoint(*object));
      Line("walk " + words[1] + " " + std::to_string(f) + " : " + std::to_string(counts.pairs) + " " +
           std::to_string(counts.hits) + " " + std::to_string(object->contact_count) + " | " + place);
    }
    return true;
  }
  return Fail(error, "unknown statement \"" + word + "\"");
}

// The nearest entry the ray meets in the tree: "1 | distance | value:sub"
// (sub the hit triangle's position in a strip mesh, else 0), or "0".
bool DescriptionRun::RayCast(Tree& t, const std::vector<std::string>& words, std::string* error) {
  if (words.size() != 3) return Fail(error, "raycast takes a tree and a ray");
  const Shape* s = FindShape(words[2], error);
  if (s == nullptr) return false;
  if (s->kind != ShapeKind::kRay) return Fail(error, "raycast takes a ray, not a " + std::string(KindName(s->kind)));
  if (t.tree->GetRoot() == nullptr) return Fail(error, "tree \"" + t.name + "\" has no cells");
  const std::string head = "raycast " + words[1] + " " + words[2] + " : ";
  float distance = 0.0f;
  KtCollisionTreeNode* cell = nullptr;
  int32_t entry = 0, sub = 0;
  if (!RayCastTree(s->ray, t.tree->GetRoot(), &distance, &cell, &entry, &sub)) {
    Line(head + "0");
    return true;
  }
  Line(head + "1 | " + Number(distance) + " | " + ValueText(t, cell->entries[entry].value) + ":" + std::to_string(sub));
  return true;
}

bool DescriptionRun::RunTest(const std::vector<std::string>& words, std::string* error) {
  std::vector<std::string> parts;
  if (!CallTestFunction(words, shapes_, &parts, error)) return false;
  std::string line = "test";
  for (size_t i = 1; i < words.size(); ++i) line += " " + words[i];
  line += " :";
  for (size_t i = 0; i < parts.size(); ++i) line += (i == 0 ? " " : " | ") + parts[i];
  Line(line);
  return true;
}

bool DescriptionRun::Statement(const std::vector<std::string>& words, std::string* error) {
  const std::string& word = words[0];
  if (word == "test") return RunTest(words, error);
  if (word == "pair") return PairStatement(words, error);
  if (word == "query" || word == "locate") {
    if (words.size() < 3) return Fail(error, word + " needs a tree or a cell and a shape");
    return QueryStatement(words, error);
  }
  if (word == "physics" || word == "pshape" || word == "pset" || word == "walk" || word == "contacts") {
    return PhysicsStatement(words, error);
  }
  if (word == "raycast") return TreeStatement(words, error);
  if (IsNarrowStatement(word)) {
    std::string line;
    if (!RunNarrowStatement(words, shapes_, &line, error)) return false;
    Line(line);
    return true;
  }
  if (IsSolverStatement(word)) {
    std::string line;
    if (!RunSolverStatement(words, &line, error)) return false;
    Line(line);
    return true;
  }
  if (word == "tree" || word == "add" || word == "remove" || word == "move" || word == "removeall" ||
      word == "append" || word == "findcell" || word == "dump") {
    return TreeStatement(words, error);
  }
  return DefineShape(words, error);
}

std::vector<std::string> SplitWords(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) words.emplace_back(line.substr(start, i - start));
  }
  return words;
}

}  // namespace

bool RunCollisionDescription(std::string_view text, const CollisionRunOptions& options, std::string* out,
                             CollisionRunFault* fault) {
  DescriptionRun run(options, out);
  int line_number = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++line_number;
    const size_t comment = line.find('#');
    if (comment != std::string_view::npos) line = line.substr(0, comment);
    if (line.find('\0') != std::string_view::npos) {
      fault->line = line_number;
      fault->reason = "a NUL byte in the line";
      return false;
    }
    const std::vector<std::string> words = SplitWords(line);
    if (words.empty()) continue;
    std::string error;
    if (!run.Statement(words, &error)) {
      fault->line = line_number;
      fault->reason = error;
      return false;
    }
  }
  return true;
}
