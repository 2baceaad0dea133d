#include "writers/dat_layout.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "kernel/byte_order.h"
#include "tables/data_table.h"
#include "writers/dat_writer.h"
#include "writers/data_table_form.h"

namespace {

bool BuildsBack(const std::string& text, const uint8_t* image, size_t size) {
  std::vector<uint8_t> again;
  std::string error;
  return DatBuildFromText(text, &again, &error) && again.size() == size && std::equal(again.begin(), again.end(), image);
}

bool AllZero(const uint8_t* bytes, size_t count) {
  return std::all_of(bytes, bytes + count, [](uint8_t b) { return b == 0; });
}

std::vector<uint8_t> BytesUnlessZero(const uint8_t* bytes, size_t count) {
  return AllZero(bytes, count) ? std::vector<uint8_t>() : std::vector<uint8_t>(bytes, bytes + count);
}

// A pool entry as a laid-out cell: a leading '@' would read as an index.
std::string LaidOutText(std::string escaped, const char* at) {
  if (!escaped.empty() && escaped[0] == '@') escaped.replace(0, 1, at);
  return escaped;
}

// The UTF-16 text at `at`, read byte by byte (the pool need not be aligned in memory).
std::u16string WideAt(const uint8_t* at) {
  std::u16string text;
  for (; ReadLe16(at) != 0; at += 2) text.push_back(static_cast<char16_t>(ReadLe16(at)));
  return text;
}

// The pools as laid-out cells; `first[i]` tells whether entry i is its
// text's first, which a plain text cell names.
struct PoolCells {
  std::vector<std::string>* cells;
  std::vector<bool> first;

  template <typename Text>
  void Add(const Text& text, std::string cell, std::set<Text>* seen) {
    cells->push_back(std::move(cell));
    first.push_back(seen->insert(text).second);
  }
  std::string Cell(uint32_t index) const {
    return index < first.size() && first[index] ? (*cells)[index] : "@" + std::to_string(index);
  }
};

void LayoutForm(const DataTable& table, const uint8_t* image, size_t size, DatTableForm* form) {
  DatLayout& layout = form->layout;
  layout.on = true;
  form->row_size = table.GetRowSize();

  PoolCells narrow{&layout.strings, {}};
  std::set<std::string> seenNarrow;
  for (uint32_t s = 0; s < table.GetStringCount(); ++s) {
    const std::string text = table.GetString(s);
    narrow.Add(text, LaidOutText(DatEscapeString(text), "\\x40"), &seenNarrow);
  }
  PoolCells wide{&layout.wide_strings, {}};
  std::set<std::u16string> seenWide;
  for (uint32_t s = 0; s < table.GetWideStringCount(); ++s) {
    const std::u16string text = WideAt(reinterpret_cast<const uint8_t*>(table.GetWideString(s)));
    wide.Add(text, LaidOutText(DatEscapeWideString(text), "\\u0040"), &seenWide);
  }

  size_t descriptorsEnd = 12;
  uint32_t columnBytes = 0;
  for (uint32_t c = 0; c < table.GetColumnCount(); ++c) {
    const DataColumn* column = table.GetColumn(c);
    form->columns.push_back({column->name, column->type_name, static_cast<uint32_t>(column->count)});
    descriptorsEnd += std::strlen(column->name) + std::strlen(column->type_name) + 4;
    columnBytes += static_cast<uint32_t>(column->count) * DatElementSize(column->type_name);
  }
  const size_t rowBase = static_cast<size_t>(table.GetRowBase() - image);
  layout.header_pad = BytesUnlessZero(image + descriptorsEnd, rowBase - descriptorsEnd);

  for (uint32_t r = 0; r < table.GetRowCount(); ++r) {
    const uint8_t* row = table.GetRow(r);
    std::vector<std::string>& cells = form->rows.emplace_back();
    ForEachDataElement(table, row, [&](const DataColumn& column, DataColumnType type, const uint8_t* at) {
      if (type == kDataTypeLabel || type == kDataTypeRefer || type == kDataTypeAscii) {
        cells.push_back(narrow.Cell(ReadLe16(at)));
      } else if (type == kDataTypeUtf16) {
        cells.push_back(wide.Cell(ReadLe16(at)));
      } else {
        cells.push_back(DatFormatNumber(column.type_name, at));
      }
      return true;
    });
    std::vector<uint8_t> pad = BytesUnlessZero(row + columnBytes, table.GetRowSize() - columnBytes);
    if (!pad.empty()) {
      layout.row_pads.resize(r + 1);
      layout.row_pads[r] = std::move(pad);
    }
  }

  // Where the pools end: the bytes after them are kept as they are.
  size_t end = static_cast<size_t>(table.GetRowEnd() - image) + 4;
  if (table.GetStringCount() > 0) {
    const char* last = table.GetString(table.GetStringCount() - 1);
    end = static_cast<size_t>(reinterpret_cast<const uint8_t*>(last) - image) + std::strlen(last) + 1;
  }
  if (table.GetWideStringCount() > 0) {
    if ((end & 1) != 0) layout.wide_pad = image[end];
    const auto* last = reinterpret_cast<const uint8_t*>(table.GetWideString(table.GetWideStringCount() - 1));
    end = static_cast<size_t>(last - image) + (WideAt(last).size() + 1) * 2;
  }
  layout.trailing.assign(image + end, image + size);
}

}  // namespace

bool DatDumpImage(const uint8_t* image, size_t size, std::string* text, std::string* error) {
  DataTable table;
  const char* refusal = nullptr;
  if (!table.Parse(image, size, &refusal)) {
    *error = std::string("not a readable data table: ") + (refusal != nullptr ? refusal : "refused");
    return false;
  }
  DatTableForm plain;
  std::string reason;
  if (DataTableToForm(table, &plain, &reason)) {
    *text = DatFormatText(plain);
    if (BuildsBack(*text, image, size)) return true;
  }
  DatTableForm laidOut;
  LayoutForm(table, image, size, &laidOut);
  *text = DatFormatText(laidOut);
  if (!BuildsBack(*text, image, size)) {
    *error = "the laid-out form does not build back to the same bytes";
    return false;
  }
  return true;
}
