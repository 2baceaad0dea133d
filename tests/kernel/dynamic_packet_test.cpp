#include "kernel/dynamic_packet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "kernel/heap.h"
#include "kernel/log.h"

namespace {

constexpr int32_t kChunk = 0x10000;  // the engine's packets: 64 KB chunks
constexpr int32_t kGuard = 256;      // bytes watched on each side of the pools

uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// A server over three pools of one caller buffer, with guard bytes around it
// that no allocation may touch.
class PacketServerTest : public ::testing::Test {
 protected:
  void MakeServer(int32_t pool_size) {
    pool_size_ = pool_size;
    const size_t bytes = static_cast<size_t>(pool_size) * kKtDynamicPacketPoolCount + 2 * kGuard;
    buffer_.reset(static_cast<uint8_t*>(std::aligned_alloc(64, (bytes + 63) & ~size_t{63})));
    std::memset(buffer_.get(), 0xA5, bytes);
    for (int32_t i = 0; i < kKtDynamicPacketPoolCount; ++i) pools_[i] = buffer_.get() + kGuard + i * pool_size;
    server_ = std::make_unique<KtDynamicPacketServer>(
        KtDynamicPacketServerParameters{pools_, kKtDynamicPacketPoolCount, pool_size});
  }

  bool GuardsIntact() const {
    const uint8_t* low = buffer_.get();
    const uint8_t* high = buffer_.get() + kGuard + pool_size_ * kKtDynamicPacketPoolCount;
    for (int32_t i = 0; i < kGuard; ++i)
      if (low[i] != 0xA5 || high[i] != 0xA5) return false;
    return true;
  }

  struct FreeBuffer {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t, FreeBuffer> buffer_;
  void* pools_[kKtDynamicPacketPoolCount] = {};
  int32_t pool_size_ = 0;
  std::unique_ptr<KtDynamicPacketServer> server_;
};

TEST_F(PacketServerTest, RoundsEveryRequestToSixteenAlignedBytes) {
  MakeServer(4 * kChunk);
  KtDynamicPacket packet("main", kChunk);
  struct Case {
    uint64_t size;
    int32_t taken;
  } const cases[] = {{1, 16}, {16, 16}, {17, 32}, {100, 112}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    char* first = static_cast<char*>(packet.Alloc(c.size));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Address(first) % 16, 0u);
    const int32_t left = packet.bytes_left();
    char* second = static_cast<char*>(packet.Alloc(16));
    EXPECT_EQ(second - first, c.taken);
    EXPECT_EQ(left, packet.bytes_left() + 16);
  }
  // One chunk served all of it.
  EXPECT_EQ(server_->GetUsedSize(), kChunk);
}

TEST_F(PacketServerTest, LargeRequestsComeStraightFromThePool) {
  MakeServer(4 * kChunk);
  KtDynamicPacket packet("main", kChunk);
  ASSERT_NE(packet.Alloc(16), nullptr);
  const int32_t left = packet.bytes_left();

  // A quarter of the chunk still comes from it; one byte more bypasses it.
  void* quarter = packet.Alloc(16384);
  ASSERT_NE(quarter, nullptr);
  EXPECT_EQ(packet.bytes_left(), left - 16384);
  EXPECT_EQ(server_->GetUsedSize(), kChunk);

  const char* top_before = server_->top();
  void* large = packet.Alloc(16385);
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(static_cast<const char*>(large), top_before - 16400);
  EXPECT_EQ(server_->GetUsedSize(), kChunk + 16400);
  EXPECT_EQ(packet.bytes_left(), left - 16384);  // the chunk is untouched
}

TEST_F(PacketServerTest, RefillAbandonsTheRestOfTheOldChunk) {
  MakeServer(4096);
  KtDynamicPacket packet("thread", 256);
  char* a = static_cast<char*>(packet.Alloc(64));
  ASSERT_NE(a, nullptr);
  for (uint64_t size : {64, 64, 32}) ASSERT_NE(packet.Alloc(size), nullptr);
  EXPECT_EQ(packet.bytes_left(), 32);

  char* b = static_cast<char*>(packet.Alloc(48));  // does not fit: a new chunk
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(server_->GetUsedSize(), 512);
  EXPECT_EQ(b, a - 256);  // the next chunk lies below the first
  // A request the old rest could have held comes from the new chunk.
  char* c = static_cast<char*>(packet.Alloc(16));
  EXPECT_EQ(c, b + 48);
  EXPECT_EQ(server_->GetUsedSize(), 512);
}

TEST_F(PacketServerTest, PoolsRotateAndComeBackFromTheirEnd) {
  MakeServer(4096);
  std::vector<void*> firsts;
  for (int32_t frame = 0; frame < 4; ++frame) {
    EXPECT_EQ(server_->pool_index(), frame % 3);
    EXPECT_EQ(server_->GetUsedSize(), 0);
    void* block = server_->AllocBlock(1);
    firsts.push_back(block);
    server_->EndFrame();
  }
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(server_->GetPool(i), pools_[i]);
    EXPECT_EQ(firsts[i], static_cast<char*>(pools_[i]) + 4096 - 16);
  }
  EXPECT_EQ(firsts[3], firsts[0]);  // the third end of frame reuses the first pool
  EXPECT_EQ(server_->GetPool(3), nullptr);
  EXPECT_EQ(server_->GetPool(-1), nullptr);
}

