// q7tool dat build | dump: data tables (".dat") from and to their text form
// (writers/dat_writer.h describes it). Dump reads the file with the
// engine's own parser, so a file it refuses is one the game would refuse too,
// and prints a form that builds back to the same bytes (writers/dat_layout.h).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "writers/dat_layout.h"
#include "writers/dat_writer.h"
#include "tool_common.h"

namespace {

int Build(int argc, char** argv) {
  if (argc != 2) return ToolUsageError("dat", "build");
  std::vector<uint8_t> source;
  std::string error;
  if (!ToolReadFile(argv[0], &source, &error)) return ToolError("%s", error.c_str());
  const std::string_view text(reinterpret_cast<const char*>(source.data()), source.size());
  std::vector<uint8_t> image;
  if (!DatBuildFromText(text, &image, &error)) return ToolError("%s: %s", argv[0], error.c_str());
  if (!ToolWriteFile(argv[1], image.data(), image.size(), &error)) return ToolError("%s", error.c_str());
  return 0;
}

int Dump(int argc, char** argv) {
  if (argc != 1) return ToolUsageError("dat", "dump");
  std::vector<uint8_t> image;
  std::string error;
  if (!ToolReadGameFile(argv[0], &image, &error)) return ToolError("%s", error.c_str());
  std::string text;
  if (!DatDumpImage(image.data(), image.size(), &text, &error)) return ToolError("%s: %s", argv[0], error.c_str());
  return ToolPrint(text, "dat dump");
}

}  // namespace

int DatBuildCommand(int argc, char** argv) { return Build(argc - 1, argv + 1); }
int DatDumpCommand(int argc, char** argv) { return Dump(argc - 1, argv + 1); }
