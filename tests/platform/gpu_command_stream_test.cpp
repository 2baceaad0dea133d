// The deferred context's chunked command stream: records at chunk edges and
// larger than a chunk, empty and nested lists, the references records hold,
// and chunks recycled from frame to frame. Replays go to the null backend,
// whose call record shows what ran.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/gpu/gpu_backend.h"
#include "platform/gpu/gpu_context.h"
#include "platform/gpu/gpu_context_state.h"

namespace platform {
namespace {

using Pool = GpuCommandChunkPool;

// A sampler that counts its destruction, to see when records let go of it.
class CountedSampler final : public GpuSamplerState {
 public:
  explicit CountedSampler(int* destroyed) : GpuSamplerState(GpuSamplerDesc{}), destroyed_(destroyed) {}
  ~CountedSampler() override { ++*destroyed_; }

 private:
  int* destroyed_;
};

class GpuCommandStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device_ = CreateGpuDevice(GpuBackendKind::kNull, GpuDeviceOptions{}, nullptr);
    ASSERT_TRUE(device_);
    context_ = device_->GetImmediateContext();
    GpuTextureDesc desc;
    desc.name = "target";
    desc.width = 2;
    desc.height = 2;
    desc.bind = kGpuBindRenderTarget;
    target_ = device_->CreateTexture2D(desc, nullptr);
    desc.name = "copy";
    copy_ = device_->CreateTexture2D(desc, nullptr);
    view_ = device_->CreateRenderTargetView(target_.get());
    ASSERT_TRUE(target_ && copy_ && view_);
    NewDeferred();
  }

  void NewDeferred() {
    deferred_ = device_->CreateDeferredContext();
    recording_ = dynamic_cast<GpuDeferredContext*>(deferred_.get());
    ASSERT_NE(recording_, nullptr);
  }

  static const GpuCommandStream& Stream(const GpuPtr<GpuCommandList>& list) {
    return dynamic_cast<GpuRecordedCommandList&>(*list).stream();
  }

  // The immediate context's lines of what the last ExecuteCommandList ran.
  std::vector<std::string> Executed() {
    std::vector<std::string> out;
    for (const std::string& line : device_->GetCallRecord())
      if (line.rfind("immediate.", 0) == 0) out.push_back(line.substr(10));
    device_->ClearCallRecord();
    return out;
  }

  // Fills the current chunk with one sampler record so that exactly `left` bytes stay free.
  void FillChunkLeaving(uint32_t left) {
    const uint32_t bytes = Pool::kChunkCapacity - left - sizeof(GpuCmdPSSetSamplers);
    ASSERT_EQ(bytes % sizeof(void*), 0u);
    deferred_->PSSetSamplers(0, bytes / sizeof(void*), nullptr);
  }

  const float red_[4] = {1, 0, 0, 1};
  GpuPtr<GpuDevice> device_;
  GpuContext* context_ = nullptr;
  GpuPtr<GpuTexture2D> target_, copy_;
  GpuPtr<GpuRenderTargetView> view_;
  GpuPtr<GpuContext> deferred_;
  GpuDeferredContext* recording_ = nullptr;
};

TEST_F(GpuCommandStreamTest, RecordsAtTheEndOfAChunkFitOrStartTheNext) {
  struct Case {
    uint32_t left;  // bytes free in the first chunk before the next record
    bool clear;     // the next record: a clear (32 bytes) or a copy (24 bytes)
    size_t chunks;  // chunks the list ends up with
  } cases[] = {
      {32, true, 1},   // exactly fits
      {24, true, 2},   // 8 bytes short
      {24, false, 1},  // a smaller record still fits
      {8, false, 2},   // room for no record at all
      {0, false, 2},   // the chunk is full
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << (c.clear ? " clear" : " copy"));
    FillChunkLeaving(c.left);
    if (c.clear) {
      deferred_->ClearRenderTargetView(view_.get(), red_);
    } else {
      deferred_->CopyResource(copy_.get(), target_.get());
    }
    auto list = deferred_->FinishCommandList(false);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->OperationCount(), 2u);
    EXPECT_EQ(Stream(list).ChunkCount(), c.chunks);
    device_->ClearCallRecord();
    context_->ExecuteCommandList(list.get(), false);
    const std::vector<std::string> ran = Executed();
    ASSERT_EQ(ran.size(), 3u);
    EXPECT_EQ(ran[0], "ExecuteCommandList 2");
    EXPECT_EQ(ran[1].rfind("PSSetSamplers 0 ", 0), 0u);
    EXPECT_EQ(ran[2], c.clear ? "ClearRenderTargetView target 1 0 0 1" : "CopyResource copy target");
  }
}

