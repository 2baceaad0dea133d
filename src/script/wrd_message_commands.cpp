// The message commands: CHN names the speaker, LOC shows line N of the
// script's text table in the message window of the scene and writes it to
// the backlog with its speaker, portrait and voice, BTN sets the button wait
// and ends the run, WIN opens the trial message window, FON keeps the font
// pair of debate statements.
//
// A line waits (LOC runs again next run) while the kinema move still holds
// the story and while the name plate is changing. BTN's wait is ended by the
// message window when the player presses decide (or by itself in auto mode);
// in a scene with no message window nothing could end it, so BTN there only
// ends the run (logged). While the window waits, BTN looks ahead: the next
// line's event flash is prepared and the characters' next animations loaded.
#include <cstdio>
#include <cstring>
#include <optional>

#include "adventure/adv_ui_manager.h"
#include "kernel/log.h"
#include "save/backlog.h"
#include "save/save_options.h"
#include "script/wrd_command_support.h"
#include "script/wrd_handler_table.h"
#include "script/wrd_lookahead.h"
#include "script/wrd_message_rules.h"
#include "script/wrd_message_tables.h"
#include "script/wrd_script_manager.h"
#include "script_vm/wrd_interpreter.h"
#include "script_vm/wrd_opcodes.h"
#include "shell/game_server.h"
#include "trial/trial_controller.h"
#include "trial_hud/trial_hud.h"

