#pragma once
// What a screen showing the music reads of it: the eight bar levels of the
// music playing now and the cue it plays. The sound manager answers it; a
// screen is handed one by its owner, and a screen given none reads the
// silent default (zeros and no cue).
#include <cstdint>

class BgmVisualizerSource {
 public:
  static constexpr int32_t kLevelCount = 8;

  virtual ~BgmVisualizerSource() = default;
  // Eight levels 0 to 1, in step with the playing sound; zeros while no
  // music plays or its visualiser file is missing or still loading.
  virtual void GetBgmVisualizer(float out[kLevelCount]) {
    for (int32_t i = 0; i < kLevelCount; ++i) out[i] = 0.0f;
  }
  // The cue last started ("" before any); with the "Bgm" text table and the
  // story's title number the screen makes its title.
  virtual const char* GetBgmName() const { return ""; }
};

// The silent source (never null).
BgmVisualizerSource& NoBgmVisualizer();