// The records that change resources are listed as they are made, so a replay
// that runs only them (the null backend without a record) finds them without
// a walk over the rest: the list gives exactly those ForEach passes, in
// order, across chunks, frame after frame as the lists are recycled.
TEST_F(GpuCommandStreamTest, ResourceChangingRecordsAreListedInOrderAcrossChunks) {
  GpuBufferDesc desc;
  desc.size = 16;
  desc.bind = kGpuBindConstantBuffer;
  auto buffer = device_->CreateBuffer(desc, nullptr);
  ASSERT_TRUE(buffer);
  const uint8_t bytes[16] = {};
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    deferred_->UpdateBuffer(buffer.get(), 0, 16, bytes);
    deferred_->PSSetSamplers(0, 1, nullptr);
    deferred_->ClearRenderTargetView(view_.get(), red_);
    FillChunkLeaving(8);  // sized for an empty chunk: it takes one of its own, and what follows another
    deferred_->IASetPrimitiveTopology(GpuTopology::kTriangleList);
    deferred_->CopyResource(copy_.get(), target_.get());
    deferred_->Draw(3, 0);
    deferred_->UpdateBuffer(buffer.get(), 0, 16, bytes);
    auto list = deferred_->FinishCommandList(false);
    ASSERT_TRUE(list);
    EXPECT_EQ(Stream(list).ChunkCount(), 3u);
    std::vector<const GpuCommandHeader*> walked, listed;
    Stream(list).ForEach([&](const GpuCommandHeader& header) {
      if (GpuCommandChangesResources(header.id)) walked.push_back(&header);
    });
    Stream(list).ForEachChange([&](const GpuCommandHeader& header) { listed.push_back(&header); });
    EXPECT_EQ(listed, walked);
    std::vector<GpuCommandId> ids;
    for (const GpuCommandHeader* header : listed) ids.push_back(header->id);
    EXPECT_EQ(ids, (std::vector<GpuCommandId>{GpuCommandId::kUpdateBuffer, GpuCommandId::kClearRenderTargetView,
                                              GpuCommandId::kCopyResource, GpuCommandId::kUpdateBuffer}));
  }
  auto empty = deferred_->FinishCommandList(false);
  ASSERT_TRUE(empty);
  int changes = 0;
  Stream(empty).ForEachChange([&](const GpuCommandHeader&) { ++changes; });
  EXPECT_EQ(changes, 0);
}

