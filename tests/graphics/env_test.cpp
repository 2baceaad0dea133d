#include "graphics/env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "graphics/env_sort_jobs.h"
#include "graphics/graphic_thread_hook.h"
#include "graphics/graphics_install.h"
#include "graphics/render_service.h"
#include "kernel/dynamic_packet.h"
#include "kernel/engine_services.h"
#include "kernel/module.h"
#include "kernel/thread.h"
#include "support/job_server_fixture.h"
#include "support/scoped_engine_globals.h"

namespace {

// What the recording callback saw, in play-back order: (pass node, command id).
std::vector<std::pair<std::string, int32_t>> g_played;

int32_t RecordCallback(const KtDrawCommand* command, const KtRenderPipeline* pipeline, void* payload) {
  EXPECT_EQ(pipeline, command->pipeline);
  EXPECT_EQ(payload, command->payload());
  int32_t id;
  std::memcpy(&id, payload, sizeof(id));
  g_played.emplace_back(command->node->name, id);
  return 1;
}

int32_t IdOf(const KtDrawCommand* command) {
  int32_t id;
  std::memcpy(&id, command->payload(), sizeof(id));
  return id;
}

class EnvTest : public ::testing::Test {
 protected:
  EnvTest() : server_(1 << 20), main_packet_("main", 0x10000), main_("main", &main_packet_) {}
  void SetUp() override {
    ASSERT_EQ(KtDynamicPacketServer::GetInstance(), &server_);
    g_played.clear();
  }
  void TearDown() override { KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot); }

  // A command of `env` carrying `id`, drawn by the recording callback.
  static KtDrawCommand* Add(KtEnv* env, int32_t pass, float key, int32_t id) {
    env->SetDrawCallback(&RecordCallback);
    KtDrawCommand* command = env->AddDrawCommand(env->GetPassNode(pass), key, sizeof(id));
    if (command != nullptr) std::memcpy(command->payload(), &id, sizeof(id));
    return command;
  }

  static std::vector<int32_t> SortedIds(const KtPassNode* node) {
    std::vector<int32_t> ids;
    for (int32_t i = 0; node->sorted != nullptr && i < node->commands.count; ++i) ids.push_back(IdOf(node->sorted[i]));
    return ids;
  }

  bool InPool(const void* p) const {
    return static_cast<const char*>(p) >= server_.base() && static_cast<const char*>(p) < server_.end();
  }

  ScopedEngineGlobals globals_;  // the tests that install the graphics core leave nothing behind
  KtDynamicPacketServer server_;
  KtDynamicPacket main_packet_;
  KtEnv main_;
};

TEST_F(EnvTest, BeginFrameBuildsThePassTreeInFrameMemory) {
  EXPECT_EQ(main_.root(), nullptr);
  EXPECT_EQ(main_.GetPassNode(kKtPassRender), nullptr);
  main_.BeginFrame();
  const KtPassNode* root = main_.root();
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(InPool(root));
  EXPECT_STREQ(root->name, "ROOT");
  EXPECT_EQ(root->parent, nullptr);

  const char* const expected[] = {"SYSTEM_INIT", "INIT",    "SHADOW", "GEOMETRY", "LIGHT",      "COLOR",
                                  "RENDER",      "DISPLAY", "DEBUG",  "TERM",     "SYSTEM_TERM"};
  int32_t i = 0;
  for (const KtPassNode* node = root->first_child; node != nullptr; node = node->next_sibling, ++i) {
    ASSERT_LT(i, kKtPassCount);
    EXPECT_STREQ(node->name, expected[i]);
    EXPECT_EQ(node->parent, root);
    EXPECT_EQ(node->first_child, nullptr);
    EXPECT_EQ(node->commands.count, 0);
    EXPECT_EQ(main_.GetPassNode(i), node);
    EXPECT_EQ(main_.FindPassNode(expected[i]), node);
  }
  EXPECT_EQ(i, kKtPassCount);
  EXPECT_EQ(main_.GetPassNode(kKtPassCount), nullptr);
  EXPECT_EQ(main_.FindPassNode("ROOT"), nullptr);

  // A first render state bound to the environment's packet.
  ASSERT_NE(main_.state(), nullptr);
  EXPECT_TRUE(InPool(main_.state()));
  EXPECT_EQ(main_.state()->packet, &main_packet_);
  EXPECT_EQ(main_.state()->draw_callback(), &KtEngineDefaultDrawCallback);

  main_.PushState();
  ASSERT_NE(Add(&main_, kKtPassRender, 0.0f, 1), nullptr);
  main_.EndFrame();
  EXPECT_EQ(main_.root(), nullptr);
  EXPECT_EQ(main_.state(), nullptr);
  EXPECT_EQ(main_.state_depth(), 0);
  EXPECT_EQ(main_.commands().count, 0);
  EXPECT_EQ(main_.AddDrawCommand(nullptr, 0.0f, 0), nullptr);  // no tree, nothing recorded
}

