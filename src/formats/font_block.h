#pragma once
// The font block that a font texture carries (the first extra-data entry of
// its texture item): glyph rectangles, a sparse code-point index and, from
// version 6, the anchor data of combining marks. Little-endian; every offset
// is relative to the block start.
//
// Header:
//   0x00 u32 (not read)            0x04 u32 version
//   0x08 u32 code-point count N    0x0C u32 (not read)
//   0x10 i32 auxiliary block offset
//   0x14 u32 glyph count           0x18 i32 glyph records offset
//   0x1C u32 bitmap offset ((N + 31) / 32 words, bit c % 32 of word c / 32)
//   0x20 u32 prefix table offset (per word: set bits in all earlier words)
//   0x24 u8 base size, 0x25 u8 glyph padding, 0x26 u8 ascent, 0x27 (not read)
//   0x28 u32 extension table offset (version 6+): four u32 offsets, in order
//        extra glyph records, anchor records, class table, anchor-pair records
//
// The extension tables carry no counts. The extra records are one per glyph;
// each of the other three runs from its offset to the next offset of any
// table the block names (glyph records, bitmap, prefix table, extension
// table and its end, the four extension tables, the auxiliary block), or to
// the block end; offset 0 marks an absent table. A class-table entry names
// two consecutive anchor-pair records: attachment flag 0, then flag 1.
#include <cstddef>
#include <cstdint>

constexpr uint32_t kKtFontBlockHeaderSize = 0x28;
constexpr uint32_t kKtFontBlockExtendedVersion = 6;  // from this version on the extension table exists
constexpr uint32_t kKtFontGlyphRecordSize = 8;
constexpr uint32_t kKtFontExtraRecordSize = 12;
constexpr uint32_t kKtFontAnchorRecordSize = 4;
constexpr uint32_t kKtFontAnchorPairRecordSize = 4;
constexpr uint16_t kKtFontNoClass = 0xFFFF;  // extra record: the glyph's base anchors are used directly

// One glyph (8 bytes in the block): u32 x:12 | y:12 | width:8, u8 height,
// i8 left bearing, i8 right bearing, i8 y offset (texels).
struct KtFontGlyph {
  uint16_t x = 0;
  uint16_t y = 0;
  uint8_t width = 0;
  uint8_t height = 0;
  int8_t left_bearing = 0;
  int8_t right_bearing = 0;
  int8_t y_offset = 0;  // from the top of the line to the top of the glyph

  // The glyph's cell width in texels: what the pen moves by before scale and pitch.
  int32_t CellWidth() const { return left_bearing + width + right_bearing; }
};

// One extra glyph record (12 bytes): u16 first base anchor, u16 first mark
// anchor, u16 class-table index, 4 bytes (not read), u8 base anchor count,
// u8 mark anchor count.
struct KtFontExtra {
  uint16_t first_base_anchor = 0;
  uint16_t first_mark_anchor = 0;
  uint16_t class_index = kKtFontNoClass;
  uint8_t base_anchor_count = 0;
  uint8_t mark_anchor_count = 0;
};

// Anchor record (4 bytes): u8 id, i8 x, i8 y (texels within the glyph cell), 1 byte (not read).
struct KtFontAnchor {
  uint8_t id = 0;
  int8_t x = 0;
  int8_t y = 0;
};

// Anchor-pair record (4 bytes): u16 first anchor, u8 anchor count, 1 byte (not read).
struct KtFontAnchorPair {
  uint16_t first_anchor = 0;
  uint8_t count = 0;
};

// A checked view of a font block. The parser has checked every table against
// the block's bytes, and every index a record holds (anchor ranges, class
// indexes, pair ranges) against the table it indexes, so users index freely
// within the counts below. Pointers point into the block (not owned).
struct KtFontBlockView {
  const uint8_t* block = nullptr;
  size_t size = 0;
  uint32_t version = 0;
  uint32_t code_point_count = 0;  // N: the bitmap covers 0 to N - 1
  uint32_t glyph_count = 0;
  const uint8_t* glyphs = nullptr;     // glyph_count records of 8 bytes
  const uint8_t* bitmap = nullptr;     // bitmap_words little-endian u32
  const uint8_t* prefix = nullptr;     // bitmap_words little-endian u32
  uint32_t bitmap_words = 0;           // (N + 31) / 32
  const uint8_t* auxiliary = nullptr;  // kept, not consulted; null when outside the block
  uint8_t base_size = 0;
  uint8_t padding = 0;
  uint8_t ascent = 0;
  // Version 6 or more; null / 0 otherwise.
  const uint8_t* extras = nullptr;  // glyph_count records of 12 bytes
  const uint8_t* anchors = nullptr;
  uint32_t anchor_count = 0;
  const uint8_t* class_table = nullptr;  // u16 each
  uint32_t class_count = 0;
  const uint8_t* pairs = nullptr;
  uint32_t pair_count = 0;
};

// Checks and reads a font block. False with a one-line reason in `error` (cut
// to `error_size`) when the block is malformed: a header or table past the
// end, counts past the data, a prefix table that disagrees with the bitmap,
// more set bits than glyph records, anchor or pair ranges past their tables.
bool KtFontParseBlock(const uint8_t* data, size_t size, KtFontBlockView* out, char* error, size_t error_size);

// Record readers over a parsed view (`index` below the matching count).
KtFontGlyph KtFontReadGlyph(const KtFontBlockView& view, uint32_t index);
KtFontExtra KtFontReadExtra(const KtFontBlockView& view, uint32_t index);
KtFontAnchor KtFontReadAnchor(const KtFontBlockView& view, uint32_t index);
KtFontAnchorPair KtFontReadAnchorPair(const KtFontBlockView& view, uint32_t index);
uint16_t KtFontReadClass(const KtFontBlockView& view, uint32_t index);
