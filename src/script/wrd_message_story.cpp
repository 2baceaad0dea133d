#include "script/wrd_message_story.h"

#include "adventure/adv_ui_manager.h"
#include "save/save_options.h"
#include "script/wrd_command_support.h"
#include "script/wrd_script_manager.h"

namespace {

constexpr int32_t kFlagWindowLowered = 116;
// The story sets its message window's style (0-2) in this work variable
// ("wkWindowStyle").
constexpr int32_t kWorkWindowStyle = 61;

}  // namespace

void WrdMessageStory::SetAutoMode(int32_t on) { manager_.SetAutoMode(on); }
int32_t WrdMessageStory::GetAutoModeOption() const { return SaveOptions::IsAutoMode(); }
void WrdMessageStory::SetAutoModeOption(int32_t on) { SaveOptions::SetAutoMode(on); }
bool WrdMessageStory::IsSkipping() const { return manager_.IsSkipping() != 0; }
void WrdMessageStory::SetMessageWaiting(int32_t on) { manager_.SetMessageWaiting(on); }
bool WrdMessageStory::IsMessageWaiting() const { return manager_.IsMessageWaiting() != 0; }
bool WrdMessageStory::IsWindowHidden() const { return manager_.IsWindowHidden() != 0; }
void WrdMessageStory::SetWindowHidden(int32_t on) { manager_.SetWindowHidden(on); }

bool WrdMessageStory::IsMenuOpen() const {
  const WrdStoryRun& story = manager_.Story();
  return story.backlog_open != 0 || story.handbook_open != 0;
}

bool WrdMessageStory::IsRestoringScene() const { return manager_.Restore().restore_state != 0; }

int32_t WrdMessageStory::GetHeroId() const {
  const WrdScriptState* state = manager_.GetWorkingState();
  return state != nullptr ? state->GetWork(wrd_command::kWorkHero) : 0;
}

int32_t WrdMessageStory::GetWindowStyle() const {
  const WrdScriptState* state = manager_.GetWorkingState();
  return state != nullptr ? state->GetWork(kWorkWindowStyle) : 0;
}

bool WrdMessageStory::IsWindowLowered() const { return manager_.GetFlag(kFlagWindowLowered) != 0; }
int32_t WrdMessageStory::GetTextSpeed() const { return SaveOptions::GetTextSpeed(); }
const char* WrdMessageStory::GetSavePointLabel() const { return manager_.Story().save_point_label; }
const char* WrdMessageStory::GetLineVoice() const { return manager_.Story().voice_name; }
void WrdMessageStory::FailStory(const char* text) { manager_.FailStoryAtNextStep(text); }

// While the reaction ring is up, or its chosen voice still speaks, the
// window's advance waits (the decide that chose the answer advances nothing).
bool WrdMessageStory::IsReactionVoiceBusy() const {
  AdvUiManager* adv = const_cast<WrdScriptManager&>(manager_).Scene().GetAdvUi();
  return adv != nullptr && adv->IsReactionVoiceBusy() != 0;
}
