#pragma once
// StoryTitleScreen: the game's title shown inside the story for a number of
// frames. Its picture, music and sound come with their own work; until then
// it counts its frames down and reports the end.
#include <cstdint>

class StoryTitleScreen {
 public:
  // Frames below 0 count as 0.
  explicit StoryTitleScreen(int32_t frames) : frames_(frames > 0 ? frames : 0), left_(frames_) {}

  // One frame: -1 once the frames have passed, else 0.
  int32_t Step() {
    if (left_ <= 0) return -1;
    --left_;
    return 0;
  }
  int32_t GetFrames() const { return frames_; }

 private:
  int32_t frames_;
  int32_t left_;
};
