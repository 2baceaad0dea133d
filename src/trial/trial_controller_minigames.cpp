// The trial's blocking minigames as phases of the controller. Each runs
// inside one frame of the controller: the courtroom is suspended, the game
// loops frame by frame until it is over, and the courtroom comes back black
// (the story fades in). The result is the label the story jumps to: "0"
// cleared or skipped, "1" lost. Chapter 6's battle in the courtroom is
// stepped by the controller itself (_StepCourtBattle).
#include <cstdio>

#include "kernel/log.h"
#include "media/media_install.h"
#include "trial/trial_controller.h"

namespace {

using Game = TrialMinigameLink::Game;

constexpr int32_t kIdle = 1;
constexpr float kMinigameFadeSpeed = 2.0f;
constexpr float kBlackAtOnce = 60.0f;
constexpr int32_t kMinigameResident = 5;
constexpr int32_t kTrialResident = 2;
constexpr int32_t kFirstCollectibleFlag = 32;
constexpr int32_t kCourtroomForMinigame = 0;
constexpr int32_t kCourtroomForBrainDrive = 2;
// The intro camera's swing once the court battle has loaded.
constexpr int32_t kCourtBattleIntroFrames = 350;

// The first state of each request from 9 (anagram) to 13 (chapter 6's battle).
constexpr int32_t kFirstStates[5] = {62, 66, 70, 77, 107};

bool IsMinigameState(int32_t state) { return (state >= 62 && state <= 73) || (state >= 77 && state <= 80); }
bool IsCourtBattleState(int32_t state) { return state >= 107 && state <= 111; }

// The request taken, in the log and to scripted input, as the debates report
// theirs: "trial: request 9 (anagram)".
void ReportRequest(int32_t request) {
  static constexpr const char* kNames[5] = {"anagram", "brain drive", "picture dig", "argument battle",
                                            "court battle"};
  char line[64];
  std::snprintf(line, sizeof line, "trial: request %d (%s)", request, kNames[request - 9]);
  KtMediaReport(line);
}

TrialMinigameLink& NoMinigames() {
  static TrialMinigameLink none;
  return none;
}

}  // namespace

TrialMinigameLink& TrialController::_Minigames() {
  return minigame_link_ != nullptr ? *minigame_link_ : NoMinigames();
}

// Only the minigames' states: the stand-in's phase 9-13 is its own.

bool TrialController::_IsMinigameWorking() const { return IsMinigameState(phase) || IsCourtBattleState(phase); }

void TrialController::SuspendCourtroom(int32_t kind) {
  TrialMinigameLink& link = _Minigames();
  _Story().SetCameraDirectorActive(0);
  link.SettleCharaSlots();
  link.SetStageShown(0);
  link.HideCharacters();
  // The climax comic keeps the story's menu screens.
  if (kind != 1) {
    link.ReleaseMenuScreens();
    _Story().HideLoadingScreen();
  }
  link.RequestModeResident(kMinigameResident);
}

void TrialController::ResumeCourtroom(int32_t kind) {
  TrialMinigameLink& link = _Minigames();
  link.ResetViewTargets();
  _Story().SetCameraDirectorActive(1);
  link.WaitNextFrame();
  link.SetStageShown(1);
  link.ShowCharacters();
  if (kind != 1) link.CreateMenuScreens();
  link.RequestModeResident(kTrialResident);
  // Black at once: the story fades the courtroom back in.
  _Story().FadeOut(kBlackAtOnce);
  link.UpdateFade();
  link.WaitNextFrame();
}

void TrialController::_PrepareMinigame(Game game, bool fade) {
  TrialMinigameLink& link = _Minigames();
  link.CaptureScreenForMinigame();
  // The mascot may be caught only while its flag is still clear.
  const int32_t flag = link.GetMinigameFlag();
  link.SetMascotItem(game, flag != -1 && link.GetFlag(flag) == 0 ? 1 : 0);
  if (fade) _Story().FadeOut(kMinigameFadeSpeed);
}

void TrialController::_RunMinigame(Game game, int32_t kind) {
  TrialMinigameLink& link = _Minigames();
  if (kind != kCourtroomForBrainDrive) SuspendCourtroom(kind);
  link.SetStage(game, GetName());
  link.Run(game);
  ResumeCourtroom(kind);
}

void TrialController::_MinigameEnds(Game game) {
  TrialMinigameLink& link = _Minigames();
  const int32_t result = link.GetResult(game);
  if (result == 0) {
    const int32_t flag = link.GetMinigameFlag();
    if (game != TrialMinigameLink::kTheoryArming && flag != -1 && link.WasMascotCaught(game) != 0) {
      link.SetFlag(flag);
      if (flag >= kFirstCollectibleFlag) {
        link.SetCollectibleBit(flag - kFirstCollectibleFlag);
      } else {
        // The collectible record starts at flag 32: below it there is no bit to set.
        KtLog(KtLogLevel::kWarning, "trial: the mascot's flag %d has no collectible bit (flags from 32 have)", flag);
      }
    }
    ++cleared_phases_;
  }
  _Jump(result);
  phase = kIdle;
}

