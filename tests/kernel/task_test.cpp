#include "kernel/task.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kernel/task_server.h"
#include "support/fake_services.h"
#include "support/scoped_engine_globals.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace task_test {

namespace {

std::vector<std::string> g_log;

void Note(const std::string& entry) { g_log.push_back(entry); }

std::string Log() {
  std::string joined;
  for (const std::string& entry : g_log) joined += (joined.empty() ? "" : " ") + entry;
  g_log.clear();
  return joined;
}

// Writes "name.PreN" (or "name.PreN(pass)") for every hook of every phase, and
// "~name" when destroyed.
class Recorder : public KtTask {
 public:
  Recorder(KtTask* parent, const char* name) : KtTask(parent, name) {}
  Recorder(KtTaskServer* server, const char* name) : KtTask(server, name) {}
  ~Recorder() override { Note(std::string("~") + GetName()); }

#define RECORD_PHASE(n)                                               \
  void PrePhase##n(int32_t pass) override { Hook("Pre" #n, pass); }   \
  void PrePhase##n() override { Hook("Pre" #n, -1); }                 \
  void PostPhase##n(int32_t pass) override { Hook("Post" #n, pass); } \
  void PostPhase##n() override { Hook("Post" #n, -1); }
  RECORD_PHASE(1)
  RECORD_PHASE(2)
  RECORD_PHASE(3)
  RECORD_PHASE(4)
  RECORD_PHASE(5)
  RECORD_PHASE(6)
  RECORD_PHASE(7)
  RECORD_PHASE(8)
#undef RECORD_PHASE

  // Runs once, inside the next hook of the named kind.
  std::string action_hook;
  std::function<void()> action;

 private:
  void Hook(const std::string& hook, int32_t pass) {
    std::string entry = std::string(GetName()) + "." + hook;
    if (pass >= 0) entry += "(" + std::to_string(pass) + ")";
    Note(entry);
    if (action && hook == action_hook) {
      auto run = std::move(action);
      action = nullptr;
      run();
    }
  }
};

// Overrides no hook; only records its destruction.
class Plain : public KtTask {
 public:
  Plain(KtTask* parent, const char* name) : KtTask(parent, name) {}
  Plain(KtTaskServer* server, const char* name) : KtTask(server, name) {}
  ~Plain() override { Note(std::string("~") + GetName()); }
};

// Counts the calls that reach the default hooks of phase 1.
class CountingDefault : public KtTask {
 public:
  using KtTask::KtTask;
  void PrePhase1() override {
    ++pre;
    KtTask::PrePhase1();
  }
  void PostPhase1(int32_t pass) override {
    ++post_pass;
    KtTask::PostPhase1(pass);
  }
  int pre = 0;
  int post_pass = 0;
};

int g_file_passes = 0;

class TaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    g_file_passes = 0;
    services_.RouteCalls([](const std::string& line) {
      g_file_passes += line == "file.update";
      Note(line);
    });
    ASSERT_EQ(KtTaskServer::GetInstance(), nullptr);
    server_ = new KtTaskServer;
    ASSERT_NE(server_, nullptr);
  }
  void TearDown() override {
    delete server_;
    g_log.clear();
  }

  template <class T, class Parent>
  T* Make(Parent* parent, const char* name) {
    T* task = new T(parent, name);
    EXPECT_NE(task, nullptr);
    return task;
  }

  void Dispatch(int32_t phase, int32_t pass) {
    switch (phase) {
      case 1:
        pass < 0 ? server_->RunPhase1() : server_->RunPhase1(pass);
        break;
      case 2:
        pass < 0 ? server_->RunPhase2() : server_->RunPhase2(pass);
        break;
      case 3:
        pass < 0 ? server_->RunPhase3() : server_->RunPhase3(pass);
        break;
      case 4:
        pass < 0 ? server_->RunPhase4() : server_->RunPhase4(pass);
        break;
    }
  }
  void RunFrame() {
    for (int32_t phase = 1; phase <= 4; ++phase) Dispatch(phase, -1);
  }

  ScopedEngineGlobals globals_{/*clear=*/true};
  FakeServices services_;  // installed by the tests that watch them
  KtTaskServer* server_ = nullptr;
};

