#pragma once
// The prize machine of the extras: a side game that runs to its end on the
// logic thread (it calls WaitNextFrame itself). Each turn costs one medal and
// unlocks the first locked gallery entry; cancel leaves.
#include <cstdint>

#include "menus/menu_pad_input.h"

class MenuTextPanel;

// Runs the machine until the player leaves or the program quits.
void PrizeMachineGame();

// 1 once a turn won a prize since the last reset.
int32_t IsPrizeMachineChanged();
void ResetPrizeMachineChanged();

// The machine's state, one Step per logic frame (PrizeMachineGame drives it;
// tests step it by hand).
class PrizeMachine {
 public:
  static constexpr int32_t kTurnCost = 1;

  PrizeMachine();
  ~PrizeMachine();
  PrizeMachine(const PrizeMachine&) = delete;
  PrizeMachine& operator=(const PrizeMachine&) = delete;

  // True once the player has left.
  bool Step(const MenuPadInput& input);

  int32_t turns() const { return turns_; }
  // The last prize's label; empty: none (or no medal, or nothing left to win).
  const char* last_prize() const { return last_prize_; }

 private:
  void Show(const char* line);

  MenuTextPanel* panel_;
  int32_t turns_ = 0;
  const char* last_prize_ = "";
};
