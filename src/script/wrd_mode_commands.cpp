// MOD, the mode-switch command: it records the mode and its three values,
// hands the work to the scene's controller, the trial, the adventure screens
// or the save image, and holds the script (the interpreter-hold word or the
// external wait) until that work ends. The class trial's modes are in
// wrd_mode_trial_commands.cpp and asked first; the choice-block modes (1, 2,
// 67) in wrd_choice_commands.cpp; the chapter end and the unlocks in
// wrd_mode_unlocks.cpp.
//
// A mode word that "mode_label.dat" does not hold or whose number is no mode
// (0-74), a parameter word that is neither a label nor a decimal number, a
// block that does not fit its list and a mode whose controller does not
// exist end the story with an error naming the command and the mode: each
// would otherwise make up a number, write past a list or hold the story for
// ever.
#include "script/wrd_mode_commands.h"

#include <cstring>
#include <optional>

#include "adventure/adv_flash_ui.h"
#include "adventure/adv_ui_manager.h"
#include "flash/game_flash_text_filter.h"
#include "kernel/log.h"
#include "menus/mode_dialog.h"
#include "menus/techou_menu.h"
#include "postprocess/buller_screen.h"
#include "script/wrd_adv_scene_controller.h"
#include "script/wrd_block_scans.h"
#include "script/wrd_command_support.h"
#include "script/wrd_handler_table.h"
#include "script/wrd_script_manager.h"
#include "script_vm/wrd_bounded_copy.h"
#include "script_vm/wrd_interpreter.h"
#include "script_vm/wrd_opcodes.h"
#include "shell/loading_screen.h"
#include "trial/trial_controller.h"

