#pragma once
// The two tables of a flare package: "parts.dat" (the chain of sprites laid
// from the light through the screen centre) and "texture.dat" (pixel
// rectangles in the parts texture). Both are read by column position, so the
// columns' names do not matter, only their order and that they are numbers
// (the rotate flag: a text, "○" for on).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tables/data_table.h"

struct LensFlarePart {
  int32_t texture = 0;  // the row of texture.dat it shows (its position, not a search)
  int32_t alpha = 0;    // 0..255
  float scale = 0.0f;   // percent
  float distance = 0.0f;
  int32_t rotate = 0;
};

struct LensFlareTextureRect {
  int32_t no = 0;  // the row's own "No.", kept and never searched by
  float u = 0.0f;
  float v = 0.0f;
  float w = 0.0f;
  float h = 0.0f;
};

// "parts.dat": "No.", "α", "拡大率", "距離", "回転フラグ".
class LensFlarePartsDataTable : public DataTable {
 public:
  static constexpr uint32_t kColumns = 5;
  // One record per row in row order; false with a one-line reason when the
  // table has fewer columns or one of them is not of its kind.
  bool BuildRecords(std::vector<LensFlarePart>* out, std::string* error) const;
};

// "texture.dat": "No.", "u", "v", "w", "h".
class LensFlareTexturetDataTable : public DataTable {
 public:
  static constexpr uint32_t kColumns = 5;
  bool BuildRecords(std::vector<LensFlareTextureRect>* out, std::string* error) const;
};

// Both tables parsed from their bytes into records (the images need not stay:
// the records are copies). A part naming a texture row past the table is an
// error here; `skip_bad_parts` drops such parts instead, each named in
// `*skipped` (the game goes on without them).
struct LensFlareTables {
  std::vector<LensFlarePart> parts;
  std::vector<LensFlareTextureRect> textures;
};
bool ReadLensFlareTables(const uint8_t* parts, size_t parts_size, const uint8_t* texture, size_t texture_size,
                         bool skip_bad_parts, LensFlareTables* out, std::string* error,
                         std::vector<std::string>* skipped = nullptr);
