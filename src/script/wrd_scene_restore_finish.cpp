// The scene restore's last states: the kinema and the camera (6), the event
// flashes (7), the settling of the stage, the shakes and the fade-in (8) and
// the resume at the saved program counter (9); and the helpers the restore's
// files share (wrd_scene_restore_support.h).
#include <cstdio>
#include <cstring>

#include "adventure/adv_flash_ui.h"
#include "adventure/adv_ui_manager.h"
#include "kernel/log.h"
#include "postprocess/fade_screen_manager.h"
#include "save/save_data.h"
#include "script/wrd_adv_scene_controller.h"
#include "script/wrd_camera_commands.h"
#include "script/wrd_chara_commands.h"
#include "script/wrd_command_support.h"
#include "script/wrd_cutin_story.h"
#include "script/wrd_message_rules.h"
#include "script/wrd_scene_restore.h"
#include "script/wrd_scene_restore_support.h"
#include "script/wrd_script_manager.h"
#include "script_vm/wrd_interpreter.h"
#include "shell/loading_screen.h"
#include "trial/trial_controller.h"
#include "world/stage/bg_model.h"
#include "world/characters/camera_manager.h"
#include "world/characters/chara_model_manager.h"
#include "world/stage/lens_flare_manager.h"
#include "world/prog_world/prog_world_manager.h"
#include "world/exploration/tansaku_manager.h"

using namespace wrd_restore;
using wrd_chara::ShownModel;

namespace {

using wrd_command::kWorkHero;
constexpr int32_t kFlashFrame = 20;   // the flashes start on this frame of state 7
constexpr int32_t kSettleFrame = 30;  // state 8 fades in on this frame
constexpr int32_t kShakeCount = 7;
constexpr int32_t kDebateRequest = 17;
constexpr int32_t kSubEventHold = 3;
constexpr float kHeroTurn = 5.0f;
constexpr int32_t kFlagCasinoCoin = 149;
constexpr int32_t kFreeExplorationRequest = 2;  // the controllers' "story step after placing the player"

}  // namespace

// ---------------------------------------------------------------- shared helpers

namespace wrd_restore {

bool LineShown(const WrdScriptState& st) {
  return st.GetFlag(WrdScriptManager::kFlagMessageWindow) || st.message_waiting != 0;
}

void RestoreCameraMove(ProgWorldManager* world, WrdScriptState& st, int32_t slot) {
  using namespace wrd_chara;
  if (st.pworld_look_mode[slot] != 2 || st.pworld_look_arg[slot] != kCameraMoveLook) return;
  world->StartCameraMove();
  if (GetCameraWord(st, kCameraLimitsSet) != 0) {
    world->SetCameraLimits(GetCameraFloat(st, kCameraLimitLeft), GetCameraFloat(st, kCameraLimitTop),
                           GetCameraFloat(st, kCameraLimitRight), GetCameraFloat(st, kCameraLimitBottom));
  }
  SetCameraWord(st, wrd_camera::kPwPad, 0);
}

bool ProgramWorldLoaded() {
  const ProgWorldManager* world = ProgWorldManager::GetInstance();
  return world == nullptr || (world->IsReady() && world->AreMapsReady() && world->AreObjectsReady());
}

bool ReseatInterpreter(WrdScriptManager& manager, char* why, size_t size) {
  const WrdScriptState& st = *manager.GetWorkingState();
  for (int32_t d = 0; d <= st.depth; ++d) {
    const WrdScriptFile* reader = manager.Loader().GetReader(d);
    if (reader == nullptr) continue;
    // A depth below the current one may sit right at its end (its call was its last command).
    const uint32_t length = reader->GetCodeLength();
    if (d == st.depth ? st.pc[d] >= length : st.pc[d] > length) {
      std::snprintf(why, size, "the program counter %04X of call depth %d lies outside its code of %u bytes", st.pc[d],
                    d, length);
      return false;
    }
  }
  const WrdScriptFile* reader = manager.Loader().GetReader(st.depth);
  if (WrdInterpreter* in = manager.GetInterpreter(); in != nullptr && reader != nullptr) {
    in->SetScript(reader);
    in->SetPosition(reader->GetCode(), st.pc[st.depth]);
  }
  return true;
}

bool ResumeLabel(const char* label, char* out, size_t size) {
  size_t n = 0;
  for (const char* p = label; *p != '\0';) {
    const bool in = p[0] == 'i' && p[1] == 'n';
    const char* piece = in ? "wait" : p;
    const size_t length = in ? 4 : 1;
    if (n + length >= size) return false;
    std::memcpy(out + n, piece, length);
    n += length;
    p += in ? 2 : 1;
  }
  out[n] = '\0';
  return true;
}

void RestoreCutInCameras(const WrdScriptState& st, CameraManager* cameras) {
  if (cameras == nullptr) return;
  constexpr int32_t kViews = sizeof(st.kinema_pairs) / sizeof(st.kinema_pairs[0]);
  for (int32_t view = 0; view < kViews; ++view) {
    const int32_t* record = st.kinema_pairs[view];
    if (record[1] != WrdCutInStory::kCutInCamera) continue;
    if (GameCamera* camera = cameras->GetCamera(record[0])) camera->SetViewIndex(view);
  }
}

}  // namespace wrd_restore

