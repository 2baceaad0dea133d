// MOD on a story run: each adventure-side mode's record, the words it sets
// and what it hands to the scene controllers, the adventure screens and the
// save image; the end forms ("modEnd"); the waits (the kinema part, the
// exploration's fades, the flash UI, the mode dialog); and the scripts the
// command refuses (unknown modes and words, lists that do not fit, modes
// whose controller does not exist).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "adventure/adv_flash_ui.h"
#include "menus/mode_dialog.h"
#include "menus/save_load_screen.h"
#include "menus/techou_menu.h"
#include "postprocess/buller_screen.h"
#include "postprocess/fade_screen_manager.h"
#include "save/backlog.h"
#include "script/wrd_adv_scene_controller.h"
#include "script/wrd_mode_commands.h"
#include "shell/loading_screen.h"
#include "support/log_capture.h"
#include "tables/casino_tables.h"
#include "tables/chapter_tables.h"
#include "tables/character_tables.h"
#include "tables/gallery_tables.h"
#include "tables/resident_table_builder.h"
#include "trial/trial_controller.h"
#include "world/characters/chara_model_manager.h"
#include "world/exploration/tansaku_manager.h"
#include "wrd_story_lines_fixture.h"

namespace {

class WrdModeTest : public q7test::WrdStoryLinesTest {
 protected:
  void SetUp() override {
    WrdStoryLinesTest::SetUp();
    BindLabels(kWrdLabelMode,
               "modChapterEnd\tMOD\t0\nmodChoice\tMOD\t1\nmodTansaku\tMOD\t2\nmodKinema\tMOD\t3\nmodReaction\tMOD\t4\n"
               "modTechou\tMOD\t5\nmodPrize\tMOD\t6\nmodExchange\tMOD\t7\nmodVending\tMOD\t8\nmodEscape\tMOD\t9\n"
               "modDebatePrep\tMOD\t11\nmodTimed\tMOD\t12\nmodBullets\tMOD\t15\nmodQuiet\tMOD\t34\n"
               "modPayout\tMOD\t36\nmodOpen37\tMOD\t37\nmodSalmon\tMOD\t40\nmodMonolith\tMOD\t43\n"
               "modLoop\tMOD\t44\nmodKeyItem\tMOD\t47\nmodDiagnosis\tMOD\t50\nmodVList\tMOD\t51\nmodVChoice\tMOD\t52\n"
               "modVNumbers\tMOD\t53\nmodShatter\tMOD\t60\nmodDialog\tMOD\t64\nmodUnlock\tMOD\t66\n"
               "modCasinoLevel\tMOD\t63\nmodSavePoint\tMOD\t65\nmodTimeLimit\tMOD\t67\nmodSafe\tMOD\t68\nmodMenu6\tMOD\t69\nmodChapter6\tMOD\t70\nmodItem\tMOD\t71\n"
               "modCostume\tMOD\t72\nmodFlashPick\tMOD\t73\nmodTitle\tMOD\t74\nmodBeyond\tMOD\t80\n");
    BindLabels(kWrdLabelParam,
               "modEnd\tPRM\t0\nKineOff\tPRM\t0\nKineMaxBgColorChange\tPRM\t0\nChapter6Init\tPRM\t0\n"
               "Chapter6Start\tPRM\t0\nmapStartPosNon\tPRM\t0\nprizeA\tPRM\t0\nsalmonRiver\tPRM\t0\n"
               "VOICE_cove_07\tPRM\t0\nEventGallery12\tPRM\t0\nModeChapter300\tPRM\t0\nModeChapter700\tPRM\t0\n"
               "ModeCasinoDice\tPRM\t0\nnightevent04\tPRM\t0\nsalmon\tPRM\t0\nhard\tPRM\t0\ntansaku_savepoint\tPRM\t0\n"
               "VOICE_0123456789012345678901234567890123456789012345678901234567890\tPRM\t0\n");
    BindLabels(kWrdLabelWork,
               "kotoLantern\tWAK\t41\nkotoLedger\tWAK\t42\nkotoKey\tWAK\t43\n"
               "kotoAnchorOfTheSunkenHarbourFerry\tWAK\t44\n");
    FadeScreenManager::GetInstance()->Reset();
    ASSERT_NE(CharaModelManager::Create(), nullptr);
  }
  void TearDown() override {
    CharaModelManager::Destroy();
    TansakuManager::Destroy();
    WrdStoryLinesTest::TearDown();
  }


 public:
  // What the cases' checks read.
  using WrdStoryLinesTest::manager_;
  using WrdStoryLinesTest::state_;

