#pragma once
// Drives a debug menu the way the logic thread does, one Step per frame, from
// a line of keys: both debug menus' tests run their cases through it.
#include <cstdint>
#include <sstream>
#include <string>

#include "debug_menus/debug_menu_input.h"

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

}  // namespace q7test
