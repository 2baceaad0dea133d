#include "kernel/text_encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "kernel/logical_index.h"

namespace {

// Output buffers are pre-filled with a marker so that stray writes show.
constexpr char kFill = char(0xCC);
constexpr char16_t kFill16 = 0xCCCC;

std::string Hex(const std::string& bytes) {
  std::string out;
  char part[4];
  for (unsigned char b : bytes) {
    std::snprintf(part, sizeof(part), "%02X ", b);
    out += part;
  }
  return out;
}

std::string Hex(const std::u16string& units) {
  std::string out;
  char part[6];
  for (char16_t u : units) {
    std::snprintf(part, sizeof(part), "%04X ", unsigned(u));
    out += part;
  }
  return out;
}

// --- UTF-8 to UTF-16 -----------------------------------------------------------

struct Utf8Case {
  const char* name;
  std::string input;
  int32_t length;  // -1: up to the zero
  std::u16string expected;
};

TEST(Utf8ToUtf16, DecodesByTheLeadByteForms) {
  const Utf8Case cases[] = {
      {"ascii and hiragana", "\x41\xE3\x81\x82", -1, u"\x0041\x3042"},
      {"two bytes", "\xC3\xA9", -1, u"\x00E9"},
      {"stray continuation skipped", "\x80\x41\xBF", -1, u"A"},
      {"lead before a non-continuation skipped alone", "\xE3\x41", -1, u"A"},
      {"lead cut off by the terminator", "A\xE3\x81", -1, u"A"},
      {"0xFE and 0xFF skipped", "\xFE\xFF" "B", -1, u"B"},
      {"four bytes keep the low 16 bits", "\xF0\x9F\x98\x80", -1, u"\xF600"},
      {"overlong two bytes accepted", "\xC1\x81", -1, u"A"},
      {"five-byte form", "\xF8\x80\x80\x81\x81", -1, u"A"},
      {"six-byte form", "\xFC\x80\x80\x80\x81\x82", -1, u"B"},
      {"length stops early", "ABC", 2, u"AB"},
      {"length cuts a sequence", "\xE3\x81\x82Z", 2, u""},
      {"zero byte stops before the length", std::string("A\0B", 3), 3, u"A"},
      {"empty", "", -1, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t need = int32_t(c.expected.size() + 1) * 2;
    EXPECT_EQ(Utf8ToUtf16(nullptr, 0, c.input.data(), c.length), need);
    char16_t out[32];
    std::fill(std::begin(out), std::end(out), kFill16);
    EXPECT_EQ(Utf8ToUtf16(out, sizeof(out), c.input.data(), c.length), need);
    EXPECT_EQ(Hex(std::u16string(out)), Hex(c.expected));
    EXPECT_EQ(out[c.expected.size() + 1], kFill16);
  }
}

TEST(Utf8ToUtf16, OverlongZeroIsStoredAndDecodingGoesOn) {
  char16_t out[8];
  EXPECT_EQ(Utf8ToUtf16(out, sizeof(out), "\xC0\x80" "B", -1), 6);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], u'B');
  EXPECT_EQ(out[2], 0);
}

TEST(Utf8ToUtf16, FullBufferEndsWithTerminatorAndReportsTwiceTheCharacterCount) {
  const struct {
    int32_t size;
    const char* input;
    std::u16string expected;
    int32_t result;
  } cases[] = {
      {10, "ABCD", u"ABCD", 10},    // fits exactly
      {8, "ABCD", u"ABC", 8},       // one short: last unit is the terminator
      {6, "ABCD", u"AB", 8},        // 2 x 4 characters
      {7, "ABCD", u"AB", 8},        // odd sizes round down to units
      {2, "ABCD", u"", 8},          // room for the terminator only
      {6, "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86", u"\x3042\x3044", 6},
      {4, "A", u"A", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.input) + " into " + std::to_string(c.size));
    char16_t out[16];
    std::fill(std::begin(out), std::end(out), kFill16);
    EXPECT_EQ(Utf8ToUtf16(out, c.size, c.input, -1), c.result);
    EXPECT_EQ(Hex(std::u16string(out)), Hex(c.expected));
    EXPECT_EQ(out[c.size / 2], kFill16);
  }
}

