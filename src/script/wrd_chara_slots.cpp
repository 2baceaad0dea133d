// The 32 character slots: the commands write a slot's words in the script
// state (character, requested animation, placed, visible, position point,
// flags) and the slot updater does the work frame by frame through the slot
// states of the runtime block: load the model, place it, show or fade it,
// switch animations, keep its tint and brightness flash, release it.
//
// "No slot" is an answer here: FindCharaSlot gives -1 when every slot holds
// another character, and every caller checks it before using a slot. A model
// that can never load ends the story through the step instead of holding it.
#include <cstdio>
#include <cstring>

#include "adventure/adv_flash_ui.h"
#include "kernel/log.h"
#include "script/wrd_chara_commands.h"
#include "script/wrd_command_support.h"
#include "script/wrd_script_manager.h"
#include "script/wrd_world_command_support.h"
#include "world/stage/bg_model.h"
#include "world/characters/chara_model_manager.h"

namespace {

using wrd_world::StageStatus;

// A model onto its slot's position point; a point the stage lacks leaves it
// where it stands (the stage data may carry no points at all).
void PlaceOnPoint(CharaModel* model, int32_t point, int32_t chara) {
  if (model->SetPositionPoint(point) == 0) {
    KtLog(KtLogLevel::kDebug, "story: the stage has no position point %d for character %d", point, chara);
  }
}

// Pending show modes.
constexpr int32_t kShowNone = -1;
constexpr int32_t kShowReset = -2;
constexpr int32_t kShowFadeOut = -3;
// Flags and works the updater reads.
constexpr int32_t kFlagCostumeA = 113;
constexpr int32_t kFlagHidden = 115;
constexpr int32_t kFlagCostumeB = 123;
constexpr int32_t kFlagSwitchUnskippable = 159;
constexpr int32_t kWorkSpeaker = 1;
constexpr int32_t kWorkProgramWorld = 4;  // the value of work 2 for the program world
using wrd_command::kWorkWait;
constexpr int32_t kCostumeChara = 12;
constexpr int32_t kSwitchFrames = 16;
constexpr int32_t kCostumeSwitchStart = 8;
constexpr float kFadeOutSpeed = 60.0f;

enum : int32_t { kLoading_ = 0, kActive = 1 };  // the two model indexes of a slot

bool IsAdventureKind(int32_t kind) { return kind == 1 || kind == 3 || kind == 5; }

// Costume groups of the character whose costumes change with its animation.
int32_t CostumeGroup(int32_t animation) {
  if (animation >= 300) {
    static constexpr int32_t kBounds[] = {300, 305, 308, 310, 312, 314, 316, 319, 322, 325, 328,
                                          331, 336, 338, 341, 356, 359, 363, 365, 368, 370, 373,
                                          375, 377, 379, 381, 383, 386, 389, 393, 395, 397, 398};
    for (int32_t i = 0; i < static_cast<int32_t>(sizeof(kBounds) / sizeof(kBounds[0])); ++i) {
      if (kBounds[i] > animation) return i;
    }
    return 0;
  }
  struct Range {
    int32_t first, last, group;
  };
  static constexpr Range kRanges[] = {
      {267, 267, 1},  {268, 268, 1},  {269, 269, 4},  {270, 270, 6},  {271, 272, 8},  {273, 275, 9},
      {276, 276, 10}, {277, 277, 12}, {278, 278, 33}, {279, 284, 15}, {285, 285, 16}, {286, 287, 21},
      {288, 288, 24}, {289, 289, 24}, {290, 292, 25}, {293, 294, 26}, {295, 295, 27}, {296, 297, 28},
      {298, 299, 30},
  };
  for (const Range& r : kRanges) {
    if (animation >= r.first && animation <= r.last) return r.group;
  }
  return 0;
}

CharaModel* Model(const WrdWorld& managers, int32_t index) {
  CharaModelManager* models = managers.CharaModels();
  return models != nullptr ? models->GetCharaModel(index) : nullptr;
}

}  // namespace

int32_t WrdCharaCostumeGroup(int32_t animation) { return CostumeGroup(animation); }

