#include "graphics/video_resource_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "kernel/heap.h"
#include "kernel/window_command_poster.h"
#include "kernel/window_post_batch.h"
#include "support/threaded_poster.h"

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

// A stand-in for a texture: what a recorded draw reads when it is executed.
struct FakeTexture {
  int32_t view = 7;
};
std::atomic<int32_t> g_textures_destroyed{0};
void DestroyTexture(void* object) {
  g_textures_destroyed.fetch_add(1);
  delete static_cast<FakeTexture*>(object);
}

// The logic thread stops a texture's drawing by a post and releases it at
// once; the window thread runs that post only once the logic frame is handed
// over, and goes on recording draws with the texture until then (here, five
// frames). The release is carried out two frames after the post ran, after
// the last draw that binds the texture was executed.
TEST_F(VideoResourceManagerTest, AReleaseOffTheWindowThreadWaitsForThePostsMadeBeforeIt) {
  q7test::ThreadedPoster poster;
  KtSetWindowCommandPoster(&poster);
  g_textures_destroyed = 0;
  auto* texture = new FakeTexture;
  std::atomic<int32_t> frames{0};
  std::atomic<bool> published{false};
  std::atomic<int32_t> destroyed_while_drawn{0};
  std::atomic<int32_t> drawn_after_publish{0};
  static bool drawing;  // window thread only; the posted command clears it
  drawing = true;

  std::thread window([&] {
    const FakeTexture* recorded = nullptr;  // the draw the last frame recorded
    int32_t frames_after_destroy = 0, frames_after_publish = 0;
    for (;;) {
      const bool handed_over = published.load();  // once a frame, as the queue's drain
      if (handed_over && (frames_after_destroy >= 3 || ++frames_after_publish > 100)) break;
      if (handed_over) poster.RunAll();
      // The video thread's playback of the last frame's draws.
      if (recorded != nullptr) {
        if (g_textures_destroyed.load() != 0) destroyed_while_drawn.fetch_add(1);
        volatile int32_t view = recorded->view;
        (void)view;
      }
      recorded = drawing ? texture : nullptr;
      if (handed_over && recorded != nullptr) drawn_after_publish.fetch_add(1);
      manager_->AdvanceFrame();
      if (g_textures_destroyed.load() != 0) ++frames_after_destroy;
      frames.fetch_add(1);
      frames.notify_all();
    }
  });
  auto wait_for_frame = [&](int32_t frame) {
    for (int32_t now = frames.load(); now < frame; now = frames.load()) frames.wait(now);
  };

  wait_for_frame(2);
  poster.Post([](void*) { drawing = false; }, nullptr, 0);
  manager_->ReleaseObject(texture, &DestroyTexture);
  // A slow logic frame: the window thread draws on.
  wait_for_frame(frames.load() + 5);
  EXPECT_EQ(g_textures_destroyed, 0);
  published = true;
  window.join();
  KtSetWindowCommandPoster(nullptr);

  EXPECT_EQ(g_textures_destroyed, 1);
  EXPECT_EQ(destroyed_while_drawn, 0);
  EXPECT_EQ(drawn_after_publish, 0);
  EXPECT_FALSE(manager_->HasPendingReleases());
}

// Holds posts as the render command queue does and counts them, as the
// game's poster does.
class CountingPoster final : public KtWindowCommandPoster {
 public:
  bool Post(Function function, const void* payload, size_t size) override {
    Held held{function, {}};
    if (size != 0) std::memcpy(held.bytes, payload, size < sizeof held.bytes ? size : sizeof held.bytes);
    held_.push_back(held);
    ++serial_;
    return true;
  }
  uint64_t PostSerial() override { return serial_; }
  void RunAll() {
    std::vector<Held> now;
    now.swap(held_);
    for (Held& held : now) held.function(held.bytes);
  }
  size_t size() const { return held_.size(); }

 private:
  struct Held {
    Function function;
    alignas(16) uint8_t bytes[16];
  };
  std::vector<Held> held_;
  uint64_t serial_ = 0;
};

// Releases in a row share one marker; a post between them starts another, and
// each batch counts its two frames from the frame its marker ran in.
TEST_F(VideoResourceManagerTest, ReleasesInARowShareAMarkerAndAPostBetweenThemStartsAnother) {
  CountingPoster poster;
  KtSetWindowCommandPoster(&poster);
  manager_->AdvanceFrame();  // this thread is the window thread
  std::thread([&] {
    for (int32_t i = 0; i < 100; ++i) manager_->ReleaseObject(new int(i), &CountDestroy);
    poster.Post([](void*) {}, nullptr, 0);
    manager_->ReleaseObject(new int(100), &CountDestroy);
  }).join();
  EXPECT_EQ(poster.size(), 3u);  // a marker, the post, a second marker
  for (int32_t i = 0; i < 4; ++i) manager_->AdvanceFrame();
  EXPECT_EQ(g_destroyed, 0);
  EXPECT_TRUE(manager_->HasPendingReleases());

  poster.RunAll();
  manager_->AdvanceFrame();
  manager_->AdvanceFrame();
  EXPECT_EQ(g_destroyed, 0);
  manager_->AdvanceFrame();
  EXPECT_EQ(g_destroyed, 101);
  EXPECT_FALSE(manager_->HasPendingReleases());

  // DrainAll does not wait for a marker; the marker, run later, finds nothing.
  std::thread([&] { manager_->ReleaseObject(new int(101), &CountDestroy); }).join();
  manager_->DrainAll();
  EXPECT_EQ(g_destroyed, 102);
  manager_->EnableDeferral();
  std::thread([&] { manager_->ReleaseObject(new int(102), &CountDestroy); }).join();
  poster.RunAll();  // the stale marker first, then the new one
  for (int32_t i = 0; i < 3; ++i) manager_->AdvanceFrame();
  EXPECT_EQ(g_destroyed, 103);
  KtSetWindowCommandPoster(nullptr);
}

// A thread that keeps its posts in a post batch (it holds a manager's lock)
// keeps the marker of its release behind them: another thread's marker that
// runs first hands over only its own thread's release.
TEST_F(VideoResourceManagerTest, AReleaseUnderAPostBatchWaitsForTheMarkerKeptBehindTheBatchsPosts) {
  CountingPoster poster;
  KtSetWindowCommandPoster(&poster);
  manager_->AdvanceFrame();  // this thread is the window thread
  std::thread([&] {
    KtWindowPostBatch batch;
    KtWindowPostBatch::Post([](void*) {}, nullptr, 0);  // kept: the draw's end, say
    manager_->ReleaseObject(new int(1), &CountDestroy);
    std::thread([&] { manager_->ReleaseObject(new int(2), &CountDestroy); }).join();
    EXPECT_EQ(poster.size(), 1u);  // the other thread's marker; this one's is kept
    poster.RunAll();
  }).join();
  EXPECT_EQ(poster.size(), 2u);  // the kept post, then the marker behind it
  for (int32_t i = 0; i < 3; ++i) manager_->AdvanceFrame();
  EXPECT_EQ(g_destroyed, 1);
  EXPECT_TRUE(manager_->HasPendingReleases());
  poster.RunAll();
  for (int32_t i = 0; i < 3; ++i) manager_->AdvanceFrame();
  EXPECT_EQ(g_destroyed, 2);
  EXPECT_FALSE(manager_->HasPendingReleases());
  KtSetWindowCommandPoster(nullptr);
}

}  // namespace
