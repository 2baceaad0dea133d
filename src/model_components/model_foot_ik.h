#pragma once
// Op::ModelFootIk: the game model's foot IK, owning the engine's
// Kt2ModelFootIk and driving it in the updater's steps (compute the targets
// from the toes, solve, apply, fade in and out). Op::ModelUpdateFrameFlag:
// the model's per-frame step bits.
#include <cstdint>
#include <memory>

#include "kernel/engine_math.h"
#include "model/kt2_model_foot_ik.h"
#include "model/kt_debug_position.h"

class Kt2Model;

namespace Op {

class ModelFootIk {
 public:
  explicit ModelFootIk(Kt2Model* model) : model_(model) {}
  virtual ~ModelFootIk() = default;
  ModelFootIk(const ModelFootIk&) = delete;
  ModelFootIk& operator=(const ModelFootIk&) = delete;

  void SetMode(int32_t new_mode, bool smooth);
  // Makes the IK when the model's skeleton has the eight foot bones.
  void Create();
  void Compute();
  void Solve();
  void Apply();
  void UpdateBlend();
  void SetTargets(const KtVector* targets, int32_t count);
  Kt2ModelFootIk* GetIk() const { return ik_.get(); }

  int32_t mode = 0;
  KtVector targets[4] = {};
  float scale = 1.0f;
  float blend = 1.0f;
  float tolerance = 0.001f;
  int32_t iterations = 10;
  float ankle_limit_degrees = 0.0f;
  int32_t blend_in = 1;

 private:
  Kt2Model* model_;
  bool created_ = false;
  std::unique_ptr<Kt2ModelFootIk> ik_;
  std::unique_ptr<KtDebugPosition> markers_[3];
};

class ModelUpdateFrameFlag {
 public:
  virtual ~ModelUpdateFrameFlag() = default;
  uint32_t Get() const { return bits_; }
  void Set(uint32_t bits) { bits_ = bits; }
  void MarkAll() { bits_ = 0x3FFFF; }

 private:
  uint32_t bits_ = 0;
};

}  // namespace Op