int32_t WrdScriptManager::FindCharaSlot(int32_t chara) const {
  if (working_ == nullptr) return -1;
  int32_t free_slot = -1;
  for (int32_t s = 0; s < kWrdCharaSlotCount; ++s) {
    if (working_->chara_id[s] == chara) return s;
    if (free_slot < 0 && working_->chara_id[s] == -1) free_slot = s;
  }
  return free_slot;
}

int32_t WrdScriptManager::IsCharaLoadable(int32_t chara) const {
  if (working_ == nullptr || runtime_ == nullptr) return 1;
  for (int32_t s = 0; s < kWrdCharaSlotCount; ++s) {
    if (working_->chara_id[s] == chara) return runtime_->chara_slot_state[s] > kWrdSlotEmpty ? 1 : 0;
  }
  return 1;
}

int32_t WrdScriptManager::IsCharaReady(int32_t chara) const {
  const int32_t s = FindCharaSlot(chara);
  if (s < 0 || runtime_ == nullptr) return 1;
  if (runtime_->chara_slot_state[s] == kWrdSlotFinishing) return 0;
  const int32_t active = runtime_->chara_model[s][kActive];
  if (active >= 0) {
    const CharaModel* model = Model(context_.world, active);
    if (model != nullptr && !model->IsReady()) return 0;
  }
  return 1;
}

int32_t WrdScriptManager::GetCharaAnim(int32_t chara) const {
  const int32_t s = FindCharaSlot(chara);
  return s < 0 ? 0 : working_->chara_anim[s][1];
}

void WrdScriptManager::SetCharaTint(int32_t chara, int32_t on, const float (&color)[4], int32_t tint_index) {
  if (working_ == nullptr || runtime_ == nullptr) return;
  for (int32_t s = 0; s < kWrdCharaSlotCount; ++s) {
    const int32_t id = working_->chara_id[s];
    if (chara == -1 ? id == -1 : id != chara) continue;
    working_->chara_tint_on[s] = on;
    std::memcpy(working_->chara_tint_color[s], color, sizeof(color));
    runtime_->chara_tint_index[s] = tint_index;
    if (chara != -1) return;
  }
}

int32_t WrdScriptManager::IsNoCharaFadingOut() const {
  if (runtime_ == nullptr) return 1;
  for (int32_t s = 0; s < kWrdCharaSlotCount; ++s) {
    if (runtime_->chara_model[s][kActive] != -1 && runtime_->chara_fading_out[s] != 0) return 0;
  }
  return 1;
}

void WrdScriptManager::HighlightKinemaPosition(int32_t n) {
  if (runtime_ == nullptr || working_ == nullptr) return;
  const int32_t hero = working_->GetWork(1);  // the hero's character id
  for (int32_t s = 0; s < kWrdCharaSlotCount; ++s) {
    CharaModel* model = wrd_chara::ShownModel(context_.world, runtime_, s);
    if (model == nullptr) continue;
    const bool is_hero = working_->chara_id[s] == hero;
    for (int32_t bit = 0; bit < 3; ++bit) model->SetEffectBits((bit == n) == is_hero ? 1 : 0, bit);
  }
}

int32_t WrdScriptManager::AreCharaModelsReady() const { return wrd_world::CharaModelsReady(context_.world) ? 1 : 0; }

int32_t WrdScriptManager::AreCharaAnimTypesDone() const {
  if (working_ == nullptr || runtime_ == nullptr) return 1;
  for (int32_t s = 0; s < kWrdCharaSlotCount; ++s) {
    if (working_->chara_id[s] == -1 || working_->chara_placed[s] == 0) continue;
    const CharaModel* model = wrd_chara::ShownModel(context_.world, runtime_, s);
    if (model != nullptr && model->GetAnimType() >= 0 && model->GetAnimType() <= 5 && !model->IsAnimTypeDone())
      return 0;
  }
  return 1;
}

void WrdScriptManager::CancelPreloads() {
  if (working_ == nullptr || runtime_ == nullptr) return;
  for (int32_t s = 0; s < kWrdCharaSlotCount; ++s) {
    if (runtime_->chara_slot_state[s] != kWrdSlotSwitching || runtime_->chara_preload_hold[s] != 1) continue;
    if (CharaModel* model = Model(context_.world, runtime_->chara_model[s][kActive])) model->CancelAnimationLoad(0);
    runtime_->chara_anim_target[s] = -1;
    working_->chara_anim[s][0] = -1;
    runtime_->chara_slot_state[s] = kWrdSlotReady;
  }
}

