#pragma once
// What the adventure screens read of the player's input in one logic frame,
// taken from PadInputManager (the pad the game server keeps and the keyboard
// actions): decide, and up and down for the choice window's cursor.
#include <cstdint>

struct AdvInput {
  bool decide = false;
  bool up = false;
  bool down = false;

  // This frame's input; nothing pressed without the input layer.
  static AdvInput Read();
};
