#include "text/text_print.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "text_printer_fixture.h"

namespace {

std::u16string Converted(const void* input, int32_t kind, int32_t digits = 0) {
  const int32_t bytes = KtTextConvertLength(input, kind, digits);
  std::vector<char16_t> out(size_t(bytes / 2) + 1, char16_t(0x5A5A));
  KtTextConvert(out.data(), bytes, input, kind, digits);
  EXPECT_EQ(out[size_t(bytes / 2)], char16_t(0x5A5A)) << "wrote past the measured length";
  return std::u16string(out.data());
}

TEST(TextConvertTest, LineBreaksByteOrderAndSpacesAreNormalised) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;  // the input as it lies in memory
    int32_t kind;
    std::u16string expected;
    int32_t expected_bytes;  // the measured length (terminator included)
  };
  const Case cases[] = {
      {"little endian", {'A', 0, 'B', 0, 0, 0}, 0, u"AB", 6},
      {"FE FF: big endian", {0xFE, 0xFF, 0, 'A', 0x30, 0x42, 0, 0}, 0, u"A\u3042", 6},
      {"CR LF is one LF", {'A', 0, '\r', 0, '\n', 0, 'B', 0, 0, 0}, 0, u"A\nB", 8},
      {"lone CR, FF, NEL, LS, PS",
       {'\r', 0, 'x', 0, 0x0C, 0, 0x85, 0, 0x28, 0x20, 0x29, 0x20, 0, 0},
       0,
       u"\nx\n\n\n\n",
       14},
      {"BOM dropped anywhere", {0xFF, 0xFE, 'A', 0, 0xFF, 0xFE, 'B', 0, 0, 0}, 0, u"AB", 6},
      {"no-break space", {'a', 0, 0xA0, 0, 'b', 0, 0, 0}, 0, u"a b", 8},
      {"8-bit", {'A', 0xA0, '\r', '\n', 0x85, 0xE9, 0}, 1, u"A \n\n\u00E9", 12},
      {"empty", {0, 0}, 0, u"", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KtTextConvertLength(c.bytes.data(), c.kind, 0), c.expected_bytes);
    EXPECT_EQ(Converted(c.bytes.data(), c.kind), c.expected);
  }
}

TEST(TextConvertTest, NumbersHaveTheirDigitsAndTheOutputStaysInItsBuffer) {
  uint32_t number = 42;
  EXPECT_EQ(Converted(&number, 2, 5), u"00042");
  EXPECT_EQ(KtTextConvertLength(&number, 2, 5), (5 + 2) * 2);
  number = 1234567890;
  EXPECT_EQ(Converted(&number, 2, 0), u"1234567890");
  number = 0;
  EXPECT_EQ(Converted(&number, 2, 0), u"0");

  char16_t small[3] = {1, 1, 1};
  KtTextConvert(small, 4, u"ABCDEF", 0, 0);  // two units: one character and the terminator
  EXPECT_EQ(small[0], u'A');
  EXPECT_EQ(small[1], 0);
  EXPECT_EQ(small[2], 1);
}

using TextPrintTest = TextPrinterTest;

