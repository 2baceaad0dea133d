// q7tool font unpack / pack: a font file (BASE.stx with BASE.srdv) told as a
// layout (writers/font_layout.h) beside the data its texture locates in the
// atlas, and packed back from it byte for byte, whoever wrote the font.
//   font unpack BASE DIR --layout LAYOUT
//   font pack BASE --layout LAYOUT DIR   writes BASE.stx and BASE.srdv
#include <cstring>
#include <string>
#include <vector>

#include "writers/font_layout.h"
#include "tool_common.h"
#include "tool_layout_files.h"

int FontUnpackCommand(int argc, char** argv) {
  if (argc != 5 || std::strcmp(argv[3], "--layout") != 0) return ToolUsageError("font", "unpack");
  const std::string base = argv[1];
  std::vector<uint8_t> stx, srdv;
  std::string error;
  if (!ToolReadFile(base + ".stx", &stx, &error) || !ToolReadFile(base + ".srdv", &srdv, &error)) {
    return ToolError("font unpack: %s", error.c_str());
  }
  std::vector<SrdLayoutFile> files;
  std::string layout;
  if (!FontUnpackWithLayout(stx, srdv, &files, &layout, &error)) {
    return ToolError("font unpack: %s: %s", argv[1], error.c_str());
  }
  std::vector<ToolLayoutFile> written;
  for (const SrdLayoutFile& file : files) written.push_back({&file.path, &file.data});
  if (!ToolWriteLayoutFiles(argv[2], written, layout, argv[4], &error)) {
    return ToolError("font unpack: %s: %s", argv[1], error.c_str());
  }
  return 0;
}

int FontPackCommand(int argc, char** argv) {
  if (argc != 5 || std::strcmp(argv[2], "--layout") != 0) return ToolUsageError("font", "pack");
  std::vector<uint8_t> text;
  std::string error;
  if (!ToolReadFile(argv[3], &text, &error)) return ToolError("font pack: %s", error.c_str());
  const std::string_view layout(reinterpret_cast<const char*>(text.data()), text.size());
  std::vector<uint8_t> stx, srdv;
  if (!FontPackWithLayout(layout, ToolLayoutFileReader(argv[4]), &stx, &srdv, &error)) {
    return ToolError("font pack: %s: %s", argv[3], error.c_str());
  }
  const std::string base = argv[1];
  if (!ToolWriteFile(base + ".stx", stx.data(), stx.size(), &error) ||
      !ToolWriteFile(base + ".srdv", srdv.data(), srdv.size(), &error)) {
    return ToolError("font pack: %s", error.c_str());
  }
  return 0;
}
