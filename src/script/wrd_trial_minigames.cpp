#include "script/wrd_trial_minigames.h"

#include <cstdio>

#include "kernel/log.h"
#include "postprocess/fade_screen_manager.h"
#include "save/save_data.h"
#include "script/wrd_script_manager.h"
#include "shell/game_server.h"
#include "tables/game_resident_manager.h"
#include "trial/minigame_break_overlay.h"
#include "trial/minigame_overlay_host.h"
#include "trial/trial_controller.h"
#include "trial_minigames/anagram_game.h"
#include "trial_minigames/game_anagram_host.h"
#include "trial_minigames/game_imagination_host.h"
#include "trial_minigames/imagination_game.h"
#include "trial_minigames/game_theory_arming_court_battle.h"
#include "trial_minigames/game_theory_arming_host.h"
#include "trial_minigames/theory_arming_game.h"
#include "world/stage/bg_model.h"
#include "world/characters/camera_manager.h"

namespace {

constexpr int32_t kTrialResident = 2;
constexpr int32_t kViews = 3;
// The mode record's fourth word: the last mode command's fourth argument.
constexpr int32_t kModeFlagWord = 3;
// Chapter 6's battle binds the character of this script slot.
constexpr int32_t kCourtBattleOpponent = 7;

class StoryFrameWait final : public LogicFrameWait {
 public:
  void WaitNextFrame() override { WrdScriptManager::WaitFrame(); }
};

const char* GameName(TrialMinigameLink::Game /*game*/) { return "the brain drive"; }

}  // namespace

LogicFrameWait& WrdStoryFrameWait() {
  static StoryFrameWait wait;
  return wait;
}

void WrdAnagramPhaseRecord::WriteResult(const AnagramResult& result) {
  const TrialController* trial = manager_.GetTrialController();
  if (trial == nullptr) return;
  TrialPhaseRecord* record = SaveData::GetTrialPhaseResult(trial->GetClearedPhases());
  if (record == nullptr) {
    KtLog(KtLogLevel::kWarning, "trial: the anagram's phase record %d is outside 0-49", trial->GetClearedPhases());
    return;
  }
  *record = TrialPhaseRecord{};
  record->kind = result.kind;
  record->time_tenths = int32_t(result.tenths);
  record->value = int32_t(result.initial_time);
  record->time_frames = int32_t(result.time_left);
  record->first_difficulty = result.first_difficulty;
  record->second_difficulty = result.second_difficulty;
}

void WrdTrialMinigames::SetMascotItem(Game game, int32_t allowed) {
  if (game == kAnagram) SetAnagramMascotItem(allowed);
  if (game == kPictureDig) SetImaginationMascotAllowed(allowed);
}

void WrdTrialMinigames::SetStage(Game game, const char* name) {
  if (game == kAnagram) SetAnagramStage(name);
  if (game == kPictureDig) SetImaginationProblem(name);
  if (game == kTheoryArming) SetTheoryArmingStage(name);
}

void WrdTrialMinigames::Run(Game game) {
  if (game == kAnagram) {
    WrdAnagramPhaseRecord record(manager_);
    GameAnagramHost host(manager_.TaskParent(), record, wait_);
    RunAnagram(host);
    host.RestoreScreen();
    // Data the anagram cannot run on ends the story too (a loss would only
    // offer the same broken game again).
    if (GetAnagramError()[0] != '\0') {
      char line[224];
      std::snprintf(line, sizeof(line), "the anagram cannot run: %s", GetAnagramError());
      manager_.FailStoryAtNextStep(line);
    }
    return;
  }
  if (game == kTheoryArming) {
    WrdAnagramPhaseRecord record(manager_);
    GameTheoryArmingHost host(record, wait_);
    RunTheoryArming(host);
    // Data the battle cannot run on ends the story (the broken-data rule).
    if (GetTheoryArmingError()[0] != '\0') {
      char line[224];
      std::snprintf(line, sizeof(line), "the argument battle cannot run: %s", GetTheoryArmingError());
      manager_.FailStoryAtNextStep(line);
    }
    return;
  }
  if (game == kPictureDig) {
    WrdAnagramPhaseRecord record(manager_);
    GameImaginationHost host(manager_.TaskParent(), record, wait_);
    host.PrepareScreen();
    RunImagination(host);
    host.RestoreScreen();
    // Data the dig cannot run on ends the story (the broken-data rule).
    if (GetImaginationError()[0] != '\0') {
      char line[224];
      std::snprintf(line, sizeof(line), "the picture dig cannot run: %s", GetImaginationError());
      manager_.FailStoryAtNextStep(line);
    }
    return;
  }
  KtLog(KtLogLevel::kWarning, "trial: %s is not in this build; it ends as a skip", GameName(game));
}

int32_t WrdTrialMinigames::GetResult(Game game) {
  if (game == kAnagram) return HasAnagramFailed();
  if (game == kTheoryArming) return GetTheoryArmingResult();
  if (game == kPictureDig) return HasImaginationFailed();
  return 0;
}

int32_t WrdTrialMinigames::WasMascotCaught(Game game) {
  if (game == kAnagram) return WasAnagramMascotCaught();
  if (game == kPictureDig) return WasImaginationMascotCaught();
  return 0;
}

