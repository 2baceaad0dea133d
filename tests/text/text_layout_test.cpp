// Glyph placement of printed texts: tags, line breaks, alignment, rubies,
// right-to-left lines with left-to-right runs, and Arabic shaping, each case
// compared with the expected glyph sequence and pen positions (grid font:
// advance 10, line 16).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/text_print.h"
#include "text_printer_fixture.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kGreen = 0xFF00FF00u;  // "00FF00FF"
constexpr uint32_t kRed = 0xFF0000FFu;    // "FF0000FF"

struct Expected {
  char16_t c;
  float x, y;
  int32_t right_to_left = 0;
};

struct LayoutCase {
  const char* name;
  std::u16string text;
  std::vector<Expected> glyphs;
  void (*setup)() = nullptr;  // state changes before the print
  float x = 0.0f;
};

void ExpectPlacements(const std::vector<TextPlacement>& got, const std::vector<Expected>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "glyph " << i);
    EXPECT_EQ(got[i].c, want[i].c);
    EXPECT_FLOAT_EQ(got[i].x, want[i].x);
    EXPECT_FLOAT_EQ(got[i].y, want[i].y);
    EXPECT_EQ(got[i].right_to_left, want[i].right_to_left);
  }
}

class TextLayoutTest : public TextPrinterTest {
 protected:
  std::vector<TextPlacement> PrintAndLayOut(const LayoutCase& c) {
    KtTextPushState();
    if (c.setup != nullptr) c.setup();
    KtTextPrint(c.x, 0.0f, c.text.c_str());
    KtTextPopState();
    return LayOut(LastOverlay());
  }
};

TEST_F(TextLayoutTest, LeftToRightTextsWithTagsAndLineBreaks) {
  const LayoutCase cases[] = {
      {"plain", u"AB", {{u'A', 0, 0}, {u'B', 10, 0}}},
      {"line feed returns to the line start", u"AB\nC", {{u'A', 5, 0}, {u'B', 15, 0}, {u'C', 5, 16}}, nullptr, 5},
      {"size tag and its default",
       u"A<SIZE=2>B<S=DEF>A",
       {{u'A', 0, 0}, {u'B', 10, 0}, {u'A', 30, 0}}},
      {"unknown tag loses only its '<'", u"<FOO>A", {{u'F', 0, 0}, {u'O', 10, 0}, {u'O', 20, 0}, {u'>', 30, 0}, {u'A', 40, 0}}},
      {"tags off print as text", u"<S=2>", {{u'<', 0, 0}, {u'S', 10, 0}, {u'=', 20, 0}, {u'2', 30, 0}, {u'>', 40, 0}},
       [] { KtTextSetTagEnable(0); }},
      {"missing character skipped, fallback drawn",
       u"A\u4E00B",
       {{u'A', 0, 0}, {u'B', 10, 0}}},
      {"fallback", u"A\u4E00B", {{u'A', 0, 0}, {u'\u4E00', 10, 0}, {u'B', 20, 0}}, [] { KtTextSetFallbackChar(u'?'); }},
      {"single line stops at the line feed", u"AB\nC", {{u'A', 0, 0}, {u'B', 10, 0}}, [] { KtTextSetSingleLine(1); }},
      {"centred lines",
       u"AB\nABCD",
       {{u'A', 90, 0}, {u'B', 100, 0}, {u'A', 80, 16}, {u'B', 90, 16}, {u'C', 100, 16}, {u'D', 110, 16}},
       [] { KtTextSetAlign(1); },
       100},
      {"TYPE changes the following lines only",
       u"AB<T=CENTER>\nABCD\nAB<TYPE=RIGHT>\nAB",
       {{u'A', 100, 0},
        {u'B', 110, 0},
        {u'A', 80, 16},
        {u'B', 90, 16},
        {u'C', 100, 16},
        {u'D', 110, 16},
        {u'A', 90, 32},
        {u'B', 100, 32},
        {u'A', 80, 48},
        {u'B', 90, 48}},
       nullptr,
       100},
      {"pitch and aspect tags", u"A<P=5,2>A\nA<A=2,1>B",
       {{u'A', 0, 0}, {u'A', 10, 0}, {u'A', 0, 18}, {u'B', 15, 18}}},
      {"ruby with ruby space: the narrower ruby is spread over the base",
       u"<R=AB,ABC>A",
       {{u'A', 0, 8}, {u'B', 10, 8}, {u'A', 1.25f, 0}, {u'B', 7.5f, 0}, {u'C', 13.75f, 0}, {u'A', 20, 8}},
       [] {
         KtTextSetRubySpace(1);
         KtTextSetRubyScale(0.5f);
       }},
      {"ruby wider than its base: the base is spread",
       u"<RUBI=A,ABCDEF>B",
       {{u'A', 10, 8}, {u'A', 0, 0}, {u'B', 5, 0}, {u'C', 10, 0}, {u'D', 15, 0}, {u'E', 20, 0}, {u'F', 25, 0},
        {u'B', 30, 8}},
       [] {
         KtTextSetRubySpace(1);
         KtTextSetRubyScale(0.5f);
       }},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectPlacements(PrintAndLayOut(c), c.glyphs);
  }
}

