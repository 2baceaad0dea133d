// Reads font blocks from arbitrary bytes and looks glyphs up in them. Input:
// one byte whose low two bits shift the block off 4-byte alignment, u16
// texture width, u16 texture height, then the block. A block is either
// refused, or registered into a font slot (when its glyphs fit the texture)
// and then every lookup, extra record and anchor match stays inside the
// block (the sanitizers watch the reads), and text shaped with the font keeps
// its sizes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/font_block.h"
#include "kernel/byte_order.h"
#include "kernel/log.h"
#include "resource/texture.h"
#include "text/font.h"
#include "text/text_entry.h"
#include "text/text_shaping.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckFont(const KtFont& font) {
  const KtFontBlockView& view = font.block;
  KtFontExtra previous{};
  bool have_previous = false;
  // Every code point the bitmap covers (at most the 16-bit range lookups use).
  const uint32_t limit = view.code_point_count < 0x10000 ? view.code_point_count : 0x10000;
  for (uint32_t c = 0; c < limit + 2; ++c) {
    const int32_t index = font.FindGlyphIndex(c);
    if (index < 0) continue;
    Check(uint32_t(index) < view.glyph_count);
    KtFontGlyph glyph;
    Check(font.FindGlyph(c, &glyph));
    Check(uint32_t(glyph.x) + glyph.width <= font.texture->GetWidth());
    Check(uint32_t(glyph.y) + glyph.height <= font.texture->GetHeight());
    KtFontExtra extra;
    if (!font.FindExtra(c, &extra)) continue;
    if (have_previous) {
      KtFontAnchor base, mark;
      for (int32_t attached = 0; attached < 2; ++attached) {
        if (font.FindAnchors(previous, extra, attached, &base, &mark)) Check(base.id == mark.id);
      }
    }
    previous = extra;
    have_previous = true;
  }
}

void ShapeWith(const KtFont& font) {
  // Letters, marks and a ligature pair, shaped with whatever glyphs the font has.
  const char16_t text[] = {0x0644, 0x064E, 0x0627, 0x0651, 0x0628, 0x064E, 0x0651, 0x062C, u'A', 0x0628, 0};
  int32_t units = 0, marks = 0;
  KtTextCountShapeUnits(text, &units, &marks);
  std::vector<char16_t> out(static_cast<size_t>(units));
  std::vector<KtTextMark> records(static_cast<size_t>(marks));
  int32_t count = units, mark_count = marks;
  KtTextShape(out.data(), &count, records.data(), &mark_count, &font, text);
  Check(count >= 0 && count < units && out[size_t(count)] == 0);
  Check(mark_count >= 0 && mark_count <= marks);
  for (int32_t i = 0; i < mark_count; ++i) Check(records[size_t(i)].base < count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Kt2Texture* texture = [] {
    KtLogSetLevel(KtLogLevel::kError);
    return new Kt2Texture();
  }();
  if (size < 5) return 0;
  const size_t shift = data[0] & 3;
  const uint32_t width = ReadLe16(data + 1);
  const uint32_t height = ReadLe16(data + 3);
  std::vector<uint8_t> storage(size - 5 + shift + 1);
  uint8_t* block = storage.data() + shift;
  if (size > 5) std::memcpy(block, data + 5, size - 5);

  KtFontBlockView view;
  char error[160];
  if (KtFontParseBlock(block, size - 5, &view, error, sizeof(error))) {
    Check(view.glyph_count == 0 || view.glyphs != nullptr);
    Check(view.extras == nullptr || view.version >= kKtFontBlockExtendedVersion);
  } else {
    Check(error[0] != '\0');
  }
  texture->CreateFromMemory("font_fuzz", kKt2FormatR8, nullptr, 0, width, height, 0, kKt2TextureNoDevice, 1);
  if (KtTextSetFontBlock(0, texture, block, size - 5)) {
    const KtFont* font = KtTextGetFont(0);
    CheckFont(*font);
    ShapeWith(*font);
    KtTextReleaseFont(0);
  }
  return 0;
}