TEST_F(EnvTest, PushAndPopRestoreTheStateAndCommandsKeepWhatTheyCaptured) {
  int a = 0, b = 0, c = 0;
  main_.BeginFrame();
  main_.SetRenderTarget(0, &a);
  const KtRenderState* outer = main_.state();

  // Setting what is already set takes no memory.
  const int64_t used = server_.GetUsedSize();
  main_.SetRenderTarget(0, &a);
  main_.SetPassNode(nullptr);
  EXPECT_EQ(server_.GetUsedSize(), used);
  EXPECT_EQ(main_.state(), outer);

  main_.PushState();
  main_.SetRenderTarget(0, &b);
  main_.SetRenderTarget(kKtRenderTargetDepth, &c);
  EXPECT_EQ(main_.state(), outer);  // the state keeps its identity; its blocks were copied

  KtDrawCommand* command = Add(&main_, kKtPassColor, 0.0f, 7);
  ASSERT_NE(command, nullptr);
  main_.SetRenderTarget(0, &c);
  EXPECT_EQ(command->pipeline->targets->targets[0], &b);
  EXPECT_EQ(command->pipeline->targets->targets[kKtRenderTargetDepth], &c);
  EXPECT_EQ(command->callback, &RecordCallback);
  EXPECT_EQ(command->node, main_.GetPassNode(kKtPassColor));

  main_.PopState();
  EXPECT_EQ(main_.state(), outer);
  EXPECT_EQ(main_.state()->render_target(0), &a);
  EXPECT_EQ(main_.state()->render_target(kKtRenderTargetDepth), nullptr);
  main_.PopState();  // an empty stack: nothing changes
  EXPECT_EQ(main_.state(), outer);
  EXPECT_EQ(main_.state_depth(), 0);
}

TEST_F(EnvTest, PushesBeyondTheStackAreCountedAndUnwound) {
  int targets[80];
  main_.BeginFrame();
  const KtRenderState* first = main_.state();
  for (int i = 0; i < 80; ++i) {
    main_.PushState();
    main_.SetRenderTarget(0, &targets[i]);
  }
  EXPECT_EQ(main_.state_depth(), 80);
  for (int i = 0; i < 80; ++i) main_.PopState();
  EXPECT_EQ(main_.state(), first);
  EXPECT_EQ(main_.state_depth(), 0);
}

