// The scene restore's state 5: once the stage, the models and the screens are
// there, the saved scene is put back in one frame: the flash elements, the
// objects, the stage objects' animations, the characters with their poses,
// motions and queued steps, the player and the scene kind's own parts (the
// courtroom's views and cameras, the program world's camera), the message
// window with its line, the displays and the sound. Every index used here was
// checked when the restore began (wrd_scene_restore.cpp).
#include <cstring>

#include "adventure/adv_flash_ui.h"
#include "adventure/adv_ui_manager.h"
#include "kernel/log.h"
#include "script/wrd_adv_scene_controller.h"
#include "script/wrd_camera_commands.h"
#include "script/wrd_chara_commands.h"
#include "script/wrd_command_support.h"
#include "script/wrd_message_rules.h"
#include "script/wrd_scene_restore.h"
#include "script/wrd_scene_restore_support.h"
#include "script/wrd_script_manager.h"
#include "script/wrd_sound_output.h"
#include "shell/game_server.h"
#include "trial/trial_controller.h"
#include "trial_hud/trial_hud.h"
#include "world/objects/area_point.h"
#include "world/stage/bg_model.h"
#include "world/characters/camera_manager.h"
#include "world/characters/chara_model_manager.h"
#include "world/stage/lens_flare_manager.h"
#include "world/objects/obj_model.h"
#include "world/prog_world/prog_world_manager.h"
#include "trial/saiban_manager.h"
#include "world/exploration/tansaku_manager.h"

using namespace wrd_restore;
using namespace wrd_chara;

namespace {

constexpr int32_t kFlagCostumeA = 113;
constexpr int32_t kFlagCostumeOverlay = 122;
constexpr int32_t kFlagCostumeB = 123;
constexpr int32_t kFlagVisualiser = 128;
constexpr int32_t kFlagDrink = 126;
constexpr int32_t kFlagStatusA = 137;
constexpr int32_t kFlagStatusB = 138;
constexpr int32_t kFlagTrialCostume = 145;
constexpr int32_t kFlagFame = 148;
constexpr int32_t kFlagZoom = 153;
constexpr int32_t kCostumeChara = 12;
using wrd_command::kWorkHero;
constexpr int32_t kWorkNumberA = 3;
constexpr int32_t kWorkNumberB = 21;
constexpr int32_t kWorkScreenLayout = 12;

// The trial window's line as LOC showed it: its plate, its text at its speed, the button awaited.
void ShowTrialLine(TrialHud* hud, const WrdScriptState& st, const char16_t* line) {
  const wrd_message::TrialPlate shown = wrd_message::ShownTrialPlate(st);
  hud->SetNamePlate(shown.speaker, shown.plate);
  hud->SetConversationText(line, wrd_message::LineSpeed(st, true));
  hud->SetWaitRequested(1);
}

void RestoreQueuedSteps(const WrdScriptState& st, int32_t group, CharaMotion* ai) {
  for (int32_t e = 0; e < st.walking_step_count[group]; ++e) {
    const WrdAiRecord r = *WrdGetAiRecord(st, group, e);
    switch (r.kind) {
      case 0:
        ai->QueueWaitStep(r.step, r.value, r.time, r.position[0], r.position[1], r.position[2]);
        break;
      case 1:
        ai->QueueWaitStepAtKey(r.step, r.value, r.time, r.point);
        break;
      case 2:
        ai->QueueMoveStep(r.step, r.value, r.position[0], r.position[1], r.position[2]);
        break;
      case 3:
        ai->QueueMoveStepToKey(r.step, r.value, r.point);
        break;
      default:
        ai->StartQueue();
        break;
    }
  }
}

}  // namespace

