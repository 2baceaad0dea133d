// The shader parameter cache: an owned, cleared slot table whose capacity
// word carries the ownership bit, and slots kept within the table.
#include "model_components/shader_parameter_cache.h"

#include <gtest/gtest.h>

namespace {

// What a light node or material does with its cache.
class TestCache : public Op::Shader::ParameterCache {
 public:
  using ParameterCache::ParameterCache;
  using ParameterCache::SetCount;
  using ParameterCache::SetSlot;
};

TEST(ShaderParameterCacheTest, OwnsClearedSlotsAndMarksTheWord) {
  struct Case {
    uint32_t slots, word;
  };
  for (const Case& c : {Case{4, 9}, Case{1, 3}, Case{0, 0}}) {
    SCOPED_TRACE(c.slots);
    TestCache cache(c.slots);
    EXPECT_EQ(cache.GetCapacityWord(), c.word);
    EXPECT_EQ(cache.GetSlotCount(), c.slots);
    EXPECT_EQ(cache.GetCount(), 0u);
    for (uint32_t i = 0; i < c.slots; ++i) EXPECT_EQ(cache.GetSlot(i), nullptr) << i;
  }
}

TEST(ShaderParameterCacheTest, SlotsAndCountStayInsideTheTable) {
  TestCache cache(4);
  int values[2] = {};
  EXPECT_TRUE(cache.SetSlot(3, &values[0]));
  EXPECT_FALSE(cache.SetSlot(4, &values[1]));
  EXPECT_EQ(cache.GetSlot(3), &values[0]);
  EXPECT_EQ(cache.GetSlot(4), nullptr);
  cache.SetCount(9);
  EXPECT_EQ(cache.GetCount(), 4u);
}

}  // namespace