TEST(Utf8ToUtf16, BufferSmallerThanOneUnitOnlyMeasures) {
  char16_t out[2] = {kFill16, kFill16};
  EXPECT_EQ(Utf8ToUtf16(out, 1, "AB", -1), 6);
  EXPECT_EQ(Utf8ToUtf16(out, 0, "AB", -1), 6);
  EXPECT_EQ(Utf8ToUtf16(out, -4, "AB", -1), 6);
  EXPECT_EQ(out[0], kFill16);
  // Without input there is nothing but the terminator.
  EXPECT_EQ(Utf8ToUtf16(out, 4, nullptr, -1), 2);
  EXPECT_EQ(out[0], 0);
}

// --- UTF-16 to UTF-8 -----------------------------------------------------------

TEST(Utf16ToUtf8, EncodesEachUnitAlone) {
  const struct {
    std::u16string input;
    std::string expected;
  } cases[] = {
      {u"\x00E9", "\xC3\xA9"},
      {u"A\x007F", "A\x7F"},
      {u"\x0080\x07FF", "\xC2\x80\xDF\xBF"},
      {u"\x0800\x3042\xFFFF", "\xE0\xA0\x80\xE3\x81\x82\xEF\xBF\xBF"},
      {u"\xD83D\xDE00", "\xED\xA0\xBD\xED\xB8\x80"},  // surrogates one by one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Hex(c.input));
    const int32_t need = int32_t(c.expected.size()) + 1;
    EXPECT_EQ(Utf16ToUtf8(nullptr, 0, c.input.c_str(), -1), need);
    char out[32];
    std::memset(out, kFill, sizeof(out));
    EXPECT_EQ(Utf16ToUtf8(out, sizeof(out), c.input.c_str(), -1), need);
    EXPECT_EQ(Hex(out), Hex(c.expected));
    EXPECT_EQ(out[need], kFill);
  }
}

TEST(Utf16ToUtf8, LengthIsInBytes) {
  char out[8];
  EXPECT_EQ(Utf16ToUtf8(out, sizeof(out), u"abc", 4), 3);
  EXPECT_STREQ(out, "ab");
  EXPECT_EQ(Utf16ToUtf8(out, sizeof(out), u"abc", 5), 3);  // a half unit is not read
  EXPECT_STREQ(out, "ab");
  EXPECT_EQ(Utf16ToUtf8(out, sizeof(out), u"a\0c", 6), 2);
  EXPECT_STREQ(out, "a");
}

TEST(Utf16ToUtf8, WritesOnlyCharactersThatFitWithTheTerminator) {
  const struct {
    int32_t size;
    std::u16string input;
    std::string expected;
  } cases[] = {
      {2, u"\x00E9", ""},
      {3, u"\x00E9", "\xC3\xA9"},
      {1, u"abc", ""},
      {3, u"abc", "ab"},
      // Each character is judged alone: a later, shorter one may still fit.
      {3, u"a\x00E9 b", "a "},
      {4, u"\x3042" "ab", "\xE3\x81\x82"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Hex(c.input) + "into " + std::to_string(c.size));
    char out[16];
    std::memset(out, kFill, sizeof(out));
    EXPECT_EQ(Utf16ToUtf8(out, c.size, c.input.c_str(), -1), int32_t(c.expected.size()) + 1);
    EXPECT_EQ(Hex(out), Hex(c.expected));
    EXPECT_EQ(out[c.size], kFill);
  }
}

// --- Shift-JIS to UTF-16 -------------------------------------------------------