// Adds "(pass)" to every hook entry of an expected log.
std::string WithPass(const std::string& log, int32_t pass) {
  if (pass < 0 || log.empty()) return log;
  std::string out;
  size_t start = 0;
  while (start <= log.size()) {
    size_t end = log.find(' ', start);
    if (end == std::string::npos) end = log.size();
    out += (out.empty() ? "" : " ") + log.substr(start, end - start) + "(" + std::to_string(pass) + ")";
    start = end + 1;
  }
  return out;
}

TEST_F(TaskTest, TasksAreNumberedAndAppendedAsLastChild) {
  auto* root = Make<Plain>(server_, "root");
  auto* a = Make<Plain>(root, "a");
  auto* b = Make<Plain>(root, "b");
  auto* c = Make<Plain>(root, "c");
  auto* top = Make<Plain>(server_, "top");

  EXPECT_EQ(server_->GetFirstTask(), root);
  EXPECT_EQ(KtTaskGetFirstTask(), root);
  EXPECT_EQ(root->GetSerialId(), 1);
  EXPECT_EQ(c->GetSerialId(), 4);
  EXPECT_EQ(top->GetSerialId(), 5);
  EXPECT_EQ(server_->NextSerial(), 6);

  EXPECT_EQ(root->GetPrevious(), nullptr);
  EXPECT_EQ(root->GetNext(), top);
  EXPECT_EQ(top->GetPrevious(), root);
  EXPECT_EQ(root->GetFirstChild(), a);
  EXPECT_EQ(a->GetPrevious(), root);  // a first child points back at its parent
  EXPECT_EQ(a->GetNext(), b);
  EXPECT_EQ(b->GetPrevious(), a);
  EXPECT_EQ(c->GetNext(), nullptr);
  EXPECT_EQ(c->GetParent(), root);
  EXPECT_EQ(top->GetParent(), nullptr);
  EXPECT_EQ(b->GetStateWord(), 0u);
  EXPECT_EQ(b->GetSkipWord(), 0u);
  EXPECT_EQ(b->GetDeathCounter(), 0);
}

TEST_F(TaskTest, EachPhaseWalksPreChildrenPostInTreeOrder) {
  auto* root = Make<Recorder>(server_, "r");
  auto* a = Make<Recorder>(root, "a");
  Make<Recorder>(a, "a1");
  Make<Recorder>(a, "a2");
  Make<Recorder>(root, "b");
  Make<Recorder>(server_, "t");

  for (int32_t phase = 1; phase <= 4; ++phase) {
    for (int32_t pass : {-1, 0, 7}) {
      SCOPED_TRACE("phase " + std::to_string(phase) + " pass " + std::to_string(pass));
      const std::string p = std::to_string(phase);
      const std::string expected = "r.Pre" + p + " a.Pre" + p + " a1.Pre" + p + " a1.Post" + p + " a2.Pre" + p +
                                   " a2.Post" + p + " a.Post" + p + " b.Pre" + p + " b.Post" + p + " r.Post" + p +
                                   " t.Pre" + p + " t.Post" + p;
      Dispatch(phase, pass);
      EXPECT_EQ(Log(), WithPass(expected, pass));
    }
  }
}