TEST_F(EnvTest, GatherNumbersCommandsAndSortsByTheNodesMode) {
  // Keys in recording order; ids are the recording order.
  const float keys[] = {2.0f, 1.0f, 2.0f, 3.0f, -1.0f};
  struct Case {
    int32_t mode;
    std::vector<int32_t> order;
  } const cases[] = {
      {kKtSortNone, {0, 1, 2, 3, 4}},
      {kKtSortLargerFirst, {3, 0, 2, 1, 4}},
      {kKtSortSmallerFirst, {4, 1, 0, 2, 3}},
      {kKtSortLargerFirstLaterFirst, {3, 2, 0, 1, 4}},
      {kKtSortSmallerFirstLaterFirst, {4, 1, 2, 0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    main_.BeginFrame();
    main_.GetPassNode(kKtPassRender)->sort_mode = c.mode;
    for (int32_t id = 0; id < 5; ++id) ASSERT_NE(Add(&main_, kKtPassRender, keys[id], id), nullptr);
    const KtDrawCommandList list = main_.commands();
    KtEnv::GatherCommands(main_.root(), &list, 1);

    const KtPassNode* node = main_.GetPassNode(kKtPassRender);
    ASSERT_EQ(node->commands.count, 5);
    uint32_t sequence = 0;
    for (const KtDrawCommand* command = node->commands.first; command; command = command->next)
      EXPECT_EQ(command->sequence, sequence++);
    EXPECT_EQ(SortedIds(node), c.order);

    g_played.clear();
    KtEnv::ExecuteNodes(main_.root());
    ASSERT_EQ(g_played.size(), 5u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(g_played[i].second, c.order[i]);
    main_.EndFrame();
  }
}

// The gathering hint: each command links the one recorded kKtDrawCommandAhead
// later in the same environment, and a new frame starts with no link into the
// last one's commands (their memory goes back to the pool).
TEST_F(EnvTest, CommandsLinkTheOneRecordedAFewLaterInTheFrame) {
  constexpr int32_t kCount = 40;
  std::vector<KtDrawCommand*> frames[2];
  for (std::vector<KtDrawCommand*>& commands : frames) {
    main_.BeginFrame();
    for (int32_t id = 0; id < kCount; ++id) {
      commands.push_back(Add(&main_, kKtPassRender, 0.0f, id));
      ASSERT_NE(commands.back(), nullptr);
    }
    main_.EndFrame();
  }
  // The frame memory is not turned over here: the first frame's commands
  // still show what the second one wrote into them (nothing).
  for (const std::vector<KtDrawCommand*>& commands : frames) {
    for (int32_t i = 0; i < kCount; ++i) {
      const int32_t later = i + static_cast<int32_t>(kKtDrawCommandAhead);
      EXPECT_EQ(commands[i]->ahead, later < kCount ? commands[later] : nullptr) << "command " << i;
    }
  }
}

TEST_F(EnvTest, WorkerCommandsLandInTheSameNodesAfterTheMainOnes) {
  KtDynamicPacket worker_packet("thread", 0x10000);
  KtEnv worker("thread", &worker_packet);
  main_.BeginFrame();
  worker.AttachWorker(&main_);
  EXPECT_EQ(worker.root(), main_.root());
  EXPECT_EQ(worker.GetPassNode(kKtPassRender), main_.GetPassNode(kKtPassRender));
  EXPECT_EQ(worker.commands().count, 0);

  ASSERT_NE(Add(&main_, kKtPassRender, 0.0f, 10), nullptr);
  // The worker records on its own thread, from its own frame memory.
  std::thread thread([&] {
    KtGraphicBindThread(&worker, &worker_packet, 1);
    EXPECT_NE(Add(&worker, kKtPassRender, 0.0f, 20), nullptr);
    EXPECT_NE(Add(&worker, kKtPassGeometry, 0.0f, 21), nullptr);
    EXPECT_NE(Add(&worker, kKtPassRender, 5.0f, 22), nullptr);
  });
  thread.join();
  ASSERT_NE(Add(&main_, kKtPassRender, 0.0f, 11), nullptr);
  EXPECT_EQ(worker.state()->packet, &worker_packet);

  const KtDrawCommandList lists[2] = {main_.commands(), worker.commands()};
  KtEnv::GatherCommands(main_.root(), lists, 2);

  // Numbering: the main environment's commands first, then the worker's.
  const KtPassNode* render = main_.GetPassNode(kKtPassRender);
  std::vector<std::pair<int32_t, uint32_t>> numbered;
  for (const KtDrawCommand* command = render->commands.first; command; command = command->next)
    numbered.emplace_back(IdOf(command), command->sequence);
  EXPECT_EQ(numbered, (std::vector<std::pair<int32_t, uint32_t>>{{10, 0}, {11, 1}, {20, 2}, {22, 3}}));
  EXPECT_EQ(main_.GetPassNode(kKtPassGeometry)->commands.first->sequence, 0u);
  // Default mode: key descending, equal keys in gathering order.
  EXPECT_EQ(SortedIds(render), (std::vector<int32_t>{22, 10, 11, 20}));
}

TEST_F(EnvTest, ExecuteNodesPlaysTheTreeDepthFirst) {
  main_.BeginFrame();
  // Recorded against the pass order, played in it.
  ASSERT_NE(Add(&main_, kKtPassSystemTerm, 0.0f, 1), nullptr);
  ASSERT_NE(Add(&main_, kKtPassDebug, 0.0f, 2), nullptr);
  ASSERT_NE(Add(&main_, kKtPassRender, 1.0f, 3), nullptr);
  ASSERT_NE(Add(&main_, kKtPassRender, 2.0f, 4), nullptr);
  ASSERT_NE(Add(&main_, kKtPassSystemInit, 0.0f, 5), nullptr);
  KtDrawCommand* root_command = main_.AddDrawCommand(main_.root(), 0.0f, 4);
  ASSERT_NE(root_command, nullptr);
  const int32_t root_id = 6;
  std::memcpy(root_command->payload(), &root_id, sizeof(root_id));
  const KtDrawCommandList list = main_.commands();
  KtEnv::GatherCommands(main_.root(), &list, 1);
  KtEnv::ExecuteNodes(main_.root());
  EXPECT_EQ(g_played,
            (std::vector<std::pair<std::string, int32_t>>{
                {"ROOT", 6}, {"SYSTEM_INIT", 5}, {"RENDER", 4}, {"RENDER", 3}, {"DEBUG", 2}, {"SYSTEM_TERM", 1}}));
}

TEST_F(EnvTest, RootPhaseThreeClearsAsItsFlagsSay) {
  struct Case {
    int32_t color, depth;
    KtDrawCallback clear;
  } const cases[] = {
      {0, 0, nullptr},
      {1, 0, &KtEngineClearColorCallback},
      {0, 1, &KtEngineClearDepthCallback},
      {1, 1, &KtEngineClearColorDepthCallback},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.color * 2 + c.depth);
    main_.BeginFrame();
    int target = 0;
    main_.SetRenderTarget(0, &target);
    ASSERT_NE(Add(&main_, kKtPassRender, 0.0f, 1), nullptr);
    KtGraphicsDrawRootPhase3(&main_, c.color, c.depth);
    // No graphic server: the root draws into no target.
    EXPECT_EQ(main_.state()->render_target(0), nullptr);
    EXPECT_EQ(main_.state()->pass_node, main_.GetPassNode(kKtPassRender));
    // After a clear the default callback is back; without one the callback stays.
    EXPECT_EQ(main_.state()->draw_callback(), c.clear != nullptr ? &KtEngineDefaultDrawCallback : &RecordCallback);
    ASSERT_NE(Add(&main_, kKtPassRender, 0.0f, 2), nullptr);

    const KtDrawCommandList list = main_.commands();
    KtEnv::GatherCommands(main_.root(), &list, 1);
    const KtPassNode* render = main_.GetPassNode(kKtPassRender);
    if (c.clear == nullptr) {
      EXPECT_EQ(render->commands.count, 2);
    } else {
      ASSERT_EQ(render->commands.count, 3);
      const KtDrawCommand* first = render->sorted[0];
      EXPECT_EQ(first->callback, c.clear);
      EXPECT_EQ(first->sort_key, FLT_MAX);
      EXPECT_EQ(render->sorted[1]->callback, &RecordCallback);
    }
    main_.EndFrame();
  }
}

TEST_F(EnvTest, LargeNodesAreSortedByPooledJobsRoundRobin) {
  KtGraphicsInstall();
  ASSERT_NE(EnsureTestJobServer(), nullptr);
  // The "Env" module owns the pool.
  const KtModule& env_module = KtGetHardwareLayerModules()[1];
  ASSERT_NE(env_module.SoftInit, nullptr);
  env_module.SoftInit();
  ASSERT_EQ(KtEnvSortJobCount(), kKtEnvSortJobCount);

  auto frame = [&](int32_t count) {
    main_.BeginFrame();
    main_.GetPassNode(kKtPassLight)->sort_mode = kKtSortSmallerFirstLaterFirst;
    for (int32_t id = 0; id < count; ++id) Add(&main_, kKtPassLight, static_cast<float>((id * 7) % 5), id);
    const KtDrawCommandList list = main_.commands();
    KtEnv::GatherCommands(main_.root(), &list, 1);
    std::vector<int32_t> expected(count);
    for (int32_t i = 0; i < count; ++i) expected[i] = i;
    std::stable_sort(expected.begin(), expected.end(), [](int32_t x, int32_t y) {
      const int32_t kx = (x * 7) % 5, ky = (y * 7) % 5;
      return kx != ky ? kx < ky : x > y;  // later first among equal keys
    });
    EXPECT_EQ(SortedIds(main_.GetPassNode(kKtPassLight)), expected) << count;
    main_.EndFrame();
  };

  frame(kKtEnvJobSortThreshold - 1);  // below the threshold: sorted inline
  for (int32_t i = 0; i < kKtEnvSortJobCount; ++i) EXPECT_EQ(KtEnvGetSortJob(i)->list().count, 0);
  frame(kKtEnvJobSortThreshold);
  EXPECT_EQ(KtEnvGetSortJob(0)->list().count, kKtEnvJobSortThreshold);
  frame(300);
  EXPECT_EQ(KtEnvGetSortJob(1)->list().count, 300);
  EXPECT_EQ(KtEnvGetSortJob(2)->list().count, 0);

  env_module.SoftFinal();
  EXPECT_EQ(KtEnvSortJobCount(), 0);
  frame(40);  // no pool: inline again
}

TEST_F(EnvTest, RenderStatesTravelToWorkersThroughTheRenderService) {
  KtGraphicsInstall();
  KtIRenderService& render = KtGetRenderService();
  KtDynamicPacket worker_packet("thread", 0x10000);
  KtEnv worker("thread", &worker_packet);
  main_.BeginFrame();
  worker.AttachWorker(&main_);
  int target = 0;
  KtGraphicBindThread(&main_, &main_packet_, 0);
  EXPECT_EQ(render.CurrentEnv(), &main_);
  main_.SetRenderTarget(1, &target);
  main_.SetPassNode(main_.GetPassNode(kKtPassDisplay));

  KtRenderState* snapshot = render.SnapshotRenderState();
  ASSERT_NE(snapshot, nullptr);
  EXPECT_NE(snapshot, main_.state());
  EXPECT_EQ(snapshot->pipeline, main_.state()->pipeline);  // every block shared
  EXPECT_NE(snapshot->constants, main_.state()->constants);  // its own constant table

  std::thread thread([&] {
    KtGraphicBindThread(&worker, &worker_packet, 1);
    KtRenderState* previous = render.ExchangeRenderState(snapshot);
    EXPECT_EQ(worker.state(), snapshot);
    EXPECT_EQ(snapshot->packet, &worker_packet);
    // Drawing with the snapshot lands in the node it names; changes copy it.
    KtDrawCommand* command = Add(&worker, -1, 0.0f, 3);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->node, main_.GetPassNode(kKtPassDisplay));
    EXPECT_EQ(command->pipeline->targets->targets[1], &target);
    worker.SetRenderTarget(1, nullptr);
    EXPECT_EQ(command->pipeline->targets->targets[1], &target);
    const KtRenderState* current = worker.state();
    EXPECT_EQ(render.ExchangeRenderState(previous), current);
    EXPECT_EQ(worker.state(), previous);
  });
  thread.join();
  // Without an environment the service does nothing.
  KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot);
  EXPECT_EQ(render.SnapshotRenderState(), nullptr);
  EXPECT_EQ(render.ExchangeRenderState(snapshot), nullptr);
}

