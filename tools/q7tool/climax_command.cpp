// q7tool climax build | dump: the closing-argument comic's data from and to
// its text form (writers/climax_data_writer.h describes it). Both go through
// the game's own reader, so a file the tool refuses is one the game refuses.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/climax_data.h"
#include "tool_common.h"
#include "writers/climax_data_writer.h"

namespace {

int Build(int argc, char** argv) {
  if (argc != 2) return ToolUsageError("climax", "build");
  std::vector<uint8_t> source;
  std::string error;
  if (!ToolReadFile(argv[0], &source, &error)) return ToolError("%s", error.c_str());
  std::vector<uint8_t> image;
  if (!ClimaxBuildFromText(std::string(source.begin(), source.end()), &image, &error)) {
    return ToolError("%s: %s", argv[0], error.c_str());
  }
  if (!ToolWriteFile(argv[1], image.data(), image.size(), &error)) return ToolError("%s", error.c_str());
  return 0;
}

int Dump(int argc, char** argv) {
  if (argc != 1) return ToolUsageError("climax", "dump");
  std::vector<uint8_t> image;
  std::string error;
  if (!ToolReadGameFile(argv[0], &image, &error)) return ToolError("%s", error.c_str());
  ClimaxData data;
  char reason[160] = {};
  if (!ReadClimaxData(image.data(), image.size(), &data, reason, sizeof(reason))) {
    return ToolError("%s: comic data: %s", argv[0], reason);
  }
  return ToolPrint(ClimaxDataToText(data), "climax dump");
}

}  // namespace

int ClimaxBuildCommand(int argc, char** argv) { return Build(argc - 1, argv + 1); }
int ClimaxDumpCommand(int argc, char** argv) { return Dump(argc - 1, argv + 1); }
