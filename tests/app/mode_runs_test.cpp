// The runs of modes 3-6 to their exits, with the mode tasks in a task tree of
// the test's own whose render commands run at once (the test thread is the
// queue's window thread): the bonus modes return to the title with the
// cursor on their entry only after the engine has freed the mode task, at
// least two frames after the root finished; the second story line's menu
// starts, continues or goes back; the novel test mode ends on decide, cancel
// or START.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/bonus_mode_run.h"
#include "app/mode_run_loop.h"
#include "app/novel_mode.h"
#include "app/vodeza_mode_run.h"
#include "bonus/board/rsc_success_table_manager.h"
#include "bonus/framework/rsc_root_task.h"
#include "kernel/task.h"
#include "kernel/task_server.h"
#include "kernel/thread.h"
#include "media/pad.h"
#include "menus/vodeza_mode_screen.h"
#include "menus/vodeza_top_menu.h"
#include "menus/vodeza_top_menu_panel.h"
#include "shell/mode_dispatcher.h"
#include "shell/render_command_queue.h"

namespace {

KtTask* g_task_root = nullptr;

class TreeEnvironment final : public ModeRunnerEnvironment {
 public:
  KtTask* TaskRoot() const override { return g_task_root; }
};
const TreeEnvironment g_tree_environment;

class ModeRuns : public testing::Test {
 protected:
  void SetUp() override {
    ResetModeDispatcherForTest();
    server_ = new KtTaskServer;
    g_task_root = new KtTask(server_, "TaskRoot");
    RenderCommandQueue::Instance().SetWindowThreadId(KtGetCurrentThreadId());
    SetModeEnvironment(&g_tree_environment);
  }
  void TearDown() override {
    SetModeEnvironment(nullptr);
    RenderCommandQueue::Instance().SetWindowThreadId(0);
    delete server_;
    g_task_root = nullptr;
    ResetModeDispatcherForTest();
  }