TEST_F(TextPrintTest, AFreshStateHasTheDocumentedDefaults) {
  EXPECT_EQ(KtTextGetEnable(), 1);
  EXPECT_EQ(KtTextGetFont(), 0);
  EXPECT_EQ(state_->pushable.font, KtTextGetFont(0));
  EXPECT_EQ(KtTextGetUserQueue(), 0);
  EXPECT_EQ(KtTextGetFallbackChar(), 0);
  for (int32_t corner = 0; corner < 4; ++corner) EXPECT_EQ(KtTextGetCornerColor(corner), 0xFFFFFFFFu);
  float x = 0, y = 0;
  KtTextGetAspect(&x, &y);
  EXPECT_EQ(x, 1.0f);
  EXPECT_EQ(y, 1.0f);
  KtTextGetPitch(&x, &y);
  EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(y, 0.0f);
  EXPECT_EQ(KtTextGetSize(), 1.0f);
  EXPECT_EQ(KtTextGetCharHeight(), 0.0f);
  EXPECT_EQ(KtTextGetRubySpace(), 0);
  EXPECT_FLOAT_EQ(KtTextGetRubyScale(), 0.6f);
  EXPECT_EQ(KtTextGetAlign(), 0);
  EXPECT_EQ(KtTextGetSingleLine(), 0);
  EXPECT_EQ(KtTextGetShadowType(), 0);
  const uint8_t shadow[4] = {0x80, 0x80, 0x80, 0xFF};
  uint32_t packed = 0;
  std::memcpy(&packed, shadow, 4);
  EXPECT_EQ(KtTextGetShadowColor(), packed);
  KtTextGetShadowOffset(&x, &y);
  EXPECT_EQ(x, 1.0f);
  EXPECT_EQ(y, 1.0f);
  float r = 1, b = 1;
  KtTextGetClipRect(&x, &y, &r, &b);
  EXPECT_EQ(x + y + r + b, 0.0f);
  EXPECT_EQ(KtTextGetTagEnable(), 1);
  EXPECT_EQ(KtTextGetShadowSinglePass(), 1);
  EXPECT_EQ(KtTextGetBidi(), 0);
  EXPECT_EQ(KtTextGetMarkEnable(), 1);
  EXPECT_EQ(KtTextGetMirrorEnable(), 1);
  KtTextGetLocate(&x, &y);
  EXPECT_EQ(x, 16.0f);
  EXPECT_EQ(y, 16.0f);
  KtTextGetPen(&x, &y);
  EXPECT_EQ(x, 16.0f);
  EXPECT_EQ(y, 16.0f);
  EXPECT_EQ(KtTextGetFontBaseSize(), 16);
}

TEST_F(TextPrintTest, APopRestoresThePushedBlockButNotTheMirroring) {
  KtTextSetColor(0xFF0000FFu);
  KtTextPushState();
  KtTextSetColor(0xFF00FF00u);
  KtTextSetSize(2.0f);
  KtTextSetFont(2);
  KtTextSetMirrorEnable(0);
  EXPECT_EQ(state_->state_stack.count, 1);
  KtTextPopState();
  EXPECT_EQ(state_->state_stack.count, 0);
  for (int32_t corner = 0; corner < 4; ++corner) EXPECT_EQ(KtTextGetCornerColor(corner), 0xFF0000FFu);
  EXPECT_EQ(KtTextGetSize(), 1.0f);
  EXPECT_EQ(KtTextGetFont(), 0);
  EXPECT_EQ(state_->pushable.font, KtTextGetFont(0));
  EXPECT_EQ(KtTextGetMirrorEnable(), 0);
  KtTextPopState();  // an unpaired pop changes nothing
  EXPECT_EQ(KtTextGetCornerColor(0), 0xFF0000FFu);
}

TEST_F(TextPrintTest, ACharacterLimitBelowTheTextQueuesItAndReportsZero) {
  EXPECT_EQ(KtTextPrint(0, 0, u"ABCDE", 3), 0);
  EXPECT_EQ(state_->overlay_queue.count, 1);
  EXPECT_EQ(LayOut(LastOverlay()).size(), 3u);
  EXPECT_EQ(KtTextPrint(0, 0, u"ABCDE", 5), 1);
  EXPECT_EQ(KtTextPrint(0, 0, u"ABCDE", 0), 1);
  // The limit counts drawn characters: line feeds and unknown characters are not.
  EXPECT_EQ(KtTextPrint(0, 0, u"AB\nC\u4E00", 3), 1);
  EXPECT_EQ(state_->overlay_queue.count, 4);
}

TEST_F(TextPrintTest, ADisabledStateQueuesNothingAndReportsSuccess) {
  KtTextSetEnable(0);
  EXPECT_EQ(KtTextPrint(10, 10, u"ABCDE", 3), 1);
  EXPECT_EQ(KtTextPuts(u"ABC"), 1);
  EXPECT_EQ(KtTextPrintFit(10, 10, u"ABCDE", 5, 1), 1);
  KtTextPrintNumber(0, 0, 7, 2);
  EXPECT_EQ(state_->overlay_queue.count, 0);
  EXPECT_EQ(state_->user_queue.count, 0);
  float x = 0, y = 0;
  KtTextGetPen(&x, &y);
  EXPECT_EQ(x, 16.0f);  // the pen did not move
}

