#include "writers/font_layout.h"

#include <cstdio>
#include <memory>


bool ReadFontFile(const std::vector<uint8_t>& stx, const std::vector<uint8_t>& srdv, FontFileRead* out,
                  std::string* reason) {
  // The texture as the font manager sets it up, from copies (set-up applies relocations).
  out->header = stx;
  out->pixels = srdv;
  out->texture = std::make_unique<Kt2Texture>();
  if (out->header.empty() || out->pixels.empty() ||
      !out->texture->Setup(out->header.data(), out->header.size(), nullptr, 0, out->pixels.data(),
                           out->pixels.size())) {
    *reason = "the game refuses the font texture (damaged, incomplete or without its .srdv)";
    return false;
  }
  // The font block: the texture's first extra data entry, read by the text layer's parser.
  const uint8_t* block = out->texture->GetExtraData(0, &out->block_size);
  if (block == nullptr) {
    *reason = "the texture carries no font block (no data-location entry before its levels)";
    return false;
  }
  char text[200] = "";
  if (!KtFontParseBlock(block, out->block_size, &out->view, text, sizeof(text))) {
    *reason = text;
    return false;
  }
  // As the font slots check it: every glyph rectangle inside the atlas.
  const uint32_t width = out->texture->GetWidth(), height = out->texture->GetHeight();
  for (uint32_t i = 0; i < out->view.glyph_count; ++i) {
    const KtFontGlyph g = KtFontReadGlyph(out->view, i);
    if (uint32_t{g.x} + g.width > width || uint32_t{g.y} + g.height > height) {
      std::snprintf(text, sizeof(text), "glyph record %u (%u,%u %ux%u) lies outside the %ux%u glyph texture", i, g.x,
                    g.y, g.width, g.height, width, height);
      *reason = text;
      return false;
    }
  }
  return true;
}

bool FontFileTaken(const std::vector<uint8_t>& stx, const std::vector<uint8_t>& srdv, std::string* reason) {
  FontFileRead font;
  return ReadFontFile(stx, srdv, &font, reason);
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
