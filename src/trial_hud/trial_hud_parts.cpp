// The facade's screens: made in the facade's order, stepped once a logic
// frame in that order, and the calls that reach more than one of them.
#include <new>

#include "trial_hud/trial_hud.h"

#include "trial/trial_sound_calls.h"

namespace {

// The cut-in windows' voices as the story plays them.
class StoryVoices final : public TrialSoundCalls {
 public:
  explicit StoryVoices(TrialHudStory& story) : story_(story) {}
  void PlaySe(const char* cue) override { story_.PlaySe(cue, 1.0f); }
  int32_t PlayVoice(const char* cue, float volume) override { return story_.PlayVoice(cue, volume); }
  bool IsVoicePlaying() const override { return story_.IsVoicePlaying(); }

 private:
  TrialHudStory& story_;
};

}  // namespace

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
  // The windows speak through the story's sound (and wait while any voice plays).
  if (panic_cut_ins_.GetState() != 0) {
    StoryVoices voices(*story_);
    panic_cut_ins_.Update(*flash_, voices);
  }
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