void WrdScriptManager::ReloadCharaSlots() {
  if (working_ == nullptr || runtime_ == nullptr) return;
  for (int32_t s = 0; s < kWrdCharaSlotCount; ++s) {
    if (working_->chara_id[s] == -1) continue;
    runtime_->chara_slot_state[s] = kWrdSlotEmpty;
    if (working_->chara_anim[s][1] != -1) {
      working_->chara_anim[s][0] = working_->chara_anim[s][1];
      working_->chara_anim[s][1] = -1;
    }
    runtime_->chara_pending_show[s] = working_->chara_display_anim[s];
  }
}

void WrdScriptManager::ResetAllAnims() {
  if (working_ == nullptr || runtime_ == nullptr) return;
  for (int32_t s = 0; s < kWrdCharaSlotCount; ++s) {
    if (runtime_->chara_slot_state[s] < kWrdSlotReady) continue;
    const int32_t current = working_->chara_anim[s][1];
    working_->chara_anim[s][0] = working_->chara_id[s] == 0 && current >= 300 && current <= 399 ? 300 : 0;
    runtime_->chara_preload_hold[s] = 0;
  }
}

void WrdScriptManager::ResetCharaSlots() {
  if (working_ == nullptr || runtime_ == nullptr) return;
  WrdScriptState& st = *working_;
  if (restore_.restore_state == 0) {
    for (int32_t s = 0; s < kWrdCharaSlotCount; ++s) {
      st.chara_id[s] = -1;
      st.chara_anim[s][0] = st.chara_anim[s][1] = -1;
      st.chara_display_anim[s] = -1;
      st.chara_point[s] = -1;
      st.chara_placed[s] = st.chara_visible[s] = 0;
      st.chara_selectable[s] = 1;
      st.chara_unnon_flag[s] = st.chara_hide[s] = st.chara_billboard[s] = 0;
      st.chara_brightness_flash[s] = 0;
      st.chara_tint_on[s] = 0;
      std::memset(st.chara_tint_color[s], 0, sizeof(st.chara_tint_color[s]));
      st.chara_seat[s][0] = st.chara_seat[s][1] = 0.0f;
      st.chara_start_motion[s] = -1;
      st.chara_motion_set[s] = 0;
      st.chara_battle_motion[s][0] = -1;
      st.chara_battle_motion[s][1] = 0;
      st.chara_walk_params[s][0] = 0;
      for (int32_t i = 0; i < 3; ++i) st.chara_speed[s][i] = st.chara_position[s][i] = st.chara_rotation[s][i] = 0.0f;
    }
  }
  WrdRuntimeState& rt = *runtime_;
  for (int32_t s = 0; s < kWrdCharaSlotCount; ++s) {
    rt.chara_model[s][0] = rt.chara_model[s][1] = -1;
    rt.chara_slot_state[s] = kWrdSlotEmpty;
    rt.chara_pending_show[s] = kShowNone;
    rt.chara_preload_hold[s] = 0;
    rt.chara_anim_target[s] = -1;
    rt.chara_anim_timer[s] = 0;
    rt.chara_speed_flag[s] = 0;
    rt.chara_tint_index[s] = 0;
    rt.chara_fading_out[s] = 0;
    std::memset(rt.chara_flash[s], 0, sizeof(rt.chara_flash[s]));
  }
}

void WrdScriptManager::ResetObjects() {
  if (working_ == nullptr || restore_.restore_state != 0) return;
  std::memset(working_->object_kind, 0, sizeof(working_->object_kind));
  std::memset(working_->object_value, 0, sizeof(working_->object_value));
  std::memset(working_->object_collision, 0, sizeof(working_->object_collision));
  std::memset(working_->object_draw, 0, sizeof(working_->object_draw));
  std::memset(working_->object_extra, 0, sizeof(working_->object_extra));
  working_->medals_pending = 0;
}

