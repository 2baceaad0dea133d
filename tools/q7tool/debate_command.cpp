// q7tool debate build | dump: the trial's debate files from and to their text
// form (writers/debate_file_writer.h describes it). Both go through the
// game's own reader, so a file the tool refuses is one the game refuses.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "formats/debate_file.h"
#include "tool_common.h"
#include "writers/debate_file_writer.h"

namespace {

int Build(int argc, char** argv) {
  if (argc != 2) return ToolUsageError("debate", "build");
  std::vector<uint8_t> source;
  std::string error;
  if (!ToolReadFile(argv[0], &source, &error)) return ToolError("%s", error.c_str());
  std::vector<uint8_t> image;
  if (!DebateBuildFromText(std::string(source.begin(), source.end()), &image, &error)) {
    return ToolError("%s: %s", argv[0], error.c_str());
  }
  if (!ToolWriteFile(argv[1], image.data(), image.size(), &error)) return ToolError("%s", error.c_str());
  return 0;
}

int Dump(int argc, char** argv) {
  const char* path = nullptr;
  const char* kind_name = nullptr;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--kind") == 0 && i + 1 < argc) {
      kind_name = argv[++i];
    } else if (!path) {
      path = argv[i];
    } else {
      return ToolUsageError("debate", "dump");
    }
  }
  if (!path) return ToolUsageError("debate", "dump");
  const DebateKind kind = kind_name ? DebateKindFromName(kind_name) : DebateKindFromEntryName(path);
  if (kind == DebateKind::kUnknown) {
    if (kind_name) return ToolError("debate dump: no debate kind \"%s\"", kind_name);
    return ToolError("%s: the name gives no debate kind (use --kind)", path);
  }
  std::vector<uint8_t> image;
  std::string error;
  if (!ToolReadGameFile(path, &image, &error)) return ToolError("%s", error.c_str());
  DebateFileInfo info;
  char reason[200] = {};
  if (!ReadDebateFile(kind, image.data(), image.size(), &info, reason, sizeof(reason))) {
    return ToolError("%s: debate data: %s", path, reason);
  }
  return ToolPrint(DebateFileToText(image.data(), image.size(), info), "debate dump");
}

}  // namespace

int DebateBuildCommand(int argc, char** argv) { return Build(argc - 1, argv + 1); }
int DebateDumpCommand(int argc, char** argv) { return Dump(argc - 1, argv + 1); }
