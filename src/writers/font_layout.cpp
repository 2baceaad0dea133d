#include "writers/font_layout.h"

#include <cstdio>
#include <memory>

#include "formats/font_block.h"
#include "resource/texture.h"

bool FontFileTaken(const std::vector<uint8_t>& stx, const std::vector<uint8_t>& srdv, std::string* reason) {
  // Set-up applies relocations: on copies.
  std::vector<uint8_t> header = stx, pixels = srdv;
  auto texture = std::make_unique<Kt2Texture>();
  if (header.empty() || pixels.empty() ||
      !texture->Setup(header.data(), header.size(), nullptr, 0, pixels.data(), pixels.size())) {
    *reason = "the game refuses the font texture (damaged, incomplete or without its .srdv)";
    return false;
  }
  uint32_t size = 0;
  const uint8_t* block = texture->GetExtraData(0, &size);
  if (block == nullptr) {
    *reason = "the texture carries no font block";
    return false;
  }
  KtFontBlockView view;
  char text[200] = "";
  if (!KtFontParseBlock(block, size, &view, text, sizeof(text))) {
    *reason = text;
    return false;
  }
  for (uint32_t i = 0; i < view.glyph_count; ++i) {
    const KtFontGlyph g = KtFontReadGlyph(view, i);
    if (uint32_t{g.x} + g.width > texture->GetWidth() || uint32_t{g.y} + g.height > texture->GetHeight()) {
      std::snprintf(text, sizeof(text), "glyph record %u lies outside the glyph texture", i);
      *reason = text;
      return false;
    }
  }
  return true;
}

bool FontUnpackWithLayout(const std::vector<uint8_t>& stx, const std::vector<uint8_t>& srdv,
                          std::vector<SrdLayoutFile>* files, std::string* layout, std::string* error) {
  files->clear();
  std::string reason;
  if (!FontFileTaken(stx, srdv, &reason)) {
    *error = "not a font the game takes: " + reason;
    return false;
  }
  SrdLayoutImages images;
  images.srd = stx;
  images.srdv = srdv;
  images.has_srdv = true;
  SrdLayoutOf(images, "font texture item", files, layout);
  return true;
}

bool FontPackWithLayout(std::string_view layout, const SpanFileReader& read, std::vector<uint8_t>* stx,
                        std::vector<uint8_t>* srdv, std::string* error) {
  SrdLayoutImages images;
  if (!SrdLayoutBuildParts(layout, read, &images, error)) return false;
  std::string reason;
  if (images.has_srdi || !images.has_srdv) {
    *error = "a font's layout has the atlas (\"part srdv\") and nothing else";
    return false;
  }
  if (!FontFileTaken(images.srd, images.srdv, &reason)) {
    *error = "the layout does not make a font the game takes: " + reason;
    return false;
  }
  *stx = std::move(images.srd);
  *srdv = std::move(images.srdv);
  return true;
}
