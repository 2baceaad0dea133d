#pragma once
// Three passes of the game model that draw part or all of it for another
// picture: Op::ModelSea draws the node "sea" alone (for the sea renderer),
// Op::ModelMonitor the node "Monitor" alone textured with the monitor
// manager's target, Op::ModelOffscreen the whole model once more into the
// pass node "DrawOffscreen" with a flat colour. Op::ModelMonitorManager is
// the one monitor manager (made and destroyed by its owner).
#include <atomic>
#include <cstdint>

#include "kernel/engine_math.h"
#include "model_components/model_outline.h"

class KtEnv;
class Kt2ModelTexture;

namespace Op {

class ModelMonitorManager {
 public:
  // Does nothing when one exists.
  static void Create();
  static void Destroy();
  // Null until Create.
  static ModelMonitorManager* GetInstance();
  // The target a monitor shows (a texture item; null for none).
  const void* GetTargetInUse() const { return target_; }
  void SetTargetInUse(const void* texture) { target_ = texture; }

 private:
  const void* target_ = nullptr;
};

class ModelSea {
 public:
  ModelSea(Model* model, ModelDefaultLayer* layer) : model_(model), layer_(layer) {}
  virtual ~ModelSea() = default;
  ModelSea(const ModelSea&) = delete;
  ModelSea& operator=(const ModelSea&) = delete;
  virtual int32_t BeginPass(ModelDrawParams* params);
  virtual void EndPass();
  virtual void SetUp();
  virtual void DrawPass(KtEnv* env, const KtMatrix* world, ModelDrawParams* params);
  int32_t GetNodeIndex() const { return node_; }
  int32_t enabled = 1;
  // The frame's two reflection textures, stored by the sea renderer; the
  // sea pass binds them (mask set 1) to slots 5 and 6, filtered, clamped.
  void SetReflectionTextures(const void* first, const void* second) {
    reflection_[0] = first;
    reflection_[1] = second;
  }
  const void* GetReflectionTexture(int32_t i) const { return i == 0 || i == 1 ? reflection_[i] : nullptr; }
  void BindReflectionTextures(KtEnv* env) const;

 private:
  Model* model_;
  ModelDefaultLayer* layer_;
  int32_t node_ = -1;
  int32_t saved_visibility_ = 1;
  const void* reflection_[2] = {nullptr, nullptr};
};

class ModelMonitor {
 public:
  ModelMonitor(Model* model, ModelDefaultLayer* layer) : model_(model), layer_(layer) {}
  virtual ~ModelMonitor() = default;
  ModelMonitor(const ModelMonitor&) = delete;
  ModelMonitor& operator=(const ModelMonitor&) = delete;
  virtual int32_t BeginPass(ModelDrawParams* params);
  virtual void EndPass();
  virtual void SetUp();
  virtual void DrawPass(KtEnv* env, const KtMatrix* world, ModelDrawParams* params);
  // Texture slot 0 := the manager's target; false (nothing bound, logged
  // once) without a monitor manager.
  bool BindTexture(KtEnv* env);
  int32_t GetNodeIndex() const { return node_; }

 private:
  Model* model_;
  ModelDefaultLayer* layer_;
  int32_t node_ = -1;
  int32_t saved_visibility_ = 1;
  std::atomic<bool> missing_manager_logged_{false};  // the draw hooks run on the draw workers
};

class ModelOffscreen : public ModelPassComponent {
 public:
  explicit ModelOffscreen(Model* model) : ModelPassComponent(model, kComponentOffscreen) {}
  ModelMaterial* PrepareMaterial(ModelMaterial* material, const ModelNodeRecord* node, const ModelShader* shaders);
  void DrawPass(KtEnv* env, const KtMatrix* world);
  void SetConstants(KtEnv* env, const ModelNodeRecord* node) const;
  void BindTexture(KtEnv* env, const ModelMaterial& material) const;
  int32_t enabled = 0;
  int32_t drawing = 0;
  float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  int32_t offset_on = 0;
  // The offscreen manager's depth offset (the graphics core's -0.001).
  float offset_value = -0.001f;
};

}  // namespace Op
