// The screen-effect and flash commands: FDS (fades to and from black or a
// colour, and the map-change colour effect), CRF (a cross-fade from a
// captured screen), PST (timed postprocess effects of the views), CAP (view
// captures), FLS and FLM (the adventure screen's event flashes and their
// modes), CUT (the two cut-in slots) and FLA (traced only).
//
// They record what a continued game shows again: the cut-in slots with
// their labels, the screen-effect slots, flag 9 for "EV_black" and the
// event-flash layers (through the manager's services).
//
// Waits that can never end end the story instead: a flash element whose
// package cannot load, a stage whose load has failed. Names longer than
// their fields (flash names of 100 characters or more, cut-in labels of 16
// or more) are faults of the script, not cut.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "adventure/adv_flash_ui.h"
#include "adventure/adv_ui_manager.h"
#include "postprocess/fade_screen_manager.h"
#include "postprocess/map_change_data_table.h"
#include "script/wrd_handler_table.h"
#include "script/wrd_world_command_support.h"
#include "shell/game_server.h"
#include "shell/language_selection.h"
#include "shell/loading_screen.h"
#include "world/prog_world/prog_world_manager.h"

using namespace wrd_world;

namespace {

constexpr int32_t kFlagEventBlack = WrdScriptManager::kFlagWindowKept;  // set while "EV_black" comes in
constexpr int32_t kFlashNameSize = WrdFlashServices::kFlashNameLength + 1;
constexpr int32_t kCutInLabelSize = 16;
constexpr int32_t kKinemaFlash = 500;

std::optional<int32_t> Param(WrdInterpreter* in, const WrdScriptManager* manager, const char* text, const char* what) {
  return Number(in, manager, kWrdLabelParam, text, what);
}

using wrd_command::Float;
using wrd_command::Integer;
using wrd_command::Pause;
using wrd_command::ScaledCount;

// A wait that a flash element which can never load would hold for ever.
int32_t FailOnFlash(WrdInterpreter* in, const char* element) {
  in->Fail(WrdFault::kCommand, in->GetCommandPosition(), "%s waits on the %s, which cannot load", Mnemonic(in),
           element);
  return 0;
}

// The adventure flash UI is idle and its event flashes and backgrounds are
// ready: 1 yes, 0 not yet, -1 never (a fault is recorded).
int32_t FlashUiReady(WrdInterpreter* in, WrdScriptManager* manager) {
  const AdvFlashUi* ui = manager->Scene().GetFlashUi();
  if (ui == nullptr) return 1;
  if (ui->IsIdle() != 0 && ui->AreEventFlashesReady() && ui->AreBackgroundsReady()) return 1;
  if (const char* failed = ui->GetFailedElement()) {
    FailOnFlash(in, failed);
    return -1;
  }
  return 0;
}

// In the program world (scene kind 4) a fade-in waits for its maps and objects.
bool ProgramWorldReady(const WrdScriptManager* manager) {
  const WrdWorld& managers = manager->World();
  if (SceneKind(manager) != 4) return true;
  const ProgWorldManager* world = managers.ProgramWorld();
  return world == nullptr || (world->AreMapsReady() && world->AreObjectsReady());
}

// ---------------------------------------------------------------- FDS

// The plain fade from its step 2 (the caller has taken its step 1).
int32_t PlainFade(WrdScriptManager* manager, int32_t mode, int32_t kind, int32_t count, bool out) {
  const int32_t frames = ScaledCount(count, manager->Story().speed_factor, 1);
  const float speed = 60.0f / static_cast<float>(frames);
  if (kind != FadeScreenManager::kCrossFade) {
    if (out) {
      LoadingScreen::ShowIfIdle(frames + 180, 2);
    } else {
      LoadingScreen::Hide();
    }
  }
  manager->RequestFade(out ? 1 : 0, kind, speed, out ? 0 : 2);
  if (mode < 2) return 1;
  Pause(manager->GetWorkingState(), frames);
  return 0;
}

int32_t ColorChangeOut(WrdInterpreter* in, WrdScriptManager* manager, bool two_five_d) {
  const WrdWorld& managers = manager->World();
  int32_t& step = in->color_change_step;
  MapChangeDataTable* effect = &managers.MapChange();
  if (step == 0) {
    effect->StartEffect(two_five_d ? 1 : 0, MapChangeDataTable::kRandomKind);
    step = two_five_d ? 2 : 1;
    manager->Story().story_busy = 1;
  }
  if (step == 1 || step == 2) {
    if (!effect->IsCovered()) return in->Wait();
    step = step == 2 ? 4 : 3;
  }
  return 0;
}

int32_t ColorChangeIn(WrdInterpreter* in, WrdScriptManager* manager, int32_t mode, int32_t kind, int32_t count) {
  const WrdWorld& managers = manager->World();
  int32_t& step = in->color_change_step;
  MapChangeDataTable* effect = &managers.MapChange();
  if (const int32_t ready = FlashUiReady(in, manager); ready <= 0) return ready < 0 ? 0 : in->Wait();
  switch (step) {
    case 0:
      // No "out" before: an ordinary fade-in of kind 0.
      if (!ProgramWorldReady(manager)) return in->Wait();
      manager->Story().story_busy = 0;
      return PlainFade(manager, mode, 0, count, false);
    case 3: {
      const int32_t stage = StageReady(in, managers, true);
      if (stage <= 0) return stage < 0 ? 0 : in->Wait();
      effect->SetReturn(1);
      step = 5;
      return in->Wait();
    }
    case 4: {
      const int32_t stage = StageReady(in, managers, true);
      if (stage <= 0) return stage < 0 ? 0 : in->Wait();
      if (!effect->IsStageReady()) return in->Wait();
      manager->RequestFade(2, kind, 0.0f, 2);
      step = 0;
      manager->Story().story_busy = 0;
      return 1;
    }
    case 5:
      if (!effect->IsIdle()) return in->Wait();
      step = 0;
      manager->Story().story_busy = 0;
      return 0;
    default:  // 1, 2 and anything above 5
      if (!ProgramWorldReady(manager)) return in->Wait();
      step = 0;
      return PlainFade(manager, mode, kind, count, false);
  }
}

int32_t RunFds(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  WrdScriptManager* manager = &cx->manager;
  const std::optional<int32_t> mode = Param(in, manager, in->GetText(0), "fade mode");
  const std::optional<int32_t> kind = mode ? Param(in, manager, in->GetText(1), "fade kind") : std::nullopt;
  const std::optional<int32_t> count = kind ? Param(in, manager, in->GetText(2), "fade frames") : std::nullopt;
  if (!count) return 0;
  const bool out = (*mode & 1) != 0;
  const char* kind_word = in->GetText(1);
  const bool plain_change = Equal(kind_word, "fdColChangeScreen");
  const bool two_five_d_change = Equal(kind_word, "fdColChangeScreen25d");
  if (plain_change || two_five_d_change) {
    return out ? ColorChangeOut(in, manager, two_five_d_change) : ColorChangeIn(in, manager, *mode, *kind, *count);
  }
  if (out) {
    manager->Story().story_busy = 1;
  } else {
    if (const int32_t ready = FlashUiReady(in, manager); ready <= 0) return ready < 0 ? 0 : in->Wait();
    if (!ProgramWorldReady(manager)) return in->Wait();
    manager->Story().story_busy = 0;
  }
  in->color_change_step = 0;
  return PlainFade(manager, *mode, *kind, *count, out);
}

// ---------------------------------------------------------------- CRF

int32_t RunCrf(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  const WrdWorld& managers = cx->world;
  WrdScriptManager* manager = &cx->manager;
  FadeScreenManager* fade = &managers.Fade();
  const char* keyword = in->GetText(0);
  if (Equal(keyword, "StartCapture")) {
    if (SceneKind(manager) == 4) LoadingScreen::ShowIfIdle(60, 1);
    fade->StartCrossFade();
    return 0;
  }
  if (!Equal(keyword, "StartCrossFade")) return 0;
  if (SceneKind(manager) == 4) {
    if (!ProgramWorldReady(manager)) return in->Wait();
    LoadingScreen::Hide();
  }
  const float seconds = Float(in->GetText(6));
  // No length (or a negative one) cross-fades in one frame instead of dividing by zero.
  const bool timed = seconds > 0.0f && std::isfinite(seconds);
  // Pause clamps a long length to the counter's largest value.
  Pause(&cx->state, timed ? static_cast<int32_t>(std::fmin(seconds, 3600.0f) * 60.0f) : 0);
  const float speed = timed ? 1.0f / seconds : 60.0f;
  if (fade->IsCaptured()) {
    fade->StartColorCrossFade(Float(in->GetText(1)) / 255.0f, Float(in->GetText(2)) / 255.0f,
                              Float(in->GetText(3)) / 255.0f, Float(in->GetText(4)) / 255.0f, Integer(in->GetText(5)),
                              speed, 1);
  } else {
    LoadingScreen::Hide();
    fade->Start(FadeScreenManager::kIn, FadeScreenManager::kBlack, speed);
  }
  return 0;
}

// ---------------------------------------------------------------- PST

int32_t RunPst(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  WrdScriptManager* manager = &cx->manager;
  std::optional<int32_t> values[5];
  static const char* const kWhat[5] = {"effect slot", "effect", "rise frames", "hold frames", "fall frames"};
  for (int32_t i = 0; i < 5; ++i) {
    values[i] = Param(in, manager, in->GetText(i), kWhat[i]);
    if (!values[i]) return 0;
  }
  const int32_t slot = *values[0];
  if (!InRange(in, slot, kWrdScreenEffectCount, "effect slot") ||
      !InRange(in, *values[1], WrdFlashServices::kScreenEffectKinds, "effect")) {
    return 0;
  }
  if (in->hold_countdown != 0) return in->Wait();
  // A count of 0 stays "at once"; any other keeps at least one frame.
  int32_t frames[3];
  for (int32_t i = 0; i < 3; ++i) frames[i] = ScaledCount(*values[2 + i], manager->Story().speed_factor, *values[2 + i] != 0);
  const int32_t rise = frames[0], hold = frames[1], fall = frames[2];
  cx->flash.StartScreenEffect(slot, *values[1], rise, hold, fall);
  if (manager->GetFlag(WrdScriptManager::kFlagKinema) != 0) {
    if (AdvUiManager* ui = cx->scene.GetAdvUi()) ui->ShowKinemaPosition(slot % 3, 1, rise + hold + fall + 3);
  }
  return 1;
}

// ---------------------------------------------------------------- CAP

int32_t RunCap(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  WrdScriptManager* manager = &cx->manager;
  const std::optional<int32_t> mode = Param(in, manager, in->GetText(0), "capture mode");
  if (!mode) return 0;
  if (*mode < 1 || *mode > 3) return 0;
  const std::optional<int32_t> view = Number(in, manager, kWrdLabelCamera, in->GetText(1), "view");
  if (!view || !InRange(in, *view, WrdInterpreter::kViews, "view")) return 0;
  GameServer* server = GameServer::GetInstance();
  if (server == nullptr) return 0;
  GameViewCaptures& captures = server->captures();
  if (*mode == 1) captures.RequestViewCapture3D(*view);
  if (*mode == 2) captures.RequestViewCapturePost(*view);
  if (*mode == 3) captures.RequestViewCaptureFull(*view);
  return 0;
}

// ---------------------------------------------------------------- FLS, FLM

// The flash name of the command's first argument; a fault when it is too long.
bool FlashName(WrdInterpreter* in, const WrdScriptManager* manager, char (&name)[kFlashNameSize]) {
  const char* format = in->GetText(0);
  if (Empty(format)) {
    in->Fail(WrdFault::kCommand, in->GetCommandPosition(), "%s: no flash name", Mnemonic(in));
    return false;
  }
  if (!WrdFlashServices::MakeFlashName(format, manager->GetLanguageWord(), name, sizeof(name))) {
    in->Fail(WrdFault::kCommand, in->GetCommandPosition(),
             "%s: the flash name of \"%.60s\" is longer than %d characters", Mnemonic(in), format,
             WrdFlashServices::kFlashNameLength);
    return false;
  }
  return true;
}

// Outside Japanese the flashes with written words have "_lang" variants of their labels.
const char* LabelVariant(const WrdScriptManager* manager, const char* name, const char* label) {
  static const char* const kWordFlashes[] = {
      "chara_ef_pinpon_",     "chara_ef_baikuma", "chara_ef_ban",          "chara_ef_gachari", "chara_ef_gatan",
      "chara_ef_gogogo",      "chara_ef_kieee",   "chara_ef_kinkonkankon", "chara_ef_kumaeri", "chara_ef_grimjack_02",
      "chara_ef_grimbaul_18", "chara_ef_ohakuma", "chara_ef_siin",         "chara_ef_upupu",   "t_vekto_hanron_cutin_"};
  if (manager->GetTextLanguage() == kTextLanguageJp || std::strstr(name, "chara_ef_pinpon_l_") != nullptr) return label;
  bool words = false;
  for (const char* flash : kWordFlashes) words = words || std::strstr(name, flash) != nullptr;
  if (!words) return label;
  if (Equal(label, "fl_in")) return "fl_in_lang";
  if (Equal(label, "fl_wait")) return "fl_wait_lang";
  if (Equal(label, "fl_out")) return "fl_out_lang";
  return label;
}

int32_t RunFls(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  WrdScriptManager* manager = &cx->manager;
  char name[kFlashNameSize];
  if (!FlashName(in, manager, name)) return 0;
  const char* label = in->GetText(1);
  const AdvFlashUi* ui = cx->scene.GetFlashUi();
  if (Equal(in->GetText(0), "EV_black")) manager->SetFlag(kFlagEventBlack, Equal(label, "fl_in") ? 1 : 0);
  if (Equal(label, "fl_stopwait")) {
    return ui == nullptr || ui->AreEventFlashesStopped() ? 0 : in->Wait();
  }
  const std::optional<int32_t> flash = Number(in, manager, kWrdLabelFlash, in->GetText(2), "flash");
  const std::optional<int32_t> view =
      flash ? Number(in, manager, kWrdLabelCamera, in->GetText(3), "view") : std::nullopt;
  if (!view) return 0;
  if (Equal(label, "fl_destroy")) {
    if (ui != nullptr && ui->IsIdle() == 0) return in->Wait();
    cx->flash.ShowEventFlash(name, "fl_destroy", *flash, *view);
    Pause(&cx->state, 4);
    return 0;
  }
  if (Empty(label)) {
    in->Fail(WrdFault::kCommand, in->GetCommandPosition(), "FLS: no label for \"%.60s\"", name);
    return 0;
  }
  if (ui != nullptr && !ui->AreEventFlashesLoaded()) {
    if (const char* failed = ui->GetFailedElement()) return FailOnFlash(in, failed);
    return in->Wait();
  }
  const int32_t kind = SceneKind(manager);
  if (*flash == kKinemaFlash && wrd_command::ViewTargetsOn() && (kind == 1 || kind == 3)) {
    if (AdvUiManager* adv = cx->scene.GetAdvUi()) adv->ShowKinemaPosition(*view, 1, 60);
  }
  cx->flash.ShowEventFlash(name, LabelVariant(manager, name, label), *flash, *view);
  return 0;
}

int32_t RunFlm(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  WrdScriptManager* manager = &cx->manager;
  char name[kFlashNameSize];
  if (!FlashName(in, manager, name)) return 0;
  const char* mode = in->GetText(2);
  if (Empty(mode)) return 1;
  float values[3] = {};
  if (Equal(mode, "flmodeVib")) {
    for (int32_t i = 0; i < 2; ++i) {
      const std::optional<int32_t> n = Number(in, manager, -1, in->GetText(3 + i), "vibration value");
      if (!n) return 0;
      values[i] = static_cast<float>(*n);
    }
  } else {
    for (int32_t i = 0; i < 3; ++i) values[i] = Float(in->GetText(3 + i));
  }
  cx->flash.SetEventFlashMode(name, mode, values[0], values[1], values[2]);
  return 1;
}

// ---------------------------------------------------------------- CUT, FLA

bool IsOutLabel(const char* label) {
  return Equal(label, "fl_out") || Equal(label, "fl_out_r") || Equal(label, "fl_out_up");
}

int32_t RunCut(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  WrdScriptManager* manager = &cx->manager;
  WrdScriptState* state = &cx->state;
  const std::optional<int32_t> cut = Number(in, manager, kWrdLabelCutIn, in->GetText(0), "cut-in");
  if (!cut) return 0;
  const char* label = in->GetText(1) != nullptr ? in->GetText(1) : "";
  if (std::strlen(label) >= static_cast<size_t>(kCutInLabelSize)) {
    in->Fail(WrdFault::kCommand, in->GetCommandPosition(), "CUT: label \"%.60s\" is longer than %d characters", label,
             kCutInLabelSize - 1);
    return 0;
  }
  const int16_t c = static_cast<int16_t>(*cut);
  const bool second =
      state->cutin_id[0] != c && (state->cutin_id[1] == c || (state->cutin_id[0] != -1 && state->cutin_id[1] == -1));
  const int32_t slot = second ? 1 : 0;
  state->cutin_id[slot] = c;
  std::memset(state->cutin_label[slot], 0, sizeof(state->cutin_label[slot]));
  std::memcpy(state->cutin_label[slot], label, std::strlen(label));
  AdvFlashUi* ui = cx->scene.GetFlashUi();
  if (ui != nullptr && ui->PlayCutIn(slot, c, label) == 0) {
    if (ui->GetElementState(AdvFlashUi::kElementCutIn, slot) == AdvFlashUi::kElementFailed) {
      char element[32];
      std::snprintf(element, sizeof(element), "cut-in %d", c);
      return FailOnFlash(in, element);
    }
    return in->Wait();
  }
  if (IsOutLabel(label)) state->cutin_id[slot] = -1;
  return 0;
}

int32_t RunFla(WrdInterpreter*) { return 0; }

constexpr WrdHandlerEntry kEntries[] = {
    {kWrdFDS, RunFds}, {kWrdCRF, RunCrf}, {kWrdPST, RunPst}, {kWrdCAP, RunCap},
    {kWrdFLS, RunFls}, {kWrdFLM, RunFlm}, {kWrdCUT, RunCut}, {kWrdFLA, RunFla},
};

}  // namespace

WrdHandlerList WrdScreenCommandHandlers() { return {kEntries, sizeof(kEntries) / sizeof(kEntries[0])}; }
