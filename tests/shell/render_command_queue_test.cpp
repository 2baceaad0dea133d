#include "shell/render_command_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "kernel/error_report.h"
#include "kernel/thread.h"
#include "platform/thread.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace render_command_queue_test {

namespace {

using Queue = RenderCommandQueue;

std::unique_ptr<Queue> RenderCommandQueueMakeQueue() {
  auto queue = std::make_unique<Queue>();
  // No thread of these tests is the window thread unless a test says so.
  queue->SetWindowThreadId(0xFFFFFFFFu);
  return queue;
}

// What WaitNextFrame does with the queue: the frame's marker, publication, and
// the counter step after its 60 Hz wait.
void RenderCommandQueueEndLogicFrame(Queue& queue) {
  ASSERT_TRUE(queue.PostFrameMarker());
  queue.Publish();
  queue.AdvanceLogicFrame();
}

struct Log {
  std::vector<int> values;
};
Log* g_log = nullptr;

void AppendInt(void* payload) {
  int value = 0;
  std::memcpy(&value, payload, sizeof value);
  g_log->values.push_back(value);
}

void StoreSeven(void* payload) { *static_cast<int*>(payload) = 7; }
void Nothing(void*) {}

TEST(RenderCommandQueue, WindowThreadPostRunsAtOnceAheadOfQueuedCommands) {
  auto queue = RenderCommandQueueMakeQueue();
  Log log;
  g_log = &log;
  int first = 1;
  ASSERT_TRUE(queue->Post(&AppendInt, &first, sizeof first));
  RenderCommandQueueEndLogicFrame(*queue);
  queue->SetWindowThreadId(KtGetCurrentThreadId());
  int now = 2;
  ASSERT_TRUE(queue->Post(&AppendInt, &now, 0));
  EXPECT_EQ(log.values, std::vector<int>({2}));
  EXPECT_EQ(queue->this_frame_count(), 0);  // nothing queued, nothing copied
  queue->Drain();
  EXPECT_EQ(log.values, std::vector<int>({2, 1}));
}

TEST(RenderCommandQueue, SizeZeroPassesThePointerAndSizedPayloadsAreCopiedAtOnce) {
  auto queue = RenderCommandQueueMakeQueue();
  Log log;
  g_log = &log;
  int target = 0;
  ASSERT_TRUE(queue->Post(&StoreSeven, &target, 0));
  int buffer = 41;
  ASSERT_TRUE(queue->Post(&AppendInt, &buffer, sizeof buffer));
  buffer = 99;  // the caller may reuse its buffer as soon as Post returns
  RenderCommandQueueEndLogicFrame(*queue);
  EXPECT_EQ(queue->Drain(), 3);
  EXPECT_EQ(target, 7);
  EXPECT_EQ(log.values, std::vector<int>({41}));
}

TEST(RenderCommandQueue, RunsOnlyLogicFramesWhoseWaitHasEndedAndSeveralInOrder) {
  auto queue = RenderCommandQueueMakeQueue();
  Log log;
  g_log = &log;
  RenderCommandQueueEndLogicFrame(*queue);  // logic frame 0
  EXPECT_EQ(queue->Drain(), 1);
  EXPECT_EQ(queue->executed_frame_marker(), 0u);

  // Frame 1 published but its wait not over: nothing runs.
  int a = 10;
  queue->Post(&AppendInt, &a, sizeof a);
  ASSERT_TRUE(queue->PostFrameMarker());
  queue->Publish();
  EXPECT_EQ(queue->Drain(), 0);
  queue->AdvanceLogicFrame();

  // Frame 2 complete too before the window thread comes round.
  int b = 20;
  queue->Post(&AppendInt, &b, sizeof b);
  RenderCommandQueueEndLogicFrame(*queue);
  // Posted in the running frame 3: neither published nor run.
  int c = 30;
  queue->Post(&AppendInt, &c, sizeof c);

  EXPECT_EQ(queue->Drain(), 4);
  EXPECT_EQ(log.values, std::vector<int>({10, 20}));
  EXPECT_EQ(queue->executed_frame_marker(), 2u);
  EXPECT_EQ(queue->published_count(), 0);
  EXPECT_EQ(queue->this_frame_count(), 1);
}

// A drain reads the published count again only once it has run what it saw:
// a frame the logic thread finishes while the drain runs (here from inside
// one of the drained commands) waits for the next drain, as its 60 Hz wait
// had not ended when this one began, and then runs whole and in order.
Queue* g_publishing_queue = nullptr;
void AppendAndFinishTheNextFrame(void* payload) {
  AppendInt(payload);
  int later = 21;
  g_publishing_queue->Post(&AppendInt, &later, sizeof later);
  ASSERT_TRUE(g_publishing_queue->PostFrameMarker());
  g_publishing_queue->Publish();
}

TEST(RenderCommandQueue, AFramePublishedDuringADrainWaitsForTheNextOne) {
  auto queue = RenderCommandQueueMakeQueue();
  Log log;
  g_log = &log;
  g_publishing_queue = queue.get();
  int a = 10, b = 20;
  queue->Post(&AppendAndFinishTheNextFrame, &a, sizeof a);
  queue->Post(&AppendInt, &b, sizeof b);
  RenderCommandQueueEndLogicFrame(*queue);
  EXPECT_EQ(queue->Drain(), 3);
  EXPECT_EQ(log.values, std::vector<int>({10, 20}));
  EXPECT_EQ(queue->published_count(), 2);
  queue->AdvanceLogicFrame();
  EXPECT_EQ(queue->Drain(), 2);
  EXPECT_EQ(log.values, std::vector<int>({10, 20, 21}));
  EXPECT_EQ(queue->executed_frame_marker(), 1u);
  EXPECT_EQ(queue->published_count(), 0);
  g_publishing_queue = nullptr;
}

// A game taken apart for another: what its ended logic thread left (a frame
// still waiting, and the posts of the frame it never finished) runs at the
// tear-down, so the next game's first drain finds nothing of it.
TEST(RenderCommandQueue, DrainAllRunsWhatAnEndedPosterLeftInOrder) {
  auto queue = RenderCommandQueueMakeQueue();
  Log log;
  g_log = &log;
  int a = 10, b = 20, c = 30;
  queue->Post(&AppendInt, &a, sizeof a);
  RenderCommandQueueEndLogicFrame(*queue);
  queue->Post(&AppendInt, &b, sizeof b);
  ASSERT_TRUE(queue->PostFrameMarker());
  queue->Publish();  // its 60 Hz wait never ended
  queue->Post(&AppendInt, &c, sizeof c);  // never published

  EXPECT_EQ(queue->DrainAll(), 5);
  EXPECT_EQ(log.values, std::vector<int>({10, 20, 30}));
  EXPECT_EQ(queue->published_count(), 0);
  EXPECT_EQ(queue->this_frame_count(), 0);
  EXPECT_EQ(queue->read_index(), queue->write_index());
  EXPECT_EQ(queue->DrainAll(), 0);

  // The next game's logic thread posts and the window thread drains as before.
  queue->AdvanceLogicFrame();
  int d = 40;
  queue->Post(&AppendInt, &d, sizeof d);
  RenderCommandQueueEndLogicFrame(*queue);
  EXPECT_EQ(queue->Drain(), 2);
  EXPECT_EQ(log.values, std::vector<int>({10, 20, 30, 40}));
}

TEST(RenderCommandQueue, RingIndicesWrapAfterTheLastEntry) {
  auto queue = RenderCommandQueueMakeQueue();
  int ran = 0;
  auto count = [](void* p) { ++*static_cast<int*>(p); };
  for (int frame = 0; frame < 3; ++frame) {
    for (int i = 0; i < 5000; ++i) ASSERT_TRUE(queue->Post(count, &ran, 0));
    RenderCommandQueueEndLogicFrame(*queue);
    EXPECT_EQ(queue->Drain(), 5001);
  }
  EXPECT_EQ(ran, 15000);
  EXPECT_EQ(queue->write_index(), 15003 - Queue::kRingSize);
  EXPECT_EQ(queue->read_index(), queue->write_index());
}

TEST(RenderCommandQueue, PayloadThatDoesNotFitBeforeTheEndStartsAtTheArenaStart) {
  auto queue = RenderCommandQueueMakeQueue();
  std::vector<uint8_t> big(100000, 0x11);
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(queue->Post(&Nothing, big.data(), big.size()));
  RenderCommandQueueEndLogicFrame(*queue);
  EXPECT_EQ(queue->Drain(), 8);
  const size_t tail = queue->arena_write_offset();  // just after the frame marker
  EXPECT_EQ(tail, 700000u + 16u);

  std::vector<uint8_t> next(100000, 0xAB);
  ASSERT_TRUE(queue->Post(&Nothing, next.data(), next.size()));
  EXPECT_EQ(queue->arena_write_offset(), next.size());
  EXPECT_EQ(queue->arena()[0], 0xAB);
  EXPECT_EQ(queue->arena()[next.size() - 1], 0xAB);
  for (size_t at = tail; at < Queue::kArenaSize; ++at) ASSERT_EQ(queue->arena()[at], 0) << at;  // skipped
}

TEST(RenderCommandQueue, WrapOnTheFirstLapWaitsForUnrunPayloads) {
  auto queue = RenderCommandQueueMakeQueue();
  std::vector<uint8_t> big(100000, 0x11);
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(queue->Post(&Nothing, big.data(), big.size()));
  // The eighth would wrap onto the first, which has not run: it must wait
  // (and, shutting down, give up) rather than overwrite it.
  queue->RequestShutdown();
  std::vector<uint8_t> eighth(100000, 0x22);
  EXPECT_FALSE(queue->Post(&Nothing, eighth.data(), eighth.size()));
  EXPECT_EQ(queue->arena()[0], 0x11);
  EXPECT_EQ(queue->this_frame_count(), 7);
}

KtErrorReport* g_report = nullptr;
int g_reports = 0;
uint64_t g_report_code = 0;
void RecordReport(KtErrorReport* report) {
  ++g_reports;
  g_report_code = report->GetCode();
  g_report = report;
}

TEST(RenderCommandQueue, PayloadAsLargeAsTheArenaIsRefusedWithAFatalReport) {
  auto queue = RenderCommandQueueMakeQueue();
  KtFatalErrorHandler previous = KtGetFatalErrorHandler();
  KtSetFatalErrorHandler(&RecordReport);
  g_reports = 0;
  std::vector<uint8_t> huge(Queue::kArenaSize + 1, 0x5A);
  EXPECT_FALSE(queue->Post(&Nothing, huge.data(), Queue::kArenaSize));
  EXPECT_FALSE(queue->Post(&Nothing, huge.data(), huge.size()));
  KtSetFatalErrorHandler(previous);
  EXPECT_EQ(g_reports, 2);
  EXPECT_EQ(g_report_code & 0xFFFFFFFFu, Queue::kArenaSize + 1);
  EXPECT_EQ(queue->this_frame_count(), 0);
  EXPECT_EQ(queue->arena_write_offset(), 0u);

  // One aligned step less fits, at the arena start.
  ASSERT_TRUE(queue->Post(&Nothing, huge.data(), Queue::kArenaSize - 16));
  EXPECT_EQ(queue->arena_write_offset(), Queue::kArenaSize - 16);
}

// Fills the ring with one published logic frame: 0x2FFF commands and its marker.
void FillRing(Queue& queue, std::atomic<int>* ran) {
  auto count = [](void* p) { static_cast<std::atomic<int>*>(p)->fetch_add(1); };
  for (int i = 0; i < Queue::kRingSize - 1; ++i) ASSERT_TRUE(queue.Post(count, ran, 0));
  RenderCommandQueueEndLogicFrame(queue);
}

TEST(RenderCommandQueue, FullRingBlocksThePosterUntilTheWindowThreadHasRun) {
  auto queue = RenderCommandQueueMakeQueue();
  std::atomic<int> ran{0};
  FillRing(*queue, &ran);
  std::atomic<bool> posted{false};
  int late = 0;
  std::thread poster([&] {
    queue->Post(&StoreSeven, &late, 0);
    posted.store(true);
  });
  platform::SleepMilliseconds(20);
  EXPECT_FALSE(posted.load());  // the ring never overwrites an entry that has not run
  EXPECT_EQ(queue->Drain(), Queue::kRingSize);
  poster.join();
  EXPECT_TRUE(posted.load());
  EXPECT_EQ(ran.load(), Queue::kRingSize - 1);
  EXPECT_EQ(late, 0);
  RenderCommandQueueEndLogicFrame(*queue);
  EXPECT_EQ(queue->Drain(), 2);
  EXPECT_EQ(late, 7);
}

TEST(RenderCommandQueue, TwoPostersNeverBothTakeTheLastFreeSlot) {
  auto queue = RenderCommandQueueMakeQueue();
  std::atomic<int> ran{0};
  auto count = [](void* p) { static_cast<std::atomic<int>*>(p)->fetch_add(1); };
  for (int i = 0; i < Queue::kRingSize - 2; ++i) ASSERT_TRUE(queue->Post(count, &ran, 0));
  RenderCommandQueueEndLogicFrame(*queue);  // one slot left
  std::atomic<int> posted{0};
  auto post = [&] {
    queue->Post(count, &ran, 0);
    posted.fetch_add(1);
  };
  std::thread first(post), second(post);
  platform::SleepMilliseconds(20);
  EXPECT_EQ(posted.load(), 1);
  EXPECT_EQ(queue->Drain(), Queue::kRingSize - 1);
  first.join();
  second.join();
  EXPECT_EQ(ran.load(), Queue::kRingSize - 2);  // nothing overwritten before it ran
  RenderCommandQueueEndLogicFrame(*queue);
  EXPECT_EQ(queue->Drain(), 3);
  EXPECT_EQ(ran.load(), Queue::kRingSize);
}

TEST(RenderCommandQueue, PosterBlockedOnAFullRingGivesUpAtShutdown) {
  auto queue = RenderCommandQueueMakeQueue();
  std::atomic<int> ran{0};
  FillRing(*queue, &ran);
  std::atomic<int> result{-1};
  int late = 0;
  std::thread poster([&] { result.store(queue->Post(&StoreSeven, &late, 0) ? 1 : 0); });
  platform::SleepMilliseconds(5);
  queue->RequestShutdown();
  poster.join();  // would hang if the poster kept waiting
  EXPECT_EQ(result.load(), 0);
  EXPECT_TRUE(queue->IsShuttingDown());
}

// A logic thread posts numbered payloads of varied sizes over many laps of the
// arena and the ring while a window thread drains; every payload must arrive
// intact and in order.
struct Stamp {
  std::atomic<uint32_t>* next;
  uint32_t number;
  uint32_t words;  // follow-on copies of the number
};
std::atomic<int> g_bad{0};
void CheckStamp(void* payload) {
  Stamp stamp;
  std::memcpy(&stamp, payload, sizeof stamp);
  if (stamp.next->fetch_add(1) != stamp.number) g_bad.fetch_add(1);
  const uint8_t* tail = static_cast<uint8_t*>(payload) + sizeof stamp;
  for (uint32_t i = 0; i < stamp.words; ++i) {
    uint32_t word = 0;
    std::memcpy(&word, tail + i * 4, 4);
    if (word != stamp.number) g_bad.fetch_add(1);
  }
}

TEST(RenderCommandQueue, TwoThreadsKeepEveryPayloadIntactOverManyLaps) {
  auto queue = RenderCommandQueueMakeQueue();
  g_bad.store(0);
  std::atomic<uint32_t> next{0};
  std::atomic<bool> done{false};
  constexpr uint32_t kPosts = 20000;
  std::thread window([&] {
    while (!done.load() || queue->published_count() > 0) {
      queue->Drain();
      platform::YieldThread();
    }
  });
  std::vector<uint8_t> buffer(sizeof(Stamp) + 4 * 8000);
  for (uint32_t n = 0; n < kPosts; ++n) {
    Stamp stamp{&next, n, (n * 7919u) % 8000u};
    std::memcpy(buffer.data(), &stamp, sizeof stamp);
    for (uint32_t i = 0; i < stamp.words; ++i) std::memcpy(buffer.data() + sizeof stamp + i * 4, &n, 4);
    ASSERT_TRUE(queue->Post(&CheckStamp, buffer.data(), sizeof stamp + 4 * stamp.words));
    if (n % 8 == 7) RenderCommandQueueEndLogicFrame(*queue);
  }
  RenderCommandQueueEndLogicFrame(*queue);
  done.store(true);
  window.join();
  EXPECT_EQ(next.load(), kPosts);
  EXPECT_EQ(g_bad.load(), 0);
}

}  // namespace

}  // namespace render_command_queue_test