TEST_F(GpuCommandStreamTest, RecordLargerThanAChunkGetsAChunkOfItsOwn) {
  GpuTextureDesc desc;
  desc.name = "picture";
  desc.width = desc.height = 2;
  desc.bind = kGpuBindShaderResource;
  auto picture = device_->CreateTexture2D(desc, nullptr);
  auto view = device_->CreateShaderResourceView(picture.get(), nullptr);
  ASSERT_TRUE(view);
  // 10000 views: 80 KB of pointers, more than a chunk holds. Slots past the
  // last one are ignored on replay, as for a direct call.
  const uint32_t count = 10000;
  std::vector<GpuShaderResourceView*> views(count, nullptr);
  views[0] = views[kGpuShaderResourceSlots - 1] = views[count - 1] = view.get();
  deferred_->ClearRenderTargetView(view_.get(), red_);
  deferred_->PSSetShaderResources(0, count, views.data());
  deferred_->ClearRenderTargetView(view_.get(), red_);
  auto list = deferred_->FinishCommandList(false);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->OperationCount(), 3u);
  EXPECT_EQ(Stream(list).ChunkCount(), 3u);
  EXPECT_EQ(recording_->chunk_pool()->LiveChunks(), 3u);

  context_->ExecuteCommandList(list.get(), false);
  const std::vector<std::string> ran = Executed();
  ASSERT_EQ(ran.size(), 4u);
  EXPECT_EQ(ran[1], "ClearRenderTargetView target 1 0 0 1");
  EXPECT_EQ(ran[2].rfind("PSSetShaderResources 0 10000 picture null", 0), 0u);
  EXPECT_EQ(ran[3], "ClearRenderTargetView target 1 0 0 1");
  // Every view pointer came through; slots past the last one were ignored.
  const GpuContextState left = GpuStateAfterCommandList(list.get());
  EXPECT_EQ(left.ps.views[0].get(), view.get());
  EXPECT_EQ(left.ps.views[1].get(), nullptr);
  EXPECT_EQ(left.ps.views[kGpuShaderResourceSlots - 1].get(), view.get());
  // The list's bindings ended with it: the context is back at its defaults.
  EXPECT_EQ(context_->PSGetShaderResource(0), nullptr);

  // The oversized chunk goes back to the heap, the others to the pool.
  list.reset();
  EXPECT_EQ(recording_->chunk_pool()->LiveChunks(), 2u);
  EXPECT_EQ(recording_->chunk_pool()->FreeChunks(), 2u);
  context_->PSSetShaderResources(0, kGpuShaderResourceSlots, nullptr);
}

TEST_F(GpuCommandStreamTest, EmptyListTakesNoChunkAndRunsNothing) {
  auto list = deferred_->FinishCommandList(false);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->OperationCount(), 0u);
  EXPECT_EQ(Stream(list).ChunkCount(), 0u);
  EXPECT_EQ(recording_->chunk_pool()->LiveChunks(), 0u);
  device_->ClearCallRecord();
  context_->ExecuteCommandList(list.get(), false);
  context_->ExecuteCommandList(list.get(), false);
  EXPECT_EQ(Executed(), (std::vector<std::string>{"ExecuteCommandList 0", "ExecuteCommandList 0"}));
}

TEST_F(GpuCommandStreamTest, NestedListRunsWhereItWasExecutedEveryTime) {
  deferred_->CopyResource(copy_.get(), target_.get());
  auto inner = deferred_->FinishCommandList(false);
  deferred_->ClearRenderTargetView(view_.get(), red_);
  deferred_->ExecuteCommandList(inner.get(), false);
  deferred_->PSSetSamplers(2, 0, nullptr);
  auto outer = deferred_->FinishCommandList(false);
  inner.reset();  // the outer list holds it
  device_->ClearCallRecord();
  context_->ExecuteCommandList(outer.get(), false);
  context_->ExecuteCommandList(outer.get(), false);
  const std::vector<std::string> once = {"ExecuteCommandList 3", "ClearRenderTargetView target 1 0 0 1",
                                         "ExecuteCommandList 1", "CopyResource copy target", "PSSetSamplers 2 0"};
  std::vector<std::string> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(Executed(), twice);
}