TEST_F(TextPrintTest, PrintsGoToTheSelectedQueueWithTheStateAndPosition) {
  KtTextSetColor(0xFF0000FFu);
  KtTextPrint(100, 200, u"AB");
  KtTextSetUserQueue(1);
  KtTextSetAlign(2);
  KtTextPrintNarrow(300, 400, "ABCD\nA");
  KtTextPrintNumber(0, 0, 7, 3);
  ASSERT_EQ(state_->overlay_queue.count, 1);
  ASSERT_EQ(state_->user_queue.count, 2);
  const KtTextEntry* first = LastOverlay();
  EXPECT_EQ(first->x, 100.0f);
  EXPECT_EQ(first->y, 200.0f);
  EXPECT_EQ(first->corner_colors[3], 0xFF0000FFu);
  EXPECT_EQ(first->source, first);
  const std::vector<KtTextEntry*> user = Entries(state_->user_queue);
  EXPECT_EQ(std::u16string(user[0]->text), u"ABCD\nA");
  EXPECT_EQ(user[0]->first_line_width, 40.0f);
  EXPECT_EQ(user[0]->first_line_offset, -40.0f);  // right-aligned
  EXPECT_EQ(std::u16string(user[1]->text), u"007");
  EXPECT_EQ(user[1]->previous, user[0]);
}

TEST_F(TextPrintTest, CursorPutsMoveThePenOverLinesAndTags) {
  // Origin and pen at (16, 16): two characters, a line feed and one more.
  EXPECT_EQ(KtTextPuts(u"AB\nC"), 1);
  float x = 0, y = 0;
  KtTextGetPen(&x, &y);
  EXPECT_EQ(x, 16.0f + 10.0f);
  EXPECT_EQ(y, 16.0f + 16.0f);
  const KtTextEntry* entry = LastOverlay();
  EXPECT_EQ(entry->x, 16.0f);
  EXPECT_EQ(entry->line_start_x, 16.0f);

  // Tags act as when drawing; the next put starts at the pen.
  KtTextPuts(u"<SIZE=2>A");
  KtTextGetPen(&x, &y);
  EXPECT_EQ(x, 26.0f + 20.0f);
  EXPECT_EQ(LastOverlay()->x, 26.0f);

  KtTextPushCursor();
  KtTextLocate(100, 50);
  KtTextPutChar(u'A');
  KtTextPutNumber(12, 0);
  KtTextGetPen(&x, &y);
  EXPECT_EQ(x, 130.0f);
  KtTextNewLine();
  KtTextGetPen(&x, &y);
  EXPECT_EQ(x, 100.0f);
  EXPECT_EQ(y, 66.0f);
  KtTextPopCursor();
  KtTextGetPen(&x, &y);
  EXPECT_EQ(x, 46.0f);
  KtTextGetLocate(&x, &y);
  EXPECT_EQ(x, 16.0f);

  // Single-line mode ends the advance at the line feed; Home goes back.
  KtTextSetSingleLine(1);
  KtTextPuts(u"A\nBBBB");
  KtTextGetPen(&x, &y);
  EXPECT_EQ(x, 56.0f);
  KtTextHome();
  KtTextGetPen(&x, &y);
  EXPECT_EQ(x, 16.0f);
  EXPECT_EQ(y, 16.0f);
}

TEST_F(TextPrintTest, MeasuresFollowTheStateAndTheTags) {
  KtTextSetPitch(2.0f, 4.0f);
  EXPECT_EQ(KtTextMeasureWidth(u"AB\nABCD", 0), 4 * 12.0f - 2.0f);
  EXPECT_EQ(KtTextMeasureWidth("AB", 1), 22.0f);
  EXPECT_EQ(KtTextMeasureHeight(u"AB\nABCD", 0), 2 * (16.0f + 4.0f) - 4.0f);
  EXPECT_EQ(KtTextCountLines(u"A\n\nB", 0), 3);
  EXPECT_EQ(KtTextCountChars(u"AB\nA<C=DEF>B\u4E00", 0), 4);
  EXPECT_EQ(KtTextMeasureWidth(u"A<S=2>A", 0), 12.0f + 22.0f - 2.0f);
  // Characters of the first line within a width (the trailing pitch does not count).
  EXPECT_EQ(KtTextCountCharsInWidth(u"ABCDEF\nABCDEFGH", 34.0f, 0), 3);
  EXPECT_EQ(KtTextCountCharsInWidth(u"ABCDEF", 33.9f, 0), 2);
  // Fitting keeps the pitches: glyphs of 4 x 10 and 3 pitches of 2 into 26.
  EXPECT_FLOAT_EQ(KtTextFitScale(u"ABCD", 26.0f, 1, 0), 0.5f);
  EXPECT_FLOAT_EQ(KtTextFitScale(u"ABCD", 86.0f, 0, 0), 2.0f);
  EXPECT_FLOAT_EQ(KtTextFitScale(u"ABCD", 86.0f, 1, 0), 1.0f);
  EXPECT_EQ(state_->overlay_queue.count, 0);  // measuring queues nothing
}

