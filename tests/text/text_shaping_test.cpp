// Arabic shaping (contextual forms, pair and mark ligatures, each only when
// the font has the glyph; marks split off and moved with their base), the
// character tables it uses, and the lengths of left-to-right runs.
#include "text/text_shaping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/text_shaping_tables.h"
#include "support/font_fixture.h"
#include "text/font.h"
#include "text/text_entry.h"

namespace {

using q7test::FontFixture;
using q7test::FontFixtureDescription;
using q7test::FontFixtureGlyph;

constexpr char16_t kBeh = 0x0628, kAlef = 0x0627, kLam = 0x0644, kJeem = 0x062C;
constexpr char16_t kFatha = 0x064E, kDamma = 0x064F, kKasra = 0x0650, kShadda = 0x0651;

// A font with the letters above, their forms and the ligatures named in `with`.
FontFixtureDescription ArabicFont(const std::u16string& without = u"") {
  const std::u16string all = {kBeh,   kAlef,  kLam,   kJeem,  kFatha, kDamma, kKasra, kShadda, 0xFE8F, 0xFE90,
                              0xFE91, 0xFE92, 0xFE8D, 0xFE8E, 0xFEDD, 0xFEDE, 0xFEDF, 0xFEE0,  0xFE9D, 0xFE9E,
                              0xFE9F, 0xFEA0, 0xFEFB, 0xFEFC, 0xFC05, 0xFC9C, 0xFC60, u'A'};
  std::u16string chars;
  for (char16_t c : all) {
    if (without.find(c) == std::u16string::npos) chars += c;
  }
  return q7test::FontFixtureGrid(chars, 8, 8);
}

struct Shaped {
  std::u16string text;
  std::vector<KtTextMark> marks;
};

Shaped Shape(const KtFont* font, const std::u16string& input) {
  int32_t units = 0, mark_units = 0;
  KtTextCountShapeUnits(input.c_str(), &units, &mark_units);
  std::vector<char16_t> out(size_t(units) + 4, u'#');
  std::vector<KtTextMark> marks(size_t(mark_units) + 1);
  int32_t count = units, mark_count = mark_units;
  KtTextShape(out.data(), &count, marks.data(), &mark_count, font, input.c_str());
  EXPECT_EQ(out[size_t(count)], 0);
  marks.resize(size_t(mark_count));
  return {std::u16string(out.data(), size_t(count)), marks};
}

std::string Hex(const std::u16string& s) {
  std::string out;
  char buffer[8];
  for (char16_t c : s) {
    std::snprintf(buffer, sizeof(buffer), "%04X ", unsigned(c));
    out += buffer;
  }
  return out;
}

TEST(TextShapingTablesTest, SpotChecksAgainstTheCharacterDatabase) {
  const uint16_t lam_alef[6] = {kLam, kAlef, 0xFEFB, 0xFEFC, 0, 0};
  const uint16_t beh_jeem[6] = {kBeh, kJeem, 0xFC05, 0, 0xFC9C, 0};
  int found = 0;
  for (const auto& row : kKtArabicPairLigatures) {
    if (std::equal(row, row + 6, lam_alef) || std::equal(row, row + 6, beh_jeem)) ++found;
  }
  EXPECT_EQ(found, 2);
  for (int i = 1; i < kKtArabicPairLigatureCount; ++i) {
    const auto* a = kKtArabicPairLigatures[i - 1];
    const auto* b = kKtArabicPairLigatures[i];
    EXPECT_TRUE(a[0] < b[0] || (a[0] == b[0] && a[1] < b[1])) << i;
  }
  const uint16_t beh_forms[4] = {0xFE8F, 0xFE90, 0xFE91, 0xFE92};
  EXPECT_TRUE(std::equal(beh_forms, beh_forms + 4, kKtArabicForms[kBeh - 0x600]));
  const uint16_t alef_forms[4] = {0xFE8D, 0xFE8E, 0, 0};
  EXPECT_TRUE(std::equal(alef_forms, alef_forms + 4, kKtArabicForms[kAlef - 0x600]));
  const uint16_t fatha_shadda[3] = {kFatha, kShadda, 0xFC60};
  EXPECT_TRUE(std::equal(fatha_shadda, fatha_shadda + 3, kKtArabicMarkLigatures[2]));

  struct Joining {
    char16_t c;
    int32_t type;
  };
  for (const Joining& j : {Joining{kAlef, kKtJoinR}, Joining{kBeh, kKtJoinD}, Joining{0x0640, kKtJoinC},
                           Joining{kFatha, kKtJoinT}, Joining{0x0621, kKtJoinU}, Joining{u'A', kKtJoinU}}) {
    EXPECT_EQ(KtTextJoiningTypeOf(j.c), j.type) << std::hex << int(j.c);
  }
  struct Bidi {
    char16_t c;
    int32_t bidi;
  };
  const Bidi bidi[] = {{u'A', kKtBidiL},    {u'1', kKtBidiEN},    {u' ', kKtBidiWS},   {u'(', kKtBidiON},
                       {u',', kKtBidiCS},   {u'+', kKtBidiES},    {u'%', kKtBidiET},   {u'\n', kKtBidiB},
                       {u'\t', kKtBidiS},   {0x0000, kKtBidiBN},  {kBeh, kKtBidiAL},   {0x0660, kKtBidiAN},
                       {0x06F1, kKtBidiEN}, {kFatha, kKtBidiNSM}, {0x200E, kKtBidiL},  {0x200F, kKtBidiR},
                       {0xFEFB, kKtBidiAL}, {0xFB50, kKtBidiAL},  {0xFEFF, kKtBidiL},  {0x05D0, kKtBidiL},
                       {0x4E00, kKtBidiL}};
  for (const Bidi& b : bidi) EXPECT_EQ(KtTextBidiClass(b.c), b.bidi) << std::hex << int(b.c);

  const std::u16string from = u"()<>[]{}a»", to = u")(><][}{a»";
  for (size_t i = 0; i < from.size(); ++i) EXPECT_EQ(KtTextMirror(from[i]), to[i]) << i;
}

TEST(TextShapingTest, LettersTakeTheirFormsAndLigatures) {
  FontFixture full(0, ArabicFont());
  FontFixture no_lam_alef(1, ArabicFont({0xFEFB, 0xFEFC, 0xFEDD, 0xFC05}));
  ASSERT_TRUE(full.ok());
  ASSERT_TRUE(no_lam_alef.ok());
  struct Case {
    const char* name;
    const KtFont* font;
    std::u16string input;
    std::u16string expected;
  };
  const Case cases[] = {
      {"isolated", full.font(), {kBeh}, {0xFE8F}},
      {"initial and final", full.font(), {kBeh, kBeh}, {0xFE91, 0xFE90}},
      {"medial", full.font(), {kBeh, kBeh, kBeh}, {0xFE91, 0xFE92, 0xFE90}},
      {"alef does not join forward", full.font(), {kAlef, kBeh}, {0xFE8D, 0xFE8F}},
      {"a Latin letter breaks the joining", full.font(), {kBeh, u'A', kBeh}, {0xFE8F, u'A', 0xFE8F}},
      {"lam-alef isolated", full.font(), {kLam, kAlef}, {0xFEFB}},
      {"lam-alef final", full.font(), {kBeh, kLam, kAlef}, {0xFE91, 0xFEFC}},
      {"beh-jeem isolated", full.font(), {kBeh, kJeem}, {0xFC05}},
      {"beh-jeem initial", full.font(), {kBeh, kJeem, kBeh}, {0xFC9C, 0xFE90}},
      {"a ligature without its form", full.font(), {kBeh, kBeh, kJeem}, {0xFE91, 0xFE92, 0xFE9E}},
      {"no lam-alef: lam and alef", no_lam_alef.font(), {kLam, kAlef}, {0xFEDF, 0xFE8E}},
      {"no isolated lam: the letter", no_lam_alef.font(), {kLam}, {kLam}},
      {"no beh-jeem: the forms", no_lam_alef.font(), {kBeh, kJeem}, {0xFE91, 0xFE9E}},
      {"no font: unchanged", nullptr, {kLam, kAlef, kBeh}, {kLam, kAlef, kBeh}},
      {"empty", full.font(), u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Shaped shaped = Shape(c.font, c.input);
    EXPECT_EQ(Hex(shaped.text), Hex(c.expected));
    EXPECT_TRUE(shaped.marks.empty());
  }
}

TEST(TextShapingTest, MarksAreSplitLigatedOrOrderedAndMoveWithALigature) {
  FontFixture full(0, ArabicFont());
  FontFixture no_mark_ligature(1, ArabicFont({0xFC60}));
  struct Case {
    const char* name;
    const KtFont* font;
    std::u16string input;
    std::u16string expected;
    std::vector<KtTextMark> marks;
  };
  const Case cases[] = {
      {"fatha and shadda ligate", full.font(), {kBeh, kFatha, kShadda}, {0xFE8F}, {{0xFC60, 0, 0}}},
      {"shadda and fatha, either order", full.font(), {kBeh, kShadda, kFatha}, {0xFE8F}, {{0xFC60, 0, 0}}},
      {"no ligature glyph: shadda first",
       no_mark_ligature.font(),
       {kBeh, kFatha, kShadda},
       {0xFE8F},
       {{kShadda, 0, 0}, {kFatha, 0, 0}}},
      {"kasra keeps its place before shadda",
       full.font(),
       {kBeh, kKasra, kShadda},
       {0xFE8F},
       {{kKasra, 0, 0}, {kShadda, 0, 0}}},
      {"marks on different bases do not ligate",
       full.font(),
       {kBeh, kFatha, kBeh, kShadda},
       {0xFE91, 0xFE90},
       {{kFatha, 0, 0}, {kShadda, 1, 0}}},
      {"marks do not break the joining", full.font(), {kBeh, kFatha, kBeh}, {0xFE91, 0xFE90}, {{kFatha, 0, 0}}},
      {"marks move with lam-alef",
       full.font(),
       {kLam, kFatha, kAlef, kDamma, kBeh, kKasra},
       {0xFEFB, 0xFE8F},
       {{kFatha, 0, 0}, {kDamma, 0, 1}, {kKasra, 1, 0}}},
      {"a leading mark stays in the text", full.font(), {kFatha, kBeh}, {kFatha, 0xFE8F}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Shaped shaped = Shape(c.font, c.input);
    EXPECT_EQ(Hex(shaped.text), Hex(c.expected));
    ASSERT_EQ(shaped.marks.size(), c.marks.size());
    for (size_t i = 0; i < c.marks.size(); ++i) {
      EXPECT_EQ(shaped.marks[i].c, c.marks[i].c) << i;
      EXPECT_EQ(shaped.marks[i].base, c.marks[i].base) << i;
      EXPECT_EQ(shaped.marks[i].attached, c.marks[i].attached) << i;
    }
  }
}

TEST(TextShapingTest, AnIsolatedFormWithFewerBaseAnchorsKeepsTheLetter) {
  for (int form_anchors : {1, 2}) {
    SCOPED_TRACE(form_anchors);
    FontFixtureDescription d = ArabicFont();
    d.version = 6;
    for (FontFixtureGlyph& g : d.glyphs) {
      if (g.c == kBeh) g.base_anchors = {{1, 0, 0}, {2, 0, 0}};
      if (g.c == 0xFE8F) g.base_anchors.resize(size_t(form_anchors));
    }
    FontFixture font(0, d);
    ASSERT_TRUE(font.ok());
    EXPECT_EQ(Hex(Shape(font.font(), {kBeh}).text), Hex({form_anchors < 2 ? kBeh : char16_t(0xFE8F)}));
    EXPECT_EQ(Hex(Shape(font.font(), {kBeh, kBeh}).text), Hex({0xFE91, 0xFE90}));  // joined forms: no test
  }
}

TEST(TextShapingTest, OutputAndMarksAreCutToTheirCapacity) {
  FontFixture full(0, ArabicFont());
  const std::u16string input = {kBeh, kFatha, kBeh, kDamma, kBeh, kKasra};
  char16_t out[3] = {1, 1, 1};
  KtTextMark marks[1];
  int32_t count = 3, mark_count = 1;
  KtTextShape(out, &count, marks, &mark_count, full.font(), input.c_str());
  EXPECT_EQ(count, 2);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(mark_count, 1);
  EXPECT_EQ(marks[0].c, kFatha);

  int32_t units = 0, mark_units = 0;
  KtTextCountShapeUnits(input.c_str(), &units, &mark_units);
  EXPECT_EQ(units, 4);
  EXPECT_EQ(mark_units, 3);
}

TEST(TextShapingTest, LeftToRightRunLengths) {
  struct Case {
    std::u16string text;
    int32_t kind;
    int32_t length;
    int32_t index_limit = 0;
  };
  const std::u16string beh(1, kBeh);
  const Case cases[] = {
      {u"abc", 2, 3},
      {u"ab cd", 2, 5},
      {u"ab  ", 2, 2},  // trailing neutrals are not part of the run
      {u"ab " + beh + u"c", 2, 2},
      {u"ab<C=FF>cd", 2, 2},
      {u"ab\ncd", 2, 2},
      {u"a 12", 2, 4},
      {u"a1%", 2, 3},  // ET after a digit
      {u"a %b", 2, 4},
      {u"a %", 2, 1},
      {u"abcdef", 2, 3, 3},
      {u"123", 1, 3},
      {u"1,5", 1, 3},
      {u"1,,5", 1, 1},
      {u"12 " + beh, 1, 2},
      {u"1ab c", 1, 5},  // a letter turns the number run into a letter run
      {u"1,a", 1, 1},
      {u"1%", 1, 1},
      {u"\u0661\u0662", 1, 2},
      {u"", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(c.text));
    EXPECT_EQ(KtTextLtrRunLength(c.text.c_str(), c.index_limit, c.text.c_str(), c.kind), c.length);
  }
  // The limit is an index from the text's beginning, not from the position.
  const std::u16string text = u"xyabcd";
  EXPECT_EQ(KtTextLtrRunLength(text.c_str(), 4, text.c_str() + 2, 2), 2);
}

}  // namespace
