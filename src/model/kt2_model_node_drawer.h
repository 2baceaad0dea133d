#pragma once
// What a scene-tree draw hands to the drawing side: for every node that
// passes the draw and cull tests, each of its meshes that is enabled and whose
// mask group is on, with the node's three matrices and the tree's draw record.
// The model holds one drawer (a do-nothing one until the drawing side sets
// its own); with draws through jobs it is called on the draw workers, several
// trees at once, so a drawer keeps no unlocked state of its own between calls.
#include <cstdint>

#include "kernel/engine_math.h"

class KtEnv;
class Kt2ModelMesh;
class Kt2ModelSceneTree;
struct Kt2ModelSceneTreeNode;

// Built per tree and draw call (copied into the job when drawing through jobs).
struct Kt2ModelSceneTreeDrawRecord {
  enum : uint32_t { kIgnoreVisibility = 1, kCulling = 2, kSortKeyFromScene = 4 };
  const KtMatrix* extra_matrix;  // multiplied after each node's world matrix; null for none
  const uint8_t* user_data;      // handed to the meshes as it is
  int32_t user_data_size;
  int32_t mask_set;
  uint32_t mask_word;
  uint32_t node_filter;
  uint32_t flags;
  uint32_t cull_face;  // the model's face-culling mode
  uint32_t cull_mode;
  uint32_t cull_view;
  const struct KtFrustum* plane_data;  // the scene's user pointer 0 (cull mode 2)
  const KtMatrix* view_adjust;         // the scene's user pointer 1 (cull mode 1)
  uint32_t draw_slot;
  uint32_t index_level;
  float depth_value;  // the sort key, or a bias on each mesh's depth
  uint32_t constant_slots[3];  // world, world x view, world x view x projection; 0 = not set
  uint32_t model_words[2];     // the model's fifth and sixth draw words
};

struct Kt2ModelDrawMatrices {
  KtMatrix world;
  KtMatrix world_view;
  KtMatrix world_view_projection;
};

class Kt2IModelMeshDrawer {
 public:
  virtual ~Kt2IModelMeshDrawer() = default;
  // `env` is the drawing thread's environment (null when it has none).
  virtual void DrawMesh(KtEnv* env, Kt2ModelMesh* mesh, const Kt2ModelSceneTree& tree,
                        const Kt2ModelSceneTreeNode& node, const Kt2ModelDrawMatrices& matrices,
                        const Kt2ModelSceneTreeDrawRecord& record) {
    (void)env, (void)mesh, (void)tree, (void)node, (void)matrices, (void)record;
  }
  // The model is going: whatever the drawer made for its meshes goes too.
  virtual void ForgetModel(const class Kt2Model& model) { (void)model; }
  // A skinned mesh's bone matrices (row vectors, one per bone name of its
  // vertex buffer) for its draws from now on; the model hands them over once
  // a frame, after its skeleton and cloth (Kt2Model::FinishSkinning).
  virtual void SetBoneMatrices(const Kt2ModelMesh* mesh, const KtMatrix* matrices, uint32_t count) {
    (void)mesh, (void)matrices, (void)count;
  }
};

// The drawer a model has until one is set.
Kt2IModelMeshDrawer& Kt2GetNullMeshDrawer();
