#pragma once
// GameTheoryArmingChainWorld: what chapter 6's chains read of the game: on
// the window thread view 0's pass, targets and matrices as last drawn, view
// 0's camera position and the joints of the opponent as the stage last
// posed him; on the logic thread, which moves it, the opponent's model
// position (its slot in the character model manager), handed to the draw
// task with each frame's records. The opponent drawn is the stage's
// character of the slot's character id: the logic thread notes that id and
// the stage with each position it reads, and the window thread finds the
// joints through them.
#include <atomic>
#include <cstdint>

#include "trial_minigames/theory_arming_chain_task.h"

class BgStageModel;

class GameTheoryArmingChainWorld final : public TheoryArmingChainWorld {
 public:
  bool GetPlace(TheoryArmingChainPlace* out) override;
  bool GetModelPosition(int32_t slot, float (&out)[3]) override;
  // The joint of the stage's character drawn for the slot last asked by
  // GetModelPosition; false when there is none or it lacks the joint.
  bool GetJointPosition(int32_t slot, const char* joint, float (&out)[3]) override;
  // Forgets the stage and the opponent (the battle's end, logic thread):
  // joints are no longer found.
  void Forget();

  // Lives for the program: the draw task may run once more after the battle.
  static GameTheoryArmingChainWorld& Get();

 private:
  std::atomic<BgStageModel*> stage_{nullptr};
  // The slot (high half) and its character id (low half) last read; -1: none.
  std::atomic<int64_t> slot_chara_{-1};
};
