#pragma once
// The game model's extra passes that draw it once more with a per-material
// copy carrying the pass's shaders: the outline (Op::ModelEdge, an inverted
// hull whose colour and width follow the camera distance), the silhouette
// through the stencil buffer, the concentration view's highlight, the bloom
// contribution, the ambient-occlusion colour; and the hemisphere light's two
// colours (Op::ModelHsl). Op::MakeComponentCopy makes the copies of every
// pass (which shaders, which flags, by component index).
#include <cstdint>

#include "kernel/engine_math.h"
#include "model_components/model_abstract.h"

class KtEnv;
class Kt2ModelMesh;

namespace Op {

class Model;
class ModelShader;
struct ModelNodeRecord;
struct ModelSilhouetteNode;

// Component indices: the draw slot each pass's copies go to.
enum : uint32_t {
  kComponentShadowDepth = 1,
  kComponentEdge = 2,
  kComponentAoColor = 3,
  kComponentSilhouette = 4,
  kComponentOffscreen = 5,
  kComponentConcentration = 6,
  kComponentBloom = 7,
  kComponentProjectionMap = 8,
  kComponentAbilityEffect = 9,
};

// Material flags the copies carry.
enum : uint32_t {
  kCopyShadowDepth = 0x100000,
  kCopySilhouette = 0x400000,
  kCopyOffscreen = 0x800000,
  kCopyConcentrationNoLight = 0x1000000,
  kCopyConcentration = 0x2000010,
  kCopyBloomFlag = 0x4000000,
  kCopyBloom = 0x8000000,
  kCopyProjectionMap = 0x20000000,
};

// Makes (once) component k's copy of `material` and registers it; the copy,
// or null when none could be made or k has no copy. `bloom_value` is the
// node's "bloom" record value (the bloom copy's kind).
ModelMaterial* MakeComponentCopy(Model& model, uint32_t k, ModelMaterial* material, const ModelNodeRecord* node,
                                 const ModelShader* shaders);
// The copy's name: the format with the source's name ("(unattached)" for
// none) cut to the buffer; the text written.
const char* ComponentCopyName(uint32_t k, const ModelMaterial& source, char* buffer, uint32_t size);

// Base of the passes that select a draw slot: component index + group offset,
// refused (logged once, nothing drawn) at or past the model's slot count.
class ModelPassComponent {
 public:
  ModelPassComponent(Model* model, uint32_t index) : model_(model), index_(index) {}
  virtual ~ModelPassComponent() = default;
  ModelPassComponent(const ModelPassComponent&) = delete;
  ModelPassComponent& operator=(const ModelPassComponent&) = delete;
  uint32_t GetIndex() const { return index_; }
  int32_t GetGroupOffset() const { return group_offset_; }
  void SetGroupOffset(int32_t offset) { group_offset_ = offset; }
  // False (and the slot unchanged) when index + offset is outside the model's slots.
  bool SelectDrawSlot();

 protected:
  Model* model_;
  uint32_t index_;
  int32_t group_offset_ = 0;
  bool slot_refusal_logged_ = false;
};

struct ModelEdgeKey {
  float distance;
  uint32_t colour;  // packed RGBA, bytes r, g, b, a in memory
  float width;
};

class ModelEdge : public ModelPassComponent {
 public:
  explicit ModelEdge(Model* model);
  void BeginPass(KtEnv* env, ModelDrawParams* params);
  void EndPass(KtEnv* env);
  ModelMaterial* PrepareMaterial(ModelMaterial* material, const ModelNodeRecord* node, const ModelShader* shaders);
  void SetDistanceConstants(KtEnv* env, const KtVector& position, const KtVector& camera, float field_of_view) const;
  static float GetScreenDistance(const KtVector& p, const KtVector& q, float field_of_view, bool scaled);
  // The curve at x: false (nothing written) when the keys are not ascending.
  bool Evaluate(float x, uint32_t* colour, float* width) const;
  void DrawPass(KtEnv* env, const KtMatrix* world, ModelDrawParams* params);
  void ResetToDefaults();

  int32_t active = 0;
  int32_t distance_mode = 1;
  uint32_t fixed_colour = 0xFF141414;
  float fixed_width = 0.002f;
  ModelEdgeKey keys[3] = {{0.1f, 0xFF141414, 0.0006f}, {4.0f, 0xFF141414, 0.004f}, {7.0f, 0xFF141414, 0.0f}};
};

class ModelSilhouette : public ModelPassComponent {
 public:
  explicit ModelSilhouette(Model* model) : ModelPassComponent(model, kComponentSilhouette) {}
  bool BeginPass(ModelDrawParams* params);
  void EndPass();
  ModelMaterial* PrepareMaterial(ModelMaterial* material, const ModelNodeRecord* node, const ModelShader* shaders);
  void DrawPass(KtEnv* env, const KtMatrix* world, ModelDrawParams* params);
  void SetColorConstant(KtEnv* env) const;
  // Only for kind 1: the colour with the silhouette node's value as alpha.
  void SetGroupColorConstant(KtEnv* env, int32_t kind, const ModelSilhouetteNode* node, int32_t group) const;
  // Per mask mode (0, 1): non-zero when the silhouette replaces the model.
  int32_t visible[2] = {0, 0};
  int32_t mode = 0;
  float colour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

class ModelConcentration : public ModelPassComponent {
 public:
  explicit ModelConcentration(Model* model) : ModelPassComponent(model, kComponentConcentration) {}
  ModelMaterial* PrepareMaterial(ModelMaterial* material, const ModelNodeRecord* node, const ModelShader* shaders);
  void DrawPass(KtEnv* env, const KtMatrix* world);
  void SetConstants(KtEnv* env) const;
  void BindTexture(KtEnv* env, const ModelMaterial& material) const;
  int32_t active = 0;
  int32_t drawing = 0;
  int32_t additive = 1;
  int32_t light_free = 0;
  float colour[4] = {1.0f, 0.9f, 0.4f, 1.0f};
  float anime_line_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float start_line_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float anime_count = 0.0f;
  float start_count = 0.0f;
};

class ModelBloomNdr : public ModelPassComponent {
 public:
  explicit ModelBloomNdr(Model* model) : ModelPassComponent(model, kComponentBloom) {}
  ModelMaterial* PrepareMaterial(ModelMaterial* material, const ModelNodeRecord* node, const ModelShader* shaders);
  void DrawPass(KtEnv* env, const KtMatrix* world);
  void BindTexture(KtEnv* env, const ModelMaterial& material) const;
  int32_t drawing = 0;
  float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

class ModelAOColor : public ModelPassComponent {
 public:
  explicit ModelAOColor(Model* model) : ModelPassComponent(model, kComponentAoColor) {}
  ModelMaterial* PrepareMaterial(ModelMaterial* material, const ModelNodeRecord* node, const ModelShader* shaders);
  bool BeginPass(KtEnv* env, ModelDrawParams* params);
  void DrawPass(KtEnv* env, const KtMatrix* world, ModelDrawParams* params);
  int32_t used = 0;
  float colour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

class ModelHsl {
 public:
  virtual ~ModelHsl() = default;
  void SetUp(const Kt2Model& model);
  void SetConstants(KtEnv* env) const;
  int32_t needed = 0;
  int32_t enabled = 1;
  float sky[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float ground[4] = {0.3f, 0.3f, 0.3f, 1.0f};
  float intensity = 1.0f;
};

}  // namespace Op