// ---------------------------------------------------------------- state 6

int32_t WrdSceneRestore::_RestoreKinema() {
  WrdScriptState& st = *_Working();
  const int32_t kind = st.GetWork(WrdScriptManager::kWorkMode);
  if (manager_.UpdateCharaSlots() == WrdScriptManager::kCharaSlotsFailed)
    return _FailRestore("%s", manager_.GetCharaSlotError());
  manager_.Story().UpdateScene();
  if (kind == 4) {
    const ProgWorldManager* world = ProgWorldManager::GetInstance();
    if (world != nullptr && !(world->AreObjectsReady() && world->AreCharasReady())) return 0;
  }
  if (kind == 1 && st.chapter6_menu_open != 0 && manager_.Scene().GetAdvSceneController() != nullptr &&
      manager_.Scene().GetAdvSceneController()->OpenChapter6Menu() == 0) {
    return 1;
  }
  if (kind != 2 && manager_.Scene().GetAdvUi() != nullptr) {
    TansakuManager* explore = TansakuManager::GetInstance();
    const bool shown = LineShown(st);
    if (st.GetFlag(WrdScriptManager::kFlagKinema)) {
      if (manager_.Scene().GetAdvUi()->IsKinemaReady() == 0) return 1;
      for (int32_t j = 0; j < 3; ++j) {
        if (st.kinema_text_shown[j] != 0) manager_.Scene().GetAdvUi()->SetKinemaLabel(j, st.kinema_text[j]);
        const int32_t c = st.kinema_chara[j];
        if (st.kinema_kind[j] == 0) {
          const int32_t hero = st.GetWork(kWorkHero);
          const bool hero_word = st.hero_chara_plus_one != 0 && c + 1 == st.hero_chara_plus_one;
          CharaModel* model = c == hero || hero_word ? ShownModel(manager_.World(), _Runtime(), manager_.FindCharaSlot(c)) : nullptr;
          if (model != nullptr) {
            st.chara_visible[manager_.FindCharaSlot(c)] = 1;
            model->shown = 1;
            if (st.map_is_3d != 0) {
              if (c != hero || st.hero_at_camera != 0) {
                std::memcpy(model->position, st.hero_position, sizeof(model->position));
              }
              if (c == hero) st.hero_position_set = 1;
            }
            float yaw = st.hero_angle + (hero_word ? kHeroTurn : 0.0f);
            if (yaw >= 360.0f) yaw -= 360.0f;
            model->rotation[0] = model->rotation[2] = 0.0f;
            model->rotation[1] = yaw;
          }
          if (explore != nullptr) {
            explore->SetCameraModeChara(c, j, 0, st.kinema_distance[j], st.kinema_height_offset[j],
                                        st.kinema_position_height[j], 0, 1);
          }
          manager_.Scene().GetAdvUi()->SetKinemaChara(j, c, 30);
        } else if (st.kinema_kind[j] == 1 && explore != nullptr) {
          explore->SetCameraModeObj(c, j, 1, st.kinema_distance[j], st.kinema_height_offset[j], 0.0f, 0);
        }
        if (st.kinema_kind[j] == 0 || st.kinema_kind[j] == 1) manager_.Scene().GetAdvUi()->ShowKinemaPosition(j, 1, 32);
      }
    } else if (shown && explore != nullptr) {
      const int32_t d = st.exploration_camera_target;
      const bool free = st.GetFlag(WrdScriptManager::kFlagPlayerControl) || st.player_placed != 0;
      switch (st.exploration_camera_mode) {
        case 1: {
          const float offset = wrd_camera::CharaOffset(st.kinema_chara[0], st.kinema_anim[0]);
          explore->SetCameraModeChara(d, 0, 1, st.kinema_distance[0] + offset, st.kinema_height_offset[0],
                                      st.kinema_position_height[0], 0, 1);
          break;
        }
        case 2:
          explore->SetCameraModeObj(d, 0, 1, st.kinema_distance[0], st.kinema_height_offset[0], 0.0f, 0);
          break;
        case 3:
          if (!free) explore->SetCameraModeDoor(d, 0, 1, st.kinema_distance[0], st.kinema_height_offset[0], 0.0f);
          break;
        case 4:
          if (!free) explore->PlacePlayer(d, 0, 1, st.kinema_distance[0], st.kinema_height_offset[0], 0.0f, 0);
          break;
        default:
          break;
      }
    }
    if (shown) {
      manager_.Scene().GetAdvUi()->SetMessageText(
          manager_.Loader().GetScriptText(static_cast<uint16_t>(st.message_line)), wrd_message::LineSpeed(st, false));
      manager_.Scene().GetAdvUi()->SetAwaitButton(1);
    }
  }
  restore_counter = 0;
  if (st.time_limit_words[kTimeLimitPresent] != 0 && manager_.Scene().GetAdvUi() != nullptr) {
    if (st.time_limit_words[kTimeLimitMode6] != 0) manager_.Scene().GetAdvUi()->SetTimerMode(6);
    int32_t& request = st.time_limit_words[kTimeLimitMode8];
    if (request == 1 || request == 2) {
      request = 0;
      manager_.Scene().GetAdvUi()->SetTimerMode(8);
    }
  }
  if ((kind == 1 || kind == 3) && st.GetFlag(WrdScriptManager::kFlagPlayerControl)) {
    if (TansakuManager* explore = TansakuManager::GetInstance()) explore->RestorePlayer();
  }
  restore_state = kRestoreFlashes;
  return 1;
}

