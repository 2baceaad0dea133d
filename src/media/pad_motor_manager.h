#pragma once
// The game's vibration service: gameplay asks it to play a pattern of
// "PadMotor.dat" by name in one of 20 slots. A busy slot runs its pattern
// (after its wait, each motor on for its seconds and off for its interval,
// its loop count of times) and frees itself when both motors are done; each
// logic frame the strongest speed of each motor over the busy slots goes to
// the pads' motors. While the manager exists it also plays the font-sprite
// animations' vibration.
#include <cstddef>
#include <cstdint>

#include "media/pad_motor_data_table.h"
#include "platform/pad_motor.h"

class GameInputOptions;

// One pattern slot: the busy word and the running pattern, stepped once per
// logic frame (60 a second).
class PadMotorSlot {
 public:
  static constexpr float kFrameSeconds = 1.0f / 60.0f;
  void Start(const PadMotorPattern& pattern);
  // One frame: the speeds of this frame, then the clock moves on; the slot
  // frees itself once both motors are done.
  void Update(float* left, float* right);
  void Stop() { busy_ = 0; }
  int32_t busy() const { return busy_; }

 private:
  int32_t busy_ = 0;
  int32_t frame_ = 0;
  PadMotorPattern pattern_;
};

class PadMotorManager {
 public:
  static constexpr int32_t kSlotCount = 20;
  static constexpr int32_t kNameSize = 32;

  // Once; later calls return the same object. The table comes from the
  // resident data ("PadMotor.dat"); without it every name finds no row (logged).
  static PadMotorManager* Create();
  static PadMotorManager* GetInstance();  // null before Create
  static void Destroy();

  // The table from an image that stays in memory while the manager uses it
  // (the resident data's, or a test's); false, logged, when it is refused.
  bool LoadTable(const void* image, size_t size);
  const PadMotorDataTable& table() const { return table_; }

  // The vibration option of the game; null: the installed options'.
  void SetOptions(const GameInputOptions* options);

  // Starts pattern `name` in the first free slot: 1 when a slot took it, 0
  // with the vibration option off, the manager disabled, no free slot or no
  // name. A name that no row carries starts nothing.
  int32_t Play(const char* name);
  // Once per logic frame: each slot's step, and the motors' speeds when they changed.
  void Update();
  // Every slot freed and the motors stilled (pause, and the manager's end).
  void StopAll();
  // Where the speeds go; null: nowhere. The output outlives its use here.
  void SetOutput(platform::PadMotorOutput* output);
  // The pads' motors of this run (start-up, once): every manager created
  // afterwards, and the live one, drive them. Null: nowhere.
  static void InstallOutput(platform::PadMotorOutput* output);

  void SetEnabled(int32_t enabled) { enabled_ = enabled; }
  int32_t IsEnabled() const { return enabled_; }
  // The requests taken so far and the last one's name (cut to kNameSize - 1 bytes).
  int32_t GetPlayCount() const { return play_count_; }
  const char* GetLastPattern() const { return last_pattern_; }
  // The values the last found row handed to its slot; false before any.
  bool GetLastStarted(PadMotorPattern* out) const;

 private:
  PadMotorManager();
  ~PadMotorManager();

  PadMotorDataTable table_;
  PadMotorSlot slots_[kSlotCount];
  const GameInputOptions* options_ = nullptr;
  int32_t enabled_ = 1;
  int32_t play_count_ = 0;
  char last_pattern_[kNameSize] = {};
  PadMotorPattern last_started_;
  platform::PadMotorOutput* output_ = &platform::GetNullPadMotorOutput();
  float sent_left_ = 0.0f, sent_right_ = 0.0f;
  bool has_started_ = false;
};
