#pragma once
// Font blocks built from a plain description, and engine font slots filled
// with them without a GPU texture, for the tests of the text layer.
//
//   q7test::FontFixtureDescription d = FontFixtureGrid(u"AB ", 10, 16);  // 10x16 cells, advance 10
//   q7test::FontFixture font(0, d);                   // slot 0 registered (no device texture)
//   ASSERT_TRUE(font.ok());
//   font.font()->FindGlyph(u'A', &glyph);
//
// Block layout written (the one our font writer uses): header, extension
// table (version 6+), glyph records, bitmap, prefix table, then (version 6+)
// extra records, anchor records, class table, anchor pairs; every table
// 4-byte aligned. Tests of damaged blocks edit the bytes of BuildFontBlock;
// FontFixtureLayout tells where each table went.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Kt2Texture;
struct KtFont;

namespace q7test {

struct FontFixtureAnchor {
  uint8_t id = 0;
  int8_t x = 0;
  int8_t y = 0;
};

struct FontFixtureGlyph {
  uint32_t c = 0;  // code point (below 65536)
  uint16_t x = 0, y = 0;  // atlas texels
  uint8_t width = 0, height = 0;
  int8_t left_bearing = 0, right_bearing = 0, y_offset = 0;
  // Version 6+: the glyph's own anchors (appended to the anchor table after
  // FontFixtureDescription::anchors) and its class-table index.
  std::vector<FontFixtureAnchor> base_anchors;
  std::vector<FontFixtureAnchor> mark_anchors;
  uint16_t class_index = 0xFFFF;  // 0xFFFF: the base anchors are used directly
};

struct FontFixturePair {
  uint16_t first_anchor = 0;  // index into FontFixtureDescription::anchors
  uint8_t count = 0;
};

struct FontFixtureDescription {
  uint32_t version = 5;  // 6 or more writes the extension tables
  uint32_t code_point_count = 0;  // 0: one past the highest glyph's code point
  uint8_t base_size = 16;
  uint8_t padding = 2;
  uint8_t ascent = 12;
  std::vector<FontFixtureGlyph> glyphs;  // any order; written in code-point order
  // Version 6+: anchors that the pairs name come first in the anchor table.
  std::vector<FontFixtureAnchor> anchors;
  std::vector<uint16_t> class_table;  // class index -> first of two pair records (flag 0, flag 1)
  std::vector<FontFixturePair> pairs;
};

// Byte offsets of the tables BuildFontBlock wrote (0 for a table not written).
struct FontFixtureLayout {
  uint32_t extension = 0, glyphs = 0, bitmap = 0, prefix = 0;
  uint32_t extras = 0, anchors = 0, class_table = 0, pairs = 0;
};

// A description with one glyph per character of `chars`, laid out in a grid
// of `cell_width` x `cell_height` cells (16 a row) with zero bearings, so each
// advance is `cell_width`; base size `cell_height`.
FontFixtureDescription FontFixtureGrid(const std::u16string& chars, uint8_t cell_width, uint8_t cell_height);

// The font block of a description (version 6+ with the extension tables).
std::vector<uint8_t> BuildFontBlock(const FontFixtureDescription& description, FontFixtureLayout* layout = nullptr);

// A font slot registered with a block built from a description and a texture
// description without a device texture (R8, texture_width x texture_height);
// the slot is emptied again when the fixture goes.
class FontFixture {
 public:
  FontFixture(int32_t slot, const FontFixtureDescription& description, uint32_t texture_width = 256,
              uint32_t texture_height = 256);
  ~FontFixture();
  FontFixture(const FontFixture&) = delete;
  FontFixture& operator=(const FontFixture&) = delete;

  bool ok() const { return ok_; }  // the registration succeeded
  int32_t slot() const { return slot_; }
  KtFont* font() const;
  Kt2Texture* texture() const { return texture_; }
  const std::vector<uint8_t>& block() const { return block_; }

 private:
  int32_t slot_;
  bool ok_ = false;
  std::vector<uint8_t> block_;
  Kt2Texture* texture_ = nullptr;
};

}  // namespace q7test
