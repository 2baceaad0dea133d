#pragma once
// The game's vibration service: gameplay asks it to play a pattern of
// "PadMotor.dat" by name in one of 20 slots. So far the least of it: the
// manager exists and takes the requests; a slot's start drives no motor
// (the pad layer has no vibration output), so a slot never stays busy and
// nothing reaches the pads. While it exists it also plays the font-sprite
// animations' vibration.
#include <cstdint>

class PadMotorManager {
 public:
  static constexpr int32_t kSlotCount = 20;
  static constexpr int32_t kNameSize = 32;

  static PadMotorManager* Create();  // once; later calls return the same object
  static PadMotorManager* GetInstance();  // null before Create
  static void Destroy();

  // Starts pattern `name` in the first free slot when enabled: 1 when a slot
  // took it, else 0 (disabled, or no name).
  int32_t Play(const char* name);
  // Once per logic frame: each slot's step (nothing runs yet).
  void Update() {}

  void SetEnabled(int32_t enabled) { enabled_ = enabled; }
  int32_t IsEnabled() const { return enabled_; }
  // The requests taken so far and the last one's name (cut to kNameSize - 1 bytes).
  int32_t GetPlayCount() const { return play_count_; }
  const char* GetLastPattern() const { return last_pattern_; }

 private:
  PadMotorManager();
  ~PadMotorManager();

  int32_t enabled_ = 1;
  int32_t play_count_ = 0;
  char last_pattern_[kNameSize] = {};
};
