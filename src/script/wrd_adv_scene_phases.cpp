// The exploration scene's controller (kind 1): one frame of its phases.
#include <cstdio>
#include <new>

#include "adventure/adv_ui_manager.h"
#include "adventure/chapter6_menu.h"
#include "casino/casino_side_games.h"
#include "postprocess/fade_screen_manager.h"
#include "kernel/log.h"
#include "kernel/text_encoding.h"
#include "media/pad_input_manager.h"
#include "postprocess/story_title_screen.h"
#include "script/wrd_adv_scene_controller.h"
#include "script/wrd_scene_objects.h"
#include "script/wrd_script_manager.h"
#include "shell/loading_screen.h"
#include "world/objects/area_point.h"
#include "world/stage/bg_model.h"
#include "world/characters/camera_manager.h"
#include "world/characters/chara_model_manager.h"
#include "world/objects/obj_model.h"
#include "world/exploration/tansaku_manager.h"

namespace {

constexpr int32_t kFlagVisualiser = 128;
constexpr int32_t kFlagMessageWindow = 129;
constexpr int32_t kFlagCasinoCoin = 149;
constexpr int32_t kFlagKinema = 6;
constexpr int32_t kObjectEventFlagBase = 144;  // flag (id + 144) picks label 99 over 98
constexpr int32_t kWorkObjectWait = 6;
constexpr int32_t kWorkScenePlace = 50;
constexpr int32_t kScenePlaceSafe = 104;
constexpr int32_t kTitleFramesPerUnit = 60;
constexpr int32_t kChapter6ItemFrames = 30;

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
    const int32_t taken = _TakeRequest();
    if (taken == 3) UpdateMapDoors();
    if (taken == 2 && phase == kScenePhaseExplore) {
      // A new exploration asks its pointed object's stage ahead afresh.
      preloaded_object_ = -1;
      pointer_.Restart();
      // Free exploration: the help of the map's kind and the key items shown.
      WrdScriptState* state = manager_->GetWorkingState();
      if (state->scene_kind == 1) manager_->SetHelpName(state->map_is_3d != 0 ? "HelpTansaku3D" : "HelpTansaku25D");
      if (AdvUiManager* adv = manager_->Scene().GetAdvUi()) adv->SetKeyItemDisplay(0, 0);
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
    case 64:
      // A request cut short (a map jump) may have left the last one behind.
      delete title_screen;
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
      if (!_SideGame(this)) _Notice(58, 61);
      return;
  }
}

void AdvSceneController::_Explore() {
  WrdScriptState* state = manager_->GetWorkingState();
  TansakuManager* tansaku = TansakuManager::GetInstance();
  AdvUiManager* adv = manager_->Scene().GetAdvUi();
  if (tansaku == nullptr) return;
  if (tansaku->GetEvent() == -1) {
    _StepPointer(tansaku, adv);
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
    if (WrdTimeLimitRunning(*state) && WrdTimeLeft(*state) < 1 && tansaku->IsFreeMove() != 0) {
      tansaku->ApplyPlayer();
      if (state->map_id == kCollectionMap) state->collection_bits = state->collection_extra = state->collection_opened = 0;
      if (state->GetWork(kWorkScenePlace) == kScenePlaceSafe) state->safe_opened = 0;
      manager_->JumpToChoiceLabel("ChkTimeOutChap6");
      state->interpreter_hold = 0;
      phase = kScenePhaseWaiting;
      preloaded_object_ = -1;
      if (adv != nullptr) adv->ShowFieldHud(1);
    }
    return;
  }
  if (adv != nullptr) adv->SetKeyItemDisplay(2, 0);
  const int32_t kind = tansaku->GetEventKind();
  const int32_t n = ExploreLabel(state, kind, tansaku->GetEventId(), tansaku->GetEvent());
  if (kind == TansakuManager::kEventObjectSecond || n == 98 || n == 99) tansaku->SetButtonGuard();
  if (!WrdTimeLimitPresent(*state)) {
    if (CharaModelManager* models = CharaModelManager::GetInstance()) models->SetMotionEffectsEnabled(0);
  }
  // Exploration has ended with the event; the next exploration starts clear.
  tansaku->ClearEvent();
  preloaded_object_ = -1;
  manager_->JumpToNumberLabel(n);
  phase = kScenePhaseWaiting;
}

