#include "kernel/string_hash.h"

#include <gtest/gtest.h>

TEST(KtStringHash, FollowsTheRecurrence) {
  // h = 1; h = (h + b) * 137 over "ab": (1 + 97) * 137 = 13426; (13426 + 98) * 137 = 1852788.
  EXPECT_EQ(KtStringHash("ab", 2, 1, 137), 1852788u);
  EXPECT_EQ(KtStringHash("ab"), 1852788u);
  EXPECT_EQ(KtStringHash("", 0, 7, 137), 7u);
  EXPECT_EQ(KtStringHash(nullptr, 5, 7, 137), 0u);
  EXPECT_EQ(KtStringHash(nullptr), 0u);
}

TEST(KtStringHash, TakesBytesUnsignedAndWraps) {
  const char high[] = {char(0xFF)};
  EXPECT_EQ(KtStringHash(high, 1, 1, 137), 256u * 137u);
  // A long name wraps at 32 bits exactly like the unsigned recurrence.
  const char* name = "a_rather_long_resource_name_that_wraps_many_times.srd";
  uint64_t h = 1;
  for (const char* p = name; *p; ++p) h = ((h + uint8_t(*p)) * 137) & 0xFFFFFFFFu;
  EXPECT_EQ(KtStringHash(name), uint32_t(h));
  static_assert(KtStringHash("ab") == 1852788u, "usable at compile time");
}
