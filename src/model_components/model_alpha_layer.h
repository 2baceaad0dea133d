#pragma once
// The alpha layers of a game model: the mask groups "alpha" and "alpha0" to
// "alpha15" (the HDR layer: "alphaHdr", "alphaHdr0" to "alphaHdr15"), hidden
// in both mask sets at set-up and drawn one by one, each shown alone in mask
// set 0 and drawn into its view's pass node ("cam0_alpha3" and the like).
// Each layer hides its partner's layers before it draws.
#include <cstdint>

#include "kernel/engine_math.h"
#include "model_components/list_in_array.h"

class KtEnv;
struct KtPassNode;

namespace Op {

class ModelAbstract;
struct ModelDrawParams;

struct ModelLayerData {
  uint32_t name_hash = 0;
  int32_t node = -1;  // the mask group
  char name[32] = {};
  bool operator==(const ModelLayerData& other) const { return node == other.node; }
};

class ModelAlphaLayerBase {
 public:
  static constexpr int32_t kLayerCount = 16;

  ModelAlphaLayerBase(ModelAbstract* model, bool hdr) : model_(model), hdr_(hdr) {}
  virtual ~ModelAlphaLayerBase() = default;
  ModelAlphaLayerBase(const ModelAlphaLayerBase&) = delete;
  ModelAlphaLayerBase& operator=(const ModelAlphaLayerBase&) = delete;

  void SetPartner(ModelAlphaLayerBase* partner) { partner_ = partner; }
  // Starts from an empty list; 17 names are looked for, 16 fit (the last found is left out).
  virtual void SetUp();
  // Shows `node` alone in mask set 0 and, in the model's ordinary passes,
  // makes the view's pass node of that layer current (views 3 and up count
  // as 0; a pass node the view does not have leaves the current one). 0
  // without the model's scene.
  virtual int32_t BeginLayer(KtEnv* env, ModelDrawParams* params, int32_t node, int32_t view);
  virtual void EndLayer(KtEnv* env);
  // Every layer in list order; without parameters an own block is filled.
  virtual void DrawLayers(KtEnv* env, const KtMatrix* world, ModelDrawParams* params, int32_t size, int32_t view);
  virtual void HideLayers();

  int32_t GetLayerCount() const { return layers_.GetCount(); }
  bool GetLayer(int32_t i, ModelLayerData* out) const { return layers_.Get(i, out); }

 private:
  ModelAbstract* model_;
  bool hdr_;
  ModelAlphaLayerBase* partner_ = nullptr;
  ListInArray<ModelLayerData, kLayerCount> layers_;
  KtPassNode* entered_ = nullptr;  // the pass node BeginLayer made current
};

class ModelAlphaLayer : public ModelAlphaLayerBase {
 public:
  explicit ModelAlphaLayer(ModelAbstract* model) : ModelAlphaLayerBase(model, false) {}
};

class ModelHdrAlphaLayer : public ModelAlphaLayerBase {
 public:
  explicit ModelHdrAlphaLayer(ModelAbstract* model) : ModelAlphaLayerBase(model, true) {}
};

}  // namespace Op
