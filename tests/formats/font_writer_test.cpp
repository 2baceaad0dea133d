// The font writer on DejaVu Sans: the container as the game's texture item
// reads it (font block in entry 0, the atlas in entry 1), glyph lookup through
// the block's bitmap and prefix table, coverage inside each glyph's rectangle
// with an empty padding ring in every glyph format, the Arabic shaping forms,
// anchors that put marks above and below their base, ligature classes, and
// the refusals.
#include "writers/font_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/font_block.h"
#include "kernel/byte_order.h"
#include "kernel/resource_block.h"
#include "platform/bc_decoder.h"
#include "resource/texture.h"
#include "text/font.h"
#include "writers/srd_texture_writer.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace font_writer_test {

namespace {

using Bytes = std::vector<uint8_t>;
using Block = Kt2ResourceBlock;

const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// The sample game's fallback (scripts/debian-packages.txt installs it).
const char* const kFallbackPath = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

Bytes ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
Bytes ReadWrittenFont() { return ReadFile(kFontPath); }

// The written files read back by hand, independently of the engine's parser.
struct Font {
  Bytes stx, srdv;
  const uint8_t* block = nullptr;
  uint32_t block_size = 0;
  uint32_t width = 0, height = 0;
  uint8_t format = 0;
  std::vector<uint8_t> coverage;  // the atlas decoded to the channel the shaders read

