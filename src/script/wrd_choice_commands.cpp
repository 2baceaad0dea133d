// The choice commands: Chk, the marker a branch of a choice block runs into,
// and the modes of MOD that open a choice block: the choice window (mode 1,
// with a time it is the timed question), free exploration (mode 2) and the
// time-limit display (mode 67). MOD itself is in wrd_mode_commands.cpp.
#include <cstring>

#include "adventure/adv_ui_manager.h"
#include "postprocess/fade_screen_manager.h"
#include "save/save_skills.h"
#include "script/wrd_block_scans.h"
#include "script/wrd_command_support.h"
#include "script/wrd_handler_table.h"
#include "script/wrd_mode_commands.h"
#include "script/wrd_script_manager.h"
#include "script_vm/wrd_interpreter.h"
#include "script_vm/wrd_opcodes.h"
#include "shell/language_selection.h"
#include "tables/trial_tables.h"
#include "trial/trial_controller.h"
#include "trial_hud/trial_hud.h"
#include "world/characters/chara_model_manager.h"
#include "world/exploration/tansaku_manager.h"

namespace {

constexpr int32_t kModeChoice = 1;
constexpr int32_t kModeExplore = 2;
using wrd_command::kWorkWait;
constexpr int32_t kFramesPerSecond = 60;

using wrd_command::Context;
using wrd_command::Equal;
using wrd_command::Run;

// ---------------------------------------------------------------- Chk

bool IsWindowAnswer(const char* name) {
  for (const char* answer : {"Choice1", "Choice2", "Choice3", "ChkTimeOut", "ChkHeartZero", "ChkQuestion"}) {
    if (Equal(name, answer)) return true;
  }
  return false;
}

// Exploration handed to the scene of kind 1 or 3: the exploration manager,
// the characters' motion effects and the scene's controller (request 2).
// False (a fault at the command) when the controller or the exploration
// manager does not exist.
bool HandExplorationToScene(WrdInterpreter* in, WrdScriptManager* manager, int32_t kind, int32_t start_point,
                            int32_t fade_frames) {
  const WrdWorld& managers = manager->World();
  TansakuManager* tansaku = managers.Exploration();
  if (tansaku == nullptr) {
    wrd_command::FaultFormat(in, WrdFault::kCommand, "mode %d needs the exploration manager, which does not exist",
                             kModeExplore);
    return false;
  }
  if (!WrdRequestScene(in, manager, kModeExplore, kind, 2, nullptr)) return false;
  tansaku->StartExplore(start_point, fade_frames, 1);
  if (CharaModelManager* models = managers.CharaModels()) models->SetMotionEffectsEnabled(1);
  return true;
}

// A branch has run into the next marker.
int32_t RunChk(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  WrdScriptManager* manager = &cx->manager;
  if (manager->IsNoCharaFadingOut() == 0) return in->Wait();
  WrdScriptState* state = &cx->state;
  const int32_t mode = state->mode_record[0];
  const int32_t kind = state->GetWork(WrdScriptManager::kWorkMode);
  const char* name = in->GetText(0);
  in->JumpTo(in->choice_block_end);
  if (mode == 32) {
    in->JumpTo(in->choice_block_start);
    state->interpreter_hold = 1;
    return 0;
  }
  if (mode == 12 || (mode == kModeChoice && IsWindowAnswer(name))) {
    // Back to the command that opened the block: it offers the choice again.
    manager->Story().jump_marker = 1;
    in->JumpTo(in->choice_block_start);
    return 1;
  }
  if (mode == kModeChoice && Equal(name, "ChkEnd")) {
    if ((kind == 1 || kind == 3 || kind == 4) && cx->scene.GetAdvUi() != nullptr) {
      cx->scene.GetAdvUi()->SetMessageMarker(0);
    } else if (kind == 2 && cx->scene.GetTrialHud() != nullptr) {
      cx->scene.GetTrialHud()->EnableNextIndicator(0);
    }
    manager->Story().jump_marker = 1;
    state->interpreter_hold = 1;
    return 0;
  }
  // Exploration again (in the program world the field's player again).
  manager->Story().jump_marker = 0;
  if (kind == 1 || kind == 3 || kind == 4) {
    state->mode_record[0] = kModeExplore;
    in->choice_block_end = state->mode_start_position;
    in->choice_block_start = static_cast<uint16_t>(state->mode_start_value);
    in->JumpTo(in->choice_block_end);
    manager->SetPlayerControl(1);
    if (kind == 4) manager->Scene().HandProgWorldBack();
    if (kind != 4) {
      manager->Story().button_guard = 0;
      if (!HandExplorationToScene(in, manager, kind, -1, -1)) return 0;
    }
  } else if (kind == 2) {
    static constexpr int32_t kPhases[5] = {24, 42, 31, 36, 51};
    if (TrialController* trial = cx->scene.GetTrialController();
        trial != nullptr && trial->mode >= 0 && trial->mode <= 4)
      trial->phase = kPhases[trial->mode];
  }
  state->interpreter_hold = 1;
  return 0;
}

// ---------------------------------------------------------------- MOD's modes

// The answer text of a branch, its line breaks made one space (English,
// French) or an ideographic space, cut at the buffer's end.
void CopyAnswer(const WrdInterpreter* in, const WrdScriptManager* manager, uint32_t position, char16_t* out,
                int32_t capacity) {
  out[0] = u'\0';
  const char16_t* text = WrdTextAfter(*in, position, *manager);
  if (text == nullptr) return;
  const int32_t language = manager->GetTextLanguage();
  const char16_t space = language == kTextLanguageUs || language == kTextLanguageFr ? u' ' : u'\u3000';
  int32_t n = 0;
  for (int32_t i = 0; text[i] != u'\0' && n < capacity - 1; ++i) {
    if (text[i] == u'\r' || text[i] == u'\n') {
      if (text[i] == u'\r' && text[i + 1] == u'\n') ++i;
      out[n++] = space;
    } else {
      out[n++] = text[i];
    }
  }
  out[n] = u'\0';
}

}  // namespace