// ---------------------------------------------------------------- state 7

int32_t WrdSceneRestore::_RestoreFlashes() {
  WrdScriptState& st = *_Working();
  if (++restore_counter < kFlashFrame) return 1;
  for (int32_t l = 0; l < kWrdEventFlashCount; ++l) {
    _Runtime()->event_flash_handle[l] = -1;
    if (st.flash_name[l][0] == '\0') continue;
    const char* path = manager_.Flash().RestoreEventFlashPath(l, st.flash_name[l]);
    char label[AdvFlashUi::kLabelCapacity];
    if (!ResumeLabel(st.flash_label[l], label, sizeof(label))) {
      KtLog(KtLogLevel::kWarning, "story: event flash %d (%s): its label \"%s\" does not fit once resumed; not shown",
            l, st.flash_name[l], st.flash_label[l]);
      continue;
    }
    if (manager_.Scene().GetFlashUi() == nullptr) continue;
    const int32_t handle =
        manager_.Scene().GetFlashUi()->PlayEventFlash(path, label, st.flash_value[l], st.flash_priority[l]);
    _Runtime()->event_flash_handle[l] = handle;
    manager_.Scene().GetFlashUi()->SetFlashMode(handle, "flmodePos", st.flash_pos[l][0], st.flash_pos[l][1], 0.0f);
    manager_.Scene().GetFlashUi()->SetFlashMode(handle, "flmodeRot", st.flash_rot[l], 0.0f, 0.0f);
    manager_.Scene().GetFlashUi()->SetFlashMode(handle, "flmodeZoom", st.flash_zoom[l][0], st.flash_zoom[l][1], 0.0f);
    manager_.Scene().GetFlashUi()->SetFlashMode(handle, "flmodeAlpha", st.flash_alpha[l], 0.0f, 0.0f);
    manager_.Scene().GetFlashUi()->SetFlashMode(handle, "flmodeColor", st.flash_color[l][0], st.flash_color[l][1],
                                                st.flash_color[l][2]);
    manager_.Scene().GetFlashUi()->SetFlashMode(handle, "flmodeVib", static_cast<float>(st.flash_vib[l][0]),
                                                static_cast<float>(st.flash_vib[l][1]), 0.0f);
  }
  restore_counter = 0;
  restore_state = kRestoreSettle;
  return 1;
}

// ---------------------------------------------------------------- state 8