  uint32_t U32(uint32_t at) const { return ReadLe32(block + at); }
  uint32_t Ext(int table) const { return U32(U32(0x28) + 4 * uint32_t(table)); }
  // Record index of `c`, or -1: the bitmap and prefix lookup.
  int32_t Find(uint32_t c) const {
    if (c >= U32(0x08)) return -1;
    const uint32_t word = U32(U32(0x1C) + 4 * (c / 32)), mask = 1u << (c % 32);
    if ((word & mask) == 0) return -1;
    return int32_t(U32(U32(0x20) + 4 * (c / 32)) + uint32_t(__builtin_popcount(word & (mask - 1))));
  }
  KtFontGlyph Glyph(uint32_t c) const {
    const int32_t i = Find(c);
    EXPECT_GE(i, 0) << std::hex << c;
    const uint8_t* r = block + U32(0x18) + 8 * uint32_t(i);
    const uint32_t packed = ReadLe32(r);
    KtFontGlyph g;
    g.x = uint16_t(packed & 0xFFF), g.y = uint16_t((packed >> 12) & 0xFFF), g.width = uint8_t(packed >> 24);
    g.height = r[4], g.left_bearing = int8_t(r[5]), g.right_bearing = int8_t(r[6]), g.y_offset = int8_t(r[7]);
    return g;
  }
  const uint8_t* Extra(uint32_t c) const { return block + Ext(0) + 12 * uint32_t(Find(c)); }
  // Anchor `id` among the `count` anchors from `first`: x, y (y up); false when absent.
  bool Anchor(uint32_t first, uint32_t count, uint8_t id, int* x, int* y) const {
    for (uint32_t i = first; i < first + count; ++i) {
      const uint8_t* a = block + Ext(1) + 4 * i;
      if (a[0] == id) return *x = int8_t(a[1]), *y = int8_t(a[2]), true;
    }
    return false;
  }
  bool BaseAnchor(uint32_t c, uint8_t id, int* x, int* y) const {
    const uint8_t* e = Extra(c);
    return Anchor(ReadLe16(e), e[10], id, x, y);
  }
  bool MarkAnchor(uint32_t c, uint8_t id, int* x, int* y) const {
    const uint8_t* e = Extra(c);
    return Anchor(ReadLe16(e + 2), e[11], id, x, y);
  }
  uint8_t At(uint32_t x, uint32_t y) const { return coverage[size_t{y} * width + x]; }
};

bool BuildFont(const std::u32string& text, const FontWriterOptions& options, Font* font, FontWriteReport* report,
           std::string* error, const std::vector<FontFile>& fallbacks = {}) {
  static const Bytes ttf = ReadWrittenFont();
  if (ttf.empty()) return *error = "no DejaVu Sans", false;
  std::vector<uint32_t> chars(text.begin(), text.end());
  std::sort(chars.begin(), chars.end());
  FontImages images;
  if (!FontWrite(FontFile{ttf.data(), ttf.size()}, fallbacks, chars, options, &images, report, error)) return false;
  font->stx = std::move(images.stx);
  font->srdv = std::move(images.srdv);
  uint8_t* item = font->stx.data();
  const uint8_t* end = item + font->stx.size();
  EXPECT_TRUE(Block::IsFileHeader(item));
  item = Block::GetNext(item, end);
  EXPECT_TRUE(item != nullptr && Block::HasTag(item, kKt2TagTexture));
  if (item == nullptr) return false;
  const uint8_t* record = Block::GetData(item);
  EXPECT_EQ(record[5], 1);  // the level follows the font block
  font->width = ReadLe16(record + 6), font->height = ReadLe16(record + 8), font->format = record[12];
  Kt2ResourceBases bases;
  bases.image = font->stx.data(), bases.image_size = font->stx.size();
  bases.srdv = font->srdv.data(), bases.srdv_size = font->srdv.size();
  font->block = Block::GetDataLocation(0, item, end, bases, &font->block_size);
  uint32_t level_size = 0;
  const uint8_t* level = Block::GetDataLocation(1, item, end, bases, &level_size);
  EXPECT_TRUE(font->block != nullptr && level != nullptr);
  if (font->block == nullptr || level == nullptr) return false;
  font->coverage.assign(size_t{font->width} * font->height, 0);
  if (font->format == kSrdTextureCodeR8) {
    EXPECT_EQ(level_size, font->coverage.size());
    std::copy(level, level + std::min<size_t>(level_size, font->coverage.size()), font->coverage.begin());
  } else {
    const bool bc1 = font->format == kSrdTextureCodeBc1;
    EXPECT_EQ(level_size, font->coverage.size() / 2);
    std::vector<uint8_t> rgba(font->coverage.size() * 4);
    EXPECT_TRUE(platform::DecodeBlockCompressed(bc1 ? platform::GpuFormat::kBc1Unorm : platform::GpuFormat::kBc4Unorm,
                                                level, font->width * 2, font->width, font->height, rgba.data(),
                                                font->width * 4));
    for (size_t i = 0; i < font->coverage.size(); ++i) font->coverage[i] = rgba[i * 4 + (bc1 ? 1 : 0)];
  }
  return true;
}

TEST(FontWriterTest, EveryFormatHoldsEachGlyphInsideItsRectangleWithAnEmptyPadding) {
  for (uint8_t format : {kSrdTextureCodeR8, kSrdTextureCodeBc1, kSrdTextureCodeBc4}) {
    SCOPED_TRACE(int(format));
    FontWriterOptions options;
    options.format_code = format;
    options.size = 24;
    Font font;
    FontWriteReport report;
    std::string error;
    ASSERT_TRUE(BuildFont(U"AWgj.é|@ ب", options, &font, &report, &error)) << error;
    EXPECT_EQ(font.format, format);
    EXPECT_EQ(font.U32(0x04), kKtFontBlockExtendedVersion);
    EXPECT_EQ(font.block[0x24], 24);
    EXPECT_EQ(font.block[0x25], 4);
    EXPECT_EQ(font.U32(0x14), report.glyph_count);
    EXPECT_EQ(font.Find(U'B'), -1);
    EXPECT_EQ(font.Find(font.U32(0x08)), -1);
    // Beh brings its four forms; the space has no ink and no rectangle.
    for (uint32_t c : {0xFE8Fu, 0xFE90u, 0xFE91u, 0xFE92u}) EXPECT_GE(font.Find(c), 0) << std::hex << c;
    EXPECT_EQ(font.Glyph(U' ').width, 0);
    for (char32_t c : std::u32string(U"AWgj.é|@ب")) {
      SCOPED_TRACE(uint32_t(c));
      const KtFontGlyph g = font.Glyph(c);
      ASSERT_GT(g.width, 0);
      ASSERT_LE(g.x + g.width + 4u, font.width);
      ASSERT_LE(g.y + g.height + 4u, font.height);
      ASSERT_GE(g.x, 4);
      ASSERT_GE(g.y, 4);
      uint8_t ink = 0, ring = 0;
      for (int y = g.y - 4; y < g.y + g.height + 4; ++y) {
        for (int x = g.x - 4; x < g.x + g.width + 4; ++x) {
          const bool inside = x >= g.x && x < g.x + g.width && y >= g.y && y < g.y + g.height;
          (inside ? ink : ring) = std::max(inside ? ink : ring, font.At(uint32_t(x), uint32_t(y)));
        }
      }
      EXPECT_GT(ink, 200);
      EXPECT_LE(ring, format == kSrdTextureCodeR8 ? 0 : 12);
    }
    // Metrics: capitals stand on the baseline a cap height below the line top.
    const KtFontGlyph a = font.Glyph(U'A'), g = font.Glyph(U'g');
    EXPECT_EQ(a.y_offset + a.height, font.block[0x26]);
    EXPECT_GT(g.y_offset + g.height, font.block[0x26]);  // the descender
    EXPECT_LE(g.y_offset + g.height, 24);
  }
}

TEST(FontWriterTest, ShapingFormsLigatureClassesAndMissingCharactersAreReported) {
  Font font;
  FontWriteReport report;
  std::string error;
  ASSERT_TRUE(BuildFont(U"لا日", FontWriterOptions(), &font, &report, &error)) << error;
  EXPECT_EQ(report.missing, std::vector<uint32_t>{0x65E5});
  // Lam's four forms, alef's two and the two forms of their ligature.
  for (uint32_t c : {0xFEDDu, 0xFEDEu, 0xFEDFu, 0xFEE0u, 0xFE8Du, 0xFE8Eu, 0xFEFBu, 0xFEFCu})
    EXPECT_GE(font.Find(c), 0) << std::hex << c;
  const uint8_t* lam = font.Extra(0x0644);
  EXPECT_EQ(ReadLe16(lam + 4), kKtFontNoClass);
  // Isolated forms keep as many base anchors as their letter (the shaper prefers them).
  EXPECT_EQ(font.Extra(0xFEDD)[10], lam[10]);
  const uint8_t* ligature = font.Extra(0xFEFB);
  const uint16_t cls = ReadLe16(ligature + 4);
  ASSERT_NE(cls, kKtFontNoClass);
  const uint32_t class_table = font.Ext(2), pairs = font.Ext(3);
  // Flag 0 (the lam) and flag 1 (the alef) select two pairs, whichever way the flag is added.
  const uint16_t first = ReadLe16(font.block + class_table + 2 * cls);
  EXPECT_EQ(ReadLe16(font.block + class_table + 2 * (cls + 1)), first + 1);
  int part_x[2], part_y[2];
  for (int flag = 0; flag < 2; ++flag) {
    const uint8_t* pair = font.block + pairs + 4 * (first + flag);
    EXPECT_EQ(pair[2], 2);
    ASSERT_TRUE(font.Anchor(ReadLe16(pair), pair[2], 1, &part_x[flag], &part_y[flag]));
  }
  EXPECT_GT(part_x[0], part_x[1]);  // the first letter on the right
  // The tables follow each other in the order of the extension table, 4-byte aligned, up to the block end.
  for (int t = 0; t < 4; ++t) EXPECT_EQ(font.Ext(t) % 4, 0u);
  EXPECT_EQ(font.Ext(1) - font.Ext(0), 12 * font.U32(0x14));
  // Two ligature glyphs (isolated and final): two class entries and two pairs each.
  EXPECT_EQ(font.Ext(3) - font.Ext(2), 2u * 4);
  EXPECT_EQ(font.block_size - font.Ext(3), 4u * 4);
}

// Characters DejaVu Sans lacks (the lenticular brackets, full-width letters
// and digits, an ideograph) come from the fallback, on the same baseline;
// what no font has is still reported, and a fallback that is no font is refused.
TEST(FontWriterTest, CharactersTheFontLacksComeFromTheFallback) {
  const Bytes fallback = ReadFile(kFallbackPath);
  ASSERT_FALSE(fallback.empty()) << kFallbackPath;
  Font font;
  FontWriteReport report;
  std::string error;
  ASSERT_TRUE(BuildFont(U"AR【Ｒ２】日\uE000", FontWriterOptions(), &font, &report, &error,
                        {FontFile{fallback.data(), fallback.size()}}))
      << error;
  EXPECT_EQ(report.from_fallback, (std::vector<uint32_t>{0x3010, 0x3011, 0x65E5, 0xFF12, 0xFF32}));
  EXPECT_EQ(report.missing, std::vector<uint32_t>{0xE000});  // a private-use character: in neither
  for (uint32_t c : {0x3010u, 0x3011u, 0x65E5u, 0xFF12u, 0xFF32u}) {
    SCOPED_TRACE(c);
    const KtFontGlyph g = font.Glyph(c);
    ASSERT_GT(g.width, 0);
    uint8_t ink = 0;
    for (uint32_t y = g.y; y < g.y + g.height; ++y)
      for (uint32_t x = g.x; x < g.x + g.width; ++x) ink = std::max(ink, font.At(x, y));
    EXPECT_GT(ink, 200);
  }
  // The full-width R stands on the baseline as the R does, and is as tall within a texel or two.
  const KtFontGlyph r = font.Glyph(U'R'), wide = font.Glyph(0xFF32);
  EXPECT_NEAR(wide.y_offset + wide.height, r.y_offset + r.height, 1);
  EXPECT_NEAR(wide.height, r.height, 3);
  // Without the fallback they are left out, as before.
  FontWriteReport alone;
  ASSERT_TRUE(BuildFont(U"AR【Ｒ２】", FontWriterOptions(), &font, &alone, &error)) << error;
  EXPECT_EQ(alone.missing, (std::vector<uint32_t>{0x3010, 0x3011, 0xFF12, 0xFF32}));
  const Bytes junk(4096, 0x5A);
  EXPECT_FALSE(BuildFont(U"A", FontWriterOptions(), &font, &alone, &error, {FontFile{junk.data(), junk.size()}}));
  EXPECT_NE(error.find("fallback font 1"), std::string::npos) << error;
}

// The placement of the text layer: a mark's top = line top + mark y offset +
// mark anchor y - base anchor y (y up in anchors, down on screen); its left =
// pen + base anchor x - mark anchor x + mark left bearing.
TEST(FontWriterTest, AnchorsPutMarksJustAboveAndBelowTheirBase) {
  Font font;
  FontWriteReport report;
  std::string error;
  ASSERT_TRUE(BuildFont(U"بَِAe\u0301\u0327", FontWriterOptions(), &font, &report, &error)) << error;
  const struct {
    uint32_t base, mark;
    uint8_t id;
  } kCases[] = {{0x0628, 0x064E, 1}, {0x0628, 0x0650, 2}, {U'A', 0x0301, 1}, {U'e', 0x0327, 2}, {0xFE91, 0x064E, 1}};
  const int gap = 32 / 16;
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.base << " " << c.mark);
    int bx = 0, by = 0, mx = 0, my = 0;
    ASSERT_TRUE(font.BaseAnchor(c.base, c.id, &bx, &by));
    ASSERT_TRUE(font.MarkAnchor(c.mark, c.id, &mx, &my));
    const KtFontGlyph base = font.Glyph(c.base), mark = font.Glyph(c.mark);
    const int mark_top = mark.y_offset + my - by, mark_bottom = mark_top + mark.height;
    const int mark_centre = bx - mx + mark.left_bearing + mark.width / 2;
    const int base_centre = base.left_bearing + base.width / 2;
    EXPECT_NEAR(mark_centre, base_centre, 2);
    if (c.id == 1) {
      EXPECT_LE(mark_bottom, base.y_offset);
      EXPECT_GE(mark_bottom, base.y_offset - gap - 2);
    } else {
      EXPECT_GE(mark_top, base.y_offset + base.height);
      EXPECT_LE(mark_top, base.y_offset + base.height + gap + 2);
    }
  }
  // A mark carries a base anchor of its kind, so a second mark stacks on it.
  int x = 0, y = 0;
  EXPECT_TRUE(font.BaseAnchor(0x064E, 1, &x, &y));
  EXPECT_FALSE(font.BaseAnchor(0x064E, 2, &x, &y));
}

