// Numbers in the three digit sets, DIG tag expansion, the bounded writer, the
// colour-style table and the character classes.
#include "text/game_text_format.h"

#include <gtest/gtest.h>

#include <string>

#include "tables/resident_services.h"
#include "text/text_color_style.h"

namespace {

std::u16string Expand(const char16_t* source, char16_t marker, const char16_t* digits, std::initializer_list<int32_t> n,
                      int32_t minimum, bool repeat_last, int32_t capacity = 1024) {
  std::u16string buffer(static_cast<size_t>(capacity), u'#');
  GameTextWriter out(buffer.data(), capacity);
  GameExpandDigitTags(&out, source, marker, digits, n.begin(), nullptr, minimum, static_cast<int32_t>(n.size()),
                      repeat_last);
  return std::u16string(out.Finish());
}

std::u16string Number(int32_t n, int32_t set, int32_t minimum) {
  char16_t buffer[32];
  GameTextWriter out(buffer, 32);
  out.PutNumber(n, GameGetDigits(set), minimum);
  return out.Finish();
}

TEST(GameTextFormat, NumbersInEachDigitSet) {
  struct Case {
    int32_t n, set, minimum;
    std::u16string expected;
  } cases[] = {
      {0, kGameDigitsAscii, -1, u"0"},
      {7, kGameDigitsAscii, 3, u"007"},
      {1234, kGameDigitsAscii, 2, u"1234"},  // a minimum below the digit count pads nothing
      {10, kGameDigitsAscii, 0, u"10"},
      {2147483647, kGameDigitsAscii, -1, u"2147483647"},
      {1000000000, kGameDigitsAscii, 12, u"001000000000"},
      {7, kGameDigitsFullWidth, 3, u"０\uFF10\uFF17"},  // below 10 with minimum 3: two full-width zeros first
      {2019, kGameDigitsKanji, 0, u"二零一九"},
      {-5, kGameDigitsAscii, 2, u"00"},  // negative numbers are written as 0
  };
  for (const Case& c : cases) EXPECT_EQ(Number(c.n, c.set, c.minimum), c.expected) << c.n << " set " << c.set;
}

TEST(GameTextFormat, TheLanguageChoosesTheDigitSet) {
  SetResidentTextLanguageIndex(kResidentLanguageJapanese);
  EXPECT_EQ(Expand(u"Medals: <DIG=●>", kGameDigMarkerNumber, GameGetLanguageDigits(), {42}, -1, false),
            u"Medals: ４２");
  SetResidentTextLanguageIndex(kResidentLanguageFrench);
  EXPECT_EQ(Expand(u"Medals: <DIG=●>", kGameDigMarkerNumber, GameGetLanguageDigits(), {42}, -1, false),
            u"Medals: 42");
  SetResidentTextLanguageIndex(kResidentLanguageEnglish);
}

TEST(GameTextFormat, DigTagExpansion) {
  const char16_t* ascii = GameGetDigits(kGameDigitsAscii);
  struct Case {
    const char16_t* source;
    char16_t marker;
    std::initializer_list<int32_t> numbers;
    bool repeat;
    std::u16string expected;
  } cases[] = {
      {u"<DIG=●> of <DIG=●>", kGameDigMarkerNumber, {3, 12}, false, u"03 of 12"},
      {u"<DIG=●><DIG=●>", kGameDigMarkerNumber, {1, 2}, false, u"0102"},  // adjacent tags both expand
      {u"<DIG=●>, <DIG=●>, <DIG=●>", kGameDigMarkerNumber, {5}, false, u"05, <DIG=●>, <DIG=●>"},  // no numbers left
      {u"<DIG=●>, <DIG=●>", kGameDigMarkerNumber, {5}, true, u"05, 05"},
      {u"<DIG=■> and <DIG=●>", kGameDigMarkerNumber, {9}, false, u"<DIG=■> and 09"},  // the kanji marker stays
      {u"<DIG=■>", kGameDigMarkerKanji, {9}, false, u"09"},
      // Incomplete tags are copied whole and take no number.
      {u"<DI<DIG=●", kGameDigMarkerNumber, {1}, false, u"<DI<DIG=●"},
      {u"a < b <DIG=x> <DIG=●", kGameDigMarkerNumber, {1}, false, u"a < b <DIG=x> <DIG=●"},
      {u"<DIG=●>", kGameDigMarkerNumber, {}, false, u"<DIG=●>"},
      {u"", kGameDigMarkerNumber, {1}, false, u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Expand(c.source, c.marker, ascii, c.numbers, 2, c.repeat), c.expected)
        << std::string(c.expected.begin(), c.expected.end());
}

TEST(GameTextFormat, TheWriterNeverPassesItsBuffer) {
  // Six units of room: five characters and the terminator; the rest is dropped.
  char16_t buffer[8] = {u'#', u'#', u'#', u'#', u'#', u'#', u'#', u'#'};
  GameTextWriter out(buffer, 6);
  GameExpandDigitTags(&out, u"x<DIG=●>yz", kGameDigMarkerNumber, GameGetDigits(kGameDigitsAscii),
                      std::initializer_list<int32_t>{123456}.begin(), nullptr, 0, 1, false);
  EXPECT_EQ(std::u16string(out.Finish()), u"x1234");
  EXPECT_TRUE(out.truncated());
  EXPECT_EQ(buffer[6], u'#');
  GameTextWriter none(nullptr, 10);
  none.Put(u'a');
  EXPECT_EQ(std::u16string(none.Finish()), u"");
}

TEST(GameTextFormat, ColorStyles) {
  // Colours are stored red first in memory.
  const TextColorStyle& strong = GetTextColorStyle(5);
  EXPECT_EQ(strong.outline, 2);
  EXPECT_EQ(strong.outline_width, 2.0f);
  EXPECT_EQ(strong.text_top, 0xFF00F6FFu);       // FF F6 00 FF
  EXPECT_EQ(strong.outline_bottom, 0xFF0047B2u);  // B2 47 00 FF
  const TextColorStyle& additive = GetTextColorStyle(22);
  EXPECT_EQ(additive.outline_additive, 1);
  EXPECT_EQ(additive.outline_top, 0x19FFBE50u);  // alpha 0x19
  const TextColorStyle& last = GetTextColorStyle(55);
  EXPECT_EQ(last.text_bottom, 0xFF0050FAu);
  EXPECT_EQ(last.outline_width, 1.5f);
  for (uint32_t n : {56u, 255u, 0xFFFFFFFFu}) EXPECT_EQ(&GetTextColorStyle(n), &GetTextColorStyle(0)) << n;
  EXPECT_EQ(GetTextColorStyle(0).text_top, 0xFFFFFFFFu);
  EXPECT_EQ(GetTextColorStyle(0).outline, 0);
}

TEST(GameTextFormat, CharacterClasses) {
  struct Case {
    char16_t c;
    int32_t expected;
  } cases[] = {
      {0x3041, 1}, {0x3063, 1}, {0x30C3, 1}, {0x30F6, 1}, {0x3042, 0}, {0x30A2, 0},
      {0x30FC, 2}, {0x2026, 2}, {u'~', 2},   {0x2014, 2}, {u'-', 0},   {0x3001, 3},
      {0x3002, 3}, {0xFF0C, 3}, {0xFF0E, 3}, {u'.', 0},   {u',', 0},   {u'A', 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GameGetCharClass(c.c), c.expected) << std::hex << int(c.c);
}

}  // namespace
