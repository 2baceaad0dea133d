#include "world/stage/bg_model_collision.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "kernel/heap.h"
#include "kernel/log.h"
#include "model/kt2_model.h"
#include "model/kt2_model_collision_mesh.h"
#include "model/kt2_model_scene_tree.h"
#include "resource/model_data.h"
#include "resource/resource_item.h"
#include "world/objects/obj_model.h"
#include "world/stage/bg_model.h"
#include "world/stage/bg_stage_model.h"

namespace {

constexpr uint16_t kStripEnd = 0xFFFF;

KtAabb StageBounds() {
  return KtAabb{KtVector{-128.0f, -32.0f, -128.0f, 1.0f}, KtVector{128.0f, 32.0f, 128.0f, 1.0f}};
}

// 0xAARRGGBB as the engine's vertex colour (red in the lowest byte).
uint32_t VertexColour(uint32_t argb) {
  return (argb & 0xff00ff00u) | ((argb >> 16) & 0xffu) | ((argb & 0xffu) << 16);
}

void PushLine(std::vector<BgCollisionLineVertex>* out, size_t max_vertices, const KtVector& a, const KtVector& b,
              uint32_t argb) {
  if (out->size() + 2 > max_vertices) return;
  const uint32_t colour = VertexColour(argb);
  out->push_back(BgCollisionLineVertex{{a.x, a.y, a.z}, colour});
  out->push_back(BgCollisionLineVertex{{b.x, b.y, b.z}, colour});
}

void PushTriangle(std::vector<BgCollisionLineVertex>* out, size_t max_vertices, const KtVector& a, const KtVector& b,
                  const KtVector& c, uint32_t colour) {
  PushLine(out, max_vertices, a, b, colour);
  PushLine(out, max_vertices, b, c, colour);
  PushLine(out, max_vertices, c, a, colour);
}

void PushBox(std::vector<BgCollisionLineVertex>* out, size_t max_vertices, const KtAabb& box, uint32_t colour) {
  const KtVector& lo = box.minimum;
  const KtVector& hi = box.maximum;
  // Corner i: bit 0 high x, bit 1 high y, bit 2 high z; an edge joins corners one bit apart.
  KtVector corners[8];
  for (int i = 0; i < 8; ++i) {
    corners[i] = KtVector{(i & 1) != 0 ? hi.x : lo.x, (i & 2) != 0 ? hi.y : lo.y, (i & 4) != 0 ? hi.z : lo.z, 1.0f};
  }
  for (int i = 0; i < 8; ++i) {
    for (int bit = 1; bit < 8; bit <<= 1) {
      if ((i & bit) == 0) PushLine(out, max_vertices, corners[i], corners[i | bit], colour);
    }
  }
}

// The triangles of a strip list: each run between strip ends gives a
// triangle for every index from its third on.
void PushStrips(std::vector<BgCollisionLineVertex>* out, size_t max_vertices, const KtStripMesh& mesh,
                uint32_t colour) {
  int32_t run = 0;
  for (int32_t i = 0; i < mesh.index_count; ++i) {
    if (mesh.indices[i] == kStripEnd) {
      run = 0;
      continue;
    }
    if (++run >= 3) {
      PushTriangle(out, max_vertices, mesh.points[mesh.indices[i - 2]], mesh.points[mesh.indices[i - 1]],
                   mesh.points[mesh.indices[i]], colour);
    }
  }
}

void PushCell(std::vector<BgCollisionLineVertex>* out, size_t max_vertices, const KtCollisionTreeNode& cell, int32_t depth) {
  bool holds_shape = false;
  for (int32_t i = 0; i < cell.count; ++i) {
    const KtCollisionTreeEntry& entry = cell.entries[i];
    if (entry.kind == kKtCollisionEntryCell) {
      // A cell is never its own descendant; the depth guards a damaged chain.
      if (entry.pointer != nullptr && depth < 64) PushCell(out, max_vertices, *entry.Cell(), depth + 1);
      continue;
    }
    holds_shape = true;
    const uint32_t colour = BgModelCollision::EntryColour(entry.kind);
    if (entry.kind == kKtCollisionEntryTriangle) {
      const KtTriangle& t = *entry.Triangle();
      PushTriangle(out, max_vertices, t.corner0, t.corner1, t.corner2, colour);
    } else if (entry.kind == kKtCollisionEntryStripMesh) {
      PushStrips(out, max_vertices, *entry.StripMesh(), colour);
    } else if (entry.kind == kKtCollisionEntryThickStripMesh) {
      const KtThickStripMesh& thick = *entry.ThickStripMesh();
      PushStrips(out, max_vertices, KtStripMesh{thick.bounds, thick.index_count, thick.indices, thick.points}, colour);
    } else {
      KtAabb bounds;
      if (ComputeEntryAabb(&bounds, entry) != 0) PushBox(out, max_vertices, bounds, colour);
    }
  }
  if (holds_shape && cell.empty == 0) PushBox(out, max_vertices, cell.bounds, BgModelCollision::kCellColour);
}

}  // namespace

