#pragma once
// Menu input for the menus' tests, written as words of keys.
#include <cstdint>
#include <string>

#include "menus/menu_pad_input.h"

namespace q7test {

// One frame's input from a character: d down, u up, D decide, C cancel, . nothing.
inline MenuPadInput Key(char c) {
  MenuPadInput in;
  in.down = c == 'd';
  in.up = c == 'u';
  in.decide = c == 'D';
  in.cancel = c == 'C';
  return in;
}

// Steps `menu` once per key until it reports something other than 0; that report.
template <typename Menu>
int32_t Drive(Menu& menu, const std::string& keys) {
  int32_t report = 0;
  for (char c : keys)
    if ((report = menu.Step(Key(c))) != 0) break;
  return report;
}

}  // namespace q7test