int32_t WrdSceneRestore::_RestoreScene() {
  WrdScriptState& st = *_Working();
  const int32_t kind = st.GetWork(WrdScriptManager::kWorkMode);
  if (kind == 4 && !ProgramWorldLoaded()) return 1;
  if (manager_.UpdateCharaSlots() == WrdScriptManager::kCharaSlotsFailed)
    return _FailRestore("%s", manager_.GetCharaSlotError());
  manager_.Story().UpdateScene();

  if (manager_.Scene().GetFlashUi() != nullptr) {
    for (int32_t n = 0; n < 2; ++n) {
      if (st.cutin_id[n] != -1) manager_.Scene().GetFlashUi()->PlayCutIn(n, st.cutin_id[n], st.cutin_label[n]);
    }
    if (st.ktd_flash_id != -1) manager_.Scene().GetFlashUi()->PlayKtd(st.ktd_flash_id, "fl_in");
    for (int32_t n = 0; n < AdvFlashUi::kBackgroundCount; ++n) {
      if (st.bg_flash_id[n] == -1) continue;
      int16_t values[2];
      std::memcpy(&values[0], st.bg_flash_values + 2 * n, 2);
      std::memcpy(&values[1], st.bg_flash_values + 4 + 2 * n, 2);
      manager_.Scene().GetFlashUi()->RestartBackground(n, "fl_in", st.bg_flash_id[n], values[0], values[1]);
    }
  }
  if (kind == 4) {
    if (manager_.Scene().GetAdvUi() != nullptr && st.GetFlag(kFlagFame))
      manager_.Scene().GetAdvUi()->ShowPWorldFame("fl_in");
    if (manager_.Scene().GetAdvUi() != nullptr && st.GetFlag(kFlagZoom))
      manager_.Scene().GetAdvUi()->ShowPWorldZoom("fl_in");
    _RestoreProgramWorldScene();
  } else {
    _RestoreObjects();
    _RestoreCharacters();
  }
  // (The slots' brightness flashes and the trial's screen elements need no
  // step here: their owners read the saved words each frame.)
  _RestoreSceneKind();
  _RestoreMessage();

  // Displays.
  if (kind == 2) {
    if (manager_.Scene().GetTrialHud() != nullptr && st.GetFlag(kFlagStatusA)) {
      manager_.Scene().GetTrialHud()->ShowStatus(0);
    } else if (manager_.Scene().GetTrialHud() != nullptr && st.GetFlag(kFlagStatusB)) {
      manager_.Scene().GetTrialHud()->ShowStatus(1);
    }
  } else if (manager_.Scene().GetAdvUi() != nullptr) {
    if (st.GetFlag(kFlagVisualiser)) manager_.Scene().GetAdvUi()->ShowVisualiser("fl_in");
    if (st.GetFlag(kFlagFame)) manager_.Scene().GetAdvUi()->ShowPWorldFame("fl_in");
    if (kind == 3 && st.number_display != 0) {
      manager_.Scene().GetAdvUi()->SetVodezaNumbers(1, st.GetWork(kWorkNumberA), st.GetWork(kWorkNumberB),
                                                    st.GetWork(kWorkNumberB));
    }
    if (kind == 3 && st.GetFlag(kFlagDrink)) manager_.Scene().GetAdvUi()->ShowDrink("fl_in");
  }
  // Sound.
  WrdSoundOutput* sound = WrdGetSoundOutput();
  if (st.bgm_id == -1) {
    sound->StopBgm(8);
  } else {
    sound->PlayBgm(st.bgm_cue, st.bgm_volume, 0, 0);
    if (manager_.Scene().GetAdvUi() != nullptr) manager_.Scene().GetAdvUi()->NoteBgm(st.bgm_id);
  }
  for (int32_t s = 0; s < 4; ++s) {
    if (st.se_id[s] != -1) sound->PlaySe(st.se_cue[s], st.se_volume[s]);
  }
  restore_state = kRestoreKinema;
  return 1;
}

void WrdSceneRestore::_RestoreObjects() {
  WrdScriptState& st = *_Working();
  const int32_t kind = st.GetWork(WrdScriptManager::kWorkMode);
  ObjModelManager* objects = ObjModelManager::GetInstance();
  AreaPointManager* points = AreaPointManager::GetInstance();
  for (int32_t k = 0; k < kObjectCount; ++k) {
    if (st.object_kind[k] == 1 && objects != nullptr) {
      objects->CreateObject(k, -1);
      ObjModel* object = objects->FindObject(k);
      if (object == nullptr) continue;
      object->SetBgPartEnabled(st.object_draw[k]);
      if (kind == 2) continue;
      if (st.object_extra[k] != 0) object->first_model_value = 1;
      if (st.object_collision[k] == 0) object->SetCollision(0);
      if (st.object_value[k] == 0) object->SetActive(0);
    } else if (st.object_kind[k] == 2 && points != nullptr) {
      points->CreatePoint(k, -1);
      AreaPoint* point = manager_.Scene().GetAdvSceneController() != nullptr
                             ? manager_.Scene().GetAdvSceneController()->GetAreaPoint(k)
                             : points->FindPoint(k);
      if (point != nullptr) point->SetValue(st.object_value[k]);
    }
  }
  TansakuManager* explore = TansakuManager::GetInstance();
  if (kind >= 1 && kind <= 3 && explore != nullptr) explore->ShowStage(1);
  if (BgModel* stage = BgModel::GetInstance()) {
    for (int32_t j = 0; j < kStageObjectCount; ++j) {
      const int32_t anim = static_cast<int8_t>(st.stage_object_value[j]);
      BgModelStageObject* object = anim != -1 ? stage->GetStageObject(j) : nullptr;
      if (object == nullptr || st.stage_object_state[j] != 1 || anim == -2) continue;
      object->PlayAnime(anim, st.stage_object_value2[j], -1.0f);
    }
  }
  if (objects != nullptr) objects->FinishRestore();
  if (st.medals_pending != 0 && manager_.Scene().GetAdvSceneController() != nullptr) {
    manager_.Scene().GetAdvSceneController()->ApplyMedalReactions(st.map_id);
  }
  if (kind == 2) {
    if (SaibanManager* court = SaibanManager::GetInstance()) {
      court->ResetSeats();
      court->SetSeatMode(0);
    }
  }
}

