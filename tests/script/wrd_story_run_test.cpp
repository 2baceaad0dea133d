// The story run and its per-frame step: where a run ends (the code's end,
// END, the chapter-end dialog, a script fault with its one log line), what
// holds the interpreter back, the speed factor, the scene kinds, the map
// jump, and RunStory's start names with the next mode they lead to.
//
// Scripts are bound to their call depths directly; the commands the tests
// need are given handlers of their own on the manager's interpreter, so the
// tests follow the step and not the command files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "adventure/adv_ui_manager.h"
#include "media/pad.h"
#include "media/pad_input_manager.h"
#include "menus/mode_dialog.h"
#include "script/wrd_script_manager.h"
#include "script_vm/wrd_interpreter.h"
#include "script_vm/wrd_opcodes.h"
#include "shell/mode_dispatcher.h"
#include "save/save_table_fixture.h"
#include "support/fake_mode_dispatcher_service.h"
#include "support/log_capture.h"
#include "support/wrd_fixture.h"
#include "tables/chapter_tables.h"
#include "trial/trial_controller.h"
#include "world/stage/bg_model.h"
#include "world/characters/chara_model_manager.h"
#include "wrd_test_fixture.h"

namespace {

using q7test::AssembleWrd;
using q7test::CaptureLog;
using q7test::WrdManagerTest;

int g_frames = 0;
void CountFrame() { ++g_frames; }

// Test handlers: CLR waits while g_waits is above 0, END asks for the end,
// ENT fails like a command with a fault of its own.
int g_waits = 0;
int32_t WaitingCommand(WrdInterpreter* interpreter) {
  if (g_waits > 0) {
    --g_waits;
    return interpreter->Wait();
  }
  return 1;
}
int32_t EndCommand(WrdInterpreter*) {
  WrdScriptManager::GetInstance()->Story().end_requested = 1;
  return 0;
}
int32_t FailingCommand(WrdInterpreter* interpreter) {
  interpreter->Fail(WrdFault::kCommand, interpreter->GetCommandPosition(), "ENT: division by zero");
  return 0;
}

class WrdStoryStepTest : public WrdManagerTest {
 protected:
  void SetUp() override {
    WrdManagerTest::SetUp();
    g_frames = 0;
    g_waits = 0;
    WrdScriptManager::SetFrameWait(&CountFrame);
    BeginRun();
    state_ = manager_->GetWorkingState();
    WrdInterpreter* interpreter = manager_->GetInterpreter();
    ASSERT_NE(interpreter, nullptr);
    interpreter->SetHandler(kWrdCLR, &WaitingCommand);
    interpreter->SetHandler(kWrdEND, &EndCommand);
    interpreter->SetHandler(kWrdENT, &FailingCommand);
  }
  void TearDown() override {
    WrdScriptManager::SetFrameWait(nullptr);
    PadInputManager::Destroy();
    WrdManagerTest::TearDown();
  }

  // A fresh run whose loading has nothing to do: the wrd_data packages count
  // as loaded (the end of an earlier run released them).
  void BeginRun() {
    ASSERT_TRUE(manager_->BeginRun(1, 0));
    manager_->Story().step_started = 0;
    manager_->Loader().load_state = 2;
    std::memset(manager_->Loader().wrd_data_state, 5, sizeof(manager_->Loader().wrd_data_state));
  }

  // Binds the script text at the depth as "chap0/test_top".
  void Bind(const char* text, int32_t depth = 0) {
    images_.push_back(AssembleWrd(text));
    std::string reason;
    ASSERT_TRUE(manager_->BindDepth(depth, images_.back().data(), images_.back().size(), nullptr, 0, &reason))
        << reason;
    std::strcpy(state_->script_package[depth], "wrd_script/chap0.KTC");
    std::strcpy(state_->script_file[depth], "test_top.wrd");
  }
  bool Ended() const { return state_->scene_kind == 6; }

