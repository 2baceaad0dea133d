#pragma once
// The game's vibration service: gameplay asks it to play a pattern of
// "PadMotor.dat" by name in one of 20 slots. A slot's start drives no motor
// (nothing sends vibration to a pad), so a slot never stays busy. While the
// manager exists it also plays the font-sprite animations' vibration.
#include <cstddef>
#include <cstdint>

#include "media/pad_motor_data_table.h"

class GameInputOptions;

// One pattern slot: the busy word, and a start and step that drive nothing.
class PadMotorSlot {
 public:
  void Start(const PadMotorPattern& /*pattern*/) {}
  void Update() {}
  int32_t busy() const { return busy_; }

 private:
  int32_t busy_ = 0;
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
  // Once per logic frame: each slot's step.
  void Update();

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
  bool has_started_ = false;
};