TEST_F(GpuCommandStreamTest, RecordsHoldWhatTheyNameUntilTheirListOrContextIsGone) {
  int destroyed = 0;
  GpuSamplerState* samplers[2] = {new CountedSampler(&destroyed), new CountedSampler(&destroyed)};
  deferred_->PSSetSamplers(0, 2, samplers);
  deferred_->PSSetSamplers(0, 1, samplers);
  samplers[0]->Release();
  samplers[1]->Release();
  auto list = deferred_->FinishCommandList(false);
  EXPECT_EQ(destroyed, 0);
  context_->ExecuteCommandList(list.get(), false);
  context_->PSSetSamplers(0, 2, nullptr);  // the immediate context lets go of its bindings
  EXPECT_EQ(destroyed, 0);
  list.reset();
  EXPECT_EQ(destroyed, 2);

  // A recording never finished lets go with its context.
  GpuSamplerState* one[1] = {new CountedSampler(&destroyed)};
  deferred_->PSSetSamplers(3, 1, one);
  one[0]->Release();
  EXPECT_EQ(destroyed, 2);
  deferred_.reset();
  EXPECT_EQ(destroyed, 3);
}

// A frame names the same few objects thousands of times: the recording takes
// one reference per distinct object, and its index over them grows past any
// first size without losing one.
TEST_F(GpuCommandStreamTest, RecordingHoldsEachObjectOnceHoweverOftenNamed) {
  int destroyed = 0;
  constexpr int kDistinct = 300;
  std::vector<GpuSamplerState*> made;
  for (int i = 0; i < kDistinct; ++i) made.push_back(new CountedSampler(&destroyed));
  for (int round = 0; round < 20; ++round) {
    for (int i = 0; i < kDistinct; ++i) deferred_->PSSetSamplers(uint32_t(i % 16), 1, &made[size_t(i)]);
  }
  for (GpuSamplerState* sampler : made) sampler->Release();
  auto list = deferred_->FinishCommandList(false);
  EXPECT_EQ(Stream(list).CommandCount(), size_t{20 * kDistinct});
  EXPECT_EQ(Stream(list).HeldCount(), size_t{kDistinct});
  EXPECT_EQ(destroyed, 0);
  context_->ExecuteCommandList(list.get(), false);
  context_->PSSetSamplers(0, 16, nullptr);
  EXPECT_EQ(destroyed, 0);
  list.reset();
  EXPECT_EQ(destroyed, kDistinct);
}

// What a finished list held is its own: the next recording takes its own
// reference on an object the list named last, and the objects that share a
// place among the recently held ones are each held.
TEST_F(GpuCommandStreamTest, TheNextRecordingHoldsAgainWhatTheLastListNamed) {
  int destroyed = 0;
  GpuSamplerState* kept[1] = {new CountedSampler(&destroyed)};
  deferred_->PSSetSamplers(0, 1, kept);
  auto first = deferred_->FinishCommandList(false);
  deferred_->PSSetSamplers(0, 1, kept);
  kept[0]->Release();
  first.reset();
  EXPECT_EQ(destroyed, 0);
  auto second = deferred_->FinishCommandList(false);
  EXPECT_EQ(Stream(second).HeldCount(), 1u);
  second.reset();
  EXPECT_EQ(destroyed, 1);

  // Many objects named in turn, a few of them again and again between the others.
  constexpr int kDistinct = 64;
  std::vector<GpuSamplerState*> made;
  for (int i = 0; i < kDistinct; ++i) made.push_back(new CountedSampler(&destroyed));
  for (int i = 0; i < kDistinct; ++i) {
    deferred_->PSSetSamplers(0, 1, &made[size_t(i)]);
    deferred_->PSSetSamplers(1, 1, &made[size_t(i % 3)]);
  }
  for (GpuSamplerState* sampler : made) sampler->Release();
  auto list = deferred_->FinishCommandList(false);
  EXPECT_EQ(Stream(list).HeldCount(), size_t{kDistinct});
  EXPECT_EQ(destroyed, 1);
  list.reset();
  EXPECT_EQ(destroyed, 1 + kDistinct);
}

