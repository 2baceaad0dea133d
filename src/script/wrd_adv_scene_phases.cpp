// The exploration scene's controller (kind 1): one frame of its phases.
#include <cstdio>
#include <new>

#include "adventure/adv_ui_manager.h"
#include "adventure/chapter6_menu.h"
#include "casino/casino_side_games.h"
#include "postprocess/fade_screen_manager.h"
#include "postprocess/story_title_screen.h"
#include "racing/sarn_run_game.h"
#include "script/wrd_adv_scene_controller.h"
#include "script/wrd_adv_scene_games.h"
#include "script/wrd_script_manager.h"
#include "script/wrd_sound_output.h"
#include "shell/loading_screen.h"
#include "shell/save_data.h"
#include "world/area_point.h"
#include "world/bg_model.h"
#include "world/chara_model_manager.h"
#include "world/obj_model.h"
#include "world/tansaku_manager.h"

namespace {

constexpr int32_t kFlagVisualiser = 128;
constexpr int32_t kFlagMessageWindow = 129;
constexpr int32_t kFlagCasinoCoin = 149;
constexpr int32_t kFlagKinema = 6;
constexpr int32_t kObjectEventFlagBase = 144;  // flag (id + 144) picks label 99 over 98
constexpr int32_t kWorkWait = 5;
constexpr int32_t kWorkObjectWait = 6;
constexpr int32_t kWorkScenePlace = 50;
constexpr int32_t kScenePlaceSafe = 104;
constexpr int32_t kMapChangeWait = 8;
constexpr int32_t kTitleFramesPerUnit = 60;
constexpr int32_t kChapter6ItemFrames = 30;

// The time-limit words: display present, running, remaining time.
bool TimeLimitRunning(const WrdScriptState& state) { return state.time_limit_words[1] != 0; }
bool TimeLimitPresent(const WrdScriptState& state) { return state.time_limit_words[0] != 0; }
int32_t TimeLeft(const WrdScriptState& state) { return state.time_limit_words[4]; }

// The label an exploration event jumps to in an exploration scene.
int32_t ExploreLabel(WrdScriptState* state, int32_t kind, int32_t id, int32_t code) {
  if (kind == TansakuManager::kEventChara) return id == 100 ? 90 : id == 120 ? 91 : id;
  if (kind == TansakuManager::kEventObject || kind == TansakuManager::kEventObjectSecond) {
    const int32_t n = id + 100;
    if (n != 99) return n;
    state->SetWork(kWorkObjectWait, 0);
    return state->GetFlag(id + kObjectEventFlagBase) ? 99 : 98;
  }
  return code;
}

}  // namespace

void AdvSceneController::Update() {
  font.Step(manager_->GetLanguageWord());
  if (chapter6_menu != nullptr) chapter6_menu->Update();
  if (manager_->GetWorkingState() == nullptr) return;
  if (phase == kScenePhaseWaiting) {
    const int32_t taken = request;
    _TakeRequest();
    if (taken == 2 && phase == kScenePhaseExplore) {
      // Free exploration: the help of the map's kind and the key items shown.
      WrdScriptState* state = manager_->GetWorkingState();
      if (state->scene_kind == 1) manager_->SetHelpName(state->map_is_3d != 0 ? "HelpTansaku3D" : "HelpTansaku25D");
      if (AdvUiManager* adv = manager_->GetAdvUi()) adv->SetKeyItemDisplay(0, 0);
    }
    return;
  }
  _RunPhase();
}