int32_t WrdSceneRestore::_RestoreSettle() {
  WrdScriptState& st = *_Working();
  const int32_t kind = st.GetWork(WrdScriptManager::kWorkMode);
  if (manager_.Scene().GetFlashUi() != nullptr && manager_.Scene().GetFlashUi()->IsIdle() == 0) return 0;
  if (++restore_counter < kSettleFrame) return 1;
  int32_t plate_busy = 0;
  if (kind != 2 && manager_.Scene().GetAdvUi() != nullptr && LineShown(st)) {
    plate_busy = manager_.Scene().GetAdvUi()->SetNamePlate(st.name_plate[WrdScriptState::kPlateSpeaker],
                                                           st.name_plate[WrdScriptState::kPlateChara], 0);
  }
  if (kind != 2 && manager_.Scene().GetAdvUi() != nullptr && plate_busy == 0 && st.GetFlag(kFlagCasinoCoin)) {
    manager_.Scene().GetAdvUi()->ShowCasinoCoin("fl_in");
  }
  BgModel* stage = BgModel::GetInstance();
  if (st.map_id != -1 && stage != nullptr) {
    stage->SetVisible(st.stage_visible != 0);
    stage->SetPostProcessEnabled(st.stage_visible != 0);
    for (int32_t n = 0; n < st.light_set_count; ++n) {
      if (st.light_set_id[n] != -1) stage->SelectLightSet(st.light_set_id[n], st.light_set_value[n]);
    }
    if (LensFlareManager* flares = LensFlareManager::GetInstance()) {
      for (int32_t k = 0; k < 4; ++k) {
        if ((st.lens_flare_mask >> k) & 1) flares->SetFlareEnabled(k, (st.lens_flare_mask >> (k + 4)) & 1);
      }
    }
  }
  for (int32_t k = 0; k < kShakeCount; ++k) {
    // Only endless shakes come back.
    if (st.shake_duration[k] == -1 && st.shake_amplitude[k] != 0) manager_.ApplyShake(k, st.shake_amplitude[k], -1);
  }
  LoadingScreen::Hide();
  if (st.GetFlag(WrdScriptManager::kFlagDebatePrep)) {
    manager_.Scene().OpenDebatePrep(st.mode_record[1]);
    if (manager_.Scene().GetTrialController() != nullptr)
      manager_.Scene().GetTrialController()->request = kDebateRequest;
  } else {
    if (!wrd_command::Equal(SaveData::GetSavePointLabel(), "saiban_pause")) {
      if (FadeScreenManager* fade = FadeScreenManager::GetInstance()) {
        fade->Start(FadeScreenManager::kIn, FadeScreenManager::kBlack, 1.0f);
      }
    }
  }
  restore_counter = 0;
  restore_state = kRestoreResume;
  return 1;
}

// ---------------------------------------------------------------- state 9

int32_t WrdSceneRestore::_RestoreResume() {
  WrdScriptState& st = *_Working();
  const int32_t kind = st.GetWork(WrdScriptManager::kWorkMode);
  if (manager_.UpdateCharaSlots() == WrdScriptManager::kCharaSlotsFailed)
    return _FailRestore("%s", manager_.GetCharaSlotError());
  manager_.Story().UpdateScene();
  if (const FadeScreenManager* fade = FadeScreenManager::GetInstance(); fade != nullptr && fade->IsFading() != 0) {
    return 1;
  }
  if (st.GetFlag(WrdScriptManager::kFlagPlayerControl)) {
    // Free exploration: the controller goes on as after placing the player.
    if (kind == 1 && manager_.Scene().GetAdvSceneController() != nullptr)
      manager_.Scene().GetAdvSceneController()->request = kFreeExplorationRequest;
    if (kind == 3 && manager_.Scene().GetVodezaSceneController() != nullptr)
      manager_.Scene().GetVodezaSceneController()->request = kFreeExplorationRequest;
    if (kind == 4) manager_.Scene().HandProgWorldBack();
  }
  char why[200];
  if (!ReseatInterpreter(manager_, why, sizeof(why))) return _FailRestore("%s", why);
  const int32_t loop = st.statement_loop[0];
  if (kind == 2 && loop != 0) {
    char name[64];
    std::snprintf(name, sizeof(name), "chap6/c06_%3d_025", loop);
    if (!manager_.Loader().CallScript(name, "lab_Top", st.depth + 1))
      return _FailRestore("the statement loop script %s cannot be called", name);
    st.message_waiting = 0;
    if (manager_.Scene().GetTrialController() != nullptr)
      manager_.Scene().GetTrialController()->SetSubEventMode(kSubEventHold);
    manager_.Story().return_hook = 1;
  }
  RestoreCutInCameras(st, manager_.World().Cameras());
  HoldPlayerInput(false);
  restore_state = kRestoreIdle;
  return 0;
}
