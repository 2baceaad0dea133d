// The class trial's modes of MOD: questions, debate preparation, the timed
// question, spot selection, the debates (start, data, statements), the
// trial's phases, the climax inference, the closing, the four texts, the
// statement loop and screens, and the "PONDER" factor both sides share.
//
// Each mode hands its work to the trial controller or the trial HUD and
// holds the script (the interpreter-hold word or the external wait) until
// that work ends (wrd_trial_scene.cpp takes the trial's report back to the
// story); a mode that cannot go on yet waits on its own opcode. A
// mode whose controller or HUD does not exist (the scene is not the trial)
// ends the story with an error naming the mode: there is no one to release
// the hold. The debate preparation has a screen of its own and goes on without.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "save/save_skills.h"
#include "script/wrd_block_scans.h"
#include "script/wrd_command_support.h"
#include "script/wrd_debate_parser.h"
#include "script/wrd_mode_commands.h"
#include "script/wrd_script_manager.h"
#include "script_vm/wrd_interpreter.h"
#include "script_vm/wrd_opcodes.h"
#include "shell/loading_screen.h"
#include "tables/trial_tables.h"
#include "trial/trial_controller.h"
#include "trial_hud/trial_hud.h"
#include "trial/saiban_manager.h"

namespace {

using wrd_command::Equal;

constexpr int32_t kFramesPerSecond = 60;
constexpr int32_t kWorkTrialStep = 7;
// The trial controller's phases the closing mode and spot selection set.
constexpr int32_t kClosingPhases[5] = {85, 88, 90, 91, 92};
constexpr int32_t kSpotRestartPhase = 58;
constexpr int32_t kSpotEndPhase = 59;
constexpr int32_t kQuestionMode = 5;   // the trial mode word while a question or spot selection is set up
constexpr int32_t kDebateLoading = 5;  // the debate state word while a debate still gets ready

struct Mode {
  WrdInterpreter* in;
  WrdScriptManager* manager;
  WrdScriptState* state;
  const WrdModeArgs& args;

