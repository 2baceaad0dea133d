#pragma once
// The text form (writers/dat_writer.h) of a parsed table, as q7tool's
// dump prints it and the fuzz target rebuilds it. Header-only: the game's
// table library does not depend on the writers; its users link them.
#include <string>
#include <vector>

#include "tables/data_table.h"
#include "writers/dat_writer.h"
#include "kernel/byte_order.h"

// Calls visit(column, type, element bytes) for every element of a row, in
// column order; stops at the first false visit and returns false.
template <typename Visit>
bool ForEachDataElement(const DataTable& table, const uint8_t* row, Visit&& visit) {
  for (uint32_t c = 0; c < table.GetColumnCount(); ++c) {
    const DataColumn* column = table.GetColumn(c);
    const DataColumnType type = DataColumnTypeFromName(column->type_name);
    for (int32_t e = 0; e < column->count; ++e) {
      if (!visit(*column, type, row + column->offset + e * DataColumnElementSize(type))) return false;
    }
  }
  return true;
}

// The text form of a parsed table; false with a reason for a string index
// beyond its pool, which the text form cannot express.
inline bool DataTableToForm(const DataTable& table, DatTableForm* form, std::string* error) {
  form->row_size = table.GetRowSize();
  for (uint32_t c = 0; c < table.GetColumnCount(); ++c) {
    const DataColumn* column = table.GetColumn(c);
    form->columns.push_back({column->name, column->type_name, static_cast<uint32_t>(column->count)});
  }
  for (uint32_t r = 0; r < table.GetRowCount(); ++r) {
    std::vector<std::string>& cells = form->rows.emplace_back();
    const auto beyond = [&](const DataColumn& column, uint16_t index, const char* pool) {
      *error = "row " + std::to_string(r + 1) + ", column \"" + column.name + "\": string " + std::to_string(index) +
               " is beyond the " + pool + " pool";
      return false;
    };
    const bool whole = ForEachDataElement(table, table.GetRow(r), [&](const DataColumn& column, DataColumnType type,
                                                                       const uint8_t* element) {
      const uint16_t index = ReadLe16(element);
      if (type == kDataTypeLabel || type == kDataTypeRefer || type == kDataTypeAscii) {
        const char* text = table.GetString(index);
        if (text == nullptr) return beyond(column, index, "8-bit");
        cells.push_back(DatEscapeString(text));
      } else if (type == kDataTypeUtf16) {
        const char16_t* text = table.GetWideString(index);
        if (text == nullptr) return beyond(column, index, "UTF-16");
        cells.push_back(DatEscapeWideString(text));
      } else {
        cells.push_back(DatFormatNumber(column.type_name, element));
      }
      return true;
    });
    if (!whole) return false;
  }
  return true;
}
