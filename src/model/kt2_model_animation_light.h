#pragma once
// Kt2ModelAnimationLight: one animation data item played on one track and
// evaluated inline (no job): a matrix per node track of the data and a float
// per value track. Light animations use it, and so does `q7tool model dump
// --frame`, which shows a model's keys at a frame.
#include <cstdint>

#include "kernel/engine_math.h"

class Kt2ModelAnimationData;

class Kt2ModelAnimationLight {
 public:
  enum : int32_t { kHold = 0, kOnce = 1, kLoop = 2, kLoopAfterEnd = 3 };
  enum : int32_t { kStatusNone = 0, kStatusEnd = 1, kStatusWrapped = 2 };

  explicit Kt2ModelAnimationLight(const Kt2ModelAnimationData* data);
  ~Kt2ModelAnimationLight();
  Kt2ModelAnimationLight(const Kt2ModelAnimationLight&) = delete;
  Kt2ModelAnimationLight& operator=(const Kt2ModelAnimationLight&) = delete;

  // One step of the track by its speed in its play mode.
  void Update();
  // Every node track into its matrix and every value track into its float, at the track's time.
  void Calc();
  void Wait() {}
  // Time 0, identity matrices, values 0.
  void Reset();

  void SetTime(float time) { time_ = time; }
  float GetTime() const { return time_; }
  void SetSpeed(float speed) { speed_ = speed; }
  void SetPlayMode(int32_t mode) { mode_ = mode; }
  int32_t GetStatus() const { return status_; }
  int32_t GetLoopCount() const { return loops_; }

  // The node with that key (position in the data), or 0xFFFF with *found = 0.
  uint32_t FindNode(uint32_t key, int32_t* found) const;
  uint32_t GetNodeCount() const { return node_count_; }
  const KtMatrix* GetNodeMatrix(uint32_t index) const { return index < node_count_ ? &matrices_[index] : nullptr; }
  bool IsNodeAnimated(uint32_t index) const { return index < node_count_; }
  uint32_t GetKindNodeCount(int32_t kind) const;
  uint32_t GetKindNodeHash(int32_t kind, uint32_t i) const;
  const char* GetKindNodeName(int32_t kind, uint32_t i) const;
  const KtMatrix* GetKindNodeMatrix(int32_t kind, uint32_t i) const;
  // Value tracks in data order; a value out of range reads 0.
  uint32_t GetValueTrackCount() const { return value_count_; }
  const char* GetValueName(uint32_t i) const;
  float GetValueAt(uint32_t i) const { return i < value_count_ ? values_[i] : 0.0f; }
  // The group's i-th value track (data order); 0 when absent.
  float GetValue(int32_t group, uint32_t i) const;

 private:
  int32_t _KindOffset(int32_t kind) const;

  const Kt2ModelAnimationData* data_;
  float time_ = 0.0f;
  float previous_time_ = 0.0f;
  float speed_ = 1.0f;
  int32_t mode_ = kHold;
  int32_t status_ = kStatusNone;
  int32_t loops_ = 0;
  KtMatrix* matrices_ = nullptr;
  uint32_t node_count_ = 0;
  float* values_ = nullptr;
  uint32_t value_count_ = 0;
};