TEST_F(PacketServerTest, MemoryOfAFrameSurvivesTheTwoFramesAfterIt) {
  MakeServer(8 * 1024);
  KtDynamicPacket packet("main", 1024);
  auto* kept = static_cast<uint8_t*>(packet.Alloc(200));
  ASSERT_NE(kept, nullptr);
  for (int32_t i = 0; i < 200; ++i) kept[i] = static_cast<uint8_t>(i * 7 + 3);

  // Two frames that take and overwrite everything their pools have.
  for (int32_t frame = 0; frame < 2; ++frame) {
    server_->EndFrame();
    while (void* block = packet.Alloc(256)) std::memset(block, 0xEE, 256);
    while (void* block = server_->AllocBlock(16)) std::memset(block, 0xEE, 16);
  }
  for (int32_t i = 0; i < 200; ++i) ASSERT_EQ(kept[i], static_cast<uint8_t>(i * 7 + 3)) << i;

  // The third end of frame hands the same memory out again.
  server_->EndFrame();
  EXPECT_EQ(packet.position(), nullptr);
  EXPECT_EQ(packet.Alloc(200), kept);
  EXPECT_TRUE(GuardsIntact());
}

TEST_F(PacketServerTest, PreTouchKeepsEveryByteAndStaysInsideThePools) {
  constexpr int32_t kPool = 5 * 4096 + 512;
  MakeServer(kPool);
  // A wish beyond the pool touches the whole pool: a page per 4 KB, the last partial.
  EXPECT_EQ(server_->PreTouch(int64_t{kPool} * 4), 6 * kKtDynamicPacketPoolCount);
  for (int32_t i = 0; i < kKtDynamicPacketPoolCount; ++i) {
    EXPECT_EQ(server_->touched_size(i), kPool) << i;
    const auto* pool = static_cast<const uint8_t*>(pools_[i]);
    for (int32_t at = 0; at < kPool; ++at) ASSERT_EQ(pool[at], 0xA5) << i << " " << at;
  }
  EXPECT_TRUE(GuardsIntact());
  EXPECT_EQ(server_->PreTouch(kPool), 0);  // nothing left to touch
}

TEST_F(PacketServerTest, SpreadPreTouchWritesOnlyThePoolAFrameEndMakesCurrent) {
  MakeServer(16 * 4096);
  KtDynamicPacket packet("main", 1024);
  server_->SetPreTouch(5 * 4096, 2);
  // Pool 0 is in use and is never touched while it is.
  auto* kept = static_cast<uint8_t*>(packet.Alloc(200));
  ASSERT_NE(kept, nullptr);
  std::memset(kept, 0x3C, 200);
  struct Step {
    int64_t touched[kKtDynamicPacketPoolCount];
  } const steps[] = {
      {{0, 2 * 4096, 0}},
      {{0, 2 * 4096, 2 * 4096}},
      {{2 * 4096, 2 * 4096, 2 * 4096}},
      {{2 * 4096, 4 * 4096, 2 * 4096}},
      {{2 * 4096, 4 * 4096, 4 * 4096}},
      {{4 * 4096, 4 * 4096, 4 * 4096}},
      {{4 * 4096, 5 * 4096, 4 * 4096}},
      {{4 * 4096, 5 * 4096, 5 * 4096}},
      {{5 * 4096, 5 * 4096, 5 * 4096}},
      {{5 * 4096, 5 * 4096, 5 * 4096}},
  };
  for (size_t frame = 0; frame < std::size(steps); ++frame) {
    SCOPED_TRACE(frame);
    server_->EndFrame();
    for (int32_t i = 0; i < kKtDynamicPacketPoolCount; ++i) EXPECT_EQ(server_->touched_size(i), steps[frame].touched[i]);
    // The frames after the one that took the block leave it as it was.
    if (frame < 2) {
      for (int32_t i = 0; i < 200; ++i) ASSERT_EQ(kept[i], 0x3C) << i;
    }
  }
  EXPECT_TRUE(GuardsIntact());
  server_->SetPreTouch(0, 0);
  EXPECT_EQ(server_->PreTouch(16 * 4096), 3 * 11);  // the rest, once stopped
}

