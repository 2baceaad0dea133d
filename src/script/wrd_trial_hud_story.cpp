#include "script/wrd_trial_hud_story.h"

#include <cstdio>

#include "flash/game_flash_manager.h"
#include "media/media_install.h"
#include "media/pad_input_manager.h"
#include "menus/menu_window.h"
#include "script/wrd_script_manager.h"
#include "trial/trial_controller.h"
#include "trial_hud/trial_hud.h"
#include "world/managers/world_managers.h"

int32_t WrdTrialHudStory::DebateKind() const {
  const TrialController* trial = manager_.GetTrialController();
  // The controller's mode is the debate kind while one runs (a question sets 5).
  return trial != nullptr && trial->mode >= 0 && trial->mode <= 4 && trial->phase >= 16 && trial->phase <= 54
             ? trial->mode
             : -1;
}

int32_t WrdTrialHudStory::HeldBulletCount() const { return manager_.Story().truth_bullet_count; }

namespace {
bool HudDraws() { return GameFlashManager::GetInstance() != nullptr; }
}  // namespace

void WrdTrialHudStory::RequestPackage(const char* name) {
  if (HudDraws()) GameTrialHudStory::RequestPackage(name);
}
bool WrdTrialHudStory::IsPackageLoaded(const char* name) const {
  return !HudDraws() || GameTrialHudStory::IsPackageLoaded(name);
}
void WrdTrialHudStory::ReleasePackage(const char* name) {
  if (HudDraws()) GameTrialHudStory::ReleasePackage(name);
}
bool WrdTrialHudStory::RequestPackedPackage(const char* pack, const char* entry, char* name, int32_t size) {
  return HudDraws() && GameTrialHudStory::RequestPackedPackage(pack, entry, name, size);
}

void WrdTrialHudStory::SetAutoMode(bool on) { manager_.SetAutoMode(on ? 1 : 0); }

const char* WrdTrialHudStory::BulletLabel(int32_t id) const {
  // The label the truth-bullet list's command named the bullet with.
  const WrdStoryRun& story = manager_.Story();
  for (int32_t i = 0; i < story.truth_bullet_count && i < 9; ++i) {
    if (story.truth_bullets[i] == id) return story.truth_bullet_names[i];
  }
  return nullptr;
}

int32_t WrdTrialHudStory::HeldBullet(int32_t i) const {
  const WrdStoryRun& story = manager_.Story();
  return i >= 0 && i < story.truth_bullet_count && i < 9 ? story.truth_bullets[i] : -1;
}

int32_t WrdTrialHudStory::RightBullet() const {
  TrialController* trial = const_cast<WrdScriptManager&>(manager_).GetTrialController();
  return trial != nullptr ? trial->NonstopArea().right_id : -1;
}

void WrdTrialHudStory::SetFiredBullet(int32_t id) {
  if (TrialController* trial = manager_.GetTrialController()) trial->fired_bullet = id;
}

void WrdTrialHudStory::RestoreOffscreenViews() {
  if (TrialController* trial = manager_.GetTrialController()) trial->SetOffscreenViews(0);
}

void WrdTrialHudStory::JumpToLabel(const char* label) {
  // A line the log shows and scripted input can wait on.
  char line[64];
  std::snprintf(line, sizeof line, "trial hud: pick %s", label != nullptr ? label : "");
  KtMediaReport(line);
  manager_.JumpToChoiceLabel(label);
}

void WrdTrialHudStory::AllowMenus(bool on) { manager_.SetHandbookAllowed(on ? 1 : 0); }

int32_t WrdTrialHudStory::ChapterNumber() const {
  const WrdScriptState* state = manager_.GetWorkingState();
  const int32_t chapter = state != nullptr ? state->GetWork(WrdScriptManager::kWorkChapter) : 0;
  return chapter > 0 ? chapter : 1;
}

bool WrdTrialHudStory::IsMenuOpen() const {
  return manager_.Story().backlog_open != 0 || manager_.Story().handbook_open != 0;
}