  // The script in a scene of the kind, run once from position 0.
  uint16_t Mod(int32_t kind, const std::string& script, const std::string& texts = "") {
    Begin(0, kind);
    Load(script, texts);
    return Run();
  }
  AdvSceneController* Adv() { return manager_->GetAdvSceneController(); }
  VodezaSceneController* Vodeza() { return manager_->GetVodezaSceneController(); }
  std::vector<int16_t> Record() const { return {state_->mode_record, state_->mode_record + 4}; }
  // One story step as the game makes it (the scene of Begin kept, nothing to
  // load, no resident data to switch).
  int32_t Step() {
    manager_->Story().step_started = 1;
    manager_->Loader().load_state = 2;
    manager_->Story().mode_switch_state = manager_->Story().chapter_switch_state = 0;
    manager_->Story().requested_mode_resident = manager_->Story().requested_chapter_resident = -1;
    std::memset(manager_->Loader().wrd_data_state, 5, sizeof(manager_->Loader().wrd_data_state));
    return manager_->Step();
  }
  // Steps until the story ends: the steps it took, -1 when it has not ended in `limit`.
  int32_t StepToEnd(int32_t limit = 60) {
    for (int32_t i = 1; i <= limit; ++i) {
      if (Step() == 0) return i;
    }
    return -1;
  }
  // The speaker labels and texts of the main story's backlog, oldest first.
  static std::vector<std::string> Backlog() {
    std::vector<std::string> lines;
    for (int32_t n = 0; n < GetBacklogCount(0); ++n) {
      char16_t text[128] = {};
      GetBacklogText(0, text, 128, n);
      const char* speaker = GetBacklogSpeakerLabel(0, n);
      std::string line = std::string(speaker != nullptr ? speaker : "?") + ": ";
      for (const char16_t* c = text; *c != u'\0'; ++c) line += static_cast<char>(*c);
      lines.push_back(line);
    }
    return lines;
  }
};

TEST_F(WrdModeTest, EachModeRecordsItselfAndHandsItsWorkToTheSceneOfItsKind) {
  struct Case {
    const char* script;
    int32_t kind;
    int32_t request;  // of the kind's controller (the trial's in kind 2); -1: none checked
    int32_t hold;
    std::function<void(WrdModeTest*)> check = nullptr;
  };
  const Case cases[] = {
      {"MOD modPrize prizeA 0 0", 1, 5, 1,
       [](WrdModeTest* t) { EXPECT_STREQ(t->Adv()->parameter_name, "prizeA"); }},
      {"MOD modPrize prizeA 0 0", 3, 10, 1,
       [](WrdModeTest* t) { EXPECT_STREQ(t->Vodeza()->parameter_name, "prizeA"); }},
      {"MOD modExchange 0 0 0", 1, 6, 1},
      {"MOD modVending 0 0 0", 3, 12, 1},
      {"MOD modSalmon salmonRiver 0 0", 1, 9, 1},
      {"MOD modMonolith 0 0 0", 3, 16, 1},
      {"MOD modPayout 0 0 0", 1, 13, 1},
      {"MOD modPayout 0 0 0", 3, 17, 1},
      {"MOD modOpen37 prizeA 0 0", 1, 20, 0},  // no work for the request: no hold
      {"MOD modItem prizeA 3 0", 1, 23, 1},
      {"MOD modCostume prizeA 0 0", 3, 19, 1},
      {"MOD modSafe 0 0 0", 1, 22, 1},
      {"MOD modMenu6 2 0 0", 1, 21, 1},
      {"MOD modTitle 5 0 0", 1, 25, 1},
      {"MOD modShatter 0 0 0", 1, 19, 1},
      {"MOD modShatter 0 0 0", 3, 9, 1},
      {"MOD modShatter 0 0 0", 2, 15, 1},
      {"MOD modChapter6 Chapter6Init 0 0", 2, 13, 1},
      {"MOD modChapter6 Chapter6Start 0 0", 2, 0, 1,
       [](WrdModeTest* t) { EXPECT_STREQ(t->state_->help_id, "HelpRironBusou"); }},
      {"MOD modChapter6 0 0 0", 1, 0, 0},
      {"MOD modTechou 0 0 0", 1, 1, 1,
       [](WrdModeTest* t) {
         EXPECT_EQ(t->state_->mode_start_position, 10);
         EXPECT_EQ(t->state_->mode_start_value, 0);
       }},
      {"MOD modTechou 0 0 0", 3, 1, 1},
      {"MOD modDiagnosis 0 0 0", 3, 6, 1,
       [](WrdModeTest* t) { EXPECT_EQ(t->manager_->GetAdvUi()->GetSceneView().diagnosis_started, 1); }},
      {"MOD modKeyItem 4 0 0", 1, 0, 1,
       [](WrdModeTest* t) {
         EXPECT_EQ(t->manager_->GetAdvUi()->GetSceneView().key_item_mode, 3);
         EXPECT_EQ(t->manager_->GetAdvUi()->GetSceneView().key_item_value, 4);
       }},
      {"MOD modQuiet 1 2 3", 1, 0, 0},
      {"MOD modReaction 2 VOICE_cove_07 7", 1, 0, 0,
       [](WrdModeTest* t) {
         EXPECT_STREQ(t->state_->reaction_voice[2], "VOICE_cove_07");
         EXPECT_EQ(t->state_->reaction_row[2], 7);
         EXPECT_EQ(t->state_->reaction_row[3], 3) << "the other slots keep their rows";
       }},
      {"MOD modFlashPick 3 0 0", 1, 0, 0,
       [](WrdModeTest* t) { EXPECT_EQ(t->state_->mode_values[0], 3); EXPECT_EQ(t->state_->mode_values[1], 1); }},
      {"MOD modFlashPick 9 0 0", 1, 0, 0,
       [](WrdModeTest* t) { EXPECT_EQ(t->state_->mode_values[0], -1); EXPECT_EQ(t->state_->mode_values[1], 0); }},
      {"MOD modFlashPick -2 0 0", 1, 0, 0,
       [](WrdModeTest* t) { EXPECT_EQ(t->state_->mode_values[0], -1); EXPECT_EQ(t->state_->mode_values[1], 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.script) + " in kind " + std::to_string(c.kind));
    EXPECT_EQ(Mod(c.kind, c.script), 10) << "the run ends after the command: " << Error();
    ASSERT_FALSE(interpreter_->HasError()) << Error();
    EXPECT_EQ(state_->interpreter_hold, c.hold);
    EXPECT_EQ(state_->external_wait, 0);
    const int32_t request = c.kind == 1   ? Adv()->request
                            : c.kind == 3 ? Vodeza()->request
                                          : manager_->GetTrialController()->request;
    EXPECT_EQ(request, c.request);
    if (c.check) c.check(this);
  }
}

TEST_F(WrdModeTest, TheRecordTakesTheNumbersOfTheWordsAndTheEndFormsLeaveIt) {
  const std::string log = q7test::CaptureLog(KtLogLevel::kDebug, [&] { Mod(1, "MOD modQuiet Veska HARBOUR -5"); });
  EXPECT_EQ(Record(), (std::vector<int16_t>{34, 15, 1, -5})) << "labels of any table, or decimal numbers";
  EXPECT_NE(log.find("MOD modQuiet[Veska][HARBOUR][-5]"), std::string::npos) << log;

  struct Case {
    const char* script;
    int32_t kind;
    std::function<void(WrdModeTest*)> check;
    bool debate_prep = false;  // flag 8
  };
  const Case cases[] = {
      {"MOD modDebatePrep modEnd 0 0", 2,
       [](WrdModeTest* t) {
         EXPECT_EQ(t->manager_->GetTrialController()->request, 0) << "no debate preparation (flag 8) to end";
         EXPECT_EQ(t->state_->external_wait, 0);
       }},
      {"MOD modDebatePrep modEnd 0 0", 2,
       [](WrdModeTest* t) {
         EXPECT_EQ(t->manager_->GetTrialController()->request, 18);
         EXPECT_EQ(t->state_->external_wait, 1);
       },
       true},
      {"MOD modTimed modEnd 0 0", 2,
       [](WrdModeTest* t) {
         EXPECT_EQ(t->manager_->GetTrialController()->phase, 1);
         EXPECT_EQ(t->state_->mode_record[0], 100);
       }},
      {"MOD modLoop modEnd 0 0", 2,
       [](WrdModeTest* t) {
         // The loop's end asks the sub-event to stop; the trial's own state is left alone.
         EXPECT_EQ(t->manager_->GetTrialController()->GetSubEventMode(), 6);
         EXPECT_NE(t->manager_->GetTrialController()->phase, 6);
         EXPECT_EQ(t->state_->GetWork(5), 10);
       }},
      {"MOD modSafe modEnd 0 0", 1,
       [](WrdModeTest* t) {
         EXPECT_EQ(t->Adv()->phase, 56);
         EXPECT_EQ(t->state_->interpreter_hold, 1);
       }},
      {"MOD modPrize modEnd 0 0", 1, [](WrdModeTest* t) { EXPECT_EQ(t->Adv()->request, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Begin(0, c.kind);
    for (int16_t& word : state_->mode_record) word = 77;
    state_->SetFlag(WrdScriptManager::kFlagDebatePrep, c.debate_prep);
    if (c.debate_prep) manager_->OpenDebatePrep(0);  // the screen whose end releases the wait
    Load(c.script);
    Run();
    ASSERT_FALSE(interpreter_->HasError()) << Error();
    if (std::string(c.script).find("modTimed") == std::string::npos) {
      EXPECT_EQ(Record(), (std::vector<int16_t>{77, 77, 77, 77})) << "an end form writes no record";
    }
    c.check(this);
  }
  // Flag 8 without the preparation screen: nothing would ever end the wait.
  manager_->EndScene();  // the screen of the cases above goes with its scene
  ASSERT_EQ(manager_->GetDebatePrep(), nullptr);
  Begin(0, 2);
  state_->SetFlag(WrdScriptManager::kFlagDebatePrep, true);
  Load("MOD modDebatePrep modEnd 0 0");
  Run();
  EXPECT_NE(Error().find("mode 11 ends the debate preparation, whose screen does not exist"), std::string::npos)
      << Error();
  EXPECT_EQ(state_->external_wait, 0);
}

TEST_F(WrdModeTest, BrokenModeCommandsEndTheStoryWithAnErrorNamingTheMode) {
  std::string eleven = "MOD modBullets 0 0 0\n";
  for (int i = 0; i < 10; ++i) eleven += "Chk kotoKey\n";
  eleven += "Chk ChkEnd\n";
  struct Case {
    const char* name;
    std::string script;
    int32_t kind;
    const char* error;
  };
  const Case cases[] = {
      {"a number that is no mode", "MOD modBeyond 0 0 0", 1, "mode \"modBeyond\" has the number 80, which is no mode"},
      {"a word no table holds", "MOD modQuiet 0 nowhere 0", 1, "MOD: parameter \"nowhere\" is in no label table"},
      {"reaction slot 16", "MOD modReaction 16 VOICE_cove_07 0", 1, "MOD: mode 4 names reaction slot 16, outside 0-15"},
      {"reaction slot -1", "MOD modReaction -1 VOICE_cove_07 0", 1, "mode 4 names reaction slot -1, outside 0-15"},
      {"a voice cue of 64 characters", "MOD modReaction 1 VOICE_0123456789012345678901234567890123456789012345678901234567890 0",
       1, "does not fit its 64 bytes"},
      {"a side game in a plain scene", "MOD modPrize 0 0 0", 5, "MOD: mode 6 runs only in an exploration or second-line scene"},
      {"the escape game without its controller", "MOD modEscape 0 0 0", 3,
       "MOD: mode 9 needs the exploration scene's controller"},
      {"the diagnosis without its controller", "MOD modDiagnosis 0 0 0", 1,
       "MOD: mode 50 needs the second story line's scene controller"},
      {"the safe's end without its controller", "MOD modSafe modEnd 0 0", 3, "MOD: mode 68 needs the exploration"},
      {"a trial end outside the trial", "MOD modLoop modEnd 0 0", 1, "MOD: mode 44 needs the class trial's controller"},
      {"chapter 6's start outside the trial", "MOD modChapter6 Chapter6Start 0 0", 1,
       "MOD: mode 70 needs the class trial's controller"},
      {"ten truth bullets", eleven, 2, "mode 15 has a truth-bullet list of 10 bullets, more than its 9"},
      {"a bullet no table holds", "MOD modBullets 0 0 0\nChk kotoNowhere\nChk ChkEnd\n", 2,
       "MOD: truth bullet \"kotoNowhere\" is in no wak_label.dat"},
      {"a bullet name of 32 characters", "MOD modBullets 0 0 0\nChk kotoAnchorOfTheSunkenHarbourFerry\nChk ChkEnd\n", 2,
       "mode 15 has the truth bullet \"kotoAnchorOfTheSunkenHarbourFerry\", longer than 31"},
      {"an escape block without its end", "MOD modEscape 0 0 0\nChk 1\nLOC 1\n", 1, "mode 9 has an escape block without \"ChkEnd\""},
      {"the key-item display outside exploration", "MOD modKeyItem 4 0 0", 3,
       "mode 47 needs the exploration scene's key-item display"},
      {"five second-line answers", "MOD modVChoice 5 0 0\nChk Choice1\nChk ChkEnd\n", 3, "mode 52 asks for 5 answers, outside 0-4"},
      {"minus one second-line answer", "MOD modVChoice -1 0 0\nChk Choice1\nChk ChkEnd\n", 3, "asks for -1 answers"},
      {"a second-line block without its end", "MOD modVChoice 2 0 0\nChk Choice1\nLOC 1\n", 3,
       "mode 52 has a choice block without \"ChkEnd\""},
      {"a truth-bullet list without its end", "MOD modBullets 0 0 0\nChk kotoKey\n", 2,
       "mode 15 has a truth-bullet list without \"ChkEnd\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mod(c.kind, c.script, "1\tone\n");
    EXPECT_NE(Error().find(c.error), std::string::npos) << Error();
    EXPECT_EQ(state_->interpreter_hold, 0);
    interpreter_->ClearError();
  }
}

TEST_F(WrdModeTest, ExplorationAndTheSideGamesWaitForTheKinemaPartInTheAdventureKindsOnly) {
  for (const char* script : {"MOD modTansaku 3 0 0", "MOD modPrize 0 0 0", "MOD modEscape 0 0 0\nChk ChkEnd"}) {
    SCOPED_TRACE(script);
    Begin(0, 1);
    // A facade whose kinema part never settles.
    manager_->DeleteAdvUi();
    manager_->CreateAdvUi(AdvUiManager::kKindSubManager);
    Load(script);
    EXPECT_EQ(Run(), 0) << "the command waits on its own opcode";
    EXPECT_EQ(state_->mode_record[0], 0);
  }
  // The kinema mode itself does not wait; in the program world exploration starts at once.
  Begin(0, 1);
  manager_->DeleteAdvUi();
  manager_->CreateAdvUi(AdvUiManager::kKindSubManager);
  Load("MOD modKinema 0 0 0");
  EXPECT_EQ(Run(), 10);
  Mod(4, "MOD modTansaku 3 0 0");
  EXPECT_EQ(state_->mode_record[0], 2);
  EXPECT_TRUE(state_->GetFlag(5));
}

TEST_F(WrdModeTest, ExplorationStartsOnceTheSceneHasSettledAndHandsThePlayerOver) {
  TansakuManager* tansaku = TansakuManager::GetInstance();
  FadeScreenManager::GetInstance()->Start(FadeScreenManager::kIn, FadeScreenManager::kBlack, 1.0f);
  EXPECT_EQ(Mod(1, "MOD modTansaku 3 20 0"), 0) << "a fade runs";
  FadeScreenManager::GetInstance()->Reset();
  EXPECT_EQ(Run(), 10);
  EXPECT_EQ(tansaku->GetExploreStart().start_point, 3);
  EXPECT_EQ(tansaku->GetExploreStart().fade_frames, 20);
  EXPECT_EQ(tansaku->GetExploreStart().flag, 1);
  EXPECT_EQ(CharaModelManager::GetInstance()->AreMotionEffectsEnabled(), 1);
  EXPECT_EQ(Adv()->request, 2);
  EXPECT_EQ(state_->player_placed, 1);
  EXPECT_TRUE(state_->GetFlag(5));

  // The saved start point, in the second story line's scene.
  Begin(0, 3);
  state_->map_jump_entry = 6;
  Load("MOD modTansaku mapStartPosNon 0 0\nChk ChkEls\nLOG\nChk ChkEnd\n");
  Run();
  EXPECT_EQ(tansaku->GetExploreStart().start_point, 6);
  EXPECT_EQ(Vodeza()->request, 2);
  // A branch's closing marker starts exploration again where the player stands.
  manager_->JumpToNumberLabel(4);
  Vodeza()->request = 0;
  CharaModelManager::GetInstance()->SetMotionEffectsEnabled(0);
  Run();
  EXPECT_EQ(tansaku->GetExploreStart().start_point, -1);
  EXPECT_EQ(tansaku->GetExploreStart().count, 3);
  EXPECT_EQ(Vodeza()->request, 2);
  EXPECT_EQ(CharaModelManager::GetInstance()->AreMotionEffectsEnabled(), 1);
}

TEST_F(WrdModeTest, TheKinemaModeStagesTheConversationAndTurnsItOff) {
  Begin(0, 1);
  state_->kinema_chara[1] = 15;
  state_->kinema_distance[2] = 3.0f;
  state_->kinema_layout[10] = 7;
  state_->hero_position_set = 1;
  state_->kinema_anim[0] = 4;
  Load("MOD modKinema 1 2 3\nMOD modKinema KineMaxBgColorChange 5 6\nMOD modKinema KineOff 0 0\n");
  EXPECT_EQ(Run(), 10);
  EXPECT_TRUE(state_->GetFlag(6));
  EXPECT_EQ(std::vector<int32_t>(state_->kinema_mode_values, state_->kinema_mode_values + 3),
            (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(state_->kinema_chara[1], -1);
  EXPECT_EQ(state_->kinema_distance[2], 0.0f);
  EXPECT_EQ(state_->kinema_layout[10], 0);
  EXPECT_EQ(state_->hero_position_set, 0);
  EXPECT_EQ(state_->kinema_anim[0], 0);
  EXPECT_EQ(state_->GetWork(11), 15);
  EXPECT_STREQ(state_->help_id, "HelpTansakuTalk");
  EXPECT_EQ(state_->kinema_pairs[2][0], -1);
  EXPECT_EQ(state_->kinema_pairs[2][1], 2);
  EXPECT_EQ(state_->kinema_word_6300, 1);
  const AdvUiManager::KinemaView& view = manager_->GetAdvUi()->GetKinemaView();
  EXPECT_EQ(view.on, 1);

  EXPECT_EQ(Run(), 20);
  EXPECT_EQ(state_->kinema_mode_values[1], 5);
  EXPECT_EQ(view.bg_color[1], 6);
  EXPECT_TRUE(state_->GetFlag(6));

  state_->kinema_height_offset[0] = 2.0f;
  EXPECT_EQ(Run(), 30);
  EXPECT_FALSE(state_->GetFlag(6));
  EXPECT_EQ(state_->kinema_height_offset[0], 0.0f);
  EXPECT_EQ(view.on, 0);
  EXPECT_EQ(state_->external_wait, 1) << "the story waits for the kinema part to turn off";
  Frame();
  EXPECT_EQ(state_->external_wait, 0) << "the kinema part is idle: the story goes on";
}

TEST_F(WrdModeTest, TheTruthBulletListTakesTheLabelsBeforeItsEnd) {
  Mod(2, "MOD modBullets 0 0 0\nChk kotoLantern\nChk kotoLedger\nChk kotoKey\nChk ChkEnd\n");
  ASSERT_FALSE(interpreter_->HasError()) << Error();
  EXPECT_EQ(manager_->Story().truth_bullet_count, 3);
  EXPECT_EQ(std::vector<int32_t>(manager_->Story().truth_bullets, manager_->Story().truth_bullets + 4),
            (std::vector<int32_t>{41, 42, 43, 0}));
  EXPECT_STREQ(manager_->Story().truth_bullet_names[1], "kotoLedger");
  EXPECT_STREQ(manager_->Story().truth_bullet_names[3], "");

  std::string nine = "MOD modBullets 0 0 0\n";
  for (int i = 0; i < 9; ++i) nine += "Chk kotoKey\n";
  Mod(2, nine + "Chk ChkEnd\n");
  ASSERT_FALSE(interpreter_->HasError()) << Error();
  EXPECT_EQ(manager_->Story().truth_bullet_count, 9) << "nine bullets fill the list";
  EXPECT_EQ(manager_->Story().truth_bullets[8], 43);
  EXPECT_STREQ(manager_->Story().truth_bullet_names[8], "kotoKey");
}

TEST_F(WrdModeTest, TheEscapeGameTakesItsEntriesWithTextsAndVoices) {
  // MOD 0-9; Chk 1 at 10 (LOC 1, VOI); Chk 2 at 24 (LOC 2); Chk ChkEnd.
  Mod(1, "MOD modEscape prizeA 7 0\nChk 1\nLOC 1\nVOI VOICE_cove_07 0\nChk 2\nLOC 2\nChk ChkEnd\nChk After\n",
      "1\tThe door is locked.\n2\tA draught.\n");
  ASSERT_FALSE(interpreter_->HasError()) << Error();
  EXPECT_EQ(Adv()->request, 8);
  EXPECT_EQ(Adv()->escape_value, 7);
  EXPECT_STREQ(Adv()->parameter_name, "prizeA");
  EXPECT_EQ(state_->interpreter_hold, 1);
  EXPECT_EQ(interpreter_->choice_block_end, 10);
  EXPECT_EQ(interpreter_->block_scan.count, 3);
  ASSERT_NE(Adv()->escape_names, nullptr);
  EXPECT_STREQ(Adv()->escape_names[1], "2");
  EXPECT_EQ(std::u16string(Adv()->escape_texts[0]), u"The door is locked.");
  EXPECT_EQ(std::u16string(Adv()->escape_texts[1]), u"A draught.");
  EXPECT_STREQ(Adv()->escape_voices[0], "VOICE_cove_07");
  EXPECT_EQ(Adv()->escape_voices[1], nullptr);
  EXPECT_EQ(Adv()->escape_names[3], nullptr) << "the scan ends at ChkEnd";
}

TEST_F(WrdModeTest, TheSecondStoryLinesScreensTakeTheirTextsAndNumbers) {
  // The list: the texts after the labels before the last.
  Mod(3, "MOD modVList 0 0 0\nChk A\nLOC 1\nChk B\nLOC 2\nChk ChkEnd\n", "1\tTea\n2\tCake\n");
  const AdvUiManager::VodezaView& view = manager_->GetAdvUi()->GetVodezaView();
  EXPECT_EQ(view.list_count, 2);
  EXPECT_EQ(std::u16string(manager_->GetAdvUi()->GetVodezaListText(1)), u"Cake");
  EXPECT_EQ(Vodeza()->request, 7);
  EXPECT_EQ(state_->interpreter_hold, 1);

  Mod(3, "MOD modVChoice 2 1 30\nChk Choice1\nLOC 1\nChk Choice2\nLOC 2\nChk Choice3\nLOC 1\nChk ChkEnd\n",
      "1\tStay\n2\tGo\n");
  const AdvUiManager::VodezaView& choices = manager_->GetAdvUi()->GetVodezaView();
  EXPECT_EQ(choices.choice_count, 2);
  EXPECT_EQ(choices.choice_time, 30);
  EXPECT_EQ(std::u16string(choices.choice_text[1]), u"Go");
  EXPECT_EQ(std::u16string(choices.choice_text[2]), u"") << "only the first p1 answers";
  EXPECT_EQ(state_->name_plate[0], 998);
  EXPECT_EQ(interpreter_->choice_block_end, 10);

  struct Numbers {
    int16_t which;
    int32_t mode, shown_b, work3, work21, request, hold;
  };
  for (const Numbers& n : {Numbers{1, 1, 5, 9, 5, 0, 0}, Numbers{2, 2, 5, 1, 5, 8, 1}, Numbers{3, 3, 6, 0, 6, 8, 1},
                           Numbers{4, -1, 0, 9, 5, 0, 0}}) {
    SCOPED_TRACE(n.which);
    Begin(0, 3);
    state_->SetWork(3, 9);
    state_->SetWork(21, 5);
    Load("MOD modVNumbers " + std::to_string(n.which) + " 0 0");
    Run();
    const AdvUiManager::VodezaView& shown = manager_->GetAdvUi()->GetVodezaView();
    EXPECT_EQ(state_->number_display, n.which);
    EXPECT_EQ(shown.numbers_mode, n.mode);
    EXPECT_EQ(shown.numbers[1], n.shown_b);
    EXPECT_EQ(state_->GetWork(3), n.work3);
    EXPECT_EQ(state_->GetWork(21), n.work21);
    EXPECT_EQ(Vodeza()->request, n.request);
    EXPECT_EQ(state_->interpreter_hold, n.hold);
  }
}

TEST_F(WrdModeTest, TheModeDialogOpensAndTheStoryWaitsForItsClose) {
  Begin(0, 1);
  state_->SetFlag(WrdScriptManager::kFlagHandbook, true);
  state_->SetFlag(WrdScriptManager::kFlagHelp, true);
  Load("MOD modDialog 1 prizeA 0\nMOD modDialog 2 0 0\n");
  Run();
  ASSERT_NE(manager_->GetModeDialog(), nullptr);
  EXPECT_EQ(std::u16string(manager_->GetModeDialog()->GetText()), u"prizeA");
  EXPECT_EQ(manager_->IsHandbookAllowed(), 0);
  EXPECT_EQ(manager_->IsHelpAllowed(), 0);
  EXPECT_EQ(Run(), 20);
  EXPECT_EQ(manager_->GetModeDialog(), nullptr);
  EXPECT_EQ(manager_->IsHandbookAllowed(), 1);
  EXPECT_EQ(manager_->IsHelpAllowed(), 1);
}

TEST_F(WrdModeTest, TheHandbookQuestionOpensTheHandbookOverAClosedQuadAnimation) {
  BullerScreen::Destroy();
  Begin(0, 1);
  manager_->EnsureMenus();
  Load("MOD modTechou 0 0 0");
  Run();
  ASSERT_NE(manager_->GetTechouMenu(), nullptr);
  EXPECT_EQ(manager_->GetTechouMenu()->IsOpen(), 1);
  EXPECT_EQ(manager_->GetTechouMenu()->GetPage(), 1);
  EXPECT_EQ(manager_->GetTechouMenu()->GetParameter(), 0);
  EXPECT_EQ(BullerScreen::Peek(), nullptr) << "no quad animation is made only to be closed";

  const float point[2] = {960.0f, 540.0f}, color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  BullerScreen::GetInstance()->Start(point, 2.0f, color, 30.0f);
  ASSERT_EQ(BullerScreen::Peek()->GetAnimation().active, 1);
  Begin(0, 1);
  manager_->EnsureMenus();
  Load("MOD modTechou 0 0 0");
  Run();
  EXPECT_EQ(BullerScreen::Peek()->GetAnimation().active, 0) << "a running quad animation would cover the handbook";
  EXPECT_EQ(manager_->GetTechouMenu()->IsOpen(), 1);
  BullerScreen::Destroy();
}

// The key-item display and the second story line's choice window hold the
// story; until their flashes exist they answer by themselves (the display
// ends, the window picks its first answer), so the story runs to its end.
TEST_F(WrdModeTest, TheStoryGoesOnWhenTheKeyItemDisplayAndTheSecondLinesChoiceAnswer) {
  Load(PersonTable::Get(resident_), 1, {{"char015", 15}, {"char998", 998}});
  Begin(0, 1);
  Load("MOD modKeyItem 4 0 0\nLOC 1\n", "1\tThe key turns.\n");
  ASSERT_EQ(Step(), 1);
  EXPECT_EQ(manager_->GetAdvUi()->GetSceneView().key_item_mode, 3);
  EXPECT_EQ(Pc(), 10);
  EXPECT_EQ(state_->interpreter_hold, 0) << "the display has ended in the same frame";
  EXPECT_GT(StepToEnd(), 0);
  ASSERT_FALSE(Backlog().empty());
  EXPECT_NE(Backlog().back().find(": The key turns."), std::string::npos) << "the line after the display has run";

  // CHN 0-3, MOD 4-13, Chk Choice1 14 (LOC 1 at 18, its branch at 22).
  Begin(0, 3);
  Load("CHN Veska\nMOD modVChoice 2 0 0\nChk Choice1\nLOC 1\nLOC 2\nJMP lab_After\nChk Choice2\nLOC 3\nLOC 4\n"
       "Chk ChkEnd\nlabel lab_After\nLOC 5\n",
       "1\tStay\n2\tWe stay.\n3\tGo\n4\tWe go.\n5\tThe lanterns dim.\n");
  ASSERT_EQ(Step(), 1);
  EXPECT_EQ(manager_->GetAdvUi()->GetVodezaView().choice_count, 2);
  EXPECT_EQ(std::u16string(manager_->GetAdvUi()->GetVodezaView().choice_text[1]), u"Go");
  EXPECT_EQ(state_->name_plate[0], 998) << "the speaker field: no one speaks while the player chooses";
  EXPECT_EQ(state_->interpreter_hold, 0) << "the pick has released the story";
  EXPECT_EQ(Pc(), 22) << "the first answer's branch";
  EXPECT_GT(StepToEnd(), 0);
  const std::vector<std::string> lines = Backlog();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
            (std::vector<std::string>{"char998: We stay.", "char998: The lanterns dim."}))
      << "after the choice the lines are no one's until a CHN";
}

TEST_F(WrdModeTest, ALineAfterAnExplorationPickIsNoOnesUntilAChn) {
  Load(PersonTable::Get(resident_), 1, {{"char015", 15}, {"char998", 998}});
  // CHN 0-3, MOD 4-13, Chk ChkEls 14 (LOC 1 at 18), Chk ChkEnd.
  Load("CHN Veska\nMOD modTansaku 3 0 0\nChk ChkEls\nLOC 1\nChk ChkEnd\n", "1\tNothing there.\n");
  EXPECT_EQ(Run(), 14) << Error();
  EXPECT_EQ(state_->name_plate[0], 998);
  manager_->JumpToNumberLabel(7);
  Run();
  ASSERT_FALSE(Backlog().empty());
  EXPECT_EQ(Backlog().back(), "char998: Nothing there.");
}

class WrdModeUnlockTest : public WrdModeTest {
 protected:
  void SetUp() override {
    WrdModeTest::SetUp();
    SaveData::InitNewGame();
    Load(ModeChapterTable::Get(resident_), 1, {{"ModeChapter200", 1}, {"ModeChapter300", 2}, {"ModeChapter700", 6}});
    Load(ModeTable::Get(resident_), 1,
         {{"ModeShinmitudoEvent", 1}, {"ModeArtworkGallery", 2}, {"ModeSuccess", 3}, {"ModeVodeza", 4},
          {"ModeCasinoDice", 5}});
    Load(EventGalleryTable::Get(resident_), 1, {{"EventGallery12", 12}, {"EventGallery254", 30}, {"EventGallery260", 31}});
    Load(MovieGalleryTable::Get(resident_), 1, {{"MovieGallery2", 2}});
    Load(SoundGalleryTable::Get(resident_), 1, {{"SoundGallery3", 3}});
    Load(ArtworkTable::Get(resident_), 1, {{"Artwork4", 4}});
    Load(ShinmitsuEventTable::Get(resident_), 1, {{"nightevent04", 4}});
  }
  using WrdModeTest::Load;
};

TEST_F(WrdModeUnlockTest, AChapterEndOpensTheNextChapterAndTheLastOneGoesBackToTheLogo) {
  // Chapter 7: back to the logo when the run ends, no dialog, no wait.
  Begin(0, 1);
  state_->SetWork(0, 7);
  Load("MOD modChapterEnd 1 0 0");
  Run();
  EXPECT_EQ(manager_->Story().return_to_logo, 1);
  EXPECT_EQ(manager_->GetChapterEndDialog(), nullptr);
  EXPECT_EQ(state_->external_wait, 0);

  // Chapter 1: the next chapter and the intimacy events open, the dialog holds the story.
  Begin(0, 1);
  state_->SetWork(0, 1);
  Load("MOD modChapterEnd 1 0 0");
  Run();
  EXPECT_EQ(SaveData::IsModeChapterOpen("ModeChapter200"), 1);
  EXPECT_EQ(SaveData::IsModeOpen("ModeShinmitudoEvent"), 1);
  EXPECT_EQ(SaveData::IsModeOpen("ModeSuccess"), 0);
  ASSERT_NE(manager_->GetChapterEndDialog(), nullptr);
  EXPECT_EQ(manager_->GetChapterEndDialog()->GetValue(), 1);
  EXPECT_EQ(state_->external_wait, 1);
  EXPECT_EQ(Record(), (std::vector<int16_t>{0, 1, 0, 0}));

  // Chapter 6: the rewards of the cleared story, except the withheld events.
  Begin(0, 1);
  state_->SetWork(0, 6);
  Load("MOD modChapterEnd 1 0 0");
  Run();
  EXPECT_EQ(SaveData::IsModeChapterOpen("ModeChapter700"), 1);
  EXPECT_EQ(SaveData::IsEventGalleryUnlocked("EventGallery12"), 1);
  EXPECT_EQ(SaveData::IsEventGalleryUnlocked("EventGallery254"), 0);
  EXPECT_EQ(SaveData::IsEventGalleryUnlocked("EventGallery260"), 1);
  EXPECT_EQ(SaveData::IsMovieGalleryUnlocked("MovieGallery2"), 1);
  EXPECT_EQ(SaveData::IsSoundGalleryUnlocked("SoundGallery3"), 1);
  EXPECT_EQ(SaveData::IsArtworkUnlocked("Artwork4"), 1);
  EXPECT_EQ(SaveData::IsModeOpen("ModeVodeza"), 1);
  EXPECT_EQ(SaveData::IsStoryCleared(), 1);

}

TEST_F(WrdModeUnlockTest, AnotherChapterEndOnlyOpensItsDialog) {
  Begin(0, 1);
  state_->SetWork(0, 1);
  Load("MOD modChapterEnd 2 0 0");
  Run();
  EXPECT_EQ(SaveData::IsModeChapterOpen("ModeChapter200"), 0) << "only the value 1 ends the chapter";
  EXPECT_EQ(SaveData::IsModeOpen("ModeShinmitudoEvent"), 0);
  ASSERT_NE(manager_->GetChapterEndDialog(), nullptr);
  EXPECT_EQ(manager_->GetChapterEndDialog()->GetValue(), 2);
  EXPECT_EQ(state_->external_wait, 1);
  EXPECT_EQ(manager_->Story().return_to_logo, 0);
}

TEST_F(WrdModeUnlockTest, TheCasinoDifficultyAndTheSavePointModesWriteTheSaveImage) {
  const TableClassInfo& info = CasinoTable::kInfo;
  q7test::ResidentTableBuilder casino(info);
  casino.Type(ColumnOf(info, 1), "u16").Type(ColumnOf(info, 3), "ASCII");
  casino.Row({{info.label_column, {"salmon"}}, {ColumnOf(info, 1), {"0"}}, {ColumnOf(info, 3), {"a.dat"}}});
  KeepAndLoad(CasinoTable::Get(resident_), casino.Build());
  Load(CasinoDifficultyTable::GetTable(resident_, 0), 2, {{"easy", 0}, {"hard", 2}});
  Load(SaveSceneTable::Get(resident_), 1, {{"start", 1}, {"tansaku_savepoint", 11}});

  Mod(1, "MOD modCasinoLevel salmon hard 1");
  ASSERT_FALSE(interpreter_->HasError()) << Error();
  EXPECT_EQ(SaveData::IsCasinoDifficultyOpen("salmon", "hard"), 1);
  Mod(1, "MOD modCasinoLevel salmon hard 0");
  EXPECT_EQ(SaveData::IsCasinoDifficultyOpen("salmon", "hard"), 0) << "the third value is the flag";

  Mod(1, "MOD modSavePoint tansaku_savepoint 0 0");
  ASSERT_FALSE(interpreter_->HasError()) << Error();
  EXPECT_STREQ(SaveData::GetSavePointLabel(), "tansaku_savepoint");
  EXPECT_EQ(state_->interpreter_hold, 0);
  EXPECT_EQ(state_->external_wait, 0);
}

// The save point asks wherever somebody can answer, in auto mode too (the
// trial's window opening takes the player's auto-mode option); only a run
// with nobody at the buttons goes on unasked.
TEST_F(WrdModeUnlockTest, TheSavePointAsksWhenAPlayerIsPresentWhateverTheAutoMode) {
  Load(SaveSceneTable::Get(resident_), 1, {{"start", 1}, {"tansaku_savepoint", 11}});
  SaveLoadScreen::Create();
  struct Case {
    int32_t auto_mode;
    int32_t player;
    bool asked;
  };
  for (const Case c : {Case{0, 1, true}, Case{1, 1, true}, Case{1, 0, false}, Case{0, 0, false}}) {
    SCOPED_TRACE(testing::Message() << "auto mode " << c.auto_mode << ", player " << c.player);
    Begin(0, 1);
    manager_->SetAutoMode(c.auto_mode);
    manager_->SetPlayerPresent(c.player);
    Load("MOD modSavePoint tansaku_savepoint 0 0");
    Run();
    ASSERT_FALSE(interpreter_->HasError()) << Error();
    EXPECT_STREQ(SaveData::GetSavePointLabel(), "tansaku_savepoint");
    EXPECT_EQ(manager_->Scene().GetSavePointPrompt() != nullptr, c.asked);
    EXPECT_EQ(state_->external_wait, c.asked ? 1 : 0);
    manager_->Scene().DeleteSavePointPrompt();
  }
  manager_->SetPlayerPresent(1);
  SaveLoadScreen::Destroy();
}

TEST_F(WrdModeUnlockTest, TheUnlockModeOpensWhatItsWordNames) {
  struct Case {
    const char* word;
    std::function<int32_t()> opened;
  };
  const Case cases[] = {
      {"EventGallery12", [] { return SaveData::IsEventGalleryUnlocked("EventGallery12"); }},
      {"ModeChapter300", [] { return SaveData::IsModeChapterOpen("ModeChapter300"); }},
      {"ModeChapter700", [] { return SaveData::IsStoryCleared(); }},
      {"ModeCasinoDice", [] { return SaveData::IsModeOpen("ModeCasinoDice"); }},
      {"nightevent04", [] { return SaveData::IsShinmitsuEventUnlocked("nightevent04"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(c.opened(), 0);
    Mod(1, std::string("MOD modUnlock ") + c.word + " 0 0");
    ASSERT_FALSE(interpreter_->HasError()) << Error();
    EXPECT_EQ(c.opened(), 1);
    EXPECT_EQ(state_->interpreter_hold, 0);
  }
}

}  // namespace
