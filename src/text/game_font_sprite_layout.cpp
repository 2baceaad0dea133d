// Measurement, placement and the path layout of a font sprite's text.
#include <algorithm>
#include <cmath>

#include "text/font.h"
#include "text/game_font_sprite.h"
#include "text/game_font_sprite_manager.h"
#include "text/game_font_sprite_style.h"
#include "text/game_font_sprite_math.h"

namespace {

constexpr char16_t kWhiteSquare = u'\u25A1';
constexpr float kCell = GameFontSprite::kBaseSize;

bool IsStop(char16_t c) { return c == 0 || c == u'\uFEFE'; }
bool IsSkipped(char16_t c) { return c == u'\uFEFF' || c == u'\r'; }

float HeightMetric(const KtFontGlyph& g) { return float(g.y_offset) + float(g.height); }

}  // namespace

void GameFontSprite::ResolveGlyph(int32_t font, char16_t c, int32_t* resolved_font, KtFontGlyph* glyph) {
  if (KtTextIsFontEmpty(font) != 0) font = 0;
  *glyph = KtFontGlyph{};
  if (KtTextFindGlyph(font, c, glyph)) {
    *resolved_font = font;
    return;
  }
  *resolved_font = 0;
  if (!KtTextFindGlyph(0, kWhiteSquare, glyph)) *glyph = KtFontGlyph{};
}

float GameFontSprite::FontFactor(int32_t resolved_font) {
  const float size = GetFontSpriteBaseSize(resolved_font);
  return size > 0.0f ? kCell / size : 1.0f;
}

void GameFontSprite::Measure(const char16_t* source, const uint8_t* font_array, const float* scales,
                             int32_t length_bytes, bool full) {
  if (full) {
    text_length = 0;
    line_count = 0;
  }
  block_width = block_height = 0.0f;
  int32_t lines = 0, glyphs = 0, max_chars = 0, line_chars = 0;
  float width = 0.0f, height = 0.0f;
  auto close_line = [&] {
    if (lines < kMaxLines) {
      line_sizes[lines][0] = width;
      line_sizes[lines][1] = height;
    }
    ++lines;
    block_width = std::max(block_width, width);
    block_height += height + line_spacing;
    max_chars = std::max(max_chars, line_chars);
    width = height = 0.0f;
    line_chars = 0;
  };
  int32_t l = 0;
  for (;; ++l) {
    if (!full && l >= text_length) break;
    if (length_bytes > 0 && l >= length_bytes / 2) break;
    const char16_t c = source[l];
    if (IsStop(c)) break;
    if (IsSkipped(c)) continue;
    if (c == u'\n') {
      if (lines < kMaxLines) close_line();  // past ten lines the text stays on the last line
      continue;
    }
    const int32_t font = font_array != nullptr ? font_array[l] : 0;
    const float s = scales != nullptr ? scales[l] : 1.0f;
    int32_t resolved = 0;
    KtFontGlyph glyph;
    ResolveGlyph(font, c, &resolved, &glyph);
    const float u = FontFactor(resolved);
    if (vertical != 0) {
      width += kCell * s;
      height = std::max(height, float(glyph.CellWidth()) * u * s);
    } else {
      width += float(glyph.CellWidth()) * u * s;
      height = std::max({height, kCell * s, HeightMetric(glyph) * u * s});
    }
    ++glyphs;
    ++line_chars;
  }
  if (line_chars > 0 && lines < kMaxLines) close_line();
  if (full) {
    glyph_count = glyphs;
    text_length = l;
    max_chars_per_line = max_chars;
    line_count = std::min(lines, kMaxLines);
  }
}