void AdvSceneController::_RunPhase() {
  WrdScriptState* state = manager_->GetWorkingState();
  switch (phase) {
    case kScenePhaseHandbook:
      if (WrdAnswerHandbookQuestion(manager_)) phase = kScenePhaseWaiting;
      return;
    case kScenePhaseExplore:
      _Explore();
      return;
    case kScenePhaseExploreIdle:
    case kScenePhaseCameraMove:
      if (WrdExplorationWaitEnded(manager_, phase == kScenePhaseCameraMove)) phase = kScenePhaseWaiting;
      return;
    case 42:
    case 43:
      phase = WrdShatterStep(phase);
      if (phase == 0) phase = 44;
      return;
    case 44:
      _Done();
      return;
    case 47:
    case 48:
    case 49:
      _MapChange();
      return;
    case 50:
    case 51:
    case 52:
      _Chapter6Menu();
      return;
    case 53:
    case 55:
    case 56:
    case 57:
      _SafeDial();
      return;
    case 58:
    case 59:
    case 60:
    case 61:
    case 62:
    case 63:
      _Notice();
      return;
    case 64:
      title_screen = new (std::nothrow) StoryTitleScreen(state->mode_record[1] * kTitleFramesPerUnit);
      phase = 65;
      return;
    case 65:
      if (title_screen == nullptr || title_screen->Step() == -1) phase = 66;
      return;
    case 66:
      delete title_screen;
      title_screen = nullptr;
      _Done();
      return;
    default:
      if (phase >= 6 && phase <= 41) _SideGame();
      return;
  }
}

void AdvSceneController::_Explore() {
  WrdScriptState* state = manager_->GetWorkingState();
  TansakuManager* tansaku = TansakuManager::GetInstance();
  AdvUiManager* adv = manager_->GetAdvUi();
  if (tansaku == nullptr) return;
  if (tansaku->GetEvent() == -1) {
    if (tansaku->GetPendingKind() == TansakuManager::kEventObject) {
      // Asked once per object pointed at, not every frame it stays pointed.
      const int32_t number = tansaku->GetPendingNumber();
      ObjModelManager* objects = ObjModelManager::GetInstance();
      ObjModel* pointed = objects != nullptr ? objects->FindObject(number) : nullptr;
      if (pointed != nullptr && pointed->event_word == 0 && number != preloaded_object_) {
        manager_->PreloadMap(number);
        preloaded_object_ = number;
      }
    } else {
      preloaded_object_ = -1;
    }
    if (state->map_id == kCollectionMap) UpdateCollection();
    if (TimeLimitRunning(*state) && TimeLeft(*state) < 1 && tansaku->IsFreeMove() != 0) {
      tansaku->ApplyPlayer();
      if (state->map_id == kCollectionMap) state->collection_bits = state->collection_extra = state->collection_opened = 0;
      if (state->GetWork(kWorkScenePlace) == kScenePlaceSafe) state->safe_opened = 0;
      manager_->JumpToChoiceLabel("ChkTimeOutChap6");
      state->interpreter_hold = 0;
      phase = kScenePhaseWaiting;
      if (adv != nullptr) adv->ShowFieldHud(1);
    }
    return;
  }
  if (adv != nullptr) adv->SetKeyItemDisplay(2, 0);
  const int32_t kind = tansaku->GetEventKind();
  const int32_t n = ExploreLabel(state, kind, tansaku->GetEventId(), tansaku->GetEvent());
  if (kind == TansakuManager::kEventObjectSecond || n == 98 || n == 99) tansaku->SetButtonGuard();
  if (!TimeLimitPresent(*state)) {
    if (CharaModelManager* models = CharaModelManager::GetInstance()) models->SetMotionEffectsEnabled(0);
  }
  // Exploration has ended with the event; the next exploration starts clear.
  tansaku->ClearEvent();
  manager_->JumpToNumberLabel(n);
  phase = kScenePhaseWaiting;
}