int32_t WrdRunChoiceWindow(WrdInterpreter* in, WrdScriptManager* manager, const WrdModeArgs& args) {
  const int32_t count = args.p[0], value = args.p[1], seconds = args.p[2];
  // The window has rows for two to four answers only.
  if (count < 2 || count > WrdInterpreter::kChoiceTexts) {
    return wrd_command::FaultFormat(in, WrdFault::kCommand, "mode %d: a choice of %d answers; it takes 2 to %d", args.mode,
                                    count, WrdInterpreter::kChoiceTexts);
  }
  WrdScriptState* state = manager->GetWorkingState();
  WrdModeRange(in);
  const int32_t answers = WrdModeScanBlock(in, kModeChoice, "a choice block");
  if (answers < 0) return 0;
  state->name_plate[WrdScriptState::kPlateSpeaker] = state->name_plate[WrdScriptState::kPlateChara] =
      WrdScriptState::kNobody;
  constexpr int32_t kUnits = WrdInterpreter::kChoiceTextBytes / 2;
  // The trial's choice prompt keeps the pointers, not the texts, until it
  // closes: the texts outlive the command (logic thread only, one choice at
  // a time).
  static char16_t texts[WrdInterpreter::kChoiceTexts][kUnits];
  const char16_t* pointers[WrdInterpreter::kChoiceTexts] = {};
  for (int32_t i = 0; i < WrdInterpreter::kChoiceTexts; ++i) {
    texts[i][0] = u'\0';
    if (i < count && i < answers) CopyAnswer(in, manager, in->choice_label_positions[i], texts[i], kUnits);
    std::memcpy(in->choice_texts[i], texts[i], sizeof(texts[i]));
    pointers[i] = texts[i];
  }
  const int32_t time = WrdPonder(seconds * kFramesPerSecond);
  const int32_t cross_out = Equal(args.w[2], "ChoiceCrossOut") ? 1 : 0;
  const int32_t kind = state->GetWork(WrdScriptManager::kWorkMode);
  bool shown = false;
  if (kind == 2 && manager->Scene().GetTrialHud() != nullptr) {
    shown = manager->Scene().GetTrialHud()->ShowChoices(count, value, time, pointers) != 0;
  } else if (kind != 2 && manager->Scene().GetAdvUi() != nullptr) {
    shown = manager->Scene().GetAdvUi()->OpenChoice(count, value, time, pointers, cross_out) != 0;
  }
  manager->Story().jump_marker = 1;
  for (int32_t i = 0; i < answers; ++i) {
    if (Equal(in->choice_label_names[i], "ChkQuestion")) {
      in->JumpTo(static_cast<uint16_t>(in->choice_label_positions[i]));
      return 1;
    }
  }
  // The pick's jump releases the story; without a window to pick in, the
  // story would wait for ever.
  if (!shown) {
    return wrd_command::FaultFormat(in, WrdFault::kCommand,
                                    "mode %d needs the choice window of scene kind %d, which does not exist", args.mode,
                                    kind);
  }
  state->interpreter_hold = 1;
  return 0;
}

int32_t WrdRunExplore(WrdInterpreter* in, WrdScriptManager* manager, const WrdModeArgs& args) {
  const WrdWorld& managers = manager->World();
  const FadeScreenManager* fade = &managers.Fade();
  if (manager->IsNoCharaFadingOut() == 0 || fade->IsFading() != 0 ||
      manager->AreCharaAnimTypesDone() == 0) {
    return in->Wait();
  }
  WrdScriptState* state = manager->GetWorkingState();
  state->mode_start_position = WrdModeRange(in);
  state->mode_start_value = static_cast<int16_t>(in->GetCommandPosition());
  const int32_t start_point = Equal(args.w[0], "mapStartPosNon") ? state->map_jump_entry : args.p[0];
  manager->SetPlayerControl(1);
  manager->Story().button_guard = 0;
  const int32_t kind = state->GetWork(WrdScriptManager::kWorkMode);
  if (kind == 1 || kind == 3) {
    state->player_placed = 1;
    if (!HandExplorationToScene(in, manager, kind, start_point, args.p[1])) return 0;
    state->name_plate[WrdScriptState::kPlateSpeaker] = WrdScriptState::kNobody;
  }
  // Kind 4: the program world's controller hands the field to the player.
  if (kind == 4) manager->Scene().HandProgWorldBack();
  return 0;
}

int32_t WrdRunTimeLimit(WrdInterpreter* in, WrdScriptManager* manager, const WrdModeArgs& args) {
  AdvUiManager* adv = manager->Scene().GetAdvUi();
  if (adv != nullptr && adv->IsReady() == 0) return in->Wait();
  WrdScriptState* state = manager->GetWorkingState();
  if (Equal(args.w[0], "Chapter6Init")) state->SetWork(kWorkWait, 4);
  if (adv != nullptr) adv->SetTimerMode(args.p[0]);
  if (args.p[0] == 0) state->time_limit_words[0] = 1;
  return 0;
}

namespace {
constexpr WrdHandlerEntry kEntries[] = {{kWrdChk, RunChk}};
}  // namespace

WrdHandlerList WrdChoiceCommandHandlers() { return {kEntries, sizeof(kEntries) / sizeof(kEntries[0])}; }