void WrdSceneRestore::_RestoreCharacters() {
  WrdScriptState& st = *_Working();
  CharaModelManager* models = CharaModelManager::GetInstance();
  if (models == nullptr) return;
  for (int32_t i = 0; i < kWrdCharaSlotCount; ++i) {
    const int32_t id = st.chara_id[i];
    if (id == -1) continue;
    CharaModel* model = models->FindCharaModel(id);
    if (model == nullptr) continue;
    CharaMotion* ai = model->GetMotion();
    if (st.chara_visible[i] == 1) {
      if (st.chara_rotation[i][1] != 0.0f) {
        std::memcpy(model->rotation, st.chara_rotation[i], sizeof(model->rotation));
        if (id >= 35 && id <= 39) model->SetHeading(st.chara_rotation[i][1]);
      }
      if (ai == nullptr) continue;
      const int32_t route = st.chara_walk_params[i][0];
      if (st.chara_battle_motion[i][0] == -1) {
        if (route >= 1 && route <= 4) {
          if (st.chara_speed[i][0] != 0.0f) model->SetMoveSpeed(st.chara_speed[i][0], st.chara_speed[i][1], st.chara_speed[i][2]);
          int32_t values[CharaMotion::kValueCount];
          std::memcpy(values, &st.chara_walk_params[i][1], 7 * sizeof(int32_t));
          values[7] = route <= 2 ? route - 1 : route - 3;
          if (route <= 2) {
            ai->SetWalk(values);
          } else {
            ai->SetRun(values);
          }
        } else if (st.chara_start_motion[i] != -1) {
          ai->SetIdle(st.chara_start_motion[i], -1.0f);
        }
      } else if (id == kRobotChara) {
        ai->SetRobotAnim(st.chara_battle_motion[i][0], st.chara_battle_motion[i][1]);
      } else {
        ai->SetAnim(st.chara_battle_motion[i][0], st.chara_battle_motion[i][1]);
      }
    } else if (st.chara_start_motion[i] != -1) {
      if (id == 35) model->SetUpAiControl(0);
      model->PlayMotion(st.chara_start_motion[i], 5.0f, 1);
    }
  }
  // (The courtroom's seats are not placed again: the courtroom has no seat placing yet.)
  for (int32_t g = 0; g < kWrdAiEntryCount; ++g) {
    const int32_t chara = st.walking_chara[g];
    if (chara == -1) continue;
    CharaModel* model = models->FindCharaModel(chara);
    if (model != nullptr && model->GetMotion() != nullptr) RestoreQueuedSteps(st, g, model->GetMotion());
  }
}

