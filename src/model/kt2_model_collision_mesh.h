#pragma once
// Kt2ModelCollisionMesh (resource type 17): a collision-mesh data item as a
// small tree of collision cells, one per data entry, linked by the entries'
// depth steps; an entry with a mesh record gets a mesh-shape entry whose
// shape holds the record's strip indices, points and bounds. A volume tree
// hangs the first cell under its own cell of the same name.
#include <cstdint>

#include "collision/tests/ray_casts.h"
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

// False (with the reason) for a record whose indices name points it does not
// have; the bounds of the indexed points, each extent at least 2^-16.
bool BuildMeshShape(Kt2ModelMeshShape* out, const CollisionMeshRecord& record, const char** reason);

// The nearest hit of a ray on the shape's strip triangles (either face; t in
// units of the ray's direction); 0 when it misses or hits no nearer than
// `nearer_than`. Degenerate triangles are passed over.
int32_t RayCastMeshShape(const KtRay& ray, const Kt2ModelMeshShape& shape, float nearer_than, float* t);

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
  // The nearest hit of the ray (in the mesh's space) on any of its shapes.
  int32_t CastRay(const KtRay& ray, float* t) const;
  // The scene-tree node that carries it (set by the tree, cleared when the tree is set up again).
  const void* GetNodeReference() const { return node_; }
  void SetNodeReference(const void* node) { node_ = node; }

 private:
  void _Free();

  KtCollisionTreeNode* cells_ = nullptr;
  uint32_t cell_count_ = 0;
  Kt2ModelMeshShape* shapes_ = nullptr;
  uint32_t shape_count_ = 0;
  const void* node_ = nullptr;
};
