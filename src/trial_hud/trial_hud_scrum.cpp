// The facade's scrum debate screen: opened over the data its host fills from
// the debate, its wheel opened for each left statement the debate presents,
// and the player's confirmed answer handed back to the debate and shown.
#include <cstdio>

#include "kernel/log.h"
#include "trial_hud/trial_hud.h"

void TrialHud::SetScrumHost(ScrumHudHost& host) {
  scrum_host_ = &host;
  scrum_.SetHost(host);
}

void TrialHud::ScrumCommand(int32_t n) {
  if (n == 0) {
    scrum_data_ = ScrumHudData{};
    scrum_step_ = -1;
    if (!scrum_host_->FillData(&scrum_data_)) {
      KtLog(KtLogLevel::kWarning, "scrum HUD: no scrum debate to show; it stays closed");
      return;
    }
    if (const char* wrong = scrum_.BindData(&scrum_data_)) {
      KtLog(KtLogLevel::kError, "scrum HUD: %s; it stays closed", wrong);
      return;
    }
  }
  scrum_.Command(n);
}

// A closed screen holds nothing up.
int32_t TrialHud::IsScrumIdle() {
  return scrum_.GetState() == ScrumDebateHud::kOff || scrum_.IsIdle() ? 1 : 0;
}

void TrialHud::_StepScrum() {
  const int32_t state = scrum_.GetState();
  if (state == ScrumDebateHud::kOff) return;
  ScrumHudData& data = scrum_data_;
  const bool was_locked = data.progress[ScrumHudData::kLocked] != 0;
  scrum_host_->StepData(&data);
  const int32_t step = data.progress[ScrumHudData::kStep];
  // A new left statement opens the wheel to it: unlocked on the first
  // statement still unanswered, the cursor and the left speaker in.
  const bool running = state >= ScrumDebateHud::kRunning && state <= ScrumDebateHud::kAnswerWrong;
  if (running && step != scrum_step_) {
    scrum_step_ = step;
    if (step >= 0 && step % 2 == 0) {
      scrum_.Command(15);
      scrum_.Command(19);
      scrum_.Command(21);
      char line[48];
      std::snprintf(line, sizeof line, "scrum HUD: the wheel opens for row %d", step / 2);
      story_->Report(line);
    }
  }
  scrum_.Update();
  const bool turning = state == ScrumDebateHud::kWheelForward || state == ScrumDebateHud::kWheelBack;
  if (turning && scrum_.GetState() == ScrumDebateHud::kRunning) {
    const int32_t focus = scrum_.GetFocusPosition();
    char line[64];
    std::snprintf(line, sizeof line, "scrum HUD: the wheel turned, statement %d in focus",
                  focus >= 0 && focus < ScrumHudData::kRows ? data.progress[ScrumHudData::kWheel + focus] : -1);
    story_->Report(line);
  }
  if (was_locked || data.progress[ScrumHudData::kLocked] == 0) return;
  // Confirmed this frame: the debate judges the row's answer; a right one
  // read before shows as found again.
  const int32_t row = scrum_.GetCurrentLeftRow();
  if (row < 0 || row >= ScrumHudData::kRows) return;
  const int32_t right = scrum_host_->AnswerGiven(row, data.progress[ScrumHudData::kConfirmed + row]);
  if (right < 0) return;
  if (right == 0) {
    scrum_.Command(14);
    return;
  }
  const bool found_before = data.progress[ScrumHudData::kAnswered + row] != 0;
  data.progress[ScrumHudData::kAnswered + row] = 1;
  scrum_.Command(found_before ? 13 : 12);
}
