// The script command server: program and action ids, the run of command
// streams (calls over several frames, sub-actions, waits, branch groups, value
// arguments), aborts, unloading, exhausted pools and malformed programs.
#include "kernel/byte_order.h"
#include "kernel/gsc_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "writers/gsc_writer.h"
#include "writers/srd_writer.h"
#include "game_server_fixture.h"
#include "kernel/resource_block.h"
#include "kernel/timer.h"

namespace {

using ::testing::ElementsAre;

// What the recording command function of one id does.
struct Behaviour {
  int32_t begin = 0;   // result of operation 0
  int32_t frames = 0;  // update calls that return 0 before one returns 1
  int32_t query = 0;   // result of operation 3
  bool log_arguments = true;
  std::function<void(int32_t operation)> hook;  // runs after the call is logged
};

constexpr int32_t kFunctionCount = 8;
std::vector<std::string> g_log;
Behaviour g_behaviour[kFunctionCount];
KtGscServer* g_server = nullptr;

// Logs "f<id>.<operation>" with the integer arguments of begin and the values of a query.
template <int Id>
int32_t Record(int32_t operation, void* work, int64_t value1, int64_t value2) {
  static const char* const kNames[] = {"begin", "end", "update", "notify", "abort"};
  Behaviour& behaviour = g_behaviour[Id];
  std::string entry = "f" + std::to_string(Id) + "." + kNames[operation];
  if (operation == kKtGscOperationBegin && behaviour.log_arguments)
    while (g_server->NextArgumentIsValue()) entry += " " + std::to_string(g_server->ReadArgumentInt());
  if (operation == kKtGscOperationNotify) entry += "(" + std::to_string(value1) + "," + std::to_string(value2) + ")";
  g_log.push_back(entry);
  auto* updates = static_cast<int32_t*>(work);
  if (operation == kKtGscOperationBegin || operation == kKtGscOperationAbort) *updates = 0;
  if (behaviour.hook) behaviour.hook(operation);
  switch (operation) {
    case kKtGscOperationBegin:
      return behaviour.begin;
    case kKtGscOperationUpdate:
      return ++*updates > behaviour.frames ? 1 : 0;
    case kKtGscOperationNotify:
      return behaviour.query;
    default:
      return 0;
  }
}

const KtGscCommand kTable[] = {{1, &Record<1>}, {2, &Record<2>}, {3, &Record<3>}, {4, &Record<4>},
                               {5, &Record<5>}, {6, &Record<6>}, {7, &Record<7>}, {0, nullptr}};

class GscServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A server left by a game-server test would lose its slot to ours.
    KtGscServer::DeleteInstance();
    saved_rate_ = GetFrameRate();
    SetFrameRate(60);
    g_log.clear();
    for (Behaviour& behaviour : g_behaviour) behaviour = Behaviour{};
    MakeServer(KtGscServerParameters{kTable, 10, 50});
  }
  void TearDown() override {
    server_.reset();
    g_server = nullptr;
    SetFrameRate(saved_rate_);
  }

  void MakeServer(const KtGscServerParameters& parameters) {
    server_.reset();
    server_ = std::make_unique<KtGscServer>(parameters);
    g_server = server_.get();
  }

  int32_t Load(const GscProgramWriter& writer) {
    std::vector<uint8_t> image;
    std::string error;
    EXPECT_TRUE(writer.Write(&image, &error)) << error;
    return LoadImage(std::move(image));
  }
  int32_t LoadImage(std::vector<uint8_t> image, size_t size = SIZE_MAX) {
    images_.push_back(std::move(image));
    std::vector<uint8_t>& kept = images_.back();
    return server_->LoadProgram(kept.data(), size == SIZE_MAX ? kept.size() : size);
  }

  // The log since the last call, joined with blanks.
  static std::string Log() {
    std::string joined;
    for (const std::string& entry : g_log) joined += (joined.empty() ? "" : " | ") + entry;
    g_log.clear();
    return joined;
  }

  std::unique_ptr<KtGscServer> server_;
  std::deque<std::vector<uint8_t>> images_;
  int32_t saved_rate_ = 60;
};

