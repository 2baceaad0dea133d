// The flow-control and variable commands: FLG, IFF, WRK, IFW, SWI, JMP, JMN,
// LBN, SUB, the sub-script return (RTS), END and KEY.
//
// Names go through the label tables; a name that its table does not hold, a
// label or sub-label the script lacks, a jump past the code, a call deeper
// than depth 4 and a command run without a story run are faults of the
// script that end the story (WrdInterpreter::Fail with the command's
// position). A division by zero is logged and leaves the variable as it was.
//
// Screens that are still to come (the message window of the adventure and
// trial screens, the stage, the view targets, the map points) are noted
// where their call will go; the script-state side is done here.
#include <cstdlib>
#include <cstring>
#include <optional>

#include "adventure/adv_ui_manager.h"
#include "kernel/byte_order.h"
#include "kernel/log.h"
#include "kernel/random.h"
#include "save/save_data.h"
#include "script/wrd_command_support.h"
#include "script/wrd_handler_table.h"
#include "script/wrd_screen_mode.h"
#include "script/wrd_script_manager.h"
#include "script/wrd_work_variables.h"
#include "script/wrd_world_commands.h"
#include "script_vm/wrd_interpreter.h"
#include "script_vm/wrd_opcodes.h"
#include "shell/loading_screen.h"
#include "tables/trial_tables.h"
#include "trial/trial_controller.h"
#include "trial_hud/trial_hud.h"