  uint16_t After() const { return static_cast<uint16_t>(in->GetPc() + in->GetArgumentBytes()); }
  void Hold() const { WrdModeHold(manager); }
  void External() const { state->external_wait = 1; }
  // The choice block: this command, and the position after it (where scans begin).
  void Range() const { WrdModeRange(in); }
  int32_t Scan() const { return WrdScanChoiceLabels(*in, in->choice_block_end); }
  // The text after the first of the `count` scanned labels that is `label` (null when none).
  const char16_t* TextAfter(int32_t count, const char* label) const {
    for (int32_t i = 0; i < count; ++i) {
      if (Equal(in->choice_label_names[i], label)) return WrdTextAfter(*in, in->choice_label_positions[i], *manager);
    }
    return nullptr;
  }
  int32_t Fail(const char* what) const {
    return wrd_command::FaultFormat(in, WrdFault::kCommand, "mode %d %s", args.mode, what);
  }
};

TrialController* NeedTrial(const Mode& m) { return WrdModeNeedTrial(m.in, m.manager, m.args.mode); }

TrialHud* NeedHud(const Mode& m) {
  TrialHud* hud = m.manager->Scene().GetTrialHud();
  if (hud == nullptr) m.Fail("needs the class trial's HUD (scene kind 2)");
  return hud;
}

// 10, 14: the question, its time (the third value) and record.
int32_t Question(const Mode& m) {
  TrialController* trial = NeedTrial(m);
  if (trial == nullptr) return 0;
  // Nobody else answers it: without the trial manager's selection the story would wait for good.
  if (!trial->HasPersonSelect()) return m.Fail("needs the trial manager's person selection");
  m.Range();
  const int32_t count = m.Scan();
  trial->question_text = m.TextAfter(count, "ChkQuestion");
  trial->mode = kQuestionMode;
  trial->question = {m.args.mode == 10 ? 1 : 0, m.args.p[0], m.args.p[1], WrdPonder(m.args.p[2])};
  trial->request = 8;
  m.Hold();
  return 0;
}

// 11: the debate preparation screen takes over (the story step ends the wait).
int32_t DebatePreparation(const Mode& m) {
  m.External();
  LoadingScreen::Hide();
  m.manager->SetFlag(WrdScriptManager::kFlagDebatePrep, 1);
  m.manager->Scene().OpenDebatePrep(m.args.p[0]);
  if (TrialController* trial = m.manager->Scene().GetTrialController(); trial != nullptr) trial->request = 17;
  return 0;
}

// 34: the save-and-end window; the script waits (its external wait, which
// the window clears when it closes) unless the window saves and ends the run.
int32_t SaveAndEnd(const Mode& m) {
  TrialHud* hud = NeedHud(m);
  if (hud == nullptr) return 0;
  m.External();
  hud->StartSaveAndEndWindow();
  return 0;
}

// 12: the timed question; the first value is its time in seconds (0 or less: no limit).
int32_t TimedQuestion(const Mode& m) {
  TrialController* trial = NeedTrial(m);
  TrialHud* hud = trial != nullptr ? NeedHud(m) : nullptr;
  if (hud == nullptr) return 0;
  m.Range();
  const int32_t count = m.Scan();
  const char16_t* question = m.TextAfter(count, "ChkQuestion");
  if (m.args.p[1] != -1) {
    m.state->seat_camera_seat[0] = m.args.p[1];
    m.state->seat_camera_speaker[0] = m.args.p[2];
    if (SaibanManager* courtroom = m.manager->World().Courtroom()) {
      if (SaibanCamera* camera = courtroom->GetCamera(0)) camera->SetTarget(m.args.p[2], m.args.p[1], 1, 0, 1, 15.0f, 1);
    }
  }
  const int32_t seconds = m.args.p[0];
  hud->StartTimedQuestion(seconds > 0 ? WrdPonder(seconds * kFramesPerSecond) : seconds, question);
  trial->request = 19;
  m.Hold();
  m.manager->Story().jump_marker = 1;
  return 0;
}

// The interpreter's choice block is a spot selection's: opened by a MOD of
// mode 13 (neither its end nor its restart) and ending right after it.
bool IsSpotBlock(const Mode& m) {
  const uint16_t start = m.in->choice_block_start;
  if (m.in->choice_block_end == 0 || m.in->choice_block_end != start + 2 + m.in->GetArgumentBytes()) return false;
  if (m.in->CodeWordAt(start) != (kWrdOpcodeHigh | kWrdMOD)) return false;
  const std::optional<WrdLabel> mode = m.manager->LookupName(kWrdLabelMode, m.in->ParamTextAt(start + 2));
  const char* word = m.in->ParamTextAt(start + 4);
  return mode && mode->number == 13 && !Equal(word, "SpotEnd") && !Equal(word, "SpotRestart");
}

// 13: spot selection, its end and its restart.
int32_t Spot(const Mode& m) {
  TrialController* trial = NeedTrial(m);
  if (trial == nullptr) return 0;
  if (Equal(m.args.w[0], "SpotEnd")) {
    trial->phase = kSpotEndPhase;
    return 0;
  }
  if (Equal(m.args.w[0], "SpotRestart")) {
    // Right after the command that opened the selection: after a continued
    // game, a reset or another block there is none to go back to.
    if (!IsSpotBlock(m)) return m.Fail("\"SpotRestart\" has no spot selection to go back to");
    trial->phase = kSpotRestartPhase;
    m.Hold();
    m.in->JumpTo(m.in->choice_block_end);
    return 0;
  }
  if (!trial->HasSpotSelect()) return m.Fail("needs the trial manager's spot selection");
  m.Range();
  const int32_t count = m.Scan();
  trial->mode = kQuestionMode;
  trial->question_text = m.TextAfter(count, "ChkQuestion");
  trial->spot = {m.args.p[0], WrdPonder(m.args.p[1])};
  trial->request = 7;
  m.Hold();
  return 0;
}

// 16, 19, 22, 25, 54: a debate starts.
int32_t DebateStart(const Mode& m) {
  TrialController* trial = NeedTrial(m);
  if (trial == nullptr) return 0;
  m.Range();
  const int32_t count = m.Scan();
  trial->debate_state = 1;
  const char* own_help =
      m.args.w[2] != nullptr && m.args.w[2][0] != '\0' && !Equal(m.args.w[2], "non") ? m.args.w[2] : nullptr;
  const char* help = nullptr;
  switch (m.args.mode) {
    case 16:
      trial->request = 1;
      help = own_help != nullptr ? own_help : "HelpNonStopGironall";
      break;
    case 19:
      trial->request = 2;
      help = "HelpHanronShowdown";
      break;
    case 22: {
      trial->request = 4;
      // The two sides: the last "0" before the first "1", and that "1".
      int32_t first_one = count;
      for (int32_t i = 0; i < count && first_one == count; ++i) {
        if (Equal(m.in->choice_label_names[i], "1")) first_one = i;
      }
      const char16_t* sides[2] = {};
      for (int32_t i = 0; i < first_one; ++i) {
        if (Equal(m.in->choice_label_names[i], "0"))
          sides[0] = WrdTextAfter(*m.in, m.in->choice_label_positions[i], *m.manager);
      }
      if (first_one < count) sides[1] = WrdTextAfter(*m.in, m.in->choice_label_positions[first_one], *m.manager);
      trial->SetScrumTexts(sides[0], sides[1]);
      help = "HelpGironScram";
      break;
    }
    case 25:
      trial->request = 5;
      help = own_help != nullptr ? own_help : "HelpPanicGironall";
      break;
    default:  // 54
      trial->request = 6;
      help = "HelpKokoVekto";
      break;
  }
  if (!m.manager->SetHelpName(help)) return m.Fail("has a help id that does not fit");
  m.Hold();
  return 0;
}

// 17, 20, 23, 26, 45, 55: the debate's data; the command waits until it has loaded.
int32_t DebateData(const Mode& m) {
  TrialController* trial = NeedTrial(m);
  if (trial == nullptr) return 0;
  const int16_t* p = m.args.p;
  int32_t kind = 0;
  int32_t values[3] = {p[0], p[1], p[2]};
  switch (m.args.mode) {
    case 17:
      kind = 0;
      break;
    case 20:
      kind = 2;
      break;
    case 23:
      kind = 4;
      break;
    case 26:
      if (p[2] != 1) return 0;  // only the first set's command loads
      kind = 1;
      values[2] = 1;
      break;
    case 45:
      kind = 6;
      break;
    default:  // 55
      kind = 3;
      values[2] = p[0];
      break;
  }
  const int32_t loaded = trial->LoadDebateData(kind, values[0], values[1], values[2], 1);
  if (loaded == TrialController::kDebateLoadFailed) return m.Fail("asks for debate data that can never load");
  if (loaded == 0) return m.in->Wait();
  if (m.args.mode == 45 && trial->debate_state == kDebateLoading) return m.in->Wait();
  return 0;
}

// 18, 21, 24, 27, 46, 56: the debate's statements, parsed from the section after this command.
int32_t DebateStatements(const Mode& m) {
  if (NeedTrial(m) == nullptr) return 0;
  int32_t kind = 0;
  switch (m.args.mode) {
    case 18:
      kind = 0;
      break;
    case 21:
      kind = 2;
      break;
    case 24:
      kind = 4;
      break;
    case 27:
      kind = 1;
      break;
    case 46:
      kind = 6;
      break;
    default:
      kind = 3;
      break;  // 56
  }
  const int32_t index = m.args.mode == 27 || m.args.mode == 56 ? m.args.p[2] - 1 : 0;
  WrdParseDebateStatements(m.in, m.manager, kind, index, m.After());
  return 0;
}

// 28-31, 33: a phase of the trial; 32 the climax inference; 35 the closing.
int32_t Phase(const Mode& m) {
  TrialController* trial = NeedTrial(m);
  if (trial == nullptr) return 0;
  switch (m.args.mode) {
    case 32: {
      if (!m.manager->SetHelpName("HelpClimaxSuiri")) return m.Fail("has a help id that does not fit");
      trial->SetName(m.args.w[0]);
      trial->request = 14;
      m.Hold();
      m.Range();
      if (WrdScanClimaxEntries(*m.in, m.in->choice_block_end, m.manager) < 0) {
        return m.Fail("has a block without \"ChkEnd\" within 200 entries before the code ends");
      }
      return 0;
    }
    case 35:
      m.Range();
      trial->SetName(m.args.w[0]);
      if (m.args.p[1] == 0) trial->request = 20;
      if (m.args.p[1] >= 1 && m.args.p[1] <= 5) trial->phase = kClosingPhases[m.args.p[1] - 1];
      m.Hold();
      return 0;
    default: {
      static constexpr int32_t kRequests[6] = {9, 10, 11, 12, 0, 21};  // modes 28-33 (32 above)
      trial->SetName(m.args.w[0]);
      trial->request = kRequests[m.args.mode - 28];
      if (m.args.mode == 29) m.state->SetWork(kWorkTrialStep, 1);
      m.Hold();
      return 0;
    }
  }
}

// 38: the four texts after the block's first four answers (empty when fewer).
int32_t FourTexts(const Mode& m) {
  TrialHud* hud = NeedHud(m);
  if (hud == nullptr) return 0;
  m.Range();
  int32_t count = m.Scan();
  if (count > 0 && Equal(m.in->choice_label_names[count - 1], "ChkEnd")) --count;
  const char16_t* texts[4] = {u"", u"", u"", u""};
  for (int32_t i = 0; i < 4 && i < count; ++i) {
    if (const char16_t* text = WrdTextAfter(*m.in, m.in->choice_label_positions[i], *m.manager)) texts[i] = text;
  }
  hud->ShowFourTexts(texts);
  m.External();
  return 0;
}

// 39: the retry window: the texts after the block's "Choice0" to "Choice2"
// (empty when absent) and its message after "ChkQuestion"; the external
// wait holds the script until the window jumps to the pick.
int32_t Retry(const Mode& m) {
  TrialHud* hud = NeedHud(m);
  if (hud == nullptr) return 0;
  m.Range();
  const int32_t count = m.Scan();
  const char16_t* texts[3] = {};
  for (int32_t i = 0; i < 3; ++i) {
    char label[16];
    std::snprintf(label, sizeof(label), "Choice%d", i);
    texts[i] = m.TextAfter(count, label);
    if (texts[i] == nullptr) texts[i] = u"";
  }
  const char16_t* message = m.TextAfter(count, "ChkQuestion");
  hud->StartRetryWindow(texts[0], texts[1], texts[2], message != nullptr ? message : u"");
  m.External();
  return 0;
}

// 44: the statement loop (the nico sub-event); the command waits until the trial takes it.
int32_t StatementLoop(const Mode& m) {
  TrialController* trial = NeedTrial(m);
  if (trial == nullptr) return 0;
  for (int32_t i = 0; i < 3; ++i) {
    m.state->statement_loop[i] = m.args.p[i];
    trial->statement_loop[i] = m.args.p[i];
  }
  // The sub-event starts once the trial's fonts are ready.
  return trial->SetSubEventMode(1) != 0 ? 0 : m.in->Wait();
}

// 62: the statement screen.
int32_t Statements(const Mode& m) {
  TrialController* trial = NeedTrial(m);
  TrialHud* hud = trial != nullptr ? NeedHud(m) : nullptr;
  if (hud == nullptr) return 0;
  m.Range();
  const int32_t count = WrdScanStatements(*m.in, m.in->choice_block_end, m.manager);
  if (count < 0) return m.Fail("has a block without \"ChkEnd\" within 200 entries before the code ends");
  const WrdInterpreter::BlockScanLists& lists = m.in->block_scan;
  hud->ShowStatements(count, lists.positions, lists.entry_texts, lists.first_names, lists.second_names,
                      lists.voice_cues);
  trial->request = 22;
  m.Hold();
  return 0;
}

}  // namespace

