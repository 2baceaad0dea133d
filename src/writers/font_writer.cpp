#include "writers/font_writer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "formats/font_block.h"
#include "kernel/text_shaping_tables.h"
#include "writers/bc_encoder.h"
#include "writers/srd_texture_writer.h"
#include "writers/srd_writer.h"
#include "writers/stx_writer.h"

namespace {

constexpr uint32_t kMaxAtlasEdge = 4096;  // the records' x and y have 12 bits
constexpr uint8_t kAnchorAbove = 1;
constexpr uint8_t kAnchorBelow = 2;

// Combining marks (general category Mn/Me) of the scripts the game prints,
// and the mark ligatures, which attach like marks.
bool IsMark(uint32_t c) {
  static const uint32_t kRanges[][2] = {
      {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2}, {0x05C4, 0x05C5},
      {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670}, {0x06D6, 0x06DC}, {0x06DF, 0x06E4},
      {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x20D0, 0x20F0}, {0x302A, 0x302F},
      {0x3099, 0x309A}, {0xFC5E, 0xFC63}, {0xFE20, 0xFE2F}};
  for (const auto& range : kRanges) {
    if (c >= range[0] && c <= range[1]) return true;
  }
  return false;
}

struct Anchor {
  uint8_t id;
  int32_t x, y;
};

struct Glyph {
  uint32_t code = 0;
  uint32_t width = 0, height = 0;
  int32_t left = 0, right = 0, y_offset = 0;
  std::vector<uint8_t> coverage;  // width x height
  uint32_t x = 0, y = 0;          // in the atlas
  std::vector<Anchor> base, mark;
  bool ligature = false;
  std::vector<Anchor> parts[2];  // a ligature's anchors per letter
};

// The ink of a glyph's coverage within columns [from, to): false when empty.
struct Ink {
  uint32_t top = 0, bottom = 0, left = 0, right = 0;  // rows and columns, bottom/right exclusive
};
bool FindInk(const Glyph& g, uint32_t from, uint32_t to, Ink* ink) {
  constexpr uint8_t kThreshold = 64;  // faint antialiasing does not count as ink
  bool any = false;
  for (uint32_t row = 0; row < g.height; ++row) {
    for (uint32_t col = from; col < to; ++col) {
      if (g.coverage[size_t{row} * g.width + col] < kThreshold) continue;
      if (!any) *ink = {row, row + 1, col, col + 1};
      any = true;
      ink->top = std::min(ink->top, row), ink->bottom = std::max(ink->bottom, row + 1);
      ink->left = std::min(ink->left, col), ink->right = std::max(ink->right, col + 1);
    }
  }
  return any;
}

// Anchors in pen coordinates: x from the pen position, y upwards from the baseline.
void PlaceAnchors(Glyph* g, int32_t ascent, int32_t gap) {
  const int32_t baseline_row = ascent - g->y_offset;  // coverage rows above it are above the baseline
  const auto ink_x = [&](const Ink& ink) { return g->left + int32_t(ink.left + ink.right) / 2; };
  const auto ink_top = [&](const Ink& ink) { return baseline_row - int32_t(ink.top); };
  const auto ink_bottom = [&](const Ink& ink) { return baseline_row - int32_t(ink.bottom); };
  Ink ink;
  if (!FindInk(*g, 0, g->width, &ink)) return;
  if (IsMark(g->code)) {
    if (ink_top(ink) + ink_bottom(ink) >= 0) {  // mostly above the baseline
      g->mark.push_back({kAnchorAbove, ink_x(ink), ink_bottom(ink) - gap});
      g->base.push_back({kAnchorAbove, ink_x(ink), ink_top(ink)});
    } else {
      g->mark.push_back({kAnchorBelow, ink_x(ink), ink_top(ink) + gap});
      g->base.push_back({kAnchorBelow, ink_x(ink), ink_bottom(ink)});
    }
    return;
  }
  g->base.push_back({kAnchorAbove, ink_x(ink), ink_top(ink)});
  g->base.push_back({kAnchorBelow, ink_x(ink), ink_bottom(ink)});
  if (!g->ligature) return;
  // First letter on the right half, second on the left (right-to-left letters).
  const uint32_t mid = (ink.left + ink.right) / 2;
  const uint32_t spans[2][2] = {{mid, ink.right}, {ink.left, mid}};
  for (int part = 0; part < 2; ++part) {
    Ink half;
    if (spans[part][0] >= spans[part][1] || !FindInk(*g, spans[part][0], spans[part][1], &half)) half = ink;
    g->parts[part] = {{kAnchorAbove, ink_x(half), ink_top(half)}, {kAnchorBelow, ink_x(half), ink_bottom(half)}};
  }
}

bool Fits8(int32_t v) { return v >= -128 && v <= 127; }

uint32_t RoundUp4(uint32_t v) { return (v + 3) & ~3u; }

// Shelf packing of the glyphs' cells (glyph + padding, rounded to whole 4x4
// blocks so block compression never mixes two glyphs) into a width-wide atlas.
// Returns the height used.
uint32_t Pack(std::vector<Glyph*>& order, uint32_t width, uint32_t padding, bool place) {
  uint32_t x = 0, y = 0, shelf = 0;
  for (Glyph* g : order) {
    if (g->width == 0 || g->height == 0) continue;
    const uint32_t w = RoundUp4(g->width + 2 * padding), h = RoundUp4(g->height + 2 * padding);
    if (w > width) return UINT32_MAX;
    if (x + w > width) x = 0, y += shelf, shelf = 0;
    if (place) g->x = x + padding, g->y = y + padding;
    x += w;
    shelf = std::max(shelf, h);
  }
  return y + shelf;
}

uint32_t NextPowerOfTwo(uint32_t v) {
  uint32_t p = 16;
  while (p < v) p *= 2;
  return p;
}

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

std::string Hex(uint32_t c) {
  char text[16];
  std::snprintf(text, sizeof(text), "U+%04X", c);
  return text;
}

// The atlas pixels in the texture format: R8 coverage; BC1 with the coverage
// grey in every colour channel (the shaders read green); BC4 with it in red.
std::vector<uint8_t> EncodeAtlas(const std::vector<uint8_t>& coverage, uint32_t width, uint32_t height,
                                 uint8_t format) {
  if (format == kSrdTextureCodeR8) return coverage;
  if (format == kSrdTextureCodeBc1) {
    std::vector<uint8_t> rgba(coverage.size() * 4);
    for (size_t i = 0; i < coverage.size(); ++i) {
      rgba[i * 4 + 0] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = coverage[i];
      rgba[i * 4 + 3] = 255;
    }
    return EncodeBlockCompressed(BcEncoding::kBc1, rgba.data(), width, height, width * 4);
  }
  // BC4 is BC3's alpha block alone.
  std::vector<uint8_t> out;
  out.reserve(size_t{width} * height / 2);
  uint8_t rgba[64] = {};
  uint8_t block[16];
  for (uint32_t by = 0; by < height; by += 4) {
    for (uint32_t bx = 0; bx < width; bx += 4) {
      for (uint32_t i = 0; i < 16; ++i) rgba[i * 4 + 3] = coverage[size_t{by + i / 4} * width + bx + i % 4];
      EncodeBc3Block(rgba, block);
      out.insert(out.end(), block, block + 8);
    }
  }
  return out;
}

// Little-endian writer of the font block with 4-byte aligned tables.
struct BlockBuilder {
  SrdData data;
  uint32_t Table() {
    data.Align(4);
    return uint32_t(data.size());
  }
};

bool AddAnchors(const std::vector<Anchor>& anchors, SrdData* table, uint32_t* count, uint32_t code,
                std::string* error) {
  for (const Anchor& a : anchors) {
    if (!Fits8(a.x) || !Fits8(a.y)) return Fail(error, Hex(code) + ": an anchor lies outside -128..127 texels");
    table->U8(a.id).U8(uint8_t(int8_t(a.x))).U8(uint8_t(int8_t(a.y))).U8(0);
    ++*count;
  }
  return true;
}

bool BuildBlock(const std::vector<Glyph>& glyphs, const FontWriterOptions& options, uint32_t ascent,
                std::vector<uint8_t>* out, std::string* error) {
  const uint32_t count = uint32_t(glyphs.size());
  const uint32_t n = glyphs.empty() ? 0 : glyphs.back().code + 1;
  const uint32_t words = (n + 31) / 32;
  std::vector<uint32_t> bitmap(words, 0), prefix(words, 0);
  for (const Glyph& g : glyphs) bitmap[g.code / 32] |= 1u << (g.code % 32);
  for (uint32_t w = 1; w < words; ++w) prefix[w] = prefix[w - 1] + uint32_t(__builtin_popcount(bitmap[w - 1]));

  // Extension tables first (their sizes are needed for nothing else).
  SrdData extras, anchors, classes, pairs;
  uint32_t anchor_count = 0, pair_count = 0, class_count = 0;
  for (const Glyph& g : glyphs) {
    const uint32_t first_base = anchor_count;
    if (!AddAnchors(g.base, &anchors, &anchor_count, g.code, error)) return false;
    const uint32_t first_mark = anchor_count;
    if (!AddAnchors(g.mark, &anchors, &anchor_count, g.code, error)) return false;
    uint16_t class_index = kKtFontNoClass;
    if (g.ligature && !g.parts[0].empty()) {
      // Entries c and c + 1 name pairs p and p + 1, so a reader that adds the
      // attachment flag to the entry or to its value finds the same pair.
      class_index = uint16_t(class_count);
      for (int part = 0; part < 2; ++part) {
        pairs.U16(uint16_t(anchor_count)).U8(uint8_t(g.parts[part].size())).U8(0);
        if (!AddAnchors(g.parts[part], &anchors, &anchor_count, g.code, error)) return false;
        classes.U16(uint16_t(pair_count++));
        ++class_count;
      }
    }
    if (anchor_count > 0xFFFF || class_count >= kKtFontNoClass)
      return Fail(error, "more anchors or classes than the records can index");
    extras.U16(uint16_t(first_base)).U16(uint16_t(first_mark)).U16(class_index).U32(0);
    extras.U8(uint8_t(g.base.size())).U8(uint8_t(g.mark.size()));
  }

  BlockBuilder b;
  b.data.Zeros(kKtFontBlockHeaderSize + 4);
  const uint32_t extension = b.Table();
  b.data.Zeros(16);
  const uint32_t glyph_offset = b.Table();
  for (const Glyph& g : glyphs) {
    b.data.U32(g.x | (g.y << 12) | (g.width << 24)).U8(uint8_t(g.height));
    b.data.U8(uint8_t(int8_t(g.left))).U8(uint8_t(int8_t(g.right))).U8(uint8_t(int8_t(g.y_offset)));
  }
  const uint32_t bitmap_offset = b.Table();
  for (uint32_t w : bitmap) b.data.U32(w);
  const uint32_t prefix_offset = b.Table();
  for (uint32_t w : prefix) b.data.U32(w);
  uint32_t tables[4];
  const SrdData* parts[4] = {&extras, &anchors, &classes, &pairs};
  for (int i = 0; i < 4; ++i) {
    tables[i] = b.Table();
    b.data.Bytes(parts[i]->bytes());
  }
  b.data.Align(4);

  SrdData& d = b.data;
  d.PatchU32(0x04, kKtFontBlockExtendedVersion);
  d.PatchU32(0x08, n);
  d.PatchU32(0x10, 0);  // no auxiliary block
  d.PatchU32(0x14, count);
  d.PatchU32(0x18, glyph_offset);
  d.PatchU32(0x1C, bitmap_offset);
  d.PatchU32(0x20, prefix_offset);
  d.PatchU8(0x24, uint8_t(options.size));
  d.PatchU8(0x25, options.padding);
  d.PatchU8(0x26, uint8_t(std::min<uint32_t>(ascent, 255)));
  d.PatchU32(0x28, extension);
  for (int i = 0; i < 4; ++i) d.PatchU32(extension + 4 * uint32_t(i), tables[i]);
  *out = d.Take();
  return true;
}

// FreeType's library and faces (the first font's, then the fallbacks'), released on every path.
struct FreeType {
  FT_Library library = nullptr;
  std::vector<FT_Face> faces;
  ~FreeType() {
    for (FT_Face face : faces) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

// Opens a font and scales it so that ascender to descender is `size` texels.
bool OpenScaled(FreeType* ft, const FontFile& file, uint32_t size, const std::string& which, FT_Face* out,
                std::string* error) {
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(ft->library, file.data, FT_Long(file.size), 0, &face) != 0)
    return Fail(error, which + "not a font FreeType can read");
  ft->faces.push_back(face);
  if (!FT_IS_SCALABLE(face) || face->ascender <= face->descender) return Fail(error, which + "not a scalable font");
  const double line_units = double(face->ascender) - double(face->descender);
  const double em = size * double(face->units_per_EM) / line_units;
  if (FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(em * 64)), 72, 72) != 0)
    return Fail(error, which + "FreeType cannot scale the font to this size");
  *out = face;
  return true;
}

