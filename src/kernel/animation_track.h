#pragma once
// In-memory records of animation tracks, as the animation data items build them
// over their block data and the animation job reads them.
#include <cstdint>

// One bone track. Channels are translation, rotation and scale, in that order;
// each has its key times (float per key) and its key values: four floats per key
// for translation and scale, one packed 64-bit rotation per key for rotation.
// Value arrays point into block data, so they need not be 16-byte aligned.
struct AnimationTrack {
  enum : int32_t { kTranslation = 0, kRotation = 1, kScale = 2, kChannelCount = 3 };

  struct Channel {
    const float* times;  // first data of the channel
    const void* values;  // second data of the channel
  };

  const char* name;
  uint32_t name_hash;
  uint32_t key;
  uint32_t key_counts[kChannelCount];
  Channel channels[kChannelCount];
};

// One float (value) track.
struct AnimationFloatTrack {
  int32_t key_count;
  const float* times;
  const float* values;
  float default_value;
};
