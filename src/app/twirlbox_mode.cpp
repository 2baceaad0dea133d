// Mode 13: the prize machine of the extras. It fades out, runs the machine
// to its end (the machine waits on its own frames) and fades back in to the
// extras menu on the machine's entry.
#include "app/faded_extras_mode.h"
#include "app/mode_run_loop.h"
#include "casino/prize_machine_game.h"
#include "menus/extra_menu.h"
#include "shell/mode_dispatcher.h"

namespace {

class PrizeMachineSideGame final : public ExtrasSideGame {
 public:
  bool Start() override { return true; }
  bool Step() override {
    PrizeMachineGame();
    return true;
  }
  int32_t Changed() override { return IsPrizeMachineChanged(); }
};

}  // namespace

void RunTwirlboxMode() {
  PrizeMachineSideGame game;
  RunFadedExtrasMode(kGameModeTwirlbox, ExtraMenu::kPrizeMachine, game);
}