void WrdSceneRestore::_RestoreProgramWorldScene() {
  WrdScriptState& st = *_Working();
  ProgWorldManager* world = ProgWorldManager::GetInstance();
  if (world == nullptr) return;
  for (int32_t i = 0; i < kWrdCharaSlotCount; ++i) {
    if (st.chara_id[i] != -1 && world->FindChara(st.chara_id[i]) != nullptr) RestoreCameraMove(world, st, i);
  }
  for (int32_t k = 0; k < kObjectCount; ++k) {
    ProgWorldObject* object = st.object_kind[k] != 0 ? world->FindObject(k) : nullptr;
    const int32_t type = st.object_param_kind[k];
    if (object == nullptr || (type != 1 && type != 2)) continue;
    const char* name = manager_.GetLabelName(kWrdLabelParam, st.object_param_id[k]);
    if (!wrd_command::Equal(name, "SET")) world->SetObjectParam(object, name, type == 2 ? 1 : 0);
  }
  for (int32_t k = 0; k < 20; ++k) {
    if (st.pworld_areas[k] != 0 && world->AddArea(k) >= 0) {
      if (ProgWorldManager::Area* area = world->FindArea(k)) {
        world->InitArea(area, k);
      }
    }
    if (st.pworld_move_points[k] != 0 && world->AddMovePoint(k) >= 0) {
      if (ProgWorldManager::MovePoint* point = world->FindMovePoint(k)) world->InitMovePoint(point, k);
    }
  }
  for (int32_t k = 0; k < 10; ++k) {
    if (st.pworld_collisions[k] != 0 && world->AddCollision(k) >= 0) {
      if (ProgWorldManager::Collision* collision = world->FindCollision(k)) {
        world->InitCollision(collision, k);
      }
    }
  }
  for (int32_t i = 0; i < kWrdCharaSlotCount; ++i) {
    ProgWorldChara* chara = st.chara_id[i] != -1 ? world->FindChara(st.chara_id[i]) : nullptr;
    if (chara == nullptr) continue;
    const int32_t a = st.pworld_look_arg[i];
    const int32_t b = st.pworld_look_arg2[i];
    switch (st.pworld_look_mode[i]) {
      case 1:
        chara->PlayAnimFacePoint(a, st.pworld_look_target[i][0], st.pworld_look_target[i][1], 0);
        break;
      case 2:
        chara->PlayAnimDir(a, b, 0);
        break;
      case 3:
        chara->PlayAnimFaceObject(a, b, 0);
        break;
      case 4:
        chara->PlayAnimFaceChara(a, b, 0);
        break;
      case 5:
        chara->WalkTo(st.pworld_chara_position[i][0], st.pworld_chara_position[i][1], static_cast<float>(a), 1);
        break;
      default:
        break;
    }
  }
}

void WrdSceneRestore::_RestoreSceneKind() {
  WrdScriptState& st = *_Working();
  const int32_t kind = st.GetWork(WrdScriptManager::kWorkMode);
  if (kind == 1 || kind == 3) {
    TansakuManager* explore = TansakuManager::GetInstance();
    if (st.GetFlag(WrdScriptManager::kFlagPlayerControl)) {
      for (int32_t& element : st.screen_effect_id) element = -1;
    } else if (explore != nullptr && st.player_placed == 0) {
      explore->PlacePlayer(st.map_jump_entry, 0, 0, 0.0f, 0.0f, 0.0f, 0);
    } else if (explore != nullptr) {
      explore->RestorePlayer();
      explore->ApplyPlayer();
    }
    if (kind == 1 && manager_.Scene().GetAdvSceneController() != nullptr)
      manager_.Scene().GetAdvSceneController()->UpdateMapDoors();
  } else if (kind == 2) {
    SaibanManager* court = SaibanManager::GetInstance();
    if (court != nullptr) court->SetStage(1);
    const int32_t layout = st.GetWork(kWorkScreenLayout);
    if (layout >= 0 && layout <= 4) {
      if (GameServer* server = GameServer::GetInstance()) {
        GameViewCaptures& views = server->captures();
        if (layout == 0) {
          views.DisableViewTargets();
        } else {
          views.EnableViewTargets();
        }
        for (int32_t view = 0; view < 3; ++view) {
          const bool used = view == 0 || (view == 1 && layout >= 1) || (view == 2 && layout >= 3);
          if (used) {
            views.CreateViewTarget(view);
          } else {
            views.DestroyViewTarget(view);
          }
        }
      }
      if (CameraManager* cameras = CameraManager::GetInstance()) {
        for (int32_t c = 0; c < 3; ++c) {
          if (GameCamera* camera = cameras->GetCamera(c)) camera->Reset();
        }
      }
    }
    // The pattern as CDV keeps it: six floats, then each view's pair.
    float pattern[TrialController::kPatternWords];
    std::memcpy(pattern, st.trial_camera_pattern, sizeof(pattern));
    if (manager_.Scene().GetTrialController() != nullptr) {
      for (int32_t view = 0; view < 3; ++view) {
        manager_.Scene().GetTrialController()->SetCameraPattern(pattern[0], pattern[1], pattern[2], pattern[3], 0,
                                                                pattern[4], pattern[5], view, pattern[6 + 2 * view],
                                                                pattern[7 + 2 * view]);
      }
    }
    for (int32_t m = 0; m < 3; ++m) {
      const int32_t chara = st.seat_camera_speaker[m];
      if (chara == -1) continue;
      if (SaibanCamera* camera = court != nullptr ? court->GetCamera(m) : nullptr) {
        camera->SetTarget(chara, st.seat_camera_seat[m], 1, 0, 1, 15.0f, 1);
      }
      if (manager_.Scene().GetTrialController() != nullptr) manager_.Scene().GetTrialController()->SetSeatTarget(m);
    }
    if (st.GetFlag(kFlagCostumeOverlay)) {
      const int32_t slot = manager_.FindCharaSlot(kCostumeChara);
      if (CharaModel* model = ShownModel(manager_.World(), _Runtime(), slot)) {
        model->SetUpCostumeOverlay();
        if (manager_.Scene().GetFlashUi() != nullptr) manager_.Scene().GetFlashUi()->SetCostumeOverlay(0);
        model->costume_state = st.GetFlag(kFlagCostumeB) || st.GetFlag(kFlagCostumeA) ? 1u : 0u;
      }
    }
    if (st.GetFlag(kFlagTrialCostume) && manager_.Scene().GetTrialController() != nullptr)
      manager_.Scene().GetTrialController()->SetRingWanted(1);
  } else if (kind == 4) {
    if (ProgWorldManager* world = ProgWorldManager::GetInstance()) {
      const int32_t target = GetCameraWord(st, wrd_camera::kPwTarget);
      switch (GetCameraWord(st, wrd_camera::kPwTargetKind)) {
        case 0:
          world->SetCameraTargetChara(target, 0, 0);
          break;
        case 1:
          world->SetCameraTargetObject(target, 0);
          break;
        default:
          break;
      }
      if (GetCameraWord(st, wrd_camera::kPwFollowing) == 0) world->ClearCameraTarget();
      if (GetCameraWord(st, kCameraMove) != 0) {
        world->SetCameraTargetPoint(GetCameraFloat(st, kCameraTargetX), GetCameraFloat(st, kCameraTargetY), 0);
      }
      if (GetCameraWord(st, wrd_camera::kPwPad) != 0) world->SetCameraMove(1);
    }
  }
}