bool Rasterise(FT_Face face, uint32_t code, int32_t ascent, Glyph* g, std::string* error) {
  const FT_UInt index = FT_Get_Char_Index(face, code);
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0)
    return Fail(error, Hex(code) + ": FreeType cannot render the glyph");
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.width > 0 && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
    return Fail(error, Hex(code) + ": the glyph did not render as grey levels");
  if (bitmap.width > 255 || bitmap.rows > 255)
    return Fail(error, Hex(code) + ": the glyph is " + std::to_string(bitmap.width) + "x" +
                           std::to_string(bitmap.rows) + " texels, records hold at most 255 (use a smaller --size)");
  g->code = code;
  g->width = bitmap.width;
  g->height = bitmap.rows;
  g->coverage.resize(size_t{g->width} * g->height);
  for (uint32_t row = 0; row < g->height; ++row) {
    const uint8_t* src = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
    std::memcpy(&g->coverage[size_t{row} * g->width], src, g->width);
  }
  const int32_t advance = int32_t((slot->advance.x + 32) >> 6);
  g->left = slot->bitmap_left;
  g->right = advance - g->left - int32_t(g->width);
  g->y_offset = ascent - slot->bitmap_top;
  if (!Fits8(g->left) || !Fits8(g->right) || !Fits8(g->y_offset))
    return Fail(error, Hex(code) + ": a bearing or the y offset lies outside -128..127 texels");
  return true;
}

}  // namespace

