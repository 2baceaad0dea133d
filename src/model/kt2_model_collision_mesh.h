#pragma once
// Kt2ModelCollisionMesh (resource type 17): a collision-mesh data item as a
// small tree of collision cells, one per data entry, linked by the entries'
// depth steps; an entry with a mesh record gets a mesh-shape entry whose
// shape holds the record's strip indices, points and bounds. A volume tree
// hangs the first cell under its own cell of the same name.
#include <cstdint>

#include "collision/tests/shape_records.h"
#include "collision/world/collision_tree_node.h"
#include "kernel/engine_math.h"
#include "model/kt2_model_item.h"

struct CollisionMeshRecord;

// A strip mesh over a point array (0xFFFF restarts a strip), headed by the
// bounds of its indexed points, and how many points the array holds. The
// points sit unaligned inside the data block: read them by copying.
struct Kt2ModelMeshShape {
  KtStripMesh mesh;
  uint32_t point_count;
};

// BuildMeshShape (collision/tests/shape_records.h) over a data record, with
// its point count.
bool BuildMeshShape(Kt2ModelMeshShape* out, const CollisionMeshRecord& record, const char** reason);

class Kt2ModelCollisionMesh : public Kt2ModelItem {
 public:
  Kt2ModelCollisionMesh() = default;
  ~Kt2ModelCollisionMesh() override { _Free(); }
  void SetUp(const Kt2ResourceItem* resource, const Kt2ResourceItem* previous) override;
  KtCollisionTreeNode* GetFirstCell() { return cell_count_ != 0 ? &cells_[0] : nullptr; }
  uint32_t GetCellCount() const { return cell_count_; }
  KtCollisionTreeNode* GetCell(uint32_t index) { return index < cell_count_ ? &cells_[index] : nullptr; }
  uint32_t GetShapeCount() const { return shape_count_; }
  const Kt2ModelMeshShape* GetShape(uint32_t index) const { return index < shape_count_ ? &shapes_[index] : nullptr; }
  // The cells no other cell of this mesh holds (the first one even when a
  // volume tree holds it): every shape lies below one of them.
  uint32_t GetRootCellCount() const { return root_count_; }
  KtCollisionTreeNode* GetRootCell(uint32_t index) { return index < root_count_ ? &cells_[roots_[index]] : nullptr; }
  // The nearest hit of the ray (in the mesh's space, a unit direction) on any
  // of its shapes, through the cells (RayCastTree: they are refitted).
  int32_t CastRay(const KtRay& ray, float* t);
  // The flags word the stage's queries read (its surface kind): 0 for the
  // engine's item; the game's collision mesh reads it from its data.
  virtual uint32_t GetFlags() const { return 0; }
  // The scene-tree node that carries it (set by the tree, cleared when the tree is set up again).
  const void* GetNodeReference() const { return node_; }
  void SetNodeReference(const void* node) { node_ = node; }

 private:
  void _Free();

  KtCollisionTreeNode* cells_ = nullptr;
  uint32_t cell_count_ = 0;
  Kt2ModelMeshShape* shapes_ = nullptr;
  uint32_t shape_count_ = 0;
  uint32_t* roots_ = nullptr;
  uint32_t root_count_ = 0;
  const void* node_ = nullptr;
};
