#pragma once
// The menu window: the framed window that the menus open over the game. Made
// once during start-up (before the logic thread runs), reset to idle, then
// updated once per logic frame from WaitNextFrame.
#include <cstdint>

class LogicFrameService;

class MenuWindow {
 public:
  enum State : int32_t {
    kIdle = 0,  // closed: the update does nothing
  };

  // The singleton: Create makes it unless it exists; GetInstance is null before.
  static MenuWindow* Create();
  static MenuWindow* GetInstance();
  // Deletes it (the game never does; tests do between cases).
  static void Destroy();
  // The update as a slot of the logic frame, when the object exists.
  static LogicFrameService& FrameService();

  // Back to the idle state.
  void ResetToIdle();
  // Per logic frame; nothing while idle.
  void Update();

  int32_t GetState() const { return state_; }

 private:
  MenuWindow() = default;
  int32_t state_ = kIdle;
};