void GameFontSprite::Place() {
  any_highlight = highlight_count = 0;
  if (text == nullptr || layouts == nullptr) return;
  const int32_t column = anchor % 3, row = anchor / 3;
  const float w = block_width, h = block_height;
  block_origin[0] = column == 0 ? 0.0f : (column == 1 ? -w / 2 : -w);
  block_origin[1] = (row == 0 ? 0.0f : (row == 1 ? -h / 2 : -h)) + block_offset[1];
  const float rz = draw_3d != 0 ? 0.0f : rotation[2];
  const float sx = vertical != 0 ? scale[1] : scale[0];
  const float sy = vertical != 0 ? scale[0] : scale[1];
  const float cos_r = std::cos(font_sprite_math::Rad(rotation[2])), sin_r = std::sin(font_sprite_math::Rad(rotation[2]));
  auto to_screen = [&](float x, float y, float* out) {
    out[0] = cos_r * x * sx - sin_r * y * sy + position[0];
    out[1] = sin_r * x * sx + cos_r * y * sy + position[1];
  };
  const GameFontSpriteManager* manager = GameFontSpriteManager::GetInstance();
  float factors[4] = {0.07f, 0.07f, 0.0f, 0.4f};
  if (manager != nullptr) manager->GetVerticalFactors(factors);

  float pen_x = 0.0f, pen_y = block_origin[1];
  int32_t line = 0;
  bool pending = true;
  int32_t g = 0;
  for (int32_t l = 0; l < text_length && g < glyph_count; ++l) {
    const char16_t c = text[l];
    if (IsStop(c)) break;
    if (IsSkipped(c)) continue;
    const int32_t held_line = std::min(line, kMaxLines - 1);
    if (c == u'\n') {
      if (line < kMaxLines - 1) {  // as measurement: after ten lines the text stays on the last
        pen_y += line_sizes[held_line][1] / 2 + line_spacing;
        ++line;
        pending = true;
      }
      continue;
    }
    const float line_w = line_sizes[held_line][0], line_h = line_sizes[held_line][1];
    if (pending) {
      pending = false;
      pen_y += line_h / 2;
      pen_x = line_align == 1 ? (w - line_w) / 2 - w / 2 : (line_align == 2 ? w / 2 - line_w : -w / 2);
      if (column == 0) pen_x += w / 2;
      if (column == 2) pen_x -= w / 2;
      pen_x += block_offset[0];
    }
    FontCharLayout& out = layouts[g];
    int32_t resolved = 0;
    ResolveGlyph(fonts[l], c, &resolved, &out.glyph);
    const float s = char_scales[l];
    const float u = FontFactor(resolved);
    const float advance = float(out.glyph.CellWidth()) * u * s;
    const float metric = HeightMetric(out.glyph) * u * s;
    out.source = l;
    out.c = c;
    out.color_style = color_styles[l];
    out.blend_style = blend_styles[l];
    out.font_factor = u;
    out.font = uint8_t(resolved);
    out.char_scale = s * draw_offsets[l].scale;
    out.alpha = draw_alphas[l];
    out.highlight = uint8_t(draw_highlights[l] | (highlight_all != 0 ? 1 : 0));
    if (out.highlight != 0 && out.alpha > 0) {
      any_highlight = 1;
      ++highlight_count;
    }
    out.rotation = rz;
    out.scale[0] = draw_3d != 0 ? 1.0f : scale[0];
    out.scale[1] = draw_3d != 0 ? 1.0f : scale[1];
    out.vertical_rotated = 0;

    const float jx = pen_x, jy = pen_y;
    float x = pen_x, y = pen_y;
    if (vertical == 0) {
      x += float(out.glyph.left_bearing + out.glyph.width / 2) * u * s;
      y += float(out.glyph.y_offset + out.glyph.height / 2) * u * s - 23.0f * s;
    } else {
      out.vertical_rotated = 1;
      const int32_t char_class = GetFontSpriteCharClass(c);
      if (char_class == 2) {
        out.vertical_rotated = 0;
      } else {
        out.rotation -= 90.0f;
      }
      if (char_class == 1) {
        x += -factors[0] * advance * u * s;
        y += -factors[1] * metric * u * s;
      } else if (char_class == 3) {
        x += -factors[2] * advance * u * s;
        y += -factors[3] * metric * u * s;
      }
      x += 23.0f * s;
    }
    out.cell_pos[0] = jx;
    out.cell_pos[1] = jy - line_h / 2;
    out.cell_size[0] = advance;
    out.cell_size[1] = metric;
    if (draw_3d == 0) {
      if (!(rotation[2] == 0.0f && scale[0] == 1.0f && scale[1] == 1.0f && s == 1.0f)) {
        to_screen(x, y, out.center);
      } else {
        out.center[0] = x + position[0];
        out.center[1] = y + position[1];
      }
    } else {
      out.center[0] = x;
      out.center[1] = y;
    }
    out.center[0] += draw_offsets[l].dx;
    out.center[1] += draw_offsets[l].dy;
    out.rotation += draw_offsets[l].rotation;
    if (out.highlight != 0) {
      if (draw_3d == 0) {
        to_screen(jx + advance / 2, jy, out.box_center);
      } else {
        out.box_center[0] = jx + advance / 2;
        out.box_center[1] = jy;
      }
      out.box_center[0] += draw_offsets[l].dx;
      out.box_center[1] += draw_offsets[l].dy;
      if (out.vertical_rotated != 0) {
        out.box_size[0] = line_spacing + line_h;
        out.box_size[1] = kCell * s;
      } else {
        out.box_size[0] = advance;
        out.box_size[1] = line_spacing + line_h;
      }
    }
    pen_x = jx + (vertical != 0 ? kCell * s : advance);
    pen_y = jy;
    ++g;
  }
}