bool FontCollectCharacters(const std::string& utf8, std::vector<uint32_t>* characters) {
  std::u16string units;
  if (!StxUtf8ToUtf16(utf8, &units)) return false;
  std::set<uint32_t> set(characters->begin(), characters->end());
  for (char16_t unit : units) {
    if (unit < 0x20 || (unit >= 0xD800 && unit <= 0xDFFF) || unit == 0xFEFF) continue;
    set.insert(unit);
  }
  characters->assign(set.begin(), set.end());
  return true;
}

std::vector<uint32_t> FontAddShapingForms(const std::vector<uint32_t>& characters) {
  std::set<uint32_t> set(characters.begin(), characters.end());
  for (uint32_t letter = 0x0600; letter <= 0x06FF; ++letter) {
    if (!set.count(letter)) continue;
    for (uint16_t form : kKtArabicForms[letter - 0x0600])
      if (form != 0) set.insert(form);
  }
  for (const auto& row : kKtArabicPairLigatures) {
    if (!set.count(row[0]) || !set.count(row[1])) continue;
    for (int i = 2; i < 6; ++i)
      if (row[i] != 0) set.insert(row[i]);
  }
  for (const auto& row : kKtArabicMarkLigatures) {
    if (set.count(row[0]) && set.count(row[1])) set.insert(row[2]);
  }
  return {set.begin(), set.end()};
}

