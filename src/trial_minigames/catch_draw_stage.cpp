#include "trial_minigames/catch_draw_stage.h"

CatchDrawStage& NoCatchDrawStage() {
  static CatchDrawStage none;
  return none;
}
