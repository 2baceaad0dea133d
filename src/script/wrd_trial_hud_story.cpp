#include "script/wrd_trial_hud_story.h"

#include "script/wrd_script_manager.h"
#include "trial/trial_controller.h"

int32_t WrdTrialHudStory::DebateKind() const {
  const TrialController* trial = manager_.GetTrialController();
  // The controller's mode is the debate kind while one runs (a question sets 5).
  return trial != nullptr && trial->mode >= 0 && trial->mode <= 4 && trial->phase >= 16 && trial->phase <= 54
             ? trial->mode
             : -1;
}

int32_t WrdTrialHudStory::HeldBulletCount() const { return manager_.Story().truth_bullet_count; }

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

void WrdTrialHudStory::JumpToLabel(const char* label) { manager_.JumpToChoiceLabel(label); }

void WrdTrialHudStory::AllowMenus(bool on) { manager_.SetHandbookAllowed(on ? 1 : 0); }

int32_t WrdTrialHudStory::ChapterNumber() const {
  const WrdScriptState* state = manager_.GetWorkingState();
  const int32_t chapter = state != nullptr ? state->GetWork(WrdScriptManager::kWorkChapter) : 0;
  return chapter > 0 ? chapter : 1;
}

bool WrdTrialHudStory::IsMenuOpen() const {
  return manager_.Story().backlog_open != 0 || manager_.Story().handbook_open != 0;
}