TEST_F(GscServerTest, ProgramAndActionIds) {
  GscProgramWriter writer;
  writer.Entry(-1).End();
  writer.Entry(3).Call(1).End();
  writer.Entry(5);  // no words: not an entry that can start
  const int32_t first = Load(writer);
  EXPECT_EQ(first, 0x10000);
  EXPECT_EQ(server_->StartActionDefault(first), 0x10000);
  EXPECT_EQ(server_->StartAction(first, 3), 0x10001);
  const int32_t second = Load(writer);
  EXPECT_EQ(second, 0x20000);
  EXPECT_EQ(server_->StartAction(second, 3), 0x20000);
  EXPECT_EQ(server_->GetProgramCount(), 2);
  EXPECT_EQ(server_->GetRunningCount(), 3);

  EXPECT_TRUE(server_->HasEntry(first, -1));
  EXPECT_TRUE(server_->HasEntry(first, 3));
  EXPECT_FALSE(server_->HasEntry(first, 4));
  EXPECT_FALSE(server_->HasEntry(first, 5));
  EXPECT_EQ(server_->StartAction(first, 5), 0);
  EXPECT_EQ(server_->StartAction(first, 4), 0);
  EXPECT_EQ(server_->StartAction(0x70000, -1), 0);

  // Unloading does not reuse ids: the counter keeps counting.
  server_->UnloadProgram(first);
  EXPECT_FALSE(server_->IsProgramLoaded(first));
  EXPECT_TRUE(server_->IsProgramLoaded(second));
  EXPECT_EQ(Load(writer), 0x30000);
  EXPECT_EQ(server_->GetProgramCount(), 2);
  // Nothing has run.
  EXPECT_EQ(Log(), "");
}

TEST_F(GscServerTest, ProgramIdsSkipZeroWhenTheyWrap) {
  GscProgramWriter writer;
  writer.Entry(-1).End();
  std::vector<uint8_t> image;
  ASSERT_TRUE(writer.Write(&image, nullptr));
  int32_t id = 0;
  for (int32_t load = 1; load <= 0xFFFF; ++load) {
    id = server_->LoadProgram(image.data(), image.size());
    server_->UnloadProgram(id);
  }
  EXPECT_EQ(uint32_t(id), 0xFFFF0000u);
  // The next id would be 0, which stands for "no program".
  id = server_->LoadProgram(image.data(), image.size());
  EXPECT_EQ(id, 0x10000);
  EXPECT_EQ(server_->StartActionDefault(id), 0x10000);
}

TEST_F(GscServerTest, LoadRecordsTheLastBlockOfEachKind) {
  // Two top-level blocks, each with a code block: the later one is the program's.
  GscProgramWriter early, late;
  early.Entry(-1).Call(1).End();
  late.Entry(-1).Call(2).End();
  late.SetHeader({1, 2, 3, 4});
  std::vector<uint8_t> early_image, late_image, image;
  ASSERT_TRUE(early.Write(&early_image, nullptr));
  ASSERT_TRUE(late.Write(&late_image, nullptr));
  // Each image is "$CFH" (16), the top-level block, "$CT0" (16).
  image.assign(early_image.begin(), early_image.end() - 16);
  // A top-level block without children holds nothing and is passed over.
  SrdBlock(Kt2Tag("$XYZ"), {9, 9}).AppendTo(&image);
  image.insert(image.end(), late_image.begin() + 16, late_image.end());
  const int32_t program = LoadImage(image);
  ASSERT_NE(program, 0);
  const KtGscTask* task = server_->FindProgram(program);
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->first_block, images_.back().data() + 16);
  ASSERT_NE(task->header_block, nullptr);
  EXPECT_EQ(Kt2ResourceBlock::GetDataSize(task->header_block), 4u);
  EXPECT_TRUE(Kt2ResourceBlock::HasTag(task->code_block, kKt2TagGscCode));
  EXPECT_TRUE(Kt2ResourceBlock::HasTag(task->data_block, kKt2TagGscData));
  server_->RunAction(server_->StartActionDefault(program));
  EXPECT_EQ(Log(), "f2.begin | f2.update | f2.end");
}

TEST_F(GscServerTest, CallCommandsRunInOrderOverFrames) {
  GscProgramWriter writer;
  writer.Entry(-1).Call(1, {writer.AddInt(5), writer.AddInt(-7)}).Call(2).Call(3, {writer.AddInt(9)}).End();
  g_behaviour[1].begin = 1;  // done at begin: no update, end at once
  g_behaviour[3].frames = 2;
  std::vector<std::string> inside;
  g_behaviour[3].hook = [&](int32_t operation) {
    KtGscAction* current = server_->GetCurrentAction();
    inside.push_back(std::to_string(operation) + (server_->IsCurrentBegun() ? " begun" : " new") + " t" +
                     std::to_string(server_->GetActionTime()) + " id" + std::to_string(current->id));
  };
  const int32_t program = Load(writer);
  const int32_t id = server_->StartActionDefault(program);

  server_->RunAction(id);
  EXPECT_EQ(Log(), "f1.begin 5 -7 | f1.end | f2.begin | f2.update | f2.end | f3.begin 9 | f3.update");
  EXPECT_EQ(server_->GetActionTime(id), 5u);
  EXPECT_EQ(server_->GetCurrentAction(), nullptr);
  server_->RunAction(id);
  EXPECT_EQ(Log(), "f3.update");
  EXPECT_EQ(server_->GetActionTime(id), 10u);
  server_->RunAction(id);
  EXPECT_EQ(Log(), "f3.update | f3.end");
  EXPECT_FALSE(server_->IsActionRunning(id));
  EXPECT_EQ(server_->GetRunningCount(), 0);
  EXPECT_THAT(inside, ElementsAre("0 new t0 id65536", "2 begun t0 id65536", "2 begun t5 id65536", "2 begun t10 id65536",
                                  "1 begun t10 id65536"));
}