namespace {

constexpr int16_t kPlateHidden = 997;
using wrd_command::kWorkHero;
using wrd_command::kWorkWait;
constexpr int32_t kFlagHeroPortrait = 147;
// The windows are handed the state's name-plate words as they are.
static_assert(WrdScriptState::kNobody == AdvNamePlate::kNobody && WrdScriptState::kNobody == TrialHud::kNobody);

using wrd_command::Context;
using wrd_command::Need;
using wrd_command::Run;

bool IsAdventureKind(int32_t kind) { return kind == 1 || kind == 3 || kind == 4 || kind == 5; }

// The current script's file name, terminated (the state's field may be full).
void ScriptName(const WrdScriptState& state, char (&out)[kWrdNameSize + 1]) {
  const int32_t depth = state.depth < kWrdDepthCount ? state.depth : 0;
  std::memcpy(out, state.script_file[depth], kWrdNameSize);
  out[kWrdNameSize] = '\0';
}

// ---------------------------------------------------------------- CHN

int32_t RunChn(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  WrdScriptManager* manager = &cx->manager;
  const std::optional<WrdLabel> chara = Need(in, manager, kWrdLabelChara, in->GetText(0), "speaker");
  if (!chara) return 0;
  WrdScriptState* state = &cx->state;
  const int16_t n = static_cast<int16_t>(chara->number);
  state->name_plate[WrdScriptState::kPlateSpeaker] = n;
  // 997 and 998 are no one's plate (997 hides it in the program world).
  if (n < kPlateHidden) state->name_plate[WrdScriptState::kPlateChara] = n;
  if (state->GetWork(WrdScriptManager::kWorkMode) == 4) {
    if (n == WrdScriptState::kNobody) state->name_plate[WrdScriptState::kPlateChara] = state->GetWork(kWorkHero);
    if (n == kPlateHidden)
      state->name_plate[WrdScriptState::kPlateSpeaker] = state->name_plate[WrdScriptState::kPlateChara] =
          WrdScriptState::kNobody;
  }
  return 1;
}

// ---------------------------------------------------------------- LOC

bool IsBlank(const char16_t* text) {
  if (text == nullptr || text[0] == u'\0') return true;
  return text[1] == u'\0' && (text[0] == u' ' || text[0] == u'\u3000');
}

// The slot that holds the character, -1 when none does (every slot taken by
// others included): the caller treats "no slot" as no animation.
int32_t SlotOf(const WrdScriptState& state, int32_t character) {
  for (int32_t slot = 0; slot < kWrdCharaSlotCount; ++slot) {
    if (state.chara_id[slot] == character) return slot;
  }
  return -1;
}

uint16_t PortraitCode(const WrdScriptManager& manager, const WrdScriptState& state, int32_t speaker,
                      int32_t character) {
  if (state.GetWork(WrdScriptManager::kWorkMode) == 4) return 0;
  const int32_t listed = WrdSpeakerPortraitCode(speaker);
  if (listed >= 0) return static_cast<uint16_t>(listed);
  if (character == 12) return 0;
  const int32_t slot = SlotOf(state, character);
  const int32_t requested = slot >= 0 ? state.chara_anim[slot][0] : -1;
  const int32_t current = slot >= 0 ? state.chara_anim[slot][1] : -1;
  if (requested >= 0) return static_cast<uint16_t>(requested);
  if (current >= 0) return static_cast<uint16_t>(current);
  if (character == 0 && manager.GetFlag(kFlagHeroPortrait) == 0) return 300;
  return 0;
}

// Whether the scene writes its lines to the main story's backlog now (the
// controllers that gate it in kinds 1 and 4 come with their own work; until
// then those kinds always write).
bool SceneLogs(WrdScriptManager* manager, int32_t kind) {
  if (kind != 2) return true;
  const TrialController* trial = manager->Scene().GetTrialController();
  return trial == nullptr || trial->phase == 2 || trial->phase == 82 || trial->phase == 84;
}

void LogLine(WrdScriptManager* manager, const WrdScriptState& state, const char16_t* text) {
  if (IsBlank(text)) return;
  const int32_t speaker = state.name_plate[WrdScriptState::kPlateSpeaker];
  int32_t character = speaker;
  if (speaker == 35) character = 26;
  if (speaker >= 100 && speaker <= 136) character = 12;
  char label[16];
  std::snprintf(label, sizeof(label), "char%03d", character);
  const uint16_t portrait = PortraitCode(*manager, state, speaker, character);
  const char* voice = manager->Story().voice_name[0] != '\0' && std::strstr(manager->Story().voice_name, "_99_") == nullptr
                          ? manager->Story().voice_name
                          : nullptr;
  const int32_t kind = state.GetWork(WrdScriptManager::kWorkMode);
  if (state.state_number == kWrdStateMain && SceneLogs(manager, kind)) {
    AddBacklogMessage(0, label, text, voice, portrait);
  } else if (state.state_number == kWrdStateSecondLine) {
    AddBacklogMessage(1, label, text, voice, portrait);
  }
}

int32_t RunLoc(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  WrdScriptManager* manager = &cx->manager;
  WrdScriptState* state = &cx->state;
  uint16_t n = in->GetNumber(0);
  state->message_line = static_cast<int16_t>(n);
  char script[kWrdNameSize + 1];
  ScriptName(*state, script);
  if (WrdIsSkippedMessage(script, n)) return 1;
  const GameServer* server = GameServer::GetInstance();
  if (server != nullptr && server->settings().GetPadHelpType() == kPadHelpKeyboardFrench) {
    n = WrdSubstituteMessage(script, n);
    state->message_line = static_cast<int16_t>(n);
  }
  const char16_t* text = cx->loader.GetScriptText(n);
  if (in->hold_countdown != 0) return in->Wait();

  const int32_t kind = state->GetWork(WrdScriptManager::kWorkMode);
  const int32_t speaker = state->name_plate[WrdScriptState::kPlateSpeaker];
  const int32_t plate = state->name_plate[WrdScriptState::kPlateChara];
  AdvUiManager* adv = cx->scene.GetAdvUi();
  if (IsAdventureKind(kind) && adv != nullptr) {
    // The window restores the player's auto-mode toggle when it opens.
    if (!adv->IsMessageWindowOpen()) manager->SetAutoMode(SaveOptions::IsAutoMode());
    const int32_t third = kind == 4 ? state->name_plate[WrdScriptState::kPlateAnim] : 0;
    if (adv->SetNamePlate(speaker, plate, third) != 0) return in->Wait();
    adv->SetMessageText(text, wrd_message::LineSpeed(*state, false));
    if (kind != 4) {
      for (int32_t position = 0; position < 3; ++position) {
        if (state->kinema_chara[position] == plate && state->kinema_kind[position] == 0) {
          adv->SetKinemaSpeaker(position);
        }
      }
    }
  } else if (kind == 2 && cx->scene.GetTrialHud() != nullptr) {
    const wrd_message::TrialPlate shown = wrd_message::ShownTrialPlate(*state);
    TrialHud* hud = cx->scene.GetTrialHud();
    if (hud->SetNamePlate(shown.speaker, shown.plate) != 0) return in->Wait();
    hud->SetConversationText(text, wrd_message::LineSpeed(*state, true));
  }
  LogLine(manager, *state, text);
  return 1;
}

// ---------------------------------------------------------------- BTN

int32_t RunBtn(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  WrdScriptManager* manager = &cx->manager;
  const int32_t kind = cx->state.GetWork(WrdScriptManager::kWorkMode);
  bool window = false;
  if (IsAdventureKind(kind) && cx->scene.GetAdvUi() != nullptr) {
    cx->scene.GetAdvUi()->SetAwaitButton(1);
    window = true;
  } else if (kind == 2 && cx->scene.GetTrialHud() != nullptr) {
    cx->scene.GetTrialHud()->SetWaitRequested(1);
    window = true;
  }
  if (window) {
    manager->SetMessageWaiting(1);
  } else {
    KtLog(KtLogLevel::kWarning, "story: BTN at %04X: scene kind %d has no message window; no button wait",
          in->GetCommandPosition(), kind);
  }
  manager->Story().voice_name[0] = '\0';
  const uint32_t after = uint32_t{in->GetPc()} + in->GetArgumentBytes();
  WrdPrepareEventFlashAhead(in, manager, after);
  if (kind != 4) WrdPreloadAnimationsAhead(in, manager, after);
  return 0;
}

// ---------------------------------------------------------------- WIN, FON

int32_t RunWin(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  WrdScriptManager* manager = &cx->manager;
  int32_t values[4] = {};
  for (int32_t i = 0; i < 4; ++i) {
    const std::optional<WrdLabel> label = manager->LookupName(kWrdLabelParam, in->GetText(i));
    if (!label) {
      in->Fail(WrdFault::kCommand, in->GetCommandPosition(), "WIN: argument %d \"%.60s\" is in no %s", i,
               in->GetText(i) != nullptr ? in->GetText(i) : "", WrdLabelTableFileName(kWrdLabelParam));
      return 0;
    }
    values[i] = label->number;
  }
  WrdScriptState* state = &cx->state;
  // The four window bytes follow the mode record's three values.
  uint8_t* bytes = reinterpret_cast<uint8_t*>(&state->mode_record[4]);
  for (int32_t i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(values[i]);
  TrialHud* hud = cx->scene.GetTrialHud();
  if (hud != nullptr && hud->PlaceConversationWindow(values[0], values[1], values[2], values[3], 0) == 0) return in->Wait();
  // The window opening takes the player's auto-mode toggle, as the adventure's does.
  if (hud != nullptr && values[3] == 1) manager->SetAutoMode(SaveOptions::IsAutoMode());
  if (values[3] == 0) state->SetWork(kWorkWait, 2);
  return 0;
}

int32_t RunFon(WrdInterpreter* in) {
  in->font_pair[0] = in->GetNumber(0);
  in->font_pair[1] = in->GetNumber(1);
  return 1;
}

constexpr WrdHandlerEntry kEntries[] = {
    {kWrdCHN, RunChn}, {kWrdLOC, RunLoc}, {kWrdBTN, RunBtn}, {kWrdWIN, RunWin}, {kWrdFON, RunFon},
};

}  // namespace

WrdHandlerList WrdMessageCommandHandlers() { return {kEntries, sizeof(kEntries) / sizeof(kEntries[0])}; }
