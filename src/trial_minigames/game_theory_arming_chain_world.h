#pragma once
// GameTheoryArmingChainWorld: what chapter 6's chains read of the game: on
// the window thread view 0's pass, targets and matrices as last drawn and
// view 0's camera position; on the logic thread, which moves it, the
// opponent's model position (its slot in the character model manager),
// handed to the draw task with each frame's records. Joints are not reached yet: every chain ends at
// the anchor before the model.
#include "trial_minigames/theory_arming_chain_task.h"

class GameTheoryArmingChainWorld final : public TheoryArmingChainWorld {
 public:
  bool GetPlace(TheoryArmingChainPlace* out) override;
  bool GetModelPosition(int32_t slot, float (&out)[3]) override;

  // Lives for the program: the draw task may run once more after the battle.
  static GameTheoryArmingChainWorld& Get();
};
