// q7tool wrd build | dump: story scripts (".wrd") from and to their text form
// (writers/wrd_assembler.h describes it). Dump opens the file with the game's
// own checked reader, so a file it refuses is one the game would refuse too.
#include <string>
#include <string_view>
#include <vector>

#include "writers/wrd_assembler.h"
#include "tool_common.h"

namespace {

int Build(int argc, char** argv) {
  if (argc != 2) return ToolUsageError("wrd", "build");
  std::vector<uint8_t> source;
  std::string error;
  if (!ToolReadFile(argv[0], &source, &error)) return ToolError("%s", error.c_str());
  const std::string_view text(reinterpret_cast<const char*>(source.data()), source.size());
  std::vector<uint8_t> image;
  if (!WrdAssemble(text, argv[0], &image, &error)) return ToolError("%s", error.c_str());
  if (!ToolWriteFile(argv[1], image.data(), image.size(), &error)) return ToolError("%s", error.c_str());
  return 0;
}

int Dump(int argc, char** argv) {
  if (argc != 1) return ToolUsageError("wrd", "dump");
  std::vector<uint8_t> image;
  std::string error;
  if (!ToolReadGameFile(argv[0], &image, &error)) return ToolError("%s", error.c_str());
  std::string text;
  if (!WrdDisassemble(image.data(), image.size(), &text, &error)) return ToolError("%s: %s", argv[0], error.c_str());
  return ToolPrint(text, "wrd dump");
}

}  // namespace

int WrdBuildCommand(int argc, char** argv) { return Build(argc - 1, argv + 1); }
int WrdDumpCommand(int argc, char** argv) { return Dump(argc - 1, argv + 1); }