TEST_F(GscServerTest, WaitTimeGrowsByTheFrameTimeIn300ths) {
  struct Case {
    int32_t rate;
    uint32_t step;
  };
  // A rate of 0 (never set) adds nothing rather than dividing by it.
  for (const Case& c : {Case{60, 5}, Case{30, 10}, Case{50, 6}, Case{144, 2}, Case{0, 0}}) {
    SCOPED_TRACE(c.rate);
    SetFrameRate(c.rate);
    GscProgramWriter writer;
    writer.Entry(-1).Call(1).End();
    g_behaviour[1].frames = 100;
    const int32_t id = server_->StartActionDefault(Load(writer));
    for (uint32_t run = 1; run <= 3; ++run) {
      server_->RunAction(id);
      EXPECT_EQ(server_->GetActionTime(id), run * c.step);
    }
    server_->KillAction(id);
    EXPECT_FALSE(server_->IsActionRunning(id));
    EXPECT_EQ(server_->GetActionTime(id), 0u);
  }
}

TEST_F(GscServerTest, RunCommandRunsTheSubActionAtOnceAndGoesOn) {
  GscProgramWriter writer;
  writer.Entry(-1).Run(-2).Call(1).End();
  writer.Entry(-2).Call(2).End();
  g_behaviour[2].frames = 1;
  const int32_t program = Load(writer);
  const int32_t id = server_->StartActionDefault(program);
  server_->UpdateAll();
  // The pass took its next action (none) before the run, so the sub-action waits for the next pass.
  EXPECT_EQ(Log(), "f2.begin | f2.update | f1.begin | f1.update | f1.end");
  EXPECT_FALSE(server_->IsActionRunning(id));
  EXPECT_TRUE(server_->IsActionRunning(id + 1));
  server_->UpdateAll();
  EXPECT_EQ(Log(), "f2.update | f2.end");
  EXPECT_EQ(server_->GetRunningCount(), 0);
}

TEST_F(GscServerTest, WaitCommandWaitsForTheSubAction) {
  GscProgramWriter writer;
  writer.Entry(-1).Wait(1).Call(1).End();
  writer.Entry(1).Call(2).End();
  g_behaviour[2].frames = 1;
  const int32_t program = Load(writer);
  const int32_t id = server_->StartActionDefault(program);
  server_->UpdateAll();
  EXPECT_EQ(Log(), "f2.begin | f2.update");
  EXPECT_TRUE(server_->IsActionRunning(id));
  EXPECT_TRUE(server_->IsActionRunning(id + 1));
  EXPECT_EQ(server_->GetActionTime(id), 0u);  // only call commands count their wait
  // The waiting parent runs before its sub-action ends in the same pass.
  server_->UpdateAll();
  EXPECT_EQ(Log(), "f2.update | f2.end");
  EXPECT_TRUE(server_->IsActionRunning(id));
  server_->UpdateAll();
  EXPECT_EQ(Log(), "f1.begin | f1.update | f1.end");
  EXPECT_EQ(server_->GetRunningCount(), 0);
}

TEST_F(GscServerTest, WaitCommandWithASubActionThatEndsAtOnceGoesOn) {
  GscProgramWriter writer;
  writer.Entry(-1).Wait(1).Call(1).End();
  writer.Entry(1).Call(2).End();
  server_->RunAction(server_->StartActionDefault(Load(writer)));
  EXPECT_EQ(Log(), "f2.begin | f2.update | f2.end | f1.begin | f1.update | f1.end");
  EXPECT_EQ(server_->GetRunningCount(), 0);
}