void AdvSceneController::_SideGame() {
  WrdScriptState* state = manager_->GetWorkingState();
  AdvUiManager* adv = manager_->GetAdvUi();
  switch (phase) {
    // The prize machine.
    case 7:
      if (adv != nullptr && adv->IsMenuBusy() != 0) return;
      LeaveScene(0);
      phase = 8;
      return;
    case 8:
      WrdRunPrizeMachine();
      phase = 9;
      return;
    case 9:
      ReturnToScene(1);
      SaveData::SetModeOpen("ModeTwirlboxMachine", 1);
      if (FadeScreenManager* fade = FadeScreenManager::GetInstance())
        fade->Start(FadeScreenManager::kIn, FadeScreenManager::kBlack, 2.0f);
      if (state->bgm_id != -1) {
        WrdGetSoundOutput()->PlayBgm(state->bgm_cue, state->bgm_volume, 0, 0);
        if (adv != nullptr) adv->NoteBgm(state->bgm_id);
      }
      phase = kScenePhaseWaiting;
      return;
    // The prize exchange and the payout screen: the scene stays, its views too.
    case 12:
    case 40:
      if (phase == 12) PrizeExchangeGame();
      else CasinoPayoutScreen();
      ++phase;
      return;
    case 13:
    case 41:
      ReturnToScene(2);
      phase = kScenePhaseWaiting;
      return;
    // The vending machine and the escape game.
    case 15:
    case 19:
      LeaveScene(0);
      ++phase;
      return;
    case 16:
      VendingMachineGame();
      phase = 17;
      return;
    case 17:
      ReturnToScene(1);
      phase = kScenePhaseWaiting;
      return;
    case 20:
      EscapeGame(parameter_name, escape_value, escape_names, escape_texts, escape_voices);
      font.state = WrdSceneFont::kToRequest;
      phase = 21;
      return;
    case 21: {
      char label[16];
      std::snprintf(label, sizeof(label), "%d", GetEscapeGameResult() + 10000);
      manager_->JumpToChoiceLabel(label);
      ReturnToScene(1);
      phase = kScenePhaseWaiting;
      return;
    }
    // The salmon grab, the Sarn-run race and Monolith bring their own fonts.
    case 22:
    case 26:
    case 34:
      font.state = WrdSceneFont::kToRelease;
      font.Step(manager_->GetLanguageWord());
      ++phase;
      return;
    case 23:
    case 27:
    case 31:
    case 35:
      LeaveScene(0);
      ++phase;
      return;
    case 24:
    case 28:
    case 36:
      if (phase == 24) SalmonGrabGame();
      else if (phase == 28) SarnRunGame();
      else MonolithGame();
      ++phase;
      return;
    case 25:
    case 29:
    case 37:
      ReturnToScene(0);
      font.state = WrdSceneFont::kToRequest;
      manager_->story_busy = 0;
      phase = kScenePhaseWaiting;
      return;
    // The slot machine.
    case 32:
      SetSlotMachineReel(parameter_name);
      SlotMachineGame();
      ReturnToScene(0);
      if (FadeScreenManager* fade = FadeScreenManager::GetInstance())
        fade->Start(FadeScreenManager::kIn, FadeScreenManager::kBlack, 2.0f);
      phase = 33;
      return;
    case 33: {
      FadeScreenManager* fade = FadeScreenManager::GetInstance();
      if (fade != nullptr && fade->IsFading() != 0) return;
      manager_->story_busy = 0;
      phase = kScenePhaseWaiting;
      return;
    }
    // The first frame of each game is an idle one.
    case 6:
    case 10:
    case 11:
    case 14:
    case 18:
    case 30:
    case 38:
    case 39:
      ++phase;
      return;
    default:
      return;
  }
}