TEST(GraphicThreadHook, BindsEachKindOfThread) {
  KtDynamicPacketServer server(4096);
  KtDynamicPacket main_packet("main", 256), video_packet("video", 256);
  KtEnv main_env("main", &main_packet);
  KtGraphicThreadTables tables;
  tables.main_env = &main_env;
  tables.main_packet = &main_packet;
  tables.video_packet = &video_packet;
  std::vector<std::unique_ptr<KtDynamicPacket>> packets;
  std::vector<std::unique_ptr<KtEnv>> envs;
  for (int32_t i = 0; i < kKtGraphicWorkerCount; ++i) {
    packets.push_back(std::make_unique<KtDynamicPacket>("thread", 256));
    envs.push_back(std::make_unique<KtEnv>("thread", packets.back().get()));
    tables.worker_envs[i] = envs.back().get();
    tables.worker_packets[i] = packets.back().get();
  }
  KtGraphicSetThreadTables(tables);

  struct Bound {
    KtEnv* env;
    KtDynamicPacket* packet;
    int32_t slot;
    bool operator==(const Bound&) const = default;
  };
  auto run = [](int32_t type, int32_t phase) {
    Bound bound{};
    std::thread thread([&] {
      KtGraphicThreadHook(type, phase, nullptr);
      bound = {KtGraphicGetCurrentEnv(), KtGraphicGetCurrentPacket(), KtGraphicGetCurrentSlot()};
    });
    thread.join();
    return bound;
  };
  const Bound nothing{nullptr, nullptr, kKtGraphicNoSlot};
  EXPECT_EQ(run(kKtThreadHookWindow, 0), (Bound{&main_env, &main_packet, 0}));
  EXPECT_EQ(run(kKtThreadHookVideo, 0), (Bound{nullptr, &video_packet, kKtGraphicNoSlot}));
  EXPECT_EQ(run(kKtThreadHookJob, 0), nothing);
  EXPECT_EQ(run(kKtThreadHookMain, 0), nothing);
  EXPECT_EQ(run(kKtThreadHookWindow, 1), nothing);
  EXPECT_EQ(run(kKtThreadHookDraw, 1), nothing);  // phase 1 takes no worker
  // Draw workers take the worker environments in the order they start.
  for (int32_t i = 0; i < kKtGraphicWorkerCount; ++i)
    EXPECT_EQ(run(kKtThreadHookDraw, 0), (Bound{envs[i].get(), packets[i].get(), i + 1})) << i;
  EXPECT_EQ(run(kKtThreadHookDraw, 0), nothing);

  // Draw workers started by the engine's threads go through the same hook.
  KtGraphicSetThreadTables(tables);
  KtSetThreadHook(0, &KtGraphicThreadHook, nullptr);
  KtEnv* seen = nullptr;
  KtThread worker(
      "draw",
      [](KtThread*, void* data) -> int32_t {
        *static_cast<KtEnv**>(data) = KtGraphicGetCurrentEnv();
        return 0;
      },
      &seen, kKtThreadHookDraw, nullptr);
  worker.Start(0, kKtThreadPriorityNormal);
  worker.WaitFinished();
  KtSetThreadHook(0, nullptr, nullptr);
  EXPECT_EQ(seen, envs[0].get());
  KtGraphicSetThreadTables(KtGraphicThreadTables{});
}

}  // namespace
