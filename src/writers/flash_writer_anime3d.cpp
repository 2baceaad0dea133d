// "data_3d.dat", the 3D animation table of a flash package, through the data
// table writer and the game's own table parser.
#include <cstdio>
#include <cstring>

#include "tables/data_table.h"
#include "writers/dat_writer.h"
#include "writers/flash_writer.h"
#include "kernel/byte_order.h"

namespace {

struct Column {
  const char* name;
  const char* type;
};
constexpr Column kColumns[] = {{"Frame", "s32"}, {"PosX", "f32"},   {"PosY", "f32"},   {"PosZ", "f32"},
                               {"RotX", "f32"},  {"RotY", "f32"},   {"RotZ", "f32"},   {"ScaleX", "f32"},
                               {"ScaleY", "f32"}, {"Param", "s32"}, {"Label", "LABEL"}, {"Next Label", "REFER"}};
constexpr size_t kColumnCount = sizeof(kColumns) / sizeof(kColumns[0]);

std::string FloatCell(float value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.9g", double(value));
  return text;
}

}  // namespace

bool FlashWriteAnime3D(const std::vector<FlashAnime3DKey>& keys, std::vector<uint8_t>* out, std::string* error) {
  DatTableForm form;
  for (const Column& column : kColumns) form.columns.push_back({column.name, column.type, 1});
  for (const FlashAnime3DKey& key : keys) {
    std::vector<std::string>& cells = form.rows.emplace_back();
    cells.push_back(std::to_string(key.frame));
    for (float v : key.position) cells.push_back(FloatCell(v));
    for (float v : key.rotation) cells.push_back(FloatCell(v));
    for (float v : key.scale) cells.push_back(FloatCell(v));
    cells.push_back(std::to_string(key.param));
    cells.push_back(DatEscapeString(key.label));
    cells.push_back(DatEscapeString(key.next_label));
  }
  return DatWrite(form, out, error);
}

bool FlashReadAnime3D(const uint8_t* image, size_t size, std::vector<FlashAnime3DKey>* out, std::string* error) {
  DataTable table;
  const char* reason = nullptr;
  if (!table.Parse(image, size, &reason)) {
    *error = std::string("not a readable data table: ") + (reason != nullptr ? reason : "refused");
    return false;
  }
  if (table.GetColumnCount() != kColumnCount) {
    *error = "a 3D animation table has 12 columns, not " + std::to_string(table.GetColumnCount());
    return false;
  }
  int32_t offsets[kColumnCount];
  int32_t end = 0;
  for (size_t c = 0; c < kColumnCount; ++c) {
    const DataColumn* column = table.GetColumn(uint32_t(c));
    if (std::strcmp(column->name, kColumns[c].name) != 0 || std::strcmp(column->type_name, kColumns[c].type) != 0 ||
        column->count != 1) {
      *error = "column " + std::to_string(c + 1) + " is \"" + column->name + ":" + column->type_name + "\", not \"" +
               kColumns[c].name + ":" + kColumns[c].type + "\"";
      return false;
    }
    offsets[c] = column->offset;
    end = column->offset + DataColumnElementSize(DataColumnTypeFromName(column->type_name));
  }
  if (table.GetRowSize() != uint32_t(end)) {
    *error = "rows of " + std::to_string(table.GetRowSize()) + " bytes, not " + std::to_string(end);
    return false;
  }
  std::vector<FlashAnime3DKey> keys;
  for (uint32_t r = 0; r < table.GetRowCount(); ++r) {
    const uint8_t* row = table.GetRow(r);
    FlashAnime3DKey key;
    key.frame = int32_t(ReadLe32(row + offsets[0]));
    for (int i = 0; i < 3; ++i) key.position[i] = ReadLeF32(row + offsets[1 + i]);
    for (int i = 0; i < 3; ++i) key.rotation[i] = ReadLeF32(row + offsets[4 + i]);
    for (int i = 0; i < 2; ++i) key.scale[i] = ReadLeF32(row + offsets[7 + i]);
    key.param = int32_t(ReadLe32(row + offsets[9]));
    const char* label = table.GetString(uint16_t(row[offsets[10]] | (row[offsets[10] + 1] << 8)));
    const char* next = table.GetString(uint16_t(row[offsets[11]] | (row[offsets[11] + 1] << 8)));
    if (label == nullptr || next == nullptr) {
      *error = "row " + std::to_string(r + 1) + ": a label beyond the string pool";
      return false;
    }
    key.label = label;
    key.next_label = next;
    keys.push_back(std::move(key));
  }
  *out = std::move(keys);
  return true;
}
