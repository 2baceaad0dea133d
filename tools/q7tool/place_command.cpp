// q7tool place: a stage's setting table ("place.dat") as the game builds its
// settings (dump), and whether a table has the setting table's shape (check).
#include <cstdint>
#include <string>
#include <vector>

#include "tables/data_table.h"
#include "tool_common.h"
#include "world/stage/stage_settings.h"

namespace {

// Reads and parses the file and checks its shape; false with the reason.
bool ReadPlaceTable(const char* path, std::vector<uint8_t>* bytes, DataTable* table, std::string* error) {
  if (!ToolReadFile(path, bytes, error)) return false;
  const char* reason = nullptr;
  if (bytes->empty() || !table->Parse(bytes->data(), bytes->size(), &reason)) {
    *error = std::string(path) + ": not a data table (" + (reason != nullptr ? reason : "empty file") + ")";
    return false;
  }
  std::string shape;
  if (!CheckPlaceTable(*table, &shape)) {
    *error = std::string(path) + ": not a stage setting table: " + shape;
    return false;
  }
  return true;
}

}  // namespace

int PlaceDumpCommand(int argc, char** argv) {
  if (argc != 2) return ToolUsageError("place", "dump");
  std::vector<uint8_t> bytes;
  DataTable table;
  std::string error;
  if (!ReadPlaceTable(argv[1], &bytes, &table, &error)) return ToolError("%s", error.c_str());
  StageSettings settings;
  settings.Build(table);
  const std::string text = settings.Dump();
  settings.Clear();
  return ToolPrint(text, "place dump");
}

int PlaceCheckCommand(int argc, char** argv) {
  if (argc != 2) return ToolUsageError("place", "check");
  std::vector<uint8_t> bytes;
  DataTable table;
  std::string error;
  if (!ReadPlaceTable(argv[1], &bytes, &table, &error)) return ToolError("%s", error.c_str());
  return 0;
}