void AdvSceneController::_MapChange() {
  WrdScriptState* state = manager_->GetWorkingState();
  if (phase == 49) {
    phase = kScenePhaseWaiting;
    return;
  }
  if (phase == 48) {
    const int32_t chapter = state->GetWork(0);
    const int written = std::snprintf(script_name, sizeof(script_name), "chap%d/c%02d_%03d_%03d", chapter, chapter, 0,
                                      static_cast<int32_t>(state->map_id));
    if (written < 0 || written >= static_cast<int>(sizeof(script_name))) {
      // A cut name would call another script, and with the call stack clear
      // nothing would ever run again: the story ends.
      char text[128];
      std::snprintf(text, sizeof(text), "the map script name for chapter %d and map %d does not fit %zu bytes", chapter,
                    state->map_id, sizeof(script_name) - 1);
      script_name[0] = '\0';
      manager_->FailStoryAtNextStep(text);
    } else if (!manager_->CallScript(script_name, "lab_Top", 0)) {
      char text[160];
      std::snprintf(text, sizeof(text), "the map change cannot call the map's script \"%.100s\"", script_name);
      manager_->FailStoryAtNextStep(text);
    }
    manager_->readers_rebuild = 1;
    state->external_wait = 0;
    state->interpreter_hold = 0;
    phase = 49;
    return;
  }
  CharaModelManager* models = CharaModelManager::GetInstance();
  if (models != nullptr && !models->IsReady()) return;
  AdvUiManager* adv = manager_->GetAdvUi();
  if (state->GetFlag(kFlagVisualiser)) {
    if (adv != nullptr) adv->ShowVisualiser("fl_out");
    state->SetFlag(kFlagVisualiser, false);
  }
  if (state->GetFlag(kFlagCasinoCoin)) {
    if (adv != nullptr) adv->ShowCasinoCoin("fl_out");
    state->SetFlag(kFlagCasinoCoin, false);
  }
  if (state->GetFlag(kFlagMessageWindow)) {
    state->SetFlag(kFlagMessageWindow, false);
    if (adv != nullptr) adv->PlayMessageWindowLabel("fl_out");
  }
  if (state->GetFlag(kFlagKinema)) {
    if (adv != nullptr) adv->SetKinemaMode(0, 0, 0);
    state->SetFlag(kFlagKinema, false);
  }
  for (int32_t& placed : state->chara_placed) placed = 0;
  if (models != nullptr) models->ReleaseAll();
  if (ObjModelManager* objects = ObjModelManager::GetInstance()) objects->ReleaseAll();
  if (AreaPointManager* points = AreaPointManager::GetInstance()) points->DestroyAll();
  manager_->ResetCharaSlots();
  manager_->ResetObjects();
  manager_->ResetStageObjects();
  for (int32_t& chara : state->walking_chara) chara = -1;
  state->name_plate[0] = -1;
  state->name_plate[1] = WrdScriptState::kNobody;
  state->name_plate[2] = 0;
  state->hero_chara_plus_one = 0;
  ReleaseChapter6Menu();
  if (BgModel* stage = BgModel::GetInstance()) stage->RequestUnload();
  if (adv != nullptr) adv->SetMap(-1);
  manager_->SetPlayerControl(0);
  LoadingScreen::ShowIfIdle(0, 2);
  state->SetWork(kWorkWait, kMapChangeWait);
  phase = 48;
}

void AdvSceneController::_Chapter6Menu() {
  WrdScriptState* state = manager_->GetWorkingState();
  const int32_t first = state->mode_record[1];
  switch (phase) {
    case 50:
      state->chapter6_menu_page = first;
      state->chapter6_menu_open = 1;
      if (chapter6_menu != nullptr && first != 0) {
        chapter6_menu->Open(first);
        phase = 52;
        return;
      }
      ReleaseChapter6Menu();
      chapter6_menu = new (std::nothrow) Chapter6Menu();
      if (chapter6_menu == nullptr) {
        _Done();
        return;
      }
      chapter6_menu->Load();
      chapter6_menu->Update();
      phase = 51;
      return;
    case 51:
      if (chapter6_menu == nullptr) {
        _Done();
        return;
      }
      if (chapter6_menu->IsLoaded() == 0) return;
      for (int32_t i = 0; i < Chapter6Menu::kItemCount; ++i) chapter6_menu->SetItemFrames(i, kChapter6ItemFrames);
      chapter6_menu->Open(first);
      phase = 52;
      return;
    case 52: {
      const int32_t result = chapter6_menu != nullptr ? chapter6_menu->GetResult() : 0;
      if (result < 1 || result > 3) {
        if (chapter6_menu == nullptr) _Done();
        return;
      }
      manager_->JumpToNumberLabel(result);
      _Done();
      return;
    }
    default:
      return;
  }
}

void AdvSceneController::_Notice() {
  const int32_t first = phase < 61 ? 58 : 61;
  const int32_t next = WrdNoticeStep(manager_, &notice, phase - first, phase < 61 ? 0 : 1, parameter_name);
  if (next < 0) {
    _Done();
  } else {
    phase = first + next;
  }
}
