// The story's waits on things that can never come: each row injects one
// failure (a package missing from the data folder, a resident set, a model,
// a flash element, debate data, a screen or controller the scene lacks),
// steps the story as the game does and expects the run to end with one line
// naming the script, the code position and what failed, and the screen
// faded back in. The waits on the player are held for many frames: they
// never time out.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "adventure/adv_flash_ui.h"
#include "postprocess/fade_screen_manager.h"
#include "postprocess/map_change_data_table.h"
#include "script/wrd_adv_scene_controller.h"
#include "support/log_capture.h"
#include "support/resident_fixture.h"
#include "trial/trial_controller.h"
#include "wrd_world_test_fixture.h"
#include "world/stage/bg_model.h"

namespace {

using RowStep = std::function<void(class WrdStoryWaitsTest*)>;

class WrdStoryWaitsTest : public q7test::WrdWorldTest {
 public:
  void SetUp() override {
    // Once a test: the rows' set-ups keep the resident data and its file server.
    if (!resident_loaded_) {
      ASSERT_TRUE(resident_.Load({}));
      resident_loaded_ = true;
    }
    WrdWorldTest::SetUp();
    Bind(kWrdLabelChara, "chrAsha\tCHR\t3\n");
    Bind(kWrdLabelMode,
         "KineLeft\tKNM\t0\nKineRight\tKNM\t2\nmodChoice\tMOD\t1\nmodDebatePrep\tMOD\t11\nmodNonstopData\tMOD\t17\n");
    Bind(kWrdLabelParam, "area2\tPRM\t2\nstone12\tPRM\t12\nmodEnd\tPRM\t0\n");
    Bind(kWrdLabelCutIn, "cutAlpha\tCUT\t3\n");
    CharaModelManager::Create();
    ASSERT_TRUE(manager_->BeginRun(1, 0));
    manager_->Story().step_started = 0;
    manager_->Loader().load_state = 2;  // nothing to load: the script is bound below
    std::memset(manager_->Loader().wrd_data_state, 5, sizeof(manager_->Loader().wrd_data_state));
    state_ = manager_->GetWorkingState();
  }
  void TearDown() override {
    FadeScreenManager::GetInstance()->Reset();
    MapChangeDataTable::GetInstance()->Reset();
    WrdWorldTest::TearDown();
  }

  // The script as "chap0/test_top" at depth 0.
  void Script(const std::string& text) {
    Load(text);
    std::strcpy(state_->script_package[0], "wrd_script/chap0.KTC");
    std::strcpy(state_->script_file[0], "test_top.wrd");
  }
  // A scene of the kind without the resident switch it asks for (the rows
  // that test that switch ask for it themselves).
  void Scene(int32_t kind) {
    state_->SetWork(WrdScriptManager::kWorkMode, static_cast<int16_t>(kind));
    manager_->ApplyMode();
    manager_->Story().requested_mode_resident = -1;
    manager_->Story().step_started = 1;  // the run's first step would clear the scene kind
  }
  // Frames of the game: the story step, the resident manager, the packages
  // and the file server. The step's last answer.
  // The story's step and the world's stage, as a logic frame runs them.
  int32_t StepWithStage() {
    const int32_t result = manager_->Step();
    if (BgModel* stage = BgModel::Peek()) stage->Update();
    return result;
  }
  int32_t Steps(int32_t frames, const std::function<void(int32_t)>& each = {}) {
    int32_t result = 1;
    for (int32_t i = 0; i < frames && result != 0; ++i) {
      resident_.Frame([&] { result = StepWithStage(); });
      if (each) each(i);
    }
    return result;
  }
  // Steps until the run ends, a millisecond apart so that the file server's
  // jobs settle (at most 5000 frames); the step's last answer.
  int32_t StepsToEnd() {
    int32_t result = 1;
    resident_.Frames([&] { return result == 0; }, [&] { result = StepWithStage(); });
    return result;
  }
  bool Ended() const { return state_->scene_kind == 6; }
  // An exploration scene whose stage "DORM" is in the data but is no package.
  void BrokenStage() {
    resident_.Write("model/bg/DORM.KTC", q7test::Bytes(40, 0x5a));
    state_->SetWork(WrdScriptManager::kWorkMode, 1);
  }