namespace {

using wrd_command::Equal;
using wrd_command::FaultFormat;

constexpr int32_t kLastMode = 74;
using wrd_command::kWorkWait;
constexpr int32_t kReactionSlots = 16;
constexpr int32_t kBulletEntries = 9;
constexpr int32_t kVodezaAnswers = 4;

AdvSceneController* NeedAdvScene(WrdInterpreter* in, WrdScriptManager* manager, int32_t mode) {
  AdvSceneController* scene = manager->Scene().GetAdvSceneController();
  if (scene == nullptr) {
    FaultFormat(in, WrdFault::kCommand, "mode %d needs the exploration scene's controller, which does not exist", mode);
  }
  return scene;
}

VodezaSceneController* NeedVodezaScene(WrdInterpreter* in, WrdScriptManager* manager, int32_t mode) {
  VodezaSceneController* scene = manager->Scene().GetVodezaSceneController();
  if (scene == nullptr) {
    FaultFormat(in, WrdFault::kCommand, "mode %d needs the second story line's scene controller, which does not exist",
                mode);
  }
  return scene;
}

// The first parameter word as the controller's parameter name (an absent word is empty).
const char* NameWord(const WrdModeArgs& args) { return args.w[0] != nullptr ? args.w[0] : ""; }

// A request to the controller of the scene kind (1 or 3), named by the
// mode's first parameter word when `name`; the script holds until the
// controller's work ends.
// A request the controller has no phase for is dropped by it: nothing would
// end a hold then, so the story goes on (logged).
int32_t HoldForPhase(WrdScriptManager* manager, const WrdModeArgs& args, int32_t kind, int32_t request) {
  const int32_t phase = kind == 3 ? WrdVodezaScenePhaseFor(request) : WrdAdvScenePhaseFor(request);
  if (phase == 0) {
    KtLog(KtLogLevel::kWarning, "story: mode %d asks the scene controller of kind %d for request %d, which it has no "
          "work for; the story goes on", args.mode, kind, request);
    return 0;
  }
  return WrdModeHold(manager);
}

int32_t SceneRequest(WrdInterpreter* in, WrdScriptManager* manager, const WrdModeArgs& args, int32_t kind1_request,
                     int32_t kind3_request, bool name) {
  const int32_t kind = manager->GetWorkingState()->GetWork(WrdScriptManager::kWorkMode);
  const int32_t request = kind == 3 ? kind3_request : kind1_request;
  if (!WrdRequestScene(in, manager, args.mode, kind, request, name ? NameWord(args) : nullptr)) return 0;
  return HoldForPhase(manager, args, kind, request);
}

// A request to the exploration scene's controller, whatever the scene kind.
int32_t AdvSceneRequest(WrdInterpreter* in, WrdScriptManager* manager, const WrdModeArgs& args, int32_t request,
                        bool name) {
  if (!WrdRequestScene(in, manager, args.mode, 1, request, name ? NameWord(args) : nullptr)) return 0;
  return HoldForPhase(manager, args, 1, request);
}

// ---------------------------------------------------------------- the end of a running mode

int32_t EndMode(WrdInterpreter* in, WrdScriptManager* manager, int32_t mode) {
  WrdScriptState* state = manager->GetWorkingState();
  switch (mode) {
    case 11:
      if (state->GetFlag(WrdScriptManager::kFlagDebatePrep)) {
        TrialController* trial = WrdModeNeedTrial(in, manager, mode);
        if (trial == nullptr) return 0;
        // Only the preparation screen's end releases the wait below.
        if (manager->Scene().GetDebatePrep() == nullptr)
          return FaultFormat(in, WrdFault::kCommand, "mode %d ends the debate preparation, whose screen does not exist",
                             mode);
        trial->request = 18;
        state->external_wait = 1;
      }
      LoadingScreen::Hide();
      break;
    case 12: {
      TrialController* trial = WrdModeNeedTrial(in, manager, mode);
      if (trial == nullptr) return 0;
      trial->phase = 1;
      state->mode_record[0] = 100;
      break;
    }
    case 44: {
      TrialController* trial = WrdModeNeedTrial(in, manager, mode);
      if (trial == nullptr) return 0;
      // The end of the statement loop is a sub-event mode: the controller's
      // main state stays where the trial is, so the murmurs stop and the
      // story goes on.
      trial->SetSubEventMode(6);
      state->SetWork(kWorkWait, 10);
      break;
    }
    case 68: {
      AdvSceneController* scene = NeedAdvScene(in, manager, mode);
      if (scene == nullptr) return 0;
      scene->phase = 56;  // the safe-dial game stops
      state->interpreter_hold = 1;
      break;
    }
    default:
      break;
  }
  return 0;
}

// ---------------------------------------------------------------- kinema (3)

int32_t Kinema(WrdScriptManager* manager, const WrdModeArgs& args) {
  WrdScriptState* state = manager->GetWorkingState();
  AdvUiManager* adv = manager->Scene().GetAdvUi();
  const int16_t* p = args.p;
  if (Equal(args.w[0], "KineOff")) {
    for (int32_t j = 0; j < 3; ++j) state->kinema_distance[j] = state->kinema_height_offset[j] = 0.0f;
    manager->SetFlag(WrdScriptManager::kFlagKinema, 0);
    // The story goes on once the kinema part has turned off (UpdateKinemaOffWait).
    state->external_wait = 1;
    manager->Story().kinema_off_wait = 1;
    if (adv != nullptr) adv->SetKinemaMode(p[0], p[1], p[2]);
    manager->HighlightKinemaPosition(3);
  } else if (Equal(args.w[0], "KineMaxBgColorChange")) {
    state->kinema_mode_values[1] = p[1];
    state->kinema_mode_values[2] = p[2];
    if (adv != nullptr) adv->SetKinemaBgColor(p[1], p[2]);
  } else {
    manager->SetFlag(WrdScriptManager::kFlagKinema, 1);
    for (int32_t j = 0; j < 3; ++j) {
      state->kinema_mode_values[j] = p[j];
      state->kinema_text_shown[j] = 0;
      state->kinema_chara[j] = -1;
      state->kinema_anim[j] = 0;
      state->kinema_distance[j] = 0.0f;
    }
    state->hero_position_set = 0;
    state->SetWork(11, 15);
    if (adv != nullptr) adv->SetKinemaMode(p[0], p[1], p[2]);
    std::memset(state->kinema_layout, 0, sizeof(state->kinema_layout));
    if (state->GetWork(WrdScriptManager::kWorkMode) == 1) manager->SetHelpName("HelpTansakuTalk");
  }
  for (auto& pair : state->kinema_pairs) {
    pair[0] = -1;
    pair[1] = 2;
  }
  state->kinema_word_6300 = 1;
  return 0;
}

// ---------------------------------------------------------------- reaction slot (4), bullets (15)

int32_t ReactionSlot(WrdInterpreter* in, WrdScriptManager* manager, const WrdModeArgs& args) {
  const int32_t slot = args.p[0];
  if (slot < 0 || slot >= kReactionSlots) {
    return FaultFormat(in, WrdFault::kCommand, "mode 4 names reaction slot %d, outside 0-15", slot);
  }
  WrdScriptState* state = manager->GetWorkingState();
  if (!WrdCopyText(state->reaction_voice[slot], sizeof(state->reaction_voice[slot]), args.w[1] ? args.w[1] : "")) {
    return FaultFormat(in, WrdFault::kCommand, "mode 4 has the voice cue \"%.60s\", which does not fit its 64 bytes",
                       args.w[1]);
  }
  state->reaction_row[slot] = args.p[2];
  return 0;
}

int32_t TruthBullets(WrdInterpreter* in, WrdScriptManager* manager) {
  const int32_t bullets = WrdModeScanBlock(in, 15, "a truth-bullet list");
  if (bullets < 0) return 0;
  if (bullets > kBulletEntries) {
    return FaultFormat(in, WrdFault::kCommand, "mode 15 has a truth-bullet list of %d bullets, more than its 9",
                       bullets);
  }
  int32_t numbers[kBulletEntries] = {};
  for (int32_t i = 0; i < bullets; ++i) {
    const char* label = in->choice_label_names[i];
    const std::optional<WrdLabel> row = wrd_command::Need(in, manager, kWrdLabelWork, label, "truth bullet");
    if (!row) return 0;
    if (std::strlen(label) >= sizeof(manager->Story().truth_bullet_names[0])) {
      return FaultFormat(in, WrdFault::kCommand, "mode 15 has the truth bullet \"%.60s\", longer than 31 characters",
                         label);
    }
    numbers[i] = row->number;
  }
  std::memset(manager->Story().truth_bullet_names, 0, sizeof(manager->Story().truth_bullet_names));
  for (int32_t i = 0; i < kBulletEntries; ++i) manager->Story().truth_bullets[i] = i < bullets ? numbers[i] : 0;
  for (int32_t i = 0; i < bullets; ++i) {
    WrdCopyText(manager->Story().truth_bullet_names[i], sizeof(manager->Story().truth_bullet_names[i]), in->choice_label_names[i]);
  }
  manager->Story().truth_bullet_count = bullets;
  return 0;
}

// ---------------------------------------------------------------- side games

int32_t Handbook(WrdInterpreter* in, WrdScriptManager* manager, const WrdModeArgs& args) {
  // A running quad animation would cover the handbook.
  if (BullerScreen* buller = BullerScreen::Peek()) buller->Close();
  if (TechouMenu* handbook = manager->Scene().GetTechouMenu()) handbook->Open(1, 0);
  WrdScriptState* state = manager->GetWorkingState();
  state->mode_start_position = static_cast<uint16_t>(in->GetPc() + in->GetArgumentBytes());
  state->mode_start_value = static_cast<int16_t>(in->GetCommandPosition());
  return SceneRequest(in, manager, args, 1, 1, false);
}

int32_t EscapeGame(WrdInterpreter* in, WrdScriptManager* manager, const WrdModeArgs& args) {
  AdvSceneController* scene = NeedAdvScene(in, manager, args.mode);
  if (scene == nullptr) return 0;
  scene->SetParameterName(args.w[0]);
  scene->SetEscapeValue(args.p[1]);
  in->choice_block_end = static_cast<uint16_t>(in->GetPc() + in->GetArgumentBytes());
  const int32_t entries = WrdScanEscapeEntries(*in, in->choice_block_end, manager);
  if (entries == 0 || !Equal(in->choice_label_names[entries - 1], "ChkEnd")) {
    return FaultFormat(in, WrdFault::kCommand,
                       "mode 9 has an escape block without \"ChkEnd\" within %d markers before the code ends",
                       WrdInterpreter::kTableEntries);
  }
  scene->request = 8;
  return WrdModeHold(manager);
}

int32_t ScreenShatter(WrdInterpreter* in, WrdScriptManager* manager, const WrdModeArgs& args) {
  if (manager->GetWorkingState()->GetWork(WrdScriptManager::kWorkMode) != 2) {
    return SceneRequest(in, manager, args, 19, 9, false);
  }
  TrialController* trial = WrdModeNeedTrial(in, manager, args.mode);
  if (trial == nullptr) return 0;
  trial->request = 15;
  return WrdModeHold(manager);
}

// ---------------------------------------------------------------- the second story line (50-53)

int32_t VodezaList(WrdInterpreter* in, WrdScriptManager* manager, const WrdModeArgs& args) {
  VodezaSceneController* scene = NeedVodezaScene(in, manager, args.mode);
  if (scene == nullptr) return 0;
  const int32_t entries = WrdScanChoiceLabels(*in, in->GetPc() + in->GetArgumentBytes());
  const int32_t n = entries > 0 ? entries - 1 : 0;
  WrdInterpreter::BlockScanLists& lists = in->block_scan;
  for (int32_t i = 0; i < WrdInterpreter::kTableEntries; ++i) {
    lists.entry_texts[i] = i < n ? WrdTextAfter(*in, in->choice_label_positions[i], *manager) : nullptr;
  }
  lists.count = n;
  if (AdvUiManager* adv = manager->Scene().GetAdvUi()) adv->StartVodezaList(lists.entry_texts, n);
  scene->request = 7;
  return WrdModeHold(manager);
}

// The second story line's choice window: the first p1 (0-4) answers of a
// block closed by "ChkEnd"; the window's pick releases the story.
int32_t VodezaChoices(WrdInterpreter* in, WrdScriptManager* manager, const WrdModeArgs& args) {
  const int32_t count = args.p[0];
  if (count < 0 || count > kVodezaAnswers) {
    return FaultFormat(in, WrdFault::kCommand, "mode 52 asks for %d answers, outside 0-4", count);
  }
  WrdModeRange(in);
  const int32_t answers = WrdModeScanBlock(in, 52, "a choice block");
  if (answers < 0) return 0;
  manager->GetWorkingState()->name_plate[WrdScriptState::kPlateSpeaker] = WrdScriptState::kNobody;
  const char16_t* texts[kVodezaAnswers] = {};
  for (int32_t i = 0; i < count && i < answers; ++i) {
    texts[i] = WrdTextAfter(*in, in->choice_label_positions[i], *manager);
  }
  if (AdvUiManager* adv = manager->Scene().GetAdvUi()) adv->ShowVodezaChoices(count, args.p[1], args.p[2], texts);
  return WrdModeHold(manager);
}

int32_t VodezaNumbers(WrdInterpreter* in, WrdScriptManager* manager, const WrdModeArgs& args) {
  WrdScriptState* state = manager->GetWorkingState();
  const int32_t which = args.p[0];
  VodezaSceneController* scene = nullptr;
  if (which == 2 || which == 3) {
    scene = NeedVodezaScene(in, manager, args.mode);
    if (scene == nullptr) return 0;
  }
  state->number_display = which;
  AdvUiManager* adv = manager->Scene().GetAdvUi();
  const int16_t value = state->GetWork(3), number = state->GetWork(21);
  if (which >= 0 && which <= 2) {
    if (adv != nullptr) adv->SetVodezaNumbers(which, value, number, number);
  } else if (which == 3) {
    if (adv != nullptr) adv->SetVodezaNumbers(3, value, number, number + 1);
    state->SetWork(21, static_cast<int16_t>(number + 1));
  }
  if (scene == nullptr) return 0;
  scene->request = 8;
  state->SetWork(3, which == 2 ? 1 : 0);
  return WrdModeHold(manager);
}

// ---------------------------------------------------------------- dialogs and small displays

int32_t ModeDialogMode(WrdInterpreter* in, WrdScriptManager* manager, const WrdModeArgs& args) {
  if (args.p[0] == 0 || args.p[0] == 1) {
    manager->SetHandbookAllowed(0);
    manager->SetHelpAllowed(0);
    // The dialog's text is the second parameter word.
    char16_t text[ModeDialog::kTextCapacity];
    const char* word = args.w[1] != nullptr ? args.w[1] : "";
    const int32_t length = static_cast<int32_t>(strnlen(word, ModeDialog::kTextCapacity));
    CopyNarrowText(text, ModeDialog::kTextCapacity, word, length);
    manager->Scene().OpenModeDialog(args.p[0], text);
  } else if (args.p[0] == 2) {
    if (manager->Scene().CloseModeDialog() == 0) return in->Wait();
    manager->SetHandbookAllowed(1);
    manager->SetBacklogAllowed(1);
    manager->SetHelpAllowed(1);
  }
  return 0;
}

int32_t Chapter6(WrdInterpreter* in, WrdScriptManager* manager, const WrdModeArgs& args) {
  if (Equal(args.w[0], "Chapter6Init")) {
    TrialController* trial = WrdModeNeedTrial(in, manager, args.mode);
    if (trial == nullptr) return 0;
    trial->request = 13;
    return WrdModeHold(manager);
  }
  if (Equal(args.w[0], "Chapter6Start")) {
    // Only the trial hands this hold back.
    if (WrdModeNeedTrial(in, manager, args.mode) == nullptr) return 0;
    manager->SetHelpName("HelpRironBusou");
    return WrdModeHold(manager);
  }
  return 0;
}

int32_t FlashChoice(WrdInterpreter* in, WrdScriptManager* manager, const WrdModeArgs& args) {
  const AdvFlashUi* flash = manager->Scene().GetFlashUi();
  if (flash != nullptr && flash->IsIdle() == 0) return in->Wait();
  WrdScriptState* state = manager->GetWorkingState();
  if (static_cast<uint16_t>(args.p[0]) < 9) {
    state->mode_values[0] = args.p[0];
    state->mode_values[1] = 1;
  } else {
    state->mode_values[0] = -1;
  }
  return 0;
}

// The key-item display with the mode's value; the display's end releases
// the story, so a scene without that display (only the exploration scene's
// facade has it) would hold it for ever.
int32_t KeyItemDisplay(WrdInterpreter* in, WrdScriptManager* manager, const WrdModeArgs& args) {
  AdvUiManager* adv = manager->Scene().GetAdvUi();
  if (adv == nullptr || adv->GetKind() != AdvUiManager::kKindAdventure) {
    return FaultFormat(in, WrdFault::kCommand, "mode 47 needs the exploration scene's key-item display");
  }
  adv->SetKeyItemDisplay(3, args.p[0]);
  return WrdModeHold(manager);
}

// ---------------------------------------------------------------- the adventure side's modes

int32_t RunAdventureMode(WrdInterpreter* in, WrdScriptManager* manager, const WrdModeArgs& args) {
  switch (args.mode) {
    case 0:
      return WrdRunChapterEnd(in, manager, args);
    case 1:
      return WrdRunChoiceWindow(in, manager, args);
    case 2:
      return WrdRunExplore(in, manager, args);
    case 3:
      return Kinema(manager, args);
    case 4:
      return ReactionSlot(in, manager, args);
    case 5:
      return Handbook(in, manager, args);
    case 6:
    case 7:
    case 8:
      return SceneRequest(in, manager, args, args.mode - 1, args.mode + 4, true);
    case 9:
      return EscapeGame(in, manager, args);
    case 15:
      return TruthBullets(in, manager);
    case 36:
      return SceneRequest(in, manager, args, 13, 17, true);
    case 37:
      return AdvSceneRequest(in, manager, args, 20, true);
    case 40:
    case 41:
    case 42:
    case 43:
      return SceneRequest(in, manager, args, args.mode - 31, args.mode - 27, true);
    case 47:
      return KeyItemDisplay(in, manager, args);
    case 50: {
      VodezaSceneController* scene = NeedVodezaScene(in, manager, args.mode);
      if (scene == nullptr) return 0;
      if (AdvUiManager* adv = manager->Scene().GetAdvUi()) adv->StartVodezaDiagnosis();
      scene->request = 6;
      return WrdModeHold(manager);
    }
    case 51:
      return VodezaList(in, manager, args);
    case 52:
      return VodezaChoices(in, manager, args);
    case 53:
      return VodezaNumbers(in, manager, args);
    case 60:
      return ScreenShatter(in, manager, args);
    case 63:
    case 65:
    case 66:
      WrdRunUnlockMode(manager, args);
      return 0;
    case 64:
      return ModeDialogMode(in, manager, args);
    case 67:
      return WrdRunTimeLimit(in, manager, args);
    case 68:
      return AdvSceneRequest(in, manager, args, 22, false);
    case 69:
      return AdvSceneRequest(in, manager, args, 21, false);
    case 70:
      return Chapter6(in, manager, args);
    case 71:
    case 72:
      return SceneRequest(in, manager, args, args.mode - 48, args.mode - 53, true);
    case 73:
      return FlashChoice(in, manager, args);
    case 74:
      return AdvSceneRequest(in, manager, args, 25, false);
    default:
      // 34, 49, 57-59 only record the mode; so do the trial's modes
      // while the trial's side does not take them.
      return 0;
  }
}

// A parameter word's number: its label in the first table that holds it, or
// its decimal value; an absent word is 0.
std::optional<int16_t> ParamNumber(WrdInterpreter* in, const WrdScriptManager* manager, const char* word) {
  if (word == nullptr || word[0] == '\0') return 0;
  if (const std::optional<uint16_t> number = wrd_command::LabelOrNumber(manager, -1, word)) {
    return static_cast<int16_t>(*number);
  }
  FaultFormat(in, WrdFault::kCommand, "parameter \"%.60s\" is in no label table", word);
  return std::nullopt;
}

int32_t RunMod(WrdInterpreter* in) {
  WrdCommandContext* cx = wrd_command::Context(in);
  if (cx == nullptr) return 0;
  WrdScriptManager* manager = &cx->manager;
  const std::optional<WrdLabel> label = wrd_command::Need(in, manager, kWrdLabelMode, in->GetText(0), "mode");
  if (!label) return 0;
  WrdModeArgs args;
  args.mode = static_cast<int16_t>(label->number);
  for (int32_t i = 0; i < 3; ++i) args.w[i] = in->GetText(i + 1);
  if (args.mode < 0 || args.mode > kLastMode) {
    return FaultFormat(in, WrdFault::kCommand, "mode \"%.60s\" has the number %d, which is no mode", in->GetText(0),
                       args.mode);
  }
  WrdScriptState* state = &cx->state;
  const int32_t kind = state->GetWork(WrdScriptManager::kWorkMode);
  // Exploration and the side games start once the kinema part has settled.
  const bool settles = args.mode == 2 || (args.mode >= 6 && args.mode <= 9);
  if ((kind == 1 || kind == 3) && settles && cx->scene.GetAdvUi() != nullptr &&
      cx->scene.GetAdvUi()->IsKinemaIdle() == 0) {
    return in->Wait();
  }
  KtLog(KtLogLevel::kDebug, "MOD %s[%s][%s][%s]", in->GetText(0), args.w[0] ? args.w[0] : "",
        args.w[1] ? args.w[1] : "", args.w[2] ? args.w[2] : "");
  if (Equal(args.w[0], "modEnd")) return EndMode(in, manager, args.mode);
  for (int32_t i = 0; i < 3; ++i) {
    const std::optional<int16_t> number = ParamNumber(in, manager, args.w[i]);
    if (!number) return 0;
    args.p[i] = *number;
  }
  state->mode_record[0] = static_cast<int16_t>(args.mode);
  for (int32_t i = 0; i < 3; ++i) state->mode_record[1 + i] = args.p[i];
  int32_t result = 0;
  if (WrdRunTrialMode(in, manager, args, &result)) return result;
  return RunAdventureMode(in, manager, args);
}

constexpr WrdHandlerEntry kEntries[] = {{kWrdMOD, RunMod}};

}  // namespace

