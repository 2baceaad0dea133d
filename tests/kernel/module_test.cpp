#include "kernel/module.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/game.h"
#include "kernel/game_server.h"
#include "kernel/task_server.h"
#include "kernel/thread.h"
#include "kernel/timer.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace module_test {

namespace {

std::vector<std::string> g_calls;

template <int N>
void ModuleRecord() {
  g_calls.push_back(std::to_string(N));
}

// A game server that is never started: it answers the quit question and notes its last frame.
class IdleGameServer : public KtGameServer {
 public:
  int32_t IsQuitRequested() override { return quit ? 1 : 0; }
  void RunFinalFrame() override { g_calls.push_back("final frame"); }
  bool quit = false;
};

std::string Calls() {
  std::string joined;
  for (const std::string& call : g_calls) joined += (joined.empty() ? "" : " ") + call;
  g_calls.clear();
  return joined;
}

struct Table {
  const char* layer;
  KtModule* records;
  int32_t count;
  // Per record: 'h' both hard hooks only, 'a' all four.
  const char* presence;
};

std::vector<Table> Tables() {
  return {{"Kernel Layer", KtGetKernelLayerModules(), kKtKernelLayerModuleCount, "hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh"},
          {"Hardware Layer", KtGetHardwareLayerModules(), kKtHardwareLayerModuleCount, "hahaahhahhhahhaaaaahhh"},
          {"System Layer", KtGetSystemLayerModules(), kKtSystemLayerModuleCount, "hhhha"}};
}

// Puts the module tables back as they were.
class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const Table& table : Tables()) saved_.emplace_back(table.records, table.records + table.count);
    g_calls.clear();
  }
  void TearDown() override {
    std::vector<Table> tables = Tables();
    for (size_t i = 0; i < tables.size(); ++i)
      for (int32_t j = 0; j < tables[i].count; ++j) tables[i].records[j] = saved_[i][j];
    KtGlobalLockInit();
  }

 private:
  std::vector<std::vector<KtModule>> saved_;
};

TEST_F(ModuleTest, RunnersInitForwardFinalBackwardSkippingNullHooks) {
  const KtModule table[] = {
      {"A", &ModuleRecord<1>, &ModuleRecord<2>, &ModuleRecord<3>, &ModuleRecord<4>},
      {"B", nullptr, nullptr, nullptr, nullptr},
      {"C", &ModuleRecord<5>, nullptr, nullptr, &ModuleRecord<8>},
      {"D", nullptr, &ModuleRecord<10>, &ModuleRecord<11>, nullptr},
  };
  KtModuleTableHardInit(table, 4);
  EXPECT_EQ(Calls(), "1 5");
  KtModuleTableSoftInit(table, 4);
  EXPECT_EQ(Calls(), "3 11");
  KtModuleTableHardFinal(table, 4);
  EXPECT_EQ(Calls(), "10 2");
  KtModuleTableSoftFinal(table, 4);
  EXPECT_EQ(Calls(), "8 4");
  KtModuleTableHardInit(table, 0);
  EXPECT_EQ(Calls(), "");
}

TEST_F(ModuleTest, TablesHaveTheirNamesAndHookColumns) {
  for (const Table& table : Tables()) {
    SCOPED_TRACE(table.layer);
    ASSERT_EQ(std::strlen(table.presence), size_t(table.count));
    // The first record is the layer itself.
    EXPECT_EQ(std::string(table.records[0].name), (table.layer + std::string(18, ' ')).substr(0, 18));
    for (int32_t i = 0; i < table.count; ++i) {
      const KtModule& module = table.records[i];
      SCOPED_TRACE(module.name);
      EXPECT_EQ(std::strlen(module.name), 18u);
      EXPECT_NE(module.HardInit, nullptr);
      EXPECT_NE(module.HardFinal, nullptr);
      const bool all = table.presence[i] == 'a';
      EXPECT_EQ(module.SoftInit != nullptr, all);
      EXPECT_EQ(module.SoftFinal != nullptr, all);
    }
  }
}

TEST_F(ModuleTest, NamedRowsAndKernelHooks) {
  struct Row {
    KtModule* table;
    int32_t index;
    const char* name;
    KtModuleHook hard_init;  // null: present but empty
    KtModuleHook hard_final;
  };
  const Row rows[] = {
      {KtGetKernelLayerModules(), 1, "Heap              ", nullptr, nullptr},
      {KtGetKernelLayerModules(), 18, "Timer             ", &InitTimer, nullptr},
      {KtGetKernelLayerModules(), 28, "Thread            ", &RecordPrimaryThreadId, nullptr},
      {KtGetKernelLayerModules(), 29, "Tls               ", &KtGlobalLockInit, &KtGlobalLockDelete},
      {KtGetKernelLayerModules(), 31, "Remote            ", nullptr, nullptr},
      {KtGetHardwareLayerModules(), 1, "Env               ", nullptr, nullptr},
      {KtGetHardwareLayerModules(), 3, "EnvAttributePacket", nullptr, nullptr},
      {KtGetHardwareLayerModules(), 19, "DebugMenu         ", nullptr, nullptr},
      {KtGetHardwareLayerModules(), 21, "DebugPerformance  ", nullptr, nullptr},
      {KtGetSystemLayerModules(), 3, "Game              ", nullptr, nullptr},
      {KtGetSystemLayerModules(), 4, "Light Probe       ", nullptr, nullptr},
  };
  for (const Row& row : rows) {
    const KtModule& module = row.table[row.index];
    SCOPED_TRACE(row.name);
    EXPECT_STREQ(module.name, row.name);
    EXPECT_EQ(module.HardInit, row.hard_init != nullptr ? row.hard_init : &KtModuleEmptyHook);
    EXPECT_EQ(module.HardFinal, row.hard_final != nullptr ? row.hard_final : &KtModuleEmptyHook);
  }
}