bool FontWrite(const uint8_t* font, size_t fontSize, const std::vector<uint32_t>& characters,
               const FontWriterOptions& options, FontImages* out, FontWriteReport* report, std::string* error) {
  return FontWrite(FontFile{font, fontSize}, {}, characters, options, out, report, error);
}

bool FontWrite(const FontFile& font, const std::vector<FontFile>& fallbacks, const std::vector<uint32_t>& characters,
               const FontWriterOptions& options, FontImages* out, FontWriteReport* report, std::string* error) {
  if (options.size < 8 || options.size > 200) return Fail(error, "the size must lie between 8 and 200 texels");
  if (options.format_code != kSrdTextureCodeR8 && options.format_code != kSrdTextureCodeBc1 &&
      options.format_code != kSrdTextureCodeBc4)
    return Fail(error, "the glyph format must be R8 (8), BC1 (15) or BC4 (22)");
  if (options.padding > 64) return Fail(error, "the padding must not exceed 64 texels");
  FontWriteReport local;
  if (report == nullptr) report = &local;
  *report = {};

  FreeType ft;
  if (FT_Init_FreeType(&ft.library) != 0) return Fail(error, "FreeType could not start");
  FT_Face face = nullptr;
  if (!OpenScaled(&ft, font, options.size, "", &face, error)) return false;
  std::vector<FT_Face> fallback_faces;
  for (size_t i = 0; i < fallbacks.size(); ++i) {
    FT_Face fallback = nullptr;
    if (!OpenScaled(&ft, fallbacks[i], options.size, "fallback font " + std::to_string(i + 1) + ": ", &fallback,
                    error))
      return false;
    fallback_faces.push_back(fallback);
  }
  const double line_units = double(face->ascender) - double(face->descender);
  const int32_t ascent = int32_t(std::lround(options.size * double(face->ascender) / line_units));
  const int32_t gap = std::max<int32_t>(1, int32_t(options.size / 16));

  std::set<uint32_t> ligatures;
  for (const auto& row : kKtArabicPairLigatures) ligatures.insert(row + 2, row + 6);
  ligatures.erase(0);

  std::vector<Glyph> glyphs;
  for (uint32_t code : FontAddShapingForms(characters)) {
    if (code > 0xFFFF) continue;
    FT_Face from = FT_Get_Char_Index(face, code) != 0 ? face : nullptr;
    for (size_t i = 0; from == nullptr && i < fallback_faces.size(); ++i)
      if (FT_Get_Char_Index(fallback_faces[i], code) != 0) from = fallback_faces[i];
    const bool listed = std::binary_search(characters.begin(), characters.end(), code);
    if (from == nullptr) {
      // Forms the fonts lack are simply not offered; listed characters are reported.
      if (listed) report->missing.push_back(code);
      continue;
    }
    if (from != face && listed) report->from_fallback.push_back(code);
    Glyph g;
    if (!Rasterise(from, code, ascent, &g, error)) return false;
    g.ligature = ligatures.count(code) != 0;
    PlaceAnchors(&g, ascent, gap);
    glyphs.push_back(std::move(g));
  }

  // The smallest power-of-two atlas (then the squarer one) that holds every cell.
  std::vector<Glyph*> order;
  for (Glyph& g : glyphs) order.push_back(&g);
  std::stable_sort(order.begin(), order.end(), [](const Glyph* a, const Glyph* b) { return a->height > b->height; });
  uint32_t best_w = 0, best_h = 0;
  for (uint32_t w = 16; w <= kMaxAtlasEdge; w *= 2) {
    const uint32_t used = Pack(order, w, options.padding, false);
    if (used == UINT32_MAX) continue;
    const uint32_t h = NextPowerOfTwo(std::max<uint32_t>(used, 1));
    if (h > kMaxAtlasEdge) continue;
    const uint64_t area = uint64_t{w} * h, best = uint64_t{best_w} * best_h;
    if (best_w == 0 || area < best || (area == best && std::max(w, h) < std::max(best_w, best_h))) {
      best_w = w, best_h = h;
    }
  }
  if (best_w == 0) return Fail(error, "the glyphs do not fit a 4096x4096 atlas (use a smaller --size)");
  Pack(order, best_w, options.padding, true);

  std::vector<uint8_t> coverage(size_t{best_w} * best_h, 0);
  for (const Glyph& g : glyphs) {
    for (uint32_t row = 0; row < g.height; ++row)
      std::memcpy(&coverage[size_t{g.y + row} * best_w + g.x], &g.coverage[size_t{row} * g.width], g.width);
  }

  std::vector<uint8_t> block;
  if (!BuildBlock(glyphs, options, uint32_t(std::max(ascent, 0)), &block, error)) return false;

  SrdTexture texture;
  texture.name = options.name;
  texture.format_code = options.format_code;
  texture.width = uint16_t(best_w);
  texture.height = uint16_t(best_h);
  texture.mip_count = 1;
  texture.first_location = 1;
  texture.extra_data.push_back(std::move(block));
  texture.levels.push_back(EncodeAtlas(coverage, best_w, best_h, options.format_code));
  SrdWriterOptions writer_options;
  writer_options.header_block = false;
  SrdWriter writer(writer_options);
  SrdImages images;
  if (!AddSrdTexture(&writer, texture, error) || !writer.Finish(&images, error)) return false;
  out->stx = std::move(images.srd);
  out->srdv = std::move(images.srdv);
  report->glyph_count = uint32_t(glyphs.size());
  report->atlas_width = best_w;
  report->atlas_height = best_h;
  return true;
}