void AdvSceneController::_StepPointer(TansakuManager* tansaku, AdvUiManager* adv) {
  ObjModelManager* objects = ObjModelManager::GetInstance();
  const PadInputManager* pad = PadInputManager::GetInstance();
  CameraManager* cameras = CameraManager::GetInstance();
  const GameCamera* camera = cameras != nullptr ? cameras->GetCamera(0) : nullptr;
  if (adv == nullptr || objects == nullptr || camera == nullptr) return;
  WrdExplorePointer::Input input;
  if (pad != nullptr) {
    input.left = pad->IsLeftTrigger(0) != 0;
    input.right = pad->IsRightTrigger(0) != 0;
    input.decide = pad->IsDecideTrigger(1) != 0;
  }
  const WrdExplorePointer::Step step = pointer_.Update(input, *adv, *tansaku, *objects, *camera);
  if (step == WrdExplorePointer::kNothing) return;
  // The scripted input waits on these lines, as on the story's commands.
  char event[128];
  const int32_t object = pointer_.GetPointedObject();
  if (step == WrdExplorePointer::kPointed) {
    const char16_t* name = object >= 0 ? manager_->GetMapText(static_cast<uint32_t>(object)) : nullptr;
    char utf8[64] = {};
    if (name != nullptr) Utf16ToUtf8(utf8, sizeof(utf8), name, -1);
    std::snprintf(event, sizeof(event), "exploration: pointing at object %d (%s)", object, utf8);
  } else if (step == WrdExplorePointer::kInvestigated) {
    std::snprintf(event, sizeof(event), "exploration: object %d investigated, %d medals found", object,
                  pointer_.GetMedalsFound());
  } else {
    std::snprintf(event, sizeof(event), "exploration: object %d's event posted", object);
  }
  manager_->Scene().GetFieldHudWorld().Report(event);
}

void AdvSceneController::_MapChange() {
  WrdScriptState* state = manager_->GetWorkingState();
  if (phase == 49) {
    phase = kScenePhaseWaiting;
    return;
  }
  if (phase == 48) {
    // The map jump has cleared every call depth: without the new map's
    // script nothing would run again, so a name that cannot be made or
    // called ends the story.
    const int32_t chapter = state->GetWork(0);
    const int written = std::snprintf(script_name, sizeof(script_name), "chap%d/c%02d_%03d_%03d", chapter, chapter, 0,
                                      static_cast<int32_t>(state->map_id));
    const bool fits = written >= 0 && written < static_cast<int>(sizeof(script_name));
    if (!fits) script_name[0] = '\0';
    if (fits && manager_->Loader().CallScript(script_name, "lab_Top", 0)) {
      manager_->Loader().readers_rebuild = 1;
    } else {
      char text[256];
      std::snprintf(text, sizeof(text), "the map change to map %d of chapter %d has no script to call (\"%s\")",
                    state->map_id, chapter, script_name);
      manager_->Story().FailStoryAtNextStep(text);
    }
    state->external_wait = 0;
    state->interpreter_hold = 0;
    phase = 49;
    return;
  }
  CharaModelManager* models = CharaModelManager::GetInstance();
  if (models != nullptr && !models->IsReady()) return;
  AdvUiManager* adv = manager_->Scene().GetAdvUi();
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
  // The stage scene goes as MAP's delete clears it; the map id is the new one.
  manager_->ClearStageScene(1);
  manager_->SetPlayerControl(0);
  LoadingScreen::ShowIfIdle(0, 2);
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
      chapter6_menu = NewChapter6Menu(special_menu_host_);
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
