// The script-state services over flags, permissions, the message window,
// screens opened by commands, the movie and the fade requests.
#include <cstdio>
#include <cstring>
#include <new>

#include "adventure/adv_ui_manager.h"
#include "kernel/log.h"
#include "media/pad_input_manager.h"
#include "menus/mode_dialog.h"
#include "postprocess/fade_screen_manager.h"
#include "postprocess/map_change_data_table.h"
#include "save/save_data.h"
#include "script_vm/wrd_bounded_copy.h"
#include "script/wrd_script_manager.h"
#include "shell/game_server.h"
#include "shell/language_selection.h"
#include "trial_hud/trial_hud.h"

namespace {

constexpr int32_t kCancelAction = 11;  // the keyboard action of the cancel button

bool IsCancelHeld() {
  const PadInputManager* pad = PadInputManager::GetInstance();
  return pad != nullptr && pad->IsKeyActionHeld(kCancelAction) != 0;
}

}  // namespace

int32_t WrdScriptManager::GetFlag(int32_t n) const { return working_ != nullptr && working_->GetFlag(n) ? 1 : 0; }

void WrdScriptManager::SetFlag(int32_t n, int32_t on) {
  if (working_ != nullptr) working_->SetFlag(n, on != 0);
}

void WrdScriptManager::RefreshProgressFlags() {
  if (working_ == nullptr) return;
  char name[32];
  for (int32_t i = 0; i <= 7; ++i) {
    for (int32_t j = 0; j <= 3; ++j) {
      std::snprintf(name, sizeof(name), "ModeChapter%d%02d", i, j);
      if (SaveData::IsModeChapterOpen(name) != 0) working_->SetWork(kWorkChapter, static_cast<int16_t>(i));
    }
  }
  if (SaveData::IsCasinoGamePlayed("sarn_run") != 0) working_->SetFlag(75, true);
  if (SaveData::IsCasinoGamePlayed("monolith") != 0) working_->SetFlag(76, true);
}

void WrdScriptManager::SetMessageWaiting(int32_t value) {
  if (working_ != nullptr) working_->message_waiting = value;
}

void WrdScriptManager::SetWindowHidden(int32_t value) {
  if (GetFlag(kFlagWindowKept) != 0) {
    window_hidden_ = 0;
    return;
  }
  window_hidden_ = value;
  // The cancel press that shows the window again must not fast-forward the story.
  if (value == 0 && IsCancelHeld()) story_.button_guard = 1;
}

int32_t WrdScriptManager::IsInputBlocked() const {
  // A fade still waiting on its delay blocks already.
  return story_.story_busy != 0 || fade_.requested != 0 || !MapChangeDataTable::GetInstance()->IsIdle() ||
                 FadeScreenManager::GetInstance()->IsFading() != 0
             ? 1
             : 0;
}

int32_t WrdScriptManager::IsBacklogAllowed() const {
  if (working_ != nullptr && working_->state_number == kWrdStateTemporary) return 0;
  return backlog_allowed_;
}

int32_t WrdScriptManager::IsHelpAllowed() const {
  if (working_ == nullptr || working_->state_number == kWrdStateTemporary || !working_->GetFlag(kFlagHelp)) return 0;
  return help_allowed_;
}

int32_t WrdScriptManager::IsHandbookAllowed() const {
  if (working_ == nullptr || working_->state_number == kWrdStateTemporary || !working_->GetFlag(kFlagHandbook)) {
    return 0;
  }
  return handbook_allowed_;
}

void WrdScriptManager::ClearMessageWindow() {
  if (working_ == nullptr) return;
  switch (working_->GetWork(kWorkMode)) {
    case 1:
    case 3:
    case 4:
      if (scene_.GetAdvUi() != nullptr) scene_.GetAdvUi()->ResetMessageWindow();
      break;
    case 2:
      if (scene_.GetTrialHud() != nullptr) scene_.GetTrialHud()->ClearConversationText();
      break;
    default:
      break;
  }
}

bool WrdScriptManager::SetHelpName(const char* name) {
  if (working_ == nullptr || name == nullptr) return false;
  if (std::strlen(name) > static_cast<size_t>(kHelpIdLength)) {
    KtLog(KtLogLevel::kWarning, "story: help id longer than %d characters: %.100s", kHelpIdLength, name);
    return false;
  }
  return WrdCopyText(working_->help_id, sizeof(working_->help_id), name);
}

bool WrdScriptManager::SetPreloadedMap(const char* name) {
  if (!WrdCopyText(preload_stage_, sizeof(preload_stage_), name)) {
    KtLog(KtLogLevel::kWarning, "story: preloaded stage name not kept (null or longer than %d characters)",
          kPathSize - 1);
    return false;
  }
  return true;
}

void WrdScriptManager::RequestFade(int32_t direction, int32_t kind, float speed, int32_t delay) {
  fade_ = FadeRequest{1, direction, kind, delay > 0 ? delay : 0, speed};
}

bool WrdScriptManager::TakeDueFade(FadeRequest* out) {
  if (fade_.requested == 0) return false;
  // Delay n: due in the n-th frame (at once for 0 or 1).
  if (fade_.delay > 0) --fade_.delay;
  if (fade_.delay > 0) return false;
  if (out != nullptr) *out = fade_;
  fade_ = FadeRequest{0, 0, 0, 0, kDefaultFadeSpeed};
  return true;
}

int32_t WrdScriptManager::GetTextLanguage() const {
  if (text_language_override_ >= 0) return text_language_override_;
  const GameServer* server = GameServer::GetInstance();
  return server != nullptr ? server->settings().GetTextLanguage() : kTextLanguageUs;
}

const char* WrdScriptManager::GetLanguageWord() const {
  const int32_t language = GetTextLanguage();
  return language >= kTextLanguageJp && language <= kTextLanguageKr ? GetLanguageCode(language) : "US";
}
