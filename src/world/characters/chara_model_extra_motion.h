#pragma once
// CharaModelExtraMotion: the alternative motion controller of the robot
// character: it plays motion n of its fixed table. Kept as state until the
// motion files come.
#include <cstdint>

class CharaModelExtraMotion {
 public:
  // Starts motion n; a speed of 0 or more also sets the playback speed.
  void Start(int32_t motion, float speed) {
    motion_ = motion;
    if (speed >= 0.0f) speed_ = speed;
  }
  int32_t GetMotion() const { return motion_; }
  float GetSpeed() const { return speed_; }

 private:
  int32_t motion_ = -1;
  float speed_ = 1.0f;
};
