// The second story line's scene controller (kind 3): one frame of its phases.

#include "adventure/adv_ui_manager.h"
#include "script/wrd_adv_scene_controller.h"
#include "script/wrd_script_manager.h"
#include "world/exploration/tansaku_manager.h"

namespace {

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
  _Done();
  manager_->SetHelpAllowed(1);
  manager_->SetBacklogAllowed(1);
}

void VodezaSceneController::_RunPhase() {
  WrdScriptState* state = manager_->GetWorkingState();
  TansakuManager* tansaku = TansakuManager::GetInstance();
  AdvUiManager* adv = manager_->Scene().GetAdvUi();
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
      if (adv != nullptr && adv->IsVodezaListDone() == 0) return;
      // The block after the command is the screen's texts, not the story's
      // next lines: the story goes on after its end marker.
      manager_->JumpToChoiceLabel("ChkEnd");
      _EndStep();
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
      if (!_SideGame(nullptr)) _Notice(45, 48);
      return;
  }
}
