#pragma once
// The common run of the casino (mode 12) and the prize machine (mode 13):
// after the start-up, fade out (speed 2), stop the extras background
// ("fl_stop"), run the mode's side game to its end, fade in (speed 1) with the
// background going on ("fl_wait") and return to the extras on the mode's
// entry with its changed flag; the background steps every frame.
#include <cstdint>

// The mode's side game, run between the fades.
class ExtrasSideGame {
 public:
  virtual ~ExtrasSideGame() = default;
  // Once the screen is black and the background stopped; false skips the
  // game (it cannot run), and the fade-in follows.
  virtual bool Start() = 0;
  // One frame of the game; true once it has ended.
  virtual bool Step() = 0;
  // After the fade-in: the extras menu's changed flag for the mode's entry.
  virtual int32_t Changed() = 0;
};

void RunFadedExtrasMode(int32_t mode, int32_t extras_item, ExtrasSideGame& game);
