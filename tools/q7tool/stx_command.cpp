// q7tool stx build | dump: text tables (".stx") from and to their text form
// (writers/stx_writer.h describes it); dump prints what build reads, laid out
// (writers/stx_layout.h) when the plain form would not give the same bytes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "writers/stx_layout.h"
#include "tool_common.h"

namespace {

int Build(int argc, char** argv) {
  if (argc != 2 && argc != 4) return ToolUsageError("stx", "build");
  StxWriterOptions options;
  if (argc == 4) {
    if (std::strcmp(argv[2], "--entry-size") != 0) return ToolError("stx build: unknown option \"%s\"", argv[2]);
    char* end = nullptr;
    const unsigned long value = std::strtoul(argv[3], &end, 10);
    if (end == argv[3] || *end != '\0' || value < 8 || value > 4096) {
      return ToolError("stx build: --entry-size takes a number from 8 to 4096");
    }
    options.entry_size = static_cast<uint32_t>(value);
  }
  std::vector<uint8_t> source;
  std::string error;
  if (!ToolReadFile(argv[0], &source, &error)) return ToolError("%s", error.c_str());
  const std::string_view text(reinterpret_cast<const char*>(source.data()), source.size());
  if (argc == 4 && StxIsLaidOut(text)) return ToolError("%s: a laid-out table gives its own entry size", argv[0]);
  std::vector<uint8_t> image;
  if (!StxBuildFromText(text, options, &image, &error)) return ToolError("%s: %s", argv[0], error.c_str());
  if (!ToolWriteFile(argv[1], image.data(), image.size(), &error)) return ToolError("%s", error.c_str());
  return 0;
}

int Dump(int argc, char** argv) {
  if (argc != 1) return ToolUsageError("stx", "dump");
  std::vector<uint8_t> image;
  std::string error;
  if (!ToolReadGameFile(argv[0], &image, &error)) return ToolError("%s", error.c_str());
  std::string text;
  StxWriterOptions buildWith;
  if (!StxDumpImage(image.data(), image.size(), &text, &buildWith, &error)) {
    return ToolError("%s: %s", argv[0], error.c_str());
  }
  if (buildWith.entry_size != StxWriterOptions{}.entry_size) {
    std::fprintf(stderr, "%s: entries of %u bytes: build with --entry-size %u\n", argv[0], buildWith.entry_size,
                 buildWith.entry_size);
  }
  return ToolPrint(text, "stx dump");
}

}  // namespace

int StxBuildCommand(int argc, char** argv) { return Build(argc - 1, argv + 1); }
int StxDumpCommand(int argc, char** argv) { return Dump(argc - 1, argv + 1); }