TEST_F(GscServerTest, BranchGroupsAreFoundAndSkipped) {
  GscProgramWriter writer;
  const uint32_t a = writer.AddInt(10), b = writer.AddInt(20), c = writer.AddInt(30), d = writer.AddInt(40);
  writer.Entry(-1).Call(1, {a}).Branch(1, {b}).Branch(2, {c, d}).Branch(1, {}).Branch(-3, {d}).Call(2).End();
  g_behaviour[1].log_arguments = false;
  std::vector<std::string> seen;
  g_behaviour[1].hook = [&](int32_t operation) {
    if (operation != kKtGscOperationBegin) return;
    KtGscServer& s = *server_;
    seen.push_back("count " + std::to_string(s.CountBranches()) + " " + std::to_string(s.CountBranches(1)) + " " +
                   std::to_string(s.CountBranches(2)) + " " + std::to_string(s.CountBranches(-3)) + " " +
                   std::to_string(s.CountBranches(0xFD)) + " " + std::to_string(s.CountBranches(7)));
    seen.push_back("inline " + std::to_string(s.ReadArgumentInt()));
    EXPECT_TRUE(s.SelectBranch(2, 0));
    const int32_t first = s.ReadArgumentInt();
    seen.push_back("2/0 " + std::to_string(first) + " " + std::to_string(s.ReadArgumentInt()));
    EXPECT_TRUE(s.SelectBranch(1, 0));
    seen.push_back("1/0 " + std::to_string(s.ReadArgumentInt()));
    EXPECT_TRUE(s.SelectBranch(1, 1));
    seen.push_back(std::string("1/1 ") + (s.NextArgumentIsValue() ? "value" : "empty"));
    EXPECT_FALSE(s.SelectBranch(1, 2));
    EXPECT_FALSE(s.SelectBranch(7, 0));
    EXPECT_EQ(s.SelectBranchByIndex(3), -3);
    seen.push_back("#3 " + std::to_string(s.ReadArgumentInt()));
    EXPECT_EQ(s.SelectBranchByIndex(1), 2);
    seen.push_back("#1 " + std::to_string(s.ReadArgumentInt()));
    EXPECT_EQ(s.SelectBranchByIndex(4), kKtGscNoBranch);
    EXPECT_EQ(s.SelectBranchByIndex(-1), kKtGscNoBranch);
    s.ResetArguments();
    seen.push_back("reset " + std::to_string(s.ReadArgumentInt()));
  };
  server_->RunAction(server_->StartActionDefault(Load(writer)));
  EXPECT_THAT(seen, ElementsAre("count 4 2 1 1 1 0", "inline 10", "2/0 30 40", "1/0 20", "1/1 empty", "#3 40", "#1 30",
                                "reset 10"));
  // The groups are passed over: the next command is the second call.
  EXPECT_EQ(Log(), "f1.begin | f1.update | f1.end | f2.begin | f2.update | f2.end");
}

TEST_F(GscServerTest, ValueArgumentsReadTheDataBlock) {
  GscProgramWriter writer;
  writer.Entry(-1)
      .Call(1, {writer.AddInt(42), writer.AddFloat(2.5f), writer.AddString("abc"), writer.AddInt(7)})
      .Branch(0, {})
      .End();
  g_behaviour[1].log_arguments = false;
  g_behaviour[1].hook = [&](int32_t operation) {
    if (operation != kKtGscOperationBegin) return;
    KtGscServer& s = *server_;
    EXPECT_EQ(s.ReadArgumentInt(), 42);
    EXPECT_FLOAT_EQ(s.ReadArgumentFloat(), 2.5f);
    const uint8_t* text = s.ReadArgument();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(text), "abc");
    EXPECT_TRUE(s.SkipArgument());  // over the 7
    // At the branch group: no value, nothing read, no step.
    EXPECT_FALSE(s.NextArgumentIsValue());
    EXPECT_EQ(s.ReadArgument(), nullptr);
    EXPECT_EQ(s.ReadArgumentInt(11), 11);
    EXPECT_EQ(s.ReadArgumentInt(), 0);
    EXPECT_FLOAT_EQ(s.ReadArgumentFloat(1.5f), 1.5f);
    EXPECT_FALSE(s.SkipArgument());
    s.ResetArguments();
    EXPECT_EQ(s.ReadArgumentAddress(), s.GetCurrentAction()->data_block + 16);
    EXPECT_FLOAT_EQ(s.ReadArgumentFloat(), 2.5f);
  };
  server_->RunAction(server_->StartActionDefault(Load(writer)));
  EXPECT_EQ(Log(), "f1.begin | f1.update | f1.end");
  // Outside a run there is no current action to read from.
  EXPECT_EQ(server_->ReadArgument(), nullptr);
  EXPECT_EQ(server_->ReadArgumentInt(3), 3);
  EXPECT_EQ(server_->CountBranches(), 0);
  EXPECT_EQ(server_->StartSubAction(1), 0);
}

