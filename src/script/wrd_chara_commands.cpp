// CHR: load, place, show, hide, animate and fade a character, give it an AI
// or a battle motion, in the stage worlds ("3d"), the program world ("pw")
// or none ("2d"). The command writes the slot words of the script state and
// the slot updater (wrd_chara_slots.cpp) does the loading and showing frame
// by frame; the waits follow the slot states.
#include <cmath>

#include "kernel/log.h"
#include "script/wrd_chara_commands.h"
#include "script/wrd_command_support.h"
#include "script/wrd_world_command_support.h"
#include "script_vm/wrd_opcodes.h"
#include "world/characters/camera_manager.h"
#include "world/characters/chara_model_manager.h"
#include "world/prog_world/prog_world_manager.h"

namespace wrd_chara {

namespace {

constexpr int32_t kFirstIdleChara = 35;
constexpr int32_t kLastIdleChara = 39;
using wrd_command::kWorkHero;
constexpr int32_t kTrialKind = 2;

enum Word : int32_t { kWorld = 0, kCharaWord = 1, kAnimWord = 2, kValueWord = 3, kKeyword = 4 };

// A position on the stage waits for its load; a load that has failed ends
// the story naming the stage and the command.
bool StageReady(const Command& c) { return wrd_world::StageReady(c.in, *c.world, false) > 0; }

CharaModel* ModelOfChara(const Command& c, int32_t chara) {
  CharaModelManager* models = c.world->CharaModels();
  return models != nullptr ? models->FindCharaModel(chara) : nullptr;
}

int32_t PointOf(uint16_t value) { return value == kNone ? -1 : value; }

// Hero placement: the character stands where camera 0 is, turned 5 degrees
// past the camera's yaw.
int32_t PlaceHero(const Command& c, int32_t chara) {
  const WrdWorld& managers = *c.world;
  WrdScriptState& st = *c.state;
  const int32_t slot = Slot(c, chara);
  if (slot < 0) return 0;
  CharaModel* model = ActiveModel(c, slot);
  if (model == nullptr) model = LoadingModel(c, slot);
  st.chara_placed[slot] = 1;
  st.chara_visible[slot] = 1;
  if (model == nullptr) return 0;
  float eye[3] = {0.0f, 0.0f, 0.0f};
  float yaw = 0.0f;
  CameraManager* cameras = managers.Cameras();
  if (GameCamera* camera = cameras != nullptr ? cameras->GetCamera(0) : nullptr) {
    const KtVector& e = camera->GetLookAt()->GetEye();
    eye[0] = e.x;
    eye[1] = e.y;
    eye[2] = e.z;
    yaw = std::fmod(camera->GetLookAtYaw(), 360.0f);
    if (yaw < 0.0f) yaw += 360.0f;
  }
  st.hero_position[0] = eye[0];
  st.hero_position[1] = model->position[1];
  st.hero_position[2] = eye[2];
  st.hero_angle = yaw;
  model->position[0] = eye[0];
  model->position[2] = eye[2];
  st.hero_chara_plus_one = chara + 1;
  float turned = yaw + 5.0f;
  if (turned >= 360.0f) turned -= 360.0f;
  model->rotation[0] = 0.0f;
  model->rotation[1] = turned;
  model->rotation[2] = 0.0f;
  model->billboard_flag = 0;
  return 0;
}

// "swCharaLoad" looks at the next command: more loads run in this frame,
// a placement after the loads waits four frames.
int32_t LookAhead(const Command& c) {
  WrdInterpreter* in = c.in;
  if (NextOp(c) != kWrdCHR) return 0;
  const uint32_t next = uint32_t{in->GetPc()} + in->GetArgumentBytes() + 2;
  if (!in->DecodeArguments(next, kWrdArgumentBytes[kWrdCHR])) return 0;
  const char* keyword = in->GetText(kKeyword);
  if (Equal(keyword, "swCharaLoad")) return 1;
  if (Equal(keyword, "swCharaPosSetAll") || Equal(keyword, "swCharaPosSet")) {
    Pause(c.state, 4);
    return 0;
  }
  return 0;
}

// The stage worlds' keywords that act before the others.
std::optional<int32_t> RunFirstKeywords(const Command& c, const char* k) {
  WrdScriptState& st = *c.state;
  WrdRuntimeState& rt = *c.runtime;
  WrdInterpreter* in = c.in;
  if (Equal(k, "swCharaAnim00All")) {
    c.manager->ResetAllAnims();
    return 0;
  }
  if (Equal(k, "swCharaStartMotion")) {
    const std::optional<int32_t> chara = Chara(c, in->GetText(kCharaWord));
    if (!chara) return 0;
    const uint16_t motion = Number(c, kWrdLabelChara, in->GetText(kAnimWord));
    const uint16_t value = Any(c, in->GetText(kValueWord));
    CharaModel* model = ModelOfChara(c, *chara);
    if (model == nullptr) return 0;
    bool played = false;
    if (*chara == kRobotChara) {
      if (model->GetExtraMotion() != nullptr) model->GetExtraMotion()->Start(motion, -1.0f);
    } else if (*chara >= kFirstIdleChara && *chara <= kLastIdleChara) {
      if (model->GetMotion() != nullptr) {
        model->GetMotion()->SetIdle(motion, -1.0f);
        played = true;
      }
    } else {
      model->PlayMotion(motion, static_cast<float>(value), 1);
      played = true;
    }
    if (played) {
      const int32_t slot = Slot(c, *chara);
      if (slot >= 0) st.chara_start_motion[slot] = motion;
    }
    return 0;
  }
  if (Equal(k, "swCharaObjAllClear")) {
    if (!ModelsReady(c)) return in->Wait();
    if (CharaModelManager* models = c.world->CharaModels()) models->ReleaseAll();
    // (The object models and area points are released with them once they come.)
    c.manager->ResetCharaSlots();
    c.manager->ResetObjects();
    c.manager->ResetStageObjects();
    return 0;
  }
  if (Equal(k, "swCharaPosSetAll")) {
    if (!ModelsReady(c) || !StageReady(c)) return in->Wait();
    for (int32_t s = 0; s < kWrdCharaSlotCount; ++s) {
      if (rt.chara_model[s][0] == -1) continue;
      st.chara_placed[s] = 1;
      st.chara_visible[s] = 1;
      rt.chara_pending_show[s] = -1;
    }
    Pause(c.state, 3);
    return 0;
  }
  if (Equal(k, "swCharaPosSet") && Equal(in->GetText(kValueWord), "CharaPosHero")) {
    if (!ModelsReady(c) || !StageReady(c)) return in->Wait();
    const std::optional<int32_t> chara = Chara(c, in->GetText(kCharaWord));
    if (!chara) return 0;
    return PlaceHero(c, *chara);
  }
  return std::nullopt;
}

// The flag words: "swUnnonFlg", "swHideFlg" and "swBillboardFlg" carry
// their value in the keyword's place.
void SetFlagWord(const Command& c, int32_t chara, int32_t slot, const char* v, const char* k) {
  CharaModel* model = ModelOfChara(c, chara);
  if (model == nullptr) return;
  const int32_t value = Any(c, k);
  WrdScriptState& st = *c.state;
  if (Equal(v, "swUnnonFlg")) {
    model->model_flag = value;
    st.chara_unnon_flag[slot] = value;
  } else if (Equal(v, "swHideFlg")) {
    model->hide_flag = value;
    st.chara_hide[slot] = value;
  } else if (Equal(v, "swBillboardFlg")) {
    model->billboard_flag = value;
    st.chara_billboard[slot] = value;
  }
}

float FadeSpeed(uint16_t value) { return value == 0 ? 60.0f : 60.0f / static_cast<float>(value); }

int32_t RunStage(const Command& c, int32_t chara, int32_t slot, uint16_t anim0, uint16_t value) {
  WrdScriptState& st = *c.state;
  WrdRuntimeState& rt = *c.runtime;
  WrdInterpreter* in = c.in;
  const char* v = in->GetText(kValueWord);
  const char* k = in->GetText(kKeyword);
  const int32_t anim = AnimVariant(st, chara, anim0);
  const int32_t state = rt.chara_slot_state[slot];
  const bool fading = rt.chara_fading_out[slot] != 0;
  const bool has_active = rt.chara_model[slot][1] != -1;
  CharaModel* model = ActiveModel(c, slot);
  CharaMotion* ai = model != nullptr ? model->GetMotion() : nullptr;

  if (Equal(k, "swCharaLoad")) {
    if (c.manager->IsCharaLoadable(chara) == 0) return in->Wait();
    st.chara_id[slot] = chara;
    if (st.chara_anim[slot][1] == -1) {
      st.chara_anim[slot][0] = anim;
      st.name_plate[WrdScriptState::kPlateAnim] = static_cast<int16_t>(anim);
      rt.chara_preload_hold[slot] = 0;
      rt.chara_anim_timer[slot] = 0;
      st.chara_unnon_flag[slot] = 0;
      st.chara_hide[slot] = 0;
      st.chara_billboard[slot] = st.GetWork(WrdScriptManager::kWorkMode) != kTrialKind && st.map_is_3d != 0 ? 1 : 0;
      if (value != kNone) st.chara_point[slot] = value;
    }
    return LookAhead(c);
  }
  if (Equal(k, "swStartBattle")) {
    if (!ModelsReady(c)) return in->Wait();
    if (model == nullptr) return 1;
    st.chara_battle_motion[slot][0] = anim0;
    st.chara_battle_motion[slot][1] = PointOf(value);
    if (ai != nullptr) {
      if (chara == kRobotChara) {
        ai->SetRobotAnim(anim0, PointOf(value));
      } else {
        ai->SetAnim(anim0, PointOf(value));
      }
    }
    return 1;
  }
  if (Equal(k, "swCharaAISet") || Equal(k, "swCharaAISetBattle")) {
    if (!ModelsReady(c)) return in->Wait();
    st.chara_motion_set[slot] = 1;
    if (model != nullptr) {
      const bool robot = chara == kRobotChara && (anim0 == 200 || anim0 == 201);
      if (!robot) {
        model->SetUpAiControl(Equal(k, "swCharaAISetBattle") ? 1 : 0);
      } else {
        model->SetUpRobotControl();
        if (anim0 == 201) model->SetEffectBits(1, -1);
      }
    }
    Pause(c.state, 2);
    return 1;
  }
  if (Equal(k, "swAinmDeadEnd")) {
    if (ai != nullptr && !ai->IsDeadAnimDone()) return in->Wait();
    // (The exploration gauge's fast drain starts here once exploration comes.)
    return 1;
  }
  if (Equal(k, "swAnimStartDead")) {
    if (ai != nullptr) ai->StartDeadAnim();
    return 1;
  }
  if (Equal(k, "swSetPauseOn") || Equal(k, "swSetPauseOff")) {
    if (ai != nullptr) ai->SetPause(Equal(k, "swSetPauseOn") ? 1 : 0);
    return 1;
  }
  if (Equal(k, "swCharaPosSet")) {
    if (!ModelsReady(c) || !StageReady(c) || state < kWrdSlotLoaded) return in->Wait();
    if (value != kNone) st.chara_point[slot] = value;
    if (CharaModel* loading = LoadingModel(c, slot)) {
      loading->SetPositionPoint(st.chara_point[slot]);
      if (st.hero_chara_plus_one == chara + 1) st.hero_chara_plus_one = 0;
    } else if (model != nullptr) {
      model->SetPositionPoint(st.chara_point[slot]);
    }
    if (st.GetWork(kWorkHero) == chara) st.hero_at_camera = 0;
    st.chara_placed[slot] = 1;
    return 1;
  }
  if (Equal(k, "swCharaStartAnim")) {
    if (state < kWrdSlotPlaced || fading || c.manager->IsCharaReady(chara) == 0) return in->Wait();
    st.chara_visible[slot] = 1;
    st.chara_selectable[slot] = 1;
    if (model == nullptr) return 1;
    if (Equal(v, "AnimTypeReset")) {
      model->ResetAnimType();
      st.chara_display_anim[slot] = -1;
    } else {
      model->StartAnimType(value, 1.0f, 0.0f);
      model->billboard_flag = value != 5 ? 1 : 0;
      st.chara_display_anim[slot] = value;
    }
    return 1;
  }
  if (Equal(k, "swCharaStartFadeIn")) {
    if (!has_active) return 1;
    if (fading || c.manager->IsCharaReady(chara) == 0) return in->Wait();
    if (model == nullptr) return 1;
    st.chara_visible[slot] = 1;
    st.chara_display_anim[slot] = -1;
    model->StartFade(CharaModel::kFadeIn, FadeSpeed(value), 0.0f);
    st.name_plate[WrdScriptState::kPlateChara] = static_cast<int16_t>(chara);
    st.name_plate[WrdScriptState::kPlateAnim] = static_cast<int16_t>(anim);
    st.chara_anim[slot][0] = anim;
    rt.chara_preload_hold[slot] = 0;
    rt.chara_anim_timer[slot] = 0;
    return 1;
  }
  if (Equal(k, "swCharaStartFadeOut")) {
    if (!has_active) return 1;
    if (c.manager->IsCharaReady(chara) == 0) return in->Wait();
    if (model != nullptr) {
      st.chara_display_anim[slot] = -3;
      model->StartFade(CharaModel::kFadeOut, FadeSpeed(value), 0.0f);
      rt.chara_fading_out[slot] = 1;
    }
    return 1;
  }
  if (Equal(k, "swCharaStartDelete")) {
    if (has_active) st.chara_placed[slot] = 0;
    return 1;
  }
  if (Equal(k, "swCharaOff")) {
    st.chara_visible[slot] = 0;
    return 1;
  }
  if (Equal(k, "swCharaOnOnly")) {
    st.chara_visible[slot] = 1;
    return 1;
  }
  if (Equal(k, "swCharaOn")) {
    if (fading) return in->Wait();
    st.name_plate[WrdScriptState::kPlateChara] = static_cast<int16_t>(chara);
    st.name_plate[WrdScriptState::kPlateSpeaker] = static_cast<int16_t>(chara);
    st.chara_visible[slot] = 1;
    return 1;
  }
  if (Equal(k, "swSelectOn") || Equal(k, "swSelectOff")) {
    const int32_t on = Equal(k, "swSelectOn") ? 1 : 0;
    st.chara_selectable[slot] = on;
    if (model != nullptr) model->selectable = on;
    return 1;
  }
  if (Equal(k, "swPreload")) {
    if (c.manager->IsCharaReady(chara) == 0) return in->Wait();
    if (state == kWrdSlotReady) {
      st.chara_anim[slot][0] = anim;
      rt.chara_preload_hold[slot] = 1;
    }
    return 1;
  }
  if (Equal(k, "swAnimChange")) {
    CharaModelManager* models = c.world->CharaModels();
    if (c.manager->IsCharaReady(chara) == 0 || (models != nullptr && !models->AreAllModelsReady()) ||
        (state != kWrdSlotEmpty && state < kWrdSlotReady)) {
      return in->Wait();
    }
    st.name_plate[WrdScriptState::kPlateChara] = static_cast<int16_t>(chara);
    st.name_plate[WrdScriptState::kPlateAnim] =
        static_cast<int16_t>(AnimVariant(st, st.name_plate[WrdScriptState::kPlateChara], anim));
    st.name_plate[WrdScriptState::kPlateSpeaker] = st.name_plate[WrdScriptState::kPlateChara];
    st.chara_anim[slot][0] = st.name_plate[WrdScriptState::kPlateAnim];
    rt.chara_preload_hold[slot] = 0;
    rt.chara_anim_timer[slot] = 0;
    return NextOp(c) == kWrdCAM ? 0 : 1;
  }
  SetFlagWord(c, chara, slot, v, k);
  return 1;
}

int32_t RunProgramWorld(const Command& c, int32_t chara, int32_t slot, uint16_t anim, uint16_t value) {
  const WrdWorld& managers = *c.world;
  WrdScriptState& st = *c.state;
  WrdInterpreter* in = c.in;
  const char* v = in->GetText(kValueWord);
  const char* k = in->GetText(kKeyword);
  ProgWorldManager* world = managers.ProgramWorld();
  if (world != nullptr && (!world->AreMapsReady() || !world->AreObjectsReady())) return in->Wait();
  st.chara_id[slot] = chara;
  st.chara_anim[slot][1] = anim;
  ProgWorldChara* pw = world != nullptr ? world->FindChara(chara) : nullptr;

  auto stored_point = [&]() {
    if (value == kNone) return st.chara_point[slot];
    st.chara_point[slot] = value;
    return static_cast<int32_t>(value);
  };
  auto show = [&](int32_t first, int32_t second, int32_t third) {
    if (pw != nullptr) {
      pw->display[0] = first;
      pw->display[1] = second;
      pw->display[2] = third;
    }
  };
  auto record_shown = [&](int32_t on) {
    st.chara_visible[slot] = on;
    st.pworld_chara_shown[slot] = on;
    st.pworld_chara_shown2[slot] = on;
  };

  if (Equal(k, "swSetBoard")) {
    if (pw != nullptr) pw->board = value;
    st.board_value = value;
  } else if (Equal(k, "swCharaPosSet")) {
    if (pw == nullptr && world != nullptr) {
      world->AddChara(chara);
      pw = world->FindChara(chara);
    }
    if (pw != nullptr) {
      pw->SetTablePosition(stored_point());
      show(0, 0, 0);
      st.pworld_chara_placed[slot] = 0;
      record_shown(0);
      st.pworld_look_mode[slot] = 0;
    }
  }
  if (world != nullptr && !world->AreCharasReady()) return in->Wait();
  if (k == nullptr) return 1;

  if (Contains(k, "swStartMove")) {
    const int32_t point = stored_point();
    if (pw != nullptr) {
      if (!pw->IsIdle()) return in->Wait();
      show(1, 1, 1);
      record_shown(1);
      pw->StartRouteMove(point, static_cast<float>(anim), Equal(k, "swStartMoveAnimOff") ? 0 : 1);
    }
  } else if (Equal(k, "swStartAnim")) {
    if (pw != nullptr) {
      if (!pw->IsIdle()) return in->Wait();
      show(1, 1, 1);
      record_shown(1);
      if (Contains(v, "ANIME_DIR")) {
        pw->PlayAnimDir(anim, value, 1);
        st.pworld_look_mode[slot] = ProgWorldChara::kActionDirection;
        st.pworld_look_arg2[slot] = value;
      } else if (Contains(v, "ObjPos")) {
        pw->PlayAnimFaceObject(anim, value, 0);
        st.pworld_look_mode[slot] = ProgWorldChara::kActionFaceObject;
      } else {
        pw->PlayAnimFaceChara(anim, value, 0);
        st.pworld_look_mode[slot] = ProgWorldChara::kActionFaceChara;
        st.pworld_look_arg2[slot] = value;
      }
      st.pworld_look_arg[slot] = anim;
    }
  } else if (Equal(k, "swCharaOff")) {
    if (pw != nullptr) {
      if (!pw->IsIdle()) return in->Wait();
      show(0, 1, 0);
      record_shown(0);
    }
  } else if (Equal(k, "swCharaOn")) {
    if (pw != nullptr) {
      show(1, 1, 1);
      record_shown(1);
    }
  }
  if (Equal(k, "swAnimChange")) {
    st.name_plate[WrdScriptState::kPlateChara] = static_cast<int16_t>(chara);
    st.name_plate[WrdScriptState::kPlateAnim] = static_cast<int16_t>(anim);
  }
  return 1;
}

}  // namespace

int32_t RunChr(WrdInterpreter* in) {
  Command c;
  if (!Begin(in, &c)) return 0;
  const char* w = in->GetText(kWorld);
  const char* k = in->GetText(kKeyword);
  const bool stage = Equal(w, "3d");
  const bool program = Equal(w, "pw");

  if (stage && k != nullptr) {
    if (std::optional<int32_t> outcome = RunFirstKeywords(c, k)) return *outcome;
  }
  const uint16_t anim = Any(c, in->GetText(kAnimWord));
  const uint16_t value = Any(c, in->GetText(kValueWord));
  if (!stage && !program && !Equal(k, "swPosSet")) return 1;
  const std::optional<int32_t> chara = Chara(c, in->GetText(kCharaWord));
  if (!chara) return 0;
  const int32_t slot = Slot(c, *chara);
  if (slot < 0) return 1;
  if (Equal(k, "swPosSet")) {
    c.state->chara_point[slot] = PointOf(value);
    return 1;
  }
  return stage ? RunStage(c, *chara, slot, anim, value) : RunProgramWorld(c, *chara, slot, anim, value);
}

}  // namespace wrd_chara
