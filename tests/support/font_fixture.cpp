#include "support/font_fixture.h"

#include <algorithm>

#include "formats/font_block.h"
#include "resource/texture.h"
#include "text/font.h"
#include "kernel/byte_order.h"

namespace q7test {
namespace {

uint32_t Grow(std::vector<uint8_t>* out, size_t bytes) {
  const uint32_t at = uint32_t(out->size());
  out->resize(out->size() + bytes, 0);
  return at;
}
void Align4(std::vector<uint8_t>* out) { out->resize((out->size() + 3) & ~size_t{3}, 0); }

}  // namespace

FontFixtureDescription FontFixtureGrid(const std::u16string& chars, uint8_t cell_width, uint8_t cell_height) {
  FontFixtureDescription d;
  d.base_size = cell_height;
  d.ascent = uint8_t(cell_height * 3 / 4);
  int i = 0;
  for (char16_t c : chars) {
    FontFixtureGlyph g;
    g.c = c;
    g.x = uint16_t((i % 16) * cell_width);
    g.y = uint16_t((i / 16) * cell_height);
    g.width = cell_width;
    g.height = cell_height;
    d.glyphs.push_back(g);
    ++i;
  }
  return d;
}

std::vector<uint8_t> BuildFontBlock(const FontFixtureDescription& description, FontFixtureLayout* layout) {
  std::vector<FontFixtureGlyph> glyphs = description.glyphs;
  std::sort(glyphs.begin(), glyphs.end(), [](const auto& a, const auto& b) { return a.c < b.c; });
  uint32_t n = description.code_point_count;
  if (n == 0 && !glyphs.empty()) n = glyphs.back().c + 1;
  const uint32_t words = (n + 31) / 32;
  const bool extended = description.version >= kKtFontBlockExtendedVersion;

  FontFixtureLayout at;
  std::vector<uint8_t> out(kKtFontBlockHeaderSize + (extended ? 4 : 0), 0);
  WriteLe32(out.data() + 0x04, description.version);
  WriteLe32(out.data() + 0x08, n);
  WriteLe32(out.data() + 0x14, uint32_t(glyphs.size()));
  out[0x24] = description.base_size;
  out[0x25] = description.padding;
  out[0x26] = description.ascent;
  if (extended) {
    at.extension = Grow(&out, 16);
    WriteLe32(out.data() + 0x28, at.extension);
  }

  at.glyphs = Grow(&out, glyphs.size() * kKtFontGlyphRecordSize);
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const FontFixtureGlyph& g = glyphs[i];
    const uint32_t o = at.glyphs + uint32_t(i) * kKtFontGlyphRecordSize;
    WriteLe32(out.data() + o, (g.x & 0xFFFu) | (g.y & 0xFFFu) << 12 | uint32_t(g.width) << 24);
    out[o + 4] = g.height;
    out[o + 5] = uint8_t(g.left_bearing);
    out[o + 6] = uint8_t(g.right_bearing);
    out[o + 7] = uint8_t(g.y_offset);
  }
  at.bitmap = Grow(&out, size_t{words} * 4);
  at.prefix = Grow(&out, size_t{words} * 4);
  std::vector<uint32_t> bits(words, 0);
  for (const FontFixtureGlyph& g : glyphs) {
    if (g.c < n) bits[g.c / 32] |= 1u << (g.c % 32);
  }
  uint32_t rank = 0;
  for (uint32_t w = 0; w < words; ++w) {
    WriteLe32(out.data() + at.bitmap + 4 * w, bits[w]);
    WriteLe32(out.data() + at.prefix + 4 * w, rank);
    rank += uint32_t(__builtin_popcount(bits[w]));
  }
  WriteLe32(out.data() + 0x18, at.glyphs);
  WriteLe32(out.data() + 0x1C, at.bitmap);
  WriteLe32(out.data() + 0x20, at.prefix);

  if (extended) {
    std::vector<FontFixtureAnchor> anchors = description.anchors;
    at.extras = Grow(&out, glyphs.size() * kKtFontExtraRecordSize);
    for (size_t i = 0; i < glyphs.size(); ++i) {
      const FontFixtureGlyph& g = glyphs[i];
      const uint32_t o = at.extras + uint32_t(i) * kKtFontExtraRecordSize;
      WriteLe16(out.data() + o, uint16_t(anchors.size()));
      anchors.insert(anchors.end(), g.base_anchors.begin(), g.base_anchors.end());
      WriteLe16(out.data() + o + 2, uint16_t(anchors.size()));
      anchors.insert(anchors.end(), g.mark_anchors.begin(), g.mark_anchors.end());
      WriteLe16(out.data() + o + 4, g.class_index);
      out[o + 10] = uint8_t(g.base_anchors.size());
      out[o + 11] = uint8_t(g.mark_anchors.size());
    }
    if (!anchors.empty()) {
      at.anchors = Grow(&out, anchors.size() * kKtFontAnchorRecordSize);
      for (size_t i = 0; i < anchors.size(); ++i) {
        const uint32_t o = at.anchors + uint32_t(i) * kKtFontAnchorRecordSize;
        out[o] = anchors[i].id;
        out[o + 1] = uint8_t(anchors[i].x);
        out[o + 2] = uint8_t(anchors[i].y);
      }
    }
    if (!description.class_table.empty()) {
      at.class_table = Grow(&out, description.class_table.size() * 2);
      for (size_t i = 0; i < description.class_table.size(); ++i) {
        WriteLe16(out.data() + at.class_table + uint32_t(i) * 2, description.class_table[i]);
      }
      Align4(&out);
    }
    if (!description.pairs.empty()) {
      at.pairs = Grow(&out, description.pairs.size() * kKtFontAnchorPairRecordSize);
      for (size_t i = 0; i < description.pairs.size(); ++i) {
        const uint32_t o = at.pairs + uint32_t(i) * kKtFontAnchorPairRecordSize;
        WriteLe16(out.data() + o, description.pairs[i].first_anchor);
        out[o + 2] = description.pairs[i].count;
      }
    }
    WriteLe32(out.data() + at.extension, at.extras);
    WriteLe32(out.data() + at.extension + 4, at.anchors);
    WriteLe32(out.data() + at.extension + 8, at.class_table);
    WriteLe32(out.data() + at.extension + 12, at.pairs);
  }
  if (layout) *layout = at;
  return out;
}

FontFixture::FontFixture(int32_t slot, const FontFixtureDescription& description, uint32_t texture_width,
                         uint32_t texture_height)
    : slot_(slot), block_(BuildFontBlock(description)) {
  texture_ = new Kt2Texture();
  texture_->CreateFromMemory("font_fixture", kKt2FormatR8, nullptr, 0, texture_width, texture_height, 0,
                             kKt2TextureNoDevice, 1);
  ok_ = KtTextSetFontBlock(slot, texture_, block_.data(), block_.size());
}

FontFixture::~FontFixture() {
  KtFont* slot = font();
  if (slot != nullptr && slot->texture == texture_) KtTextReleaseFont(slot_);
  delete texture_;
}

KtFont* FontFixture::font() const { return KtTextGetFont(slot_); }

}  // namespace q7test