TEST_F(TaskTest, CurrentPhaseIsSetDuringEachWalk) {
  auto* task = Make<Recorder>(server_, "t");
  std::vector<int32_t> seen;
  for (int32_t phase = 1; phase <= 4; ++phase) {
    task->action_hook = "Pre" + std::to_string(phase);
    task->action = [&seen] { seen.push_back(KtTaskGetCurrentPhase()); };
    Dispatch(phase, -1);
    EXPECT_EQ(server_->GetCurrentPhase(), 0);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST_F(TaskTest, HooksThatAreNotOverriddenRunOnceThenOnlyTheirBitIsTested) {
  auto* plain = Make<Plain>(server_, "plain");
  auto* counting = Make<CountingDefault>(server_, "counting");
  for (int frame = 0; frame < 3; ++frame) {
    RunFrame();
    for (int32_t phase = 1; phase <= 4; ++phase) Dispatch(phase, 2);
  }
  EXPECT_EQ(counting->pre, 1);
  EXPECT_EQ(counting->post_pass, 1);
  // Every hook of phases 1-4 has marked itself, with and without the pass number.
  EXPECT_EQ(plain->GetSkipWord(), 0xFFFFu);
  EXPECT_EQ(counting->GetSkipWord(), 0xFFFFu);

  // Phases 5-8 are never dispatched by the server, but the walk marks them the same way.
  for (int32_t phase = 5; phase <= 8; ++phase) KtTaskWalkPhase(plain, phase);
  EXPECT_EQ(plain->GetSkipWord(), 0xFFFFFFu);
  for (int32_t phase = 5; phase <= 8; ++phase) KtTaskWalkPhase(plain, phase, 1);
  EXPECT_EQ(plain->GetSkipWord(), 0xFFFFFFFFu);

  // An overriding hook is called every time.
  auto* recorder = Make<Recorder>(server_, "rec");
  server_->RunPhase1();
  server_->RunPhase1();
  EXPECT_EQ(Log(), "rec.Pre1 rec.Post1 rec.Pre1 rec.Post1");
  EXPECT_EQ(recorder->GetSkipWord(), 0u);
}

TEST_F(TaskTest, StateBitsSwitchHooksAndChildrenPerPhase) {
  struct Case {
    int32_t phase;
    uint32_t bits;  // on the parent P, whose child is C
    const char* expected;
  };
  const Case cases[] = {
      {1, kKtTaskPhase1Off, "C.Pre1 C.Post1"},
      {1, kKtTaskPhase1ChildrenOff, "P.Pre1 P.Post1"},  // Post still runs
      {1, kKtTaskPhase2Off | kKtTaskPhase3Off | kKtTaskPhase4Off, "P.Pre1 C.Pre1 C.Post1 P.Post1"},
      {2, kKtTaskPhase2Off, "C.Pre2 C.Post2"},
      {2, kKtTaskPhase2ChildrenOff, "P.Pre2 P.Post2"},
      {3, kKtTaskPhase3Off, "C.Pre3 C.Post3"},
      {3, kKtTaskPhase3ChildrenOff, "P.Pre3 P.Post3"},
      {4, kKtTaskPhase4Off, "C.Pre4 C.Post4"},
      {4, kKtTaskPhase4ChildrenOff, "P.Pre4 P.Post4"},
      {4, kKtTaskPhase3Off, "P.Pre4 C.Pre4 C.Post4 P.Post4"},
      // The phase-3 bits cover phases 5 to 8 as well.
      {5, kKtTaskPhase3Off, "C.Pre5 C.Post5"},
      {6, kKtTaskPhase3Off, "C.Pre6 C.Post6"},
      {7, kKtTaskPhase3Off, "C.Pre7 C.Post7"},
      {8, kKtTaskPhase3Off, "C.Pre8 C.Post8"},
      {5, kKtTaskPhase3ChildrenOff, "P.Pre5 P.Post5"},
      {8, kKtTaskPhase3ChildrenOff, "P.Pre8 P.Post8"},
      {6, kKtTaskPhase1Off | kKtTaskPhase2Off | kKtTaskPhase4Off | kKtTaskChildUpdatesOff,
       "P.Pre6 C.Pre6 C.Post6 P.Post6"},
      // Suspended child updates: children are still drawn.
      {1, kKtTaskChildUpdatesOff, "P.Pre1 P.Post1"},
      {2, kKtTaskChildUpdatesOff, "P.Pre2 P.Post2"},
      {3, kKtTaskChildUpdatesOff, "P.Pre3 C.Pre3 C.Post3 P.Post3"},
      {4, kKtTaskChildUpdatesOff, "P.Pre4 P.Post4"},
      {3, kKtTaskDead, ""},
  };
  auto* parent = Make<Recorder>(server_, "P");
  Make<Recorder>(parent, "C");
  for (const Case& c : cases) {
    for (int32_t pass : {-1, 3}) {
      SCOPED_TRACE("phase " + std::to_string(c.phase) + " bits " + std::to_string(c.bits) + " pass " +
                   std::to_string(pass));
      parent->ClearStateBits(0xFFFFFFFFu);
      parent->SetStateBits(c.bits);
      if (pass < 0)
        KtTaskWalkPhase(parent, c.phase);
      else
        KtTaskWalkPhase(parent, c.phase, pass);
      EXPECT_EQ(Log(), WithPass(c.expected, pass));
    }
  }
  parent->ClearStateBits(0xFFFFFFFFu);
}

TEST_F(TaskTest, ChildUpdateAccessors) {
  auto* task = Make<Plain>(server_, "t");
  EXPECT_EQ(task->AreChildUpdatesSuspended(), 0);
  task->SuspendChildUpdates();
  EXPECT_EQ(task->GetStateWord(), 0xB0u);
  EXPECT_EQ(task->AreChildUpdatesSuspended(), 1);
  task->ClearStateBits(kKtTaskPhase2ChildrenOff);
  EXPECT_EQ(task->AreChildUpdatesSuspended(), 0);
  EXPECT_EQ(task->HasStateBits(kKtTaskPhase1ChildrenOff | kKtTaskPhase4ChildrenOff), 1);
  task->ResumeChildUpdates();
  EXPECT_EQ(task->GetStateWord(), 0u);
  task->AddSkipBits(0x5);
  EXPECT_EQ(task->GetSkipWord(), 0x5u);
}

TEST_F(TaskTest, KillingInAHookSkipsTheRestOfTheTask) {
  auto* parent = Make<Recorder>(server_, "P");
  Make<Recorder>(parent, "C");
  Make<Recorder>(server_, "S");
  parent->action_hook = "Pre1";
  parent->action = [parent] { parent->Kill(); };
  server_->RunPhase1();
  EXPECT_EQ(Log(), "P.Pre1 S.Pre1 S.Post1");
  server_->RunPhase2();
  EXPECT_EQ(Log(), "S.Pre2 S.Post2");
}

TEST_F(TaskTest, TasksAppendedDuringAWalkAreVisitedInTheSameDispatch) {
  auto* root = Make<Recorder>(server_, "r");
  auto* a = Make<Recorder>(root, "a");
  Make<Recorder>(root, "b");
  a->action_hook = "Pre1";
  a->action = [this, root, a] {
    Make<Recorder>(root, "late");  // appended after b in a list still being walked
    Make<Recorder>(a, "child");    // a's children are walked after its Pre hook
    Make<Recorder>(server_, "top");
  };
  server_->RunPhase1();
  EXPECT_EQ(Log(),
            "r.Pre1 a.Pre1 child.Pre1 child.Post1 a.Post1 b.Pre1 b.Post1 late.Pre1 late.Post1 r.Post1 top.Pre1 "
            "top.Post1");
}

TEST_F(TaskTest, KilledTaskIsSkippedAtOnceAndFreedAtTheEndOfTheNextFrame) {
  auto* root = Make<Recorder>(server_, "r");
  auto* victim = Make<Recorder>(root, "v");
  Make<Recorder>(victim, "v1");
  Make<Recorder>(victim, "v2");
  Make<Recorder>(root, "s");
  const int32_t victim_id = victim->GetSerialId();

  // Frame N: killed between phases 2 and 3.
  server_->RunPhase1();
  server_->RunPhase2();
  victim->Kill();
  Log();
  server_->RunPhase3();
  EXPECT_EQ(Log(), "r.Pre3 s.Pre3 s.Post3 r.Post3");
  server_->RunPhase4();
  server_->DeleteDeadTasks();
  EXPECT_EQ(Log(), "r.Pre4 s.Pre4 s.Post4 r.Post4");
  EXPECT_EQ(KtTaskFindBySerial(victim_id, nullptr), victim);
  EXPECT_EQ(victim->GetDeathCounter(), 1);

  // Frame N + 1: still skipped, then freed with its children, last to first.
  RunFrame();
  Log();
  server_->DeleteDeadTasks();
  EXPECT_EQ(Log(), "~v2 ~v1 ~v");
  EXPECT_EQ(KtTaskFindBySerial(victim_id, nullptr), nullptr);
  EXPECT_EQ(root->GetFirstChild()->GetName(), std::string("s"));
  EXPECT_EQ(root->GetFirstChild()->GetPrevious(), root);
  RunFrame();
  EXPECT_EQ(Log(),
            "r.Pre1 s.Pre1 s.Post1 r.Post1 r.Pre2 s.Pre2 s.Post2 r.Post2 r.Pre3 s.Pre3 s.Post3 r.Post3 r.Pre4 s.Pre4 "
            "s.Post4 r.Post4");
}

TEST_F(TaskTest, ChildCreatedUnderADyingParentGoesWithTheParent) {
  auto* parent = Make<Plain>(server_, "p");
  parent->Kill();
  server_->DeleteDeadTasks();  // parent at 1
  auto* late = Make<Plain>(parent, "late");
  server_->DeleteDeadTasks();  // parent at 2; the child only just counted once in the walk
  EXPECT_EQ(Log(), "~late ~p");
  EXPECT_EQ(server_->GetFirstTask(), nullptr);
  (void)late;
}

// Refuses deletion until allowed.
class Stubborn : public Plain {
 public:
  using Plain::Plain;
  bool CanDelete() override { return allowed && KtTask::CanDelete(); }
  bool allowed = false;
};

TEST_F(TaskTest, ASubtreeWaitsUntilEveryPartMayBeDeleted) {
  auto* parent = Make<Plain>(server_, "p");
  Make<Plain>(parent, "a");
  auto* stubborn = Make<Stubborn>(parent, "b");
  Make<Plain>(parent, "c");
  parent->Kill();
  server_->DeleteDeadTasks();
  server_->DeleteDeadTasks();
  // a and c go on their own (last to first); b holds the parent back.
  EXPECT_EQ(Log(), "~c ~a");
  server_->DeleteDeadTasks();
  EXPECT_EQ(Log(), "");
  stubborn->allowed = true;
  server_->DeleteDeadTasks();
  EXPECT_EQ(Log(), "~b ~p");
  EXPECT_EQ(server_->GetFirstTask(), nullptr);
}

TEST_F(TaskTest, DeletionPassRunsLastToFirstAndLeavesLiveTasks) {
  auto* a = Make<Plain>(server_, "a");
  auto* b = Make<Plain>(server_, "b");
  auto* c = Make<Plain>(server_, "c");
  auto* child = Make<Plain>(b, "b1");
  a->Kill();
  c->Kill();
  child->Kill();
  server_->DeleteDeadTasks();
  server_->DeleteDeadTasks();
  EXPECT_EQ(Log(), "~c ~b1 ~a");
  EXPECT_EQ(server_->GetFirstTask(), b);
  EXPECT_EQ(b->GetPrevious(), nullptr);
  EXPECT_EQ(b->GetNext(), nullptr);
  EXPECT_EQ(b->GetFirstChild(), nullptr);
}

int32_t g_phase_in_destructor = -1;
class PhaseWatcher : public KtTask {
 public:
  using KtTask::KtTask;
  ~PhaseWatcher() override { g_phase_in_destructor = KtTaskGetCurrentPhase(); }
};

TEST_F(TaskTest, DispatchesRunTheFileServerOnlyWhenThereAreTasks) {
  services_.Install();
  RunFrame();
  server_->RunPhase3(0);
  server_->DeleteDeadTasks();
  EXPECT_EQ(g_file_passes, 0);
  EXPECT_EQ(Log(), "");

  auto* task = Make<PhaseWatcher>(server_, "t");
  RunFrame();
  server_->RunPhase3(0);
  server_->RunPhase3(1);
  EXPECT_EQ(g_file_passes, 6);
  Log();
  task->Kill();
  server_->DeleteDeadTasks();
  server_->DeleteDeadTasks();
  EXPECT_EQ(Log(), "vrm.mode 2 file.update vrm.mode 0 vrm.mode 2 file.update vrm.mode 0");
  EXPECT_EQ(g_phase_in_destructor, 5);
  EXPECT_EQ(server_->GetCurrentPhase(), 0);
}

TEST_F(TaskTest, DestroyNowFreesTheSubtreeAtOnceAndUnlinks) {
  auto* parent = Make<Plain>(server_, "p");
  auto* a = Make<Plain>(parent, "a");
  auto* b = Make<Plain>(parent, "b");
  Make<Plain>(b, "b1");
  Make<Plain>(b, "b2");
  auto* c = Make<Plain>(parent, "c");
  b->DestroyNow();  // a middle child
  EXPECT_EQ(Log(), "~b2 ~b1 ~b");
  EXPECT_EQ(a->GetNext(), c);
  EXPECT_EQ(c->GetPrevious(), a);
  a->DestroyNow();  // the first child
  EXPECT_EQ(parent->GetFirstChild(), c);
  EXPECT_EQ(c->GetPrevious(), parent);
  auto* second = Make<Plain>(server_, "second");
  parent->DestroyNow();  // the first top-level task
  EXPECT_EQ(Log(), "~a ~c ~p");
  EXPECT_EQ(server_->GetFirstTask(), second);
  EXPECT_EQ(second->GetPrevious(), nullptr);
}

TEST_F(TaskTest, FindBySerialSearchesDepthFirst) {
  auto* root = Make<Plain>(server_, "r");
  auto* a = Make<Plain>(root, "a");
  auto* a1 = Make<Plain>(a, "a1");
  auto* b = Make<Plain>(root, "b");
  auto* top = Make<Plain>(server_, "top");
  auto* top1 = Make<Plain>(top, "top1");

  struct Case {
    KtTask* from;
    KtTask* wanted;
    bool found;
  };
  const Case cases[] = {{root, root, true}, {root, a1, true},    {root, b, true},      {a, b, false},
                        {top, top1, true},  {nullptr, a1, true}, {nullptr, top1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wanted->GetName());
    KtTask* expected = c.found ? c.wanted : nullptr;
    EXPECT_EQ(KtTaskFindBySerial(c.wanted->GetSerialId(), c.from), expected);
    EXPECT_EQ(KtTaskFindLiveBySerial(c.wanted->GetSerialId(), c.from), expected);
  }
  EXPECT_EQ(KtTaskFindBySerial(999, nullptr), nullptr);

  a->Kill();
  EXPECT_EQ(KtTaskFindBySerial(a->GetSerialId(), nullptr), a);
  EXPECT_EQ(KtTaskFindLiveBySerial(a->GetSerialId(), nullptr), nullptr);
  EXPECT_EQ(root->FindLiveBySerial(a->GetSerialId()), nullptr);
  // A live task under a dead one is still found.
  EXPECT_EQ(KtTaskFindLiveBySerial(a1->GetSerialId(), nullptr), a1);
}

TEST_F(TaskTest, FindWithoutTasksOrServer) {
  EXPECT_EQ(KtTaskFindBySerial(1, nullptr), nullptr);
  delete server_;
  server_ = nullptr;
  EXPECT_EQ(KtTaskFindBySerial(1, nullptr), nullptr);
  EXPECT_EQ(KtTaskFindLiveBySerial(1, nullptr), nullptr);
  EXPECT_EQ(KtTaskGetFirstTask(), nullptr);
  EXPECT_EQ(KtTaskGetCurrentPhase(), 0);
}

TEST_F(TaskTest, KillAllAndServerDestruction) {
  auto* a = Make<Plain>(server_, "a");
  Make<Plain>(a, "a1");
  Make<Plain>(server_, "b");
  server_->KillAll();
  RunFrame();
  server_->DeleteDeadTasks();
  server_->DeleteDeadTasks();
  EXPECT_EQ(Log(), "~b ~a1 ~a");

  auto* c = Make<Plain>(server_, "c");
  Make<Plain>(c, "c1");
  Make<Plain>(c, "c2");
  Make<Plain>(server_, "d");
  delete server_;
  server_ = nullptr;
  EXPECT_EQ(Log(), "~c2 ~c1 ~c ~d");
}

class Root : public KtTaskRoot {
 public:
  using KtTaskRoot::KtTaskRoot;
  void DrawPhase6(KtEnv* env) override { Note(env != nullptr ? "draw6" : "draw6?"); }
};

TEST_F(TaskTest, RootBracketsDrawingWithTheRenderState) {
  KtGetEngineServices().render = &services_.render;
  services_.render.current_env = services_.render.MakeEnv();  // "main"

  auto* root = new Root(server_, "TaskRoot", 1, 0);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetEnabled(), 1);
  Make<Recorder>(root, "c");

  server_->RunPhase3();
  EXPECT_EQ(Log(), "env.push main env.root3 main 1 0 c.Pre3 c.Post3 env.pop main");
  // The pass-number variant is not the root's.
  server_->RunPhase3(2);
  EXPECT_EQ(Log(), "c.Pre3(2) c.Post3(2)");
  server_->RunPhase1();
  EXPECT_EQ(Log(), "c.Pre1 c.Post1");

  root->SetClearColor(0);
  root->SetClearDepth(1);
  server_->RunPhase3();
  EXPECT_EQ(Log(), "env.push main env.root3 main 0 1 c.Pre3 c.Post3 env.pop main");

  root->SetEnabled(0);
  server_->RunPhase3();
  EXPECT_EQ(Log(), "env.push main c.Pre3 c.Post3 env.pop main");

  root->SetEnabled(1);
  for (int32_t phase = 5; phase <= 8; ++phase) KtTaskWalkPhase(root, phase);
  EXPECT_EQ(Log(),
            "env.push main c.Pre5 c.Post5 env.pop main env.push main draw6 c.Pre6 c.Post6 env.pop main "
            "env.push main c.Pre7 c.Post7 env.pop main env.push main c.Pre8 c.Post8 env.pop main");

  // A thread without a render environment has nothing to push or draw to.
  services_.render.current_env = nullptr;
  server_->RunPhase3();
  EXPECT_EQ(Log(), "c.Pre3 c.Post3");
}

}  // namespace

}  // namespace task_test
