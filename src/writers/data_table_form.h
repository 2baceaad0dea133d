#pragma once
// The text form (writers/dat_writer.h) of a parsed table, as q7tool's
// dump prints it and the fuzz target rebuilds it. Header-only: the game's
// table library does not depend on the writers; its users link them.
#include <string>
#include <vector>

#include "tables/data_table.h"
#include "writers/dat_writer.h"
#include "kernel/byte_order.h"

// The text form of a parsed table; false with a reason for a string index
// beyond its pool, which the text form cannot express.
inline bool DataTableToForm(const DataTable& table, DatTableForm* form, std::string* error) {
  form->row_size = table.GetRowSize();
  for (uint32_t c = 0; c < table.GetColumnCount(); ++c) {
    const DataColumn* column = table.GetColumn(c);
    form->columns.push_back({column->name, column->type_name, static_cast<uint32_t>(column->count)});
  }
  for (uint32_t r = 0; r < table.GetRowCount(); ++r) {
    const uint8_t* row = table.GetRow(r);
    std::vector<std::string>& cells = form->rows.emplace_back();
    for (uint32_t c = 0; c < table.GetColumnCount(); ++c) {
      const DataColumn* column = table.GetColumn(c);
      const DataColumnType type = DataColumnTypeFromName(column->type_name);
      const int32_t size = DataColumnElementSize(type);
      for (int32_t e = 0; e < column->count; ++e) {
        const uint8_t* element = row + column->offset + e * size;
        const uint16_t index = ReadLe16(element);
        if (type == kDataTypeLabel || type == kDataTypeRefer || type == kDataTypeAscii) {
          const char* text = table.GetString(index);
          if (text == nullptr) {
            *error = "row " + std::to_string(r + 1) + ", column \"" + column->name + "\": string " +
                     std::to_string(index) + " is beyond the 8-bit pool";
            return false;
          }
          cells.push_back(DatEscapeString(text));
        } else if (type == kDataTypeUtf16) {
          const char16_t* text = table.GetWideString(index);
          if (text == nullptr) {
            *error = "row " + std::to_string(r + 1) + ", column \"" + column->name + "\": string " +
                     std::to_string(index) + " is beyond the UTF-16 pool";
            return false;
          }
          cells.push_back(DatEscapeWideString(text));
        } else {
          cells.push_back(DatFormatNumber(column->type_name, element));
        }
      }
    }
  }
  return true;
}
