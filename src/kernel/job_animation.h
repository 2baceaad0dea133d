#pragma once
// The animation job: samples a model's animation layers at their times, blends
// them (and, during a cross-fade, the previous pose) into the final pose and
// builds one matrix per bone. The owner fills it, starts it and waits for its
// ticket before it touches the outputs or the layers' buffers again.
#include <cstdint>

#include "kernel/animation_track.h"
#include "kernel/engine_math.h"
#include "kernel/job.h"

// One bone of a pose: translation, rotation quaternion (x, y, z, w) and scale.
struct alignas(16) AnimationPoseEntry {
  KtVector translation;
  KtQuaternion rotation;
  KtVector scale;
};
static_assert(sizeof(AnimationPoseEntry) == 48);

constexpr uint16_t kAnimationNoTrack = 0xFFFF;

// The two decoded rotation keys of the segment a bone track last sampled,
// with what their interpolation needs that does not depend on the fraction.
// A track whose time stays inside one segment (most frames of a motion)
// decodes its keys once. `keys` is the address of the segment's first packed
// key, null for an empty entry: a zeroed record is empty.
// `key_times` tells whether the track's three channels have the same key
// times (most baked motions key every channel on the same frames): then one
// key search serves all three. Worked out on the record's first use.
struct alignas(16) AnimationRotationCache {
  enum : int32_t { kKeyTimesUnknown = 0, kKeyTimesOwn = 1, kKeyTimesShared = 2 };
  KtQuaternion first;
  KtQuaternion next;
  const void* keys;
  float dot;    // |first . next|, clamped to 1
  float sign;   // -1 when next is taken negated (the short way)
  float angle;  // for a dot below the series' range: acos(dot) and its sine
  float sine;
  int32_t key_times;
};
static_assert(sizeof(AnimationRotationCache) == 64);

// One layer as the owner describes it; the job keeps a copy. Hints, pose and
// floats are the owner's buffers (one entry per track) that the job writes.
struct AnimationLayer {
  const AnimationTrack* bone_tracks;  // null when the layer has none
  const AnimationFloatTrack* float_tracks;
  int32_t bone_track_count;
  int32_t float_track_count;
  float time;
  float weight;
  const uint16_t* bone_remap;   // per output bone: this layer's track index or kAnimationNoTrack
  const uint16_t* float_remap;  // per output float, likewise
  int32_t* translation_hints;
  int32_t* rotation_hints;
  int32_t* scale_hints;
  int32_t* float_hints;
  AnimationPoseEntry* pose;
  float* floats;
  // One record per bone track, or null to decode the keys and search each
  // channel's key times every time. The owner zeroes it whenever the tracks
  // it describes change.
  AnimationRotationCache* rotation_cache;
};

class KtJobAnimation : public KtJob {
 public:
  // max_layers records are taken from the Kernel heap; the two values are only
  // kept for the owner.
  KtJobAnimation(int32_t max_layers, int32_t value_a, int32_t value_b);
  ~KtJobAnimation() override;

  void Execute() override;

  void Clear() { layer_count_ = 0; }
  // Copies the layer into the next record; -1 (nothing stored) when all
  // records are in use, else the layer's index.
  int32_t AddLayer(const AnimationLayer& layer);
  void SetOutputs(int32_t bone_count, int32_t float_count, AnimationPoseEntry* final_pose, KtMatrix* bone_matrices,
                  float* final_floats, uint8_t* bone_written_mask, uint8_t* float_written_mask);
  // A blend weight above 0 mixes the previous pose into the bones of the bone
  // mask and the floats whose bits are set in both float masks.
  void SetPreviousPose(const AnimationPoseEntry* previous_pose, const float* previous_floats,
                       const uint8_t* float_blend_mask_a, float blend_weight, const uint8_t* bone_blend_mask,
                       const uint8_t* float_blend_mask_b);
  uint64_t Start(int32_t wait);

  int32_t layer_count() const { return layer_count_; }
  int32_t max_layers() const { return max_layers_; }
  int32_t value_a() const { return value_a_; }
  int32_t value_b() const { return value_b_; }
  const AnimationLayer* layer(int32_t index) const {
    return index >= 0 && index < layer_count_ ? &layers_[index] : nullptr;
  }

 private:
  void _SampleLayer(AnimationLayer* layer);
  // Blends the layers' bones (and the cross-fade's snapshot) and composes the matrices.
  void _BlendBones();
  void _BlendFloats();

  int32_t layer_count_ = 0;
  int32_t bone_count_ = 0;
  int32_t float_count_ = 0;

  const AnimationPoseEntry* previous_pose_ = nullptr;
  const float* previous_floats_ = nullptr;
  const uint8_t* float_blend_mask_a_ = nullptr;
  float blend_weight_ = 0.0f;
  const uint8_t* bone_blend_mask_ = nullptr;
  const uint8_t* float_blend_mask_b_ = nullptr;

  AnimationPoseEntry* final_pose_ = nullptr;
  KtMatrix* bone_matrices_ = nullptr;
  float* final_floats_ = nullptr;
  uint8_t* bone_written_mask_ = nullptr;
  uint8_t* float_written_mask_ = nullptr;

  AnimationLayer* layers_ = nullptr;
  int32_t max_layers_ = 0;
  int32_t value_a_ = 0;
  int32_t value_b_ = 0;
};

// Rotation key: three 20-bit fields at bits 0, 20 and 40, and in bits 60-63 the
// position (x, y, z, w) of the component that was left out.
void DecodeRotationKey(KtQuaternion* out, uint64_t packed);

// Key segment of `time` in `count` ascending key times: segment j and fraction f
// between keys j and j + 1. Clamped to key 0 before the first key and to the
// last key after the last one. The search starts after *hint (may be null) and
// stores the segment found back into it.
void FindKeySegment(float time, const float* times, int32_t count, int32_t* hint, int32_t* segment, float* fraction);

// One track's value from key j on (`keys` points at key j) with fraction f.
// No keys give the neutral value, one key that key.
float SampleFloatKey(int32_t count, const float* values, float fraction, float default_value);
void SampleTranslationKey(KtVector* out, int32_t count, const float* keys, float fraction);
void SampleRotationKey(KtQuaternion* out, int32_t count, const void* keys, float fraction);
void SampleScaleKey(KtVector* out, int32_t count, const float* keys, float fraction);

// Rotation with the translation in row 3 and rows 0-2 scaled by scale x, y, z.
void PoseEntryToMatrix(KtMatrix* out, const AnimationPoseEntry* entry);

float ScalarLerp(float a, float b, float t);
float QuaternionLength(const KtQuaternion* q);
float QuaternionLengthSquared(const KtQuaternion* q);
// Unit quaternion; a length of 1e-6 or less gives the identity.
void QuaternionNormalize(KtQuaternion* out, const KtQuaternion* q);
// Takes the short way (b negated for a negative dot product); nearly equal
// rotations are interpolated linearly, without normalising.
void QuaternionSlerp(KtQuaternion* out, const KtQuaternion* a, const KtQuaternion* b, float x);
