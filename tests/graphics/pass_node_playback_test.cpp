// Commands recorded by the window thread's environment and the six draw
// workers' land in their pass nodes, are sorted by each node's kind and key,
// and play back depth first into the graphic server's deferred context, whose
// command list the immediate context then runs (the frame flow), checked on
// the null GPU's call record.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "graphics/draw_execution.h"
#include "graphics/env.h"
#include "graphics/graphic_thread_hook.h"
#include "kernel/dynamic_packet.h"
#include "support/scoped_engine_globals.h"
#include "support/small_graphic_server.h"

namespace {

class PassNodePlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gpu_.Start("PassNodePlaybackTest", platform::GpuBackendKind::kNull);
    for (int32_t i = 0; i < 6; ++i) {
      packets_.push_back(std::make_unique<KtDynamicPacket>("thread", 0x10000));
      workers_.push_back(std::make_unique<KtEnv>("thread", packets_.back().get()));
    }
  }
  void TearDown() override {
    KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot);
    gpu_.Stop();
  }

  // A triangle list of `id` vertices: the draw's vertex count names the command.
  static void Record(KtEnv* env, KtPassNode* node, float key, uint32_t id) {
    env->SetPrimitive(0, 4, 0, id);
    ASSERT_NE(env->AddDrawCommand(node, key, 0), nullptr);
  }

  // The vertex counts of the immediate context's draws, in order.
  std::vector<uint32_t> PlayedIds() {
    std::vector<uint32_t> ids;
    for (const std::string& line : gpu_.server->GetDevice()->GetCallRecord())
      if (line.rfind("immediate.Draw ", 0) == 0) ids.push_back(static_cast<uint32_t>(std::stoul(line.substr(15))));
    return ids;
  }

  ScopedEngineGlobals globals_;
  KtDynamicPacketServer pool_{1 << 22};
  KtDynamicPacket main_packet_{"main", 0x10000};
  KtEnv main_{"main", &main_packet_};
  std::vector<std::unique_ptr<KtDynamicPacket>> packets_;
  std::vector<std::unique_ptr<KtEnv>> workers_;
  q7test::SmallGraphicServer gpu_;
};