TEST_F(ModuleTest, SetHooksFindsModulesByNameAndKeepsUnnamedHooks) {
  EXPECT_EQ(KtModuleSetHooks("Light Probe", nullptr, nullptr, &ModuleRecord<1>, nullptr), 1);
  EXPECT_EQ(KtModuleSetHooks("Font              ", &ModuleRecord<2>, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(KtModuleSetHooks("Nothing", &ModuleRecord<3>, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(KtModuleSetHooks("Font   X", &ModuleRecord<3>, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(KtModuleSetHooks(nullptr, &ModuleRecord<3>, nullptr, nullptr, nullptr), 0);

  const KtModule& probe = KtGetSystemLayerModules()[4];
  EXPECT_EQ(probe.SoftInit, &ModuleRecord<1>);
  EXPECT_EQ(probe.HardInit, &KtModuleEmptyHook);
  EXPECT_EQ(probe.SoftFinal, &KtModuleEmptyHook);
  const KtModule& font = KtGetHardwareLayerModules()[8];
  EXPECT_EQ(font.HardInit, &ModuleRecord<2>);
  EXPECT_EQ(font.SoftInit, nullptr);
}

TEST(ModuleFind, FindsEveryTableByNameWithOrWithoutPadding) {
  const struct {
    const char* name;
    const KtModule* expected;
  } cases[] = {
      {"Heap", &KtGetKernelLayerModules()[1]},
      {"ShaderEmbedded    ", &KtGetHardwareLayerModules()[4]},
      {"Light", &KtGetHardwareLayerModules()[15]},  // not "Light Probe"
      {"Light Probe", &KtGetSystemLayerModules()[4]},
      {"Light Pro", nullptr},
      {"Font   X", nullptr},
      {"", nullptr},
      {nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name != nullptr ? c.name : "(null)");
    EXPECT_EQ(KtFindModule(c.name), c.expected);
  }
}

TEST_F(ModuleTest, LayerRunnersGoKernelHardwareSystemAndBack) {
  KtModuleSetHooks("Kernel Layer", &ModuleRecord<1>, &ModuleRecord<1>, nullptr, nullptr);
  KtModuleSetHooks("Remote", &ModuleRecord<2>, &ModuleRecord<2>, nullptr, nullptr);
  KtModuleSetHooks("Hardware Layer", &ModuleRecord<3>, &ModuleRecord<3>, nullptr, nullptr);
  KtModuleSetHooks("Env", nullptr, nullptr, &ModuleRecord<4>, &ModuleRecord<4>);
  KtModuleSetHooks("DebugPerformance", &ModuleRecord<5>, &ModuleRecord<5>, nullptr, nullptr);
  KtModuleSetHooks("System Layer", &ModuleRecord<6>, &ModuleRecord<6>, nullptr, nullptr);
  KtModuleSetHooks("Light Probe", &ModuleRecord<7>, &ModuleRecord<7>, &ModuleRecord<7>, &ModuleRecord<7>);

  KtInitModulesHard();
  EXPECT_EQ(Calls(), "1 2 3 5 6 7");
  KtInitModulesSoft();
  EXPECT_EQ(Calls(), "4 7");
  KtFinalModulesHard();
  EXPECT_EQ(Calls(), "7 6 5 3 2 1");
  // Without a game server there is no last frame to run.
  KtFinalModulesSoft();
  EXPECT_EQ(Calls(), "7 4");
  IdleGameServer server;
  KtFinalModulesSoft();
  EXPECT_EQ(Calls(), "final frame 7 4");
}

TEST_F(ModuleTest, HardInitRecordsTheCallingThreadAsPrimary) {
  KtInitModulesHard();
  EXPECT_TRUE(IsPrimaryThread());
  EXPECT_GT(GetTimeMicroseconds() + 1, 0u);
}

class TestGame : public KtGame {
 public:
  void StartUp(const KtGameStartUpRecord&) override {}
  void Start() override {}
  void Frame() override {}
  void ShutDown() override {}
};

TEST_F(ModuleTest, GameIsFinishedReadsTheQuitRequest) {
  TestGame game;
  EXPECT_EQ(game.IsFinished(), 0);
  IdleGameServer server;
  EXPECT_EQ(game.IsFinished(), 0);
  server.quit = true;
  EXPECT_EQ(game.IsFinished(), 1);
  game.CallServerHook1();
  game.CallServerHook2();
}

TEST_F(ModuleTest, WeakSingletonKeepsTheFirstAndAnyDestructionClears) {
  ASSERT_EQ(KtGame::GetInstance(), nullptr);
  {
    TestGame first;
    EXPECT_EQ(KtGame::GetInstance(), &first);
    {
      TestGame second;
      EXPECT_EQ(KtGame::GetInstance(), &first);
    }
    EXPECT_EQ(KtGame::GetInstance(), nullptr);
  }
  EXPECT_EQ(KtGame::GetInstance(), nullptr);

  {
    TestGame only;
    EXPECT_EQ(KtGame::GetInstance(), &only);
  }
  EXPECT_EQ(KtGame::GetInstance(), nullptr);

  // DeleteInstance destroys the registered server; a second call finds none.
  ASSERT_EQ(KtTaskServer::GetInstance(), nullptr);
  KtTaskServer* server = new KtTaskServer;
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(KtTaskServer::GetInstance(), server);
  KtTaskServer::DeleteInstance();
  EXPECT_EQ(KtTaskServer::GetInstance(), nullptr);
  KtTaskServer::DeleteInstance();
}

}  // namespace

}  // namespace module_test
