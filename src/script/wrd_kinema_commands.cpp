// The kinema and truth-bullet commands: KNM (a character or object on a
// kinema position: its camera, animation, window layout and label), KNS
// (the kinema's flash, angle-mask, angle-background and freeze values), KWM
// (the position windows to a new layout), KTD (a truth bullet shown and put
// into the player's list) and BUL (the full-screen quad animation). The
// kinema words live in the script state, so a continued scene shows the same
// positions again.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "adventure/adv_flash_ui.h"
#include "adventure/adv_ui_manager.h"
#include "kernel/log.h"
#include "postprocess/buller_screen.h"
#include "save/save_data.h"
#include "script_vm/wrd_bounded_copy.h"
#include "script/wrd_camera_commands.h"
#include "script/wrd_chara_commands.h"
#include "script/wrd_command_support.h"
#include "script/wrd_handler_table.h"
#include "script/wrd_lookahead.h"
#include "script/wrd_world_command_support.h"
#include "script_vm/wrd_opcodes.h"
#include "tables/experiance_data_table.h"
#include "world/characters/camera_manager.h"
#include "world/characters/chara_model.h"
#include "world/exploration/tansaku_manager.h"

namespace wrd_camera {

namespace {

using wrd_chara::Contains;
using wrd_command::Equal;

constexpr int32_t kLayoutSize = 100;
constexpr int32_t kBlurEffect = 6;
constexpr int32_t kFirstViewEffectSlot = 3;

static_assert(sizeof(WrdScriptState::kinema_layout) == kViews * kLayoutSize);

// Position pos's layout word: a field of kLayoutSize bytes that a save file
// may hand over without its terminator, so it is read with the bound.
char* Layout(WrdScriptState& st, int32_t pos) { return reinterpret_cast<char*>(st.kinema_layout) + pos * kLayoutSize; }
size_t LayoutLength(const char* layout) { return strnlen(layout, kLayoutSize); }

bool IsInLabel(const char* l) {
  static const char* const kInLabels[] = {"fl_in",    "fl_in_1",  "fl_r3_r2_in", "fl_r2_in", "fl_l3_l2_in",
                                          "fl_l2_in", "fl_r1_in", "fl_c_r2",     "fl_c_l2",  "fl_l1_in"};
  for (const char* label : kInLabels) {
    if (Equal(l, label)) return true;
  }
  return Contains(l, "_in1");
}

// The two positions a change label exchanges, or false for another label.
bool ChangePair(const char* l, int32_t* a, int32_t* b) {
  if (Equal(l, "fl_Right_change_L") || Equal(l, "fl_Left_change_L")) {
    *a = 0;
    *b = 1;
    return true;
  }
  if (Equal(l, "fl_Right_change_R")) {
    *a = 1;
    *b = 2;
    return true;
  }
  return false;
}

bool IsPlayedOnPosition(const char* l) {
  return !(Equal(l, "fl_chara_move") || Equal(l, "fl_non") || Equal(l, "fl_change_001") ||
           Equal(l, "fl_change_002"));
}

// `from` up to the next '_' (or the end) as the layout word.
void SetLayoutWord(char* layout, const char* from) {
  const size_t n = std::strcspn(from, "_");
  std::snprintf(layout, kLayoutSize, "%.*s", static_cast<int>(n < kLayoutSize ? n : kLayoutSize - 1), from);
}

// The layout word and window-shown flag a label gives the position.
void ApplyLayout(WrdScriptState& st, int32_t pos, const char* l) {
  if (l == nullptr) return;
  char* layout = Layout(st, pos);
  int32_t& shown = st.kinema_text_shown[pos];
  if (Contains(l, "Twosplit")) {
    if (Contains(l, "_in")) {
      std::snprintf(layout, kLayoutSize, "Twosplit");
      shown = 1;
    } else if (Contains(l, "push_")) {
      shown = 1;
    } else if (Contains(l, "_out")) {
      shown = 0;
    }
    return;
  }
  if (Contains(l, "change") || Contains(l, "fl_chara_move")) return;
  const size_t length = std::strlen(l);
  if (Contains(l, "_in_2")) {
    std::snprintf(layout, kLayoutSize, "Center");
    shown = 1;
  } else if (Contains(l, "_in") || Contains(l, "fadein")) {
    SetLayoutWord(layout, length > 3 ? l + 3 : "");
    shown = 1;
  } else if (Contains(l, "_move")) {
    const char* underscore = length > 3 ? std::strchr(l + 3, '_') : nullptr;
    SetLayoutWord(layout, underscore != nullptr ? underscore + 1 : "");
    shown = 1;
  } else if (Contains(l, "push_")) {
    shown = 1;
  } else if (Contains(l, "_out")) {
    shown = 0;
  }
}

bool IsHero(const WrdScriptState& st, int32_t chara) { return chara >= 0 && chara == st.GetWork(kWorkHero); }

float Height(const WrdScriptState& st, int32_t pos) { return st.kinema_position_height[pos]; }

// Aims a position's camera at once at what it shows (after a change).
void AimAtOnce(WrdScriptManager* manager, int32_t pos, const char* l) {
  const WrdWorld& managers = manager->World();
  WrdScriptState& st = *manager->GetWorkingState();
  const int32_t chara = st.kinema_chara[pos];
  if (TansakuManager* tansaku = managers.Exploration()) {
    if (st.kinema_kind[pos] == 0) {
      tansaku->SetCameraModeChara(chara, pos, 0, st.kinema_distance[pos] + CharaOffset(chara, st.kinema_anim[pos]),
                                  st.kinema_height_offset[pos], Height(st, pos), 0, 0);
    } else if (st.kinema_kind[pos] == 1) {
      tansaku->SetCameraModeObj(chara, pos, 0, st.kinema_distance[pos], st.kinema_height_offset[pos], 0, 0);
    }
  }
  if (AdvUiManager* adv = manager->Scene().GetAdvUi()) {
    adv->SetKinemaChara(pos, chara, 1);
    adv->ShowKinemaPosition(pos, 1, 3);
    adv->SetKinemaLabel(pos, l);
  }
  WrdCopyText(st.kinema_text[pos], sizeof(st.kinema_text[pos]), l);
  if (st.kinema_kind[pos] == 0 && IsHero(st, chara)) manager->HighlightKinemaPosition(pos);
}

void Exchange(WrdScriptManager* manager, int32_t a, int32_t b, const char* l) {
  WrdScriptState& st = *manager->GetWorkingState();
  std::swap(st.kinema_chara[a], st.kinema_chara[b]);
  std::swap(st.kinema_anim[a], st.kinema_anim[b]);
  std::swap(st.kinema_kind[a], st.kinema_kind[b]);
  std::swap(st.kinema_distance[a], st.kinema_distance[b]);
  std::swap(st.kinema_height_offset[a], st.kinema_height_offset[b]);
  if (Equal(l, "fl_Right_change_R")) {
    st.kinema_position_height[2] = st.kinema_kind[2] == 0 && IsHero(st, st.kinema_chara[2]) ? 45.0f : 50.0f;
  }
  AimAtOnce(manager, a, l);
  AimAtOnce(manager, b, l);
}

// The hero on a position of a three-dimensional map stands where the
// position's camera is, facing along it (kept in the state for the restore).
void PlaceHero(const wrd_chara::Command& c, int32_t pos, int32_t slot) {
  const WrdWorld& managers = *c.world;
  WrdScriptState& st = *c.state;
  if (slot < 0) return;
  st.chara_visible[slot] = 1;
  st.chara_placed[slot] = 1;
  CharaModel* model = wrd_chara::ActiveModel(c, slot);
  if (model == nullptr) model = wrd_chara::LoadingModel(c, slot);
  if (model != nullptr) model->shown = 1;
  if (st.map_is_3d == 0) return;
  if (st.hero_position_set == 0) {
    CameraManager* cameras = managers.Cameras();
    if (GameCamera* camera = cameras != nullptr ? cameras->GetCamera(pos) : nullptr) {
      const KtVector& eye = camera->GetLookAt()->GetEye();
      st.hero_position[0] = eye.x;
      st.hero_position[1] = eye.y;
      st.hero_position[2] = eye.z;
      float yaw = std::fmod(camera->GetLookAtYaw(), 360.0f);
      st.hero_angle = yaw < 0.0f ? yaw + 360.0f : yaw;
    }
    st.hero_position_set = 1;
    st.hero_at_camera = 1;
  }
  if (model == nullptr) return;
  if (st.hero_at_camera != 0) {
    st.hero_position[1] = model->position[1];
    for (int32_t i = 0; i < 3; ++i) model->position[i] = st.hero_position[i];
  }
  model->rotation[0] = 0.0f;
  model->rotation[1] = st.hero_angle;
  model->rotation[2] = 0.0f;
  model->billboard_flag = 0;
}

// The end of KNM: the run ends for "fl_fadeout" (after 11 frames) and "fl_destroy".
int32_t Outcome(const wrd_chara::Command& c, const char* l) {
  if (Equal(l, "fl_fadeout")) {
    wrd_command::Pause(c.state, 11);
    return 0;
  }
  return Equal(l, "fl_destroy") ? 0 : 1;
}

int32_t RunKnm(WrdInterpreter* in) {
  wrd_chara::Command c;
  if (!wrd_chara::Begin(in, &c)) return 0;
  const WrdWorld& managers = *c.world;
  WrdScriptManager* manager = c.manager;
  WrdScriptState& st = *c.state;
  const char* chara_word = in->GetText(2);
  const char* m = in->GetText(3);
  const char* l = in->GetText(4);

  const std::optional<int32_t> pos = AnyNumber(in, manager, in->GetText(0), "kinema position", 0);
  const std::optional<int32_t> second = AnyNumber(in, manager, in->GetText(1), "second value", 0);
  if (!pos || !second) return 0;
  st.kinema_current = static_cast<int16_t>(*pos);
  st.knm_second_value = *second;
  if (*pos < 0 || *pos >= kViews) return Outcome(c, l);
  const int32_t p = *pos;
  if (manager->AreCharaAnimTypesDone() == 0) return in->Wait();

  // What the position will show, and the waits on it, before anything changes
  // (the command runs again from the top while it waits).
  const bool object_mode = Equal(m, "CamSetModeObj");
  const bool other_mode = !object_mode && !Equal(m, "CamSetModeDoor") && !Equal(m, "CamSetModeMovePos");
  const bool out = Contains(l, "_out");
  // The animation word (for the camera modes it is their keyword instead).
  std::optional<int32_t> anim_number = -1;
  if (other_mode) {
    anim_number = AnyNumber(in, manager, m, "animation", -1);
    if (!anim_number) return 0;
  } else if (const std::optional<uint16_t> n = wrd_command::LabelOrNumber(manager, -1, m)) {
    anim_number = static_cast<int16_t>(*n);
  }
  int32_t speaker = -1, speaker_anim = -1, slot = -1;
  if (other_mode) {
    const std::optional<int32_t> chara = wrd_chara::Chara(c, chara_word);
    if (!chara) return 0;
    speaker = *chara;
    slot = wrd_chara::Slot(c, speaker);
    speaker_anim = *anim_number < 0 && slot >= 0 ? st.chara_anim[slot][1]
                                                 : wrd_chara::AnimVariant(st, speaker, *anim_number);
    if (!out && slot >= 0) {
      if (speaker_anim != st.chara_anim[slot][1] && speaker_anim != st.chara_anim[slot][0]) {
        st.chara_anim[slot][0] = speaker_anim;
        return in->Wait();
      }
      const int32_t state = c.runtime->chara_slot_state[slot];
      if (manager->IsCharaReady(speaker) == 0 || !(state == kWrdSlotEmpty || state >= kWrdSlotReady)) {
        return in->Wait();
      }
    }
  }

  ApplyLayout(st, p, l);
  const std::optional<WrdLabel> table_chara = manager->LookupName(kWrdLabelChara, chara_word);
  if (p == 0) {
    if (!Equal(l, "fl_chara_move")) {
      st.kinema_position_height[0] = Contains(l, "Twosplit") ? 35.0f : 50.0f;
    } else if (wrd_chara::NextOp(c) == kWrdKWM) {
      st.kinema_position_height[0] = 50.0f;
    }
  } else if (p == 1) {
    st.kinema_position_height[1] = 35.0f;
  } else {
    st.kinema_position_height[2] = !object_mode && table_chara && IsHero(st, table_chara->number) ? 45.0f : 50.0f;
  }

  int32_t g = 16;
  if (IsInLabel(l)) {
    g = in->kinema_camera_flags[p] != 0 ? 16 : 0;
    if (!Contains(chara_word, "ObjPos")) {
      const std::optional<uint16_t> n = wrd_command::LabelOrNumber(manager, -1, chara_word);
      st.kinema_chara[p] = static_cast<int16_t>(n ? static_cast<int16_t>(*n) : -1);
    }
    if (Contains(m, "anim")) st.kinema_anim[p] = *anim_number;
    if (IsHero(st, st.kinema_chara[p])) manager->HighlightKinemaPosition(p);
  } else if (Equal(l, "fl_non")) {
    g = 0;
  }
  const int32_t work_move = st.GetWork(kWorkKinemaMove);
  if (in->kinema_camera_flags[p] == 1) {
    g = work_move;
    in->kinema_camera_flags[p] = 0;
    st.kinema_distance[p] = 0.0f;
  } else if (in->kinema_camera_flags[p] == 2) {
    g = work_move;
  }
  if (manager->IsSkipping() != 0) {
    g = 0;
  } else if (Equal(l, "fl_chara_move")) {
    static const int32_t kDividedMoves[] = {15, 20, 30, 60, 90, 120};
    bool divided = false;
    for (int32_t t : kDividedMoves) divided = divided || work_move == t;
    if (divided) {
      g = wrd_command::ScaledCount(work_move, manager->Story().speed_factor, 0);
      // A blur in and out on the view while it moves.
      if (g > 5) manager->Flash().StartScreenEffect(kFirstViewEffectSlot + p, kBlurEffect, g / 2, 0, g / 2);
    } else {
      g = work_move;
    }
  }
  const int32_t f = wrd_command::ScaledCount(g, manager->Story().speed_factor, 0);
  in->hold_countdown = f < 8 ? 0 : f - 8;

  TansakuManager* tansaku = managers.Exploration();
  AdvUiManager* adv = manager->Scene().GetAdvUi();
  if (!other_mode) {
    if (object_mode) {
      const std::optional<int32_t> object = wrd_world::Number(in, manager, kWrdLabelParam, chara_word, "object");
      if (!object) return 0;
      st.kinema_chara[p] = static_cast<int16_t>(*object);
      st.kinema_kind[p] = 1;
      if (tansaku != nullptr) {
        tansaku->SetCameraModeObj(*object, p, f, st.kinema_distance[p], st.kinema_height_offset[p], 0, 0);
      }
      if (adv != nullptr) {
        adv->SetKinemaChara(p, -1, f + 1);
        adv->ShowKinemaPosition(p, 1, f + 3);
      }
    } else if (Equal(m, "CamSetModeDoor")) {
      if (tansaku != nullptr) {
        tansaku->SetCameraModeDoor(st.kinema_chara[p], p, f, st.kinema_distance[p], st.kinema_height_offset[p], 0);
      }
      if (adv != nullptr) adv->SetKinemaChara(p, -1, f + 1);
    } else if (tansaku != nullptr) {
      tansaku->PlacePlayer(st.kinema_chara[p], p, f, st.kinema_distance[p], st.kinema_height_offset[p], 0, 0);
    }
  } else {
    int16_t* plate = st.name_plate;
    plate[WrdScriptState::kPlateChara] = plate[WrdScriptState::kPlateSpeaker] = static_cast<int16_t>(speaker);
    plate[WrdScriptState::kPlateAnim] = static_cast<int16_t>(speaker_anim);
    st.kinema_chara[p] = static_cast<int16_t>(speaker);
    st.kinema_kind[p] = 0;
    if (Contains(m, "anim")) st.kinema_anim[p] = *anim_number;
    if (slot >= 0) {
      st.chara_id[slot] = speaker;
      st.chara_anim[slot][0] = speaker_anim;
      c.runtime->chara_preload_hold[slot] = 0;
      c.runtime->chara_anim_timer[slot] = 0;
    }
    if (out) {
      if (slot >= 0) c.runtime->chara_speed_flag[slot] = 1;
      if (adv != nullptr) adv->SetKinemaChara(p, -1, f + 1);
      manager->Flash().ShowCharaEffect(0, p, -1, 0);
    } else {
      if (adv != nullptr) adv->SetKinemaChara(p, speaker, f + 1);
      manager->Flash().ShowCharaEffect(1, p, speaker, speaker_anim);
    }
    if (IsHero(st, st.kinema_chara[p])) {
      PlaceHero(c, p, slot);
      manager->HighlightKinemaPosition(p);
    }
    int32_t a = 0, b = 0;
    if (ChangePair(l, &a, &b)) {
      Exchange(manager, a, b, l);
    } else {
      const int32_t chara = st.kinema_chara[p];
      if (tansaku != nullptr) {
        tansaku->SetCameraModeChara(chara, p, f, st.kinema_distance[p] + CharaOffset(chara, st.kinema_anim[p]),
                                    st.kinema_height_offset[p], Height(st, p), 0, 1);
      }
      if (adv != nullptr) {
        adv->SetKinemaChara(p, speaker, f);
        adv->ShowKinemaPosition(p, 1, f + 3);
      }
    }
  }

  if (l != nullptr && IsPlayedOnPosition(l)) {
    if (adv != nullptr) adv->SetKinemaLabel(p, l);
    if (!WrdCopyText(st.kinema_text[p], sizeof(st.kinema_text[p]), l)) {
      KtLog(KtLogLevel::kWarning, "KNM at %04X: label \"%.40s...\" is longer than %zu characters; not kept",
            in->GetCommandPosition(), l, sizeof(st.kinema_text[p]) - 1);
    }
  }
  return Outcome(c, l);
}

int32_t RunKns(WrdInterpreter* in) {
  WrdCommandContext* cx = wrd_command::Context(in);
  if (cx == nullptr) return 0;
  WrdScriptManager* manager = &cx->manager;
  WrdScriptState& st = *&cx->state;
  const char* k = in->GetText(0);
  // The keyword's text chooses the values; only the current position comes
  // from its number in the table, so a keyword the table lacks still acts.
  if (const std::optional<WrdLabel> label = manager->LookupName(kWrdLabelParam, k)) {
    st.kinema_current = static_cast<int16_t>(label->number);
  } else {
    KtLog(KtLogLevel::kWarning, "KNS at %04X: \"%.40s\" is in no %s; the current kinema position stays",
          in->GetCommandPosition(), k != nullptr ? k : "", WrdLabelTableFileName(kWrdLabelParam));
  }
  static const char* const kKeywords[] = {"KnmFlashSet", "KnmAngleMaskSet", "KnmAngleBgSet", "KnmNotFreeze"};
  int32_t which = -1;
  for (int32_t i = 0; i < 4; ++i) {
    if (Equal(k, kKeywords[i])) which = i;
  }
  if (which < 0) return 0;
  int32_t v[4];
  for (int32_t i = 0; i < 4; ++i) v[i] = static_cast<int16_t>(in->GetNumber(1 + i));
  for (int32_t i = 0; i < 3; ++i) st.kns_values[3 * which + i] = v[i];
  AdvUiManager* adv = cx->scene.GetAdvUi();
  if (adv == nullptr) return 0;
  switch (which) {
    case 0:
      adv->SetKinemaFlash(v[0], v[1], v[2]);
      // The next kinema lines' animations load while the flash plays.
      WrdPreloadAnimationsAhead(in, manager, uint32_t{in->GetPc()} + in->GetArgumentBytes());
      break;
    case 1:
      adv->SetKinemaAngleMask(v[0], v[1], v[2], v[3]);
      break;
    case 2:
      adv->SetKinemaAngleBg(v[0], v[1], v[2], v[3]);
      break;
    default:
      adv->SetKinemaNotFreeze(v[0], v[1], v[2]);
      break;
  }
  return 0;
}

int32_t RunKwm(WrdInterpreter* in) {
  WrdCommandContext* cx = wrd_command::Context(in);
  if (cx == nullptr) return 0;
  WrdScriptState& st = *&cx->state;
  const char* w = in->GetText(0);
  if (w == nullptr || w[0] == '\0' || std::strlen(w) >= kLayoutSize) {
    KtLog(KtLogLevel::kWarning, "KWM at %04X: no layout word that fits; the windows stay", in->GetCommandPosition());
    return 0;
  }
  const size_t w_length = std::strlen(w);
  AdvUiManager* adv = cx->scene.GetAdvUi();
  for (int32_t pos = 0; pos < kViews; ++pos) {
    char* layout = Layout(st, pos);
    const int old_length = static_cast<int>(LayoutLength(layout));
    if (old_length == 0 || st.kinema_text_shown[pos] == 0) continue;
    if (static_cast<size_t>(old_length) == w_length && std::memcmp(layout, w, w_length) == 0) continue;
    char label[50];
    const int written = std::snprintf(label, sizeof(label), "fl_%.*s_%s_move", old_length, layout, w);
    if (written < 0 || written >= static_cast<int>(sizeof(label))) {
      // A cut label would play another animation: this window stays as it is.
      KtLog(KtLogLevel::kWarning, "KWM at %04X: the move of position %d from \"%.20s\" to \"%.20s\" is no label",
            in->GetCommandPosition(), pos, layout, w);
      continue;
    }
    if (adv != nullptr) adv->SetKinemaLabel(pos, label);
    // The label held the old word whole, so it fits the label text.
    std::snprintf(st.kinema_text[pos], sizeof(st.kinema_text[pos]), "%.*s", old_length, layout);
    std::snprintf(layout, kLayoutSize, "%s", w);
  }
  return 0;
}

int32_t RunKtd(WrdInterpreter* in) {
  WrdCommandContext* cx = wrd_command::Context(in);
  if (cx == nullptr) return 0;
  WrdScriptManager* manager = &cx->manager;
  WrdScriptState& st = *&cx->state;
  const char* b = in->GetText(0);
  const char* s = in->GetText(1);
  const std::optional<WrdLabel> label = wrd_command::Need(in, manager, kWrdLabelWork, b, "truth bullet");
  if (!label) return 0;
  const int32_t number = label->number;
  const bool special = number >= 200;
  // Two bullets stand for others on screen and never enter the list themselves.
  const bool stand_in = Equal(b, "kotodama_2_20") || Equal(b, "kotodama_3_25");
  if (Equal(s, "alloff")) {
    SaveData::ResetKotodama();
    return 1;
  }
  if (Equal(s, "on")) {
    if (!special && !stand_in) SaveData::AddKotodama(b);
    return 1;
  }
  if (Equal(s, "off")) return 1;
  if (Equal(s, "Level2") || Equal(s, "Level3")) {
    SaveData::SetKotodamaState(b, Equal(s, "Level2") ? 1 : 2);
    return 1;
  }
  st.ktd_flash_id = static_cast<int16_t>(number);
  if (AdvFlashUi* flash = cx->scene.GetFlashUi(); flash != nullptr && flash->PlayKtd(number, s) == 0) {
    // A bullet whose flash can never load would hold the story for ever.
    if (flash->GetElementState(AdvFlashUi::kElementKtd, 0) != AdvFlashUi::kElementFailed) return in->Wait();
    in->Fail(WrdFault::kCommand, in->GetCommandPosition(), "KTD waits on truth bullet %d, which cannot load", number);
    return 0;
  }
  if (Equal(s, "fl_in") && !special) {
    const char* name = Equal(b, "kotodama_2_20") ? "kotodama_2_04" : Equal(b, "kotodama_3_25") ? "kotodama_3_13" : b;
    if (!WrdCopyText(st.last_ktd_name, sizeof(st.last_ktd_name), name)) {
      KtLog(KtLogLevel::kWarning, "KTD at %04X: bullet \"%.40s...\" is longer than %zu characters; not kept",
            in->GetCommandPosition(), name, sizeof(st.last_ktd_name) - 1);
    }
    if (!stand_in) SaveData::AddKotodama(b);
  } else if (Equal(s, "fl_out")) {
    st.last_ktd_name[0] = '\0';
    ExperianceDataTable::GetInstance()->ApplyByName("GetKotodama");
    st.ktd_flash_id = -1;
  }
  return 0;
}

int32_t RunBul(WrdInterpreter* in) {
  const WrdCommandContext* cx = wrd_command::Context(in);
  if (cx == nullptr) return 0;
  const WrdWorld& managers = cx->world;
  const float point[2] = {Float(in->GetText(0)), Float(in->GetText(1))};
  const float color[4] = {Float(in->GetText(3)) / 255.0f, Float(in->GetText(4)) / 255.0f,
                          Float(in->GetText(5)) / 255.0f, Float(in->GetText(6)) / 255.0f};
  if (BullerScreen* screen = managers.Blur()) {
    screen->Start(point, Float(in->GetText(2)), color, Float(in->GetText(7)) * 60.0f);
  }
  return 0;
}

}  // namespace

}  // namespace wrd_camera

WrdHandlerList WrdKinemaCommandHandlers() {
  using namespace wrd_camera;
  static constexpr WrdHandlerEntry kEntries[] = {
      {kWrdKNM, RunKnm}, {kWrdKNS, RunKns}, {kWrdKWM, RunKwm}, {kWrdKTD, RunKtd}, {kWrdBUL, RunBul},
  };
  return {kEntries, sizeof(kEntries) / sizeof(kEntries[0])};
}
