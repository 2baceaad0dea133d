// The engine's sorted map: binary search with unsigned keys, the range of
// equal keys, the insertion position of a miss, and an insert into a full map
// refused instead of written past the arrays.
#include "kernel/sorted_map.h"

#include <gtest/gtest.h>

#include "support/log_capture.h"

namespace {

void* Value(uintptr_t v) { return reinterpret_cast<void*>(v); }

// Keys inserted one by one at the position FindRange reports.
void Fill(KtSortedMap* map, std::initializer_list<uint32_t> keys) {
  for (uint32_t key : keys) {
    uint32_t first = 0, end = 0;
    ASSERT_FALSE(map->FindRange(key, &first, &end));
    ASSERT_TRUE(map->InsertAt(key, Value(key + 1000), end));
  }
}

TEST(SortedMapTest, SearchesReportHitsAndInsertionPositions) {
  KtSortedMap map;
  ASSERT_TRUE(map.Init(4));
  Fill(&map, {9, 2, 5});
  ASSERT_EQ(map.count, 3u);

  struct Case {
    uint32_t key;
    bool found;
    uint32_t index;  // Find
    uint32_t first, end;  // FindRange
  };
  const Case cases[] = {
      {5, true, 1, 1, 2},   {6, false, 4, 4, 2},  {0, false, 4, 4, 0},
      {10, false, 4, 4, 3}, {2, true, 0, 0, 1},   {9, true, 2, 2, 3},
      {0x80000000u, false, 4, 4, 3},  // unsigned: after every key without the top bit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    uint32_t index = 77, first = 77, end = 77;
    EXPECT_EQ(map.Find(c.key, &index), c.found);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(map.FindRange(c.key, &first, &end), c.found);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(end, c.end);
  }
  EXPECT_EQ(map.values.data[1], Value(1005));
}

TEST(SortedMapTest, KeysCompareUnsignedAndValuesMoveWithTheirKeys) {
  KtSortedMap map;
  ASSERT_TRUE(map.Init(4));
  Fill(&map, {0xF0000000u, 2, 9});
  EXPECT_EQ(map.keys.data[0], 2u);
  EXPECT_EQ(map.keys.data[1], 9u);
  EXPECT_EQ(map.keys.data[2], 0xF0000000u);
  ASSERT_TRUE(map.InsertAt(5, Value(55), 1));
  const uint32_t keys[] = {2, 5, 9, 0xF0000000u};
  const uintptr_t values[] = {1002, 55, 1009, 0xF0000000u + 1000};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(map.keys.data[i], keys[i]);
    EXPECT_EQ(map.values.data[i], Value(values[i]));
  }
}

TEST(SortedMapTest, ARunOfEqualKeysStartsAtTheHit) {
  KtSortedMap map;
  ASSERT_TRUE(map.Init(5));
  for (uint32_t key : {1u, 4u, 4u, 4u, 8u}) ASSERT_TRUE(map.InsertAt(key, nullptr, map.count));
  uint32_t first = 0, end = 0;
  ASSERT_TRUE(map.FindRange(4, &first, &end));
  EXPECT_EQ(first, 2u);  // the search's first probe; earlier equal keys are not included
  EXPECT_EQ(end, 4u);
}

TEST(SortedMapTest, AnEmptyMapMissesAtOnce) {
  KtSortedMap map;
  uint32_t index = 9, first = 9, end = 9;
  EXPECT_FALSE(map.Find(3, &index));
  EXPECT_EQ(index, 0u);  // the capacity of an empty map
  EXPECT_FALSE(map.FindRange(3, &first, &end));
  EXPECT_EQ(end, 0u);
  ASSERT_TRUE(map.Init(2));
  EXPECT_FALSE(map.FindRange(3, &first, &end));
  EXPECT_EQ(first, 2u);
  EXPECT_EQ(end, 0u);
}

TEST(SortedMapTest, InsertIntoAFullMapOrPastTheCountIsRefused) {
  KtSortedMap map;
  ASSERT_TRUE(map.Init(2));
  Fill(&map, {3, 7});
  const std::string log = q7test::CaptureLog(KtLogLevel::kError, [&] {
    EXPECT_FALSE(map.InsertAt(5, Value(1), 1));
  });
  EXPECT_NE(log.find("refused"), std::string::npos) << log;
  EXPECT_EQ(map.count, 2u);
  EXPECT_EQ(map.keys.data[1], 7u);

  KtSortedMap roomy;
  ASSERT_TRUE(roomy.Init(4));
  q7test::CaptureLog(KtLogLevel::kError, [&] { EXPECT_FALSE(roomy.InsertAt(5, Value(1), 1)); });
  EXPECT_EQ(roomy.count, 0u);

  // A map over arrays of no capacity refuses too.
  KtSortedMap none;
  q7test::CaptureLog(KtLogLevel::kError, [&] { EXPECT_FALSE(none.InsertAt(1, nullptr, 0)); });
}

TEST(OwnedArrayTest, ClearFreesOnlyOwnedArrays) {
  uint32_t storage[3] = {1, 2, 3};
  KtOwnedArray<uint32_t> wrapped;
  wrapped.Wrap(storage, 3);
  EXPECT_EQ(wrapped.capacity_word, 6u);
  EXPECT_FALSE(wrapped.owned());
  wrapped.Clear();  // not owned: emptied only (a delete[] of the stack array would crash under ASan)
  EXPECT_EQ(wrapped.data, nullptr);
  EXPECT_EQ(wrapped.capacity_word, 0u);
  EXPECT_EQ(storage[2], 3u);

  KtOwnedArray<uint32_t> owned;
  ASSERT_TRUE(owned.Allocate(5));
  EXPECT_EQ(owned.capacity_word, 11u);
  EXPECT_EQ(owned.capacity(), 5u);
  owned.Clear();
  EXPECT_EQ(owned.data, nullptr);
  EXPECT_EQ(owned.capacity_word, 0u);
  owned.Clear();  // a second clear does nothing
}

}  // namespace