TEST(ShiftJisToUtf16, MapsSingleAndDoubleByteCodes) {
  const struct {
    const char* name;
    std::string input;
    int32_t length;
    std::u16string expected;
  } cases[] = {
      {"hiragana", "\x82\xA0", -1, u"\x3042"},
      {"invalid trail: lead alone, then the byte", "\x82\x20", -1, u"? "},
      {"lead before a trail below 0x40", "\x81\x3F", -1, u"??"},
      {"0x7F is no trail", "\x81\x7F", -1, u"?\x007F"},
      {"half-width katakana", "\xB1", -1, u"\xFF71"},
      {"user-defined area", "\xF0\x40\xF9\xFC", -1, u"??"},
      {"unmapped single bytes", "\x80\xA0\xFD\xFE\xFF", -1, u"?????"},
      {"ascii keeps backslash and tilde", "\\~", -1, u"\\~"},
      {"last IBM extension code", "\xFC\x4B", -1, u"\x9ED1"},
      {"beyond the table", "\xFC\x4C", -1, u"?"},
      {"lead before the terminator", "A\x82", -1, u"A?"},
      {"lead at the end of the length", "\x82\xA0", 1, u"?"},
      {"NEC row 13", "\x87\x90", -1, u"\x2252"},
      {"NEC-selected IBM extension", "\xED\x40", -1, u"\x7E8A"},
      {"IBM extension", "\xFA\x5C\xFA\x40", -1, u"\x7E8A\x2170"},
      {"mixed", "A\x93\xFA\x96\x7B\xB1", -1, u"A\x65E5\x672C\xFF71"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t need = int32_t(c.expected.size() + 1) * 2;
    EXPECT_EQ(ShiftJisToUtf16(nullptr, 0, c.input.data(), c.length), need);
    char16_t out[16];
    std::fill(std::begin(out), std::end(out), kFill16);
    EXPECT_EQ(ShiftJisToUtf16(out, sizeof(out), c.input.data(), c.length), need);
    EXPECT_EQ(Hex(std::u16string(out)), Hex(c.expected));
    EXPECT_EQ(out[c.expected.size() + 1], kFill16);
  }
}

TEST(ShiftJisToUtf16, DropsUnitsThatDoNotFitButAlwaysTerminates) {
  const struct {
    int32_t size;
    std::u16string expected;
  } cases[] = {{2, u""}, {3, u""}, {4, u"A"}, {6, u"A\x3042"}, {8, u"A\x3042" "B"}, {10, u"A\x3042" "B"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    char16_t out[8];
    std::fill(std::begin(out), std::end(out), kFill16);
    EXPECT_EQ(ShiftJisToUtf16(out, c.size, "A\x82\xA0" "B", -1), int32_t(c.expected.size() + 1) * 2);
    EXPECT_EQ(Hex(std::u16string(out)), Hex(c.expected));
    EXPECT_EQ(out[c.size / 2], kFill16);
  }
}

// --- UTF-16 to Shift-JIS -------------------------------------------------------

TEST(Utf16ToShiftJis, MapsUnitsAndPrefersTheStandardCode) {
  const struct {
    const char* name;
    std::u16string input;
    std::string expected;
  } cases[] = {
      {"JIS X 0208 over its NEC row 13 twin", u"\x2252", "\x81\xE0"},
      {"JIS X 0208 over NEC row 13 and IBM", u"\x2235", "\x81\xE6"},
      {"JIS X 0208 over the IBM twins", u"\xFFE2", "\x81\xCA"},
      {"IBM extension only", u"\x2170", "\xFA\x40"},
      {"NEC row 13 over the IBM extension", u"\x2160", "\x87\x54"},
      {"IBM extension, never the NEC-selected twin", u"\x7E8A", "\xFA\x5C"},
      {"last unit of the table", u"\xFFE5", "\x81\x8F"},
      {"beyond the table", u"\xFFE6\xFFFF", "??"},
      {"not in the code page", u"\x00E9\x00A0", "??"},
      {"excluded single bytes stay out", u"\x0080\xF8F0\xF8F3", "???"},
      {"user-defined area stays out", u"\xE000", "?"},
      {"ascii and katakana", u"A\xFF71", "A\xB1"},
      {"hiragana", u"\x3042", "\x82\xA0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t need = int32_t(c.expected.size()) + 1;
    EXPECT_EQ(Utf16ToShiftJis(nullptr, 0, c.input.c_str(), -1), need);
    char out[16];
    std::memset(out, kFill, sizeof(out));
    EXPECT_EQ(Utf16ToShiftJis(out, sizeof(out), c.input.c_str(), -1), need);
    EXPECT_EQ(Hex(out), Hex(c.expected));
    EXPECT_EQ(out[need], kFill);
  }
}

TEST(Utf16ToShiftJis, WritesOnlyCodesThatFitWithTheTerminator) {
  const struct {
    int32_t size;
    std::string expected;
  } cases[] = {{1, ""}, {2, "A"}, {3, "\x82\xA0"}, {4, "\x82\xA0" "A"}, {5, "\x82\xA0" "A"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    char out[8];
    std::memset(out, kFill, sizeof(out));
    EXPECT_EQ(Utf16ToShiftJis(out, c.size, u"\x3042" "A", -1), int32_t(c.expected.size()) + 1);
    EXPECT_EQ(Hex(out), Hex(c.expected));
    EXPECT_EQ(out[c.size], kFill);
  }
}

// --- Chained converters --------------------------------------------------------

TEST(ChainedConverters, ShiftJisToUtf8AndBack) {
  const std::string sjis = "A\x82\xA0\x93\xFA\x96\x7B\xB1";  // A, hiragana a, "Japan", half-width a
  const std::string utf8 = "A\xE3\x81\x82\xE6\x97\xA5\xE6\x9C\xAC\xEF\xBD\xB1";
  char out[32];
  EXPECT_EQ(ShiftJisToUtf8(nullptr, 0, sjis.c_str(), -1), int32_t(utf8.size()) + 1);
  EXPECT_EQ(ShiftJisToUtf8(out, sizeof(out), sjis.c_str(), -1), int32_t(utf8.size()) + 1);
  EXPECT_EQ(Hex(out), Hex(utf8));
  EXPECT_EQ(Utf8ToShiftJis(nullptr, 0, utf8.c_str(), -1), int32_t(sjis.size()) + 1);
  EXPECT_EQ(Utf8ToShiftJis(out, sizeof(out), utf8.c_str(), -1), int32_t(sjis.size()) + 1);
  EXPECT_EQ(Hex(out), Hex(sjis));
  // Cut short: whole characters only.
  EXPECT_EQ(ShiftJisToUtf8(out, 4, sjis.c_str(), -1), 2);
  EXPECT_STREQ(out, "A");
  EXPECT_EQ(Utf8ToShiftJis(out, 2, utf8.c_str(), -1), 2);
  EXPECT_STREQ(out, "A");
  // Each code is judged alone: the half-width katakana still fits after the dropped ones.
  EXPECT_EQ(Utf8ToShiftJis(out, 3, utf8.c_str(), -1), 3);
  EXPECT_STREQ(out, "A\xB1");
}

TEST(ChainedConverters, DecodedZeroEndsTheText) {
  char out[8];
  EXPECT_EQ(Utf8ToShiftJis(out, sizeof(out), "A\xC0\x80" "B", -1), 2);
  EXPECT_STREQ(out, "A");
  EXPECT_EQ(Utf8ToShiftJis(nullptr, 0, "A\xF0\x90\x80\x80" "B", -1), 2);  // U+10000 keeps 0x0000
}

// The chained converters must give exactly what the two steps give through a
// complete intermediate UTF-16 text, whatever the bytes and the buffer size.
TEST(ChainedConverters, MatchTheTwoStepConversion) {
  std::mt19937 random(12345);
  std::vector<char> input;
  for (int round = 0; round < 2000; ++round) {
    input.resize(random() % 24);
    for (char& b : input) {
      const uint32_t r = random();
      // Lean towards lead and trail bytes of both encodings.
      b = char(r % 4 == 0 ? 0x80 + (r >> 8) % 0x80 : r % 4 == 1 ? 0xE0 + (r >> 8) % 0x20 : (r >> 8) % 0x100);
    }
    const int32_t length = int32_t(input.size());
    const int32_t size = int32_t(random() % 20);

    for (int direction = 0; direction < 2; ++direction) {
      SCOPED_TRACE(Hex(std::string(input.begin(), input.end())) + "direction " + std::to_string(direction) +
                   " size " + std::to_string(size));
      const auto to16 = direction == 0 ? ShiftJisToUtf16 : Utf8ToUtf16;
      std::vector<char16_t> middle(size_t(to16(nullptr, 0, input.data(), length)) / 2);
      to16(middle.data(), int32_t(middle.size() * 2), input.data(), length);
      std::vector<char> expected(size + 1, kFill), actual(size + 1, kFill);
      int32_t want, got;
      if (direction == 0) {
        want = Utf16ToUtf8(size ? expected.data() : nullptr, size, middle.data(), -1);
        got = ShiftJisToUtf8(size ? actual.data() : nullptr, size, input.data(), length);
      } else {
        want = Utf16ToShiftJis(size ? expected.data() : nullptr, size, middle.data(), -1);
        got = Utf8ToShiftJis(size ? actual.data() : nullptr, size, input.data(), length);
      }
      ASSERT_EQ(got, want);
      ASSERT_EQ(actual, expected);
    }
  }
}

// --- Single codes and single sequences ----------------------------------------

TEST(CodeConversion, LooksUpOneCode) {
  EXPECT_EQ(ShiftJisCodeToUtf16(0x82A0), 0x3042);
  EXPECT_EQ(ShiftJisCodeToUtf16(0xB1), 0xFF71);
  EXPECT_EQ(ShiftJisCodeToUtf16(0xF040), 63);
  EXPECT_EQ(ShiftJisCodeToUtf16(0x80), 63);
  EXPECT_EQ(ShiftJisCodeToUtf16(0xFC4C), 63);
  EXPECT_EQ(ShiftJisCodeToUtf16(0xFFFF), 63);
  EXPECT_EQ(Utf16ToShiftJisCode(0x2252), 0x81E0);
  EXPECT_EQ(Utf16ToShiftJisCode(0x41), 0x41);
  EXPECT_EQ(Utf16ToShiftJisCode(0xFFE6), 63);
  EXPECT_EQ(Utf16ToShiftJisCode(0x00E9), 63);
}

TEST(Utf8Sequence, EncodeAndDecodeOneUnit) {
  const struct {
    char16_t unit;
    std::string bytes;
  } cases[] = {
      {0x41, "A"}, {0xE9, "\xC3\xA9"}, {0x7FF, "\xDF\xBF"}, {0x3042, "\xE3\x81\x82"}, {0xFFFF, "\xEF\xBF\xBF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Hex(c.bytes));
    const int32_t n = int32_t(c.bytes.size());
    EXPECT_EQ(EncodeUtf8(nullptr, c.unit), n);
    char out[4] = {kFill, kFill, kFill, kFill};
    EXPECT_EQ(EncodeUtf8(out, c.unit), n);
    EXPECT_EQ(std::string(out, n), c.bytes);
    EXPECT_EQ(out[n], kFill);  // no terminator
    char16_t unit = 0;
    EXPECT_EQ(DecodeUtf8(&unit, c.bytes.c_str()), n);
    EXPECT_EQ(unit, c.unit);
    EXPECT_EQ(DecodeUtf8(nullptr, c.bytes.c_str()), n);
  }
}

TEST(Utf8Sequence, DecodeFollowsTheConverterRules) {
  const struct {
    const char* bytes;
    int32_t length;
    char16_t unit;
  } cases[] = {
      {"\x80", 0, 0},          {"\xE3\x41", 0, 0},       {"\xE3\x81", 0, 0},        {"\xFE", 0, 0},
      {"\xFF", 0, 0},          {"\xC0\x80", 2, 0},       {"\xF0\x9F\x98\x80", 4, 0xF600},
      {"\xFC\x80\x80\x80\x81\x82", 6, u'B'},             {"AB", 1, u'A'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Hex(std::string(c.bytes)));
    char16_t unit = 0x1234;
    EXPECT_EQ(DecodeUtf8(&unit, c.bytes), c.length);
    EXPECT_EQ(unit, c.length ? c.unit : 0x1234);
  }
  EXPECT_EQ(DecodeUtf8(nullptr, nullptr), 0);
}

TEST(Utf8Sequence, IsValidUtf8) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain", true},
      {"\xE3\x81\x82\xE6\x97\xA5", true},
      {"\xC0\x80", true},  // overlong forms pass
      {"\xF8\x88\x80\x80\x80", true},
      {"\xFC\x80\x80\x80\x80\x80", true},
      {"\x80", false},
      {"A\xE3\x81", false},
      {"\xE3\x41\x41", false},
      {"\xFE", false},
      {"\xFF", false},
      {nullptr, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidUtf8(c.text), c.valid) << (c.text ? Hex(std::string(c.text)) : "null");
  }
}

// --- The built-in tables -------------------------------------------------------

void ExpectRanksConsistent(const KtLogicalIndex& index) {
  uint32_t running = 0;
  for (uint32_t w = 0; w < index.word_count(); ++w) {
    ASSERT_EQ(index.ranks()[w], running) << "word " << w;
    running += uint32_t(std::popcount(index.bits()[w]));
  }
  EXPECT_EQ(int32_t(running), index.value_count());
  // No bit beyond the last position.
  const uint32_t tail = index.position_count() % 32;
  if (tail) {
    EXPECT_EQ(index.bits()[index.word_count() - 1] >> tail, 0u);
  }
}

TEST(CodePageTables, HaveTheExpectedShape) {
  const KtCodePageTable& forward = KtGetShiftJisToUtf16Table();
  const KtCodePageTable& inverse = KtGetUtf16ToShiftJisTable();
  EXPECT_EQ(&forward, &KtGetShiftJisToUtf16Table());  // built once
  EXPECT_EQ(forward.index->position_count(), 0xFC4Cu);
  EXPECT_EQ(forward.index->value_count(), 7915);
  EXPECT_TRUE(forward.index->external());
  EXPECT_EQ(inverse.index->position_count(), 0xFFE6u);
  EXPECT_EQ(inverse.index->value_count(), 7517);
  ExpectRanksConsistent(*forward.index);
  ExpectRanksConsistent(*inverse.index);

  for (uint32_t code = 0; code < 0x100; ++code) {
    const bool mapped = code < 0x80 || (code >= 0xA1 && code <= 0xDF);
    EXPECT_EQ(forward.index->Lookup(code) >= 0, mapped) << std::hex << code;
  }
  for (uint32_t code = 0xF040; code <= 0xF9FC; ++code) EXPECT_LT(forward.index->Lookup(code), 0) << std::hex << code;
}

enum class CodeKind { kStandard, kNecRow13, kIbm, kNecSelectedIbm };

CodeKind KindOf(uint32_t code) {
  if (code >= 0x8740 && code <= 0x879C) return CodeKind::kNecRow13;
  if (code >= 0xFA40 && code <= 0xFC4B) return CodeKind::kIbm;
  if (code >= 0xED40 && code <= 0xEEFC) return CodeKind::kNecSelectedIbm;
  return CodeKind::kStandard;
}

TEST(CodePageTables, EveryCodeRoundTripsToItsPreferredCode) {
  const KtLogicalIndex& forward = *KtGetShiftJisToUtf16Table().index;
  for (uint32_t code = 0; code < forward.position_count(); ++code) {
    if (forward.Lookup(code) < 0) continue;
    const uint16_t unit = ShiftJisCodeToUtf16(uint16_t(code));
    const uint16_t back = Utf16ToShiftJisCode(unit);
    ASSERT_EQ(ShiftJisCodeToUtf16(back), unit) << std::hex << code;
    // The preference order: standard, NEC row 13, IBM; the NEC-selected IBM codes never come back.
    ASSERT_NE(KindOf(back), CodeKind::kNecSelectedIbm) << std::hex << code;
    switch (KindOf(code)) {
      case CodeKind::kStandard:
        ASSERT_EQ(back, code) << std::hex << code;
        break;
      case CodeKind::kNecRow13:
        ASSERT_TRUE(back == code || KindOf(back) == CodeKind::kStandard) << std::hex << code;
        break;
      case CodeKind::kIbm:
        ASSERT_TRUE(back == code || KindOf(back) < CodeKind::kIbm) << std::hex << code;
        break;
      case CodeKind::kNecSelectedIbm:  // any twin but itself (checked above)
        break;
    }
  }
  // And every character with a code comes back to itself.
  const KtLogicalIndex& inverse = *KtGetUtf16ToShiftJisTable().index;
  int32_t mapped = 0;
  for (uint32_t unit = 0; unit < inverse.position_count(); ++unit) {
    if (inverse.Lookup(unit) < 0) continue;
    ++mapped;
    ASSERT_EQ(ShiftJisCodeToUtf16(Utf16ToShiftJisCode(uint16_t(unit))), unit) << std::hex << unit;
  }
  EXPECT_EQ(mapped, inverse.value_count());
}

}  // namespace
