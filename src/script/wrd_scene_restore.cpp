// The scene restore of a continued game: StepSceneRestore rebuilds the scene
// a saved script state describes over several story frames (states 1-11) and
// then lets the interpreter go on at the saved program counter. This file
// holds the state machine, the check of the saved state, the begin (1), the
// program world (2), the loads (3), the screens (4) and the short path of a
// save point outside a scene (10, 11); the rebuild of the scene (5) is in
// wrd_scene_restore_scene.cpp, the kinema, flashes, settling and resume
// (6-9) in wrd_scene_restore_finish.cpp.
//
// The state comes from a save file: every index and count in it is checked
// before it is used, and a bad one ends the story with one error line naming
// it. A wait on something that can never arrive (a stage or a character
// model whose load has failed, a map the program world does not list, a
// script that is not there) ends the story the same way instead of holding
// it with the screen faded out; so does a model the model manager keeps
// refusing for want of a free model slot. Waits on the player have no limit.
#include "script/wrd_scene_restore.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "adventure/adv_ui_manager.h"
#include "kernel/log.h"
#include "menus/casino_window.h"
#include "postprocess/fade_screen_manager.h"
#include "save/save_data.h"
#include "script/wrd_chara_commands.h"
#include "script/wrd_scene_restore_support.h"
#include "script/wrd_script_manager.h"
#include "script/wrd_world_command_support.h"
#include "script_vm/wrd_interpreter.h"
#include "shell/game_server.h"
#include "shell/loading_screen.h"
#include "trial/trial_controller.h"
#include "trial_hud/trial_hud.h"
#include "world/stage/bg_model.h"
#include "world/characters/chara_model_manager.h"
#include "world/prog_world/prog_world_manager.h"
#include "trial/saiban_manager.h"

using namespace wrd_restore;
using namespace wrd_chara;
using wrd_command::Equal;

namespace {

constexpr int32_t kTimeLimitFloor = 18000;  // five minutes of frames

}  // namespace

// ---------------------------------------------------------------- the state machine

void WrdSceneRestore::HoldPlayerInput(bool held) {
  manager_.Story().story_busy = held ? 1 : 0;
  if (GameServer* server = GameServer::GetInstance()) server->SetInputBlocked(held ? 1 : 0);
}

int32_t WrdSceneRestore::Step() {
  if (_Working() == nullptr || _Runtime() == nullptr) return 0;
  switch (restore_state) {
    case kRestoreBegin:
      return _RestoreBegin();
    case kRestoreProgramWorld:
      return _RestoreProgramWorld();
    case kRestoreLoads:
      return _RestoreLoads();
    case kRestoreUi:
      return _RestoreUi();
    case kRestoreScene:
      return _RestoreScene();
    case kRestoreKinema:
      return _RestoreKinema();
    case kRestoreFlashes:
      return _RestoreFlashes();
    case kRestoreSettle:
      return _RestoreSettle();
    case kRestoreResume:
      return _RestoreResume();
    case kRestoreReset:
      _Working()->SetWork(WrdScriptManager::kWorkMode, 0);
      _Working()->scene_kind = 0;
      _Working()->map_id = -1;
      // While the restore runs these keep the saved entries and reset only the runtime's.
      manager_.ResetCharaSlots();
      manager_.ResetObjects();
      manager_.ResetStageObjects();
      restore_state = kRestoreReseat;
      return 0;
    case kRestoreReseat:
      return _RestoreReseat();
    default:
      return 0;
  }
}

int32_t WrdSceneRestore::_FailRestore(const char* format, ...) {
  char text[320];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  char why[400];
  std::snprintf(why, sizeof(why), "the continued scene cannot be restored: %s", text);
  restore_state = kRestoreIdle;
  HoldPlayerInput(false);
  LoadingScreen::Hide();
  manager_.Story().FailStory(manager_.Loader().GetCurrentPosition(), why);
  return 1;
}

// ---------------------------------------------------------------- the saved state's check

