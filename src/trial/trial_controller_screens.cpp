// Spot selection (states 55-59) and the vote screen (83-92) as phases of the
// controller. Spot selection runs in the trial manager; the controller
// starts it, reports the spot the player chose (or the time-out) as the
// story's branch and starts it again when the story asks. The vote screen is
// the HUD's, reached through the vote link; the controller makes it, opens
// its two pages with their placements and deletes it.
#include <cstdio>
#include <cstring>

#include "media/media_install.h"
#include "trial/spot_select.h"
#include "trial/trial_controller.h"
#include "trial/trial_hud_link.h"
#include "trial/trial_vote_link.h"

namespace {

constexpr int32_t kIdle = 1;
constexpr int32_t kFramesPerSecond = 60;
constexpr float kVoteFadeSpeed = 2.0f;
constexpr int32_t kLastChapter = 6;
constexpr int32_t kSpotChapter = 5;
constexpr const char* kSpotScript = "c05_229_00";

// Page 0 (the vote) stands tilted before the courtroom's camera; page 1 (the tally) faces it.
constexpr float kPage0Position[4] = {0.3591100f, 0.997f, 1.8054f, 1.0f};
constexpr float kPage0Rotation[4] = {60.0f, 191.0f, 0.18f, 1.0f};
constexpr float kPage0Scale[4] = {0.00524f, 0.00524f, 0.0f, 1.0f};
constexpr int32_t kPagePriorityBase = 100000;
constexpr float kPage1Position[4] = {-0.004f, 4.498f, -6.998f, 1.0f};
constexpr float kPage1Rotation[4] = {0.0f, 180.0f, 0.0f, 1.0f};
constexpr float kPage1Scale[4] = {0.1532f, 0.1532f, 0.0f, 1.0f};

bool IsSpotState(int32_t state) { return state >= 55 && state <= 59; }
bool IsVoteState(int32_t state) { return state >= 83 && state <= 92; }

void ReportLine(const char* line) {
  KtMediaReport(line);
}

}  // namespace

bool TrialController::_IsScreenWorking() const {
  // 57 waits for the story's branch: the story runs meanwhile.
  if (spot_select_ != nullptr && IsSpotState(phase) && phase != 57) return true;
  // 84 only steps the screen between the story's vote commands.
  return vote_link_ != nullptr && IsVoteState(phase) && phase != 84;
}

bool TrialController::_StepScreens() {
  const bool free = work_frames_ == 0 && !work_ended_ && !_IsScreenWorking();
  if (free && spot_select_ != nullptr && request == kRequestSpot) {
    debates_->request = request;
    ReportLine("trial: request 7 (spot select)");
    phase = 55;
    request = 0;
  }
  if (free && vote_link_ != nullptr && request == kRequestVote) {
    debates_->request = request;
    ReportLine("trial: request 20 (vote)");
    phase = 83;
    request = 0;
  }
  // While the vote screen exists the idle state hands the frame to it.
  if (vote_exists_ && (phase == kIdle || phase == 2) && request == 0) phase = 84;
  // 57 and 84 wait on the story: the stand-in's work (its held story's end) runs as well.
  if (spot_select_ != nullptr && IsSpotState(phase)) {
    _StepSpot();
    return phase != 57;
  }
  if (vote_link_ != nullptr && IsVoteState(phase)) {
    _StepVote();
    return phase != 84;
  }
  return false;
}

void TrialController::_StepSpot() {
  SpotSelectController& spot = *spot_select_;
  switch (phase) {
    case 55:
      _Hud().DebateControl(0);
      spot.Begin(this->spot.first, this->spot.value * kFramesPerSecond, question_text);
      _Story().AllowHandbookAndPause(0);
      phase = 56;
      break;
    case 56: {
      const int32_t result = spot.GetResult();
      if (result == 1) {
        phase = 57;
        _Jump(spot.GetSelectedSpot());
      } else if (result == 2) {
        _Hud().DebateControl(1);
        phase = 57;
        _Label("ChkTimeOut");
      }
      break;
    }
    case 58:
      spot.Retry();
      phase = 56;
      break;
    case 59:
      _Hud().DebateControl(1);
      _Story().AllowHandbookAndPause(1);
      phase = kIdle;
      break;
    default:
      break;
  }
}