uint32_t BgModelCollision::EntryColour(int32_t kind) {
  switch (kind) {
    case kKtCollisionEntrySphere: return 0xff40c0ffu;
    case kKtCollisionEntryCapsule: return 0xffc040ffu;
    case kKtCollisionEntryBox: return 0xffffc040u;
    case kKtCollisionEntryTriangle: return 0xff40ff40u;
    case kKtCollisionEntryOrientedBox: return 0xffff8040u;
    case kKtCollisionEntryStripMesh: return 0xffffff40u;
    case kKtCollisionEntryThickStripMesh: return 0xffff40c0u;
    default: return kCellColour;
  }
}

BgModelCollision::~BgModelCollision() {
  // The tree's entries point into the records: the tree goes first.
  tree_.Release();
  _FreeStage();
}

const char* BgModelCollision::OwnerName(const Kt2ModelCollisionMesh* owner) {
  const Kt2ResourceItem* resource = owner != nullptr ? owner->GetResource() : nullptr;
  const char* name = resource != nullptr ? resource->GetName() : nullptr;
  return name != nullptr ? name : "";
}

void BgModelCollision::_AddGround() {
  if (ground_ == nullptr) return;
  int32_t refused = 0;
  for (int32_t i = 0; i < kGroundTriangleCount; ++i) refused += tree_.AddTriangle(&ground_[i], 0) == 0 ? 1 : 0;
  if (refused != 0) KtLog(KtLogLevel::kWarning, "stage collision: %d ground triangles found no room", refused);
}

int32_t BgModelCollision::BuildGround() {
  const KtAabb bounds = StageBounds();
  if (tree_.Init(&bounds, kCellsX, kCellsY, kCellsZ, 0, nullptr) == 0) {
    KtLog(KtLogLevel::kError, "stage collision: the tree's %lld bytes cannot be had",
          static_cast<long long>(KtCollisionTree::GetMemorySize(kCellsX, kCellsY, kCellsZ, 0)));
    return 0;
  }
  KtLog(KtLogLevel::kInfo, "stage collision: the tree takes %lld KB of the Kernel heap (%lld KB free in one piece after it)",
        static_cast<long long>(KtCollisionTree::GetMemorySize(kCellsX, kCellsY, kCellsZ, 0) / 1024),
        static_cast<long long>(KtHeapLargestFree(kKtHeapKernel) / 1024));
  if (ground_ == nullptr) ground_.reset(new (std::nothrow) KtTriangle[kGroundTriangleCount]);
  if (ground_ == nullptr) {
    KtLog(KtLogLevel::kError, "stage collision: no memory for the ground plane");
    return 0;
  }
  for (int32_t i = 0; i < 128; ++i) {
    for (int32_t j = 0; j < 128; ++j) {
      const float x = float(2 * j - 128);
      const float z = float(2 * i - 128);
      const int32_t n = 2 * (128 * i + j);
      MakeTriangle(&ground_[n], KtVector{x, 0.0f, z, 1.0f}, KtVector{x + 2.0f, 0.0f, z, 1.0f},
                   KtVector{x, 0.0f, z + 2.0f, 1.0f});
      MakeTriangle(&ground_[n + 1], KtVector{x + 2.0f, 0.0f, z, 1.0f}, KtVector{x, 0.0f, z + 2.0f, 1.0f},
                   KtVector{x + 2.0f, 0.0f, z + 2.0f, 1.0f});
    }
  }
  _AddGround();
  return 1;
}

void BgModelCollision::_FreeStage() {
  delete[] meshes_;
  delete[] owners_;
  delete[] present_;
  meshes_ = nullptr;
  owners_ = nullptr;
  present_ = nullptr;
  indices_.clear();
  indices_.shrink_to_fit();
  points_.clear();
  points_.shrink_to_fit();
}

int32_t BgModelCollision::BuildStage(const Kt2Model& model) {
  std::vector<BgCollisionPiece> pieces;
  const uint32_t mesh_count = model.GetCollisionMeshCount();
  for (uint32_t m = 0; m < mesh_count; ++m) {
    const Kt2ModelCollisionMesh* mesh = model.GetCollisionMesh(m);
    if (mesh == nullptr) continue;
    for (uint32_t s = 0; s < mesh->GetShapeCount(); ++s) {
      const Kt2ModelMeshShape* shape = mesh->GetShape(s);
      if (shape == nullptr || shape->mesh.index_count <= 0) continue;
      pieces.push_back(
          BgCollisionPiece{mesh, shape->mesh.index_count, shape->mesh.indices, shape->mesh.points, shape->point_count});
    }
  }
  return BuildStagePieces(pieces.data(), uint32_t(pieces.size()));
}

