#include "graphics/job_env_qsort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "graphics/draw_command.h"
#include "support/job_server_fixture.h"

namespace {

// A command with only what the sort reads: sequence number, key and link.
KtDrawCommand Command(uint32_t sequence, float key, KtDrawCommand* next) {
  KtDrawCommand command{};
  command.sequence = sequence;
  command.sort_key = key;
  command.next = next;
  return command;
}

float FromBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kNegNaN = FromBits(0xFFC00000u);
const float kInf = std::numeric_limits<float>::infinity();

class JobEnvQsortTest : public ::testing::Test {
 protected:
  // A node whose commands carry these keys, numbered in list order.
  void MakeList(const std::vector<float>& keys) {
    commands_.assign(keys.size(), KtDrawCommand{});
    for (size_t i = 0; i < keys.size(); ++i)
      commands_[i] = Command(static_cast<uint32_t>(i), keys[i], i + 1 < keys.size() ? &commands_[i + 1] : nullptr);
  }

  KtDrawCommandList List() {
    KtDrawCommandList list;
    list.first = commands_.empty() ? nullptr : &commands_.front();
    list.last = commands_.empty() ? nullptr : &commands_.back();
    list.count = static_cast<int32_t>(commands_.size());
    return list;
  }

  // Sequence numbers of the sorted output.
  static std::vector<uint32_t> Order(const std::vector<KtDrawCommand*>& output) {
    std::vector<uint32_t> order;
    for (KtDrawCommand* c : output) order.push_back(c ? c->sequence : 0xFFFFFFFFu);
    return order;
  }

  std::vector<uint32_t> SortInline(int32_t mode) {
    std::vector<KtDrawCommand*> output(commands_.size(), nullptr);
    KtJobEnvQsort::SortCommands(output.data(), mode, List());
    return Order(output);
  }