TEST_F(TextLayoutTest, ColourAndSizeTagsChangeTheFollowingGlyphsOnly) {
  KtTextSetColor(kRed);
  KtTextPrint(0, 0, u"A<COLOR=00FF00FF>B<C=DEF>C<C=00FF00FF,DEF,FF0000FF,DEF>D<S=2>E\nF");
  const KtTextEntry* entry = LastOverlay();
  const std::vector<TextPlacement> placed = LayOut(entry);
  ASSERT_EQ(placed.size(), 6u);
  EXPECT_EQ(placed[0].color, kRed);
  EXPECT_EQ(placed[1].color, kGreen);
  EXPECT_EQ(placed[2].color, kRed);  // DEF: the colour the text was printed with
  EXPECT_EQ(placed[3].color, kGreen);
  EXPECT_EQ(placed[5].scale_x, 2.0f);  // a tag holds over the line feed,
  EXPECT_EQ(placed[5].y, 32.0f);       // whose advance it doubled
  // The printed entry itself is unchanged by the layout's tags.
  EXPECT_EQ(entry->corner_colors[0], kRed);
  EXPECT_EQ(entry->glyph_scale_x, 1.0f);
  // Four corners: top-left, top-right, bottom-right, bottom-left.
  KtTextEntry copy = *entry;
  copy.Layout(0, 0, copy.text, 0, 0);
  EXPECT_EQ(copy.corner_colors[0], kGreen);
  EXPECT_EQ(copy.corner_colors[1], kRed);
  EXPECT_EQ(copy.corner_colors[2], kRed);
  EXPECT_EQ(copy.corner_colors[3], kRed);
  EXPECT_EQ(copy.drawn, 6);
  KtTextSetColor(kWhite);
  // A colour of lower-case digits is no colour: the tag fails and its text shows.
  KtTextPrint(0, 0, u"<C=ff>");
  EXPECT_EQ(LayOut(LastOverlay()).size(), 3u);  // "f", "f", ">"
}

TEST_F(TextLayoutTest, UserTagsComeBeforeTheBuiltInOnesAndCountWhenTheySaySo) {
  struct Seen {
    int32_t calls = 0;
    int32_t draw = -1;
  } seen;
  static const KtTextTag kUser[] = {
      {u"S", 1,
       [](const KtTextTag*, void* data, KtTextEntry*, float* pen_x, float*, const char16_t** p, int32_t draw) {
         auto* s = static_cast<Seen*>(data);
         ++s->calls;
         s->draw = draw;
         *pen_x += 100.0f;
         while (**p != 0 && **p != u'>') ++*p;
       },
       1},
      {nullptr, 0, nullptr, 0},
  };
  KtTextSetUserTags(kUser, &seen);
  EXPECT_EQ(KtTextPrint(0, 0, u"A<S=2>B", 2), 0);  // the user tag counts as a character
  const std::vector<TextPlacement> placed = LayOut(LastOverlay());
  ASSERT_EQ(placed.size(), 1u);  // the limit of 2 is reached by "A" and the tag
  const LayoutCase full{"user tag", u"A<S=2>B", {{u'A', 0, 0}, {u'B', 110, 0}}};
  ExpectPlacements(PrintAndLayOut(full), full.glyphs);
  EXPECT_EQ(seen.draw, 1);
  EXPECT_GT(seen.calls, 2);
}

