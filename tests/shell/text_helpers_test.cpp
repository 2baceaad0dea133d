#include "shell/text_helpers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(TextHelpers, ParseDecimalReadsOnlyDigits) {
  struct Case {
    const char* text;
    int32_t value;
  };
  const Case cases[] = {{"ab12c3", 123}, {"", 0}, {"-5", 5}, {"007", 7}, {"x", 0}, {"2147483647", 2147483647}};
  for (const Case& c : cases) EXPECT_EQ(ParseDecimal(c.text), c.value) << c.text;
  EXPECT_EQ(ParseDecimal(nullptr), 0);
}

TEST(TextHelpers, TextAfterLastBar) {
  struct Case {
    const char* text;
    const char* result;
  };
  const Case cases[] = {{"a|b|c", "c"}, {"ends|", ""}, {"plain", "plain"}, {"|x", "x"}};
  for (const Case& c : cases) {
    char out[16];
    std::memset(out, '#', sizeof out);
    TextAfterLastBar(out, c.text);
    EXPECT_STREQ(out, c.result) << c.text;
  }
  char out[] = "kee";
  TextAfterLastBar(out, "");
  TextAfterLastBar(out, nullptr);
  TextAfterLastBar(nullptr, "a|b");
  EXPECT_STREQ(out, "kee");
}

}  // namespace
