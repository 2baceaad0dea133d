#pragma once
// The mesh and material items as the scene trees see them. A mesh (type 12)
// names its vertex buffer, material and mask group; the scene tree hands it
// its node's world matrix and asks for its box, its group and whether it is
// skinned. How a mesh is drawn is the model's mesh drawer's business
// (kt2_model_node_drawer.h); these classes keep only what the tree walks
// need, so the drawing side can grow on them without changing this header.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "collision/tests/shape_records.h"
#include "kernel/engine_math.h"
#include "model/kt2_model_item.h"
#include "model/kt2_model_material.h"

class Kt2ModelMaterial;
class Kt2ModelVertexBuffer;
struct Kt2ModelSceneTreeNode;

// Type 12.
class Kt2ModelMesh : public Kt2ModelItem {
 public:
  void SetUp(const Kt2ResourceItem* resource, const Kt2ResourceItem* previous) override;
  // The rebuild step (the skinning buffers on the drawing side): works out
  // whether the mesh is skinned from its vertex buffer's elements.
  virtual void Finish(int32_t skinning_rebuild);

  // The per-pass slot table size the model gives every mesh it makes.
  void SetSlotCount(uint32_t count) { slot_count_ = count; }
  uint32_t GetSlotCount() const { return slot_count_; }

  // The mask group registered with the model's scene (-1 before set-up).
  int32_t GetGroup() const { return group_; }
  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool IsSkinned() const { return skinned_; }
  bool IsDoubleSided() const { return double_sided_; }
  Kt2ModelVertexBuffer* GetVertexBuffer() const { return vertex_buffer_; }
  Kt2ModelMaterial* GetMaterial() const { return material_; }

  // The scene-tree node that carries the mesh (null when none does).
  const Kt2ModelSceneTreeNode* GetNode() const { return node_; }
  void SetNode(const Kt2ModelSceneTreeNode* node) { node_ = node; }

  // The node's world matrix, as the scene tree hands it over.
  void TakeWorldMatrix(const KtMatrix& world) { world_ = world; }
  const KtMatrix& GetWorldMatrix() const { return world_; }
  // The vertex buffer's box moved by the world matrix; false (box untouched)
  // when the buffer has no block yet.
  bool GetWorldBox(KtObb* out) const;

  // Where the mesh drawer that drew the mesh last found it in its table: a
  // guess the drawer checks before it uses it, so any value is safe.
  size_t GetDrawerHint() const { return drawer_hint_.load(std::memory_order_relaxed); }
  void SetDrawerHint(size_t hint) const { drawer_hint_.store(hint, std::memory_order_relaxed); }

 private:
  Kt2ModelVertexBuffer* vertex_buffer_ = nullptr;
  Kt2ModelMaterial* material_ = nullptr;
  const Kt2ModelSceneTreeNode* node_ = nullptr;
  KtMatrix world_ = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  uint32_t slot_count_ = 0;
  int32_t group_ = -1;
  bool enabled_ = true;
  bool skinned_ = false;
  bool double_sided_ = false;
  mutable std::atomic<size_t> drawer_hint_{0};
};