TEST_F(TextPrintTest, AFitPrintScalesItsEntryToTheWidth) {
  EXPECT_EQ(KtTextPrintFit(0, 0, u"ABCD\nAB", 20.0f, 1), 1);
  const KtTextEntry* entry = LastOverlay();
  EXPECT_FLOAT_EQ(entry->aspect_x, 0.5f);
  EXPECT_FLOAT_EQ(entry->glyph_scale_x, 0.5f);
  EXPECT_FLOAT_EQ(entry->first_line_width, 20.0f);
  const std::vector<TextPlacement> placed = LayOut(entry);
  ASSERT_EQ(placed.size(), 6u);
  EXPECT_FLOAT_EQ(placed[3].x, 15.0f);
  // Clamped: a short text keeps its size.
  KtTextPrintFit(0, 0, u"AB", 200.0f, 1);
  EXPECT_EQ(LastOverlay()->aspect_x, 1.0f);
}

TEST_F(TextPrintTest, CharacterPrintsReportTheCharactersDrawn) {
  EXPECT_EQ(KtTextPrintChar(0, 0, u'A'), 1);
  EXPECT_EQ(KtTextPrintChar(0, 0, u'\u4E00'), 0);  // not in the font
  KtTextSetFallbackChar(u'?');
  EXPECT_EQ(KtTextPrintChar(0, 0, u'\u4E00'), 1);
  EXPECT_EQ(KtTextPrintNarrowChar(0, 0, 'B'), 1);
  EXPECT_EQ(KtTextHasGlyph(u'A'), 1);
  EXPECT_EQ(KtTextHasGlyph(u'\u4E00'), 0);
}

TEST_F(TextPrintTest, TheMetricsFollowSizeCharacterHeightRubyAndClip) {
  KtTextSetCharHeight(32.0f);
  KtTextSetSize(0.5f);
  KtTextSetAspect(2.0f, 1.0f);
  KtTextSetRubySpace(1);
  KtTextSetRubyScale(0.5f);
  KtTextSetPitch(0.0f, 3.0f);
  KtTextSetShadowOffset(2.0f, 1.0f);
  KtTextSetClipRect(-10.0f, 20.0f, 3000.0f, 500.0f);
  KtTextPrint(0, 0, u"A");
  const KtTextEntry* e = LastOverlay();
  EXPECT_FLOAT_EQ(e->glyph_scale_x, 2.0f);  // (32 / 16) x 0.5 x 2
  EXPECT_FLOAT_EQ(e->glyph_scale_y, 1.0f);
  EXPECT_FLOAT_EQ(e->line_height, 16.0f);
  EXPECT_FLOAT_EQ(e->ruby_offset, 8.0f);
  EXPECT_FLOAT_EQ(e->line_advance, 16.0f + 8.0f + 3.0f);
  EXPECT_FLOAT_EQ(e->shadow_texels_x, 1.0f);
  EXPECT_FLOAT_EQ(e->shadow_texels_y, 1.0f);
  EXPECT_EQ(e->clip[0], 0.0f);
  EXPECT_EQ(e->clip[1], 20.0f);
  EXPECT_EQ(e->clip[2], 1920.0f);
  EXPECT_EQ(e->clip[3], 500.0f);
  // The fixture font's padding is 2: an offset of one texel each way is too far for one pass.
  EXPECT_EQ(e->single_pass_usable[0], 0);
  KtTextSetShadowOffset(0.5f, 0.25f);
  KtTextPrint(0, 0, u"A");
  EXPECT_EQ(LastOverlay()->single_pass_usable[0], 1);
  // The cursor's new line uses the same line advance.
  KtTextNewLine();
  float x = 0, y = 0;
  KtTextGetPen(&x, &y);
  EXPECT_FLOAT_EQ(y, 16.0f + 27.0f);
}

}  // namespace
