#pragma once
// Letters drawn with FreeType onto a canvas (make_pad_texture, make_name_pictures).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "sdf_canvas.h"

namespace sdf {

class Letters {
 public:
  bool Open(const std::vector<uint8_t>& font) {
    font_ = font;
    return FT_Init_FreeType(&library_) == 0 &&
           FT_New_Memory_Face(library_, font_.data(), FT_Long(font_.size()), 0, &face_) == 0;
  }
  ~Letters() {
    if (face_ != nullptr) FT_Done_Face(face_);
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }
  // ASCII text centred on (cx, cy), `size` pixels per em.
  void Draw(Canvas* canvas, const std::string& text, float cx, float cy, int size, Color c) {
    FT_Set_Pixel_Sizes(face_, 0, FT_UInt(size));
    int width = 0;
    for (char ch : text) {
      if (FT_Load_Char(face_, FT_ULong(uint8_t(ch)), FT_LOAD_DEFAULT) == 0) width += int(face_->glyph->advance.x >> 6);
    }
    const int ascent = int(face_->size->metrics.ascender >> 6), descent = int(-face_->size->metrics.descender >> 6);
    int pen = int(std::lround(cx - width / 2.0f));
    const int baseline = int(std::lround(cy + (ascent - descent) / 2.0f - 1));
    for (char ch : text) {
      if (FT_Load_Char(face_, FT_ULong(uint8_t(ch)), FT_LOAD_RENDER) != 0) continue;
      const FT_GlyphSlot g = face_->glyph;
      for (unsigned row = 0; row < g->bitmap.rows; ++row) {
        for (unsigned col = 0; col < g->bitmap.width; ++col) {
          const uint8_t v = g->bitmap.buffer[row * unsigned(g->bitmap.pitch) + col];
          canvas->Blend(pen + g->bitmap_left + int(col), baseline - g->bitmap_top + int(row), c, v / 255.0f);
        }
      }
      pen += int(g->advance.x >> 6);
    }
  }

 private:
  std::vector<uint8_t> font_;
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

}  // namespace sdf