  q7test::ResidentData resident_{"q7_story_waits"};
  bool resident_loaded_ = false;
};

struct FailingWait {
  const char* name;
  const char* script;
  RowStep setup;          // before the first step
  RowStep after_first;    // after it (null: nothing)
  const char* reference;  // the script the error names
  const char* text;       // what the error line says failed
};

TEST_F(WrdStoryWaitsTest, AWaitOnWhatCanNeverComeEndsTheStoryWithOneLineAndUncoversTheScreen) {
  const RowStep kNothing = [](WrdStoryWaitsTest*) {};
  const FailingWait kRows[] = {
      {"a script whose package is missing", "SUB chap1/missing lab_Top\nLOG\n", kNothing, nullptr, "chap1/missing",
       "loading failed: "},
      {"the mode resident set of a scene", "LOG\n",
       [](WrdStoryWaitsTest* t) {
         t->state_->SetWork(WrdScriptManager::kWorkMode, 2);
         t->manager_->ApplyMode();
       },
       nullptr, "chap0/test_top",
       "the mode resident set 2 cannot be loaded (package \"game_resident/trial_resident.KTC\")"},
      {"the chapter resident set", "LOG\n", [](WrdStoryWaitsTest* t) { t->manager_->Story().requested_chapter_resident = 3; },
       nullptr, "chap0/test_top",
       "the chapter resident set 3 cannot be loaded (package \"game_resident/e03_resident.KTC\")"},
      {"a character model", "CHR 3d chrAsha 5 1 swCharaLoad\nLOG\nLOG\n",
       [](WrdStoryWaitsTest*) { CharaModelManager::GetInstance()->MarkCharaFailing(3); }, nullptr, "chap0/test_top",
       "CHR: the model of character 3 (animation 5, slot 0) could not be loaded"},
      {"the stage a map waits on", "MAP DORM startGate mapModeLoad\nMAP DORM startGate mapModeNone\n",
       [](WrdStoryWaitsTest* t) { t->BrokenStage(); }, nullptr, "chap0/test_top",
       "MAP waits on the stage \"DORM\", whose load has failed"},
      {"the stage characters are placed on",
       "MAP DORM startGate mapModeLoad\nCHR 3d chrAsha 0 0 swCharaPosSetAll\nLOG\n",
       [](WrdStoryWaitsTest* t) { t->BrokenStage(); }, nullptr, "chap0/test_top",
       "CHR waits on the stage \"DORM\", whose load has failed"},
      {"a cut-in's flash", "CUT cutAlpha fl_in\nCUT cutAlpha fl_out\n", kNothing,
       [](WrdStoryWaitsTest* t) {
         t->manager_->GetFlashUi()->SetElementState(AdvFlashUi::kElementCutIn, 0, AdvFlashUi::kElementFailed);
       },
       "chap0/test_top", "CUT waits on the cut-in 3, which cannot load"},
      {"debate data", "MOD modNonstopData -1 2 1\nLOG\n",
       [](WrdStoryWaitsTest* t) {
         t->state_->SetWork(WrdScriptManager::kWorkMode, 2);
         t->manager_->CreateTrialScene();
       },
       nullptr, "chap0/test_top", "MOD: mode 17 asks for debate data that can never load"},
      {"the end of a debate preparation whose screen is gone", "MOD modDebatePrep modEnd 0 0\nLOG\n",
       [](WrdStoryWaitsTest* t) {
         t->state_->SetWork(WrdScriptManager::kWorkMode, 2);
         t->manager_->CreateTrialScene();
         t->state_->SetFlag(WrdScriptManager::kFlagDebatePrep, true);
       },
       nullptr, "chap0/test_top", "MOD: mode 11 ends the debate preparation, whose screen does not exist"},
      {"a choice without a choice window", "MOD modChoice 2 0 0\nChk Choice1\nLOG\nChk ChkEnd\nLOG\n",
       [](WrdStoryWaitsTest* t) { t->state_->SetWork(WrdScriptManager::kWorkMode, 1); }, nullptr, "chap0/test_top",
       "MOD: mode 1 needs the choice window of scene kind 1, which does not exist"},
      {"an area point nothing made", "ARE area2 Obj_Select stone12\nLOG\n",
       [](WrdStoryWaitsTest* t) { t->state_->SetWork(WrdScriptManager::kWorkMode, 1); }, nullptr, "chap0/test_top",
       "ARE: area 2 has no area point"},
      {"the map change's script", "LOG\n",
       [](WrdStoryWaitsTest* t) {
         t->Scene(1);
         t->state_->SetWork(0, 9);  // chapter 9: no such script group
         t->state_->map_id = 10;
         t->state_->interpreter_hold = 1;  // the map change releases it
         t->manager_->GetAdvSceneController()->phase = 48;
       },
       nullptr, "chap0/test_top", "the map change to map 10 of chapter 9 has no script to call (\"chap9/c09_000_010\")"},
  };
  for (const FailingWait& row : kRows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    Script(row.script);
    row.setup(this);
    FadeScreenManager* fade = FadeScreenManager::GetInstance();
    fade->Start(FadeScreenManager::kOut, FadeScreenManager::kBlack, 60.0f);
    fade->Update();
    ASSERT_FLOAT_EQ(fade->level(), 1.0f);

    int32_t result = 1;
    const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] {
      result = Steps(1);
      if (result != 0 && row.after_first) row.after_first(this);
      if (result != 0) result = StepsToEnd();
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(Ended()) << "the run has ended";
    const std::string head = std::string("story: ") + row.reference + " at code position ";
    const size_t at = log.find(head);
    ASSERT_NE(at, std::string::npos) << log;
    const std::string line = log.substr(at, log.find('\n', at) - at);
    EXPECT_NE(line.find(row.text), std::string::npos) << line;
    EXPECT_NE(line.find("; the story ends"), std::string::npos) << line;
    EXPECT_EQ(log.find("the story ends"), log.rfind("the story ends")) << "one ending line: " << log;
    EXPECT_EQ(fade->direction(), FadeScreenManager::kIn) << "the screen is not left covered";
    EXPECT_EQ(manager_->Step(), 0);
  }
}

// A failure a scene object reports is taken at the next step; the first of a
// frame stands, and a new run does not inherit one.
TEST_F(WrdStoryWaitsTest, AReportedFailureEndsTheNextStepOnly) {
  Script("LOG\nLOG\n");
  state_->interpreter_hold = 1;
  manager_->FailStoryAtNextStep("the first");
  manager_->FailStoryAtNextStep("the second");
  const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] { EXPECT_EQ(Steps(1), 0); });
  EXPECT_TRUE(Ended());
  EXPECT_NE(log.find("story: chap0/test_top at code position 0000: the first; the story ends"), std::string::npos)
      << log;
  EXPECT_STREQ(manager_->GetPendingStoryFailure(), "");
}

