#pragma once
// Op::ModelShadowDepth: the game model drawn into the shadow server's cascades,
// depth alone. It draws draw slot 1 (each material's "(ShadowDepth)" copy)
// over the casting nodes only (the shadow-depth node filter), and it is the
// model's Op::ShadowCaster: the server lists it while some node casts
// (`has_casters`, set when the components are set up) and draws it once per
// cascade with the cascade's light as the env's camera.
//
// A copy without a depth shader of the model's shader files keeps its
// material's shaders, so the mesh's vertex declaration is made for them; its
// draws then take the built-in shadow depth vertex shader (the position read
// from the same place) and no pixel shader.
#include <cstdint>

#include "model_components/model_outline.h"
#include "model_components/shadow_server.h"

struct KtEnv;

namespace Op {

class ModelShadowDepth : public ModelPassComponent, public ShadowCaster {
 public:
  explicit ModelShadowDepth(Model* model) : ModelPassComponent(model, kComponentShadowDepth) {}

  void BeginPass(KtEnv* env, ModelDrawParams* params);
  void EndPass(KtEnv* env);
  ModelMaterial* PrepareMaterial(ModelMaterial* material, const ModelNodeRecord* node, const ModelShader* shaders);
  // Both mask sets into the env's current targets; `params` null: a block of
  // its own. Nothing without an env or when the slot is refused.
  void DrawPass(KtEnv* env, const KtMatrix* world, ModelDrawParams* params);

  // Op::ShadowCaster.
  int32_t HasCasters(int32_t, int32_t) override { return has_casters; }
  void DrawShadowDepth(const KtFrustum& planes, int32_t cull_view, int32_t parameter) override;

  // Whether a draw of this copy takes the built-in depth shader (the copy
  // still holds its material's shaders).
  static bool UsesBuiltinDepthShader(const ModelMaterial& copy);

  int32_t drawing = 0;
  int32_t has_casters = 0;
};

}  // namespace Op
