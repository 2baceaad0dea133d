#pragma once
// Kt2ModelAnimation: a model's animation with two layers. Each layer plays
// one motion (a ".san" animation of a package) with its play mode, time,
// time step and weight; the two are blended by their weights, which is how a
// new motion fades in over the old one. Step advances every playing layer by
// its time step: play mode 3 loops over the motion's duration, every other
// mode stops at its end.
#include <cstdint>

class Kt2ModelAnimationData;

class Kt2ModelAnimation {
 public:
  static constexpr int32_t kLayerCount = 2;
  static constexpr int32_t kPlayLoop = 3;

  struct Layer {
    const Kt2ModelAnimationData* motion = nullptr;
    int32_t play_mode = 0;
    float time = 0.0f;
    float time_step = 1.0f;
    float weight = 0.0f;
    bool playing = false;
  };

  // Starts the motion on layer 0-1 at time 0 (a null motion plays nothing but
  // still takes the layer); other layers are ignored.
  void Start(int32_t layer, const Kt2ModelAnimationData* motion, int32_t play_mode);
  // Stops the layer; its weight stays for the caller to set.
  void Stop(int32_t layer);
  // Layer 0-1; null outside.
  Layer* GetLayer(int32_t layer) { return layer >= 0 && layer < kLayerCount ? &layers_[layer] : nullptr; }
  const Layer* GetLayer(int32_t layer) const {
    return layer >= 0 && layer < kLayerCount ? &layers_[layer] : nullptr;
  }
  // One animation step.
  void Step();

 private:
  Layer layers_[kLayerCount];
};
