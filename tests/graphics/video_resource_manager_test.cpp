#include "graphics/video_resource_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "kernel/heap.h"

namespace {

std::atomic<int32_t> g_destroyed{0};
void CountDestroy(void* object) {
  g_destroyed.fetch_add(1);
  delete static_cast<int*>(object);
}

class VideoResourceManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager_->DrainAll();
    manager_->SetReleaseMode(KtVideoResourceManager::kReleaseAtOnce);
    g_destroyed = 0;
    manager_->EnableDeferral();
  }
  void TearDown() override { manager_->DrainAll(); }

  KtVideoResourceManager* manager_ = KtVideoResourceManager::GetInstance();
};

// A release in frame N is carried out during the end of frame N + 2, never
// earlier, whichever thread made it (the test thread, or a thread with no
// frame memory of its own).
TEST_F(VideoResourceManagerTest, AReleaseWaitsUntilTheEndOfTheSecondFrameAfterIt) {
  enum class From { kThisThread, kOtherThread };
  for (From from : {From::kThisThread, From::kOtherThread}) {
    SCOPED_TRACE(static_cast<int>(from));
    g_destroyed = 0;
    auto release = [this] { manager_->ReleaseObject(new int(1), &CountDestroy); };
    if (from == From::kThisThread) {
      release();
    } else {
      std::thread(release).join();
    }
    EXPECT_TRUE(manager_->HasPendingReleases());
    manager_->AdvanceFrame();  // end of frame N
    manager_->AdvanceFrame();  // end of frame N + 1
    EXPECT_EQ(g_destroyed, 0);
    EXPECT_TRUE(manager_->HasPendingReleases());
    manager_->AdvanceFrame();  // end of frame N + 2
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_FALSE(manager_->HasPendingReleases());
  }
}

// Threads releasing while the window thread ends frames: each release is
// carried out once, two or three frame ends after it was queued.
TEST_F(VideoResourceManagerTest, ReleasesFromWorkersDuringFrameEndsAreEachCarriedOutOnce) {
  constexpr int32_t kThreads = 4, kEach = 200;
  std::atomic<int32_t> started{0};
  std::vector<std::thread> workers;
  for (int32_t t = 0; t < kThreads; ++t) {
    workers.emplace_back([&] {
      started.fetch_add(1);
      for (int32_t i = 0; i < kEach; ++i) manager_->ReleaseObject(new int(i), &CountDestroy);
    });
  }
  while (started.load() < kThreads) manager_->AdvanceFrame();
  for (int32_t i = 0; i < 50; ++i) manager_->AdvanceFrame();
  for (std::thread& worker : workers) worker.join();
  for (int32_t i = 0; i < 3; ++i) manager_->AdvanceFrame();
  EXPECT_EQ(g_destroyed, kThreads * kEach);
  EXPECT_FALSE(manager_->HasPendingReleases());
}

TEST_F(VideoResourceManagerTest, ReleasesGoAtOnceWhenNothingCanStillUseThem) {
  // Deferral off.
  manager_->DrainAll();
  manager_->ReleaseObject(new int(1), &CountDestroy);
  EXPECT_EQ(g_destroyed, 1);
  manager_->EnableDeferral();

  // The deletion pass, on the thread that runs it; another thread still waits.
  manager_->SetReleaseMode(KtVideoResourceManager::kDeletionPass);
  manager_->ReleaseObject(new int(2), &CountDestroy);
  EXPECT_EQ(g_destroyed, 2);
  std::thread([this] { manager_->ReleaseObject(new int(3), &CountDestroy); }).join();
  EXPECT_EQ(g_destroyed, 2);
  manager_->SetReleaseMode(KtVideoResourceManager::kReleaseAtOnce);

  // What a carried-out release's destructor releases goes with it.
  static KtVideoResourceManager* manager = manager_;
  manager_->ReleaseObject(new int(4), [](void* object) {
    CountDestroy(object);
    manager->ReleaseObject(new int(5), &CountDestroy);
  });
  for (int32_t i = 0; i < 3; ++i) manager_->AdvanceFrame();
  EXPECT_EQ(g_destroyed, 5);
  EXPECT_FALSE(manager_->HasPendingReleases());

  // Null is ignored; DrainAll empties the ring.
  manager_->ReleaseObject(nullptr, &CountDestroy);
  manager_->FreeMemory(nullptr);
  EXPECT_FALSE(manager_->HasPendingReleases());
  manager_->ReleaseObject(new int(6), &CountDestroy);
  manager_->DrainAll();
  EXPECT_EQ(g_destroyed, 6);
  EXPECT_FALSE(manager_->HasPendingReleases());
}

TEST_F(VideoResourceManagerTest, KindsDecideHowMemoryIsFreed) {
  manager_->DrainAll();  // at once, so each case shows its effect
  const int32_t used = KtHeapUsedBlockCount(kKtHeapKernel);
  struct Case {
    int32_t mode, kind;
    bool freed;
  } const cases[] = {
      {KtVideoResourceManager::kModeHeap, KtVideoResourceManager::kKindHeapMemory, true},
      {KtVideoResourceManager::kModeObject, KtVideoResourceManager::kKindHeapMemory, false},
      {KtVideoResourceManager::kModeHeap, KtVideoResourceManager::kKindPlainMemory, true},
      {KtVideoResourceManager::kModeHeap, 40, false},
  };
  for (const Case& c : cases) {
    void* block = KtHeapAlloc(kKtHeapKernel, 64, 16, 0);
    ASSERT_NE(block, nullptr);
    manager_->Release(c.mode, c.kind, block);
    EXPECT_EQ(KtHeapUsedBlockCount(kKtHeapKernel), c.freed ? used : used + 1) << c.mode << " " << c.kind;
    if (!c.freed) KtHeapFree(block);
  }
}

}  // namespace