void WrdSceneRestore::_RestoreMessage() {
  WrdScriptState& st = *_Working();
  const int32_t kind = st.GetWork(WrdScriptManager::kWorkMode);
  const char16_t* line = manager_.Loader().GetScriptText(static_cast<uint16_t>(st.message_line));
  const uint8_t* window = TrialWindowBytes(&st);
  const bool line_shown = LineShown(st);
  const bool trial_window_open = window[3] == 1 || window[3] == 2;
  if (line_shown || (kind == 2 && trial_window_open)) message_restored = 1;
  // The trial's line: the one waiting on the button, or with no line marked
  // shown, the one in a window left open.
  if (kind == 2 && manager_.Scene().GetTrialHud() != nullptr &&
      (line_shown ? st.message_waiting != 0 : trial_window_open)) {
    ShowTrialLine(manager_.Scene().GetTrialHud(), st, line);
  }
  if ((kind != 1 && kind != 3) || !st.GetFlag(WrdScriptManager::kFlagKinema) || !line_shown ||
      manager_.Scene().GetAdvUi() == nullptr)
    return;
  const int32_t* kns = st.kns_values;
  manager_.Scene().GetAdvUi()->SetKinemaFlash(kns[0], kns[1], kns[2]);
  manager_.Scene().GetAdvUi()->SetKinemaAngleMask(kns[3], kns[4], kns[5], 0);
  manager_.Scene().GetAdvUi()->SetKinemaAngleBg(kns[6], kns[7], kns[8], 0);
  manager_.Scene().GetAdvUi()->SetKinemaNotFreeze(kns[9], kns[10], kns[11]);
  manager_.Scene().GetAdvUi()->SetKinemaMode(1, st.kinema_mode_values[1], st.kinema_mode_values[2]);
  int32_t highlight = 3;
  for (int32_t j = 0; j < 3; ++j) {
    if (st.kinema_kind[j] != 0) continue;
    if (st.kinema_chara[j] == st.name_plate[WrdScriptState::kPlateChara])
      manager_.Scene().GetAdvUi()->SetKinemaSpeaker(j);
    if (highlight == 3 && st.kinema_chara[j] == st.GetWork(kWorkHero)) highlight = j;
  }
  manager_.HighlightKinemaPosition(highlight);
}