TEST_F(PassNodePlaybackTest, SevenEnvironmentsLandInTheirNodesSortedByKindAndPlayDepthFirst) {
  main_.BeginFrame();
  KtGraphicBindThread(&main_, &main_packet_, 0);
  for (auto& worker : workers_) worker->AttachWorker(&main_);
  KtPassNode* geometry = main_.GetPassNode(kKtPassGeometry);  // kind 2
  KtPassNode* light = main_.GetPassNode(kKtPassLight);        // kind 0
  KtPassNode* render = main_.GetPassNode(kKtPassRender);      // kind 1
  KtPassNode* reversed = main_.CreateNode(render, "REVERSED", 0, kKtSortLargerFirstLaterFirst);
  KtPassNode* under_empty = main_.CreateNode(main_.GetPassNode(kKtPassSystemInit), "UNDER_EMPTY", 0, kKtSortNone);
  ASSERT_EQ(geometry->sort_mode, kKtSortSmallerFirst);
  ASSERT_EQ(light->sort_mode, kKtSortNone);
  ASSERT_EQ(render->sort_mode, kKtSortLargerFirst);

  // The window thread records first...
  Record(&main_, geometry, 2.0f, 1);
  Record(&main_, geometry, -1.0f, 2);
  Record(&main_, render, 0.0f, 5);
  Record(&main_, reversed, 1.0f, 8);
  Record(&main_, light, 9.0f, 12);
  Record(&main_, under_empty, 0.0f, 13);
  // ...while each worker records on its own thread, from its own frame memory.
  struct WorkerCommand {
    int32_t worker;
    KtPassNode* node;
    float key;
    uint32_t id;
  } const worker_commands[] = {
      {0, geometry, 0.0f, 3}, {5, geometry, -1.0f, 4}, {0, render, 0.0f, 6}, {2, render, 2.5f, 7},
      {1, reversed, 1.0f, 9}, {3, reversed, 4.0f, 10}, {4, light, 5.0f, 11},
  };
  std::vector<std::thread> threads;
  for (int32_t w = 0; w < 6; ++w) {
    threads.emplace_back([&, w] {
      KtGraphicBindThread(workers_[w].get(), packets_[w].get(), w + 1);
      workers_[w]->InitRenderState();  // what a draw job's captured state would be
      for (const WorkerCommand& c : worker_commands)
        if (c.worker == w) Record(workers_[w].get(), c.node, c.key, c.id);
    });
  }
  for (std::thread& t : threads) t.join();

  KtDrawCommandList lists[7] = {main_.commands()};
  for (int32_t w = 0; w < 6; ++w) lists[w + 1] = workers_[w]->commands();
  KtEnv::GatherCommands(main_.root(), lists, 7);
  EXPECT_EQ(geometry->commands.count, 4);
  EXPECT_EQ(render->commands.count, 3);
  EXPECT_EQ(reversed->commands.count, 3);

  gpu_.server->GetDevice()->ClearCallRecord();
  ASSERT_FALSE(KtDrawGetExecutor().bound());
  EXPECT_EQ(KtEnv::ExecuteNodes(main_.root()), 13);
  EXPECT_FALSE(KtDrawGetExecutor().bound());
  // Recorded on the deferred context; nothing reached the immediate one yet.
  EXPECT_TRUE(PlayedIds().empty());
  ASSERT_TRUE(gpu_.server->FinishAndExecuteCommandList(true));
  EXPECT_EQ(PlayedIds(), (std::vector<uint32_t>{
                             13,             // SYSTEM_INIT has no commands; its child plays
                             2, 4, 3, 1,     // GEOMETRY: smaller key first, equal keys as gathered
                             12, 11,         // LIGHT: as gathered, main first
                             7, 5, 6,        // RENDER: larger key first; thread 0 after main
                             10, 9, 8,       // REVERSED, after its parent: equal keys in reverse
                         }));
  main_.EndFrame();
}

}  // namespace

namespace {

// Children join the end of their parent's list in the order they were made,
// whichever parent came between and whichever environment made them (a worker
// adding under the main environment's node), frame after frame.
TEST(PassNodeTreeTest, ChildrenJoinTheirParentsListInCreationOrder) {
  ScopedEngineGlobals globals;
  KtDynamicPacketServer pool{1 << 20};
  KtDynamicPacket main_packet{"main", 0x10000};
  KtDynamicPacket worker_packet{"worker", 0x10000};
  KtEnv main{"main", &main_packet};
  KtEnv worker{"worker", &worker_packet};
  const auto names = [](const KtPassNode* parent) {
    std::string out;
    for (const KtPassNode* child = parent->first_child; child != nullptr; child = child->next_sibling) {
      EXPECT_EQ(child->parent, parent);
      out += child->name;
    }
    return out;
  };
  for (int32_t frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    main.BeginFrame();
    worker.AttachWorker(&main);
    KtPassNode* render = main.GetPassNode(kKtPassRender);
    KtPassNode* display = main.GetPassNode(kKtPassDisplay);
    ASSERT_NE(render, nullptr);
    ASSERT_NE(display, nullptr);
    KtPassNode* a = main.CreateNode(render, "a");
    main.CreateNode(render, "b");
    main.CreateNode(display, "x");
    main.CreateNode(a, "1");
    main.CreateNode(render, "c");
    worker.CreateNode(render, "d");
    main.CreateNode(render, "e");
    worker.CreateNode(a, "2");
    main.CreateNode(a, "3");
    main.CreateNode(display, "y");
    EXPECT_EQ(names(render), "abcde");
    EXPECT_EQ(names(display), "xy");
    EXPECT_EQ(names(a), "123");
    main.EndFrame();
    worker.EndFrame();
  }
}

}  // namespace