  std::vector<KtDrawCommand> commands_;
};

TEST(JobEnvQsortKeyTest, KeyHalvesPerMode) {
  struct Case {
    int32_t mode;
    float key;
    uint32_t sequence;
    uint64_t expected;
  };
  const Case cases[] = {
      {1, 1.0f, 5, (uint64_t{0xBF800000u} << 32) | (0x7FFFFFFFu - 5)},
      {2, 1.0f, 5, (uint64_t{0x407FFFFFu} << 32) | (0x7FFFFFFFu - 5)},
      {3, -1.0f, 7, (uint64_t{0x407FFFFFu} << 32) | 7},
      {4, -1.0f, 7, (uint64_t{0xBF800000u} << 32) | 7},
      {3, 0.0f, 0, uint64_t{0x80000000u} << 32},
      {3, -0.0f, 0, uint64_t{0x80000000u} << 32},
      // Descending keys rank -0.0 with +0.0, not after every negative key.
      {4, 0.0f, 0, uint64_t{0x7FFFFFFFu} << 32},
      {4, -0.0f, 0, uint64_t{0x7FFFFFFFu} << 32},
      {3, kNaN, 1, (uint64_t{~0x7FC00000u} << 32) | 1},
      {4, kNaN, 1, (uint64_t{0x7FC00000u} << 32) | 1},
      {0, 1.0f, 5, 0},
      {5, 1.0f, 5, 0},
      {-1, 1.0f, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " key " << c.key);
    EXPECT_EQ(KtJobEnvQsort::MakeKey(c.mode, c.key, c.sequence), c.expected);
  }
}

TEST_F(JobEnvQsortTest, MakeKeyReadsTheCommandsKeyAndSequence) {
  MakeList({2.5f});
  commands_[0].sequence = 9;
  EXPECT_EQ(KtJobEnvQsort::MakeKey(3, &commands_[0]), KtJobEnvQsort::MakeKey(3, 2.5f, 9));
  EXPECT_EQ(KtJobEnvQsort::MakeKey(0, &commands_[0]), 0u);
}

TEST_F(JobEnvQsortTest, OrdersPerMode) {
  struct Case {
    const char* name;
    std::vector<float> keys;
    std::vector<uint32_t> mode1, mode2, mode3, mode4;
  };
  const Case cases[] = {
      {"equal keys", {1.0f, 1.0f, 1.0f, 1.0f}, {0, 1, 2, 3}, {0, 1, 2, 3}, {3, 2, 1, 0}, {3, 2, 1, 0}},
      {"negative keys",
       {2.0f, -1.0f, 0.5f, -3.0f, 2.0f},
       {0, 4, 2, 1, 3},
       {3, 1, 2, 0, 4},
       {4, 0, 2, 1, 3},
       {3, 1, 2, 4, 0}},
      {"signed zeros", {0.0f, -0.0f, -1e-30f, 1e-30f}, {3, 0, 1, 2}, {2, 0, 1, 3}, {3, 1, 0, 2}, {2, 1, 0, 3}},
      // A positive NaN ranks just above zero, below any normal positive key.
      {"NaN", {1.0f, kNaN, -1.0f, 0.0f}, {0, 1, 3, 2}, {2, 3, 1, 0}, {0, 1, 3, 2}, {2, 3, 1, 0}},
      // A negative NaN ranks below minus infinity.
      {"infinities", {-kInf, kNegNaN, kInf, kNaN}, {2, 3, 0, 1}, {1, 0, 3, 2}, {2, 3, 0, 1}, {1, 0, 3, 2}},
      {"single", {4.0f}, {0}, {0}, {0}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeList(c.keys);
    EXPECT_EQ(SortInline(1), c.mode1);
    EXPECT_EQ(SortInline(2), c.mode2);
    EXPECT_EQ(SortInline(3), c.mode3);
    EXPECT_EQ(SortInline(4), c.mode4);
    std::vector<uint32_t> list_order(c.keys.size());
    for (size_t i = 0; i < list_order.size(); ++i) list_order[i] = static_cast<uint32_t>(i);
    for (int32_t mode : {0, 5, -2}) EXPECT_EQ(SortInline(mode), list_order) << "mode " << mode;
  }
}

TEST_F(JobEnvQsortTest, WalkStopsAtTheCountOrTheEndOfTheList) {
  MakeList({3.0f, 2.0f, 1.0f, 0.0f});
  KtDrawCommandList list = List();
  list.count = 2;
  std::vector<KtDrawCommand*> output(4, nullptr);
  KtJobEnvQsort::SortCommands(output.data(), 4, list);
  EXPECT_EQ(Order(output), (std::vector<uint32_t>{1, 0, 0xFFFFFFFFu, 0xFFFFFFFFu}));

  // A count beyond the list's end sorts only the commands that are there.
  list.count = 6;
  output.assign(6, nullptr);
  KtJobEnvQsort::SortCommands(output.data(), 4, list);
  EXPECT_EQ(Order(output), (std::vector<uint32_t>{3, 2, 1, 0, 0xFFFFFFFFu, 0xFFFFFFFFu}));
}

TEST(JobEnvQsortKeysTest, SortKeysOnPlainArrays) {
  KtDrawCommand c[5] = {};
  KtDrawCommand* pointers[5];
  for (int i = 0; i < 5; ++i) pointers[i] = &c[i];
  uint64_t keys[5] = {50, 10, 0xFFFFFFFFFFFFFFFFull, 0, 30};

  KtJobEnvQsort::SortKeys(pointers, keys, 5, 0);  // not a sorting mode: untouched
  EXPECT_EQ(keys[0], 50u);
  EXPECT_EQ(pointers[0], &c[0]);

  KtJobEnvQsort::SortKeys(pointers, keys, 5, 2);
  const uint64_t sorted[5] = {0xFFFFFFFFFFFFFFFFull, 50, 30, 10, 0};
  const int from[5] = {2, 0, 4, 1, 3};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(keys[i], sorted[i]);
    EXPECT_EQ(pointers[i], &c[from[i]]);
  }
  KtJobEnvQsort::SortKeys(pointers, keys, 0, 1);  // empty ranges are fine
}

// The sort by compares (no scratch) against a reference sort, for node sizes
// around the length its short ranges are sorted by insertion, with unique keys
// (as a node's are) in order, reversed and in no order.
TEST(JobEnvQsortKeysTest, SortKeysByComparesMatchesAReferenceSort) {
  uint32_t state = 4242;
  auto next = [&state] { return state = state * 1664525u + 1013904223u; };
  for (int count : {2, 3, 15, 16, 17, 18, 33, 64, 255}) {
    for (int shape = 0; shape < 3; ++shape) {
      SCOPED_TRACE(testing::Message() << count << " keys, " << (shape == 0 ? "descending" : shape == 1 ? "ascending" : "random"));
      std::vector<KtDrawCommand> commands(count);
      std::vector<uint64_t> keys(count);
      std::vector<KtDrawCommand*> pointers(count);
      for (int i = 0; i < count; ++i) {
        // The low half makes each key unique; the high half repeats.
        const uint32_t high = shape == 2 ? next() >> 28 : 7;
        const uint32_t low = shape == 1 ? uint32_t(i) : 0x7FFFFFFFu - uint32_t(i);
        keys[i] = uint64_t{high} << 32 | low;
        pointers[i] = &commands[i];
      }
      std::vector<std::pair<uint64_t, KtDrawCommand*>> expected(count);
      for (int i = 0; i < count; ++i) expected[i] = {keys[i], pointers[i]};
      std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
      KtJobEnvQsort::SortKeys(pointers.data(), keys.data(), count, 1);
      for (int i = 0; i < count; ++i) {
        ASSERT_EQ(keys[i], expected[i].first) << "at " << i;
        ASSERT_EQ(pointers[i], expected[i].second) << "at " << i;
      }
    }
  }
}

// The sort by bytes (with scratch) against a reference sort, for keys whose
// low halves come in gathering order (both directions: those passes are
// skipped) and in no order at all (every byte sorted); the high halves repeat.
TEST(JobEnvQsortKeysTest, SortKeysByBytesMatchesAReferenceSort) {
  constexpr int kCount = 3000;
  std::vector<KtDrawCommand> commands(kCount);
  uint32_t state = 777;
  auto next = [&state] { return state = state * 1664525u + 1013904223u; };
  for (int shape = 0; shape < 3; ++shape) {
    SCOPED_TRACE(testing::Message() << "low halves " << (shape == 0 ? "descending" : shape == 1 ? "ascending" : "random"));
    std::vector<uint64_t> keys(kCount);
    std::vector<KtDrawCommand*> pointers(kCount);
    for (int i = 0; i < kCount; ++i) {
      const uint32_t high = next() >> 24;  // 256 values: many equal
      const uint32_t low = shape == 0 ? 0x7FFFFFFFu - uint32_t(i) : shape == 1 ? uint32_t(i) * 3u : next();
      keys[i] = uint64_t{high} << 32 | low;
      pointers[i] = &commands[i];
    }
    std::vector<std::pair<uint64_t, KtDrawCommand*>> expected(kCount);
    for (int i = 0; i < kCount; ++i) expected[i] = {keys[i], pointers[i]};
    std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<uint8_t> scratch(kCount * kKtSortScratchPerCommand);
    KtJobEnvQsort::SortKeys(pointers.data(), keys.data(), kCount, 1, scratch.data());
    for (int i = 0; i < kCount; ++i) {
      ASSERT_EQ(keys[i], expected[i].first) << "at " << i;
      ASSERT_EQ(pointers[i], expected[i].second) << "at " << i;
    }
  }
}

// A large node takes its key buffer from the heap; the order must match a
// reference sort for every mode, with many equal keys.
TEST_F(JobEnvQsortTest, LargeNodeSortsLikeAReferenceSort) {
  constexpr int kCount = 100000;
  std::vector<float> keys(kCount);
  uint32_t state = 12345;
  for (float& key : keys) {
    state = state * 1664525u + 1013904223u;
    key = static_cast<float>(static_cast<int32_t>(state >> 20) - 2048) * 0.25f;  // 4096 distinct values
  }
  MakeList(keys);

  for (int32_t mode = 1; mode <= 4; ++mode) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    std::vector<uint32_t> expected(kCount);
    for (int i = 0; i < kCount; ++i) expected[i] = static_cast<uint32_t>(i);
    const bool larger_first = mode == 1 || mode == 3;
    const bool later_first = mode == 3 || mode == 4;
    std::sort(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) {
      if (keys[a] != keys[b]) return larger_first ? keys[a] > keys[b] : keys[a] < keys[b];
      return later_first ? a > b : a < b;
    });
    EXPECT_EQ(SortInline(mode), expected);
  }

  // Already ordered and reversed inputs (the usual shapes of a node).
  std::vector<float> ramp(kCount);
  for (int i = 0; i < kCount; ++i) ramp[i] = static_cast<float>(i);
  MakeList(ramp);
  std::vector<uint32_t> ascending(kCount);
  for (int i = 0; i < kCount; ++i) ascending[i] = static_cast<uint32_t>(i);
  EXPECT_EQ(SortInline(4), ascending);
  std::vector<uint32_t> descending(ascending.rbegin(), ascending.rend());
  EXPECT_EQ(SortInline(3), descending);
}

