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
#include "resource/render_target_textures.h"

class KtEnv;
class Kt2RenderBuffer;
struct KtRenderTarget;
class Kt2ModelTexture;
class Kt2Texture;

namespace Op {

// The graphics core's textured draw of a texture into a render target, as
// the monitor manager's copy issues it; the default issues nothing.
class ModelMonitorCopier {
 public:
  virtual ~ModelMonitorCopier() = default;
  // True when a draw was issued.
  virtual bool DrawTextureToTarget(KtRenderTarget* /*target*/, const Kt2Texture* /*source*/, int32_t /*argument*/,
                                   float /*value*/) {
    return false;
  }
};

class ModelMonitorManager {
 public:
  // Does nothing when one exists.
  static void Create();
  // The one manager: the existing one, or a new one with a colour render
  // buffer of that size and its target "Monitor" in use (without them when
  // the size is 0 or they cannot be made).
  static ModelMonitorManager* Create(uint32_t width, uint32_t height);
  // The existing one, or a new one showing `target` (not owned).
  static ModelMonitorManager* CreateWithTarget(KtRenderTarget* target);
  static void Destroy();
  // Null until Create.
  static ModelMonitorManager* GetInstance();
  // Makes `manager` the one (null: none); the old one is not deleted.
  static void SetInstance(ModelMonitorManager* manager);
  ModelMonitorManager() = default;
  ~ModelMonitorManager();
  ModelMonitorManager(const ModelMonitorManager&) = delete;
  ModelMonitorManager& operator=(const ModelMonitorManager&) = delete;

  // The target a monitor shows (a texture item; null for none).
  const Kt2Texture* GetTargetInUse() const { return target_; }
  void SetTargetInUse(const Kt2Texture* texture) { target_ = texture; }
  KtRenderTarget* GetRenderTarget() const { return render_target_; }
  // Draws `source` into the target through `copier`: 0 (nothing issued)
  // while disabled, without a target or a source, or when the source is the
  // texture it shows; else whether the draw was issued, which is also
  // the drawn-this-frame flag.
  int32_t Copy(ModelMonitorCopier& copier, const Kt2Texture* source, int32_t argument, float value);
  bool IsActive() const { return enabled != 0 && render_target_ != nullptr; }
  int32_t IsDrawnThisFrame() const { return drawn_; }

  int32_t enabled = 1;

 private:
  void _Show(KtRenderTarget* target);

  const Kt2Texture* target_ = nullptr;
  KtRenderTarget* render_target_ = nullptr;  // the target in use
  KtRenderTarget* own_target_ = nullptr;      // owned
  Kt2RenderBuffer* buffer_ = nullptr;         // owned
  KtRenderTargetTextures<1> textures_{KtRenderTargetTextureCache::WhenFull::kGiveUpOldest,
                                      KtRenderTargetTextureCache::Release::kDeferred};
  int32_t drawn_ = 0;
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