  WrdScriptState* state_ = nullptr;
  std::vector<std::vector<uint8_t>> images_;
};

TEST_F(WrdStoryStepTest, ARunEndsAtTheEndOfItsCodeOrAtEnd) {
  struct Case {
    const char* name;
    const char* script;
    int waits;
    std::vector<int32_t> steps;  // what each step returns
  };
  const Case kCases[] = {
      {"the code runs out", "LOG\nLOG\n", 0, {0, 0}},
      {"END", "LOG\nEND\nLOG\n", 0, {0}},
      {"a waiting command keeps the run", "LOG\nCLR\nLOG\n", 2, {1, 1, 0}},
      {"a label pauses for a frame", "LOG\nlabel lab_Next\nLOG\n", 0, {1, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    BeginRun();
    Bind(c.script);
    g_waits = c.waits;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      EXPECT_EQ(manager_->Step(), c.steps[i]) << "step " << i;
      if (c.steps[i] == 1) {
        EXPECT_FALSE(Ended());
        if (c.waits > 0) {
          EXPECT_EQ(state_->pc[0], 2) << "the waiting command's own opcode";
        }
      }
    }
    EXPECT_TRUE(Ended());
    EXPECT_EQ(manager_->GetReader(0), nullptr);
    EXPECT_EQ(manager_->Story().end_requested, 0);
  }
}

TEST_F(WrdStoryStepTest, AScriptAskedForAtTheCodesEndIsWaitedFor) {
  // RET stands for a command that calls a script: the loading it starts comes
  // first, even though the calling script's code has run out.
  manager_->GetInterpreter()->SetHandler(kWrdRET, [](WrdInterpreter*) -> int32_t {
    WrdScriptManager::GetInstance()->Loader().load_state = 4;
    return 0;
  });
  Bind("LOG\nRET\n");
  EXPECT_EQ(manager_->Step(), 1);
  EXPECT_FALSE(Ended());
  EXPECT_EQ(state_->pc[0], 4);
}

TEST_F(WrdStoryStepTest, AScriptFaultEndsTheStoryWithOneLineNamingScriptAndPosition) {
  struct Case {
    const char* name;
    const char* script;
    uint16_t pc;
    const char* line;
  };
  const Case kCases[] = {
      {"a command's fault", "LOG\nLOG\nENT\n", 0,
       "story: chap0/test_top at code position 0004: ENT: division by zero; the story ends"},
      {"a counter past the code", "LOG\n", 40, "story: chap0/test_top at code position 0028: the run starts at 40"},
      {"an argument past the parameter table", "LOG\nword 0x7000\nword 9\nword 0\n", 0,
       "story: chap0/test_top at code position 0002: FLG: argument 0 is parameter 9"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    BeginRun();
    Bind(c.script);
    state_->pc[0] = c.pc;
    int32_t result = 1;
    const std::string log = CaptureLog(KtLogLevel::kWarning, [&] { result = manager_->Step(); });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(Ended());
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
    EXPECT_EQ(log.find("error"), log.rfind("error")) << "one error line: " << log;
    EXPECT_FALSE(manager_->GetInterpreter()->HasError());
    EXPECT_EQ(manager_->Step(), 0);
  }
}

TEST_F(WrdStoryStepTest, AScriptThatCannotBeLoadedEndsTheStory) {
  std::strcpy(state_->script_package[0], "wrd_script/chap1.KTC");
  std::strcpy(state_->script_file[0], "missing.wrd");
  const std::string log = CaptureLog(KtLogLevel::kWarning, [&] { EXPECT_EQ(manager_->Step(), 0); });
  EXPECT_TRUE(Ended());
  EXPECT_NE(log.find("story: chap1/missing at code position 0000: the script could not be loaded"),
            std::string::npos)
      << log;
}

TEST_F(WrdStoryStepTest, WaitsAndWindowsHoldTheInterpreter) {
  struct Case {
    const char* name;
    void (*set)(WrdScriptManager*, WrdScriptState*);
    int held_steps;  // steps in which the script does not run
  };
  const Case kCases[] = {
      {"message waiting", [](WrdScriptManager*, WrdScriptState* s) { s->message_waiting = 1; }, 3},
      {"interpreter hold", [](WrdScriptManager*, WrdScriptState* s) { s->interpreter_hold = 1; }, 3},
      {"external wait", [](WrdScriptManager*, WrdScriptState* s) { s->external_wait = 1; }, 3},
      {"player control", [](WrdScriptManager*, WrdScriptState* s) { s->SetFlag(5, true); }, 3},
      {"script paused", [](WrdScriptManager* m, WrdScriptState*) { m->SetScriptPaused(1); }, 3},
      {"a plain wait of 2", [](WrdScriptManager*, WrdScriptState* s) { s->SetWork(5, 2); }, 2},
      {"a cancellable wait of 3", [](WrdScriptManager*, WrdScriptState* s) { s->SetWork(6, 3); }, 3},
      {"a cancellable wait cut short",
       [](WrdScriptManager*, WrdScriptState* s) {
         s->SetWork(6, 30);
         s->SetFlag(119, true);
       },
       1},
      {"the chapter-end dialog", [](WrdScriptManager* m, WrdScriptState*) { m->OpenChapterEndDialog(3); }, 1},
  };
  PadInputManager* input = PadInputManager::Create();
  KtPad pad(0);
  pad.SetButtons(0x40, 0);  // cancel held
  input->SetPad(&pad);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    BeginRun();
    Bind("LOG\nlabel lab_A\nLOG\n");
    c.set(manager_, state_);
    for (int i = 0; i < c.held_steps; ++i) {
      EXPECT_EQ(manager_->Step(), 1);
      EXPECT_EQ(state_->pc[0], 0) << "step " << i;
    }
    EXPECT_EQ(state_->GetWork(5), 0);
    state_->message_waiting = state_->interpreter_hold = state_->external_wait = 0;
    state_->SetFlag(5, false);
    manager_->SetScriptPaused(0);
    manager_->Step();
    EXPECT_GT(state_->pc[0], 0) << "the script runs once nothing holds it";
    EXPECT_EQ(manager_->GetChapterEndDialog(), nullptr);
  }
}

TEST_F(WrdStoryStepTest, TheChapterEndDialogEndsTheStoryWithMinusOne) {
  Bind("LOG\nlabel lab_A\n");
  manager_->OpenChapterEndDialog(-1);
  EXPECT_EQ(manager_->Step(), 0);
  EXPECT_TRUE(Ended());
  EXPECT_EQ(manager_->GetChapterEndDialog(), nullptr);
}

TEST_F(WrdStoryStepTest, AReturnUnloadsTheDepthAbove) {
  Bind("LOG\nlabel lab_A\nLOG\n", 0);
  Bind("LOG\n", 1);
  manager_->Story().return_pending = 1;
  EXPECT_EQ(manager_->Step(), 1);
  EXPECT_EQ(manager_->GetReader(1), nullptr);
  EXPECT_NE(manager_->GetReader(0), nullptr);
  EXPECT_EQ(manager_->Story().return_pending, 0);
}

TEST_F(WrdStoryStepTest, SpeedFollowsCancelFastForwardFlag157AndTheButtonGuard) {
  struct Case {
    const char* name;
    uint32_t held, trigger;
    bool flag157;
    int32_t guard;
    float speed;
    int32_t guard_after;
  };
  const Case kCases[] = {
      {"nothing", 0, 0, false, 0, 1.0f, 0},
      {"cancel held", 0x40, 0, false, 0, 6.0f, 0},
      {"fast-forward: 512 with decide", 0x220, 0, false, 0, 16.0f, 0},
      {"512 without decide", 0x200, 0, false, 0, 1.0f, 0},
      {"flag 157 with cancel", 0x40, 0, true, 0, 1.0f, 0},
      {"flag 157 with fast-forward", 0x220, 0, true, 0, 1.0f, 0},
      {"guard: cancel still held", 0x40, 0, false, 1, 1.0f, 1},
      {"guard: a fresh press clears it", 0x40, 0x40, false, 1, 1.0f, 0},
  };
  PadInputManager* input = PadInputManager::Create();
  KtPad pad(0);
  input->SetPad(&pad);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    pad.SetButtons(c.held, c.trigger);
    state_->SetFlag(157, c.flag157);
    manager_->Story().button_guard = c.guard;
    manager_->UpdateSpeed();
    EXPECT_EQ(manager_->Story().speed_factor, c.speed);
    EXPECT_EQ(manager_->Story().button_guard, c.guard_after);
  }
}

TEST_F(WrdStoryStepTest, ApplyModeBuildsTheSceneOfWork2) {
  struct Case {
    int16_t kind;
    int32_t adv_ui_kind;  // -1 none
    bool trial;
    const char* help_id;
    int32_t mode_resident;
  };
  const Case kCases[] = {
      {1, AdvUiManager::kKindAdventure, false, "HelpTansakuTalk", 1},
      {2, -1, true, "", 2},
      {3, AdvUiManager::kKindVodeza, false, "HelpVodeza", 3},
      {4, AdvUiManager::kKindProgramWorld, false, "HelpProgramWorld", 1},
      {5, AdvUiManager::kKindSubManager, false, "", 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.kind);
    state_->SetWork(2, c.kind);
    manager_->Story().requested_mode_resident = -1;
    manager_->ApplyMode();
    EXPECT_EQ(state_->scene_kind, c.kind);
    EXPECT_EQ(manager_->GetAdvUi() != nullptr ? manager_->GetAdvUi()->GetKind() : -1, c.adv_ui_kind);
    EXPECT_EQ(manager_->GetTrialController() != nullptr, c.trial);
    EXPECT_STREQ(state_->help_id, c.help_id);
    EXPECT_EQ(manager_->Story().requested_mode_resident, c.mode_resident);
    EXPECT_EQ(manager_->Story().plain_scene_started, c.kind == 5 ? 1 : 0);
    // The same kind again rebuilds nothing.
    manager_->Story().requested_mode_resident = -1;
    manager_->ApplyMode();
    EXPECT_EQ(manager_->Story().requested_mode_resident, -1);
  }
  manager_->EndScene();
  EXPECT_EQ(state_->scene_kind, 0);
  EXPECT_EQ(manager_->GetAdvUi(), nullptr);
}

TEST_F(WrdStoryStepTest, TheScenesEndReleasesEveryModelEvenOneStillLoadingAndAsksTheStageToGo) {
  struct Case {
    const char* name;
    bool held;  // the loader still busy when the scene ends
  };
  const Case kCases[] = {{"every model loaded", false}, {"one model still loading", true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CharaModelManager* models = CharaModelManager::Create();
    BgModel* stage = BgModel::GetInstance();
    ASSERT_EQ(stage->Load("NOWHERE"), 1);  // no data: an empty stage
    for (int i = 0; i < 32 && stage->IsLoadFinished() == 0; ++i) stage->Update();
    ASSERT_EQ(stage->GetLoadState(), BgModel::kLoadLoaded);
    models->LoadModel(3, 0, -1);
    CharaModelManager::SetBackgroundHeld(c.held);
    const int32_t loading = models->LoadModel(4, 0, -1);
    ASSERT_GE(loading, 0);
    ASSERT_EQ(models->IsModelLoaded(loading), c.held ? 0 : 1);
    state_->SetWork(2, 1);
    manager_->ApplyMode();
    manager_->EndScene();
    EXPECT_EQ(state_->scene_kind, 0);
    EXPECT_EQ(stage->GetQueuedState(), BgModel::kLoadClearStart) << "the release asked";
    EXPECT_EQ(models->FindCharaModelIndex(4), -1) << "marked for release";
    // The next stage's load waits for the release, which comes with the load's end.
    EXPECT_EQ(models->AreAllReleased(), !c.held);
    CharaModelManager::SetBackgroundHeld(false);
    models->Update();
    EXPECT_TRUE(models->AreAllReleased());
    EXPECT_EQ(models->GetCharaModel(loading), nullptr);
    CharaModelManager::Destroy();
    BgModel::Destroy();
  }
}

TEST_F(WrdStoryStepTest, AMapJumpToTheCurrentMapKeepsTheCallStackAnotherClearsIt) {
  // Records: first condition, second condition, source map, choice, target, entry.
  const int16_t records[][6] = {{0, 0, 10, 1, 20, 3}, {7, 0, 10, 2, 30, 4}};
  std::vector<uint8_t> table(sizeof(records));
  std::memcpy(table.data(), records, sizeof(records));
  manager_->BindMapJumpTable(table.data(), table.size());
  struct Case {
    const char* name;
    int32_t map, choice;
    int16_t work0;
    int16_t map_after, entry;
    bool kept;
  };
  const Case kCases[] = {
      {"no record: the current map", 10, 0, 0, 10, -1, true},
      {"a record to another map", 10, 1, 0, 20, 3, false},
      {"a record whose condition is not met", 10, 2, 6, 10, -1, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Bind("LOG\nLOG\nLOG\nLOG\n", 0);
    Bind("LOG\nLOG\nLOG\n", 1);
    state_->depth = 1;
    state_->pc[0] = 6;
    state_->pc[1] = 4;
    state_->mode_start_position = 2;
    state_->map_id = 10;
    state_->SetWork(0, c.work0);
    manager_->Story().handbook_open = 1;
    // Another map's script comes from the exploration scene's controller.
    state_->SetWork(WrdScriptManager::kWorkMode, 1);
    manager_->ApplyMode();
    g_frames = 0;
    manager_->MapJump(c.map, c.choice);
    EXPECT_EQ(state_->map_id, c.map_after);
    EXPECT_EQ(state_->map_jump_entry, c.entry);
    EXPECT_EQ(manager_->Story().handbook_open, 0);
    if (c.kept) {
      EXPECT_NE(manager_->GetReader(0), nullptr);
      EXPECT_NE(manager_->GetReader(1), nullptr);
      EXPECT_EQ(state_->depth, 1);
      EXPECT_EQ(state_->pc[0], 6);
      EXPECT_EQ(state_->pc[1], 2) << "back to the mode start";
      EXPECT_TRUE(state_->GetFlag(5));
      EXPECT_EQ(g_frames, 2);
    } else {
      for (int32_t d = 0; d < kWrdDepthCount; ++d) {
        EXPECT_EQ(manager_->GetReader(d), nullptr) << d;
        EXPECT_EQ(state_->pc[d], 0) << d;
        EXPECT_EQ(state_->script_file[d][0], '\0') << d;
      }
      EXPECT_EQ(state_->depth, 0);
      EXPECT_EQ(state_->previous_map_id, 0);
      EXPECT_EQ(manager_->Story().story_busy, 1);
    }
  }
}

TEST_F(WrdManagerTest, ATemporaryRunStartsAndStops) {
  WrdScriptManager::SetFrameWait(&CountFrame);
  ASSERT_TRUE(manager_->StartTemporaryRun("gallery/casino_00", "lab_Top"));
  ASSERT_TRUE(manager_->HasRun());
  EXPECT_EQ(manager_->GetWorkingState()->state_number, 2);
  EXPECT_TRUE(manager_->GetWorkingState()->GetFlag(7));
  EXPECT_EQ(manager_->Story().story_busy, 1);
  EXPECT_EQ(manager_->Loader().readers_rebuild, 1);
  manager_->StopRun();
  EXPECT_FALSE(manager_->HasRun());
  const std::string log =
      CaptureLog(KtLogLevel::kError, [&] { EXPECT_FALSE(manager_->StartTemporaryRun("no_slash", "lab_Top")); });
  EXPECT_NE(log.find("no_slash"), std::string::npos) << log;
  EXPECT_FALSE(manager_->HasRun());
  WrdScriptManager::SetFrameWait(nullptr);
}

// ---------------------------------------------------------------- RunStory

// What the first frame of a run saw; the frame then ends the run.
struct FirstFrame {
  int frames = 0;
  const uint8_t* saved_slot = nullptr;
  int32_t state_number = -1;
  int32_t readers_rebuild = 0;
  int32_t restore_state = 0;
  int32_t backlog_allowed = 0;
  std::string start_name;
};
FirstFrame g_first;

// Ends the run at its first frame; the frame the start's unload waits (before
// the run is under way, story busy still 0) does not count.
void EndAtFirstFrame() {
  WrdScriptManager* manager = WrdScriptManager::GetInstance();
  if (manager->Story().story_busy == 0) return;
  if (g_first.frames++ == 0) {
    g_first.saved_slot = manager->GetSavedSlot();
    g_first.state_number = manager->GetWorkingState()->state_number;
    g_first.readers_rebuild = manager->Loader().readers_rebuild;
    g_first.restore_state = manager->Restore().restore_state;
    g_first.backlog_allowed = manager->IsBacklogAllowed();
    g_first.start_name = GetStoryStartName();
    // The run changes the live image; a run that reverts takes it back.
    SaveData::GetInstance()->live.chapter = 99;
  }
  manager->Story().step_started = 1;
  manager->GetWorkingState()->scene_kind = 6;
}

class WrdRunStoryTest : public WrdManagerTest, public q7test::ResidentRows {
 protected:
  void SetUp() override {
    resident_ = GameResidentManager::Create();
    ASSERT_NE(resident_, nullptr);
    WrdManagerTest::SetUp();
    Load(ChapterTable::Get(resident_), 2, {{"chap5", 5}, {"chap6", 6}});
    Load(SaveSceneTable::Get(resident_), 1, {{"start", 1}, {"end", 2}});
    ResetModeDispatcherForTest();
    g_first = FirstFrame{};
    WrdScriptManager::SetFrameWait(&EndAtFirstFrame);
  }
  void TearDown() override {
    WrdScriptManager::SetFrameWait(nullptr);
    ResetModeDispatcherForTest();
    WrdManagerTest::TearDown();
    GameResidentManager::Destroy();
  }
  static void SetSecondLineInProgress(int32_t on) {
    std::memcpy(SaveData::GetScriptState(1) + offsetof(WrdScriptState, second_line_in_progress), &on, sizeof(on));
  }
};

TEST_F(WrdRunStoryTest, StartNamesChooseTheScriptTheRecordAndTheNextMode) {
  struct Case {
    const char* start;
    const char* chapter;
    const char* save_point;
    int32_t second_line;
    const char* start_after;
    int32_t record;        // -1: nothing runs
    int32_t start_kind;    // 1 a new script, 2 resume
    int32_t mode;
    int32_t cursor_item;
  };
  const Case kCases[] = {
      {"chap1/chap1_top", "chap5", "start", 0, "chap1/chap1_top", 0, 1, kGameModeTitle, 1},
      {"Continue", "chap5", "end", 0, "chap6/chap6_top", 0, 1, kGameModeTitle, 1},
      {"Continue", "chap6", "end", 0, "chap0/prologue_top", 0, 1, kGameModeTitle, 1},
      {"Continue", "chap5", "start", 0, "Continue", 0, 2, kGameModeTitle, 1},
      // The test for the second story line is "vodeza" as written, so a resumed
      // "ContinueVodeza" goes back to the title's first group.
      {"ContinueVodeza", "chap5", "start", 0, "ContinueVodeza", 1, 2, kGameModeTitle, 1},
      {"ContinueVodeza", "chap5", "start", 1, "vodeza/vodeza_top", 1, 1, kGameModeVodeza, 5},
      {"vodeza/vodeza_top", "chap5", "start", 0, "vodeza/vodeza_top", 1, 1, kGameModeTitle, 5},
      {"", "chap5", "start", 0, "", -1, 0, kGameModeTitle, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.start) + " / " + c.save_point);
    g_first = FirstFrame{};
    SaveData::SetChapter(c.chapter);
    SaveData::SetSavePoint(c.save_point);
    SetSecondLineInProgress(c.second_line);
    SetTitleMenuCursor(0, 0);
    SetStoryStartScript(c.start);
    SetGameMode(kGameModeStory);
    manager_->RunStory();
    EXPECT_FALSE(manager_->HasRun());
    EXPECT_EQ(GetGameMode(), c.mode);
    int32_t group = -1, item = -1;
    GetTitleMenuCursor(&group, &item);
    EXPECT_EQ(item, c.cursor_item);
    if (c.record < 0) {
      EXPECT_EQ(g_first.frames, 0);
      continue;
    }
    EXPECT_EQ(g_first.frames, 1);
    EXPECT_EQ(g_first.start_name, c.start_after);
    EXPECT_EQ(g_first.saved_slot, SaveData::GetScriptState(c.record));
    EXPECT_EQ(g_first.state_number, c.record);
    // Both load their scripts first: a new one at its label, a resumed one at its saved counters.
    EXPECT_EQ(g_first.readers_rebuild, 1);
    EXPECT_EQ(g_first.restore_state, c.start_kind == 2 ? 1 : 0);
    if (c.record == 1 && c.start_kind == 1) {
      EXPECT_EQ(g_first.backlog_allowed, 1);
    }
  }
}

TEST_F(WrdRunStoryTest, ACasinoRunNeitherCopiesNorRevertsTheSaveImage) {
  struct Case {
    const char* start;
    uint16_t saved_after;  // the saved copy's chapter after the run
    uint16_t live_after;
  };
  const Case kCases[] = {
      {"chap1/chap1_top", 10, 10},   // copied at the start, reverted at the end
      {"gallery/casino_00", 55, 99},  // neither
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.start);
    g_first = FirstFrame{};
    SaveData::GetInstance()->live.chapter = 10;
    SaveData::GetInstance()->saved.chapter = 55;
    SetStoryStartScript(c.start);
    manager_->RunStory();
    EXPECT_EQ(g_first.frames, 1);
    EXPECT_EQ(SaveData::GetInstance()->saved.chapter, c.saved_after);
    EXPECT_EQ(SaveData::GetInstance()->live.chapter, c.live_after);
  }
}

// The program's quit in the middle of a run (a frame limit, the window
// closed): logged as cut off where it stood, never as the run's end, which a
// run waiting on a press it never got was read as.
bool g_quit = false;
void QuitAtFirstFrame() {
  if (WrdScriptManager::GetInstance()->Story().story_busy != 0) g_quit = true;
}

TEST_F(WrdRunStoryTest, ARunTheQuitStopsIsLoggedCutOffNotEnded) {
  FakeModeDispatcherService dispatcher;
  dispatcher.stopping = [] { return g_quit; };
  SetModeDispatcherService(&dispatcher);
  struct Case {
    void (*frame)();
    const char* expected;
    const char* absent;
  };
  const Case kCases[] = {
      {&QuitAtFirstFrame,
       "story: run of \"chap1/chap1_top\" cut off by the program's quit, in chap1/chap1_top at code position 0000",
       "\" ended"},
      {&EndAtFirstFrame, "story: run of \"chap1/chap1_top\" ended", "cut off"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.expected);
    g_quit = false;
    g_first = FirstFrame{};
    WrdScriptManager::SetFrameWait(c.frame);
    SetStoryStartScript("chap1/chap1_top");
    const std::string log = q7test::CaptureLog(KtLogLevel::kInfo, [&] { manager_->RunStory(); });
    EXPECT_NE(log.find(c.expected), std::string::npos) << log;
    EXPECT_EQ(log.find(c.absent), std::string::npos) << log;
    EXPECT_FALSE(manager_->HasRun());
  }
}

}  // namespace