bool WrdSceneRestore::_CheckRestoreState(char* why, size_t size) const {
  const WrdScriptState& st = *_Working();
  auto bad = [&](const char* format, auto... values) {
    std::snprintf(why, size, format, values...);
    return false;
  };
  if (st.depth >= kWrdDepthCount) return bad("the call depth %d is none of 0-4", st.depth);
  for (int32_t d = 0; d <= st.depth; ++d) {
    if (!Terminated(st.script_package[d], kWrdNameSize) || !Terminated(st.script_file[d], kWrdNameSize) ||
        !Terminated(st.text_package[d], kWrdNameSize) || !Terminated(st.text_file[d], kWrdNameSize)) {
      return bad("the script names of call depth %d are not terminated within their fields", d);
    }
  }
  if (st.script_file[st.depth][0] == '\0') return bad("the current call depth %d names no script", st.depth);
  if (st.map_id != -1) {
    const WrdScriptLabelTbl* maps = manager_.GetLabelTable(kWrdLabelMap);
    const uint32_t rows = maps != nullptr ? maps->GetRowCount() : 0;
    if (st.map_id < 0 || static_cast<uint32_t>(st.map_id) >= rows) {
      return bad("the map id %d is no row of %s (%u rows)", st.map_id, WrdLabelTableFileName(kWrdLabelMap), rows);
    }
  }
  if (st.light_set_count < 0 || st.light_set_count > 10) return bad("the light-set count %d is outside 0-10", st.light_set_count);
  for (int32_t s = 0; s < kWrdCharaSlotCount; ++s) {
    if (st.chara_id[s] < -1) return bad("character slot %d holds the character %d", s, st.chara_id[s]);
    if (st.chara_anim[s][0] < -1 || st.chara_anim[s][1] < -1) {
      return bad("character slot %d holds the model numbers %d and %d", s, st.chara_anim[s][0], st.chara_anim[s][1]);
    }
  }
  for (int32_t k = 0; k < kObjectCount; ++k) {
    if (st.object_kind[k] > 2) return bad("object %d has the kind %d (0-2 exist)", k, st.object_kind[k]);
  }
  for (int32_t j = 0; j < kStageObjectCount; ++j) {
    const int32_t anim = static_cast<int8_t>(st.stage_object_value[j]);
    if (anim < -2 || anim >= BgModelStageObject::kAnimeKindCount) {
      return bad("stage object %d has the animation %d", j, anim);
    }
  }
  for (int32_t j = 0; j < 3; ++j) {
    if (st.kinema_text_shown[j] != 0 && !Terminated(st.kinema_text[j], sizeof(st.kinema_text[j]))) {
      return bad("the label of kinema position %d is not terminated within its %zu bytes", j, sizeof(st.kinema_text[j]));
    }
  }
  for (int32_t l = 0; l < kWrdEventFlashCount; ++l) {
    if (!Terminated(st.flash_name[l], sizeof(st.flash_name[l])) ||
        !Terminated(st.flash_label[l], sizeof(st.flash_label[l]))) {
      return bad("the name or label of event flash %d is not terminated within its 64 bytes", l);
    }
  }
  if (st.bgm_id != -1 && !Terminated(st.bgm_cue, sizeof(st.bgm_cue))) return bad("the music's cue name is not terminated");
  for (int32_t s = 0; s < 4; ++s) {
    if (st.se_id[s] != -1 && !Terminated(st.se_cue[s], sizeof(st.se_cue[s]))) {
      return bad("the cue name of sound slot %d is not terminated", s);
    }
  }
  for (int32_t n = 0; n < 2; ++n) {
    if (st.cutin_id[n] != -1 && !Terminated(st.cutin_label[n], sizeof(st.cutin_label[n]))) {
      return bad("the label of cut-in slot %d is not terminated", n);
    }
  }
  for (int32_t g = 0; g < kWrdAiEntryCount; ++g) {
    if (st.walking_chara[g] == -1) continue;
    const int32_t count = st.walking_step_count[g];
    if (count < 0 || count > kWrdAiRecordCount) {
      return bad("queued-step group %d has %d steps (0-%d)", g, count, kWrdAiRecordCount);
    }
    for (int32_t e = 0; e < count; ++e) {
      const WrdAiRecord step = *WrdGetAiRecord(st, g, e);
      if (step.kind < 0 || step.kind > 4) return bad("queued step %d of group %d has the kind %d", e, g, step.kind);
      if (step.kind != 4 && (step.step < 0 || step.step >= CharaMotion::kStepCount)) {
        return bad("queued step %d of group %d names the queue slot %d", e, g, step.step);
      }
    }
  }
  // Only the courtroom runs a statement loop (state 9 calls its script).
  const int32_t loop = st.statement_loop[0];
  if (st.GetWork(WrdScriptManager::kWorkMode) == 2 && (loop < 0 || loop > 999)) {
    return bad("the statement loop number %d is outside 0-999", loop);
  }
  return true;
}

