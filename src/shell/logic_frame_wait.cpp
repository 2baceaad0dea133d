#include "shell/logic_frame_wait.h"

#include "shell/logic_frame_pacer.h"

namespace {

class GameFrameWait final : public LogicFrameWait {
 public:
  void WaitNextFrame() override { ::WaitNextFrame(); }
};

}  // namespace

LogicFrameWait& NoLogicFrameWait() {
  static LogicFrameWait none;
  return none;
}

LogicFrameWait& GameLogicFrameWait() {
  static GameFrameWait game;
  return game;
}
