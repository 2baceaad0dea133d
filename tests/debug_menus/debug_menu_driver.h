#pragma once
// Drives a debug menu the way the logic thread does, one Step per frame, from
// a line of keys: both debug menus' tests run their cases through it.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "debug_menus/debug_menu_input.h"
#include "shell/mode_dispatcher.h"
#include "support/fake_mode_dispatcher_service.h"

namespace q7test {

// One frame's keys: A any key, D decide, C cancel, u/d/l/r a fresh press of a
// direction, U/W/L/R the direction held (repeating). A fresh press counts as
// any key; a held one does not.
inline DebugMenuInput DebugKeys(const char* keys) {
  DebugMenuInput input;
  for (const char* k = keys; *k != '\0'; ++k) {
    switch (*k) {
      case 'A': input.any_key = true; break;
      case 'D': input.decide = input.any_key = true; break;
      case 'C': input.cancel = input.any_key = true; break;
      case 'u': input.up_trigger = input.up_repeat = input.any_key = true; break;
      case 'U': input.up_repeat = true; break;
      case 'd': input.down_trigger = input.down_repeat = input.any_key = true; break;
      case 'W': input.down_repeat = true; break;
      case 'l': input.left_trigger = input.left_repeat = input.any_key = true; break;
      case 'L': input.left_repeat = true; break;
      case 'r': input.right_trigger = input.right_repeat = input.any_key = true; break;
      case 'R': input.right_repeat = true; break;
      default: break;
    }
  }
  return input;
}

// Runs the keys one frame per word ("A d D"), letting every wait in between
// (the states `is_waiting` names) pass with idle frames, up to 2000 of them.
// True once the menu's mode has ended.
template <class Menu, class IsWaiting>
bool DriveDebugMenu(Menu& menu, const char* script, IsWaiting is_waiting) {
  auto idle = [&menu, &is_waiting] {
    for (int32_t n = 0; n < 2000 && is_waiting(menu.state()); ++n)
      if (menu.Step(DebugMenuInput{})) return true;
    return false;
  };
  if (idle()) return true;
  std::istringstream words(script);
  std::string word;
  while (words >> word) {
    if (menu.Step(DebugKeys(word.c_str()))) return true;
    if (idle()) return true;
  }
  return false;
}

// A debug menu under the mode dispatcher: Run starts the dispatcher in the
// menu's mode `kMode`, whose runner drives a fresh menu over the services
// with the keys and keeps the state it ended in; every other mode records
// that it was reached and hands over to the story. A script that does not
// leave the mode ends the run at the story too.
template <class Menu, class Services, int32_t kMode, bool (*kIsWaiting)(typename Menu::State)>
class DebugMenuDispatch {
 public:
  static std::vector<int32_t> Run(Services& services, const char* script) {
    ResetModeDispatcherForTest();
    reached_.clear();
    modes_ = FakeModeDispatcherService();
    modes_.ReachAll(&reached_);
    modes_.runners[kMode] = &RunMenu;
    SetModeDispatcherService(&modes_);
    services_ = &services;
    script_ = script;
    SetGameMode(kMode);
    RunGameMode();
    services_ = nullptr;
    return reached_;
  }
  static typename Menu::State end_state() { return end_state_; }

 private:
  static void RunMenu() {
    Menu menu(*services_);
    menu.Start();
    const bool done = DriveDebugMenu(menu, script_, kIsWaiting);
    end_state_ = menu.state();
    if (!done) SetGameMode(kGameModeStory);
  }
  static inline Services* services_ = nullptr;
  static inline const char* script_ = "";
  static inline std::vector<int32_t> reached_;
  static inline FakeModeDispatcherService modes_;
  static inline typename Menu::State end_state_{};
};

}  // namespace q7test