TEST_F(TextLayoutTest, RightToLeftLinesKeepLeftToRightRunsInReadingOrder) {
  const auto bidi = [] { KtTextSetBidi(1); };
  const LayoutCase cases[] = {
      {"a Latin line reads as before", u"AB", {{u'A', 0, 0}, {u'B', 10, 0}}, bidi},
      // Three behs (initial, medial, final forms), a space, then "12": the
      // Arabic runs leftwards from the right end, the number keeps its order.
      {"number inside an Arabic line",
       u"\u0628\u0628\u0628 12",
       {{u'\uFE91', 60, 0, 1}, {u'\uFE92', 50, 0, 1}, {u'\uFE90', 40, 0, 1}, {u' ', 30, 0, 1}, {u'1', 0, 0},
        {u'2', 10, 0}},
       bidi},
      {"Latin word inside an Arabic line",
       u"\u0628 AB \u0628",
       {{u'\uFE8F', 60, 0, 1}, {u' ', 50, 0, 1}, {u'A', 20, 0}, {u'B', 30, 0}, {u' ', 20, 0, 1},
        {u'\uFE8F', 10, 0, 1}},
       bidi},
      {"brackets mirror", u"\u0628(", {{u'\uFE8F', 20, 0, 1}, {u')', 10, 0, 1}}, bidi},
      {"brackets kept without mirroring", u"\u0628(", {{u'\uFE8F', 20, 0, 1}, {u'(', 10, 0, 1}},
       [] {
         KtTextSetBidi(1);
         KtTextSetMirrorEnable(0);
       }},
      {"each line mirrors within its own extent",
       u"\u0628\u0628\n\u0628",
       {{u'\uFE91', 120, 0, 1}, {u'\uFE90', 110, 0, 1}, {u'\uFE8F', 110, 16, 1}},
       bidi,
       100},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectPlacements(PrintAndLayOut(c), c.glyphs);
    KtTextSetMirrorEnable(1);
  }
}

TEST_F(TextLayoutTest, ArabicLettersTakeTheirFormsAndLamAlefLigates) {
  KtTextSetBidi(1);
  struct ShapeCase {
    const char* name;
    std::u16string text;
    std::u16string shaped;
  };
  const ShapeCase cases[] = {
      {"isolated", u"\u0628", u"\uFE8F"},
      {"initial and final", u"\u0628\u062C", u"\uFE91\uFE9E"},
      {"medial", u"\u0644\u0628\u062C", u"\uFEDF\uFE92\uFE9E"},
      {"alef does not join forwards", u"\u0627\u0628", u"\uFE8D\uFE8F"},
      {"lam-alef alone", u"\u0644\u0627", u"\uFEFB"},
      {"lam-alef after a joining letter", u"\u0628\u0644\u0627", u"\uFE91\uFEFC"},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    KtTextPrint(0, 0, c.text.c_str());
    EXPECT_EQ(std::u16string(LastOverlay()->text), c.shaped);
    const std::vector<TextPlacement> placed = LayOut(LastOverlay());
    ASSERT_EQ(placed.size(), c.shaped.size());
    // Right to left from the line's right end, one advance each.
    for (size_t i = 0; i < placed.size(); ++i) {
      EXPECT_EQ(placed[i].c, c.shaped[i]);
      EXPECT_EQ(placed[i].x, 10.0f * float(c.shaped.size() - i));
      EXPECT_EQ(placed[i].right_to_left, 1);
    }
  }
  // Without bidi nothing is shaped.
  KtTextSetBidi(0);
  KtTextPrint(0, 0, u"\u0644\u0627");
  EXPECT_EQ(std::u16string(LastOverlay()->text), u"\u0644\u0627");
}

TEST_F(TextLayoutTest, CombiningMarksAreSplitOffOntoTheirBase) {
  KtTextSetBidi(1);
  // Beh with a fatha, then jeem with fatha and shadda (ligated by the font's U+FC60).
  KtTextPrint(0, 0, u"\u0628\u064E\u062C\u064E\u0651");
  const KtTextEntry* entry = LastOverlay();
  EXPECT_EQ(std::u16string(entry->text), u"\uFE91\uFE9E");
  ASSERT_EQ(entry->mark_count, 2);
  EXPECT_EQ(entry->marks[0].c, u'\u064E');
  EXPECT_EQ(entry->marks[0].base, 0);
  EXPECT_EQ(entry->marks[1].c, u'\uFC60');
  EXPECT_EQ(entry->marks[1].base, 1);
  // Marks take no advance: the bases sit side by side.
  const std::vector<TextPlacement> placed = LayOut(entry);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed[0].x, 20.0f);
  EXPECT_EQ(placed[1].x, 10.0f);
  EXPECT_EQ(placed[1].index, 1);
}

}  // namespace
