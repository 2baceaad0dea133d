// The facade's screens: made in the facade's order, stepped once a logic
// frame in that order, and the calls that reach more than one of them.
#include <new>

#include "trial_hud/trial_hud.h"

#include "trial/trial_sound_calls.h"

SaveAndEndHost& TrialHud::NoSaveAndEndHost() {
  static SaveAndEndHost none;
  return none;
}

TruthBulletDraw& TrialHud::NoTruthBulletDraw() {
  static TruthBulletDraw none;
  return none;
}

TrialHud::TrialHud(FlashSlots& flash, TrialHudStory& story, TruthBulletDraw& bullets, TextScrollItem& texts)
    : story_(&story),
      conversation_(flash, story),
      choice_prompt_(flash, story),
      status_hud_(flash, story),
      cylinder_(flash, story, bullets, status_hud_, debate_, texts),
      debate_(flash, story),
      retry_window_(flash, story),
      save_and_end_(flash, NoSaveAndEndHost()),
      flash_(&flash) {}

TrialHud::~TrialHud() { panic_cut_ins_.Release(*flash_); }

TrialHud::TrialHud() : TrialHud(NoFlashSlots()) {}

void TrialHud::_UpdateScreens() {
  conversation_.Update();
  choice_prompt_.Update();
  status_hud_.Update();
  cylinder_.Update();
  debate_.Update();
  retry_window_.Update();
  save_and_end_.Update();
  // Their voices come with the panic debate's sound calls; the HUD plays none.
  static TrialSoundCalls quiet;
  if (panic_cut_ins_.GetState() != 0) panic_cut_ins_.Update(*flash_, quiet);
  rebuttal_.Update();
  _StepScrum();
}

void TrialHud::FlashVoiceGauge() {
  status_hud_.PlayElement(TrialStatusHud::kHeart5 + status_hud_.GetHeartKind(), "fl_break", 1);
}

void TrialHud::SetLieMode(int32_t on) {
  cylinder_.SetLieMode(on);
  debate_.SetLieMode(on);
}

void TrialHud::ResetLieMode() {
  cylinder_.SetLieMode(0);
  debate_.ResetLieMode();
}
