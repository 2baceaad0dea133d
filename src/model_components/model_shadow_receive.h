#pragma once
// Op::ModelShadowReceive: the shadow-receiving side of a game model's colour
// pass. Per node the draw hooks call SetNodeConstants: the receiver's matrices
// of the shadow server's cascades and the model's shadow colour.
#include <cstdint>

#include "kernel/engine_math.h"
#include "model_components/model_abstract.h"

struct KtEnv;

namespace Op {

class Model;
class ModelMaterial;
class ModelShader;
struct ModelNodeRecord;

class ModelShadowReceive {
 public:
  ModelShadowReceive() = default;
  ModelShadowReceive(const ModelShadowReceive&) = delete;
  ModelShadowReceive& operator=(const ModelShadowReceive&) = delete;

  int32_t IsEnabled() const { return enabled_; }
  void SetEnabled(int32_t on) { enabled_ = on; }
  // Packed: red in the low byte, alpha in the high one (black, alpha 1).
  uint32_t GetShadowColor() const { return shadow_color_; }
  void SetShadowColor(uint32_t packed) { shadow_color_ = packed; }

  // Nothing for a node that receives no shadow. Otherwise each cascade's
  // matrix (`light_matrices`: the draw block's two, cascade i's in i) times
  // `parent`, the one cascade of single-map mode or of a one-cascade server
  // serving as both; then "shadowColor", also without a shadow server.
  void SetNodeConstants(KtEnv& env, const ModelNodeRecord& node, const KtMatrix light_matrices[2],
                        const KtMatrix* parent) const;

  // The shadow copy a receiving node's material draws with in the colour
  // pass: made once per material ("<name>(Shadow)", marked as shadow copy,
  // a shadow copy being its own), put in entry 0 of the material's draw-slot
  // table, with the shader files' receiving shaders (the material's shader
  // pair 6, or what the files' aliases name for it) in both mask sets when
  // the files have them. Null (nothing changed) while disabled, for a node
  // that receives nothing, or when no copy could be made.
  ModelMaterial* PrepareMaterial(Model& model, ModelMaterial* material, const ModelNodeRecord* node,
                                 const ModelShader* shaders);

 private:
  int32_t enabled_ = 1;
  uint32_t shadow_color_ = 0xFF000000u;
};

// The shadow server's cascades as the draw block's light matrices: each
// cascade's light view-projection (one in single-map mode), read from the
// server of the moment; none while there is no server.
class ShadowServerCascades final : public ShadowCascadeSource {
 public:
  uint32_t GetCascadeCount() const override;
  void GetLightMatrix(uint32_t i, KtMatrix* out) const override;
  static const ShadowServerCascades& Get();
};

}  // namespace Op