// ---------------------------------------------------------------- state 1

int32_t WrdSceneRestore::_RestoreBegin() {
  WrdScriptState& st = *_Working();
  char why[200];
  if (!_CheckRestoreState(why, sizeof(why))) return _FailRestore("%s", why);
  const int32_t kind = st.GetWork(WrdScriptManager::kWorkMode);

  if (FadeScreenManager* fade = FadeScreenManager::GetInstance()) {
    fade->Start(FadeScreenManager::kOut, FadeScreenManager::kBlack, 1.0f);
  }
  manager_.Loader().readers_rebuild = 1;
  restore_counter = 0;
  st.SetFlag(WrdScriptManager::kFlagAutoMode, false);
  const char* save_point = SaveData::GetSavePointLabel();
  if (Equal(save_point, "saiban_pause")) st.external_wait = 0;
  HoldPlayerInput(true);
  if (kind != 3 && (Equal(save_point, "end") || Equal(save_point, "tansaku_savepoint"))) {
    LoadingScreen::ShowIfIdle(0, 0);
    restore_state = kRestoreReset;
    return 1;
  }
  if (kind == 0 || kind == 5) {
    // No scene of its own to rebuild (the game never saves in one): the plain
    // scene is made again, and the script goes on where it was saved with
    // the screen fading in (nothing else would lift the fade-out above).
    KtLog(KtLogLevel::kWarning, "story: the continued state has the scene kind %d; it resumes without a rebuilt scene",
          kind);
    st.scene_kind = 0;
    manager_.Story().ApplyMode();
    if (FadeScreenManager* fade = FadeScreenManager::GetInstance()) {
      fade->Start(FadeScreenManager::kIn, FadeScreenManager::kBlack, 1.0f);
    }
    LoadingScreen::ShowIfIdle(0, 0);
    restore_state = kRestoreReseat;
    return 1;
  }
  if (kind < 1 || kind > 4) return _FailRestore("the scene kind (work 2) %d is none of 0-5", kind);

  manager_.Story().button_guard = 1;
  message_restored = 0;
  st.scene_kind = 0;
  manager_.Story().ApplyMode();
  if (SaibanManager* court = SaibanManager::GetInstance()) court->SetStage(0);

  if (st.pworld_value_36760 != 0) {
    int32_t& remaining = st.time_limit_words[kTimeLimitRemaining];
    if (remaining < kTimeLimitFloor) remaining = kTimeLimitFloor;
    if (manager_.Scene().GetAdvUi() != nullptr) manager_.Scene().GetAdvUi()->SetTimerMode(1);
  }
  manager_.Story().requested_chapter_resident = kind == 3 ? 0 : st.GetWork(WrdScriptManager::kWorkChapterFlow);
  if (kind == 4) {
    LoadingScreen::ShowIfIdle(0, 0);
    restore_state = kRestoreProgramWorld;
    return 1;
  }

  if (st.map_id != -1) {
    // The check has made sure the map is a row of the map table.
    const char* map_name = manager_.GetLabelName(kWrdLabelMap, st.map_id);
    if (map_name == nullptr) map_name = "";
    wrd_world::LoadStage(&manager_, map_name);
    st.map_is_3d = wrd_world::IsMap3d(map_name) ? 1 : 0;
    if (kind == 1 || kind == 3) {
      if (manager_.Scene().GetAdvUi() != nullptr) manager_.Scene().GetAdvUi()->SetMap(st.map_id);
      manager_.Loader().LoadMapText(map_name);
    }
    if (st.map_id == 240 || st.map_id == 241) {
      if (CasinoWindow* casino = CasinoWindow::Prepare()) {
        casino->Open();
        casino->Update();
      }
    }
  }
  // The models the slots showed are loaded again with the animations they had.
  for (int32_t s = 0; s < kWrdCharaSlotCount; ++s) {
    if (st.chara_display_anim[s] == kShowFadeOut) st.chara_display_anim[s] = -1;
  }
  manager_.ReloadCharaSlots();
  LoadingScreen::ShowIfIdle(0, 0);
  restore_state = kRestoreLoads;
  return 1;
}

