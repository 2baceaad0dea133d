#pragma once
// Op::ModelVertexAnimationPlants: a stage's swaying plants (the quay's
// reeds). After the stage model's set-up it lists the model's nodes marked
// "VertexAnimationAction"; when there are some, the materials of
// vertex-animation type 0 draw with the sway shader pair (a vertex moved by
// its "windPower" times its height) and the model's draw hooks get each such
// node's wind. Each frame the sea wind blows across the stage (+x) in slow
// gusts and the nodes take their step. A pass that draws the stage through
// shaders of its own (the touch filter's) draws the swaying materials with
// the touch vertex shader, which leans the plant alike.
//
//   sway.SetUp(model);   // after the set-up, before the first draw
//   sway.Step();         // each frame, after the model's world matrices
//   sway.Release(model); // before the model goes
#include <cstdint>
#include <memory>

class Kt2VertexShader;
class Kt2PixelShader;

namespace Op {

class Model;
class ModelVertexAnimationNodes;

class ModelVertexAnimationPlants {
 public:
  ModelVertexAnimationPlants();
  ~ModelVertexAnimationPlants();
  ModelVertexAnimationPlants(const ModelVertexAnimationPlants&) = delete;
  ModelVertexAnimationPlants& operator=(const ModelVertexAnimationPlants&) = delete;

  // The swaying nodes of `model` and their shaders; false (nothing changed)
  // when the model has none or the shaders cannot be made.
  bool SetUp(Model& model);
  // The model forgets its vertex animation; the shaders go once the frames in flight are done.
  void Release(Model& model);
  // One frame of wind.
  void Step();
  // The wind's strength from now on, 0 (calm) to 1; gusts move about it.
  void SetWindStrength(float strength) { strength_ = strength; }

  int32_t GetNodeCount() const;
  const ModelVertexAnimationNodes* GetNodes() const { return nodes_.get(); }
  // The sway vertex shader the swaying materials draw with, and its touch
  // filter form ("vertex_shader_sway_touch.vcg": the same lean, the touch
  // filter's outputs); null before SetUp.
  const Kt2VertexShader* GetVertexShader() const { return vs_; }
  const Kt2VertexShader* GetTouchVertexShader() const { return touch_vs_; }
  // Its shadow caster's form ("vertex_shader_sway_shadow.vcg": the same
  // lean, the position alone); null before SetUp.
  const Kt2VertexShader* GetShadowVertexShader() const { return shadow_vs_; }

 private:
  std::unique_ptr<ModelVertexAnimationNodes> nodes_;
  Kt2VertexShader* vs_ = nullptr;
  Kt2VertexShader* touch_vs_ = nullptr;
  Kt2VertexShader* shadow_vs_ = nullptr;
  Kt2PixelShader* ps_ = nullptr;
  float strength_ = 0.6f;
  uint32_t frame_ = 0;
};

}  // namespace Op
