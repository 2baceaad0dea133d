// The font block reader and the glyph lookup of the engine font slots: the
// constant-time index, the anchor matching of marks, and damaged blocks,
// which are refused with a reason instead of being read past their bytes.
#include "formats/font_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/font_fixture.h"
#include "support/log_capture.h"
#include "text/font.h"
#include "kernel/byte_order.h"

namespace {

using q7test::BuildFontBlock;
using q7test::FontFixture;
using q7test::FontFixtureAnchor;
using q7test::FontFixtureDescription;
using q7test::FontFixtureGlyph;
using q7test::FontFixtureLayout;

FontFixtureGlyph Glyph(uint32_t c, uint16_t x = 0, uint8_t width = 8) {
  FontFixtureGlyph g;
  g.c = c;
  g.x = x;
  g.width = width;
  g.height = 12;
  g.left_bearing = 1;
  g.right_bearing = -1;
  g.y_offset = 2;
  return g;
}

// Code points 0-39, then 0x41 and 0x42: bitmap word 2 is 0x6 and its prefix 40.
FontFixtureDescription FortyTwoGlyphs() {
  FontFixtureDescription d;
  for (uint32_t c = 0; c < 40; ++c) d.glyphs.push_back(Glyph(c, uint16_t(c * 4)));
  d.glyphs.push_back(Glyph(0x41, 200, 9));
  d.glyphs.push_back(Glyph(0x42, 210, 10));
  return d;
}

TEST(FontLookupTest, FindsTheRecordThroughBitmapAndPrefix) {
  FontFixtureLayout layout;
  const std::vector<uint8_t> block = BuildFontBlock(FortyTwoGlyphs(), &layout);
  ASSERT_EQ(ReadLe32(block.data() + layout.bitmap + 8), 0x6u);
  ASSERT_EQ(ReadLe32(block.data() + layout.prefix + 8), 40u);

  FontFixture fixture(0, FortyTwoGlyphs());
  ASSERT_TRUE(fixture.ok());
  const KtFont* font = fixture.font();
  EXPECT_EQ(font->FindGlyphIndex(0x41), 40);
  EXPECT_EQ(font->FindGlyphIndex(0x42), 41);
  EXPECT_EQ(font->FindGlyphIndex(0x40), -1);
  EXPECT_EQ(font->FindGlyphIndex(0x10041), 40);  // taken as 16 bits
  EXPECT_EQ(font->FindGlyphIndex(0), 0);
  EXPECT_EQ(font->FindGlyphIndex(39), 39);
  KtFontGlyph glyph;
  ASSERT_TRUE(font->FindGlyph(0x42, &glyph));
  EXPECT_EQ(glyph.x, 210);
  EXPECT_EQ(glyph.width, 10);
  EXPECT_EQ(glyph.height, 12);
  EXPECT_EQ(glyph.left_bearing, 1);
  EXPECT_EQ(glyph.right_bearing, -1);
  EXPECT_EQ(glyph.y_offset, 2);
  EXPECT_FALSE(font->FindExtra(0x42, nullptr));  // version 5: no extra records
  EXPECT_TRUE(KtTextFindGlyph(0, 0x41, &glyph));
  EXPECT_EQ(glyph.x, 200);
  EXPECT_FALSE(KtTextFindGlyph(1, 0x41, &glyph));  // empty slot
  EXPECT_EQ(KtTextIsFontEmpty(0), 0);
  EXPECT_EQ(KtTextIsFontEmpty(1), 1);
  EXPECT_EQ(font->base_size, 16.0f);
}

TEST(FontLookupTest, CodePointsFromTheCountOnHaveNoGlyphEvenWithSpareBitsSet) {
  FontFixtureDescription d = FortyTwoGlyphs();
  d.code_point_count = 0x42 + 1;
  FontFixtureLayout layout;
  std::vector<uint8_t> block = BuildFontBlock(d, &layout);
  // Bits 0x43 to 0x5F lie past N in the last word; set one of them.
  WriteLe32(block.data() + layout.bitmap + 8, ReadLe32(block.data() + layout.bitmap + 8) | 1u << 3);
  KtFontBlockView view;
  char error[128];
  ASSERT_TRUE(KtFontParseBlock(block.data(), block.size(), &view, error, sizeof(error))) << error;
  q7test::FontFixture fixture(2, FortyTwoGlyphs());
  ASSERT_TRUE(KtTextSetFontBlock(2, fixture.texture(), block.data(), block.size()));
  EXPECT_EQ(KtTextGetFont(2)->FindGlyphIndex(0x42), 41);
  EXPECT_EQ(KtTextGetFont(2)->FindGlyphIndex(0x43), -1);
  KtTextReleaseFont(2);
}

TEST(FontLookupTest, AnUnalignedBlockIsReadThroughAnAlignedCopyOfItsIndex) {
  const std::vector<uint8_t> block = BuildFontBlock(FortyTwoGlyphs());
  std::vector<uint8_t> shifted(block.size() + 1);
  std::memcpy(shifted.data() + 1, block.data(), block.size());
  q7test::FontFixture fixture(3, FortyTwoGlyphs());
  ASSERT_TRUE(KtTextSetFontBlock(3, fixture.texture(), shifted.data() + 1, block.size()));
  const KtFont* font = KtTextGetFont(3);
  EXPECT_NE(font->index_copy, nullptr);
  EXPECT_EQ(font->FindGlyphIndex(0x41), 40);
  KtFontGlyph glyph;
  ASSERT_TRUE(font->FindGlyph(0x41, &glyph));
  EXPECT_EQ(glyph.x, 200);
  KtTextReleaseFont(3);
  EXPECT_EQ(font->index_copy, nullptr);
  EXPECT_TRUE(font->empty());
}

// Base U+0628 with anchors (1 above, 2 below), mark U+064E with anchor 1,
// mark U+0650 with anchor 2; ligature U+FEFB uses class 0: pairs 0 (flag 0,
// anchor 2 only) and 1 (flag 1, anchor 1 only).
FontFixtureDescription AnchoredFont() {
  FontFixtureDescription d;
  d.version = 6;
  d.anchors = {{1, 30, 40}, {2, 50, 60}};  // pair-selected anchors 0 and 1
  d.class_table = {0};
  d.pairs = {{1, 1}, {0, 1}};
  FontFixtureGlyph base = Glyph(0x628);
  base.base_anchors = {{3, 9, 9}, {1, 5, -2}, {2, 6, 20}};
  FontFixtureGlyph fatha = Glyph(0x64E, 20);
  fatha.mark_anchors = {{1, 2, 3}};
  FontFixtureGlyph kasra = Glyph(0x650, 30);
  kasra.mark_anchors = {{7, 0, 0}, {2, 4, -5}};
  FontFixtureGlyph ligature = Glyph(0xFEFB, 40);
  ligature.class_index = 0;
  d.glyphs = {base, fatha, kasra, ligature, Glyph(0x627, 50)};
  return d;
}

TEST(FontLookupTest, AnchorsMatchByIdDirectlyOrThroughTheClassTable) {
  FontFixture fixture(0, AnchoredFont());
  ASSERT_TRUE(fixture.ok());
  const KtFont* font = fixture.font();
  KtFontExtra base, fatha, kasra, ligature, alef;
  ASSERT_TRUE(font->FindExtra(0x628, &base));
  ASSERT_TRUE(font->FindExtra(0x64E, &fatha));
  ASSERT_TRUE(font->FindExtra(0x650, &kasra));
  ASSERT_TRUE(font->FindExtra(0xFEFB, &ligature));
  ASSERT_TRUE(font->FindExtra(0x627, &alef));
  EXPECT_FALSE(font->FindExtra(0x629, &alef));

  struct Case {
    const char* name;
    const KtFontExtra* base;
    const KtFontExtra* mark;
    int32_t attached;
    bool found;
    KtFontAnchor base_anchor, mark_anchor;
  };
  const Case cases[] = {
      {"fatha on the base's anchor 1", &base, &fatha, 0, true, {1, 5, -2}, {1, 2, 3}},
      {"kasra skips its id 7 for anchor 2", &base, &kasra, 0, true, {2, 6, 20}, {2, 4, -5}},
      {"direct anchors ignore the flag", &base, &fatha, 1, true, {1, 5, -2}, {1, 2, 3}},
      {"class pair of flag 0 has only anchor 2", &ligature, &fatha, 0, false, {}, {}},
      {"class pair of flag 1 has anchor 1", &ligature, &fatha, 1, true, {1, 30, 40}, {1, 2, 3}},
      {"class pair of flag 0 for kasra", &ligature, &kasra, 0, true, {2, 50, 60}, {2, 4, -5}},
      {"a base without anchors", &alef, &fatha, 0, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KtFontAnchor b{99, 99, 99}, m{99, 99, 99};
    EXPECT_EQ(font->FindAnchors(*c.base, *c.mark, c.attached, &b, &m), c.found);
    if (!c.found) continue;
    EXPECT_EQ(b.id, c.base_anchor.id);
    EXPECT_EQ(b.x, c.base_anchor.x);
    EXPECT_EQ(b.y, c.base_anchor.y);
    EXPECT_EQ(m.id, c.mark_anchor.id);
    EXPECT_EQ(m.x, c.mark_anchor.x);
    EXPECT_EQ(m.y, c.mark_anchor.y);
  }
}

TEST(FontBlockTest, DamagedBlocksAreRefusedWithAReason) {
  FontFixtureLayout at;
  const std::vector<uint8_t> good = BuildFontBlock(AnchoredFont(), &at);
  {
    KtFontBlockView view;
    char error[160];
    ASSERT_TRUE(KtFontParseBlock(good.data(), good.size(), &view, error, sizeof(error))) << error;
    EXPECT_EQ(view.glyph_count, 5u);
    EXPECT_EQ(view.anchor_count, 2u + 3u + 1u + 2u);
    EXPECT_EQ(view.class_count, 2u);  // one entry and the padding that aligns the pairs
    EXPECT_EQ(view.pair_count, 2u);
  }
  using Edit = std::function<void(std::vector<uint8_t>*)>;
  const uint32_t extra_of_base = at.extras;  // U+0627 sorts first: the base's record is the second
  struct Case {
    const char* name;
    Edit edit;
    const char* reason;
  };
  const Case cases[] = {
      {"header cut", [](auto* b) { b->resize(0x20); }, "header cut"},
      {"extension pointer cut", [](auto* b) { b->resize(0x2A); }, "header cut"},
      {"block cut in the glyph records", [&](auto* b) { b->resize(at.glyphs + 12); }, "glyph records"},
      {"glyph count past the data", [](auto* b) { WriteLe32(b->data() + 0x14, 0x10000000); }, "glyph records"},
      {"negative glyph offset", [](auto* b) { WriteLe32(b->data() + 0x18, 0xFFFFFFF0u); }, "glyph records"},
      {"bitmap past the end", [&](auto* b) { WriteLe32(b->data() + 0x1C, uint32_t(b->size()) - 4); }, "bitmap"},
      {"code-point count past the bitmap", [](auto* b) { WriteLe32(b->data() + 0x08, 0xFFFFFFFFu); }, "bitmap"},
      {"prefix table past the end", [&](auto* b) { WriteLe32(b->data() + 0x20, 0x7FFFFFF0u); }, "prefix table"},
      {"prefix disagrees with the bitmap", [&](auto* b) { WriteLe32(b->data() + at.prefix + 4 * 49, 7); }, "prefix word"},
      {"more records than set bits", [](auto* b) { WriteLe32(b->data() + 0x14, 6); }, "glyph records"},
      {"fewer records than set bits", [](auto* b) { WriteLe32(b->data() + 0x14, 4); }, "code points"},
      {"extension table past the end", [&](auto* b) { WriteLe32(b->data() + 0x28, uint32_t(b->size()) - 8); }, "extension"},
      {"extra records past the end", [&](auto* b) { WriteLe32(b->data() + at.extension, uint32_t(b->size()) - 12); },
       "extra glyph records"},
      {"anchor table outside the block", [&](auto* b) { WriteLe32(b->data() + at.extension + 4, 0x100000); },
       "anchor records"},
      {"base anchors past the table", [&](auto* b) { WriteLe16(b->data() + extra_of_base + 12, 7); }, "names anchors"},
      {"mark anchors past the table", [&](auto* b) { (*b)[extra_of_base + 12 + 11] = 9; }, "names anchors"},
      {"class index past the table", [&](auto* b) { WriteLe16(b->data() + extra_of_base + 12 + 4, 2); }, "names class"},
      {"class names a missing pair", [&](auto* b) { WriteLe16(b->data() + at.class_table, 1); }, "anchor pair"},
      {"pair names anchors past the table", [&](auto* b) { WriteLe16(b->data() + at.pairs + 4, 8); }, "anchor pair 1"},
      {"anchor table cut by the block end", [&](auto* b) { WriteLe32(b->data() + at.extension + 4, uint32_t(b->size()) - 4); },
       "names anchors"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> block = good;
    c.edit(&block);
    KtFontBlockView view;
    view.glyph_count = 77;
    char error[160] = "x";
    EXPECT_FALSE(KtFontParseBlock(block.data(), block.size(), &view, error, sizeof(error)));
    EXPECT_NE(std::string(error).find(c.reason), std::string::npos) << error;
    EXPECT_EQ(view.glyph_count, 0u);  // nothing half-read is handed out
  }
}

TEST(FontBlockTest, ABlockWithoutExtensionsHasNoExtraTables) {
  FontFixtureDescription d = AnchoredFont();
  d.version = 5;
  const std::vector<uint8_t> block = BuildFontBlock(d);
  KtFontBlockView view;
  ASSERT_TRUE(KtFontParseBlock(block.data(), block.size(), &view, nullptr, 0));
  EXPECT_EQ(view.extras, nullptr);
  EXPECT_EQ(view.anchors, nullptr);
  EXPECT_EQ(view.class_table, nullptr);
  EXPECT_EQ(view.pairs, nullptr);
}

TEST(FontSlotTest, GlyphsOutsideTheTextureAreRefusedWithALogLine) {
  FontFixtureDescription d = FortyTwoGlyphs();
  d.glyphs.back().x = 250;  // 250 + 10 > 256
  std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] {
    FontFixture fixture(1, d);
    EXPECT_FALSE(fixture.ok());
    EXPECT_EQ(KtTextIsFontEmpty(1), 1);
  });
  EXPECT_NE(log.find("glyph record 41"), std::string::npos) << log;
  EXPECT_NE(log.find("outside its 256x256 texture"), std::string::npos) << log;

  // A damaged block also leaves the slot empty, even after a good registration.
  FontFixture good(1, FortyTwoGlyphs());
  ASSERT_TRUE(good.ok());
  std::vector<uint8_t> cut = good.block();
  cut.resize(0x30);
  log = q7test::CaptureLog(KtLogLevel::kWarning, [&] {
    EXPECT_FALSE(KtTextSetFontBlock(1, good.texture(), cut.data(), cut.size()));
  });
  EXPECT_EQ(KtTextIsFontEmpty(1), 1);
  EXPECT_NE(log.find("font refused"), std::string::npos) << log;
}

}  // namespace