// ---------------------------------------------------------------- state 2

int32_t WrdSceneRestore::_RestoreProgramWorld() {
  WrdScriptState& st = *_Working();
  ProgWorldManager* world = ProgWorldManager::GetInstance();
  if (world == nullptr) return _FailRestore("the program world does not exist");
  if (!world->IsReady()) return 1;
  if (!world->HasMap(st.map_id)) return _FailRestore("the map %d is not in the program world's map list", st.map_id);
  world->EnableMap(1);
  for (int32_t i = 0; i < kWrdCharaSlotCount; ++i) {
    const int32_t id = st.chara_id[i];
    if (id == -1) continue;
    world->AddChara(id);
    ProgWorldChara* chara = world->FindChara(id);
    if (chara == nullptr) continue;
    chara->display[0] = st.chara_visible[i];
    chara->display[1] = st.pworld_chara_shown[i];
    chara->display[2] = st.pworld_chara_shown2[i];
    if (id == 0 && st.board_value == 1) chara->board = 1;
    if (st.icon_flag[i] != 0) world->SetCharaIcon(st.icon_kind[i], id, 0.0f);
    if (st.pworld_chara_placed[i] == 0) {
      chara->SetTablePosition(st.chara_point[i]);
    } else {
      chara->x = st.pworld_chara_position[i][0];
      chara->y = st.pworld_chara_position[i][1];
    }
    RestoreCameraMove(world, st, i);
  }
  for (int32_t k = 0; k < kObjectCount; ++k) {
    if (st.object_kind[k] == 0) continue;
    world->AddObject(k);
    ProgWorldObject* object = world->FindObject(k);
    if (object == nullptr) continue;
    world->InitObject(object, k);
    object->draw = st.object_draw[k];
    object->collision = st.object_collision[k];
    object->select = st.object_value[k];
  }
  world->ApplyField(st.pworld_field_position[0], st.pworld_field_position[1]);
  restore_state = kRestoreLoads;
  return 1;
}

// ---------------------------------------------------------------- state 3

