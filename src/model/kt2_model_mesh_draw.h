#pragma once
// The drawing side's mesh drawer: a mesh handed over by a scene-tree draw is
// recorded as one draw command into the current pass node, with its
// material applied for the draw's mask set, its vertex buffer's streams and
// layout, and the first index list of its buffer. Set it on a model with
// Kt2Model::SetMeshDrawer; one drawer serves any number of models and draw
// workers (the layouts it makes are shared under a lock).
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "model/kt2_model_node_drawer.h"

class Kt2VertexBuffer;
class Kt2VertexDeclaration;

class Kt2ModelMeshDraw : public Kt2IModelMeshDrawer {
 public:
  Kt2ModelMeshDraw();
  ~Kt2ModelMeshDraw() override;
  void DrawMesh(KtEnv* env, Kt2ModelMesh* mesh, const Kt2ModelSceneTree& tree, const Kt2ModelSceneTreeNode& node,
                const Kt2ModelDrawMatrices& matrices, const Kt2ModelSceneTreeDrawRecord& record) override;
  // Draw commands recorded so far (meshes without a buffer block, a layout
  // or shaders for the mask set record none).
  uint32_t GetDrawCount() const { return draw_count_.load(std::memory_order_relaxed); }

 private:
  const Kt2VertexDeclaration* _Declaration(const Kt2VertexBuffer* buffer);

  std::mutex mutex_;
  std::map<const Kt2VertexBuffer*, std::unique_ptr<Kt2VertexDeclaration>> declarations_;
  std::atomic<uint32_t> draw_count_{0};
};
