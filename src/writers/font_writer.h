#pragma once
// Writes the game's font files from a TrueType/OpenType font (rasterised with
// FreeType): "<name>.stx", a resource container with one texture item whose
// "$RSI" carries the font block as data-location entry 0 (inside the "$RSI"
// data) and the atlas level as entry 1, and "<name>.srdv", the atlas pixels.
// For q7tool and the sample game's data build.
//
// The font block is the one formats/font_block.h reads, version 6: glyph records
// in code-point order, the code-point bitmap with its prefix table, and the
// extension tables (extra records, anchors, class table, anchor pairs), each
// table 4-byte aligned and in that order, so that each table's size is the
// distance to the next one (the last one ends the block).
//
// Metrics, all in texels of the atlas: a line is `size` texels high (the
// font's ascender to descender scaled to it); a glyph's y offset is measured
// from the top of the line, its bearings from its pen position.
//
// Anchors (for combining marks), from each glyph's rendered coverage:
// - id 1 "above": a base glyph's is at the horizontal centre of its ink, on
//   its top row; a mark drawn above (its ink mostly above the baseline) has
//   its mark anchor 1 at its ink centre, one gap below its bottom row, and a
//   base anchor 1 on its top row (a second mark stacks on it).
// - id 2 "below": a base glyph's at the centre of its ink on its bottom row;
//   a mark below the baseline has mark anchor 2 one gap above its top row and
//   base anchor 2 on its bottom row.
// - Anchor x is relative to the pen position, y upwards from the baseline.
// - A two-letter ligature (lam-alef and the other pair ligatures) gets a
//   class: its class-table entries c and c + 1 hold pair records p and p + 1,
//   the anchors of its first letter's part (the right half: Arabic runs right
//   to left) for marks attached to the first letter, those of its second
//   letter's part (the left half) for marks that followed the absorbed one.
//   Every other glyph has no class and uses its own base anchors.
// The gap is max(1, size / 16) texels.
//
// Shaping forms: for every Arabic letter of the list its isolated, final,
// initial and medial presentation forms are added when the font has them,
// and so are the ligatures of letter pairs (and of mark pairs) whose letters
// are all in the list, so the shaper finds the forms it substitutes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct FontWriterOptions {
  std::string name = "q7_font00";  // the texture item's name
  uint32_t size = 32;              // the line height in texels (the block's base size), 8 to 200
  uint8_t format_code = 8;         // 8 (R8 coverage), 15 (BC1: coverage in every colour channel), 22 (BC4)
  uint8_t padding = 4;             // free texels around each glyph (shader shadows and outlines read them)
};

struct FontImages {
  std::vector<uint8_t> stx;   // the resource container: "$CFH", "$TXR" with its "$RSI", "$CT0"
  std::vector<uint8_t> srdv;  // the atlas level
};

// A font file's bytes.
struct FontFile {
  const uint8_t* data = nullptr;
  size_t size = 0;
};

struct FontWriteReport {
  std::vector<uint32_t> missing;  // characters of the list no font has an outline for (left out)
  std::vector<uint32_t> from_fallback;  // characters drawn from a fallback font
  uint32_t glyph_count = 0;
  uint32_t atlas_width = 0;
  uint32_t atlas_height = 0;
};

// The characters of UTF-8 text, once each and sorted, without controls (below
// U+0020), surrogates and characters above U+FFFF (the block indexes UTF-16
// units). False for text that is not valid UTF-8.
bool FontCollectCharacters(const std::string& utf8, std::vector<uint32_t>* characters);

// The list with the shaping forms described above added (sorted, unique). The
// font decides later which of them exist.
std::vector<uint32_t> FontAddShapingForms(const std::vector<uint32_t>& characters);

// Rasterises `characters` (FontAddShapingForms is applied) from the font file
// in `font` and writes both files. False with a one-line reason for a font
// FreeType cannot read, an option out of range, or a glyph that does not fit
// its record (wider or taller than 255 texels, a bearing, offset or anchor
// outside -128..127, an atlas beyond 4096 texels).
bool FontWrite(const uint8_t* font, size_t fontSize, const std::vector<uint32_t>& characters,
               const FontWriterOptions& options, FontImages* out, FontWriteReport* report, std::string* error);
// The same with fallback fonts: a character the first font lacks is drawn
// from the first of `fallbacks` that has it, scaled so that its line (ascender
// to descender) is `size` texels too, on the first font's baseline. The
// metrics of the block are the first font's. A fallback FreeType cannot read
// or scale is refused as the first font is.
bool FontWrite(const FontFile& font, const std::vector<FontFile>& fallbacks, const std::vector<uint32_t>& characters,
               const FontWriterOptions& options, FontImages* out, FontWriteReport* report, std::string* error);