namespace {

constexpr int32_t kDeepestDepth = kWrdDepthCount - 1;
constexpr int32_t kMaxKeys = 4;
constexpr uint16_t kNoCase = WrdInterpreter::kCaseEnd;

// Work variables with a fixed meaning here.
enum : int32_t {
  kWorkFlow = 0,
  kWorkMode = 2,
  kWorkWait = 5,
  kWorkRandom = 9,
  kWorkRandomBound = 10,
  kWorkTrialPhase = 14,
  kWorkPartner = 24,
  kWorkNightPick = 29,
  kWorkPlace = 50,
  kWorkDetail = 51,
};

using wrd_command::Context;
using wrd_command::Equal;
using wrd_command::Fault;
using wrd_command::Mnemonic;
using wrd_command::Need;
using wrd_command::Run;

// Moves the counter to `target` after a condition list (IFF, IFW: no
// argument bytes of their own); a target past the code is a fault.
int32_t LeaveConditions(WrdInterpreter* in, uint32_t target) {
  if (target > in->GetCodeLength())
    return Fault(in, WrdFault::kPcPastCode, "the jump after the conditions lies past the code");
  in->SetPc(static_cast<uint16_t>(target));
  return 1;
}

// A jump by a command with argument words; a target past the code is a fault.
int32_t JumpOrFault(WrdInterpreter* in, uint32_t target, const char* name, uint32_t key) {
  if (target > in->GetCodeLength()) {
    in->Fail(WrdFault::kPcPastCode, in->GetCommandPosition(), "%s: %s%.60s%.0u at %u lies past the code's end (%u)",
             Mnemonic(in), name != nullptr ? "label " : "sub-label ", name != nullptr ? name : "", key, target,
             in->GetCodeLength());
    return 0;
  }
  in->JumpTo(static_cast<uint16_t>(target));
  return 1;
}

// ---------------------------------------------------------------- conditions

// The shared walk of IFF and IFW. Each condition is four words: name,
// operator, value and a connective or the closing word; `evaluate` gives one
// condition's result (nullopt: a fault was recorded).
template <typename Evaluate>
int32_t RunConditions(WrdInterpreter* in, int32_t value_number, Evaluate evaluate) {
  const uint8_t* code = in->GetCode();
  const uint32_t length = in->GetCodeLength();
  const WrdScriptFile* script = in->GetScript();
  uint32_t position = in->GetPc();
  for (;;) {
    if (position + 8 > length)
      return Fault(in, WrdFault::kUnclosedConditions, "the condition list has no closing word");
    if (!in->DecodeArguments(position, 8, value_number, 3)) return 0;
    const std::optional<bool> result = evaluate();
    if (!result) return 0;
    const uint16_t closing = in->GetNumber(3);
    if (closing == kWrdConditionEnd) return LeaveConditions(in, position + 8 + (*result ? 4 : 0));
    const char* connective = script->GetParamName(closing);
    if (connective == nullptr) {
      return Fault(in, WrdFault::kParameterIndex, "a connective of the condition list is past the parameter table");
    }
    position += 8;
    // No precedence: "||" stops on true, "&&" on false, the rest go on.
    if ((*result && Equal(connective, "||")) || (!*result && Equal(connective, "&&"))) {
      uint32_t after = 0;
      if (!WrdFindConditionEnd(code, length, position, &after)) {
        return Fault(in, WrdFault::kUnclosedConditions, "the condition list has no closing word");
      }
      return LeaveConditions(in, after + (*result ? 4 : 0));
    }
  }
}

int32_t RunIff(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  WrdScriptManager* manager = &cx->manager;
  const WrdScriptState* state = &cx->state;
  return RunConditions(in, -1, [&]() -> std::optional<bool> {
    const std::optional<WrdLabel> flag = Need(in, manager, kWrdLabelFlag, in->GetText(0), "flag");
    if (!flag) return std::nullopt;
    if (flag->number == 75 || flag->number == 76) manager->RefreshProgressFlags();
    const bool set = state->GetFlag(flag->number);
    const char* op = in->GetText(1);
    const char* value = in->GetText(2);
    const bool on = Equal(value, "on");
    if (!on && !Equal(value, "off")) return false;
    if (Equal(op, "==")) return set == on;
    if (Equal(op, "!=")) return set != on;
    return false;
  });
}

int32_t RunIfw(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  WrdScriptManager* manager = &cx->manager;
  return RunConditions(in, 2, [&]() -> std::optional<bool> {
    const std::optional<WrdLabel> work = Need(in, manager, -1, in->GetText(0), "work variable");
    if (!work) return std::nullopt;
    const int16_t value = *WrdResolveWorkVariable(manager, in, *work, kWrdNoValue, WrdOperator::kNone);
    const int16_t number = static_cast<int16_t>(in->GetNumber(2));
    const char* op = in->GetText(1);
    if (op == nullptr || op[0] == '\0' || op[1] == '\0' || op[2] != '\0') return false;
    switch (ReadBe16(reinterpret_cast<const uint8_t*>(op))) {
      case '=' << 8 | '=':
        return value == number;
      case '!' << 8 | '=':
        return value != number;
      case 'B' << 8 | '_':
        return value > number;
      case 'S' << 8 | '_':
        return value < number;
      case 'B' << 8 | '=':
        return value >= number;
      case 'S' << 8 | '=':
        return value <= number;
      default:
        return false;
    }
  });
}

// ---------------------------------------------------------------- FLG

void CharaName(char (&out)[16], int32_t number) { std::snprintf(out, sizeof(out), "char%03d", number); }

// The side-mode partner: a random one of the characters 1-15 whose affinity
// row gives them a chance in `column`, 0 when none.
void PickPartner(WrdScriptState* state, int32_t column) {
  struct Row {
    int32_t affinity;
    int32_t chance[2];
  };
  static constexpr Row kRows[] = {{100, {0, 0}},  {90, {50, 50}}, {80, {35, 35}},
                                  {70, {20, 20}}, {60, {10, 10}}, {0, {5, 0}}};
  int16_t candidates[15];
  int32_t count = 0;
  const int16_t current = state->GetWork(kWorkPartner);
  for (int32_t n = 1; n <= 15; ++n) {
    if (column != 0 && n == current) continue;
    char chara[16];
    CharaName(chara, n);
    const int32_t lov = SaveData::GetCharaLov(chara);
    for (const Row& row : kRows) {
      if (lov < row.affinity) continue;
      if (row.chance[column] != 0 && RandomSignedInt(99) <= row.chance[column]) {
        candidates[count++] = static_cast<int16_t>(n);
      }
      break;
    }
  }
  state->SetWork(kWorkPartner, count > 0 ? candidates[RandomSignedInt(count - 1)] : 0);
}

// The date mode's HUD parts shown by their flags; false for another flag.
bool VodezaHudFlag(AdvUiManager* adv, const char* rest, bool on) {
  const char* label = on ? "fl_in" : "fl_out";
  if (std::strcmp(rest, "Visualiser") == 0) {
    adv->ShowVisualiser(label);
  } else if (std::strcmp(rest, "Drink") == 0) {
    adv->ShowDrink(label);
  } else if (std::strcmp(rest, "Ticket") == 0) {
    adv->ShowTicket(label);
  } else if (std::strcmp(rest, "CasinoCoin") == 0) {
    adv->ShowCasinoCoin(label);
  } else {
    return false;
  }
  return true;
}

// What some flag names do beyond their bit.
void FlagEffects(WrdScriptManager* manager, WrdScriptState* state, const char* name, bool on, uint16_t value) {
  if (std::strncmp(name, "flg", 3) != 0) return;
  const char* rest = name + 3;
  if (std::strcmp(rest, "ButtonTrigReq") == 0) {
    manager->Story().button_guard = 1;
  } else if (std::strcmp(rest, "MapOff") == 0) {
    // The stage (BgModel) and its postprocess preset follow this word once
    // the stage commands come.
    state->stage_visible = on ? 0 : 1;
  } else if (std::strcmp(rest, "BackChannelClear") == 0) {
    const int32_t phase = state->GetWork(kWorkTrialPhase) - 1;
    if (phase >= 0) {
      if (TrialPhaseRecord* record = SaveData::GetTrialPhaseResult(phase)) record->route_flag = 1;
      if (const char* chapter = SaveData::GetChapterLabel())
        SaveData::SetRouteBit(chapter, static_cast<uint32_t>(phase));
    }
  } else if (std::strcmp(rest, "HeroChangeKisekaeFlg") == 0) {
    if (!SaveData::IsCostumeOwned("type_000")) {
      SaveData::SetCostumeOwned("type_000");
      SaveData::SetCostume("type_000");
    }
  } else if (std::strcmp(rest, "VodezaOsasoi") == 0) {
    PickPartner(state, value != 0 ? 1 : 0);
  } else if (AdvUiManager* adv = manager->Scene().GetAdvUi();
             adv != nullptr && adv->GetKind() == AdvUiManager::kKindVodeza && VodezaHudFlag(adv, rest, on)) {
    // The date mode's HUD parts came in or went.
  } else if (std::strcmp(rest, "Visualiser") == 0 || std::strcmp(rest, "CasinoCoin") == 0) {
    // The music panel (title, chapter, level, bars) or the coins at the view's edge.
    if (AdvUiManager* adv = manager->Scene().GetAdvUi()) {
      if (rest[0] == 'V') {
        adv->ShowVisualiser(on ? "fl_in" : "fl_out");
      } else {
        adv->ShowCasinoCoin(on ? "fl_in" : "fl_out");
      }
    }
  } else if (std::strcmp(rest, "PWorldFame") == 0 || std::strcmp(rest, "PWorldZoom") == 0) {
    // The program world's frame and zoom displays.
    if (AdvUiManager* adv = manager->Scene().GetAdvUi()) {
      if (rest[6] == 'F') {
        adv->ShowPWorldFame(on ? "fl_in" : "fl_out");
      } else {
        adv->ShowPWorldZoom(on ? "fl_in" : "fl_out");
      }
    }
  } else if (std::strcmp(rest, "TrialStatus") == 0 || std::strcmp(rest, "TrialStatusAll") == 0) {
    // The trial HUD's status display: the normal set, or every element.
    if (TrialHud* hud = manager->Scene().GetTrialHud()) {
      const int32_t all = std::strcmp(rest, "TrialStatusAll") == 0 ? 1 : 0;
      if (on) {
        hud->ShowStatus(all);
      } else {
        hud->HideStatus(all);
      }
    }
  }
  // Still to come with their screens: "TexWindow" in the adventure's kinds
  // (the trial's is TrialTextWindow, before the bit changes), the displays of
  // "Ticket" and "Drink" outside the date mode,
  // "DamageEffectEgu", "ProGuide", "ChoiceClr", "KeyItemOff", the costume
  // overlay of "EmberlainCosplay(Init)" and "GaffeAdd" (the trial result
  // block's gaffe counter). "RingModel" waits in RunFlg.
}

// The trial's message window ("flgTexWindow"), before its bit changes: on,
// the frame with the name plates comes in (the command runs again until the
// window can take the label) and the plate names nobody until the next
// line's speaker; off, the frame goes. 0: not yet.
int32_t TrialTextWindow(WrdScriptManager* manager, WrdScriptState* state, bool on) {
  if (state->GetWork(kWorkMode) != 2) return 1;
  TrialHud* hud = manager->Scene().GetTrialHud();
  if (hud == nullptr || on == state->GetFlag(WrdScriptManager::kFlagMessageWindow)) return 1;
  if (!on) {
    hud->PlayConversationLabel("fl_out");
    return 1;
  }
  state->name_plate[WrdScriptState::kPlateSpeaker] = state->name_plate[WrdScriptState::kPlateChara];
  if (hud->PlayConversationLabel("fl_in") == 0) return 0;
  hud->SetNamePlate(WrdScriptState::kNobody, WrdScriptState::kNobody);
  manager->SetHelpName("HelpTiralTalk");
  return 1;
}

int32_t RunFlg(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  WrdScriptManager* manager = &cx->manager;
  const std::optional<WrdLabel> word = Need(in, manager, kWrdLabelCommand, in->GetText(0), "on/off word");
  if (!word) return 0;
  const std::optional<WrdLabel> flag = Need(in, manager, kWrdLabelFlag, in->GetText(1), "flag");
  if (!flag) return 0;
  WrdScriptState* state = &cx->state;
  const int32_t n = flag->number;
  const bool on = word->number != 0;
  char chara[16];
  if (n >= 160 && n <= 175) {
    CharaName(chara, n - 160);
    SaveData::SetCharaFlagA(chara, word->number ^ 1);
  } else if (n >= 176 && n <= 191) {
    CharaName(chara, n - 176);
    SaveData::SetCharaFlagB(chara, word->number);
  } else if (n >= 32 && n <= 61) {
    SaveData::SetHiddenMascotFound(static_cast<uint32_t>(n - 32));
  }
  if (n == WrdScriptManager::kFlagMessageWindow && TrialTextWindow(manager, state, on) == 0) return in->Wait();
  state->SetFlag(n, on);
  FlagEffects(manager, state, flag->name, on, word->number);
  // The courtroom ring cannot show again while it still hides: the command
  // runs again (the bit set anew) until it is taken.
  if (std::strcmp(flag->name, "flgRingModel") == 0) {
    TrialController* trial = cx->scene.GetTrialController();
    if (trial != nullptr && trial->SetRingWanted(on ? 1 : 0) == 0) return in->Wait();
  }
  return 0;
}

// ---------------------------------------------------------------- WRK

// WRK's value: a decimal number when it starts with a digit, else the number
// of the first table that holds the name.
std::optional<uint16_t> WrkValue(WrdInterpreter* in, const WrdScriptManager* manager, const char* text) {
  if (text != nullptr && text[0] >= '0' && text[0] <= '9') {
    const long value = std::strtol(text, nullptr, 10);
    return static_cast<uint16_t>(value < 0 || value > 65535 ? kWrdNoValue : value);
  }
  const std::optional<WrdLabel> label = Need(in, manager, -1, text, "value");
  if (!label) return std::nullopt;
  return label->number;
}

// The voice gauge of the trial ("wHeartDamage", "wAHeartDamage").
int32_t SkillDelta(const char* skill) {
  if (!SaveData::IsSkillEquipped(skill)) return 100;
  const DataTableRow row = SkillTable::FindRow(skill);
  return row.IsValid() ? SkillTable::GetDelta(row) : 100;
}
int16_t HeartDamage(bool second, WrdOperator op, int32_t value) {
  int32_t gauge = SaveData::GetVoice();
  if (op == WrdOperator::kSubtract) {
    const int32_t difficulty = second ? SaveData::GetSecondDifficulty() : SaveData::GetFirstDifficulty();
    if (difficulty == 0) value = value * 25 / 100;
    if (difficulty == 1) value /= 2;
    value = value * SkillDelta("VIABILITY") / 100;
    gauge = gauge - value < 0 ? 0 : gauge - value;
  } else if (op == WrdOperator::kAdd) {
    value = value * SkillDelta("CHARISMA") / 100;
    const int32_t max = static_cast<int32_t>(SaveData::GetMaxPowerfulVoice());
    gauge = gauge + value < max ? gauge + value : max;
  } else {
    gauge = 0;
  }
  SaveData::SetVoice(gauge);
  return static_cast<int16_t>(gauge);
}

// wkNightTimeRand: one of the characters 1-15 whose flag 80 + n is clear, 99
// when none is (the map-point setting's absent characters are dropped once
// the map points come).
int16_t NightTimePick(const WrdScriptState& state) {
  int16_t candidates[15];
  int32_t count = 0;
  for (int32_t n = 1; n <= 15; ++n) {
    if (!state.GetFlag(80 + n)) candidates[count++] = static_cast<int16_t>(n);
  }
  return count > 0 ? candidates[RandomSignedInt(count - 1)] : 99;
}

// The works of the scene's place, whose change refreshes exploration's map points.
bool IsPlaceWork(const char* name) {
  return std::strcmp(name, "wak050_scene") == 0 || std::strcmp(name, "wak051_detail") == 0;
}

// What some work-variable names do after the operator; returns 1 for a
// command that goes on, 0 to end the run.
int32_t WorkEffects(WrdScriptManager* manager, WrdScriptState* state, const char* name, const char* value_text,
                    WrdOperator op, uint16_t value, int16_t* variable) {
  if (name[0] != 'w') return 0;
  if (IsPlaceWork(name)) {
    if (name[5] == '0') state->SetWork(kWorkDetail, 0);
    // Exploration shows the map points of the new place (RunWrk waited for their tables).
    if (state->GetWork(kWorkMode) == 1) WrdRefreshMapPoints(manager);
  } else if (std::strcmp(name, "wkNightTimeRand") == 0) {
    state->SetWork(kWorkNightPick, NightTimePick(*state));
  } else if (std::strcmp(name, "wkRndMax") == 0) {
    state->SetWork(kWorkRandom, static_cast<int16_t>(RandomSignedInt(state->GetWork(kWorkRandomBound))));
  } else if (std::strcmp(name, "wkChapter") == 0) {
    if (state->state_number == kWrdStateTemporary) {
      state->SetWork(kWorkFlow, 10);
    } else if (state->state_number == kWrdStateSecondLine) {
      manager->Story().chapter_word = 0;
      state->SetWork(kWorkFlow, 8);
    } else {
      if (value_text != nullptr) SaveData::SetChapter(value_text);
      if (state->GetWork(kWorkFlow) == 0) SaveData::SetModeOpen("ModeChapterSelect", 1);
      manager->Story().chapter_word = value == 9 ? 0 : static_cast<int16_t>(value);
    }
  } else if (std::strcmp(name, "wkHeroNo") == 0) {
    if (state->state_number == kWrdStateMain && *variable == 0) SaveData::SetPlayerChara("char000");
    if (state->state_number == kWrdStateMain && *variable == 15) SaveData::SetPlayerChara("char015");
  } else if (std::strcmp(name, "wkMode") == 0) {
    manager->Story().ApplyMode();
  } else if (std::strcmp(name, "wkScreenMode") == 0) {
    // The view targets and the cameras follow the value (0 one view, 1-2 two, 3-4 three).
    WrdApplyScreenMode(static_cast<int16_t>(value));
    // One view: the trial's split view goes back to nothing at once.
    if (static_cast<int16_t>(value) == 0) {
      if (TrialController* trial = manager->GetTrialController())
        trial->SetSplitView(TrialPoint{0.0f, 0.0f}, 0.0f, 0.0f, 1, 0.0f, 0.0f, 0, 0.0f, 0.0f);
    }
    return 1;
  } else if (std::strcmp(name, "wGrimbaiulMedal") == 0) {
    // The adventure screen shows the gain once it exists.
    if (op == WrdOperator::kAdd) SaveData::AddMedals(static_cast<int16_t>(value));
  } else if (std::strcmp(name, "wkKajinoCoin") == 0) {
    if (op == WrdOperator::kAdd) SaveData::AddCasinoCoins(static_cast<int16_t>(value));
  } else if (std::strcmp(name, "wHeartDamage") == 0 || std::strcmp(name, "wAHeartDamage") == 0) {
    *variable = HeartDamage(name[1] == 'A', op, static_cast<int16_t>(value));
  } else if (std::strcmp(name, "wkFriendShip") == 0) {
    if (op == WrdOperator::kAdd) SaveData::AddFriendshipPoints(static_cast<int16_t>(value));
  } else if (std::strcmp(name, "wkWAIT") == 0) {
    if (op == WrdOperator::kAssign) {
      const float factor = manager->Story().speed_factor > 0.0f ? manager->Story().speed_factor : 1.0f;
      const int32_t frames = static_cast<int32_t>(static_cast<int16_t>(value) / factor);
      *variable = static_cast<int16_t>(frames < 2 ? 2 : frames);
    }
  }
  // "wkTimeLimit" with "=" sets the adventure screen's timer mode once it exists.
  return 0;
}

int32_t RunWrk(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  WrdScriptManager* manager = &cx->manager;
  const std::optional<WrdLabel> work = Need(in, manager, kWrdLabelWork, in->GetText(0), "work variable");
  if (!work) return 0;
  const std::optional<uint16_t> value = WrkValue(in, manager, in->GetText(2));
  if (!value) return 0;
  // A new scene place refreshes the map points: before anything changes, wait for their tables.
  if (IsPlaceWork(work->name) && cx->state.GetWork(kWorkMode) == 1 &&
      cx->loader.GetMapPointTable(0, nullptr) == nullptr) {
    return in->Wait();
  }
  const WrdOperator op = WrdParseOperator(in->GetText(1));
  if (op == WrdOperator::kNone) {
    KtLog(KtLogLevel::kWarning, "story: WRK at %u: \"%.20s\" is no operator; \"%.60s\" kept", in->GetCommandPosition(),
          in->GetText(1), work->name);
  }
  int16_t* variable = WrdResolveWorkVariable(manager, in, *work, *value, op);
  int32_t result = *variable;
  if (WrdApplyOperator(op, &result, static_cast<int16_t>(*value))) {
    *variable = static_cast<int16_t>(result);
  } else {
    WrdLogDivisionByZero(in, work->name);
  }
  return WorkEffects(manager, &cx->state, work->name, in->GetText(2), op, *value, variable);
}

// ---------------------------------------------------------------- SWI

int32_t RunSwi(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  WrdScriptManager* manager = &cx->manager;
  const std::optional<WrdLabel> work = Need(in, manager, kWrdLabelWork, in->GetText(0), "work variable");
  if (!work) return 0;
  const uint16_t value =
      static_cast<uint16_t>(*WrdResolveWorkVariable(manager, in, *work, kWrdNoValue, WrdOperator::kNone));
  // The case scan: from after SWI's argument to the closing CAS 65535.
  const uint8_t* code = in->GetCode();
  const uint32_t length = in->GetCodeLength();
  const uint32_t resume = in->GetPc() + in->GetArgumentBytes();
  in->switch_resume = static_cast<uint16_t>(resume);
  for (int i = 0; i < WrdInterpreter::kTableEntries; ++i) {
    in->case_values[i] = kNoCase;
    in->case_positions[i] = 0;
  }
  int32_t count = 0;
  uint32_t position = resume;
  for (;;) {
    uint32_t next = 0;
    if (!WrdSkipCommand(code, length, position, &next)) {
      return Fault(in, WrdFault::kCommand, "the switch has no closing CAS 65535 before the code ends");
    }
    if (next - position == 4 && ReadBe16(code + position) == (kWrdOpcodeHigh | kWrdCAS)) {
      const uint16_t case_value = ReadBe16(code + position + 2);
      if (count == WrdInterpreter::kTableEntries - 1 && case_value != kNoCase) {
        return Fault(in, WrdFault::kCommand, "the switch has more than 199 cases");
      }
      in->case_values[count] = case_value;
      in->case_positions[count] = next;
      ++count;
      if (case_value == kNoCase) break;
    }
    position = next;
  }
  for (int32_t i = 0; i < count; ++i) {
    if (in->case_values[i] == value || in->case_values[i] == kNoCase)
      return JumpOrFault(in, in->case_positions[i], nullptr, 0);
  }
  return 1;
}

// ---------------------------------------------------------------- jumps

int32_t RunJmp(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  WrdScriptManager* manager = &cx->manager;
  bool found = false;
  const char* name = in->GetText(0);
  const uint16_t target = in->GetScript()->FindLabel(name, &found);
  if (!found) {
    in->Fail(WrdFault::kCommand, in->GetCommandPosition(), "JMP: the script has no label \"%.60s\"",
             name != nullptr ? name : "");
    return 0;
  }
  manager->Story().jump_marker = 0;
  return JumpOrFault(in, target, name, 0);
}

int32_t RunJmn(WrdInterpreter* in) {
  bool found = false;
  const uint16_t key = in->GetNumber(0);
  const uint16_t target = in->GetScript()->FindSubLabel(key, &found);
  if (!found) {
    in->Fail(WrdFault::kCommand, in->GetCommandPosition(), "JMN: the script has no sub-label %u", key);
    return 0;
  }
  return JumpOrFault(in, target, nullptr, key);
}

int32_t RunLbn(WrdInterpreter* /*in*/) { return 1; }

// ---------------------------------------------------------------- sub-scripts and the end

int32_t RunSub(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  const int32_t depth = cx->state.depth;
  if (depth >= kDeepestDepth) {
    in->Fail(WrdFault::kCommand, in->GetCommandPosition(), "SUB: call depth %d is the deepest; cannot call \"%.60s\"",
             kDeepestDepth, in->GetText(0));
    return 0;
  }
  if (!cx->loader.CallScript(in->GetText(0), in->GetText(1), depth + 1)) {
    in->Fail(WrdFault::kCommand, in->GetCommandPosition(), "SUB: cannot call \"%.60s\" at \"%.60s\"", in->GetText(0),
             in->GetText(1));
  }
  return 0;
}

int32_t RunReturn(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  WrdScriptManager* manager = &cx->manager;
  WrdScriptState* state = &cx->state;
  if (state->depth == 0) return 0;
  --state->depth;
  // The next story step unloads the script of the depth left.
  manager->Story().return_pending = 1;
  TrialController* trial = cx->scene.GetTrialController();
  if (trial != nullptr && manager->Story().return_hook != 0) {
    trial->SetSubEventMode(4);  // the sub-event's show starts again
    manager->SetMessageWaiting(1);
    manager->Story().return_hook = 0;
  }
  return 0;
}

int32_t RunEnd(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  WrdScriptManager* manager = &cx->manager;
  manager->Story().end_requested = 1;
  LoadingScreen::Hide();
  return 0;
}

// ---------------------------------------------------------------- KEY

int32_t RunKey(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  WrdScriptManager* manager = &cx->manager;
  const std::optional<WrdLabel> key = Need(in, manager, -1, in->GetText(0), "key");
  if (!key) return 0;
  WrdScriptState* state = &cx->state;
  const uint8_t k = static_cast<uint8_t>(key->number);
  int32_t count = state->key_entry_count < kMaxKeys ? state->key_entry_count : kMaxKeys;
  int32_t at = -1;
  for (int32_t i = 0; i < count; ++i) {
    if (state->key_entries[i] == k) at = i;
  }
  if (Equal(in->GetText(1), "on")) {
    if (at < 0 && count < kMaxKeys) state->key_entries[count++] = k;
  } else if (at >= 0) {
    for (int32_t i = at; i + 1 < count; ++i) state->key_entries[i] = state->key_entries[i + 1];
    --count;
  }
  state->key_entry_count = static_cast<uint8_t>(count);
  return 1;
}

constexpr WrdHandlerEntry kEntries[] = {
    {kWrdFLG, RunFlg}, {kWrdIFF, RunIff}, {kWrdWRK, RunWrk}, {kWrdIFW, RunIfw},    {kWrdSWI, RunSwi}, {kWrdJMP, RunJmp},
    {kWrdJMN, RunJmn}, {kWrdLBN, RunLbn}, {kWrdSUB, RunSub}, {kWrdRTS, RunReturn}, {kWrdEND, RunEnd}, {kWrdKEY, RunKey},
};

}  // namespace

WrdHandlerList WrdFlowCommandHandlers() { return {kEntries, sizeof(kEntries) / sizeof(kEntries[0])}; }
