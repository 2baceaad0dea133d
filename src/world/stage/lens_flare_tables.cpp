#include "world/stage/lens_flare_tables.h"

#include <cmath>
#include <cstring>

namespace {

bool IsNumber(DataColumnType type) { return type >= kDataTypeS8 && type <= kDataTypeF64; }
bool IsText(DataColumnType type) {
  return type == kDataTypeLabel || type == kDataTypeRefer || type == kDataTypeAscii;
}

double ReadNumber(DataColumnType type, const uint8_t* p) {
  switch (type) {
    case kDataTypeS8: return static_cast<int8_t>(p[0]);
    case kDataTypeU8: return p[0];
    case kDataTypeS16: { int16_t v; std::memcpy(&v, p, 2); return v; }
    case kDataTypeU16: { uint16_t v; std::memcpy(&v, p, 2); return v; }
    case kDataTypeS32: { int32_t v; std::memcpy(&v, p, 4); return v; }
    case kDataTypeU32: { uint32_t v; std::memcpy(&v, p, 4); return v; }
    case kDataTypeF32: { float v; std::memcpy(&v, p, 4); return v; }
    case kDataTypeF64: { double v; std::memcpy(&v, p, 8); return v; }
    default: return 0.0;
  }
}

// A float cell read as an int saturates (NaN: 0) rather than overflowing.
int32_t ToInt(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// The column types wanted, in order: 'n' a number, 't' a text.
bool CheckColumns(const DataTable& table, const char* kinds, const char* what, std::string* error) {
  const uint32_t want = static_cast<uint32_t>(std::strlen(kinds));
  if (table.GetColumnCount() < want) {
    *error = std::string(what) + ": " + std::to_string(table.GetColumnCount()) + " columns, " +
             std::to_string(want) + " needed";
    return false;
  }
  for (uint32_t c = 0; c < want; ++c) {
    const DataColumn* column = table.GetColumn(c);
    const DataColumnType type = DataColumnTypeFromName(column->type_name);
    const bool ok = kinds[c] == 'n' ? IsNumber(type) : IsText(type);
    if (!ok || column->count < 1) {
      *error = std::string(what) + ": column " + std::to_string(c) + " \"" + column->name + "\" is not " +
               (kinds[c] == 'n' ? "a number" : "a text");
      return false;
    }
  }
  return true;
}

double Cell(const DataTable& table, const uint8_t* row, uint32_t c) {
  const DataColumn* column = table.GetColumn(c);
  return ReadNumber(DataColumnTypeFromName(column->type_name), row + column->offset);
}

bool Parse(DataTable* table, const uint8_t* bytes, size_t size, const char* what, std::string* error) {
  if (bytes == nullptr || size == 0) {
    *error = std::string(what) + ": missing";
    return false;
  }
  const char* reason = nullptr;
  if (!table->Parse(bytes, size, &reason)) {
    *error = std::string(what) + ": " + (reason != nullptr ? reason : "damaged");
    return false;
  }
  return true;
}

}  // namespace

bool LensFlarePartsDataTable::BuildRecords(std::vector<LensFlarePart>* out, std::string* error) const {
  out->clear();
  if (!CheckColumns(*this, "nnnnt", "parts.dat", error)) return false;
  const DataColumn* flag = GetColumn(4);
  for (uint32_t r = 0; r < GetRowCount(); ++r) {
    const uint8_t* row = GetRow(r);
    LensFlarePart part;
    part.texture = ToInt(Cell(*this, row, 0));
    part.alpha = ToInt(Cell(*this, row, 1));
    part.scale = static_cast<float>(Cell(*this, row, 2));
    part.distance = static_cast<float>(Cell(*this, row, 3));
    uint16_t index = 0;
    std::memcpy(&index, row + flag->offset, 2);
    const char* text = GetString(index);
    part.rotate = text != nullptr && std::strcmp(text, "○") == 0 ? 1 : 0;
    out->push_back(part);
  }
  return true;
}

bool LensFlareTexturetDataTable::BuildRecords(std::vector<LensFlareTextureRect>* out, std::string* error) const {
  out->clear();
  if (!CheckColumns(*this, "nnnnn", "texture.dat", error)) return false;
  for (uint32_t r = 0; r < GetRowCount(); ++r) {
    const uint8_t* row = GetRow(r);
    LensFlareTextureRect rect;
    rect.no = ToInt(Cell(*this, row, 0));
    // The rectangle is whole pixels, as the table holds them.
    rect.u = static_cast<float>(ToInt(Cell(*this, row, 1)));
    rect.v = static_cast<float>(ToInt(Cell(*this, row, 2)));
    rect.w = static_cast<float>(ToInt(Cell(*this, row, 3)));
    rect.h = static_cast<float>(ToInt(Cell(*this, row, 4)));
    out->push_back(rect);
  }
  return true;
}

bool ReadLensFlareTables(const uint8_t* parts, size_t parts_size, const uint8_t* texture, size_t texture_size,
                         bool skip_bad_parts, LensFlareTables* out, std::string* error,
                         std::vector<std::string>* skipped) {
  out->parts.clear();
  out->textures.clear();
  LensFlarePartsDataTable parts_table;
  LensFlareTexturetDataTable texture_table;
  std::vector<LensFlarePart> all;
  if (!Parse(&parts_table, parts, parts_size, "parts.dat", error) || !parts_table.BuildRecords(&all, error))
    return false;
  if (!Parse(&texture_table, texture, texture_size, "texture.dat", error) ||
      !texture_table.BuildRecords(&out->textures, error))
    return false;
  const int32_t rows = static_cast<int32_t>(out->textures.size());
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].texture >= 0 && all[i].texture < rows) {
      out->parts.push_back(all[i]);
      continue;
    }
    const std::string line = "parts.dat: part " + std::to_string(i) + " names texture row " +
                             std::to_string(all[i].texture) + " of " + std::to_string(rows);
    if (!skip_bad_parts) {
      *error = line;
      out->parts.clear();
      out->textures.clear();
      return false;
    }
    if (skipped != nullptr) skipped->push_back(line);
  }
  return true;
}
