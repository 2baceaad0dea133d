// The camera and light commands: CAM (a kinema view's camera on a
// character, a stage position, an object, a door, a move position, a
// courtroom seat, or the program world's camera), CSM (a game camera's
// screen and display rectangles), CDV (the courtroom camera pattern), CFP
// (the exploration camera at a free position) and LIG (the stage's light
// sets and lens flares). Each records what it sets in the script state so
// that a continued game aims the cameras and lights them again.
#include "script/wrd_camera_commands.h"

#include <algorithm>
#include <cstring>

#include "adventure/adv_ui_manager.h"
#include "kernel/log.h"
#include "script/wrd_adv_scene_controller.h"
#include "script/wrd_chara_commands.h"
#include "script/wrd_command_support.h"
#include "script/wrd_handler_table.h"
#include "script/wrd_world_command_support.h"
#include "script_vm/wrd_opcodes.h"
#include "trial/trial_controller.h"
#include "world/stage/bg_model.h"
#include "world/characters/camera_manager.h"
#include "world/stage/lens_flare_manager.h"
#include "world/prog_world/prog_world_manager.h"
#include "trial/saiban_manager.h"
#include "world/exploration/tansaku_manager.h"

namespace wrd_camera {

using wrd_command::Equal;
using wrd_command::Mnemonic;

float CharaOffset(int32_t chara, int32_t anim) {
  if (chara == 20 || (chara == 25 && anim == 20)) return 0.2f;
  if ((chara >= 21 && chara <= 25) || (chara >= 27 && chara <= 30)) return -0.4f;
  if (chara == 4) return 0.3f;
  if (chara >= 35 && chara <= 41) return 2.7f;
  return 0.0f;
}

int32_t WordFrames(WrdInterpreter* in, const WrdScriptManager* manager, const char* word) {
  const std::optional<uint16_t> n = wrd_command::LabelOrNumber(manager, kWrdLabelParam, word);
  if (!n) {
    KtLog(KtLogLevel::kWarning, "%s at %04X: frames \"%.40s\" are in no %s; 1 frame taken", Mnemonic(in),
          in->GetCommandPosition(), word != nullptr ? word : "", WrdLabelTableFileName(kWrdLabelParam));
    return 1;
  }
  return wrd_command::ScaledCount(static_cast<int16_t>(*n) < 0 ? 0 : *n, manager->Story().speed_factor, 1);
}

std::optional<int32_t> AnyNumber(WrdInterpreter* in, const WrdScriptManager* manager, const char* word,
                                 const char* what, int32_t absent) {
  if (word == nullptr || word[0] == '\0') return absent;
  const std::optional<int32_t> n = wrd_world::Number(in, manager, -1, word, what);
  if (!n) return std::nullopt;
  return static_cast<int16_t>(*n);
}

bool ViewInRange(WrdInterpreter* in, int32_t view) {
  if (view >= 0 && view < kViews) return true;
  in->Fail(WrdFault::kCommand, in->GetCommandPosition(), "%s: view %d is none of 0-2", Mnemonic(in), view);
  return false;
}

namespace {

using wrd_command::Context;
using wrd_command::Run;

std::optional<int32_t> CameraNumber(WrdInterpreter* in, const WrdScriptManager* manager, const char* word) {
  const std::optional<WrdLabel> label = wrd_command::Need(in, manager, kWrdLabelCamera, word, "camera");
  if (!label) return std::nullopt;
  return label->number;
}

// CAM in the program world (scene kind 4).
int32_t CamProgramWorld(WrdInterpreter* in, WrdScriptManager* manager, int32_t target) {
  const WrdWorld& managers = manager->World();
  WrdScriptState& st = *manager->GetWorkingState();
  ProgWorldManager* world = managers.ProgramWorld();
  const char* mode = in->GetText(1);
  if (Equal(mode, "CamSetModePad")) {
    if (world != nullptr) {
      world->ClearCameraTarget();
      world->SetCameraMove(target);
    }
    wrd_chara::SetCameraWord(st, kPwPad, target);
    wrd_chara::SetCameraWord(st, kPwFollowing, 0);
  } else if (Equal(mode, "CamSetModeCharaMove")) {
    const int32_t frames = WordFrames(in, manager, in->GetText(3));
    if (wrd_chara::Contains(in->GetText(2), "ObjPos")) {
      if (world != nullptr) world->SetCameraTargetObject(target, frames);
      wrd_chara::SetCameraWord(st, kPwTargetKind, 1);
    } else {
      if (world != nullptr) world->SetCameraTargetChara(target, frames, Equal(in->GetText(4), "1") ? 1 : 0);
      wrd_chara::SetCameraWord(st, kPwTargetKind, 0);
    }
    wrd_chara::SetCameraWord(st, kPwTarget, target);
    wrd_chara::SetCameraWord(st, kPwFollowing, 1);
    wrd_chara::SetCameraWord(st, wrd_chara::kCameraMove, 0);
  } else if (Equal(mode, "CamSetModeCharaStop")) {
    if (world != nullptr) world->ClearCameraTarget();
    wrd_chara::SetCameraWord(st, kPwFollowing, 0);
  }
  // The next hand-over leaves the player's control as it runs, once.
  manager->Scene().SkipProgWorldControl();
  return 0;
}

// The view shows `chara`, with the current animation of its slot.
void ShowOnView(WrdScriptManager* manager, int32_t view, int32_t chara) {
  WrdScriptState& st = *manager->GetWorkingState();
  st.kinema_chara[view] = static_cast<int16_t>(chara);
  st.kinema_anim[view] = manager->GetCharaAnim(chara);
}

int32_t RunCam(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  const WrdWorld& managers = cx->world;
  WrdScriptManager* manager = &cx->manager;
  WrdScriptState& st = *&cx->state;
  const char* mode = in->GetText(1);
  const char* word = in->GetText(3);
  const char* value = in->GetText(4);
  const std::optional<int32_t> view = CameraNumber(in, manager, in->GetText(0));
  if (!view) return 0;
  const std::optional<int32_t> target = AnyNumber(in, manager, in->GetText(2), "target", -1);
  if (!target) return 0;
  const int32_t kind = st.GetWork(WrdScriptManager::kWorkMode);
  if (kind == 4) return CamProgramWorld(in, manager, *target);
  if (!ViewInRange(in, *view)) return 0;
  const int32_t v = *view;
  TansakuManager* tansaku = managers.Exploration();

  int32_t frames = 0;
  int32_t chara = -1;  // CamSetModeCamera's character
  const bool courtroom = Equal(mode, "CamSetModeCamera");
  bool flagged = false;
  if (!courtroom) {
    if (Equal(word, "CamFlgKnmInMove") || Equal(word, "CamFlgKnmInCont")) {
      in->kinema_camera_flags[v] = Equal(word, "CamFlgKnmInMove") ? 1 : 2;
      wrd_command::Pause(&st, 6);
      flagged = true;
    } else if (Equal(word, "CamFlgKnmYOffset")) {
      st.kinema_height_offset[v] = Float(value);
      return 1;
    }
  }
  if (!flagged) {
    if (Equal(mode, "CamSetModeAutoMove")) {
      const std::optional<int32_t> n = AnyNumber(in, manager, word, "frames", 1);
      if (!n) return 0;
      frames = wrd_command::ScaledCount(*n, manager->Story().speed_factor, 1);
      if (kind == 1) {
        if (AdvSceneController* scene = cx->scene.GetAdvSceneController()) scene->request = 4;
      } else if (kind == 3) {
        if (VodezaSceneController* scene = cx->scene.GetVodezaSceneController()) scene->request = 4;
      }
      // The scene controller ends the wait once the move is over; without one
      // nothing would, so the story then goes on at once.
      if (WrdSceneTakesRequest(manager, 4)) st.external_wait = 1;
      if (tansaku != nullptr) tansaku->StartCameraAutoMove(*target, frames, Float(value) != 0.0f ? 1 : 0);
      return 0;
    }
    if (courtroom) {
      const std::optional<WrdLabel> label = wrd_command::Need(in, manager, kWrdLabelChara, word, "character");
      if (!label) return 0;
      chara = label->number;
      frames = 1;
    } else {
      frames = Equal(word, "CameraDataNon") ? 0 : WordFrames(in, manager, word);
    }
  }

  const float distance = Float(value);
  st.kinema_distance[v] = distance;
  int16_t* plate = st.name_plate;
  auto offset = [&]() { return CharaOffset(st.kinema_chara[v], st.kinema_anim[v]); };
  if (Equal(mode, "CamSetModeChara")) {
    st.exploration_camera_mode = 1;
    st.exploration_camera_target = *target;
    plate[WrdScriptState::kPlateChara] = plate[WrdScriptState::kPlateSpeaker] = static_cast<int16_t>(*target);
    ShowOnView(manager, v, *target);
    if (tansaku != nullptr) {
      tansaku->SetCameraModeChara(*target, v, frames, distance + offset(), st.kinema_height_offset[v],
                                  st.kinema_position_height[v], 0, 1);
    }
  } else if (Equal(mode, "CamSetModeCharaPos")) {
    st.exploration_camera_mode = 1;
    st.exploration_camera_target = plate[WrdScriptState::kPlateChara];
    ShowOnView(manager, v, plate[WrdScriptState::kPlateChara]);
    if (tansaku != nullptr) {
      tansaku->SetCameraModeChara(*target, v, frames, distance + offset(), st.kinema_height_offset[v],
                                  st.kinema_position_height[v], 1, 1);
    }
  } else if (Equal(mode, "CamSetModeObj")) {
    st.exploration_camera_mode = 2;
    st.exploration_camera_target = *target;
    if (tansaku != nullptr) tansaku->SetCameraModeObj(*target, v, frames, distance, st.kinema_height_offset[v], 0, 0);
  } else if (Equal(mode, "CamSetModeDoor")) {
    st.exploration_camera_mode = 3;
    st.exploration_camera_target = *target;
    if (tansaku != nullptr) tansaku->SetCameraModeDoor(*target, v, frames, distance, st.kinema_height_offset[v], 0);
  } else if (Equal(mode, "CamSetModeMovePos")) {
    st.exploration_camera_mode = 4;
    st.exploration_camera_target = *target;
    st.map_jump_entry = static_cast<int16_t>(*target);
    if (tansaku != nullptr) tansaku->PlacePlayer(*target, v, frames, distance, st.kinema_height_offset[v], 0, 0);
  } else if (courtroom) {
    plate[WrdScriptState::kPlateChara] = static_cast<int16_t>(chara);
    st.seat_camera_speaker[v] = static_cast<int16_t>(chara);
    if (*target != -1) st.seat_camera_seat[v] = static_cast<int16_t>(*target);
    SaibanManager* court = managers.Courtroom();
    if (SaibanCamera* camera = court != nullptr ? court->GetCamera(v) : nullptr) {
      camera->SetTarget(chara, st.seat_camera_seat[v], 1, distance != 0.0f ? 1 : 0, 1, 15.0f, 1);
    }
    if (TrialController* trial = cx->scene.GetTrialController()) trial->SetSeatTarget(v);
  }

  if (wrd_command::ViewTargetsOn() && (kind == 1 || kind == 3)) {
    if (AdvUiManager* adv = cx->scene.GetAdvUi()) {
      adv->SetKinemaChara(v, plate[WrdScriptState::kPlateChara], 1);
      adv->ShowKinemaPosition(v, 1, frames + 1);
    }
  }
  return 0;
}

int32_t RunCsm(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  const WrdWorld& managers = cx->world;
  WrdScriptManager* manager = &cx->manager;
  const std::optional<int32_t> number = CameraNumber(in, manager, in->GetText(0));
  if (!number) return 0;
  CameraManager* cameras = managers.Cameras();
  GameCamera* camera = cameras != nullptr ? cameras->GetCamera(*number) : nullptr;
  if (camera == nullptr) {
    in->Fail(WrdFault::kCommand, in->GetCommandPosition(), "CSM: camera %d is none of the game cameras 0-%d", *number,
             CameraManager::kCameraCount - 1);
    return 0;
  }
  float points[GameCamera::kRectWords];
  for (int32_t i = 0; i < GameCamera::kRectWords; ++i) points[i] = Float(in->GetText(2 + i));
  const int32_t frames = Integer(in->GetText(10));
  const char* keyword = in->GetText(1);
  if (Equal(keyword, "CamModeScreenTgt")) {
    camera->TweenScreenQuad(points, static_cast<uint32_t>(std::max(frames, 0)), 0);
  } else if (Equal(keyword, "CamModeDisplayTgt")) {
    camera->TweenSourceQuad(points, static_cast<uint32_t>(std::max(frames, 0)), 0);
  }
  return 0;
}

int32_t RunCdv(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  float a[10];
  for (int32_t i = 0; i < 10; ++i) a[i] = Float(in->GetText(i));
  const int32_t frames = Integer(in->GetText(4));
  const int32_t view = Integer(in->GetText(7));
  if (!ViewInRange(in, view)) return 0;
  // The twelve words keep the pattern's floats as they are (bit for bit).
  const float words[6] = {a[0], a[1], a[2], a[3], a[5], a[6]};
  int32_t* pattern = cx->state.trial_camera_pattern;
  std::memcpy(pattern, words, sizeof(words));
  std::memcpy(pattern + 6 + 2 * view, &a[8], sizeof(float));
  std::memcpy(pattern + 7 + 2 * view, &a[9], sizeof(float));
  if (TrialController* trial = cx->scene.GetTrialController()) {
    trial->SetCameraPattern(a[0], a[1], a[2], a[3], frames, a[5], a[6], view, a[8], a[9]);
  }
  return 1;
}

int32_t RunCfp(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  const WrdWorld& managers = cx->world;
  WrdScriptManager* manager = &cx->manager;
  const std::optional<int32_t> view = AnyNumber(in, manager, in->GetText(0), "view", 0);
  if (!view || !ViewInRange(in, *view)) return 0;
  const std::optional<int32_t> mode = AnyNumber(in, manager, in->GetText(8), "mode", 0);
  if (!mode) return 0;
  const float position[3] = {Float(in->GetText(1)), Float(in->GetText(2)), Float(in->GetText(3))};
  if (TansakuManager* tansaku = managers.Exploration()) {
    tansaku->SetCameraFree(position, Float(in->GetText(4)), Float(in->GetText(5)), *view, Integer(in->GetText(6)),
                           Float(in->GetText(7)), *mode);
  }
  return 1;
}

// The lens-flare mask: bit n = flare n set by a script, bit n + 4 = flare n on.
constexpr int32_t kMaskedFlares = 4;

void LensFlare(WrdInterpreter* in, const WrdWorld& managers, WrdScriptState& st, int32_t n, const char* on_off) {
  const bool on = Equal(on_off, "on");
  if (!on && !Equal(on_off, "off")) return;
  if (LensFlareManager* flares = managers.LensFlares()) flares->SetFlareEnabled(n, on ? 1 : 0);
  if (n < 0 || n >= kMaskedFlares) {
    // Its bits would land on another flare's: switched, not kept for the restore.
    KtLog(KtLogLevel::kWarning, "LIG at %04X: lens flare %d is past the %d the saved mask keeps",
          in->GetCommandPosition(), n, kMaskedFlares);
    return;
  }
  uint16_t mask = static_cast<uint16_t>(st.lens_flare_mask);
  mask = static_cast<uint16_t>(mask | (1u << n));
  mask = on ? static_cast<uint16_t>(mask | (1u << (n + 4))) : static_cast<uint16_t>(mask & ~(1u << (n + 4)));
  st.lens_flare_mask = static_cast<int16_t>(mask);
}

// Appends (group, set) to the light-set list. A full list first drops its
// removed entries (keeping the order); when it is still full the lights go
// on unrecorded (logged) rather than writing past the list.
void AppendLightSet(WrdInterpreter* in, WrdScriptState& st, int16_t group, int16_t set) {
  constexpr int32_t kEntries = sizeof(st.light_set_id) / sizeof(st.light_set_id[0]);
  int32_t count = st.light_set_count < 0 ? 0 : (st.light_set_count > kEntries ? kEntries : st.light_set_count);
  if (count == kEntries) {
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
      if (st.light_set_id[i] == -1) continue;
      st.light_set_id[kept] = st.light_set_id[i];
      st.light_set_value[kept] = st.light_set_value[i];
      ++kept;
    }
    for (int32_t i = kept; i < kEntries; ++i) st.light_set_id[i] = st.light_set_value[i] = 0;
    count = kept;
  }
  if (count == kEntries) {
    KtLog(KtLogLevel::kWarning, "LIG at %04X: the light-set list holds %d sets; set %d of group %d is not kept",
          in->GetCommandPosition(), kEntries, set, group);
  } else {
    st.light_set_id[count] = group;
    st.light_set_value[count] = set;
    ++count;
  }
  st.light_set_count = static_cast<int16_t>(count);
}

int32_t RunLig(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  const WrdWorld& managers = cx->world;
  WrdScriptManager* manager = &cx->manager;
  WrdScriptState& st = *&cx->state;
  const char* word = in->GetText(0);
  const int16_t n = static_cast<int16_t>(in->GetNumber(1));
  const char* on_off = in->GetText(2);
  if (Equal(word, "LensFlare")) {
    LensFlare(in, managers, st, n, on_off);
    return 0;
  }
  const std::optional<WrdLabel> label = wrd_command::Need(in, manager, kWrdLabelParam, word, "light group");
  if (!label) return 0;
  const int16_t group = static_cast<int16_t>(label->number);
  if (group != 0 && group != 1) {
    in->Fail(WrdFault::kCommand, in->GetCommandPosition(), "LIG: light group %d of \"%.40s\" is none of 0-1", group,
             word);
    return 0;
  }
  BgModel* stage = managers.Stage();
  if (Equal(on_off, "on")) {
    AppendLightSet(in, st, group, n);
    if (stage != nullptr) stage->SelectLightSet(group, n);
  } else if (Equal(on_off, "off")) {
    const int32_t count = st.light_set_count < 0 ? 0 : (st.light_set_count > 10 ? 10 : st.light_set_count);
    for (int32_t i = 0; i < count; ++i) {
      if (st.light_set_id[i] == group && st.light_set_value[i] == n) st.light_set_id[i] = -1;
    }
    if (stage != nullptr) stage->DeselectLightSet(group, n);
  }
  return 0;
}

}  // namespace

}  // namespace wrd_camera

WrdHandlerList WrdCameraCommandHandlers() {
  using namespace wrd_camera;
  static constexpr WrdHandlerEntry kEntries[] = {
      {kWrdCAM, RunCam}, {kWrdCSM, RunCsm}, {kWrdCDV, RunCdv}, {kWrdCFP, RunCfp}, {kWrdLIG, RunLig},
  };
  return {kEntries, sizeof(kEntries) / sizeof(kEntries[0])};
}
