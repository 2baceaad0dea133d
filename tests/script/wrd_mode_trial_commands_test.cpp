// The class trial's modes of MOD on a trial scene: small assembled scripts
// and what each leaves in the script state, the trial controller and the
// trial HUD; the waits on the debate data and the statement loop; the
// debate parser's statement records; the climax and statement scans with
// their limits and backlog lines; spot selection's end and restart; the
// "PONDER" factor; a trial mode outside the trial; every trial mode run
// through the story step to the script's end (the trial and its HUD
// releasing the story); and FLG's trial names.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "save/backlog.h"
#include "save/save_gauges.h"
#include "save/save_skills.h"
#include "script/wrd_command_support.h"
#include "script/wrd_mode_commands.h"
#include "script_vm/wrd_opcodes.h"
#include "support/log_capture.h"
#include "tables/resident_table_builder.h"
#include "tables/trial_tables.h"
#include "trial/trial_controller.h"
#include "trial_hud/debate_prep_screen.h"
#include "trial_hud/trial_conversation_window.h"
#include "trial_hud/trial_hud.h"
#include "trial/saiban_manager.h"
#include "trial/saiban_person_select.h"
#include "trial/spot_select.h"
#include "wrd_story_lines_fixture.h"

namespace {

using q7test::WrdStoryLinesTest;

class WrdModeTrialTest : public WrdStoryLinesTest {
 protected:
  void SetUp() override {
    WrdStoryLinesTest::SetUp();
    BindLabels(kWrdLabelMode,
               "modQuestion\tMOD\t10\nmodDebatePrep\tMOD\t11\nmodTimed\tMOD\t12\nmodSpot\tMOD\t13\n"
               "modQuestionQuiet\tMOD\t14\nmodNonstop\tMOD\t16\nmodNonstopData\tMOD\t17\nmodNonstopLines\tMOD\t18\n"
               "modRebuttal\tMOD\t19\nmodRebuttalData\tMOD\t20\nmodRebuttalLines\tMOD\t21\nmodScrum\tMOD\t22\n"
               "modScrumData\tMOD\t23\nmodScrumLines\tMOD\t24\nmodPanic\tMOD\t25\nmodPanicData\tMOD\t26\n"
               "modPanicLines\tMOD\t27\nmodPhaseA\tMOD\t28\nmodPhaseB\tMOD\t29\nmodPhaseC\tMOD\t30\n"
               "modPhaseD\tMOD\t31\nmodClimax\tMOD\t32\nmodPhaseE\tMOD\t33\nmodClosing\tMOD\t35\n"
               "modFourTexts\tMOD\t38\nmodLoop\tMOD\t44\nmodWaveData\tMOD\t45\nmodWaveLines\tMOD\t46\n"
               "modEffect\tMOD\t48\nmodEcho\tMOD\t54\nmodEchoData\tMOD\t55\nmodEchoLines\tMOD\t56\n"
               "modRecess\tMOD\t61\nmodStatements\tMOD\t62\nmodTansaku\tMOD\t2\n"
               "modSaveAndEnd\tMOD\t34\n");
    BindLabels(kWrdLabelParam,
               "SpotEnd\tPRM\t0\nSpotRestart\tPRM\t0\nnon\tPRM\t0\nHelpOwnDebate\tPRM\t0\nphaseOrchard\tPRM\t4\n");
    BindLabels(kWrdLabelFlag,
               "flgPicked\tFLG\t20\nflgWrong\tFLG\t21\nflgDone\tFLG\t22\nflgTrialStatus\tFLG\t23\n"
               "flgTrialStatusAll\tFLG\t24\nflgRingModel\tFLG\t145\nflgTexWindow\tFLG\t129\n");
    BindLabels(kWrdLabelCommand, "on\tCMD\t1\noff\tCMD\t0\n");
    SaibanManager::Create();
    Start(0);
  }
  void TearDown() override {
    SaibanManager::Destroy();
    WrdStoryLinesTest::TearDown();
  }

  // The story step from the script's start until the run ends, loading idle:
  // the steps it took, -1 when it had not ended after `limit`. `log` gets the
  // warnings and errors written meanwhile.
  // The step with nothing to load and no resident package to switch.
  void IdleLoading() {
    manager_->Story().step_started = 1;
    manager_->Loader().load_state = 2;
    std::memset(manager_->Loader().wrd_data_state, 5, sizeof(manager_->Loader().wrd_data_state));
    manager_->Story().requested_mode_resident = manager_->Story().requested_chapter_resident = -1;
  }
  int32_t StepToEnd(std::string* log, int32_t limit = 100) {
    IdleLoading();
    int32_t steps = -1;
    *log = q7test::CaptureLog(KtLogLevel::kWarning, [&] {
      for (int32_t n = 1; n <= limit && steps < 0; ++n) {
        if (manager_->Step() == 0) steps = n;
      }
    });
    return steps;
  }
  static constexpr int kFlagPicked = 20, kFlagWrong = 21, kFlagDone = 22;

  // A run of record n in a trial scene, MOD going to the trial's modes.
  void Start(int32_t record) {
    Begin(record, 2);
    trial_ = manager_->GetTrialController();
    hud_ = manager_->GetTrialHud();
    ASSERT_NE(trial_, nullptr);
    ASSERT_NE(hud_, nullptr);
    // The trial manager's selections, which the game's links hand in with
    // the game's managers (the fixture lacks some).
    SaibanManager* court = SaibanManager::GetInstance();
    ASSERT_NE(court, nullptr);
    if (court->GetSpotSelect() != nullptr) trial_->SetSpotSelect(*court->GetSpotSelect());
    if (court->GetPersonSelect() != nullptr) trial_->SetPersonSelect(*court->GetPersonSelect());
  }