// A recording that names exactly what the last list named, while that list is
// alive, shares its held set; otherwise its list gets a set of its own. Either
// way every object a list names lives as long as the list, however early its
// owner and the last list let go of it, and an object the next list does not
// name goes with the last list (or, when that goes first, once the recording
// that held its set is finished).
TEST_F(GpuCommandStreamTest, ANextListNamingTheSameObjectsSharesTheLastOnesHold) {
  struct Case {
    const char* what;
    std::vector<int> first, second;  // the objects each list names, in order
    bool first_gone_while_recording;  // else it goes after the second is finished
    bool shared;
    int destroyed_once_finished;  // with the first list gone
    int destroyed_at_end;
  } cases[] = {
      {"the same, the last list alive", {0, 1}, {1, 0, 1}, false, true, 0, 2},
      {"the same, the last list gone first", {0, 1}, {0, 1}, true, true, 0, 2},
      {"one more", {0, 1}, {0, 1, 2}, false, false, 0, 3},
      {"one fewer", {0, 1, 2}, {2, 0}, false, false, 1, 3},
      {"one other, the last list gone first", {0, 1}, {0, 2}, true, false, 1, 3},
      {"none in common", {0}, {1, 2}, false, false, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewDeferred();
    int destroyed = 0;
    const int count = 1 + std::max(*std::max_element(c.first.begin(), c.first.end()),
                                   *std::max_element(c.second.begin(), c.second.end()));
    std::vector<GpuSamplerState*> made;
    for (int i = 0; i < count; ++i) made.push_back(new CountedSampler(&destroyed));
    for (int i : c.first) deferred_->PSSetSamplers(0, 1, &made[size_t(i)]);
    auto first = deferred_->FinishCommandList(false);
    // Only compared: the context's own look at the last set keeps its memory from a new one until it finishes.
    const uintptr_t first_set = reinterpret_cast<uintptr_t>(Stream(first).held_set());
    for (int i : c.second) deferred_->PSSetSamplers(uint32_t(i), 1, &made[size_t(i)]);
    for (GpuSamplerState* sampler : made) sampler->Release();
    if (c.first_gone_while_recording) first.reset();
    EXPECT_EQ(destroyed, 0) << "the recording holds the last set until it is finished";
    auto second = deferred_->FinishCommandList(false);
    EXPECT_EQ(Stream(second).HeldCount(), std::set<int>(c.second.begin(), c.second.end()).size());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(Stream(second).held_set()) == first_set, c.shared);
    first.reset();
    EXPECT_EQ(destroyed, c.destroyed_once_finished);
    // What the second list names is alive for its replay.
    device_->ClearCallRecord();
    context_->ExecuteCommandList(second.get(), false);
    EXPECT_EQ(Executed().size(), c.second.size() + 1);
    context_->PSSetSamplers(0, uint32_t(count), nullptr);
    EXPECT_EQ(destroyed, c.destroyed_once_finished);
    second.reset();
    EXPECT_EQ(destroyed, c.destroyed_at_end);
  }
}

TEST_F(GpuCommandStreamTest, ChunksAreRecycledFromFrameToFrame) {
  // 32-byte clears: 2047 to a chunk, so 4095 take three chunks.
  auto record_frame = [&] {
    for (int i = 0; i < 4095; ++i) deferred_->ClearRenderTargetView(view_.get(), red_);
    return deferred_->FinishCommandList(false);
  };
  Pool* pool = recording_->chunk_pool();
  device_->ClearCallRecord();
  // One list alive at a time: the same three chunks every frame.
  for (int frame = 0; frame < 4; ++frame) {
    auto list = record_frame();
    EXPECT_EQ(Stream(list).ChunkCount(), 3u);
    EXPECT_EQ(pool->LiveChunks(), 3u);
    EXPECT_EQ(pool->FreeChunks(), 0u);
    context_->ExecuteCommandList(list.get(), false);
  }
  EXPECT_EQ(pool->FreeChunks(), 3u);
  // The next frame recorded while the last one is still alive: six in all, and no more after.
  auto previous = record_frame();
  for (int frame = 0; frame < 4; ++frame) {
    auto next = record_frame();
    previous = next;
    EXPECT_EQ(pool->LiveChunks(), 6u);
  }
  previous.reset();
  EXPECT_EQ(pool->FreeChunks(), 6u);
  device_->ClearCallRecord();

  // A burst keeps at most kMaxFreeChunks once it is over.
  for (uint32_t i = 0; i < 2047 * (Pool::kMaxFreeChunks + 8); ++i) deferred_->ClearRenderTargetView(view_.get(), red_);
  auto burst = deferred_->FinishCommandList(false);
  EXPECT_EQ(pool->LiveChunks(), Pool::kMaxFreeChunks + 8);
  burst.reset();
  EXPECT_EQ(pool->FreeChunks(), Pool::kMaxFreeChunks);
  EXPECT_EQ(pool->LiveChunks(), Pool::kMaxFreeChunks);
}