// The waits on the player hold the story as long as the player takes.
TEST_F(WrdStoryWaitsTest, WaitsOnThePlayerNeverTimeOut) {
  struct PlayerWait {
    const char* name;
    const char* script;
    bool (*waiting)(const WrdScriptState&);
  };
  const PlayerWait kRows[] = {
      {"the choice window", "MOD modChoice 2 0 0\nChk Choice1\nLOG\nChk ChkEnd\nLOG\n",
       [](const WrdScriptState& s) { return s.interpreter_hold != 0; }},
      {"the button wait", "BTN\nLOG\n", [](const WrdScriptState& s) { return s.message_waiting != 0; }},
      {"player control", "LOG\nLOG\n", [](const WrdScriptState& s) { return s.GetFlag(5); }},
  };
  constexpr int32_t kFrames = 5 * 60 * 60;  // five minutes of the game
  for (const PlayerWait& row : kRows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    Script(row.script);
    Scene(1);
    if (std::strcmp(row.name, "player control") == 0) state_->SetFlag(5, true);
    bool held = true;
    const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] {
      EXPECT_EQ(Steps(kFrames, [&](int32_t frame) { held = held && (frame < 2 || row.waiting(*state_)); }), 1);
    });
    EXPECT_TRUE(held);
    EXPECT_FALSE(Ended());
    EXPECT_EQ(log.find("the story ends"), std::string::npos) << log;
  }
}

}  // namespace
