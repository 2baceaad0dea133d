#pragma once
// The layout of a font file (".stx", the texture item, with its atlas
// ".srdv") as the resource containers' layout (writers/srd_layout.h): the
// item's blocks as they lie (a font block the "$RSI" holds among them), and
// in the atlas each located span (the texture's levels, a font block kept
// there) from its file "srdv/NAME.N.bin", so that packing them again gives
// the same two files, whoever wrote them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/font_block.h"
#include "resource/texture.h"
#include "writers/srd_layout.h"

// A font file (".stx") with its atlas (".srdv"), read as the font manager and
// the font slots read them: the texture set up from both, its first extra
// data entry parsed as the font block, every glyph rectangle inside the
// texture. The view points into `texture`'s copies of the files.
struct FontFileRead {
  std::vector<uint8_t> header, pixels;
  std::unique_ptr<Kt2Texture> texture;
  KtFontBlockView view;
  uint32_t block_size = 0;
};
bool ReadFontFile(const std::vector<uint8_t>& stx, const std::vector<uint8_t>& srdv, FontFileRead* out,
                  std::string* reason);

// Whether the game takes the font (ReadFontFile, the result dropped). False with the reason.
bool FontFileTaken(const std::vector<uint8_t>& stx, const std::vector<uint8_t>& srdv, std::string* reason);

// The font's located data and layout; false with a one-line reason when the game refuses the font.
bool FontUnpackWithLayout(const std::vector<uint8_t>& stx, const std::vector<uint8_t>& srdv,
                          std::vector<SrdLayoutFile>* files, std::string* layout, std::string* error);

// The two files a layout tells. False with "line N: ..." for a fault in the
// layout, or a reason when the result is no font the game takes.
bool FontPackWithLayout(std::string_view layout, const SpanFileReader& read, std::vector<uint8_t>* stx,
                        std::vector<uint8_t>* srdv, std::string* error);
