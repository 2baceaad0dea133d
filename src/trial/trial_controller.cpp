#include "trial/trial_controller.h"

// The comic's parts and the result screen, which the controller owns
// (trial_controller_climax.cpp, trial_controller_result.cpp).
#include "trial/climax_comic.h"
#include "trial/climax_comic_game_links.h"
#include "trial/trial_result.h"
#include "trial/trial_result_host.h"

TrialController::TrialController() {
  // No entry is bound to a statement before the first parse.
  for (TrialDebateEntries& entries : debate_entries_) {
    for (uint16_t& index : entries.index) index = TrialDebateEntries::kUnusedKey;
  }
}

void TrialController::Frame() {
  StepLighting();
  StepRing();
  if (phase >= kFirstFigurePhase && phase <= kLastFigurePhase) StepGlide();
  // The mascots idle and the sub-event runs while the trial waits for a request.
  if ((phase == 1 || phase == 2) && request == 0) {
    StepIdlePoses();
    StepSubEvent();
  }
  StepServices();
  if (runner_ != nullptr && _StepDebates()) return;
  if (_StepScreens()) return;
  if (_StepMinigames()) return;
  _StepWork();
}

int32_t TrialController::Request(int32_t n) {
  if (n == 6) {
    phase = 6;
    return 1;
  }
  if (n == 3) {
    phase = 3;
  } else if (n == 4) {
    phase = 2;
    debate_state = 1;
  } else if (debate_state == 0) {
    debate_state = 1;
  }
  if (debate_state != 4) return 0;
  phase = n;
  return 1;
}

void TrialController::RequestCharaMove(float x, float y, float z, int32_t frames) {
  const float position[3] = {x, y, z};
  SetGlideTarget(position, frames > 0 ? frames : 0);
}

int32_t TrialController::GetFontSlot(int32_t font) const {
  if (font < 2) return font;
  if (font == font_list[1]) return 2;
  if (font == font_list[2]) return 3;
  return -1;
}