// The engine's font slot takes the files as the game loads them and finds
// every record and anchor the writer put there.
TEST(FontWriterTest, TheFontSlotReadsTheFilesBack) {
  Font font;
  FontWriteReport report;
  std::string error;
  ASSERT_TRUE(BuildFont(U"لابَA\u0301", FontWriterOptions(), &font, &report, &error)) << error;
  Kt2Texture texture;
  ASSERT_TRUE(texture.Setup(font.stx.data(), font.stx.size(), nullptr, 0, font.srdv.data(), font.srdv.size()));
  ASSERT_TRUE(KtTextSetFontTexture(1, &texture));
  const KtFont& slot = *KtTextGetFont(1);
  EXPECT_EQ(slot.block.glyph_count, report.glyph_count);
  EXPECT_EQ(slot.block.base_size, 32);
  for (uint32_t c : {0x0644u, 0x0627u, 0x0628u, 0x064Eu, 0x41u, 0x0301u, 0xFEFBu, 0xFEFCu, 0xFE91u}) {
    SCOPED_TRACE(c);
    KtFontGlyph g;
    ASSERT_TRUE(slot.FindGlyph(c, &g));
    const KtFontGlyph mine = font.Glyph(c);
    EXPECT_EQ(g.x, mine.x);
    EXPECT_EQ(g.y, mine.y);
    EXPECT_EQ(g.width, mine.width);
    EXPECT_EQ(g.y_offset, mine.y_offset);
  }
  EXPECT_FALSE(slot.FindGlyph(U'B', nullptr));
  KtFontExtra beh, fatha, acute, a, ligature;
  ASSERT_TRUE(slot.FindExtra(0x0628, &beh) && slot.FindExtra(0x064E, &fatha) && slot.FindExtra(0x0301, &acute) &&
              slot.FindExtra(U'A', &a) && slot.FindExtra(0xFEFB, &ligature));
  KtFontAnchor base_anchor, mark_anchor;
  ASSERT_TRUE(slot.FindAnchors(beh, fatha, 0, &base_anchor, &mark_anchor));
  EXPECT_EQ(base_anchor.id, 1);
  EXPECT_EQ(mark_anchor.id, 1);
  EXPECT_TRUE(slot.FindAnchors(a, acute, 0, &base_anchor, &mark_anchor));
  EXPECT_TRUE(slot.FindAnchors(fatha, fatha, 0, &base_anchor, &mark_anchor));  // marks stack
  // Over the lam-alef ligature: the lam's part (flag 0) lies right of the alef's (flag 1).
  KtFontAnchor lam_part, alef_part;
  ASSERT_TRUE(slot.FindAnchors(ligature, fatha, 0, &lam_part, &mark_anchor));
  ASSERT_TRUE(slot.FindAnchors(ligature, fatha, 1, &alef_part, &mark_anchor));
  EXPECT_GT(lam_part.x, alef_part.x);
  KtTextReleaseFont(1);
}

