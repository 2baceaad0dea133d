#include "text/font.h"

#include <cstring>
#include <new>

#include "kernel/deferred_release.h"
#include "kernel/log.h"
#include "resource/gx_file.h"
#include "resource/gx_file_capsule.h"
#include "resource/texture.h"
#include "text/text_state.h"

namespace {

KtFont g_fonts[kKtFontSlotCount];

void ClearSlot(KtFont* font) {
  font->texture = nullptr;
  font->owned = 0;
  font->block = KtFontBlockView{};
  font->index.Init(0, nullptr, nullptr, 0);
  font->base_size = 0.0f;
  font->ascent = 0.0f;
  font->index_copy = nullptr;
  font->header_capsule = nullptr;
  font->pixel_capsule = nullptr;
}

bool Aligned4(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 3) == 0; }

// Every glyph rectangle must lie inside the atlas: the drawing code turns them
// into texture coordinates without looking again.
bool GlyphsInsideTexture(const KtFontBlockView& view, const Kt2Texture* texture, int32_t slot) {
  const uint32_t width = texture->GetWidth(), height = texture->GetHeight();
  for (uint32_t i = 0; i < view.glyph_count; ++i) {
    const KtFontGlyph g = KtFontReadGlyph(view, i);
    if (uint32_t(g.x) + g.width > width || uint32_t(g.y) + g.height > height) {
      KtLog(KtLogLevel::kWarning,
            "font slot %d: \"%s\": glyph record %u (%u,%u %ux%u) lies outside its %ux%u texture, font refused", slot,
            texture->GetName() ? texture->GetName() : "", i, g.x, g.y, g.width, g.height, width, height);
      return false;
    }
  }
  return true;
}

}  // namespace

int32_t KtFont::FindGlyphIndex(uint32_t c) const {
  c &= 0xFFFF;
  if (c >= block.code_point_count) return -1;
  return index.Lookup(c);
}

bool KtFont::FindGlyph(uint32_t c, KtFontGlyph* out) const {
  const int32_t i = FindGlyphIndex(c);
  if (i < 0) return false;
  if (out) *out = KtFontReadGlyph(block, uint32_t(i));
  return true;
}

bool KtFont::FindExtra(uint32_t c, KtFontExtra* out) const {
  if (block.extras == nullptr) return false;
  const int32_t i = FindGlyphIndex(c);
  if (i < 0) return false;
  if (out) *out = KtFontReadExtra(block, uint32_t(i));
  return true;
}

bool KtFont::FindAnchors(const KtFontExtra& base, const KtFontExtra& mark, int32_t attached,
                         KtFontAnchor* base_anchor, KtFontAnchor* mark_anchor) const {
  if (block.anchors == nullptr) return false;
  uint32_t first = base.first_base_anchor, count = base.base_anchor_count;
  if (base.class_index != kKtFontNoClass) {
    // The parser has checked that the class and both of its pair records exist
    // for every extra record of the block; a record made elsewhere is checked here.
    if (base.class_index >= block.class_count) return false;
    const uint32_t pair = uint32_t(KtFontReadClass(block, base.class_index)) + (attached ? 1u : 0u);
    if (pair >= block.pair_count) return false;
    const KtFontAnchorPair record = KtFontReadAnchorPair(block, pair);
    first = record.first_anchor;
    count = record.count;
  }
  if (uint64_t(first) + count > block.anchor_count ||
      uint64_t(mark.first_mark_anchor) + mark.mark_anchor_count > block.anchor_count) {
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const KtFontAnchor b = KtFontReadAnchor(block, first + i);
    for (uint32_t j = 0; j < mark.mark_anchor_count; ++j) {
      const KtFontAnchor m = KtFontReadAnchor(block, mark.first_mark_anchor + j);
      if (b.id != m.id) continue;
      if (base_anchor) *base_anchor = b;
      if (mark_anchor) *mark_anchor = m;
      return true;
    }
  }
  return false;
}

KtFont* KtTextGetFont(int32_t slot) {
  if (slot < 0 || slot >= kKtFontSlotCount) return nullptr;
  return &g_fonts[slot];
}

bool KtTextSetFontBlock(int32_t slot, Kt2Texture* texture, const uint8_t* block, size_t size) {
  KtFont* font = KtTextGetFont(slot);
  if (font == nullptr) return false;
  KtTextReleaseFont(slot);
  if (texture == nullptr) return false;
  const char* name = texture->GetName() ? texture->GetName() : "";
  KtFontBlockView view;
  char error[160];
  if (!KtFontParseBlock(block, size, &view, error, sizeof(error))) {
    KtLog(KtLogLevel::kWarning, "font slot %d: \"%s\": %s, font refused", slot, name, error);
    return false;
  }
  if (!GlyphsInsideTexture(view, texture, slot)) return false;

  const uint32_t* bits = reinterpret_cast<const uint32_t*>(view.bitmap);
  const uint32_t* ranks = reinterpret_cast<const uint32_t*>(view.prefix);
  uint32_t* copy = nullptr;
  if (view.bitmap_words > 0 && !(Aligned4(view.bitmap) && Aligned4(view.prefix))) {
    copy = new (std::nothrow) uint32_t[size_t{view.bitmap_words} * 2];
    if (copy == nullptr) {
      KtLog(KtLogLevel::kWarning, "font slot %d: \"%s\": no memory for its code-point index, font refused", slot, name);
      return false;
    }
    std::memcpy(copy, view.bitmap, size_t{view.bitmap_words} * 4);
    std::memcpy(copy + view.bitmap_words, view.prefix, size_t{view.bitmap_words} * 4);
    bits = copy;
    ranks = copy + view.bitmap_words;
  }
  font->texture = texture;
  font->owned = 0;
  font->block = view;
  font->index.Init(view.code_point_count, bits, ranks, int32_t(view.glyph_count));
  font->index_copy = copy;
  font->base_size = float(view.base_size);
  font->ascent = float(view.ascent);
  return true;
}

