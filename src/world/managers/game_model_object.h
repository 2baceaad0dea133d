#pragma once
// GameModelObject: the task that draws one model from a GameModelResource.
// It sits in the task tree under its owner (made and killed on the window
// thread) and carries the model's flag word and its two-layer animation; the
// owner plays motions on the animation and steps it. Its game model
// (Op::Model) is filled from the resource's files by SetUpModel and drawn
// by the owner's passes.
#include <cstdint>

#include "kernel/task.h"
#include "model/kt2_model_animation.h"
#include "model_components/model.h"

class GameModelResource;

class GameModelObject : public KtTask {
 public:
  // Bit 0 of the flag word: the model is shown.
  static constexpr uint32_t kFlagShown = 0x1;

  // A child of `parent` drawing `resource` with the model manager's shared
  // settings (may be null) and the two draw values the game passes (256, 0).
  GameModelObject(KtTask* parent, const GameModelResource* resource, const void* shared_settings, void* reserved,
                  int32_t draw_order, int32_t draw_layer);

  const GameModelResource* GetResource() const { return resource_; }
  const void* GetSharedSettings() const { return shared_settings_; }
  int32_t GetDrawOrder() const { return draw_order_; }
  int32_t GetDrawLayer() const { return draw_layer_; }

  uint32_t GetFlags() const { return flags_; }
  void SetFlags(uint32_t bits) { flags_ |= bits; }
  void ClearFlags(uint32_t bits) { flags_ &= ~bits; }

  // The game model; empty until SetUpModel.
  Op::Model& GetModel() { return model_; }
  // Fills the model from the resource's files (the model file, then the
  // shader file): the set-up's step bits, 0 (nothing done) unless both
  // files are there or when it was set up already.
  uint32_t SetUpModel();

  Kt2ModelAnimation* GetAnimation() { return &animation_; }
  const Kt2ModelAnimation* GetAnimation() const { return &animation_; }

  // Where the model stands: position, rotation (Euler angles in radians) and
  // scale, each (x, y, z, 1).
  struct Transform {
    float position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float scale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  };
  Transform& GetTransform() { return transform_; }
  const Transform& GetTransform() const { return transform_; }
  // The RGBA colour every scene of the model is drawn with.
  void SetSceneColor(const float rgba[4]) {
    for (int32_t i = 0; i < 4; ++i) scene_color_[i] = rgba[i];
  }
  const float* GetSceneColor() const { return scene_color_; }

 private:
  const GameModelResource* resource_;
  const void* shared_settings_;
  int32_t draw_order_;
  int32_t draw_layer_;
  uint32_t flags_ = 0;
  Kt2ModelAnimation animation_;
  Transform transform_;
  float scene_color_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  Op::Model model_;
  bool model_set_up_ = false;
};