TEST_F(GscServerTest, UnloadFreesTheProgramsActionsInRunningOrder) {
  MakeServer(KtGscServerParameters{kTable, 10, 4});
  GscProgramWriter writer;
  writer.Entry(-1).Call(1).End();
  g_behaviour[1].frames = 100;
  const int32_t first = Load(writer), second = Load(writer);
  const int32_t a = server_->StartActionDefault(first);
  const int32_t b = server_->StartActionDefault(first);
  const int32_t c = server_->StartActionDefault(second);
  const int32_t d = server_->StartActionDefault(first);
  std::vector<KtGscAction*> records;
  for (KtGscAction* action = server_->GetFirstRunningAction(); action != nullptr; action = action->next)
    records.push_back(action);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(server_->StartActionDefault(second), 0);  // all four records in use

  server_->UnloadProgram(first);
  EXPECT_FALSE(server_->IsActionRunning(a));
  EXPECT_FALSE(server_->IsActionRunning(b));
  EXPECT_FALSE(server_->IsActionRunning(d));
  EXPECT_TRUE(server_->IsActionRunning(c));
  EXPECT_EQ(server_->GetRunningCount(), 1);
  EXPECT_EQ(server_->GetProgramCount(), 1);
  server_->UnloadProgram(first);  // a second time: nothing

  // The freed records come back in the order they were freed.
  for (KtGscAction* expected : {records[0], records[1], records[3]}) {
    const int32_t id = server_->StartActionDefault(second);
    ASSERT_NE(id, 0);
    KtGscAction* last = server_->GetFirstRunningAction();
    while (last->next != nullptr) last = last->next;
    EXPECT_EQ(last, expected);
    EXPECT_EQ(last->id, id);
  }
  server_->UpdateAll();
  EXPECT_EQ(Log(), "f1.begin | f1.update | f1.begin | f1.update | f1.begin | f1.update | f1.begin | f1.update");
}

TEST_F(GscServerTest, ExhaustedPoolsRefuseCleanly) {
  MakeServer(KtGscServerParameters{kTable, 2, 2});
  EXPECT_EQ(server_->GetProgramCapacity(), 2);
  EXPECT_EQ(server_->GetActionCapacity(), 2);
  GscProgramWriter writer;
  writer.Entry(-1).Run(1).Call(1).End();
  writer.Entry(1).Call(2).End();
  writer.Entry(2).Call(3).End();
  g_behaviour[3].frames = 100;
  const int32_t program = Load(writer);
  Load(writer);
  EXPECT_EQ(Load(writer), 0);
  EXPECT_EQ(server_->GetProgramCount(), 2);

  EXPECT_NE(server_->StartAction(program, 2), 0);
  const int32_t id = server_->StartActionDefault(program);
  EXPECT_NE(id, 0);
  EXPECT_EQ(server_->StartAction(program, 2), 0);
  // The run command finds no free record: the sub-action is left out and the parent goes on.
  server_->RunAction(id);
  EXPECT_EQ(Log(), "f1.begin | f1.update | f1.end");
  EXPECT_EQ(server_->GetRunningCount(), 1);

  for (int32_t capacity : {0, -3}) {
    MakeServer(KtGscServerParameters{kTable, capacity, capacity});
    EXPECT_EQ(server_->GetProgramCapacity(), 0);
    EXPECT_EQ(server_->GetActionCapacity(), 0);
    EXPECT_EQ(Load(writer), 0);
    EXPECT_EQ(server_->StartActionDefault(0x10000), 0);
    server_->UpdateAll();
    server_->NotifyAll();
  }
}