void WrdScriptManager::ResetStageObjects() {
  if (working_ == nullptr || restore_.restore_state != 0) return;
  std::memset(working_->stage_object_state, 0, sizeof(working_->stage_object_state));
  std::memset(working_->stage_object_value, 0xFF, sizeof(working_->stage_object_value));
  std::memset(working_->stage_object_value2, 0, sizeof(working_->stage_object_value2));
  std::memset(working_->stage_object_value3, 0, sizeof(working_->stage_object_value3));
}

int32_t WrdScriptManager::UpdateCharaSlots() {
  if (working_ == nullptr || runtime_ == nullptr) return 0;
  WrdScriptState& st = *working_;
  WrdRuntimeState& rt = *runtime_;
  if (st.GetWork(kWorkMode) == kWorkProgramWorld) return 0;
  CharaModelManager* models = context_.world.CharaModels();
  if (models == nullptr) return 0;  // no world: nothing can load or show
  const bool speaker_kind = IsAdventureKind(st.scene_kind);
  int32_t busy = 0;

  for (int32_t s = 0; s < kWrdCharaSlotCount; ++s) {
    const int32_t chara = st.chara_id[s];
    int32_t& state = rt.chara_slot_state[s];
    int32_t& loading = rt.chara_model[s][kLoading_];
    int32_t& active = rt.chara_model[s][kActive];
    int32_t& requested = st.chara_anim[s][0];
    int32_t& current = st.chara_anim[s][1];
    const bool is_speaker = chara != -1 && chara == st.GetWork(kWorkSpeaker);

    switch (state) {
      case kWrdSlotReleasing:
        if (models->IsModelReleased(active) != 0) {
          st.chara_id[s] = -1;
          requested = current = -1;
          active = -1;
          st.chara_point[s] = -1;
          st.chara_start_motion[s] = -1;
          st.chara_battle_motion[s][0] = -1;
          st.chara_motion_set[s] = 0;
          st.chara_walk_params[s][0] = 0;
          st.chara_speed[s][0] = st.chara_speed[s][2] = 0.0f;
          st.chara_position[s][0] = st.chara_position[s][2] = 0.0f;
          st.chara_rotation[s][0] = st.chara_rotation[s][2] = 0.0f;
          state = kWrdSlotEmpty;
        }
        break;
      case kWrdSlotEmpty:
        if (requested >= 0 && chara != -1) {
          const int32_t index = models->LoadModel(chara, requested, -1);
          if (index < 0) break;  // every model slot taken: tried again next frame
          loading = index;
          state = kWrdSlotLoading;
          st.chara_tint_on[s] = 0;
          busy = 1;
        }
        break;
      case kWrdSlotLoading: {
        busy = 1;
        if (models->IsModelFailed(loading) != 0) {
          std::snprintf(chara_slot_error_, sizeof(chara_slot_error_),
                        "CHR: the model of character %d (animation %d, slot %d) could not be loaded", chara,
                        requested, s);
          return kCharaSlotsFailed;
        }
        CharaModel* model = models->GetCharaModel(loading);
        if (model == nullptr) {
          // The index no longer names a model (released under us): load again.
          loading = -1;
          state = kWrdSlotEmpty;
          break;
        }
        // The model stands on the stage's points: both must have loaded.
        // (A model waiting on a stage that can never load would wait for ever.)
        const StageStatus stage = wrd_world::GetStageStatus(context_.world);
        if (stage.kind == StageStatus::kFailed) {
          std::snprintf(chara_slot_error_, sizeof(chara_slot_error_),
                        "CHR: character %d (slot %d) waits on a stage that cannot load: %.60s", chara, s, stage.error);
          return kCharaSlotsFailed;
        }
        if (!model->IsLoaded() || stage.kind != StageStatus::kReady) break;
        if (is_speaker && speaker_kind) {
          st.chara_visible[s] = 0;
          model->shown = 0;
          for (int32_t& part : model->parts_shown) part = 0;
        }
        state = kWrdSlotLoaded;
        break;
      }
      case kWrdSlotLoaded: {
        if (st.chara_placed[s] == 0) break;
        CharaModel* model = models->GetCharaModel(loading);
        if (model == nullptr) {
          loading = -1;
          state = kWrdSlotEmpty;
          break;
        }
        PlaceOnPoint(model, st.chara_point[s], chara);
        current = requested;
        active = loading;
        requested = -1;
        loading = -1;
        model->model_flag = st.chara_unnon_flag[s];
        model->hide_flag = st.chara_hide[s];
        model->billboard_flag = st.chara_billboard[s];
        state = kWrdSlotPlaced;
        if (st.chara_selectable[s] == 0) model->selectable = 0;
        break;
      }
      case kWrdSlotPlaced: {
        CharaModel* model = models->GetCharaModel(active);
        if (st.chara_visible[s] != 0) {
          int32_t& pending = rt.chara_pending_show[s];
          if (model != nullptr) {
            model->shown = 1;
            if (pending == kShowNone) {
              model->StartFade(CharaModel::kFadeIn, 0.0f, 0.0f);
            } else if (pending == kShowFadeOut) {
              model->StartFade(CharaModel::kFadeOut, kFadeOutSpeed, 0.0f);
              model->shown = 0;
              st.chara_visible[s] = 0;
            } else if (pending == kShowReset) {
              model->ResetAnimType();
              st.chara_display_anim[s] = -1;
            } else {
              model->StartAnimType(pending, 1.0f, 0.0f);
              st.chara_display_anim[s] = pending;
            }
            if (pending != kShowNone) model->billboard_flag = pending != 5 ? 1 : 0;
          }
          pending = kShowNone;
          state = kWrdSlotReady;
        } else if (is_speaker && speaker_kind) {
          state = kWrdSlotReady;
        }
        break;
      }
      case kWrdSlotReplacing:
        if (requested >= 0) {
          if (CharaModel* model = models->GetCharaModel(loading)) PlaceOnPoint(model, st.chara_point[s], chara);
          current = requested;
          active = loading;
          requested = loading = -1;
        }
        state = kWrdSlotReady;
        break;
      case kWrdSlotReady: {
        CharaModel* model = models->GetCharaModel(active);
        if (rt.chara_fading_out[s] != 0) {
          if (model == nullptr || (model->IsLoaded() && model->IsFadeDone())) {
            st.chara_visible[s] = 0;
            rt.chara_fading_out[s] = 0;
          }
        } else if (requested < 0) {
          rt.chara_speed_flag[s] = 0;
          rt.chara_preload_hold[s] = 0;
          if (model != nullptr) {
            model->shown = st.chara_visible[s] != 0 && !st.GetFlag(kFlagHidden) ? 1 : 0;
            int32_t& pending = rt.chara_pending_show[s];
            if (pending == kShowFadeOut) {
              model->StartFade(CharaModel::kFadeOut, kFadeOutSpeed, 0.0f);
            } else if (pending == kShowReset) {
              model->ResetAnimType();
              st.chara_display_anim[s] = -1;
            } else if (pending != kShowNone) {
              model->StartAnimType(pending, 1.0f, 0.0f);
              st.chara_display_anim[s] = pending;
              model->billboard_flag = pending != 5 ? 1 : 0;
            }
            pending = kShowNone;
          }
        } else if (requested == current) {
          requested = -1;
        } else if (IsCharaReady(chara) != 0) {
          if (model != nullptr) model->LoadAnimation(chara, requested, 0);
          rt.chara_anim_target[s] = requested;
          rt.chara_anim_timer[s] = 0;
          state = kWrdSlotSwitching;
          busy = 1;
        }
        break;
      }
      case kWrdSlotSwitching: {
        // A preloaded animation waits for the command that switches to it;
        // the story must run to reach that command, so the hold is no work
        // in progress.
        if (rt.chara_preload_hold[s] == 0) busy = 1;
        CharaModel* model = models->GetCharaModel(active);
        if (model == nullptr) {
          // The model went away under the switch: nothing to switch.
          requested = rt.chara_anim_target[s] = -1;
          state = kWrdSlotReady;
          break;
        }
        if (rt.chara_preload_hold[s] != 0 || !model->IsAnimationLoaded()) break;
        if (requested != rt.chara_anim_target[s]) {
          model->LoadAnimation(chara, requested, 0);
          rt.chara_anim_target[s] = requested;
          break;
        }
        int32_t& timer = rt.chara_anim_timer[s];
        if (timer == 0) {
          timer = kSwitchFrames;
          if (st.GetFlag(kFlagSwitchUnskippable) && IsSkipping() == 0) {
            model->switch_flag = 1;
          } else {
            model->switch_flag = 0;
            if (st.GetWork(kWorkWait) == 0) st.SetWork(kWorkWait, 4);
          }
          if ((st.GetFlag(kFlagCostumeB) || st.GetFlag(kFlagCostumeA)) && chara == kCostumeChara &&
              CostumeGroup(requested) != CostumeGroup(current)) {
            if (scene_.GetFlashUi() != nullptr) scene_.GetFlashUi()->SetCostumeOverlay(1);
            timer = kCostumeSwitchStart;
          }
          if (rt.chara_speed_flag[s] != 0) {
            timer = static_cast<int32_t>(story_.speed_factor * 0.5f);
            rt.chara_speed_flag[s] = 0;
          }
        }
        if (++timer >= kSwitchFrames) {
          model->ApplyAnimation(chara, requested);
          timer = 0;
          current = requested;
          requested = -1;
          rt.chara_anim_target[s] = -1;
          state = kWrdSlotFinishing;
        }
        break;
      }
      case kWrdSlotFinishing: {
        const CharaModel* model = models->GetCharaModel(active);
        if (model == nullptr || model->IsReady()) state = kWrdSlotReady;
        break;
      }
      default:
        // A state word outside 1-9 (the runtime block is never saved, so
        // only a fault gets here): the slot starts over empty.
        state = kWrdSlotEmpty;
        break;
    }

    if (state < kWrdSlotReady || active < 0) continue;
    CharaModel* model = models->GetCharaModel(active);
    if (model == nullptr) continue;
    if (st.chara_tint_on[s] == 0) {
      model->tint_flag = 0;
    } else if (model->tint_flag == 0) {
      model->tint_flag = 1;
      std::memcpy(model->tint_color, st.chara_tint_color[s], sizeof(model->tint_color));
      for (int32_t part = 0; part < CharaModel::kTintPartCount; ++part) {
        model->SelectTintPart(part, part == rt.chara_tint_index[s]);
      }
    }
    if (st.chara_placed[s] == 0) {
      models->ReleaseModel(active);
      st.chara_placed[s] = st.chara_visible[s] = 0;
      st.chara_unnon_flag[s] = st.chara_hide[s] = st.chara_billboard[s] = 0;
      state = kWrdSlotReleasing;
    }
  }
  return busy;
}