int32_t WrdPonder(int32_t value) {
  if (SaveSkills::IsSkillEquipped("PONDER") == 0) return value;
  const DataTableRow row = SkillTable::FindRow("PONDER");
  if (!row.IsValid()) return value;
  // The delta is table data: the product may leave 32 bits.
  const int64_t stretched = int64_t{value} * SkillTable::GetDelta(row) / 100;
  return static_cast<int32_t>(std::clamp<int64_t>(stretched, INT32_MIN, INT32_MAX));
}

bool WrdRunTrialMode(WrdInterpreter* in, WrdScriptManager* manager, const WrdModeArgs& args, int32_t* result) {
  if (in == nullptr || manager == nullptr || manager->GetWorkingState() == nullptr || result == nullptr) return false;
  const Mode m{in, manager, manager->GetWorkingState(), args};
  switch (args.mode) {
    case 10:
    case 14:
      *result = Question(m);
      return true;
    case 11:
      *result = DebatePreparation(m);
      return true;
    case 12:
      *result = TimedQuestion(m);
      return true;
    case 13:
      *result = Spot(m);
      return true;
    case 16:
    case 19:
    case 22:
    case 25:
    case 54:
      *result = DebateStart(m);
      return true;
    case 17:
    case 20:
    case 23:
    case 26:
    case 45:
    case 55:
      *result = DebateData(m);
      return true;
    case 18:
    case 21:
    case 24:
    case 27:
    case 46:
    case 56:
      *result = DebateStatements(m);
      return true;
    case 28:
    case 29:
    case 30:
    case 31:
    case 32:
    case 33:
    case 35:
      *result = Phase(m);
      return true;
    case 38:
      *result = FourTexts(m);
      return true;
    case 34:
      // Outside the trial the mode only records itself.
      if (m.state->GetWork(WrdScriptManager::kWorkMode) != 2) return false;
      *result = SaveAndEnd(m);
      return true;
    case 39:
      // Outside the trial the mode only records itself, as it always did.
      if (m.state->GetWork(WrdScriptManager::kWorkMode) != 2) return false;
      *result = Retry(m);
      return true;
    case 44:
      *result = StatementLoop(m);
      return true;
    case 48:
      if (TrialHud* hud = NeedHud(m); hud != nullptr) {
        hud->StartEffect();
        m.External();
      }
      *result = 0;
      return true;
    case 61:
      if (TrialController* trial = NeedTrial(m); trial != nullptr) {
        trial->request = 3;
        m.Hold();
      }
      *result = 0;
      return true;
    case 62:
      *result = Statements(m);
      return true;
    default:
      return false;
  }
}