  // "PONDER" in the skill table with its delta, equipped or not.
  void Ponder(int32_t delta, bool equipped) {
    const TableClassInfo& info = SkillTable::kInfo;
    q7test::ResidentTableBuilder builder(info);
    builder.Type(ColumnOf(info, 2), "u16").Type(ColumnOf(info, 10), "s16");
    builder.Row(
        {{info.label_column, {"PONDER"}}, {ColumnOf(info, 2), {"3"}}, {ColumnOf(info, 10), {std::to_string(delta)}}});
    KeepAndLoad(SkillTable::Get(resident_), builder.Build());
    SaveSkills::SetSkillEquipped("PONDER", equipped ? 1 : 0);
  }

  std::u16string Text(const char16_t* text) const { return text != nullptr ? text : u"(none)"; }

  TrialController* trial_ = nullptr;
  TrialHud* hud_ = nullptr;
};

// The texts the blocks below show.
constexpr const char* kTexts = "1\tWho left the lantern lit?\n2\tThe ferryman\n3\tThe clerk\n4\tNobody\n5\tThe tide\n";

TEST_F(WrdModeTrialTest, EachModeHandsItsWorkToTheTrial) {
  struct Case {
    const char* name;
    std::string script;
    std::function<void()> check;
    int32_t hold = 1, external = 0;
  };
  const std::string block = "Chk ChkQuestion\nLOC 1\nChk Choice1\nLOC 2\nChk Choice2\nLOC 3\nChk ChkEnd\n";
  const Case cases[] = {
      {"10: a question with its record and text", "MOD modQuestion 3 4 10\n" + block,
       [this] {
         EXPECT_EQ(trial_->mode, 5);
         EXPECT_EQ(trial_->request, 8);
         const TrialController::Question& q = trial_->question;
         EXPECT_EQ(std::vector<int32_t>({q.flag, q.first, q.second, q.time}), std::vector<int32_t>({1, 3, 4, 10}));
         EXPECT_EQ(Text(trial_->question_text), u"Who left the lantern lit?");
         EXPECT_EQ(interpreter_->choice_block_start, 0);
         EXPECT_EQ(interpreter_->choice_block_end, 10);
       }},
      {"14: the quiet question, without a question branch",
       "MOD modQuestionQuiet 1 2 30\nChk Choice1\nLOC 2\nChk ChkEnd\n",
       [this] {
         EXPECT_EQ(trial_->question.flag, 0);
         EXPECT_EQ(trial_->question.time, 30);
         EXPECT_EQ(trial_->question_text, nullptr);
       }},
      {"11: the debate preparation", "MOD modDebatePrep 6 0 0\n",
       [this] {
         EXPECT_EQ(trial_->request, 17);
         EXPECT_TRUE(state_->GetFlag(8));
         ASSERT_NE(manager_->GetDebatePrep(), nullptr);
         EXPECT_EQ(manager_->GetDebatePrep()->GetRebriefing(), 6);
       },
       0, 1},
      {"12: a timed question aimed at a seat", "MOD modTimed 5 3 15\n" + block,
       [this] {
         EXPECT_EQ(hud_->GetTimedQuestion().time, 300);
         EXPECT_EQ(Text(hud_->GetTimedQuestion().question), u"Who left the lantern lit?");
         EXPECT_EQ(trial_->request, 19);
         EXPECT_EQ(state_->seat_camera_seat[0], 3);
         EXPECT_EQ(state_->seat_camera_speaker[0], 15);
         EXPECT_EQ(manager_->Story().jump_marker, 1);
         // The courtroom camera of view 0 aims at character p3 on seat p2 in one frame, without a blend.
         const SaibanCamera::Target& aim = SaibanManager::GetInstance()->GetCamera(0)->GetTarget();
         EXPECT_EQ(std::vector<int32_t>({aim.chara, aim.seat, aim.frames, aim.blend}),
                   std::vector<int32_t>({15, 3, 1, 0}));
       }},
      {"12: no time limit and no seat", "MOD modTimed 0 -1 15\n" + block,
       [this] {
         EXPECT_EQ(hud_->GetTimedQuestion().started, 1);
         EXPECT_EQ(hud_->GetTimedQuestion().time, 0);
         EXPECT_EQ(state_->seat_camera_seat[0], -1);
         EXPECT_EQ(state_->seat_camera_speaker[0], -1);
       }},
      {"13: spot selection", "MOD modSpot 2 45 0\n" + block,
       [this] {
         EXPECT_EQ(trial_->mode, 5);
         EXPECT_EQ(trial_->spot.first, 2);
         EXPECT_EQ(trial_->spot.value, 45);
         EXPECT_EQ(Text(trial_->question_text), u"Who left the lantern lit?");
         EXPECT_EQ(trial_->request, 7);
       }},
      {"16: a nonstop debate, the default help", "MOD modNonstop 0 0 non\n" + block,
       [this] {
         EXPECT_EQ(trial_->request, 1);
         EXPECT_EQ(trial_->debate_state, 1);
         EXPECT_STREQ(state_->help_id, "HelpNonStopGironall");
       }},
      {"16: its own help", "MOD modNonstop 0 0 HelpOwnDebate\n" + block,
       [this] { EXPECT_STREQ(state_->help_id, "HelpOwnDebate"); }},
      {"19: a rebuttal", "MOD modRebuttal 0 0 0\n" + block,
       [this] {
         EXPECT_EQ(trial_->request, 2);
         EXPECT_STREQ(state_->help_id, "HelpHanronShowdown");
       }},
      {"22: a scrum with its two sides",
       "MOD modScrum 0 0 0\nChk 0\nLOC 2\nChk 0\nLOC 3\nChk 1\nLOC 4\nChk 0\nLOC 5\nChk ChkEnd\n",
       [this] {
         EXPECT_EQ(trial_->request, 4);
         EXPECT_EQ(Text(trial_->GetScrumText(0)), u"The clerk") << "the last 0 before the first 1";
         EXPECT_EQ(Text(trial_->GetScrumText(1)), u"Nobody");
         EXPECT_STREQ(state_->help_id, "HelpGironScram");
       }},
      {"22: a scrum without sides", "MOD modScrum 0 0 0\nChk ChkEnd\n",
       [this] {
         EXPECT_EQ(trial_->GetScrumText(0), nullptr);
         EXPECT_EQ(trial_->GetScrumText(1), nullptr);
       }},
      {"25: a panic debate, the default help", "MOD modPanic 0 0 non\n" + block,
       [this] {
         EXPECT_EQ(trial_->request, 5);
         EXPECT_STREQ(state_->help_id, "HelpPanicGironall");
       }},
      {"54", "MOD modEcho 0 0 0\n" + block,
       [this] {
         EXPECT_EQ(trial_->request, 6);
         EXPECT_STREQ(state_->help_id, "HelpKokoVekto");
       }},
      {"29: a phase with its name and step", "MOD modPhaseB phaseOrchard 0 0\n",
       [this] {
         EXPECT_EQ(trial_->request, 10);
         EXPECT_STREQ(trial_->GetName(), "phaseOrchard");
         EXPECT_EQ(state_->GetWork(7), 1);
       }},
      {"33", "MOD modPhaseE phaseOrchard 0 0\n",
       [this] {
         EXPECT_EQ(trial_->request, 21);
         EXPECT_EQ(state_->GetWork(7), 0);
       }},
      {"35: the closing asks for its request", "MOD modClosing phaseOrchard 0 0\n",
       [this] {
         EXPECT_EQ(trial_->request, 20);
         EXPECT_EQ(trial_->phase, 1);
       }},
      {"35: the closing sets its phase", "MOD modClosing phaseOrchard 2 0\n",
       [this] {
         EXPECT_EQ(trial_->phase, 88);
         EXPECT_EQ(trial_->request, 0);
       }},
      {"35: another value does nothing but hold", "MOD modClosing phaseOrchard 6 0\n",
       [this] {
         EXPECT_EQ(trial_->phase, 1);
         EXPECT_EQ(trial_->request, 0);
       }},
      {"38: two answers and two empty texts", "MOD modFourTexts 0 0 0\nChk A\nLOC 2\nChk B\nLOC 3\nChk ChkEnd\nLOC 4\n",
       [this] {
         EXPECT_EQ(hud_->GetFourTextsShown(), 1);
         EXPECT_EQ(Text(hud_->GetFourText(0)), u"The ferryman");
         EXPECT_EQ(Text(hud_->GetFourText(1)), u"The clerk");
         EXPECT_EQ(Text(hud_->GetFourText(2)), u"");
         EXPECT_EQ(Text(hud_->GetFourText(3)), u"");
       },
       0, 1},
      {"48", "MOD modEffect 0 0 0\n", [this] { EXPECT_EQ(hud_->GetEffectsStarted(), 1); }, 0, 1},
      {"61", "MOD modRecess 0 0 0\n", [this] { EXPECT_EQ(trial_->request, 3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(0);
    trial_->phase = 1;
    // The courtroom camera already on seat 3, where a blend would be kept.
    SaibanManager::GetInstance()->GetCamera(0)->SetTarget(-1, 3, 1, 0, 1, 15.0f, 1);
    Load(c.script, kTexts);
    EXPECT_EQ(Run(), 10) << Error();
    ASSERT_FALSE(interpreter_->HasError()) << Error();
    EXPECT_EQ(state_->interpreter_hold, c.hold);
    EXPECT_EQ(state_->external_wait, c.external);
    c.check();
  }
}

TEST_F(WrdModeTrialTest, DebateDataIsWaitedForUntilItHasLoaded) {
  struct Case {
    const char* script;
    int32_t kind;  // -1: nothing asked
    std::vector<int32_t> values;
    const char* file;
  };
  const Case cases[] = {
      {"MOD modNonstopData 3 2 1\n", 0, {3, 2, 1}, "nonstop_03_02.dat"},
      {"MOD modRebuttalData 3 4 2\n", 2, {3, 4, 2}, "hanron_03_04.dat"},
      {"MOD modScrumData 5 1 9\n", 4, {5, 1, 9}, "scrum_05_01.dat"},
      {"MOD modPanicData 2 7 1\n", 1, {2, 7, 1}, "panic_02_07.dat"},
      {"MOD modWaveData 6 1 3\n", 6, {6, 1, 3}, "nico_06_01.dat"},
      {"MOD modEchoData 4 2 8\n", 3, {4, 2, 4}, "kokovekto_04_02.dat"},
      {"MOD modPanicData 2 7 2\n", -1, {}, ""},  // another set's command: nothing, no wait
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Start(0);
    Load(c.script);
    if (c.kind >= 0) {
      EXPECT_EQ(Run(), 0) << "loading: the command waits";
      EXPECT_EQ(Run(), 10) << Error();
      const TrialController::DebateLoad& load = trial_->GetDebateLoad();
      EXPECT_EQ(load.kind, c.kind);
      EXPECT_EQ(std::vector<int32_t>(load.values, load.values + 3), c.values);
      EXPECT_EQ(load.flag, 1);
      EXPECT_STREQ(load.file, c.file);
    } else {
      EXPECT_EQ(Run(), 10);
      EXPECT_EQ(trial_->GetDebateLoad().kind, -1);
    }
    EXPECT_EQ(state_->interpreter_hold, 0);
  }
  // Mode 45 also waits while the debate still gets ready.
  Start(0);
  Load("MOD modWaveData 6 1 3\n");
  trial_->debate_state = 5;
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Run(), 0) << "loaded, the debate state still 5";
  trial_->debate_state = 1;
  EXPECT_EQ(Run(), 10);
  // Data that can never load ends the story instead of waiting for ever.
  Start(0);
  Load("MOD modNonstopData -1 2 1\n");
  Run();
  EXPECT_NE(Error().find("MOD: mode 17 asks for debate data that can never load"), std::string::npos) << Error();
}

TEST_F(WrdModeTrialTest, TheDebateSectionBecomesStatementRecords) {
  // 1001: tags, two fonts, two voices; 1002 a plain line; 1003 a line with spaces.
  const char* texts =
      "1\t<CLT=cltWEAK>A<CLT=cltNORMAL>B<CLT=size2.5>C<CLT=cltSTRONG>D\n2\tkeep <CLT=cltMIND>as is\n"
      "3\ttwo words\n";
  Load(
      "MOD modNonstopLines 0 0 0\nChk 1001\nFON 4 7\nVOI v_first 0\nVOI v_second 0\nVOI v_third 0\nLOC 1\n"
      "Chk 1002\nCHN Veska\nLOG\nLOC 2\nChk 1003\nFON 4 9\nLOC 3\nChk ChkEnd\n",
      texts);
  TrialDebateEntries* entries = trial_->GetDebateEntries(0);
  entries->count = 3;
  entries->key[0] = 1003;
  entries->key[1] = TrialDebateEntries::kUnusedKey;
  entries->key[2] = 1001;
  entries->space_mark[0] = 1;
  EXPECT_EQ(Run(), 10) << Error();
  const TrialStatementTable* table = trial_->GetStatementTable(0, 0);
  ASSERT_EQ(table->count, 3);
  const TrialStatement& first = table->statements[0];
  EXPECT_EQ(first.key, 1001);
  EXPECT_EQ(std::u16string(first.text), u"ABCD");
  EXPECT_EQ(std::vector<int>(first.colour, first.colour + 4), (std::vector<int>{28, 24, 24, 25}));
  EXPECT_EQ(std::vector<int>(first.colour_copy, first.colour_copy + 4), (std::vector<int>{28, 24, 24, 25}));
  EXPECT_EQ(std::vector<int>(first.font_slot, first.font_slot + 4), (std::vector<int>{3, 2, 2, 2}))
      << "the marked character takes the second font (7, list place 2)";
  EXPECT_EQ(std::vector<float>(first.size, first.size + 4), (std::vector<float>{1.0f, 1.0f, 2.5f, 2.5f}));
  EXPECT_STREQ(first.voice[0], "v_first");
  EXPECT_STREQ(first.voice[1], "v_third") << "the second slot takes every later voice";
  EXPECT_EQ(std::u16string(first.raw_text).substr(0, 13), u"<CLT=cltWEAK>");
  const TrialStatement& plain = table->statements[1];
  EXPECT_EQ(plain.plain_line, 1);
  EXPECT_EQ(std::u16string(plain.text), u"");
  EXPECT_EQ(std::u16string(plain.raw_text), u"keep <CLT=cltMIND>as is");
  EXPECT_EQ(table->statements[2].plain_line, 0) << "a plain mark covers one line";
  EXPECT_EQ(std::vector<int32_t>(trial_->font_list, trial_->font_list + 3), (std::vector<int32_t>{1, 4, 7}))
      << "the list holds two fonts besides the first";
  EXPECT_EQ(interpreter_->font_pair[1], 9);
  // The entries are bound to statement indexes, their keys kept; the marked
  // one has its spaces narrowed. Parsed again (a retried debate, whose data
  // is not loaded anew), the section binds the same way and narrows once.
  for (int32_t parse = 0; parse < 2; ++parse) {
    SCOPED_TRACE(parse);
    if (parse == 1) {
      Pc() = 0;
      EXPECT_EQ(Run(), 10) << Error();
    }
    EXPECT_EQ(std::vector<int>(entries->index, entries->index + 4),
              (std::vector<int>{2, TrialDebateEntries::kUnusedKey, 0, TrialDebateEntries::kUnusedKey}));
    EXPECT_EQ(std::vector<int>(entries->key, entries->key + 3),
              (std::vector<int>{1003, TrialDebateEntries::kUnusedKey, 1001}));
    EXPECT_FLOAT_EQ(table->statements[2].size[3], 0.2f);
    EXPECT_FLOAT_EQ(table->statements[2].size[2], 1.0f);
  }

  // The wave debate starts its lines in its own colour; the panic debate's
  // sets have a table each; broken sections end the story with an error.
  Start(0);
  Load("MOD modWaveLines 0 0 0\nChk 5\nLOC 3\nChk ChkEnd\n", texts);
  Run();
  EXPECT_EQ(trial_->GetStatementTable(6, 0)->statements[0].colour[0], 51);
  // The panic debate's sets share its entries: each set's section binds them.
  Start(0);
  Load("MOD modPanicLines 0 0 1\nChk 5\nLOC 3\nChk ChkEnd\nMOD modPanicLines 0 0 2\nChk 7\nChk 5\nLOC 3\nChk ChkEnd\n",
       texts);
  TrialDebateEntries* panic = trial_->GetDebateEntries(1);
  panic->count = 1;
  panic->key[0] = 5;
  EXPECT_EQ(Run(), 10) << Error();
  EXPECT_EQ(panic->index[0], 0);
  EXPECT_EQ(trial_->GetStatementTable(1, 1)->count, 0);
  Pc() = 22;
  EXPECT_EQ(Run(), 32) << Error();
  EXPECT_EQ(panic->index[0], 1) << "bound from the key, not from the first set's index";
  EXPECT_EQ(panic->key[0], 5);
  EXPECT_EQ(trial_->GetStatementTable(1, 1)->count, 2);
  EXPECT_EQ(trial_->GetStatementTable(1, 0)->count, 1);
  struct Broken {
    const char* script;
    const char* error;
  };
  for (const Broken& b :
       {Broken{"MOD modNonstopLines 0 0 0\nChk 5\nLOC 3\n", "has no \"ChkEnd\""},
        Broken{"MOD modPanicLines 0 0 0\nChk ChkEnd\n", "no statement table for debate kind 1, set -1"},
        Broken{"MOD modNonstopLines 0 0 0\nChk 5\nChk ChkEnd\n", "asks for statement 1003"}}) {
    SCOPED_TRACE(b.script);
    Start(0);
    trial_->GetDebateEntries(0)->count = 1;
    trial_->GetDebateEntries(0)->key[0] = 1003;
    Load(b.script, texts);
    Run();
    EXPECT_NE(Error().find(b.error), std::string::npos) << Error();
  }
  std::string many = "MOD modScrumLines 0 0 0\n";
  for (int i = 0; i <= TrialStatementTable::kCapacity; ++i) many += "Chk " + std::to_string(i) + "\n";
  Start(0);
  Load(many + "Chk ChkEnd\n");
  Run();
  EXPECT_NE(Error().find("more than 64 statements"), std::string::npos) << Error();
}

TEST_F(WrdModeTrialTest, TheClimaxScanTakesTheNumberedLinesWithinItsLimits) {
  Load(
      "MOD modClimax phaseOrchard 0 0\nChk ChkTimeOut\nLOC 5\nChk 999\nLOC 2\nChk 1000\nLOC 2\nChk 1500\nLOG\n"
      "Chk 2999\nLOC 3\nChk 3000\nLOC 4\nChk ChkHeartZero\nLOC 5\nChk ChkEnd\n",
      kTexts);
  EXPECT_EQ(Run(), 10) << Error();
  EXPECT_EQ(interpreter_->block_scan.count, 2);
  const char* const* labels = trial_->GetClimaxLabels();
  const char16_t* const* texts = trial_->GetClimaxTexts();
  ASSERT_NE(labels, nullptr);
  EXPECT_STREQ(labels[0], "1000");
  EXPECT_STREQ(labels[1], "2999");
  EXPECT_EQ(labels[2], nullptr);
  EXPECT_EQ(Text(texts[0]), u"The ferryman");
  EXPECT_EQ(Text(texts[1]), u"The clerk");
  EXPECT_EQ(trial_->request, 14);
  EXPECT_STREQ(state_->help_id, "HelpClimaxSuiri");
  EXPECT_EQ(state_->interpreter_hold, 1);

  std::string full = "MOD modClimax phaseOrchard 0 0\n";
  for (int i = 0; i < 201; ++i) full += "Chk " + std::to_string(1000 + i) + "\nLOC 1\n";
  for (const std::string& script :
       {full + "Chk ChkEnd\n", std::string("MOD modClimax phaseOrchard 0 0\nChk 1001\nLOC 1\n")}) {
    Start(0);
    Load(script, kTexts);
    Run();
    EXPECT_NE(Error().find("MOD: mode 32 has a block without \"ChkEnd\" within 200 entries"), std::string::npos)
        << Error();
    EXPECT_EQ(trial_->GetClimaxLabels(), nullptr);
  }
}

TEST_F(WrdModeTrialTest, TheStatementScanFillsTheScreenAndTheBacklog) {
  const char* script =
      "MOD modStatements 0 0 0\nChk s1\nPOS Veska Harbour 120 -40.5 0\nCHN Veska\nVOI v_s1 0\nLOC 2\n"
      "Chk s2\nPOS Talvi Dorm 8 9 0\nCHN Talvi\nLOC 3\nChk ChkEnd\nLOC 4\n";
  for (int32_t record : {0, 1, 2}) {
    SCOPED_TRACE(record);
    Start(record);
    // An earlier block's entries must not come back.
    interpreter_->block_scan.entry_texts[5] = u"stale";
    Load(script, kTexts);
    const int32_t before[2] = {GetBacklogCount(0), GetBacklogCount(1)};
    EXPECT_EQ(Run(), 10) << Error();
    const TrialHud::Statements& shown = hud_->GetStatements();
    ASSERT_EQ(shown.count, 2);
    EXPECT_STREQ(shown.first_names[0], "Veska");
    EXPECT_STREQ(shown.second_names[1], "Dorm");
    EXPECT_FLOAT_EQ(shown.positions[0][0], 120.0f);
    EXPECT_FLOAT_EQ(shown.positions[0][1], -40.5f);
    EXPECT_EQ(Text(shown.texts[0]), u"The ferryman");
    EXPECT_EQ(Text(shown.texts[1]), u"The clerk");
    EXPECT_STREQ(shown.voices[0], "v_s1");
    EXPECT_EQ(shown.voices[1], nullptr);
    EXPECT_EQ(shown.texts[5], nullptr);
    EXPECT_EQ(trial_->request, 22);
    EXPECT_EQ(state_->interpreter_hold, 1);
    EXPECT_EQ(state_->name_plate[WrdScriptState::kPlateSpeaker], 0) << "the last CHN of the block";
    // Two lines in the backlog of the run's story line; none for a temporary run.
    for (int32_t line = 0; line < 2; ++line) {
      EXPECT_EQ(GetBacklogCount(line) - before[line], line == record ? 2 : 0);
    }
    if (record < 2) {
      const int32_t last = GetBacklogCount(record) - 1;
      EXPECT_STREQ(GetBacklogSpeakerLabel(record, last - 1), "char015");
      EXPECT_STREQ(GetBacklogSpeakerLabel(record, last), "char000");
      char voice[64] = {};
      GetBacklogVoice(record, voice, sizeof(voice), last - 1);
      EXPECT_STREQ(voice, "v_s1");
      EXPECT_EQ(GetBacklogPortrait(record, last - 1), 0);
    }
  }
  std::string full = "MOD modStatements 0 0 0\n";
  for (int i = 0; i < 201; ++i) full += "Chk s\n";
  for (const std::string& broken : {full + "Chk ChkEnd\n", std::string("MOD modStatements 0 0 0\nChk s1\nLOC 2\n")}) {
    Start(0);
    Load(broken, kTexts);
    Run();
    EXPECT_NE(Error().find("MOD: mode 62 has a block without \"ChkEnd\""), std::string::npos) << Error();
    EXPECT_EQ(hud_->GetStatements().shown, 0);
  }
}

TEST_F(WrdModeTrialTest, SpotSelectionEndsAndRestartsAfterItsOpeningCommand) {
  // The opening command at 4 (block end 14); a branch at 22 restarts the selection.
  Load("LOG\nLOG\nMOD modSpot 1 30 0\nChk 1\nLOC 2\nMOD modSpot SpotRestart 0 0\nChk ChkEnd\nMOD modSpot SpotEnd 0 0\n",
       kTexts);
  Pc() = 4;
  EXPECT_EQ(Run(), 14) << Error();
  EXPECT_EQ(trial_->request, 7);
  state_->interpreter_hold = 0;
  trial_->request = 0;
  Pc() = 18;  // the branch
  EXPECT_EQ(Run(), 14) << "the branch restarts: right after the opening command";
  EXPECT_EQ(trial_->phase, 58);
  EXPECT_EQ(state_->interpreter_hold, 1);
  EXPECT_EQ(trial_->request, 0);
  // The end: only the phase word, and the mode record.
  state_->interpreter_hold = 0;
  state_->mode_record[0] = 1;
  Pc() = 36;
  trial_->mode = 3;
  EXPECT_EQ(Run(), 46);
  EXPECT_EQ(trial_->phase, 59);
  EXPECT_EQ(trial_->mode, 3);
  EXPECT_EQ(state_->interpreter_hold, 0);
  EXPECT_EQ(std::vector<int16_t>(state_->mode_record, state_->mode_record + 4), (std::vector<int16_t>{13, 0, 0, 0}));

  // A restart with no spot selection to go back to ends the story: after a
  // continued game or a reset (no block), or in another mode's block.
  struct Broken {
    const char* name;
    std::function<void()> before;
  };
  const Broken broken[] = {
      {"no block", [this] { interpreter_->Reset(); }},
      {"a question's block",
       [this] {
         Load("LOG\nLOG\nMOD modQuestion 1 30 0\nChk 1\nLOC 2\nMOD modSpot SpotRestart 0 0\nChk ChkEnd\n", kTexts);
         Pc() = 4;
         Run();
       }},
  };
  for (const Broken& b : broken) {
    SCOPED_TRACE(b.name);
    Start(0);
    Load("LOG\nLOG\nMOD modSpot 1 30 0\nChk 1\nLOC 2\nMOD modSpot SpotRestart 0 0\nChk ChkEnd\n", kTexts);
    b.before();
    state_->interpreter_hold = 0;
    Pc() = 18;
    Run();
    EXPECT_NE(Error().find("MOD: mode 13 \"SpotRestart\" has no spot selection to go back to"), std::string::npos)
        << Error();
    EXPECT_EQ(state_->interpreter_hold, 0);
    EXPECT_NE(trial_->phase, 58);
  }
}

TEST_F(WrdModeTrialTest, ThePonderSkillStretchesTimesAndValues) {
  struct Case {
    bool equipped;
    int32_t timed, question, spot;
  };
  for (const Case& c : {Case{true, 900, 15, 45}, Case{false, 600, 10, 30}}) {
    SCOPED_TRACE(c.equipped);
    Ponder(150, c.equipped);
    EXPECT_EQ(WrdPonder(7), c.equipped ? 10 : 7) << "the fraction is dropped";
    Start(0);
    Load("MOD modTimed 10 -1 0\nChk ChkEnd\n");
    Run();
    EXPECT_EQ(hud_->GetTimedQuestion().time, c.timed);
    Load("MOD modQuestion 0 0 10\nChk ChkEnd\nMOD modSpot 0 30 0\nChk ChkEnd\n");
    Run();
    EXPECT_EQ(trial_->question.time, c.question);
    Pc() = 14;
    Run();
    EXPECT_EQ(trial_->spot.value, c.spot);
  }
  // The delta is table data: the product is taken in 64 bits, the result
  // held at the 32-bit limits.
  Ponder(32767, true);
  Start(0);
  Load("MOD modTimed 32767 -1 0\nChk ChkEnd\n");
  Run();
  EXPECT_EQ(hud_->GetTimedQuestion().time, 644205773) << "32767 s x 60 x 327.67";
  EXPECT_EQ(WrdPonder(100000000), INT32_MAX);
  EXPECT_EQ(WrdPonder(-100000000), INT32_MIN);
}

TEST_F(WrdModeTrialTest, TheStatementLoopWaitsUntilTheTrialTakesIt) {
  Load("MOD modLoop 4 2 9\n");
  EXPECT_EQ(Run(), 0) << "the debate is not ready: the request waits";
  EXPECT_EQ(trial_->debate_state, 1);
  EXPECT_EQ(std::vector<int32_t>(state_->statement_loop, state_->statement_loop + 3),
            (std::vector<int32_t>{4, 2, 9}));
  EXPECT_EQ(std::vector<int32_t>(trial_->statement_loop, trial_->statement_loop + 3), (std::vector<int32_t>{4, 2, 9}));
  trial_->debate_state = 4;
  EXPECT_EQ(Run(), 10);
  EXPECT_EQ(trial_->phase, 1);
}

TEST_F(WrdModeTrialTest, ATrialModeOutsideTheTrialEndsTheStory) {
  Begin(0, 1);
  for (const char* script : {"MOD modQuestion 0 0 0\nChk ChkEnd\n", "MOD modEffect 0 0 0\n", "MOD modLoop 1 2 3\n"}) {
    SCOPED_TRACE(script);
    Load(script);
    Run();
    EXPECT_NE(Error().find("needs the class trial's"), std::string::npos) << Error();
    EXPECT_EQ(state_->interpreter_hold, 0);
    interpreter_->ClearError();
  }
  // Other modes are not the trial's.
  int32_t result = 7;
  WrdModeArgs args;
  for (int32_t mode : {0, 1, 2, 15, 34, 60, 63, 74}) {
    args.mode = mode;
    EXPECT_FALSE(WrdRunTrialMode(interpreter_, manager_, args, &result)) << mode;
  }
  EXPECT_EQ(result, 7);
}

// A phase of the trial, then a person selection, through the story step.
// The trial takes each request on its frame and ends the phase's work a
// frame later; the selection holds the story while it runs (the courtroom
// steps it; here nobody does, so it never answers).
TEST_F(WrdModeTrialTest, APhaseEndsAndAPersonSelectionHoldsTheStoryWhileItRuns) {
  Load(
      "MOD modPhaseA phaseOrchard 0 0\nMOD modQuestion 3 4 10\nChk ChkQuestion\nLOC 1\nChk 3\nLOC 2\n"
      "FLG on flgPicked\nChk 4\nLOC 3\nFLG on flgWrong\nChk ChkEnd\nFLG on flgDone\nEND\n",
      kTexts);
  IdleLoading();
  struct Frame {
    int32_t pc, hold, request, phase;
  };
  const Frame frames[] = {
      {10, 1, 0, 9},   // mode 28 holds; the trial has taken request 9 as its phase
      {10, 0, 0, 9},   // its work ended: the hold released
      {20, 1, 0, 61},  // the question holds; request 8 taken, the selection started
      {20, 1, 0, 61},  // still choosing
      {20, 1, 0, 61},
  };
  for (const Frame& f : frames) {
    SCOPED_TRACE(&f - frames);
    ASSERT_EQ(manager_->Step(), 1);
    EXPECT_EQ(Pc(), f.pc);
    EXPECT_EQ(state_->interpreter_hold, f.hold);
    EXPECT_EQ(trial_->request, f.request);
    EXPECT_EQ(trial_->phase, f.phase);
  }
  EXPECT_STREQ(trial_->GetName(), "phaseOrchard");
  const SaibanPersonSelect* select = SaibanManager::GetInstance()->GetPersonSelect();
  ASSERT_NE(select, nullptr);
  EXPECT_EQ(select->IsRunning(), 1);
  EXPECT_FALSE(state_->GetFlag(kFlagPicked));
  EXPECT_FALSE(state_->GetFlag(kFlagWrong));
}

// The debate preparation holds the story until the player says yes to begin
// (none here: the briefing never gets past its loads and menu).
TEST_F(WrdModeTrialTest, TheDebatePreparationHoldsTheStoryUntilItsYes) {
  Start(0);
  Load("MOD modDebatePrep 0 0 0\nFLG on flgDone\nEND\n", kTexts);
  std::string log;
  EXPECT_EQ(StepToEnd(&log, 60), -1) << "held until the yes";
  EXPECT_FALSE(state_->GetFlag(kFlagDone));
  EXPECT_EQ(state_->external_wait, 1);
  ASSERT_NE(manager_->GetDebatePrep(), nullptr);
  EXPECT_NE(manager_->GetDebatePrep()->Screen().GetState(), DebatePrepScreen::kIdle);
  EXPECT_EQ(manager_->GetDebatePrep()->IsStarted(), 0);
}

// Mode 34 in a trial opens the HUD's save-and-end window and holds the story
// on its external wait (here for good: its packages never load); outside a
// trial it only records itself.
TEST_F(WrdModeTrialTest, TheSaveAndEndWindowHoldsTheStoryInATrialOnly) {
  for (const int16_t mode : {2, 0}) {
    SCOPED_TRACE(mode);
    Start(0);
    state_->SetWork(WrdScriptManager::kWorkMode, mode);
    Load("MOD modSaveAndEnd 0 0 0\nFLG on flgDone\nEND\n", kTexts);
    std::string log;
    const int32_t steps = StepToEnd(&log, 30);
    if (mode == 2) {
      EXPECT_EQ(steps, -1) << "held while the window is open";
      EXPECT_EQ(state_->external_wait, 1);
      EXPECT_EQ(hud_->SaveAndEnd().GetStep(), SaveAndEndWindow::kLoading);
    } else {
      EXPECT_GT(steps, 0) << log;
      EXPECT_TRUE(state_->GetFlag(kFlagDone));
      EXPECT_EQ(state_->mode_record[0], 34);
    }
  }
}

// Every trial mode that holds the story is released by the trial or its HUD,
// and the story runs on to its end (the spot and person selections, which
// wait on the player, have their own tests with the trial controller).
TEST_F(WrdModeTrialTest, EveryTrialModeLetsTheStoryRunToItsEnd) {
  struct Case {
    const char* name;
    std::string script;
    bool picked = false;  // the script's branch set flgPicked
  };
  const Case cases[] = {
      {"12: the timed question runs its second out, and its branch jumps out of the block",
       "MOD modTimed 1 -1 0\nChk ChkQuestion\nLOC 1\nChk ChkTimeOut\nFLG on flgPicked\nJMP lab_Out\nChk ChkEnd\n"
       "label lab_Out\n",
       true},
      {"12: the time-out branch ends the mode itself",
       "MOD modTimed 1 -1 0\nChk ChkTimeOut\nFLG on flgPicked\nMOD modTimed modEnd 0 0\nJMP lab_Out\nChk ChkEnd\n"
       "label lab_Out\n",
       true},
      {"16-18: a nonstop debate's start, data and statements",
       "MOD modNonstop 0 0 non\nMOD modNonstopData 3 2 1\nMOD modNonstopLines 0 0 0\nChk 1001\nLOC 2\n"
       "Chk ChkEnd\n"},
      {"25-27: a panic debate", "MOD modPanic 0 0 non\nMOD modPanicData 2 7 1\nMOD modPanicLines 0 0 1\nChk 5\nChk ChkEnd\n"},
      {"28-31, 33: the phases",
       "MOD modPhaseA phaseOrchard 0 0\nMOD modPhaseB phaseOrchard 0 0\nMOD modPhaseC phaseOrchard 0 0\n"
       "MOD modPhaseD phaseOrchard 0 0\nMOD modPhaseE phaseOrchard 0 0\n"},
      {"32: the climax inference", "MOD modClimax phaseOrchard 0 0\nChk 1000\nLOC 2\nChk ChkTimeOut\nChk ChkEnd\n"},
      {"35: the closing's request and phases",
       "MOD modClosing phaseOrchard 0 0\nMOD modClosing phaseOrchard 2 0\nMOD modClosing phaseOrchard 9 0\n"},
      {"38: the four texts", "MOD modFourTexts 0 0 0\nChk A\nLOC 2\nChk B\nLOC 3\nChk ChkEnd\n"},
      {"44: the statement loop waits until the trial's debate is ready", "MOD modLoop 4 2 9\n"},
      {"48 and 61", "MOD modEffect 0 0 0\nMOD modRecess 0 0 0\n"},
      {"62: the statement screen", "MOD modStatements 0 0 0\nChk s1\nLOC 2\nChk ChkEnd\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(0);
    // A voice left: the timed question is not over before it begins.
    SaveData::SetVoice(100);
    Load(c.script + "FLG on flgDone\nEND\n", kTexts);
    std::string log;
    EXPECT_GT(StepToEnd(&log, 300), 0) << "held for good";
    EXPECT_EQ(state_->scene_kind, 6);
    EXPECT_TRUE(state_->GetFlag(kFlagDone));
    EXPECT_EQ(state_->GetFlag(kFlagPicked), c.picked);
    EXPECT_EQ(log.find("the story ends"), std::string::npos) << log;
  }
}

// FLG's trial names: the status HUD, and the costume overlay, whose command
// runs again while the overlay still ends.
TEST_F(WrdModeTrialTest, TrialFlagsShowTheStatusAndWaitForTheCostume) {
  struct Case {
    const char* script;
    int32_t status;
  };
  for (const Case& c : {Case{"FLG on flgTrialStatusAll\n", 2}, Case{"FLG off flgTrialStatus\n", 0},
                        Case{"FLG on flgTrialStatus\n", 1}, Case{"FLG off flgTrialStatusAll\n", 0}}) {
    SCOPED_TRACE(c.script);
    Load(c.script);
    EXPECT_EQ(Run(), 6) << Error();
    EXPECT_EQ(hud_->GetStatus(), c.status);
  }
  Load("FLG on flgRingModel\nFLG off flgRingModel\nFLG on flgRingModel\n");
  EXPECT_EQ(Run(), 6);
  EXPECT_EQ(trial_->GetRingState(), 1);
  EXPECT_EQ(Run(), 12);
  EXPECT_FALSE(state_->GetFlag(145));
  EXPECT_EQ(Run(), 12) << "the ring still hides: the command waits";
  EXPECT_TRUE(state_->GetFlag(145)) << "the bit is set at every attempt";
  trial_->Frame();  // asked to hide
  trial_->Frame();  // hidden
  EXPECT_EQ(Run(), 18);
  EXPECT_EQ(trial_->GetRingState(), 1);
}

// The message-window flag in the trial: its frame with the name plates
// comes in once the conversation window can take the label (the command
// waits until then, the bit still clear), and the plate names nobody until
// the next line's speaker; off, the frame goes.
TEST_F(WrdModeTrialTest, TheMessageWindowFlagBringsTheTrialFrameInOnceTheWindowTakesIt) {
  TrialConversationWindow& window = hud_->Conversation();
  ASSERT_EQ(window.IsPlayerReady(TrialConversationWindow::kFrame), 0) << "the window's players are still to load";
  state_->name_plate[WrdScriptState::kPlateChara] = 15;
  Load("FLG on flgTexWindow\nFLG on flgTexWindow\nFLG off flgTexWindow\n");
  EXPECT_EQ(Run(), 0) << "the window cannot take the label yet";
  EXPECT_FALSE(state_->GetFlag(129));
  EXPECT_EQ(state_->name_plate[WrdScriptState::kPlateSpeaker], 15) << "the plate's character speaks";
  for (int32_t i = 0; i < 12 && window.IsSettled() == 0; ++i) Frame();
  ASSERT_EQ(window.IsSettled(), 1);
  EXPECT_EQ(Run(), 6) << Error();
  EXPECT_TRUE(state_->GetFlag(129));
  EXPECT_STREQ(hud_->GetConversationLabel(), "fl_in");
  EXPECT_EQ(window.GetPlayerState(TrialConversationWindow::kFrame), TrialConversationWindow::kShown);
  EXPECT_EQ(hud_->GetMessageView().speaker, TrialHud::kNobody) << "nobody's plate until the next line";
  EXPECT_EQ(Run(), 12) << "already in: nothing more";
  EXPECT_EQ(Run(), 18);
  EXPECT_FALSE(state_->GetFlag(129));
  EXPECT_STREQ(hud_->GetConversationLabel(), "fl_out");
  EXPECT_EQ(window.GetPlayerState(TrialConversationWindow::kFrame), TrialConversationWindow::kLeaving);
}

TEST(TrialControllerStory, CourtroomRingAndDebateLoads) {
  TrialController trial;
  EXPECT_EQ(trial.SetRingWanted(1), 1);
  EXPECT_EQ(trial.SetRingWanted(1), 1) << "still shown";
  EXPECT_EQ(trial.SetRingWanted(0), 1);
  EXPECT_EQ(trial.SetRingWanted(1), 0) << "while it hides";
  trial.Frame();
  trial.Frame();
  EXPECT_EQ(trial.SetRingWanted(1), 1) << "hidden: it shows again";
  EXPECT_EQ(trial.SetRingWanted(0), 1);
  trial.Frame();
  trial.Frame();
  EXPECT_EQ(trial.SetRingWanted(0), 1) << "already hidden";
  EXPECT_EQ(trial.GetRingState(), 0);

  EXPECT_EQ(trial.LoadDebateData(5, 1, 1, 1, 1), TrialController::kDebateLoadFailed) << "kind 5 has no data";
  EXPECT_EQ(trial.LoadDebateData(0, 100, 1, 1, 1), TrialController::kDebateLoadFailed);
  EXPECT_EQ(trial.LoadDebateData(0, 1, 2, 1, 1), 0);
  EXPECT_EQ(trial.LoadDebateData(0, 1, 3, 1, 1), 0) << "another file starts again";
  EXPECT_EQ(trial.LoadDebateData(0, 1, 3, 1, 1), 1);
  EXPECT_EQ(trial.LoadDebateData(0, 1, 3, 1, 1), 1);
  EXPECT_EQ(trial.GetStatementTable(5, 0), nullptr);
  EXPECT_EQ(trial.GetStatementTable(1, TrialController::kDebateSets), nullptr);
  EXPECT_EQ(trial.GetStatementTable(0, 3), trial.GetStatementTable(3, 0)) << "kinds 0 and 3 share a table";
  EXPECT_NE(trial.GetStatementTable(2, 0), trial.GetStatementTable(4, 0));
  trial.SetName("a name longer than the sixty-three characters that the buffer of the trial keeps");
  EXPECT_EQ(std::string(trial.GetName()).size(), 63u);
}

}  // namespace