TEST(FontWriterTest, RefusesWhatTheRecordsCannotHold) {
  const struct {
    uint32_t size;
    uint8_t format;
    const char* words;
  } kCases[] = {{7, 8, "size"}, {201, 8, "size"}, {32, 17, "format"}, {200, 8, "-128..127"}};
  for (const auto& c : kCases) {
    FontWriterOptions options;
    options.size = c.size;
    options.format_code = c.format;
    Font font;
    FontWriteReport report;
    std::string error;
    EXPECT_FALSE(BuildFont(U"A_", options, &font, &report, &error)) << c.size;
    EXPECT_NE(error.find(c.words), std::string::npos) << error;
  }
  const Bytes junk(4096, 0x5A);
  FontImages images;
  std::string error;
  EXPECT_FALSE(FontWrite(junk.data(), junk.size(), {'A'}, FontWriterOptions(), &images, nullptr, &error));
  EXPECT_NE(error.find("not a font"), std::string::npos) << error;
}

TEST(FontWriterTest, CharactersOfUtf8Text) {
  std::vector<uint32_t> chars = {U'z'};
  ASSERT_TRUE(FontCollectCharacters("ba\tab\r\n\xEF\xBB\xBF\xD9\x84 \xF0\x9F\x98\x80", &chars));
  EXPECT_EQ(chars, (std::vector<uint32_t>{U' ', U'a', U'b', U'z', 0x0644}));
  EXPECT_FALSE(FontCollectCharacters("\xC0\x80", &chars));
}

}  // namespace

}  // namespace font_writer_test