void WrdTrialMinigames::CaptureScreenForMinigame() {
  GameMinigameOverlayHost overlay(wait_);
  FreezeScreenForMinigame(overlay);
}

void WrdTrialMinigames::SettleCharaSlots() { manager_.SettleCharaSlots(); }
void WrdTrialMinigames::HideCharacters() { manager_.HideCharaSlots(); }
void WrdTrialMinigames::ShowCharacters() { manager_.ShowCharaSlots(); }
void WrdTrialMinigames::ReleaseMenuScreens() { manager_.Scene().CloseMenus(); }
void WrdTrialMinigames::CreateMenuScreens() { manager_.Scene().EnsureMenus(); }

void WrdTrialMinigames::SetStageShown(int32_t shown) {
  BgModel* stage = manager_.World().Stage();
  if (stage == nullptr) return;
  stage->SetPostProcessEnabled(shown != 0);
  stage->SetVisible(shown != 0);
}

void WrdTrialMinigames::RequestModeResident(int32_t mode) {
  if (mode == kTrialResident) {
    manager_.Story().requested_mode_resident = kTrialResident;
  } else if (GameResidentManager* resident = GameResidentManager::GetInstance()) {
    resident->RequestModeResident(mode);
  }
}

void WrdTrialMinigames::ResetViewTargets() {
  if (GameServer* server = GameServer::GetInstance()) {
    GameViewCaptures& views = server->captures();
    views.DisableViewTargets();
    views.CreateViewTarget(0);
    for (int32_t view = 1; view < kViews; ++view) views.DestroyViewTarget(view);
    views.UnfreezeScreen();
  }
  if (CameraManager* cameras = manager_.World().Cameras()) cameras->SetAllCamerasEnabled(true);
}

void WrdTrialMinigames::WaitNextFrame() { wait_.WaitNextFrame(); }

void WrdTrialMinigames::UpdateFade() { manager_.World().Fade().Update(); }

void WrdTrialMinigames::SetBgmId(int32_t id) {
  if (WrdScriptState* state = manager_.GetWorkingState()) state->bgm_id = static_cast<int16_t>(id);
}

int32_t WrdTrialMinigames::GetMinigameFlag() {
  const WrdScriptState* state = manager_.GetWorkingState();
  return state != nullptr ? state->mode_record[kModeFlagWord] : -1;
}

int32_t WrdTrialMinigames::GetFlag(int32_t n) { return manager_.GetFlag(n); }

void WrdTrialMinigames::SetFlag(int32_t n) { manager_.SetFlag(n, 1); }

void WrdTrialMinigames::SetCollectibleBit(int32_t bit) {
  if (bit >= 0) SaveData::SetHiddenMascotFound(static_cast<uint32_t>(bit));
}

WrdTrialMinigames::WrdTrialMinigames(WrdScriptManager& manager, LogicFrameWait& wait)
    : manager_(manager), wait_(wait), court_record_(manager) {}
WrdTrialMinigames::~WrdTrialMinigames() = default;

void WrdTrialMinigames::CreateCourtBattle() {
  court_battle_ = std::make_unique<GameTheoryArmingCourtBattle>(court_record_, manager_.TaskParent());
  court_battle_->Game().StartLoad();
  court_battle_->Game().SetModelSlot(manager_.FindCharaSlot(kCourtBattleOpponent));
}

bool WrdTrialMinigames::UpdateCourtBattleLoad() {
  if (court_battle_ == nullptr) return true;
  court_battle_->Game().UpdateLoad();
  return court_battle_->Game().IsLoaded();
}

void WrdTrialMinigames::StartCourtBattleIntro(int32_t frames) {
  if (court_battle_ != nullptr) court_battle_->Game().StartIntroCamera(frames);
}

void WrdTrialMinigames::UpdateCourtBattleOpponent() {
  if (court_battle_ != nullptr) court_battle_->Game().UpdateOpponent();
}

void WrdTrialMinigames::StartCourtBattle() {
  if (court_battle_ != nullptr) court_battle_->Game().StartPlay();
}

int32_t WrdTrialMinigames::StepCourtBattle() {
  if (court_battle_ == nullptr) return TheoryArmingChainGame::kLost;
  TheoryArmingChainGame& game = court_battle_->Game();
  const int32_t step = game.Step();
  // Data the battle cannot run on ends the story, as the argument battle's does.
  if (step != TheoryArmingChainGame::kRunning && game.HasFailed()) {
    char line[224];
    std::snprintf(line, sizeof(line), "the argument battle cannot run: %s", game.GetError());
    manager_.FailStoryAtNextStep(line);
  }
  // The controller's time-over branch ("ChkTimeOut") rather than the lost one.
  if (step == TheoryArmingChainGame::kLost && !game.HasFailed() && game.IsTimeOver() && !game.IsVoiceLost())
    return 3;
  return step;
}

void WrdTrialMinigames::DestroyCourtBattle() {
  if (court_battle_ == nullptr) return;
  court_battle_->Game().ReleaseTables();
  court_battle_->Game().Destroy();
  court_battle_.reset();
}

int32_t WrdTrialMinigames::GetCourtBattleInputActive() {
  return court_battle_ != nullptr && court_battle_->Game().IsInputActive() ? 1 : 0;
}
