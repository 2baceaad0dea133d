#pragma once
// Op::ModelProjectionMap: a texture projected onto the game model in a pass
// of its own (draw slot 8: each material's "(ProjectionMap)" copy, mask set 1,
// the projection-map node filter). The texture is read through the texture
// matrix in texture slot 0, faded by "_kt_alpha" and cut at "alpha_test"; per
// node the draw hooks give the world-view-projection and the copy's own
// first texture (slot 1).
#include <cstdint>

#include "kernel/engine_math.h"
#include "model_components/model_outline.h"

struct KtEnv;

namespace Op {

class ModelProjectionMap : public ModelPassComponent {
 public:
  explicit ModelProjectionMap(Model* model);

  // Nothing unless enabled with a texture set (or when the slot is refused).
  void DrawPass(KtEnv* env, const KtMatrix* world);
  void BeginPass(ModelDrawParams* params);
  void EndPass();
  ModelMaterial* PrepareMaterial(ModelMaterial* material, const ModelNodeRecord* node, const ModelShader* shaders);
  // "_kt_world_view_projection_matrix" := node x the env's view-projection
  // (the view-projection alone without a node), written only when it changes.
  void SetNodeMatrix(KtEnv* env, const KtMatrix* node) const;
  // A projection-map copy with textures binds its first one to slot 1.
  void BindTexture(KtEnv* env, const ModelMaterial& material) const;
  // The pass flag of a draw block (0x400) on or off.
  static void SetPassFlag(ModelDrawParams* params, bool on);

  int32_t enabled = 0;
  int32_t drawing = 0;
  KtMatrix matrix;
  KtMatrix texture_matrix;
  float alpha = 1.0f;
  float alpha_test = 0.5f;
  const void* texture = nullptr;  // the projected texture's block
  int32_t address = 0;
  int32_t filter = 1;
};

}  // namespace Op