// The lists of held objects go back to the pool with their list and come to
// the next recording with their room: from the third frame on a frame's holds
// grow nothing, and what the recycled lists hold is that frame's alone.
TEST_F(GpuCommandStreamTest, HeldListsAreRecycledFromFrameToFrame) {
  int destroyed = 0;
  constexpr int kDistinct = 300;
  Pool* pool = recording_->chunk_pool();
  auto record_frame = [&] {
    std::vector<GpuSamplerState*> made;
    for (int i = 0; i < kDistinct; ++i) made.push_back(new CountedSampler(&destroyed));
    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i < kDistinct; ++i) deferred_->PSSetSamplers(uint32_t(i % 16), 1, &made[size_t(i)]);
    }
    for (GpuSamplerState* sampler : made) sampler->Release();
    return deferred_->FinishCommandList(false);
  };
  for (int frame = 1; frame <= 5; ++frame) {
    auto list = record_frame();
    EXPECT_EQ(Stream(list).HeldCount(), size_t{kDistinct}) << frame;
    EXPECT_EQ(destroyed, (frame - 1) * kDistinct) << frame;
    context_->ExecuteCommandList(list.get(), false);
    context_->PSSetSamplers(0, 16, nullptr);
    list.reset();
    EXPECT_EQ(destroyed, frame * kDistinct) << frame;
    // The recording holds one pair from the second frame's end on, the pool the other.
    EXPECT_EQ(pool->SpareHeldLists(), 1u) << frame;
  }
  // Many lists alive at once give back at most kMaxSpareHeldLists pairs.
  std::vector<GpuPtr<GpuCommandList>> alive;
  for (size_t i = 0; i < Pool::kMaxSpareHeldLists + 3; ++i) alive.push_back(record_frame());
  EXPECT_EQ(pool->SpareHeldLists(), 0u);
  alive.clear();
  EXPECT_EQ(pool->SpareHeldLists(), Pool::kMaxSpareHeldLists);
  EXPECT_EQ(destroyed, int(5 + Pool::kMaxSpareHeldLists + 3) * kDistinct);
}

// A call batch keeps the context to its thread until the outermost batch
// ends: the batch's own calls go straight in, another thread's call waits.
TEST_F(GpuCommandStreamTest, ACallBatchKeepsOtherThreadsOutUntilItEnds) {
  deferred_->BeginCallBatch();
  deferred_->BeginCallBatch();
  std::atomic<bool> other_recorded{false};
  std::thread other([&] {
    deferred_->Draw(4, 0);
    other_recorded = true;
  });
  deferred_->Draw(3, 0);
  deferred_->EndCallBatch();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(other_recorded);
  deferred_->Draw(5, 0);
  deferred_->EndCallBatch();
  other.join();
  auto list = deferred_->FinishCommandList(false);
  device_->ClearCallRecord();
  context_->ExecuteCommandList(list.get(), false);
  EXPECT_EQ(Executed(), (std::vector<std::string>{"ExecuteCommandList 3", "Draw 3 0", "Draw 5 0", "Draw 4 0"}));
}

}  // namespace
}  // namespace platform
