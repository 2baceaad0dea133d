#pragma once
// The game model's draw hooks: what each mesh draw of an Op::Model sets on
// the drawing thread's environment from its material and its node's game
// record (toon and rim constants, adjustment colours, UV offsets, the node's
// up direction, blend presets, stencil, depth-write rule, the pass's own
// constants), and the mesh drawer that runs them: the engine's drawer, with
// the material of each draw taken from the draw slot the pass selected (the
// pass's copy of the mesh's material).
#include <cstdint>

#include <atomic>

#include "model/kt2_model_mesh_draw.h"

class KtEnv;

namespace Op {

class Model;
class ModelMaterial;
struct ModelDrawParams;
struct ModelNodeRecord;

// One row of the blend presets (group x 3 + the node's blend mode).
struct ModelBlendPreset {
  float factors[4];
  int32_t enable;
  int32_t source;
  int32_t destination;
  int32_t source_alpha;
  int32_t destination_alpha;
  int32_t op;
  int32_t alpha_op;
};
// The row, or null for a group or a blend mode outside 0-2.
const ModelBlendPreset* GetBlendPreset(int32_t group, int32_t blend_mode);
// Sets the row's blend on target 0; false (logged, nothing set) for a row
// that does not exist: a stored blend mode outside 0-2 is refused rather
// than read past the table.
bool ApplyBlendPreset(KtEnv* env, int32_t group, int32_t blend_mode);

class ModelMeshDrawer : public Kt2ModelMeshDraw {
 public:
  explicit ModelMeshDrawer(Model* model) : model_(model) {}
  // Draws counted per pass kind (the draw-parameter block's), for the tools and tests.
  uint32_t GetPassDrawCount(int32_t kind) const {
    return kind >= 0 && kind < 16 ? pass_draws_[kind].load(std::memory_order_relaxed) : 0;
  }

  // The hooks, public for the tests: the material part, then the mesh part.
  void ApplyMaterialHook(KtEnv* env, const ModelMaterial& material, const ModelDrawParams& params, int32_t mask_set);
  bool ApplyMeshHook(KtEnv* env, const ModelMaterial& material, const ModelNodeRecord* node,
                     const Kt2ModelDrawMatrices& matrices, const ModelDrawParams& params, int32_t mask_set);

 protected:
  Kt2ModelMaterial* PickMaterial(Kt2ModelMesh* mesh, const Kt2ModelSceneTreeDrawRecord& record) override;
  bool PrepareDraw(KtEnv* env, Kt2ModelMesh* mesh, Kt2ModelMaterial* material, const Kt2ModelSceneTreeNode& node,
                   const Kt2ModelDrawMatrices& matrices, const Kt2ModelSceneTreeDrawRecord& record) override;

 private:
  Model* model_;
  std::atomic<uint32_t> pass_draws_[16] = {};
};

}  // namespace Op