  KtTaskServer* server_ = nullptr;
};

// A main task that records what the root asks of it and finishes on request.
std::vector<std::string> g_calls;
int32_t g_finished = 0;

class RecordingMainTask : public RscTaskBase {
 public:
  void Step() override { g_calls.push_back("step"); }
  void Update() override { g_calls.push_back("update"); }
  void PostUpdate() override { g_calls.push_back("post"); }
  void Draw() override { g_calls.push_back("draw"); }
  int32_t IsFinished() const override { return g_finished; }
};

RscRootTask* CreateRecordingRoot() {
  return new RscRootTask(RscTaskFactory([]() -> RscTaskBase* { return new RecordingMainTask(); }));
}

TEST_F(ModeRuns, ABonusModeReturnsToTheTitleOnlyOnceItsTaskIsFreed) {
  struct Case {
    int32_t mode;
    const char* task_name;
    int32_t finish_frame;
  };
  const Case cases[] = {{3, "SuccessTask", 0}, {3, "SuccessTask", 4}, {4, "RpgTask", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode * 100 + c.finish_frame);
    g_calls.clear();
    g_finished = 0;
    SetGameMode(c.mode);
    ModeTaskTreeHost host;
    BonusModeRun run(c.mode, host, &CreateRecordingRoot);
    run.Start();
    EXPECT_EQ(RscSuccessTableManager::GetInstance() != nullptr, c.mode == 3);
    BeginModeTask(c.mode, BonusModeTaskKind(c.mode));
    KtTask* task = CurrentModeTask();
    ASSERT_NE(task, nullptr);
    EXPECT_STREQ(task->GetName(), c.task_name);
    const int32_t serial = CurrentModeTaskSerial();
    EXPECT_EQ(serial, task->GetSerialId());

    int32_t done_frame = -1;
    for (int32_t frame = 0; frame < 20 && done_frame < 0; ++frame) {
      if (frame == c.finish_frame) g_finished = 1;
      if (run.Step()) done_frame = frame;
      if (frame == 0 && c.finish_frame > 0) {
        // The mode task's phase-3 hook draws the root while it runs.
        task->PrePhase3();
        EXPECT_EQ(g_calls, (std::vector<std::string>{"step", "update", "post", "draw"}));
      }
      const bool freed = KtTaskFindBySerial(serial, nullptr) == nullptr;
      if (done_frame < 0) {
        EXPECT_EQ(GetGameMode(), c.mode);
      } else {
        EXPECT_TRUE(freed) << "the mode ended before its task was freed";
      }
      if (frame >= c.finish_frame) {
        EXPECT_FALSE(run.HasRoot());
        EXPECT_EQ(RscSuccessTableManager::GetInstance(), nullptr);
      }
      server_->DeleteDeadTasks();
    }
    ASSERT_GE(done_frame, c.finish_frame + 2);
    EXPECT_EQ(GetGameMode(), kGameModeTitle);
    int32_t group = -1, item = -1;
    GetTitleMenuCursor(&group, &item);
    EXPECT_EQ(group, 1);
    EXPECT_EQ(item, c.mode);
    // Once the root is gone nothing draws it.
    g_calls.clear();
    DrawBonusModeRoot();
    EXPECT_TRUE(g_calls.empty());
  }
}

TEST_F(ModeRuns, ABonusModeWaitsForItsTaskBeforeKillingItButNotForEver) {
  class Host : public BonusModeHost {
   public:
    int32_t serial = 0;
    int32_t kills = 0;
    int32_t ModeTaskSerial() override { return serial; }
    void PostModeTaskKill() override { ++kills; }
    bool ModeTaskExists(int32_t) override { return kills == 0; }
  } host;
  g_finished = 1;
  BonusModeRun run(kGameModeRpg, host, &CreateRecordingRoot);
  run.Start();
  EXPECT_FALSE(run.Step());
  EXPECT_FALSE(run.Step());
  EXPECT_EQ(host.kills, 0);
  host.serial = 7;
  EXPECT_FALSE(run.Step());
  EXPECT_EQ(host.kills, 1);
  EXPECT_TRUE(run.Step());
  EXPECT_EQ(GetGameMode(), kGameModeTitle);

  // A task that is never made: the run gives up after its wait.
  host.serial = 0;
  host.kills = 0;
  SetGameMode(kGameModeRpg);
  BonusModeRun orphan(kGameModeRpg, host, &CreateRecordingRoot);
  orphan.Start();
  int32_t frames = 1;
  while (!orphan.Step() && frames < 2 * BonusModeRun::kTaskWaitFrames) ++frames;
  EXPECT_EQ(frames, BonusModeRun::kTaskWaitFrames);
  EXPECT_EQ(host.kills, 0);
  EXPECT_EQ(GetGameMode(), kGameModeTitle);
}

VodezaMenuInput Key(char key) {
  VodezaMenuInput input;
  input.up = key == 'u';
  input.down = key == 'd';
  input.decide = key == 'D';
  input.cancel = key == 'C';
  return input;
}

TEST_F(ModeRuns, TheSecondStoryLinesMenuStartsContinuesOrGoesBack) {
  struct Case {
    const char* keys;  // one frame each once the menu is up
    int32_t mode;
    const char* start_name;
  };
  const Case cases[] = {
      {"D", kGameModeStory, "vodeza/vodeza_top"},
      {"dD", kGameModeStory, "ContinueVodeza"},
      {"ddD", kGameModeTitle, ""},
      {"C", kGameModeTitle, ""},
      {"d.C", kGameModeTitle, ""},
      {"uD", kGameModeTitle, ""},  // up from the first entry wraps to the last
      {"dddD", kGameModeStory, "vodeza/vodeza_top"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ResetModeDispatcherForTest();
    SetGameMode(kGameModeVodeza);
    VodezaModeScreen screen;
    VodezaTopMenu menu([] { return g_task_root; });
    VodezaModeRun run(screen, menu);
    run.Start();
    // Without a flash manager the screen is ready at once; a decide before
    // the menu is up chooses nothing.
    EXPECT_FALSE(run.Step(Key('D')));
    EXPECT_EQ(run.state(), 1);
    EXPECT_FALSE(run.Step(Key('D')));
    EXPECT_EQ(run.state(), 2);
    ASSERT_NE(GetVodezaTopMenuPanel(), nullptr);
    EXPECT_EQ(GetVodezaTopMenuPanel()->GetParent(), g_task_root);
    bool done = false;
    for (const char* k = c.keys; *k != '\0'; ++k) {
      EXPECT_FALSE(done) << "ended before the last key";
      done = run.Step(Key(*k));
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(GetGameMode(), c.mode);
    EXPECT_STREQ(GetStoryStartName(), c.start_name);
    int32_t group = -1, item = -1;
    GetTitleMenuCursor(&group, &item);
    if (c.mode == kGameModeTitle) {
      EXPECT_EQ(group, 1);
      EXPECT_EQ(item, 5);
    }
    screen.ReleaseFlash();
    menu.ReleaseFlash();
    EXPECT_EQ(GetVodezaTopMenuPanel(), nullptr);
    server_->DeleteDeadTasks();
    server_->DeleteDeadTasks();
  }
}

TEST(NovelMode, EndsOnDecideCancelOrStart) {
  struct Case {
    const char* what;
    uint32_t held;
    uint32_t trigger;
    bool ends;
  };
  const Case cases[] = {
      {"decide", 0x20, 0x20, true},
      {"cancel", 0x40, 0x40, true},
      {"START", 0x400000, 0x400000, true},
      {"BACK", 0x800000, 0x800000, false},
      {"START held from before", 0x400000, 0, false},
      {"nothing", 0, 0, false},
  };
  KtPad pad(0);
  for (const Case& c : cases) {
    pad.SetButtons(c.held, c.trigger);
    EXPECT_EQ(IsNovelModeExit(&pad), c.ends) << c.what;
  }
  EXPECT_FALSE(IsNovelModeExit(nullptr));
}

}  // namespace
