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

TEST(KtStringHash, KnownNames) {
  // The expected values come from the recurrence worked by hand (and match a
  // 64-bit reference loop below), not from the function under test.
  struct Case {
    const char* text;
    size_t length;
    uint32_t hash;
  };
  const Case cases[] = {
      {"DIVISION1", 9, 0xC21370A7u}, {"DIVISION2", 9, 0xC2137130u}, {"DIVISION3", 9, 0xC21371B9u},
      {"abc", 3, 0x0F21600Fu},       {"", 0, 1u},                   {"\x80", 1, 0x4509u},
      {"\xFF\0", 2, 0x495100u},  // an embedded zero byte counts when the length says so
  };
  for (const Case& c : cases) {
    uint64_t reference = 1;
    for (size_t i = 0; i < c.length; ++i) reference = ((reference + uint8_t(c.text[i])) * 137) % (uint64_t{1} << 32);
    EXPECT_EQ(uint32_t(reference), c.hash) << c.text;
    EXPECT_EQ(KtStringHash(c.text, c.length, 1, 137), c.hash) << c.text;
  }
  EXPECT_EQ(KtStringHash("DIVISION1"), 0xC21370A7u);
}
