// A font item's wrap width and line spacing: where its text breaks, how far
// apart its lines stand, and the printer's own lines while neither is set.
// The grid font's glyphs are 10 wide (space included) and 16 high.
#include <gtest/gtest.h>

#include <string>

#include "text/game_font_item.h"
#include "text_printer_fixture.h"

namespace {

class GameFontItemWrapTest : public TextPrinterTest {
 protected:
  void SetUp() override {
    TextPrinterTest::SetUp();
    KtTextSetCharHeight(0.0f);  // the fixture font's own size
    item_.SetSize(1.0f);
    item_.SetPitch(0.0f, 0.0f);
  }
  // What one draw printed (the entry keeps its own copy of the text).
  std::u16string Draw() {
    GameFontItem::BeginBatch();
    item_.Draw();
    const auto* entry = static_cast<const KtTextEntry*>(state_->user_queue.last);
    std::u16string printed = entry != nullptr ? entry->text : u"(nothing)";
    GameFontItem::EndBatch();
    return printed;
  }
  GameFontItemFlash item_{0};
};

TEST_F(GameFontItemWrapTest, LinesBreakAtTheWrapWidth) {
  struct Case {
    const char16_t* text;
    float wrap;
    const char16_t* printed;
  } cases[] = {
      {u"AAA BBB CC", 0.0f, u"AAA BBB CC"},  // not set: the text as given
      {u"AAA BBB CC", 75.0f, u"AAA BBB\nCC"},
      {u"AAA BBB CC", 70.0f, u"AAA BBB\nCC"},  // a line exactly as wide fits
      {u"AAA BBB CC", 69.0f, u"AAA\nBBB CC"},
      {u"AAA BBB CC", 59.0f, u"AAA\nBBB\nCC"},
      {u"AAA   BBB", 40.0f, u"AAA\nBBB"},                  // the spaces at a break go
      {u"  AB CD", 45.0f, u"  AB\nCD"},                    // leading spaces of a paragraph stay
      {u"AB\nCD EF GH", 55.0f, u"AB\nCD EF\nGH"},          // the text's own breaks stay
      {u"ABCDEFGHIJ KL", 35.0f, u"ABC\nDEF\nGHI\nJ\nKL"},  // a word longer than the width is cut
      {u"AB", 5.0f, u"A\nB"},                              // one character a line at least
      {u"A <C=DEF>BCDEF", 35.0f, u"A\n<C=DEF>BCD\nEF"},    // a tag is never cut
      {u"", 50.0f, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "wrap " << c.wrap);
    item_.SetText(c.text);
    item_.SetWrapWidth(c.wrap);
    EXPECT_EQ(Draw(), c.printed);
  }
}

TEST_F(GameFontItemWrapTest, LineSpacingSetsTheGapBetweenLines) {
  struct Case {
    const char16_t* text;
    float wrap, spacing, pitch_y;
    float height;
  } cases[] = {
      {u"AAA BBB", 0.0f, 1.0f, 0.0f, 16.0f},   // defaults: one line of the font
      {u"AAA\nBBB", 0.0f, 1.0f, 7.0f, 39.0f},  // defaults: lines a pitch apart
      {u"AAA BBB", 40.0f, 1.0f, 0.0f, 32.0f},  // wrapped lines count
      {u"AAA BBB", 40.0f, 1.5f, 0.0f, 40.0f},  // half a line between
      {u"AAA BBB", 0.0f, 1.5f, 0.0f, 16.0f},   // nothing after the last line
      {u"A B C", 15.0f, 1.1f, 7.0f, 65.2f},    // 3 x 16 + 2 x (7 + 1.6)
      {u"A\nB", 0.0f, 0.5f, 0.0f, 24.0f},      // lines may overlap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "spacing " << c.spacing << " wrap " << c.wrap);
    item_.SetText(c.text);
    item_.SetWrapWidth(c.wrap);
    item_.SetLineSpacing(c.spacing);
    item_.SetPitch(0.0f, c.pitch_y);
    Draw();
    EXPECT_FLOAT_EQ(item_.GetTextHeight(), c.height);
  }
}

// The scroll box's scale pair reaches the printer as the letter and line
// pitch: it widens the lines and parts them; the parameter changes nothing
// printed.
TEST_F(GameFontItemWrapTest, TheScalePairIsTheLetterAndLinePitch) {
  struct Case {
    const char16_t* text;
    float pair[2];
    int32_t parameter;
    float width, height;
  } cases[] = {
      {u"AAA", {0.0f, 0.0f}, 0, 30.0f, 16.0f},
      {u"AAA", {1.0f, 7.0f}, 0, 32.0f, 16.0f},         // the box's pair: a pitch between letters
      {u"AAA\nBB", {1.0f, 7.0f}, 0, 32.0f, 39.0f},    // lines a pitch apart
      {u"AAA\nBB", {0.0f, 20.0f}, 0, 30.0f, 52.0f},
      {u"AAA\nBB", {1.0f, 7.0f}, 12345, 32.0f, 39.0f},  // the parameter is only kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pair " << c.pair[0] << ", " << c.pair[1] << " parameter " << c.parameter);
    item_.SetText(c.text);
    item_.SetScalePair(c.pair[0], c.pair[1]);
    item_.SetParameter(c.parameter);
    Draw();
    float x = -1.0f, y = -1.0f;
    item_.GetPitch(&x, &y);
    EXPECT_EQ(x, c.pair[0]);
    EXPECT_EQ(y, c.pair[1]);
    EXPECT_EQ(item_.GetParameter(), c.parameter);
    EXPECT_FLOAT_EQ(item_.GetWidth(), c.width);
    EXPECT_FLOAT_EQ(item_.GetTextHeight(), c.height);
  }
}

TEST_F(GameFontItemWrapTest, ANewItemNeitherWrapsNorSpaces) {
  GameFontItemFlash fresh(3);
  EXPECT_EQ(fresh.GetWrapWidth(), 0.0f);
  EXPECT_EQ(fresh.GetLineSpacing(), 1.0f);
  EXPECT_EQ(fresh.GetTextHeight(), 0.0f);  // nothing laid out yet
  EXPECT_EQ(fresh.GetParameter(), 0);
}

}  // namespace