TEST_F(JobEnvQsortTest, JobRunsTheSortWhenExecuted) {
  MakeList({5.0f, 1.0f, 3.0f});
  KtJobEnvQsort job;
  EXPECT_STREQ(job.GetName(), "KtJobEnvQsort");
  EXPECT_EQ(job.GetKind(), 0);
  EXPECT_EQ(job.GetClass(), 1);
  EXPECT_EQ(job.GetGroup(), 0);

  std::vector<KtDrawCommand*> output(3, nullptr);
  job.SetArguments(output.data(), 4, List());
  EXPECT_EQ(job.list().count, 3);
  job.Execute();
  EXPECT_EQ(Order(output), (std::vector<uint32_t>{1, 2, 0}));
}

TEST_F(JobEnvQsortTest, PushedJobSortsOnAWorker) {
  ASSERT_NE(EnsureTestJobServer(), nullptr);
  std::vector<float> keys(2000);
  for (size_t i = 0; i < keys.size(); ++i) keys[i] = static_cast<float>((i * 7919) % 1000);
  MakeList(keys);
  std::vector<KtDrawCommand*> waited(keys.size(), nullptr);
  std::vector<KtDrawCommand*> pending(keys.size(), nullptr);
  KtJobEnvQsort first, second;

  const uint64_t ticket = KtJobEnvQsort::Start(&first, waited.data(), 1, List(), 1);
  EXPECT_NE(ticket, 0u);
  EXPECT_EQ(KtJobIsPending(ticket), 0);
  KtJobEnvQsort::Start(&second, pending.data(), 1, List(), 0);
  KtJobWait(&second, 1);

  std::vector<uint32_t> expected(keys.size());
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<uint32_t>(i);
  std::sort(expected.begin(), expected.end(),
            [&](uint32_t a, uint32_t b) { return keys[a] != keys[b] ? keys[a] > keys[b] : a < b; });
  EXPECT_EQ(Order(waited), expected);
  EXPECT_EQ(Order(pending), expected);
}

}  // namespace