TEST_F(GscServerTest, MalformedStreamsEndTheAction) {
  struct Case {
    const char* name;
    std::function<void(GscProgramWriter&)> build;
    const char* log;
  };
  const Case cases[] = {
      {"inline arguments past the end", [](GscProgramWriter& w) { w.Entry(-1).Word(GscCallWord(1, 3)).Word(0); }, ""},
      {"branch group past the end", [](GscProgramWriter& w) { w.Entry(-1).Call(1).Word(GscBranchWord(0, 5)).Word(0); },
       ""},
      {"value offset past the data",
       [](GscProgramWriter& w) {
         w.AddInt(1);
         w.Entry(-1).Call(1, {GscValueWord(1)}).Call(2).End();
       },
       "f1.begin 0"},
      {"value offset just inside the padding of the data",
       [](GscProgramWriter& w) {
         w.AddInt(1);
         w.Entry(-1).Call(1, {GscValueWord(2)}).End();
       },
       "f1.begin 0"},
      {"value without a data block",
       [](GscProgramWriter& w) {
         w.SetWriteData(false);
         w.Entry(-1).Call(1, {GscValueWord(0)}).End();
       },
       "f1.begin 0"},
      {"no end command", [](GscProgramWriter& w) { w.Entry(-1).Call(1); }, "f1.begin | f1.update | f1.end"},
      {"word of no command kind", [](GscProgramWriter& w) { w.Entry(-1).Word(5).Call(1).End(); }, ""},
      {"branch group where a command belongs",
       [](GscProgramWriter& w) { w.Entry(-1).Word(GscBranchWord(0, 0)).Call(1).End(); }, ""},
      {"value word where a command belongs", [](GscProgramWriter& w) { w.Entry(-1).Word(GscValueWord(0)).End(); }, ""},
      {"unregistered function", [](GscProgramWriter& w) { w.Entry(-1).Call(99).Call(1).End(); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GscProgramWriter writer;
    c.build(writer);
    const int32_t program = Load(writer);
    ASSERT_NE(program, 0);
    const int32_t id = server_->StartActionDefault(program);
    ASSERT_NE(id, 0);
    server_->RunAction(id);
    EXPECT_EQ(Log(), c.log);
    EXPECT_FALSE(server_->IsActionRunning(id));
    EXPECT_EQ(server_->GetCurrentAction(), nullptr);
    server_->UnloadProgram(program);
  }
}

// Streams of arbitrary words (mostly of the known kinds, with counts and
// offsets anywhere) run without reading outside; run under the sanitizers.
TEST_F(GscServerTest, ArbitraryStreamsStayInside) {
  uint32_t state = 12345;
  auto next = [&state]() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  size_t calls = 0;
  for (int32_t round = 0; round < 200; ++round) {
    GscProgramWriter writer;
    for (int32_t i = 0; i < int32_t(next() % 6); ++i) writer.AddInt(int32_t(next()));
    for (int16_t entry = -1; entry < 4; ++entry) {
      GscStream& stream = writer.Entry(entry);
      const uint32_t words = next() % 12;
      for (uint32_t w = 0; w < words; ++w) {
        static const uint32_t kKinds[] = {0, 1, 1, 1, 2, 3, 8, 10, 10, 5};
        const uint32_t kind = kKinds[next() % 10];
        uint32_t word = kind | (next() % 4) << 4;  // small counts
        if (kind == 1)
          word |= (1 + next() % 7) << 16;
        else if (kind == 2 || kind == 3)
          word |= uint32_t(uint16_t(int16_t(next() % 6) - 1)) << 16;
        else if (kind == 10)
          word = 10 | (next() % 8) << 8;
        else if (next() % 4 == 0)
          word = next();
        stream.Word(word);
      }
    }
    const int32_t program = Load(writer);
    ASSERT_NE(program, 0);
    server_->StartActionDefault(program);
    for (int32_t frame = 0; frame < 6; ++frame) {
      server_->UpdateAll();
      server_->NotifyAll();
    }
    server_->UnloadProgram(program);
    EXPECT_EQ(server_->GetRunningCount(), 0);
    images_.clear();
    calls += g_log.size();
    g_log.clear();
  }
  EXPECT_GT(calls, 400u);  // the streams do reach the command functions
}

TEST_F(GscServerTest, SubActionOfAMissingEntryIsLeftOut) {
  GscProgramWriter writer;
  writer.Entry(-1).Run(9).Wait(9).Call(1).End();
  const int32_t id = server_->StartActionDefault(Load(writer));
  server_->RunAction(id);
  EXPECT_EQ(Log(), "f1.begin | f1.update | f1.end");
  EXPECT_EQ(server_->GetRunningCount(), 0);
}

TEST_F(GscServerTest, MalformedImagesAreRefused) {
  GscProgramWriter writer;
  writer.Entry(-1).Call(1, {writer.AddInt(3)}).End();
  std::vector<uint8_t> image;
  ASSERT_TRUE(writer.Write(&image, nullptr));
  // Every cut of the image loses a block or the final terminator.
  for (size_t size = 0; size < image.size(); ++size) EXPECT_EQ(LoadImage(image, size), 0) << size;
  EXPECT_EQ(server_->LoadProgram(nullptr, 64), 0);
  // Child sizes that run past their region, at the top level and inside it.
  for (size_t field : {size_t(16 + 8), size_t(32 + 8), size_t(32 + 16 + 8)}) {
    SCOPED_TRACE(field);
    std::vector<uint8_t> bad = image;
    bad[field] = 0x7F;
    EXPECT_EQ(LoadImage(bad), 0);
  }
  EXPECT_EQ(server_->GetProgramCount(), 0);
  EXPECT_NE(LoadImage(image), 0);
}

TEST_F(GscServerTest, FindEntryStaysInsideItsBlock) {
  GscProgramWriter writer;
  writer.Entry(-5).Call(1).End();
  writer.Entry(7).End();
  std::vector<uint8_t> image;
  ASSERT_TRUE(writer.Write(&image, nullptr));
  const int32_t program = LoadImage(image);
  const KtGscTask* task = server_->FindProgram(program);
  ASSERT_NE(task, nullptr);
  uint8_t* code = task->code_block;
  const uint8_t* end = images_.back().data() + images_.back().size();
  uint32_t size = 0;
  uint8_t* stream = KtGscServer::FindEntry(code, end, -5, &size);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(ReadLe32(stream), GscCallWord(1, 0));
  EXPECT_NE(KtGscServer::FindEntry(code, end, 7, nullptr), nullptr);
  EXPECT_EQ(KtGscServer::FindEntry(code, end, 8, &size), nullptr);
  EXPECT_EQ(size, 0u);
  // A region that ends inside the code block finds nothing.
  EXPECT_EQ(KtGscServer::FindEntry(code, code + 20, -5, nullptr), nullptr);
  EXPECT_EQ(KtGscServer::FindEntry(nullptr, end, -5, nullptr), nullptr);
}

TEST_F(GscServerTest, AbortReachesTheCallCommandOnce) {
  GscProgramWriter writer;
  writer.Entry(-1).Call(1).Call(2).End();
  g_behaviour[1].frames = 100;
  g_behaviour[1].hook = [](int32_t operation) {
    if (operation == kKtGscOperationAbort) g_behaviour[1].frames = 1;
  };
  const int32_t program = Load(writer);
  const int32_t id = server_->StartActionDefault(program);
  server_->RunAction(id);
  EXPECT_EQ(Log(), "f1.begin | f1.update");
  server_->AbortAction(id);
  server_->RunAction(id);
  EXPECT_EQ(Log(), "f1.abort | f1.update");
  // The abort stays: the next call command gets it in place of its begin.
  server_->RunAction(id);
  EXPECT_EQ(Log(), "f1.update | f1.end | f2.abort | f2.update | f2.end");
  EXPECT_FALSE(server_->IsActionRunning(id));

  // Aborted before it ever ran: no begin at all.
  const int32_t second = server_->StartActionDefault(program);
  g_behaviour[1] = Behaviour{};
  server_->AbortAction(second);
  server_->RunAction(second);
  EXPECT_EQ(Log(), "f1.abort | f1.update | f1.end | f2.abort | f2.update | f2.end");
}

TEST_F(GscServerTest, AbortOfAWaitingActionAbortsItsSubAction) {
  GscProgramWriter writer;
  writer.Entry(-1).Wait(1).Call(1).End();
  writer.Entry(1).Call(2).End();
  g_behaviour[2].frames = 100;
  g_behaviour[2].hook = [](int32_t operation) {
    if (operation == kKtGscOperationAbort) g_behaviour[2].frames = 0;
  };
  const int32_t id = server_->StartActionDefault(Load(writer));
  server_->UpdateAll();
  server_->UpdateAll();
  EXPECT_EQ(Log(), "f2.begin | f2.update | f2.update");
  server_->AbortAction(id);
  server_->UpdateAll();
  EXPECT_EQ(Log(), "f2.abort | f2.update | f2.end");
  server_->UpdateAll();
  EXPECT_EQ(Log(), "f1.abort | f1.update | f1.end");
  EXPECT_EQ(server_->GetRunningCount(), 0);
}

TEST_F(GscServerTest, RunActionToEndRunsWithoutFrames) {
  GscProgramWriter writer;
  writer.Entry(-1).Call(1).Call(2).End();
  g_behaviour[1].frames = 3;
  const int32_t program = Load(writer);
  server_->RunActionToEnd(program, -1);
  EXPECT_EQ(Log(), "f1.begin | f1.update | f1.update | f1.update | f1.update | f1.end | f2.begin | f2.update | f2.end");
  EXPECT_EQ(server_->GetRunningCount(), 0);
  server_->RunActionToEnd(program, 4);  // no such entry
  EXPECT_EQ(Log(), "");
}

TEST_F(GscServerTest, NotifyAndQueryReachCallCommands) {
  GscProgramWriter writer;
  writer.Entry(-1).Call(1, {writer.AddInt(5)}).End();
  writer.Entry(2).Wait(3).End();
  writer.Entry(3).Call(2).End();
  g_behaviour[1].frames = 100;
  g_behaviour[1].query = 77;
  g_behaviour[2].frames = 100;
  std::vector<int32_t> arguments;
  g_behaviour[1].hook = [&](int32_t operation) {
    if (operation != kKtGscOperationNotify) return;
    EXPECT_EQ(server_->GetCurrentAction()->entry_id, -1);
    arguments.push_back(server_->ReadArgumentInt());
  };
  const int32_t program = Load(writer);
  const int32_t caller = server_->StartActionDefault(program);
  // Not run yet: it already stands on its call command.
  EXPECT_EQ(server_->Query(caller, 1, 2), 77);
  EXPECT_EQ(Log(), "f1.notify(1,2)");
  const int32_t waiter = server_->StartAction(program, 2);
  server_->UpdateAll();
  EXPECT_EQ(Log(), "f1.begin 5 | f1.update | f2.begin | f2.update");
  server_->NotifyAll();
  EXPECT_EQ(Log(), "f1.notify(0,0) | f2.notify(0,0)");
  EXPECT_EQ(server_->Query(waiter, 3, 4), 0);  // stands on a wait command
  EXPECT_EQ(server_->Query(caller, -1, 1LL << 40), 77);
  EXPECT_EQ(Log(), "f1.notify(-1,1099511627776)");
  EXPECT_EQ(server_->Query(0x12345, 0, 0), 0);
  EXPECT_EQ(server_->GetCurrentAction(), nullptr);
  EXPECT_THAT(arguments, ElementsAre(5, 5, 5));
}

TEST_F(GscServerTest, CommandFunctionsMayEndActions) {
  GscProgramWriter writer;
  writer.Entry(-1).Call(1).End();
  writer.Entry(2).Call(2).End();
  writer.Entry(3).Call(3).End();
  writer.Entry(4).Call(4).Call(5).End();
  for (Behaviour& behaviour : g_behaviour) behaviour.frames = 100;
  const int32_t program = Load(writer);
  const int32_t other = Load(writer);
  const int32_t a = server_->StartActionDefault(program);
  const int32_t b = server_->StartAction(program, 2);
  const int32_t c = server_->StartAction(other, 3);
  const int32_t d = server_->StartAction(program, 4);
  server_->UpdateAll();
  Log();
  // a kills b, the next in the pass; d unloads its own program; c is untouched.
  g_behaviour[1].hook = [&](int32_t) { server_->KillAction(b); };
  g_behaviour[4].hook = [&](int32_t) { server_->UnloadProgram(program); };
  server_->UpdateAll();
  EXPECT_EQ(Log(), "f1.update | f3.update | f4.update");
  EXPECT_FALSE(server_->IsActionRunning(a));
  EXPECT_FALSE(server_->IsActionRunning(b));
  EXPECT_TRUE(server_->IsActionRunning(c));
  EXPECT_FALSE(server_->IsActionRunning(d));
  EXPECT_EQ(server_->GetRunningCount(), 1);

  // An action that kills itself in its begin gets no further call.
  g_behaviour[5].hook = [&](int32_t) { server_->KillAction(server_->GetCurrentAction()->id); };
  writer.Entry(6).Call(5).Call(1).End();
  const int32_t third = Load(writer);
  server_->RunAction(server_->StartAction(third, 6));
  EXPECT_EQ(Log(), "f5.begin");
  EXPECT_EQ(server_->GetRunningCount(), 1);
}

// The game server makes an idle server with room for 10 programs and 50 actions.
class GscServerGameTest : public gs_test::GameServerFixture {};

TEST_F(GscServerGameTest, GameServerMakesTheServer) {
  KtGscServer::DeleteInstance();
  Start();
  ASSERT_TRUE(started_);
  KtGscServer* server = KtGscServer::GetInstance();
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(server->GetCommandTable(), nullptr);
  EXPECT_EQ(server->GetProgramCapacity(), 10);
  EXPECT_EQ(server->GetActionCapacity(), 50);
  EXPECT_EQ(server->GetProgramCount(), 0);
  EXPECT_EQ(server->GetRunningCount(), 0);
  // A second start keeps the first server.
  server_.reset();
  Start();
  EXPECT_EQ(KtGscServer::GetInstance(), server);
}

}  // namespace