uint16_t WrdModeRange(WrdInterpreter* in) {
  in->choice_block_start = in->GetCommandPosition();
  in->choice_block_end = static_cast<uint16_t>(in->GetPc() + in->GetArgumentBytes());
  return in->choice_block_end;
}

int32_t WrdModeScanBlock(WrdInterpreter* in, int32_t mode, const char* what) {
  const int32_t entries = WrdScanChoiceLabels(*in, in->GetPc() + in->GetArgumentBytes());
  if (entries > 0 && Equal(in->choice_label_names[entries - 1], "ChkEnd")) return entries - 1;
  FaultFormat(in, WrdFault::kCommand, "mode %d has %s without \"ChkEnd\" within %d markers before the code ends", mode,
              what, WrdInterpreter::kTableEntries);
  return -1;
}

int32_t WrdModeHold(WrdScriptManager* manager) {
  manager->GetWorkingState()->interpreter_hold = 1;
  return 0;
}

TrialController* WrdModeNeedTrial(WrdInterpreter* in, WrdScriptManager* manager, int32_t mode) {
  TrialController* trial = manager->Scene().GetTrialController();
  if (trial == nullptr) {
    FaultFormat(in, WrdFault::kCommand, "mode %d needs the class trial's controller, which does not exist", mode);
  }
  return trial;
}