void WrdScriptManager::UpdateCharaFlashes() {
  if (working_ == nullptr || runtime_ == nullptr) return;
  for (int32_t s = 0; s < kWrdCharaSlotCount; ++s) {
    int32_t& amount = working_->chara_brightness_flash[s];
    CharaModel* model = Model(context_.world, runtime_->chara_model[s][kActive]);
    if (model == nullptr || working_->chara_visible[s] == 0 || amount == -1) continue;
    int32_t* flash = runtime_->chara_flash[s];
    int32_t& rise = flash[0];
    int32_t& hold = flash[1];
    int32_t& fall = flash[2];
    int32_t& rise_counter = flash[3];
    int32_t& fall_counter = flash[4];
    const float m = static_cast<float>(amount);
    float f = 1.0f;
    if (rise > 0) {
      ++rise_counter;
      f = 1.0f + static_cast<float>(rise_counter) * m / static_cast<float>(rise);
      if (rise_counter >= rise) rise = rise_counter = 0;
    } else if (hold > 0) {
      f = 1.0f + m;
      --hold;
    } else if (fall > 0) {
      --fall_counter;
      f = 1.0f + m * static_cast<float>(fall_counter) / static_cast<float>(fall);
      if (fall_counter <= 0) {
        fall = fall_counter = 0;
        amount = -1;
      }
    } else {
      // A flash with nothing left to run (all three counts 0) ends.
      amount = -1;
    }
    model->color_factor[0] = model->color_factor[1] = model->color_factor[2] = f;
    model->color_factor[3] = 1.0f;
  }
}
