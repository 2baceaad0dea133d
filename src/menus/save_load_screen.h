#pragma once
// The save/load screen: the slot list, the save and load flows over the save
// slots, and the demo files. Made once during start-up (before the logic
// thread runs), its states reset, then updated once per logic frame from
// WaitNextFrame. So far it holds its slot and screen states; the flows come
// with the save slots.
#include <cstdint>

class LogicFrameService;

class SaveLoadScreen {
 public:
  static constexpr int32_t kSlotStateCount = 3;
  // A slot state that the start-up keeps; every other becomes kSlotStateReady.
  static constexpr int32_t kSlotStateKept = 5;
  static constexpr int32_t kSlotStateReady = 1;
  // The screen state in which no flow runs.
  static constexpr int32_t kScreenStateIdle = 1;

  // The singleton: Create makes it unless it exists; GetInstance is null before.
  static SaveLoadScreen* Create();
  static SaveLoadScreen* GetInstance();
  // Deletes it (the game never does; tests do between cases).
  static void Destroy();
  // The update as a slot of the logic frame, when the object exists.
  static LogicFrameService& FrameService();

  // The start-up reset: each slot state that is not 5 becomes 1, the screen state 1.
  void ResetForStartUp();
  // Per logic frame; nothing while no flow runs.
  void Update();

  int32_t GetSlotState(int32_t i) const { return i >= 0 && i < kSlotStateCount ? slot_states_[i] : -1; }
  void SetSlotState(int32_t i, int32_t state) {
    if (i >= 0 && i < kSlotStateCount) slot_states_[i] = state;
  }
  int32_t GetScreenState() const { return screen_state_; }

 private:
  SaveLoadScreen() = default;
  int32_t slot_states_[kSlotStateCount] = {};
  int32_t screen_state_ = 0;
};
