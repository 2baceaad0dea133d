#pragma once
// The drawing side's mesh drawer: a mesh handed over by a scene-tree draw is
// recorded as one draw command into the current pass node, with its
// material applied for the draw's mask set, the vertex declaration that
// feeds that material's vertex shader (the model declaration manager's,
// shared by every mesh with the same layout), the vertex streams the
// declaration reads and the index list of the draw's index level. A skinned
// mesh is drawn from the vertex buffer its compute skinning writes: the
// command runs the skinning, then the draw.
//
// Set it on a model with Kt2Model::SetMeshDrawer; one drawer serves any
// number of models and draw workers (what it makes per mesh is kept under a
// lock). A model that goes tells its drawer (ForgetModel).
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "model/kt2_model_node_drawer.h"

class Kt2Model;
class Kt2ResourceItem;
class Kt2VertexBuffer;
class Kt2VertexDeclaration;
class Kt2ModelMeshSkinning;
class Kt2ModelMaterial;

class Kt2ModelMeshDraw : public Kt2IModelMeshDrawer {
 public:
  Kt2ModelMeshDraw();
  ~Kt2ModelMeshDraw() override;
  void DrawMesh(KtEnv* env, Kt2ModelMesh* mesh, const Kt2ModelSceneTree& tree, const Kt2ModelSceneTreeNode& node,
                const Kt2ModelDrawMatrices& matrices, const Kt2ModelSceneTreeDrawRecord& record) override;
  void ForgetModel(const Kt2Model& model) override;

  // The bone matrices (row-vector, one per bone name of the mesh's vertex
  // buffer) a skinned mesh is drawn with from the next draw on; identity
  // until set. Extra matrices are ignored, missing ones stay identity.
  void SetBoneMatrices(const Kt2ModelMesh* mesh, const KtMatrix* matrices, uint32_t count) override;

  // Draw commands recorded so far (meshes without a buffer block, a layout
  // or shaders for the mask set record none).
  uint32_t GetDrawCount() const { return draw_count_.load(std::memory_order_relaxed); }
  // Skinned meshes drawn through their skinning so far.
  uint32_t GetSkinnedDrawCount() const { return skinned_count_.load(std::memory_order_relaxed); }

  // The index level a draw uses: the one asked for, the buffer's last when
  // it asks past it; 0 for a buffer without index lists.
  static uint32_t PickIndexLevel(const Kt2VertexBuffer& buffer, uint32_t level);
  // A skinned buffer's influences per vertex (the blend weights' components,
  // 1-4); 0 for a buffer without blend weights.
  static uint32_t InfluenceCount(const Kt2VertexBuffer& buffer);

 protected:
  // The material a draw uses: the mesh's own in slot 0 and none in the
  // others; a drawer that fills the other slots says which copy they draw.
  virtual Kt2ModelMaterial* PickMaterial(Kt2ModelMesh* mesh, const Kt2ModelSceneTreeDrawRecord& record);
  // The shaders the draw's vertex layout is made for: the material's, which
  // `vs` and `ps` hold; a drawer that swaps in its own in PrepareDraw names
  // them here, so that the layout feeds its shader's inputs.
  virtual void PickShaders(const Kt2ResourceItem** vs, const Kt2ResourceItem** ps) { (void)vs, (void)ps; }
  // Called with the material applied, before the command is recorded (the
  // draw's own state pushed): false skips the mesh.
  virtual bool PrepareDraw(KtEnv* env, Kt2ModelMesh* mesh, Kt2ModelMaterial* material, const Kt2ModelSceneTreeNode& node,
                           const Kt2ModelDrawMatrices& matrices, const Kt2ModelSceneTreeDrawRecord& record) {
    (void)env, (void)mesh, (void)material, (void)node, (void)matrices, (void)record;
    return true;
  }

 private:
  struct Declaration;
  struct MeshData;
  MeshData& _Slot(const Kt2ModelMesh* mesh);  // made on first use
  MeshData* _Data(Kt2ModelMesh* mesh, const Kt2VertexBuffer* buffer);
  const Declaration* _Declaration(MeshData& data, Kt2ModelMesh* mesh, const Kt2VertexBuffer* buffer,
                                  const void* vs, const void* ps);
  void _MakeSkinning(MeshData& data, Kt2ModelMesh* mesh, const Kt2VertexBuffer* buffer);
  void _Drop(MeshData& data);

  std::mutex mutex_;
  std::vector<std::pair<const Kt2ModelMesh*, std::unique_ptr<MeshData>>> meshes_;  // sorted by mesh
  // Skinning of meshes that went: a frame still being played may run it.
  std::vector<std::unique_ptr<Kt2ModelMeshSkinning>> retired_;
  std::vector<std::unique_ptr<Kt2VertexBuffer>> retired_buffers_;
  std::atomic<uint32_t> draw_count_{0};
  std::atomic<uint32_t> skinned_count_{0};
};