TEST_F(PacketServerTest, ExhaustionReturnsNullAndNeverWritesOutsideThePool) {
  MakeServer(1024);
  KtLogSetLevel(KtLogLevel::kWarning);
  testing::internal::CaptureStderr();
  KtDynamicPacket packet("thread", 256);
  int32_t served = 0;
  for (int32_t i = 0; i < 100; ++i) {
    void* block = packet.Alloc(40);
    if (block == nullptr) continue;
    ++served;
    EXPECT_GE(Address(block), Address(server_->base()));
    EXPECT_LE(Address(block) + 48, Address(server_->end()));
    std::memset(block, 0x11, 48);
  }
  EXPECT_EQ(served, 4 * 5);  // four chunks of five 48-byte blocks
  EXPECT_EQ(server_->AllocBlock(16), nullptr);
  EXPECT_EQ(server_->AllocBlock(UINT64_MAX), nullptr);
  EXPECT_EQ(packet.Alloc(200), nullptr);  // large request, pool empty
  const std::string first_frame = testing::internal::GetCapturedStderr();

  testing::internal::CaptureStderr();
  server_->EndFrame();
  EXPECT_NE(packet.Alloc(16), nullptr);  // the next pool serves again
  EXPECT_EQ(server_->AllocBlock(4096), nullptr);
  EXPECT_EQ(server_->AllocBlock(4096), nullptr);
  const std::string second_frame = testing::internal::GetCapturedStderr();
  KtLogSetLevel(KtLogLevel::kError);

  // Reported once per frame.
  auto count = [](const std::string& text) {
    int32_t n = 0;
    for (size_t at = text.find("exhausted"); at != std::string::npos; at = text.find("exhausted", at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(first_frame), 1);
  EXPECT_EQ(count(second_frame), 1);
  EXPECT_TRUE(GuardsIntact());
}

TEST(DynamicPacketServer, CallerPoolsOfAnySizeStillGiveAlignedBlocks) {
  alignas(16) static uint8_t memory[3 * 1000 + 64];
  void* pools[3] = {memory + 1, memory + 1001, memory + 2001};  // odd bases and size
  KtDynamicPacketServer server(KtDynamicPacketServerParameters{pools, 3, 1000});
  for (int32_t frame = 0; frame < 3; ++frame) {
    int32_t blocks = 0;
    while (void* block = server.AllocBlock(24)) {
      EXPECT_EQ(Address(block) % 16, 0u);
      EXPECT_GE(Address(block), Address(pools[frame]));
      EXPECT_LE(Address(block) + 32, Address(pools[frame]) + 1000);
      ++blocks;
    }
    EXPECT_GT(blocks, 28);
    server.EndFrame();
  }
}

TEST(DynamicPacketServer, BadRecordsServeNothing) {
  void* pools[3] = {};
  struct Case {
    void* const* pools;
    int32_t count;
    int32_t size;
  } const cases[] = {{nullptr, 3, 4096}, {pools, 0, 4096}, {pools, -2, 4096}, {pools, 3, -16}};
  for (const Case& c : cases) {
    KtDynamicPacketServer server(KtDynamicPacketServerParameters{c.pools, c.count, c.size});
    EXPECT_EQ(server.AllocBlock(16), nullptr);
    server.EndFrame();  // no division by a zero pool count
    EXPECT_EQ(server.AllocBlock(16), nullptr);
    EXPECT_EQ(server.GetUsedSize(), 0);
  }
}

TEST(DynamicPacketServer, OwnPoolsAreOneMainHeapBlock) {
  KtDynamicPacketServer server(0x10008);  // rounded up to 16
  EXPECT_EQ(server.pool_size(), 0x10010);
  ASSERT_NE(server.GetPool(0), nullptr);
  EXPECT_TRUE(KtHeapIsBlockOf(kKtHeapMain, server.GetPool(0)));
  EXPECT_EQ(Address(server.GetPool(0)) % 16, 0u);
  for (int32_t i = 1; i < 3; ++i)
    EXPECT_EQ(static_cast<char*>(server.GetPool(i)), static_cast<char*>(server.GetPool(0)) + i * 0x10010);
  EXPECT_EQ(KtDynamicPacketServer::GetInstance(), &server);
}

TEST(DynamicPacketServer, PacketsWithoutAServerGetNothing) {
  if (KtDynamicPacketServer::GetInstance() != nullptr) GTEST_SKIP() << "a server of another test is alive";
  KtDynamicPacket packet("main", kChunk);
  EXPECT_EQ(packet.Alloc(16), nullptr);
  EXPECT_EQ(packet.Alloc(40000), nullptr);
}

TEST(DynamicPacketList, AppendAndRemoveKeepLinksAndCount) {
  KtDynamicPacketList list;
  KtDynamicPacketNode nodes[3];
  auto* owner = reinterpret_cast<KtDynamicPacket*>(&list);  // only stored
  for (KtDynamicPacketNode& node : nodes) KtDynamicPacketListAppend(&list, &node, owner);
  EXPECT_EQ(list.count, 3);
  EXPECT_EQ(list.first, &nodes[0]);
  EXPECT_EQ(list.last, &nodes[2]);
  EXPECT_EQ(nodes[0].previous, nullptr);
  EXPECT_EQ(nodes[1].previous, &nodes[0]);
  EXPECT_EQ(nodes[1].next, &nodes[2]);
  EXPECT_EQ(nodes[2].owner, owner);

  KtDynamicPacketListRemove(&list, &nodes[1]);  // middle
  EXPECT_EQ(nodes[0].next, &nodes[2]);
  EXPECT_EQ(nodes[2].previous, &nodes[0]);
  EXPECT_EQ(nodes[1].next, nullptr);
  EXPECT_EQ(nodes[1].previous, nullptr);
  KtDynamicPacketListRemove(&list, &nodes[1]);  // not in the list any more
  EXPECT_EQ(list.count, 2);

  KtDynamicPacketListRemove(&list, &nodes[0]);  // first
  EXPECT_EQ(list.first, &nodes[2]);
  EXPECT_EQ(nodes[2].previous, nullptr);
  KtDynamicPacketListRemove(&list, &nodes[2]);  // last and only
  EXPECT_EQ(list.first, nullptr);
  EXPECT_EQ(list.last, nullptr);
  EXPECT_EQ(list.count, 0);
}

TEST_F(PacketServerTest, PacketsRegisterAndEndOfFrameResetsThemAll) {
  MakeServer(4 * kChunk);
  auto main_packet = std::make_unique<KtDynamicPacket>("main", 256);
  auto video_packet = std::make_unique<KtDynamicPacket>("video", 256);
  auto worker_packet = std::make_unique<KtDynamicPacket>("thread", 256);
  const KtDynamicPacketList& list = server_->packets();
  ASSERT_EQ(list.count, 3);
  EXPECT_EQ(list.first->owner, main_packet.get());
  EXPECT_EQ(list.last->owner, worker_packet.get());

  for (KtDynamicPacket* packet : {main_packet.get(), video_packet.get(), worker_packet.get()})
    ASSERT_NE(packet->Alloc(16), nullptr);
  server_->ResetPackets();
  for (KtDynamicPacket* packet : {main_packet.get(), video_packet.get(), worker_packet.get()}) {
    EXPECT_EQ(packet->position(), nullptr);
    EXPECT_EQ(packet->bytes_left(), 0);
  }
  EXPECT_EQ(server_->pool_index(), 0);  // ResetPackets alone does not rotate

  video_packet.reset();
  EXPECT_EQ(list.count, 2);
  EXPECT_EQ(list.first->next->owner, worker_packet.get());
  server_->Sync();

  // A server that goes first leaves its packets unlinked and empty.
  ASSERT_NE(main_packet->Alloc(16), nullptr);
  server_.reset();
  EXPECT_EQ(main_packet->position(), nullptr);
  EXPECT_EQ(main_packet->Alloc(16), nullptr);
}

TEST_F(PacketServerTest, PacketsOfSeveralThreadsNeverShareBytes) {
  MakeServer(1 << 20);
  constexpr int32_t kThreads = 4;
  constexpr int32_t kBlocks = 500;
  struct Block {
    uint8_t* bytes;
    uint64_t size;
  };
  std::vector<std::vector<Block>> blocks(kThreads);
  std::vector<std::thread> threads;
  for (int32_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      KtDynamicPacket packet("thread", 1024);
      for (int32_t i = 0; i < kBlocks; ++i) {
        // Mixed sizes: chunk pieces and large blocks straight from the pool.
        const uint64_t size = (i % 5 == 0) ? 400 : 32;
        auto* block = static_cast<uint8_t*>(packet.Alloc(size));
        if (block == nullptr) continue;
        std::memset(block, t + 1, size);
        blocks[t].push_back({block, size});
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int32_t t = 0; t < kThreads; ++t) {
    ASSERT_EQ(blocks[t].size(), static_cast<size_t>(kBlocks));
    for (const Block& block : blocks[t])
      for (uint64_t i = 0; i < block.size; ++i) ASSERT_EQ(block.bytes[i], t + 1);
  }
  EXPECT_TRUE(GuardsIntact());
}

}  // namespace