void TrialController::_ApplyVotePage(int32_t kind) {
  TrialVoteLink& v = *vote_link_;
  v.SetPositionVector(kind, vote_page_.position);
  v.SetRotationVector(kind, vote_page_.rotation);
  v.SetScaleVector(kind, vote_page_.scale);
  v.SetLayer(kind, 0);
  v.SetPriorityBase(kind, vote_page_.priority_base);
}

void TrialController::_DestroyVote() {
  if (vote_exists_) vote_link_->Destroy();
  vote_exists_ = false;
}

void TrialController::_StepVote() {
  TrialVoteLink& v = *vote_link_;
  // A vote command without a screen (a story that skipped request 20) makes one first.
  if (!vote_exists_ && phase != 83 && phase != 90) {
    v.Construct();
    v.RequestResources();
    vote_exists_ = true;
  }
  switch (phase) {
    case 83:
      _Story().AllowHandbookAndPause(0);
      v.SetVoteFlag(1);
      v.Construct();
      v.RequestResources();
      vote_exists_ = true;
      phase = 84;
      _Label("");
      break;
    case 84:
      v.Update();
      break;
    case 85:
      v.Update();
      if (!v.AreResourcesReady()) break;
      std::memcpy(vote_page_.position, kPage0Position, sizeof(kPage0Position));
      std::memcpy(vote_page_.rotation, kPage0Rotation, sizeof(kPage0Rotation));
      std::memcpy(vote_page_.scale, kPage0Scale, sizeof(kPage0Scale));
      vote_page_.priority_base = kPagePriorityBase;
      v.Open(0, 0, GetName(), _Minigames().GetMinigameFlag());
      _ApplyVotePage(0);
      phase = 86;
      break;
    case 86: {
      v.Update();
      if (!v.IsDone(0)) break;
      v.SetVoteFlag(0);
      const bool time_up = v.IsTimeUp(0);
      const int32_t chapter = _Story().GetChapter();
      const char* pick = time_up ? "ChkTimeOut" : "0";
      // The tally follows a vote in time (and a late one in the last
      // chapter): the screen stays for it.
      const bool keep = time_up == (chapter == kLastChapter);
      const char* script = v.GetScriptName();
      if (chapter == kSpotChapter && script != nullptr && std::strstr(script, kSpotScript) != nullptr) {
        _DestroyVote();
        phase = kIdle;
        _Label(pick);
      } else if (keep) {
        phase = 84;
        _Label(pick);
      } else {
        _Story().FadeOut(kVoteFadeSpeed);
        std::snprintf(vote_pick_, sizeof(vote_pick_), "%s", pick);
        phase = 87;
      }
      break;
    }
    case 87:
      if (!_Story().IsFadeIdle()) break;
      _DestroyVote();
      phase = kIdle;
      _Label(vote_pick_);
      break;
    case 88:
      v.Open(1, 0, GetName(), 0);
      std::memcpy(vote_page_.position, kPage1Position, sizeof(kPage1Position));
      std::memcpy(vote_page_.rotation, kPage1Rotation, sizeof(kPage1Rotation));
      std::memcpy(vote_page_.scale, kPage1Scale, sizeof(kPage1Scale));
      _ApplyVotePage(1);
      phase = 89;
      break;
    case 89:
      v.Update();
      if (!v.IsDone(1)) break;
      _DestroyVote();
      phase = 90;
      break;
    case 90:
      phase = kIdle;
      _Label("");
      break;
    case 91:
    case 92:
      v.SetVisible(0, phase == 91 ? 1 : 0);
      phase = kIdle;
      _Label("");
      break;
    default:
      phase = kIdle;
      break;
  }
}
