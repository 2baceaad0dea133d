// q7tool dat build | dump: data tables (".dat") from and to their text form
// (formats/writers/dat_writer.h describes it). Dump reads the file with the
// engine's own parser, so a file it refuses is one the game would refuse too.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/tables/data_table.h"
#include "formats/writers/dat_writer.h"
#include "tool_common.h"

namespace {

constexpr const char* kUsage = "usage: q7tool dat build IN.tsv OUT.dat | dat dump FILE.dat";

int Build(int argc, char** argv) {
  if (argc != 2) return ToolError("%s", kUsage);
  std::vector<uint8_t> source;
  std::string error;
  if (!ToolReadFile(argv[0], &source, &error)) return ToolError("%s", error.c_str());
  const std::string_view text(reinterpret_cast<const char*>(source.data()), source.size());
  std::vector<uint8_t> image;
  if (!DatBuildFromText(text, &image, &error)) return ToolError("%s: %s", argv[0], error.c_str());
  if (!ToolWriteFile(argv[1], image.data(), image.size(), &error)) return ToolError("%s", error.c_str());
  return 0;
}

// The text form of a parsed table; false with a reason for a string index
// beyond its pool, which the text form cannot express.
bool ToSpec(const DataTable& table, DatTableSpec* spec, std::string* error) {
  spec->row_size = table.GetRowSize();
  for (uint32_t c = 0; c < table.GetColumnCount(); ++c) {
    const DataColumn* column = table.GetColumn(c);
    spec->columns.push_back({column->name, column->type_name, static_cast<uint32_t>(column->count)});
  }
  for (uint32_t r = 0; r < table.GetRowCount(); ++r) {
    const uint8_t* row = table.GetRow(r);
    std::vector<std::string>& cells = spec->rows.emplace_back();
    for (uint32_t c = 0; c < table.GetColumnCount(); ++c) {
      const DataColumn* column = table.GetColumn(c);
      const DataColumnType type = DataColumnTypeFromName(column->type_name);
      const int32_t size = DataColumnElementSize(type);
      for (int32_t e = 0; e < column->count; ++e) {
        const uint8_t* element = row + column->offset + e * size;
        const uint16_t index = static_cast<uint16_t>(element[0] | (element[1] << 8));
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

int Dump(int argc, char** argv) {
  if (argc != 1) return ToolError("%s", kUsage);
  std::vector<uint8_t> image;
  std::string error;
  if (!ToolReadFile(argv[0], &image, &error)) return ToolError("%s", error.c_str());
  DataTable table;
  if (!table.Parse(image.data(), image.size())) {
    return ToolError("%s: not a data table, or a damaged one", argv[0]);
  }
  DatTableSpec spec;
  if (!ToSpec(table, &spec, &error)) return ToolError("%s: %s", argv[0], error.c_str());
  const std::string text = DatFormatText(spec);
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    return ToolError("dat dump: write error");
  }
  return 0;
}

}  // namespace

int DatCommand(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "build") == 0) return Build(argc - 2, argv + 2);
  if (argc >= 2 && std::strcmp(argv[1], "dump") == 0) return Dump(argc - 2, argv + 2);
  return ToolError("%s", kUsage);
}