int32_t BgModelCollision::BuildStagePieces(const BgCollisionPiece* pieces, uint32_t piece_count) {
  // The pieces the tree can take: a strip naming a point the piece lacks
  // would send the narrow phase past its points.
  std::vector<uint32_t> kept;
  size_t index_total = 0, point_total = 0;
  for (uint32_t k = 0; k < piece_count; ++k) {
    const BgCollisionPiece& piece = pieces[k];
    if (piece.index_count <= 0) continue;
    KtStripMesh probe;
    const char* reason = "";
    if (!BuildMeshShape(&probe, piece.index_count, piece.indices, piece.points, piece.point_count, &reason)) {
      KtLog(KtLogLevel::kWarning, "stage collision: piece %u of \"%s\" refused (%s)", k, OwnerName(piece.owner),
            reason);
      continue;
    }
    kept.push_back(k);
    index_total += size_t(piece.index_count);
    point_total += piece.point_count;
  }
  const uint32_t total = uint32_t(kept.size());
  if (total == 0) return 0;
  if (tree_.GetRoot() == nullptr) {
    const KtAabb bounds = StageBounds();
    if (tree_.Init(&bounds, kCellsX, kCellsY, kCellsZ, 0, nullptr) == 0) {
      KtLog(KtLogLevel::kError, "stage collision: the tree cannot be set up");
      return 0;
    }
  }
  tree_.RemoveAll();
  _FreeStage();
  meshes_ = new (std::nothrow) KtStripMesh[total];
  owners_ = new (std::nothrow) const Kt2ModelCollisionMesh*[total];
  present_ = new (std::nothrow) uint8_t[total];
  if (meshes_ == nullptr || owners_ == nullptr || present_ == nullptr) {
    _FreeStage();
    KtLog(KtLogLevel::kError, "stage collision: no memory for %u pieces", total);
    return 0;
  }
  count_ = total;
  // One array of each for every piece (the model's points sit unaligned in
  // its data): the records never move once filled.
  indices_.resize(index_total);
  points_.resize(point_total);
  size_t index_at = 0, point_at = 0;
  for (uint32_t i = 0; i < total; ++i) {
    const BgCollisionPiece& piece = pieces[kept[i]];
    uint16_t* indices = &indices_[index_at];
    KtVector* points = point_total != 0 ? &points_[point_at] : nullptr;
    std::memcpy(indices, piece.indices, size_t(piece.index_count) * sizeof(uint16_t));
    if (piece.point_count != 0) std::memcpy(points, piece.points, size_t(piece.point_count) * sizeof(KtVector));
    index_at += size_t(piece.index_count);
    point_at += piece.point_count;
    const char* reason = "";
    BuildMeshShape(&meshes_[i], piece.index_count, indices, points, piece.point_count, &reason);
    owners_[i] = piece.owner;
    present_[i] = 0;
  }
  for (uint32_t k = 0; k < count_; ++k) {
    if (tree_.AddStripMesh(&meshes_[k], CollisionTreeValueOf(owners_[k])) != 0) present_[k] = 1;
  }
  return 1;
}

uint32_t BgModelCollision::OwnerFlags(const Kt2ModelCollisionMesh* owner) {
  return owner != nullptr ? owner->GetFlags() : 0;
}

void BgModelCollision::MakePartName(const char* owner_name, char (&out)[256]) {
  out[0] = '\0';
  if (owner_name == nullptr) return;
  const char* bar = std::strrchr(owner_name, '|');
  const char* start = bar != nullptr ? bar + 1 : owner_name;
  size_t n = 0;
  while (start[n] != '\0' && start[n] != ':' && n < sizeof(out) - 1) ++n;
  std::memcpy(out, start, n);
  out[n] = '\0';
}

int32_t BgModelCollision::EnableParts(const char* name) {
  if (meshes_ == nullptr || name == nullptr) return 0;
  int32_t found = 0;
  char part[256];
  for (uint32_t i = 0; i < count_; ++i) {
    MakePartName(OwnerName(owners_[i]), part);
    if (std::strcmp(part, name) != 0) continue;
    found = 1;
    if (present_[i] == 0 && tree_.AddStripMesh(&meshes_[i], CollisionTreeValueOf(owners_[i])) != 0) present_[i] = 1;
  }
  return found;
}

