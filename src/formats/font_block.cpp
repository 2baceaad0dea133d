#include "formats/font_block.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "formats/format_error.h"
#include "kernel/byte_order.h"

namespace {

// True when [offset, offset + count x record) lies inside the block.
bool Fits(uint64_t offset, uint64_t count, uint64_t record, size_t size) {
  return offset <= size && count * record <= size - offset;
}

uint32_t PopCount(uint32_t x) { return uint32_t(__builtin_popcount(x)); }

// The extension tables carry no counts: each runs from its start to the next
// start of any table of the block (or to the block end).
uint64_t TableEnd(uint64_t start, const uint64_t* starts, size_t start_count, size_t size) {
  uint64_t end = size;
  for (size_t i = 0; i < start_count; ++i) {
    if (starts[i] > start && starts[i] < end) end = starts[i];
  }
  return end;
}

bool ParseExtensions(const uint8_t* data, size_t size, KtFontBlockView* view, uint64_t glyph_offset,
                     uint64_t bitmap_offset, uint64_t prefix_offset, char* error, size_t error_size) {
  const uint64_t auxiliary = view->auxiliary ? uint64_t(view->auxiliary - data) : 0;
  const uint64_t table = ReadLe32(data + kKtFontBlockHeaderSize);
  if (!Fits(table, 4, 4, size)) {
    return FormatRefuse(error, error_size, "font block: extension table at %llu past the end (%zu bytes)",
                static_cast<unsigned long long>(table), size);
  }
  uint64_t offsets[4];
  for (int i = 0; i < 4; ++i) offsets[i] = ReadLe32(data + table + 4 * i);
  static const char* const kNames[4] = {"extra glyph records", "anchor records", "class table", "anchor pairs"};
  for (int i = 0; i < 4; ++i) {
    // Offset 0 (the header) marks an absent table.
    if (offsets[i] != 0 && (offsets[i] < kKtFontBlockHeaderSize || offsets[i] > size)) {
      return FormatRefuse(error, error_size, "font block: %s at %llu outside the block (%zu bytes)", kNames[i],
                  static_cast<unsigned long long>(offsets[i]), size);
    }
  }
  const uint64_t starts[] = {glyph_offset, bitmap_offset, prefix_offset, table,      offsets[0],
                             offsets[1],   offsets[2],    offsets[3],    table + 16, auxiliary};
  const size_t start_count = sizeof(starts) / sizeof(starts[0]);
  auto count_of = [&](int i, uint64_t record) -> uint32_t {
    if (offsets[i] == 0) return 0;
    return uint32_t((TableEnd(offsets[i], starts, start_count, size) - offsets[i]) / record);
  };

  if (offsets[0] != 0) {
    if (!Fits(offsets[0], view->glyph_count, kKtFontExtraRecordSize, size)) {
      return FormatRefuse(error, error_size, "font block: %u extra glyph records at %llu past the end (%zu bytes)",
                  view->glyph_count, static_cast<unsigned long long>(offsets[0]), size);
    }
    view->extras = data + offsets[0];
  }
  view->anchor_count = count_of(1, kKtFontAnchorRecordSize);
  view->anchors = view->anchor_count ? data + offsets[1] : nullptr;
  view->class_count = count_of(2, 2);
  view->class_table = view->class_count ? data + offsets[2] : nullptr;
  view->pair_count = count_of(3, kKtFontAnchorPairRecordSize);
  view->pairs = view->pair_count ? data + offsets[3] : nullptr;

  auto range_fits = [&](uint32_t first, uint32_t count) { return uint64_t(first) + count <= view->anchor_count; };
  if (view->extras == nullptr) return true;
  for (uint32_t g = 0; g < view->glyph_count; ++g) {
    const KtFontExtra extra = KtFontReadExtra(*view, g);
    if (!range_fits(extra.first_base_anchor, extra.base_anchor_count) ||
        !range_fits(extra.first_mark_anchor, extra.mark_anchor_count)) {
      return FormatRefuse(error, error_size, "font block: extra record %u names anchors past the %u of its table", g,
                  view->anchor_count);
    }
    if (extra.class_index == kKtFontNoClass) continue;
    if (extra.class_index >= view->class_count) {
      return FormatRefuse(error, error_size, "font block: extra record %u names class %u of %u", g, extra.class_index,
                  view->class_count);
    }
    // A class selects two pair records: attachment flag 0 and 1.
    const uint32_t pair = KtFontReadClass(*view, extra.class_index);
    if (uint64_t(pair) + 2 > view->pair_count) {
      return FormatRefuse(error, error_size, "font block: class %u names anchor pair %u of %u", extra.class_index, pair,
                  view->pair_count);
    }
    for (uint32_t p = pair; p < pair + 2; ++p) {
      const KtFontAnchorPair record = KtFontReadAnchorPair(*view, p);
      if (!range_fits(record.first_anchor, record.count)) {
        return FormatRefuse(error, error_size, "font block: anchor pair %u names anchors past the %u of its table", p,
                    view->anchor_count);
      }
    }
  }
  return true;
}

}  // namespace