TrialHudInput WrdTrialHudStory::ReadInput() const {
  TrialHud* hud = const_cast<WrdScriptManager&>(manager_).Scene().GetTrialHud();
  const PadInputManager* pad = PadInputManager::GetInstance();
  TrialHudInput input;
  if (hud == nullptr || pad == nullptr) return input;
  // The story's truth-bullet question (the cylinder's phases 1-4) reads the pad too.
  const int32_t cylinder = hud->Cylinder().GetPhase();
  const bool question = cylinder >= 1 && cylinder <= 4;
  if (!hud->ChoicePrompt().IsRunning() && hud->Retry().GetState() == RetryWindow::kIdle && !question) return input;
  if (question) {
    input.x = pad->IsButtonXTrigger() != 0;
    input.lb = pad->IsPagePrevTrigger() != 0;
    input.rb = pad->IsPageNextTrigger() != 0;
  }
  input.decide = pad->IsDecideTrigger(1) != 0;
  input.up = pad->IsUpRepeat(1) != 0;
  input.down = pad->IsDownRepeat(1) != 0;
  input.up_pressed = pad->IsUpTrigger(1) != 0;
  input.down_pressed = pad->IsDownTrigger(1) != 0;
  input.y = pad->IsButtonYTrigger() != 0;
  return input;
}

// The conversation window's own buttons, as the adventure's message window
// reads them; none while a question, the retry window or the truth-bullet
// question owns the pad (their decide is theirs).
TrialHudInput WrdTrialHudStory::ReadConversationInput() const {
  TrialHud* hud = const_cast<WrdScriptManager&>(manager_).Scene().GetTrialHud();
  const PadInputManager* pad = PadInputManager::GetInstance();
  TrialHudInput input;
  if (hud == nullptr || pad == nullptr) return input;
  const int32_t cylinder = hud->Cylinder().GetPhase();
  if (hud->ChoicePrompt().IsRunning() || hud->Retry().GetState() != RetryWindow::kIdle || (cylinder >= 1 && cylinder <= 4))
    return input;
  input.decide = pad->IsAdvDecideTrigger() != 0;
  input.decide_held = pad->IsAdvDecideHeld() != 0;
  input.auto_toggle = pad->IsAdvAutoTrigger() != 0;
  input.hide_toggle = pad->IsAdvHideUiTrigger() != 0;
  input.show = pad->IsAdvShowUiTrigger() != 0;
  return input;
}

bool WrdTrialHudStory::ChoiceChecked(int32_t answer) const {
  return answer >= 0 && answer < 4 && manager_.Story().choice_checks[answer] != 0;
}

void WrdTrialHudStory::SetChoiceChecked(int32_t answer, bool on) {
  if (answer >= 0 && answer < 4) manager_.Story().choice_checks[answer] = on ? 1 : 0;
}

// The script's go-ahead for the answers: the story keeps no word of its own
// for it, so it comes once the answers have come in and hold their cursor
// (earlier, input would find no answer to confirm until the time ran out).
bool WrdTrialHudStory::ChoicesOpen() const {
  TrialHud* hud = const_cast<WrdScriptManager&>(manager_).Scene().GetTrialHud();
  return hud == nullptr || hud->ChoicePrompt().GetCursor() >= 0;
}

bool WrdTrialHudStory::IsWorldPaused() const { return ::IsWorldPaused(); }

// No help while the answers are up; the handbook stays as the trial set it.
void WrdTrialHudStory::SetChoosing(bool on) { manager_.SetHelpAllowed(on ? 0 : 1); }

void WrdTrialHudStory::ClearScriptWait() {
  if (WrdScriptState* state = manager_.GetWorkingState()) state->external_wait = 0;
}

// Kind 1 (a question), one row of buttons, no number, flag 1.
void WrdTrialHudStory::OpenDialog(const char16_t* text) {
  if (MenuWindow* menu = MenuWindow::GetInstance()) menu->OpenMessage(1, 1, text, -1, 1);
}

bool WrdTrialHudStory::IsDialogOpen() const {
  const MenuWindow* menu = MenuWindow::GetInstance();
  return menu != nullptr && menu->IsOpen();
}

int32_t WrdTrialHudStory::DialogAnswer() const {
  const MenuWindow* menu = MenuWindow::GetInstance();
  return menu != nullptr ? menu->GetResult() : 1;
}
