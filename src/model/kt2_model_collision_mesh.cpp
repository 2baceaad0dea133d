#include "model/kt2_model_collision_mesh.h"

#include <algorithm>
#include <new>

#include "collision/world/tree_ray_cast.h"
#include "kernel/log.h"
#include "resource/model_data.h"
#include "resource/resource_item.h"

bool BuildMeshShape(Kt2ModelMeshShape* out, const CollisionMeshRecord& record, const char** reason) {
  out->point_count = record.point_count;
  return BuildMeshShape(&out->mesh, int32_t(record.index_count), record.indices, record.points, record.point_count,
                        reason);
}

int32_t Kt2ModelCollisionMesh::CastRay(const KtRay& ray, float* t) {
  float best = 3.4028235e38f;
  int32_t hit = 0;
  for (uint32_t i = 0; i < root_count_; ++i) {
    float d;
    if (RayCastTree(ray, &cells_[roots_[i]], &d, nullptr, nullptr, nullptr) && d < best) {
      best = d;
      hit = 1;
    }
  }
  if (hit != 0) *t = best;
  return hit;
}

void Kt2ModelCollisionMesh::_Free() {
  // Cells hung under cells of others (a volume tree's) are taken off first.
  for (uint32_t i = 0; i < cell_count_; ++i) {
    KtCollisionTreeNode* parent = cells_[i].parent;
    if (parent != nullptr && (parent < cells_ || parent >= cells_ + cell_count_)) {
      parent->RemoveEntry(&cells_[i]);
    }
  }
  delete[] cells_;
  delete[] shapes_;
  delete[] roots_;
  cells_ = nullptr;
  shapes_ = nullptr;
  roots_ = nullptr;
  cell_count_ = shape_count_ = root_count_ = 0;
}

void Kt2ModelCollisionMesh::SetUp(const Kt2ResourceItem* resource, const Kt2ResourceItem*) {
  _Free();
  if (resource == nullptr || resource->GetTypeId() != kKt2TypeCollisionMesh) return;
  const auto* data = static_cast<const Kt2ModelCollisionMeshData*>(resource);
  const uint32_t count = data->GetShapeCount();
  if (count == 0) return;
  // A slot per entry that has a mesh: the slots are filled entry by entry.
  uint32_t with_mesh = 0;
  for (uint32_t i = 0; i < count; ++i) with_mesh += data->GetShape(i)->mesh != nullptr ? 1 : 0;
  cells_ = new (std::nothrow) KtCollisionTreeNode[count];
  shapes_ = with_mesh != 0 ? new (std::nothrow) Kt2ModelMeshShape[with_mesh] : nullptr;
  KtCollisionTreeNode** stack = new (std::nothrow) KtCollisionTreeNode*[count]();
  if (cells_ == nullptr || (with_mesh != 0 && shapes_ == nullptr) || stack == nullptr) {
    KtLog(KtLogLevel::kError, "model: no memory for collision mesh \"%s\"", resource->GetName());
    delete[] stack;
    _Free();
    return;
  }
  cell_count_ = count;
  int32_t depth = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const CollisionMeshShape* entry = data->GetShape(i);
    KtCollisionTreeNode& cell = cells_[i];
    // The cell's bounds come from its mesh and its child cells at the first
    // refit (the entry's own box only bounded those).
    cell.Initialize();
    if (entry->mesh != nullptr && shape_count_ < with_mesh) {
      const char* reason = "";
      Kt2ModelMeshShape& shape = shapes_[shape_count_];
      if (BuildMeshShape(&shape, *entry->mesh, &reason)) {
        cell.user = CollisionTreeValueOf(this);
        cell.AppendStripMesh(&shape.mesh, 0);
        ++shape_count_;
      } else {
        KtLog(KtLogLevel::kWarning, "model: collision mesh \"%s\": entry %u left without its mesh (%s)",
              resource->GetName(), i, reason);
      }
    }
    if (depth > 0 && depth <= int32_t(i) && stack[depth - 1] != nullptr) {
      if (!stack[depth - 1]->AttachChild(&cell, 0)) {
        KtLog(KtLogLevel::kWarning, "model: collision mesh \"%s\": a cell has 16 entries already; entry %u left out",
              resource->GetName(), i);
      }
    }
    if (depth >= 0 && depth < int32_t(count)) stack[depth] = &cell;
    depth -= entry->depth_step;
    if (depth < 0 || depth >= int32_t(count)) depth = 0;
  }
  delete[] stack;
  // What the ray casts start from: the cells no cell of ours took.
  roots_ = new (std::nothrow) uint32_t[count];
  if (roots_ == nullptr) {
    KtLog(KtLogLevel::kError, "model: no memory for collision mesh \"%s\"", resource->GetName());
    _Free();
    return;
  }
  for (uint32_t i = 0; i < count; ++i) {
    if (cells_[i].parent == nullptr) roots_[root_count_++] = i;
  }
}
