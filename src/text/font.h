#pragma once
// The engine's four font slots. A font is a texture (the glyph atlas) whose
// texture item carries a font block (formats/font_block.h); a slot keeps the
// texture, the checked view of its block and a constant-time index from code
// points to glyph records. The game registers its fonts into the slots on the
// window thread; every drawing thread reads them without a lock.
#include <cstddef>
#include <cstdint>

#include "formats/font_block.h"
#include "kernel/logical_index.h"

namespace GX {
class FileCap;
}
class Kt2Texture;

constexpr int32_t kKtFontSlotCount = 4;

struct KtFont {
  Kt2Texture* texture = nullptr;
  int32_t owned = 0;  // 1 when the slot made the texture itself from data
  KtFontBlockView block;
  KtLogicalIndex index;  // code point -> glyph record; external arrays (the block's)
  float base_size = 0.0f;
  float ascent = 0.0f;
  // An aligned copy of the bitmap and prefix table when the block's are not
  // 4-byte aligned (the index reads them as u32 arrays); owned, else null.
  uint32_t* index_copy = nullptr;
  // The loaded file capsules whose data the slot's texture was made from
  // (held with one reference each), else null.
  GX::FileCap* header_capsule = nullptr;
  GX::FileCap* pixel_capsule = nullptr;

  bool empty() const { return texture == nullptr; }
  bool has_extras() const { return block.extras != nullptr; }
  // The glyph record index of code point `c` (taken as 16 bits), or -1.
  int32_t FindGlyphIndex(uint32_t c) const;
  // The glyph of `c`; false (and `out` untouched) when the font has none.
  bool FindGlyph(uint32_t c, KtFontGlyph* out) const;
  // The extra record of `c`; false for a block without extras or a missing glyph.
  bool FindExtra(uint32_t c, KtFontExtra* out) const;
  // The first pair of a base anchor and a mark anchor with the same id
  // (through the class table unless the base's class index is 0xFFFF); false
  // when none matches.
  bool FindAnchors(const KtFontExtra& base, const KtFontExtra& mark, int32_t attached, KtFontAnchor* base_anchor,
                   KtFontAnchor* mark_anchor) const;
};

// Slot 0-3, or null.
KtFont* KtTextGetFont(int32_t slot);

// Empties the slot, then registers the texture: the block is the data of the
// texture item's first extra-data entry. A texture without a font block, a
// malformed block or glyph rectangles outside the texture leave the slot
// empty with a log line; false then.
bool KtTextSetFontTexture(int32_t slot, Kt2Texture* texture);
// The same for a texture the slot makes itself from a resource header (".stx")
// and its pixel data (".srdv"); the slot owns it.
bool KtTextSetFontTextureData(int32_t slot, uint8_t* header, size_t header_size, uint8_t* pixels, size_t pixel_size);
// The same with the two data blocks taken from two loaded file capsules; the
// slot holds a reference on each for as long as its texture uses their data.
// Capsules that are not loaded leave the slot empty; false then.
bool KtTextSetFontTextureCaps(int32_t slot, GX::FileCap* header, GX::FileCap* pixels);
// Registers a texture with a font block given apart from its texture item
// (fonts made at run time, test fixtures). The block must outlive the
// registration; the texture stays the caller's.
bool KtTextSetFontBlock(int32_t slot, Kt2Texture* texture, const uint8_t* block, size_t size);
// Empties the slot; a texture it owned goes to the deferred release.
void KtTextReleaseFont(int32_t slot);
int32_t KtTextIsFontEmpty(int32_t slot);
bool KtTextFindGlyph(int32_t slot, uint32_t c, KtFontGlyph* out);

// "Font" module start: empties the four slots and initialises the text states.
void KtFontHardInit();
