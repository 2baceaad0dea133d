#pragma once
// Kt2ModelAnimation: a model's animation of several weighted tracks, each
// playing one animation data item (a motion) in its play mode at its speed.
// Every node and value any bound motion animates gets an output index (by
// its animation key); Calc hands the weighted tracks to the animation job,
// which samples, blends (and, during a cross-fade, mixes in the snapshot
// taken when the fade began) and composes one matrix per node and one float
// per value; Wait comes before the results are read.
//
// The first two tracks are also the motion task's two layers: Start binds a
// motion to a layer from time 0, Stop holds it where it is, Step is Update.
#include <cstdint>

#include "kernel/engine_math.h"
#include "kernel/job_animation.h"
#include "model/kt2_model_name_map.h"

class Kt2ModelAnimationData;

// The cross-fade's easing: t^e halves around 0.5 with e = ln(1 - a) / -ln 2
// (a = 0.75 gives e = 2). A parameter of 1 or more is a step at t = 0.5.
float GainCurve(float a, float t);

class Kt2ModelAnimation {
 public:
  enum : int32_t { kHold = 0, kOnce = 1, kLoop = 2, kLoopAfterEnd = 3 };
  enum : int32_t { kStatusNone = 0, kStatusEnd = 1, kStatusWrapped = 2 };
  static constexpr int32_t kPlayLoop = kLoopAfterEnd;
  static constexpr int32_t kLayerCount = 2;
  static constexpr int32_t kMaxActiveTracks = 8;
  static constexpr uint32_t kNoNode = 0xFFFF;
  static constexpr int32_t kBaseValueGroups = 5;

  struct Track {
    const Kt2ModelAnimationData* motion = nullptr;
    float time = 0.0f;
    float previous_time = 0.0f;
    float time_step = 1.0f;  // the speed: added to the time every update
    float weight = 0.0f;
    int32_t play_mode = kHold;
    int32_t status = kStatusNone;
    int32_t loops = 0;
    bool playing = false;
    // Per output node / value: this track's index into its motion, or kAnimationNoTrack.
    uint16_t* node_map = nullptr;
    uint16_t* value_map = nullptr;
    // Per track of the motion: key cursors and the sampled pose and values.
    int32_t* hints = nullptr;  // translation, rotation, scale per node track, then one per value track
    AnimationPoseEntry* pose = nullptr;
    float* values = nullptr;
    // Per node track of the motion: its rotation keys last decoded.
    AnimationRotationCache* rotation_cache = nullptr;
  };
  using Layer = Track;

  // Capacities are limits: nodes and values past them are refused with a log line.
  Kt2ModelAnimation(int32_t track_count = kLayerCount, int32_t node_capacity = 256, int32_t value_capacity = 64,
                    int32_t extra_groups = 0);
  ~Kt2ModelAnimation();
  Kt2ModelAnimation(const Kt2ModelAnimation&) = delete;
  Kt2ModelAnimation& operator=(const Kt2ModelAnimation&) = delete;

  // Binds a motion to a track (null unbinds); rewind: time 0, previous time
  // -10000, status 0. False when the track does not exist or memory runs out.
  bool SetData(int32_t track, const Kt2ModelAnimationData* data, int32_t rewind);
  // One step of every playing track; the cross-fade goes on by its step.
  void Update();
  void AdvanceTrack(int32_t track);
  void Calc();
  void Wait();
  void Reset();
  // Snapshots the current poses and values and fades from them over 1 / step updates.
  void StartCrossFade(float step);
  void SetCrossFadeCurve(float parameter) { curve_ = parameter; }
  void SetCrossFadeStep(float step) { fade_step_ = step; }
  float GetCrossFadeRemaining() const { return fade_remaining_; }

  // The motion task's layers (tracks 0 and 1).
  void Start(int32_t layer, const Kt2ModelAnimationData* motion, int32_t play_mode);
  void Stop(int32_t layer);
  void Step() { Update(); }
  Track* GetLayer(int32_t layer) { return GetTrack(layer); }
  const Track* GetLayer(int32_t layer) const { return GetTrack(layer); }
  Track* GetTrack(int32_t track) { return track >= 0 && track < track_count_ ? &tracks_[track] : nullptr; }
  const Track* GetTrack(int32_t track) const {
    return track >= 0 && track < track_count_ ? &tracks_[track] : nullptr;
  }

  // The output node of that key, or kNoNode with *found = 0.
  uint32_t FindNode(uint32_t key, int32_t* found) const;
  uint32_t FindNodeByName(const char* name, int32_t kind, int32_t* found) const;
  // The identity for an index that names no node (kNoNode included).
  const KtMatrix* GetNodeMatrix(uint32_t index) const;
  bool IsNodeAnimated(uint32_t index) const;
  uint32_t GetNodeCount() const { return node_count_; }
  uint32_t GetKindNodeCount(int32_t kind) const;
  uint32_t GetKindNodeHash(int32_t kind, uint32_t i) const;
  const KtMatrix* GetKindNodeMatrix(int32_t kind, uint32_t i) const;
  bool IsKindNodeAnimated(int32_t kind, uint32_t i) const;
  uint32_t GetValueCount(int32_t group) const;
  uint32_t GetValueHash(int32_t group, uint32_t i) const;
  float GetValue(int32_t group, uint32_t i) const;
  int32_t GetValueInt(int32_t group, uint32_t i) const { return int32_t(GetValue(group, i) + 0.5f); }
  bool GetValueBool(int32_t group, uint32_t i) const { return GetValue(group, i) > 0.5f; }
  bool IsValueAnimated(int32_t group, uint32_t i) const;

 private:
  struct Entry {
    uint16_t index;
    uint32_t name_hash;
  };
  uint32_t _RegisterNode(uint32_t name_hash, uint32_t key, int32_t kind);
  uint32_t _RegisterValue(uint32_t name_hash, uint32_t key, int32_t group);
  uint32_t _ValueIndex(int32_t group, uint32_t i) const;
  void _FreeTrack(Track* track);

  int32_t track_count_;
  int32_t node_capacity_;
  int32_t value_capacity_;
  int32_t group_count_;
  Track* tracks_ = nullptr;
  Kt2ModelNameMap<uint16_t> node_keys_;
  Kt2ModelNameMap<uint16_t> value_keys_;
  Entry* kind_nodes_[4] = {};  // per kind, node capacity entries each
  uint16_t kind_counts_[4] = {};
  Entry** group_values_ = nullptr;  // per group, value capacity entries each
  uint16_t* group_counts_ = nullptr;
  uint32_t node_count_ = 0;
  uint32_t value_count_ = 0;
  AnimationPoseEntry* poses_ = nullptr;
  KtMatrix* matrices_ = nullptr;
  float* values_ = nullptr;
  uint8_t* node_bits_ = nullptr;
  uint8_t* value_bits_ = nullptr;
  AnimationPoseEntry* snapshot_poses_ = nullptr;
  float* snapshot_values_ = nullptr;
  uint8_t* snapshot_value_bits_ = nullptr;
  uint8_t* node_fade_mask_ = nullptr;
  uint8_t* value_fade_mask_ = nullptr;
  float fade_remaining_ = 0.0f;
  float curve_ = 0.75f;
  float fade_step_ = 1.0f / 60.0f;
  KtJobAnimation job_;
  bool pushed_ = false;
};