bool WrdRequestScene(WrdInterpreter* in, WrdScriptManager* manager, int32_t mode, int32_t kind, int32_t request,
                     const char* name) {
  if (kind == 1) {
    AdvSceneController* scene = NeedAdvScene(in, manager, mode);
    if (scene == nullptr) return false;
    if (name != nullptr) scene->SetParameterName(name);
    scene->request = request;
    return true;
  }
  if (kind == 3) {
    VodezaSceneController* scene = NeedVodezaScene(in, manager, mode);
    if (scene == nullptr) return false;
    if (name != nullptr) scene->SetParameterName(name);
    scene->request = request;
    return true;
  }
  FaultFormat(in, WrdFault::kCommand, "mode %d runs only in an exploration or second-line scene, not in scene kind %d",
              mode, kind);
  return false;
}

void WrdScriptManager::UpdateModeScreens() {
  if (scene_.GetAdvUi() == nullptr || working_ == nullptr) return;
  char pick[AdvChoiceWindow::kPickCapacity];
  if (scene_.GetAdvUi()->TakeVodezaPick(pick)) JumpToChoiceLabel(pick[0] != '\0' ? pick : nullptr);
  if (scene_.GetAdvUi()->TakeKeyItemDone()) working_->interpreter_hold = 0;
}

void WrdScriptManager::UpdateKinemaOffWait() {
  if (story_.kinema_off_wait == 0 || working_ == nullptr) return;
  const bool has_kinema =
      scene_.GetAdvUi() != nullptr && (scene_.GetAdvUi()->GetKind() == AdvUiManager::kKindAdventure ||
                                       scene_.GetAdvUi()->GetKind() == AdvUiManager::kKindVodeza);
  if (has_kinema && scene_.GetAdvUi()->IsKinemaIdle() == 0) return;
  story_.kinema_off_wait = 0;
  working_->external_wait = 0;
}

WrdHandlerList WrdModeCommandHandlers() { return {kEntries, sizeof(kEntries) / sizeof(kEntries[0])}; }