int32_t WrdSceneRestore::_RestoreLoads() {
  WrdScriptState& st = *_Working();
  const int32_t kind = st.GetWork(WrdScriptManager::kWorkMode);
  if (st.map_id == 240 || st.map_id == 241) {
    CasinoWindow* casino = CasinoWindow::GetInstance();
    if (casino != nullptr && casino->IsOpen() == 0) {
      casino->Update();
      return 1;
    }
  }
  if (kind == 4) {
    if (!ProgramWorldLoaded()) return 1;
  } else if (st.map_id != -1) {
    const wrd_world::StageStatus stage = wrd_world::GetStageStatus(manager_.World());
    if (stage.kind == wrd_world::StageStatus::kFailed) {
      return _FailRestore("the stage \"%.40s\" could not be loaded (%.100s)", stage.name, stage.error);
    }
    if (stage.kind == wrd_world::StageStatus::kWaiting) return 1;
    const int32_t slots = manager_.UpdateCharaSlots();
    if (slots == WrdScriptManager::kCharaSlotsFailed) return _FailRestore("%s", manager_.GetCharaSlotError());
    CharaModelManager* models = CharaModelManager::GetInstance();
    if (models == nullptr) {
      restore_state = kRestoreUi;
      return 1;
    }
    if (!models->IsReady()) return 1;
    for (int32_t s = 0; s < kWrdCharaSlotCount; ++s) {
      if (st.chara_id[s] == -1 || st.chara_visible[s] != 1) continue;
      if (ShownModel(manager_.World(), _Runtime(), s) != nullptr) continue;
      if (_Runtime()->chara_slot_state[s] == kWrdSlotEmpty) {
        if (st.chara_anim[s][0] < 0) {
          return _FailRestore("character slot %d (character %d) is shown but has no model to load", s, st.chara_id[s]);
        }
        // Still empty after the slot update: its load was refused (every model slot taken).
        if (++restore_counter >= kRefusedLoadLimit) {
          return _FailRestore("the model of character %d (slot %d) was refused %d times: every model slot is taken",
                              st.chara_id[s], s, restore_counter);
        }
      }
      return 1;
    }
    restore_counter = 0;
    for (int32_t s = 0; s < kWrdCharaSlotCount; ++s) {
      if (st.chara_id[s] == -1 || st.chara_visible[s] != 1) continue;
      CharaModel* model = ShownModel(manager_.World(), _Runtime(), s);
      if (st.chara_id[s] == kRobotChara) {
        model->SetUpRobotControl();
      } else {
        model->SetUpAiControl(st.chara_battle_motion[s][0] != -1 ? 1 : 0);
      }
    }
  }
  restore_state = kRestoreUi;
  return 1;
}

// ---------------------------------------------------------------- state 4

int32_t WrdSceneRestore::_RestoreUi() {
  WrdScriptState& st = *_Working();
  const int32_t kind = st.GetWork(WrdScriptManager::kWorkMode);
  const int32_t slots = manager_.UpdateCharaSlots();
  if (slots == WrdScriptManager::kCharaSlotsFailed) return _FailRestore("%s", manager_.GetCharaSlotError());
  manager_.Story().UpdateScene();
  if (manager_.AreCharaModelsReady() == 0) return 1;
  if (kind == 2) {
    if (manager_.Scene().GetTrialHud() != nullptr && manager_.Scene().GetTrialHud()->IsSettled() == 0) return 1;
    uint8_t* window = TrialWindowBytes(&st);
    if (window[3] == 1 || window[3] == 2) {
      window[3] = 1;
      if (manager_.Scene().GetTrialHud() != nullptr &&
          manager_.Scene().GetTrialHud()->PlaceConversationWindow(window[0], window[1], window[2], 1, 1) == 0)
        return 1;
      // Set at once: the window's label is started, not waited for.
      restore_state = kRestoreScene;
      if (st.GetFlag(WrdScriptManager::kFlagMessageWindow) && manager_.Scene().GetTrialHud() != nullptr)
        manager_.Scene().GetTrialHud()->PlayConversationLabel("fl_in");
      return 1;
    }
  } else {
    if (manager_.Scene().GetAdvUi() != nullptr && manager_.Scene().GetAdvUi()->IsReady() == 0) return 1;
    if (!st.GetFlag(WrdScriptManager::kFlagPlayerControl) && manager_.Scene().GetAdvUi() != nullptr &&
        manager_.Scene().GetAdvUi()->PlayMessageWindowLabel("fl_in") == 0) {
      return 1;
    }
  }
  restore_state = kRestoreScene;
  return 1;
}

// ---------------------------------------------------------------- state 11

int32_t WrdSceneRestore::_RestoreReseat() {
  WrdScriptState& st = *_Working();
  const WrdScriptFile* reader = manager_.Loader().GetReader(st.depth);
  if (reader == nullptr) return 0;  // its script is still loading (a load that fails ends the story)
  char why[200];
  if (!ReseatInterpreter(manager_, why, sizeof(why))) return _FailRestore("%s", why);
  st.external_wait = 0;
  HoldPlayerInput(false);
  restore_state = kRestoreIdle;
  LoadingScreen::Hide();
  return 0;
}

WrdScriptState* WrdSceneRestore::_Working() const { return manager_.GetWorkingState(); }

WrdRuntimeState* WrdSceneRestore::_Runtime() const { return manager_.GetRuntimeState(); }
