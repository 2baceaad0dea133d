// The second story line's scene controller (kind 3): one frame of its phases.

#include "adventure/adv_ui_manager.h"
#include "casino/casino_side_games.h"
#include "postprocess/fade_screen_manager.h"
#include "racing/sarn_run_game.h"
#include "script/wrd_adv_scene_controller.h"
#include "script/wrd_adv_scene_games.h"
#include "script/wrd_script_manager.h"
#include "shell/save_data.h"
#include "world/tansaku_manager.h"

namespace {

constexpr int32_t kFlagGameWon = 114;
constexpr int32_t kWorkDiagnosis = 23;

// The label an exploration event jumps to in the second story line.
int32_t VodezaLabel(int32_t kind, int32_t id, int32_t code) {
  switch (kind) {
    case TansakuManager::kEventChara:
      return id == -1 ? 99 : id;
    case TansakuManager::kEventObject:
      return id + 100 == -1 ? 99 : id + 100;
    case TansakuManager::kEventOther:
      return 99;
    default:
      return code;
  }
}

}  // namespace

void VodezaSceneController::Update() {
  if (manager_->GetWorkingState() == nullptr) return;
  if (phase == kScenePhaseWaiting) {
    _TakeRequest();
    return;
  }
  _RunPhase();
}

void VodezaSceneController::_EndStep() {
  if (WrdScriptState* state = manager_->GetWorkingState()) state->interpreter_hold = 0;
  manager_->SetHelpAllowed(1);
  manager_->SetBacklogAllowed(1);
  phase = kScenePhaseWaiting;
}

void VodezaSceneController::_Done() {
  if (WrdScriptState* state = manager_->GetWorkingState()) state->interpreter_hold = 0;
  phase = kScenePhaseWaiting;
}

void VodezaSceneController::_RunPhase() {
  WrdScriptState* state = manager_->GetWorkingState();
  TansakuManager* tansaku = TansakuManager::GetInstance();
  AdvUiManager* adv = manager_->GetAdvUi();
  switch (phase) {
    case kScenePhaseHandbook:
      if (WrdAnswerHandbookQuestion(manager_)) phase = kScenePhaseWaiting;
      return;
    case kScenePhaseExplore:
      if (tansaku == nullptr || tansaku->GetEvent() == -1) return;
      manager_->JumpToNumberLabel(VodezaLabel(tansaku->GetEventKind(), tansaku->GetEventId(), tansaku->GetEvent()));
      tansaku->ClearEvent();
      phase = kScenePhaseWaiting;
      return;
    case kScenePhaseExploreIdle:
    case kScenePhaseCameraMove:
      if (WrdExplorationWaitEnded(manager_, phase == kScenePhaseCameraMove)) phase = kScenePhaseWaiting;
      return;
    case 38:
      if (adv != nullptr && adv->IsVodezaDiagnosisDone() == 0) return;
      if (adv != nullptr) state->SetWork(kWorkDiagnosis, static_cast<int16_t>(adv->GetVodezaDiagnosisResult()));
      _EndStep();
      return;
    case 39:
      if (adv == nullptr || adv->IsVodezaListDone() != 0) _EndStep();
      return;
    case 41:
      if (adv == nullptr || adv->IsVodezaNumbersIdle() != 0) _EndStep();
      return;
    case 42:
    case 43:
      if (phase == 42) {
        manager_->SetHelpAllowed(0);
        manager_->SetBacklogAllowed(0);
      }
      phase = WrdShatterStep(phase);
      if (phase == 0) phase = 44;
      return;
    case 44:
      _EndStep();
      return;
    default:
      if (!_SideGame()) _Notice();
      return;
  }
}

// The side games of phases 6-37; false when the phase is none of them.
bool VodezaSceneController::_SideGame() {
  AdvUiManager* adv = manager_->GetAdvUi();
  WrdScriptState* state = manager_->GetWorkingState();
  auto won = [&](int32_t result) {
    if (result != 0) state->SetFlag(kFlagGameWon, true);
  };
  switch (phase) {
    // The first frame of each game is an idle one.
    case 6:
    case 10:
    case 11:
    case 14:
    case 15:
    case 26:
    case 34:
    case 35:
      ++phase;
      return true;
    case 7:
      if (adv != nullptr && adv->IsMenuBusy() != 0) return true;
      LeaveScene(0);
      phase = 8;
      return true;
    case 8:
      WrdRunPrizeMachine();
      phase = 9;
      return true;
    case 9:
      ReturnToScene(1);
      SaveData::SetModeOpen("ModeTwirlboxMachine", 1);
      if (FadeScreenManager* fade = FadeScreenManager::GetInstance())
        fade->Start(FadeScreenManager::kIn, FadeScreenManager::kBlack, 2.0f);
      phase = kScenePhaseWaiting;
      return true;
    case 12:
    case 16:
    case 36:
      if (phase == 12) PrizeExchangeGame();
      else if (phase == 16) VendingMachineGame();
      else CasinoPayoutScreen();
      ++phase;
      return true;
    case 13:
    case 17:
    case 37:
      ReturnToScene(2);
      phase = kScenePhaseWaiting;
      return true;
    // The salmon grab, the Sarn-run race and Monolith bring their own fonts.
    case 18:
    case 22:
    case 30:
      font.state = WrdSceneFont::kToRelease;
      font.Step(manager_->GetLanguageWord());
      ++phase;
      return true;
    case 19:
    case 23:
    case 27:
    case 31:
      LeaveScene(0);
      ++phase;
      return true;
    case 20:
      won(SalmonGrabGame());
      ++phase;
      return true;
    case 24:
      won(SarnRunGame());
      ++phase;
      return true;
    case 32:
      won(MonolithGame());
      ++phase;
      return true;
    case 21:
    case 25:
    case 33:
      ReturnToScene(1);
      if (phase != 21) font.state = WrdSceneFont::kToRequest;
      phase = kScenePhaseWaiting;
      return true;
    case 28:
      SetSlotMachineReel(parameter_name);
      won(SlotMachineGame());
      ReturnToScene(1);
      phase = 29;
      return true;
    case 29: {
      FadeScreenManager* fade = FadeScreenManager::GetInstance();
      if (fade == nullptr || fade->IsFading() == 0) phase = kScenePhaseWaiting;
      return true;
    }
    default:
      return false;
  }
}

// The item (45-47) and costume (48-50) notices; false for another phase.
bool VodezaSceneController::_Notice() {
  if (phase < 45 || phase > 50) return false;
  const int32_t first = phase < 48 ? 45 : 48;
  const int32_t next = WrdNoticeStep(manager_, &notice, phase - first, phase < 48 ? 0 : 1, parameter_name);
  if (next < 0) {
    _Done();
  } else {
    phase = first + next;
  }
  return true;
}