int32_t BgModelCollision::DisableParts(const char* name) {
  if (meshes_ == nullptr || name == nullptr) return 0;
  int32_t found = 0;
  char part[256];
  for (uint32_t i = 0; i < count_; ++i) {
    MakePartName(OwnerName(owners_[i]), part);
    if (std::strcmp(part, name) != 0) continue;
    found = 1;
    if (present_[i] != 0) {
      tree_.RemoveStripMesh(&meshes_[i]);
      present_[i] = 0;
    }
  }
  return found;
}

int32_t BgModelCollision::SwitchNodeParts(const Kt2ModelSceneTreeNode* const* nodes, int32_t count, int32_t on) {
  if (IsBuilt() == 0 || nodes == nullptr || count <= 0) return 0;
  for (int32_t i = 0; i < count; ++i) {
    const Kt2ModelSceneTreeNode* node = nodes[i];
    const char* name = node != nullptr && node->source != nullptr ? node->source->name : nullptr;
    if (name == nullptr) continue;
    // The node's short name (after its last '|') with "_col".
    const char* bar = std::strrchr(name, '|');
    char part[256];
    std::snprintf(part, sizeof(part), "%s_col", bar != nullptr ? bar + 1 : name);
    if (on != 0) {
      EnableParts(part);
    } else {
      DisableParts(part);
    }
  }
  return 1;
}

void BgModelCollision::Clear() {
  if (tree_.GetRoot() != nullptr) {
    tree_.RemoveAll();
    _AddGround();
  }
  _FreeStage();
}

void BgModelCollision::MakeDebugLines(std::vector<BgCollisionLineVertex>* out, size_t max_vertices) {
  out->clear();
  KtCollisionTreeNode* root = tree_.GetRoot();
  if (root == nullptr) return;
  root->RefitBounds();
  PushCell(out, max_vertices, *root, 0);
  if (out->size() + 2 > max_vertices) {
    KtLog(KtLogLevel::kWarning, "stage collision: the debug view shows only the first %zu lines", max_vertices / 2);
  }
}

// ------------------------------------------------- the stage's object switch

int32_t BgModel::SetObjectCollision(int32_t object_id, int32_t on) {
  if (collision_.IsBuilt() == 0 || collision_job_.IsBusy() || load_state_ != kLoadLoaded || !stage_collision_ ||
      !slots_->IsStageModelReady())
    return 0;
  ObjModelManager* objects = ObjModelManager::Peek();
  const ObjModel* object = objects != nullptr ? objects->FindObject(object_id) : nullptr;
  if (object == nullptr || object->GetBgNodes() == nullptr || object->GetBgNodeCount() == 0) return 0;
  // The characters' feet ask the tree on the window thread: they let go of
  // it (the stage model's step holds its lock while they stand) before the
  // entries change, and take it again after.
  const bool handed = floor_handed_;
  if (handed) stage_model_.SetFloorTree(nullptr);
  const int32_t done = collision_.SwitchNodeParts(object->GetBgNodes(), object->GetBgNodeCount(), on);
  // The debug view shows what the tree holds now.
  if (BgStageModel::IsCollisionShown()) {
    std::vector<BgCollisionLineVertex> lines;
    collision_.MakeDebugLines(&lines, BgModelCollision::kMaxLineVertices);
    stage_model_.SetCollisionLines(std::move(lines));
  }
  if (handed) stage_model_.SetFloorTree(collision_.GetTree().GetRoot());
  return done;
}

// ---------------------------------------------------------------- the job

bool BgModelCollisionJob::Start(BgModelCollision* collision, int32_t mode, const Kt2Model* model) {
  if (IsBusy()) return false;
  // The last run has handed its ticket back before the next push.
  Wait(1);
  collision_ = collision;
  mode_ = mode;
  model_ = model;
  busy_.store(true, std::memory_order_release);
  KtJobPush(this, 0, 0);
  return true;
}

void BgModelCollisionJob::Execute() {
  if (collision_ != nullptr) {
    bool built = true;
    switch (mode_) {
      case 1: built = collision_->BuildGround() != 0; break;
      case 2: built = model_ != nullptr && collision_->BuildStage(*model_) != 0; break;
      case 3: collision_->Clear(); break;
      default: built = false; break;
    }
    if (built && lines_wanted_) {
      std::vector<BgCollisionLineVertex> lines;
      collision_->MakeDebugLines(&lines, BgModelCollision::kMaxLineVertices);
      std::lock_guard<std::mutex> hold(lines_lock_);
      lines_.swap(lines);
      lines_ready_.store(true, std::memory_order_release);
    }
  }
  busy_.store(false, std::memory_order_release);
}

std::vector<BgCollisionLineVertex> BgModelCollisionJob::TakeLines() {
  std::lock_guard<std::mutex> hold(lines_lock_);
  lines_ready_.store(false, std::memory_order_release);
  return std::move(lines_);
}