bool TrialController::_StepMinigames() {
  // Without the game's minigames the stand-in ends each request at once.
  if (minigame_link_ == nullptr) return false;
  // A request waits while the story has not taken the last phase's end.
  const bool free = work_frames_ == 0 && !work_ended_ && !_IsMinigameWorking();
  if (free && request >= kRequestAnagram && request <= kRequestCourtBattle) {
    debates_->request = request;
    ReportRequest(request);
    phase = kFirstStates[request - kRequestAnagram];
    request = 0;
  }
  if (!_IsMinigameWorking()) return false;
  TrialMinigameLink& link = _Minigames();
  switch (phase) {
    // The anagram.
    case 62:
      _PrepareMinigame(TrialMinigameLink::kAnagram, true);
      phase = 63;
      break;
    case 64:
      _RunMinigame(TrialMinigameLink::kAnagram, kCourtroomForMinigame);
      phase = 65;
      break;
    case 65:
      _MinigameEnds(TrialMinigameLink::kAnagram);
      break;
    // The brain drive: the courtroom is suspended a frame before the run.
    case 66:
      _PrepareMinigame(TrialMinigameLink::kBrainDrive, true);
      phase = 67;
      break;
    case 67:
      SuspendCourtroom(kCourtroomForBrainDrive);
      phase = 68;
      break;
    case 68:
      _RunMinigame(TrialMinigameLink::kBrainDrive, kCourtroomForBrainDrive);
      phase = 69;
      break;
    case 69:
      _MinigameEnds(TrialMinigameLink::kBrainDrive);
      link.SetMessageWindowStyle(0);
      break;
    // The picture dig starts without the fade.
    case 70:
      _PrepareMinigame(TrialMinigameLink::kPictureDig, false);
      phase = 71;
      break;
    case 72:
      _RunMinigame(TrialMinigameLink::kPictureDig, kCourtroomForMinigame);
      phase = 73;
      break;
    case 73:
      _MinigameEnds(TrialMinigameLink::kPictureDig);
      break;
    // The argument battle: no mascot, no fade.
    case 77:
      link.SetBgmId(-1);
      link.CaptureScreenForMinigame();
      phase = 78;
      break;
    case 79:
      _RunMinigame(TrialMinigameLink::kTheoryArming, kCourtroomForMinigame);
      phase = 80;
      break;
    case 80:
      _MinigameEnds(TrialMinigameLink::kTheoryArming);
      break;
    // 63, 71, 78: one frame for the fade or the capture to show.
    case 63:
    case 71:
    case 78:
      ++phase;
      break;
    default:
      _StepCourtBattle();
      break;
  }
  return true;
}

// Chapter 6's battle in the courtroom: the controller owns the battle (through
// the link) and steps its load, its intro and its play itself.
void TrialController::_StepCourtBattle() {
  TrialMinigameLink& link = _Minigames();
  switch (phase) {
    case 107:
      link.SetBgmId(-1);
      link.SetMessageWindowStyle(1);
      link.CreateCourtBattle();
      // The battle decides when help may open: not before its play.
      _Story().SetHelpAllowed(link.GetCourtBattleInputActive());
      phase = 108;
      break;
    case 108:
      if (link.UpdateCourtBattleLoad()) {
        _Story().SetCameraDirectorActive(0);
        link.StartCourtBattleIntro(kCourtBattleIntroFrames);
        _Story().ClearWait();
        phase = 109;
      }
      break;
    case 109:
      link.UpdateCourtBattleOpponent();
      if (!_Story().IsScriptWaiting()) break;
      link.StartCourtBattle();
      _Story().AllowHandbookAndPause(0);
      _Story().SetCameraDirectorActive(0);
      phase = 110;
      [[fallthrough]];
    case 110: {
      const int32_t r = link.StepCourtBattle();
      _Story().SetHelpAllowed(link.GetCourtBattleInputActive());
      if (r == 1) {
        _Story().SetCameraDirectorActive(1);
        _Jump(0);
        ++cleared_phases_;
        phase = 111;
      } else if (r == 3) {
        // Time over has a branch of its own, as every timed phase of the trial.
        _Story().SetCameraDirectorActive(1);
        _Label("ChkTimeOut");
        phase = 111;
      } else if (r != 0) {
        _Story().SetCameraDirectorActive(1);
        _Jump(1);
        phase = 111;
      }
      break;
    }
    case 111:
      // The next battle's first glide jumps to its place (SetGlideTarget
      // reads a zero x as "no glide yet"); the target's height stays.
      for (int32_t i = 0; i < 3; ++i) glide_current_[i] = 0.0f;
      glide_target_[0] = glide_target_[1] = 0.0f;
      link.DestroyCourtBattle();
      link.SetMessageWindowStyle(0);
      _Story().ClearWait();
      _Story().AllowHandbookAndPause(1);
      link.RequestModeResident(kTrialResident);
      phase = kIdle;
      break;
    default:
      phase = kIdle;
      break;
  }
}