bool KtFontParseBlock(const uint8_t* data, size_t size, KtFontBlockView* out, char* error, size_t error_size) {
  if (error != nullptr && error_size > 0) error[0] = '\0';
  if (out == nullptr) return FormatRefuse(error, error_size, "font block: no output");
  *out = KtFontBlockView{};
  if (data == nullptr || size < kKtFontBlockHeaderSize) {
    return FormatRefuse(error, error_size, "font block: header cut at %zu bytes", data ? size : size_t{0});
  }
  KtFontBlockView view;
  view.block = data;
  view.size = size;
  view.version = ReadLe32(data + 0x04);
  view.code_point_count = ReadLe32(data + 0x08);
  view.glyph_count = ReadLe32(data + 0x14);
  const int32_t auxiliary = int32_t(ReadLe32(data + 0x10));
  const int32_t glyph_offset = int32_t(ReadLe32(data + 0x18));
  const uint32_t bitmap_offset = ReadLe32(data + 0x1C);
  const uint32_t prefix_offset = ReadLe32(data + 0x20);
  view.base_size = data[0x24];
  view.padding = data[0x25];
  view.ascent = data[0x26];
  view.bitmap_words = uint32_t((uint64_t(view.code_point_count) + 31) / 32);
  if (view.version >= kKtFontBlockExtendedVersion && size < kKtFontBlockHeaderSize + 4) {
    return FormatRefuse(error, error_size, "font block: header cut at %zu bytes", size);
  }

  if (glyph_offset < 0 || !Fits(uint64_t(glyph_offset), view.glyph_count, kKtFontGlyphRecordSize, size)) {
    return FormatRefuse(error, error_size, "font block: %u glyph records at %d past the end (%zu bytes)", view.glyph_count,
                glyph_offset, size);
  }
  if (!Fits(bitmap_offset, view.bitmap_words, 4, size)) {
    return FormatRefuse(error, error_size, "font block: bitmap of %u words at %u past the end (%zu bytes)",
                view.bitmap_words, bitmap_offset, size);
  }
  if (!Fits(prefix_offset, view.bitmap_words, 4, size)) {
    return FormatRefuse(error, error_size, "font block: prefix table of %u words at %u past the end (%zu bytes)",
                view.bitmap_words, prefix_offset, size);
  }
  view.glyphs = data + glyph_offset;
  view.bitmap = data + bitmap_offset;
  view.prefix = data + prefix_offset;
  if (auxiliary >= 0 && uint64_t(auxiliary) < size) view.auxiliary = data + auxiliary;

  // The prefix table must count the bitmap's bits, and the bits below N must
  // name exactly the glyph records: then every lookup lands on a record.
  uint64_t set_bits = 0;
  for (uint32_t w = 0; w < view.bitmap_words; ++w) {
    const uint32_t prefix = ReadLe32(view.prefix + 4 * w);
    if (prefix != set_bits) {
      return FormatRefuse(error, error_size, "font block: prefix word %u is %u, the bitmap has %llu bits before it", w, prefix,
                  static_cast<unsigned long long>(set_bits));
    }
    uint32_t word = ReadLe32(view.bitmap + 4 * w);
    const uint32_t tail = view.code_point_count % 32;
    if (w + 1 == view.bitmap_words && tail != 0) word &= (1u << tail) - 1;  // spare bits past N are never looked up
    set_bits += PopCount(word);
  }
  if (set_bits != view.glyph_count) {
    return FormatRefuse(error, error_size, "font block: the bitmap has %llu code points, the block %u glyph records",
                static_cast<unsigned long long>(set_bits), view.glyph_count);
  }

  if (view.version >= kKtFontBlockExtendedVersion &&
      !ParseExtensions(data, size, &view, uint64_t(glyph_offset), bitmap_offset, prefix_offset, error, error_size)) {
    return false;
  }
  *out = view;
  return true;
}

KtFontGlyph KtFontReadGlyph(const KtFontBlockView& view, uint32_t index) {
  const uint8_t* p = view.glyphs + size_t{index} * kKtFontGlyphRecordSize;
  const uint32_t packed = ReadLe32(p);
  // Whole words rather than field by field: the glyph comes back in
  // registers, and byte stores followed by a word load of the same bytes
  // stall the store buffer on every lookup.
  const uint64_t low = uint64_t(packed & 0xFFF) | uint64_t((packed >> 12) & 0xFFF) << 16 |
                       uint64_t(packed >> 24) << 32 | uint64_t(p[4]) << 40 | uint64_t(p[5]) << 48 |
                       uint64_t(p[6]) << 56;
  const uint16_t high = p[7];
  KtFontGlyph glyph;
  static_assert(sizeof(KtFontGlyph) == 10 && offsetof(KtFontGlyph, y_offset) == 8, "the record packs into 10 bytes");
  std::memcpy(static_cast<void*>(&glyph), &low, 8);
  std::memcpy(reinterpret_cast<uint8_t*>(static_cast<void*>(&glyph)) + 8, &high, 2);
  return glyph;
}

KtFontExtra KtFontReadExtra(const KtFontBlockView& view, uint32_t index) {
  const uint8_t* p = view.extras + size_t{index} * kKtFontExtraRecordSize;
  KtFontExtra extra;
  extra.first_base_anchor = ReadLe16(p);
  extra.first_mark_anchor = ReadLe16(p + 2);
  extra.class_index = ReadLe16(p + 4);
  extra.base_anchor_count = p[10];
  extra.mark_anchor_count = p[11];
  return extra;
}

KtFontAnchor KtFontReadAnchor(const KtFontBlockView& view, uint32_t index) {
  const uint8_t* p = view.anchors + size_t{index} * kKtFontAnchorRecordSize;
  KtFontAnchor anchor;
  anchor.id = p[0];
  anchor.x = int8_t(p[1]);
  anchor.y = int8_t(p[2]);
  return anchor;
}

KtFontAnchorPair KtFontReadAnchorPair(const KtFontBlockView& view, uint32_t index) {
  const uint8_t* p = view.pairs + size_t{index} * kKtFontAnchorPairRecordSize;
  KtFontAnchorPair pair;
  pair.first_anchor = ReadLe16(p);
  pair.count = p[2];
  return pair;
}

uint16_t KtFontReadClass(const KtFontBlockView& view, uint32_t index) { return ReadLe16(view.class_table + 2 * index); }