bool KtTextSetFontTexture(int32_t slot, Kt2Texture* texture) {
  if (KtTextGetFont(slot) == nullptr) return false;
  if (texture == nullptr) {
    KtTextReleaseFont(slot);
    return false;
  }
  uint32_t size = 0;
  const uint8_t* block = texture->GetExtraData(0, &size);
  if (block == nullptr) {
    KtTextReleaseFont(slot);
    KtLog(KtLogLevel::kWarning, "font slot %d: \"%s\": the texture carries no font block, font refused", slot,
          texture->GetName() ? texture->GetName() : "");
    return false;
  }
  return KtTextSetFontBlock(slot, texture, block, size);
}

bool KtTextSetFontTextureData(int32_t slot, uint8_t* header, size_t header_size, uint8_t* pixels,
                              size_t pixel_size) {
  if (KtTextGetFont(slot) == nullptr) return false;
  KtTextReleaseFont(slot);
  auto* texture = new (std::nothrow) Kt2Texture();
  if (texture == nullptr) return false;
  if (!texture->Setup(header, header_size, nullptr, 0, pixels, pixel_size)) {
    KtLog(KtLogLevel::kWarning, "font slot %d: the font texture's data is malformed, font refused", slot);
    KtDeferredDelete(texture);
    return false;
  }
  if (!KtTextSetFontTexture(slot, texture)) {
    KtDeferredDelete(texture);
    return false;
  }
  g_fonts[slot].owned = 1;
  return true;
}

bool KtTextSetFontTextureCaps(int32_t slot, GX::FileCap* header, GX::FileCap* pixels) {
  if (KtTextGetFont(slot) == nullptr) return false;
  const auto loaded = [](const GX::FileCap* capsule) {
    return capsule != nullptr && capsule->IsLoaded() && capsule->GetFile() != nullptr &&
           capsule->GetFile()->GetData() != nullptr && capsule->GetFile()->GetDataSize() > 0;
  };
  if (!loaded(header) || !loaded(pixels)) {
    KtTextReleaseFont(slot);
    KtLog(KtLogLevel::kWarning, "font slot %d: the font's files are not loaded, font refused", slot);
    return false;
  }
  GX::GxFile* header_file = header->GetFile();
  GX::GxFile* pixel_file = pixels->GetFile();
  if (!KtTextSetFontTextureData(slot, static_cast<uint8_t*>(header_file->GetData()),
                                static_cast<size_t>(header_file->GetDataSize()),
                                static_cast<uint8_t*>(pixel_file->GetData()),
                                static_cast<size_t>(pixel_file->GetDataSize())))
    return false;
  header->AddRef();
  pixels->AddRef();
  g_fonts[slot].header_capsule = header;
  g_fonts[slot].pixel_capsule = pixels;
  return true;
}

void KtTextReleaseFont(int32_t slot) {
  KtFont* font = KtTextGetFont(slot);
  if (font == nullptr) return;
  // Draws recorded this frame may still read the texture and the index.
  if (font->owned && font->texture != nullptr) KtDeferredDelete(font->texture);
  if (font->index_copy != nullptr) {
    KtDeferredDestroy(font->index_copy, [](void* p) { delete[] static_cast<uint32_t*>(p); });
  }
  // The capsules hold the data the texture and the block point into.
  for (GX::FileCap* capsule : {font->header_capsule, font->pixel_capsule}) {
    if (capsule != nullptr) KtDeferredDestroy(capsule, [](void* p) { static_cast<GX::FileCap*>(p)->Release(); });
  }
  ClearSlot(font);
}

int32_t KtTextIsFontEmpty(int32_t slot) {
  const KtFont* font = KtTextGetFont(slot);
  return font == nullptr || font->empty() ? 1 : 0;
}

bool KtTextFindGlyph(int32_t slot, uint32_t c, KtFontGlyph* out) {
  const KtFont* font = KtTextGetFont(slot);
  return font != nullptr && !font->empty() && font->FindGlyph(c, out);
}

void KtFontHardInit() {
  for (int32_t slot = 0; slot < kKtFontSlotCount; ++slot) KtTextReleaseFont(slot);
  KtTextInitStates();
}
