// The save-and-end window's game side.
#include "script/wrd_save_and_end_host.h"

#include "media/game_sound_manager.h"
#include "media/pad_input_manager.h"
#include "postprocess/fade_screen_manager.h"
#include "save/save_data.h"
#include "script/wrd_script_manager.h"
#include "script/wrd_story_run.h"
#include "tables/game_resident_manager.h"
#include "tables/resident_services.h"
#include "trial/trial_report.h"

namespace {

// The window's "integer 428" is the 428th 32-bit word of the script state:
// its external wait, which holds the script while the window is open.
constexpr int32_t kExternalWaitWord = 428;
// The state's form kept for the trial's save prompt (the script starts its
// current file again on continue).
constexpr int32_t kTrialSavePrompt = 1;

const PadInputManager* Pad() { return PadInputManager::GetInstance(); }

}  // namespace

const char* WrdSaveAndEndHost::LanguageWord() const {
  const char* word = GameResidentManager::GetLanguageCode(ResidentTextLanguageIndex());
  return word != nullptr ? word : "OTHER";
}

bool WrdSaveAndEndHost::IsLeftRepeat() const { return Pad() != nullptr && Pad()->IsLeftRepeat(0) != 0; }
bool WrdSaveAndEndHost::IsRightRepeat() const { return Pad() != nullptr && Pad()->IsRightRepeat(0) != 0; }
bool WrdSaveAndEndHost::IsDecideTrigger() const { return Pad() != nullptr && Pad()->IsDecideTrigger(1) != 0; }

void WrdSaveAndEndHost::PlaySe(const char* cue, float volume) {
  if (GameSoundManager* sound = GameSoundManager::GetInstance()) sound->PlaySe(cue, volume);
}

void WrdSaveAndEndHost::CaptureScriptState() { manager_.StoreState(kTrialSavePrompt); }
void WrdSaveAndEndHost::BeginSave() { SaveData::BeginSave(); }
bool WrdSaveAndEndHost::PollSave() { return SaveData::PollSave() != 0; }
bool WrdSaveAndEndHost::LastSaveSucceeded() const { return SaveData::LastSaveSucceeded() != 0; }
void WrdSaveAndEndHost::CopyLiveToSaved() { SaveData::CopyLiveToSaved(); }

void WrdSaveAndEndHost::StartFadeOut(float speed) {
  if (FadeScreenManager* fade = FadeScreenManager::GetInstance())
    fade->Start(FadeScreenManager::kOut, FadeScreenManager::kBlack, speed);
}

bool WrdSaveAndEndHost::IsFading() const {
  const FadeScreenManager* fade = FadeScreenManager::GetInstance();
  return fade != nullptr && fade->IsFading() != 0;
}

void WrdSaveAndEndHost::RequestEndStory() { manager_.Story().end_requested = 1; }

void WrdSaveAndEndHost::SetScriptInt(int32_t index, int32_t value) {
  WrdScriptState* state = manager_.GetWorkingState();
  if (state != nullptr && index == kExternalWaitWord) state->external_wait = value;
}

void WrdSaveAndEndHost::Report(const char* line) { ReportTrialLine(line); }
