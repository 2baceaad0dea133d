// Glyph placement of a print entry: left to right, or with bidi on right to
// left with left-to-right runs (Latin words, numbers) kept in reading order.
#include "text/text_entry.h"

#include "text/font.h"
#include "text/text_shaping.h"

namespace {

constexpr char16_t kLineFeed = u'\n';
// Mirrored partners exist only for characters up to '}'.
constexpr char16_t kLastMirrored = u'}';

// One glyph (found in the font) to the sink, or only counted; its advance.
float Place(KtTextEntry* entry, const KtFontGlyph& glyph, float pen_x, float pen_y, char16_t c, int32_t index,
            int32_t right_to_left) {
  if (entry->glyph_sink != nullptr)
    return entry->glyph_sink(entry, entry->glyph_sink_data, pen_x, pen_y, c, index, right_to_left);
  return entry->GlyphAdvance(glyph);
}

}  // namespace

void KtTextEntry::Layout(float x_, float y_, const char16_t* position, int32_t limit, int32_t char_limit_) {
  float pen_x = x_, pen_y = y_;
  drawn = 0;
  const char16_t* p = position;
  KtFontGlyph glyph;
  // Right to left: each line is mirrored within [line_start, line_start + line_width].
  float line_start = x_, line_width = 0.0f;
  if (bidi) {
    KtTextEntry copy = *this;
    line_width = copy.LineWidth(p, limit, nullptr, nullptr);
  }
  while (p != nullptr && *p != 0) {
    if (char_limit_ > 0 && drawn >= char_limit_) break;
    const int32_t index = int32_t(p - text_begin);
    if (limit > 0 && index >= limit) break;
    const char16_t c = *p;
    if (HandleTag(c, &pen_x, &pen_y, &p, 1, &drawn)) continue;
    if (c == kLineFeed) {
      if (single_line) break;
      ++p;
      pen_x = AlignLine(line_start_x, p);
      pen_y += line_advance;
      if (bidi) {
        line_start = pen_x;
        KtTextEntry copy = *this;
        line_width = copy.LineWidth(p, limit, nullptr, nullptr);
      }
      continue;
    }
    if (!bidi) {
      if (FindGlyph(c, &glyph)) {
        pen_x += Place(this, glyph, pen_x, pen_y, c, index, 0);
        ++drawn;
      }
      ++p;
      continue;
    }
    const float mirrored = line_start + line_width - (pen_x - line_start);
    const int32_t bidi_class = KtTextBidiClass(c);
    if (bidi_class == kKtBidiL || bidi_class == kKtBidiEN || bidi_class == kKtBidiAN) {
      // A left-to-right run: measured, then placed in text order so that it
      // ends at the mirrored pen.
      int32_t length = KtTextLtrRunLength(text_begin, limit, p, bidi_class == kKtBidiL ? 2 : 1);
      if (length < 1) length = 1;
      float run_width = 0.0f;
      for (int32_t i = 0; i < length; ++i) run_width += GlyphAdvance(p[i]);
      float run_x = mirrored - run_width;
      for (int32_t i = 0; i < length; ++i) {
        if (char_limit_ > 0 && drawn >= char_limit_) break;
        if (!FindGlyph(p[i], &glyph)) continue;
        run_x += Place(this, glyph, run_x, pen_y, p[i], index + i, 0);
        ++drawn;
      }
      pen_x += run_width;
      p += length;
      continue;
    }
    const char16_t shown = (mirroring && c <= kLastMirrored) ? KtTextMirror(c) : c;
    if (FindGlyph(shown, &glyph)) {
      pen_x += Place(this, glyph, mirrored, pen_y, shown, index, 1);
      ++drawn;
    }
    ++p;
  }
}
