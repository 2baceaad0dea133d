// q7tool acb unpack / pack and acf unpack / pack: cue sheets and settings
// files told as layouts (writers/acb_layout.h) and packed back from them byte
// for byte, whoever wrote them.
//   acb unpack SHEET.acb DIR --layout LAYOUT   the memory bank's waveforms under DIR/memory/
//   acb pack OUT.acb --layout LAYOUT DIR
//   acf unpack FILE.acf --layout LAYOUT        a settings file has no entries: the layout alone
//   acf pack OUT.acf --layout LAYOUT
#include <cstring>
#include <string>
#include <vector>

#include "writers/acb_layout.h"
#include "tool_common.h"
#include "tool_layout_files.h"

namespace {

bool ReadText(const char* path, std::string* text, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!ToolReadFile(path, &bytes, error)) return false;
  text->assign(bytes.begin(), bytes.end());
  return true;
}

// A reader's refusal with the kit's message behind it, when it gave one.
std::string WithKitMessage(const std::string& error) {
  const std::string kit = ToolLastKitMessage();
  return kit.empty() ? error : error + " (" + kit + ")";
}

}  // namespace

int AcbUnpackCommand(int argc, char** argv) {
  ToolCaptureKitMessages();
  if (argc != 5 || std::strcmp(argv[3], "--layout") != 0) return ToolUsageError("acb", "unpack");
  std::vector<uint8_t> sheet;
  std::string error;
  if (!ToolReadFile(argv[1], &sheet, &error)) return ToolError("acb unpack: %s", error.c_str());
  std::vector<AcbLayoutFile> files;
  std::string layout;
  if (!AcbUnpackWithLayout(sheet.data(), sheet.size(), &files, &layout, &error)) {
    return ToolError("acb unpack: %s: %s", argv[1], WithKitMessage(error).c_str());
  }
  std::vector<ToolLayoutFile> written;
  for (const AcbLayoutFile& file : files) written.push_back({&file.path, &file.data});
  if (!ToolWriteLayoutFiles(argv[2], written, layout, argv[4], &error)) {
    return ToolError("acb unpack: %s: %s", argv[1], error.c_str());
  }
  return 0;
}

int AcbPackCommand(int argc, char** argv) {
  ToolCaptureKitMessages();
  if (argc != 5 || std::strcmp(argv[2], "--layout") != 0) return ToolUsageError("acb", "pack");
  std::string layout;
  std::string error;
  if (!ReadText(argv[3], &layout, &error)) return ToolError("acb pack: %s", error.c_str());
  std::vector<uint8_t> sheet;
  if (!AcbPackWithLayout(layout, ToolLayoutFileReader(argv[4]), &sheet, &error)) {
    return ToolError("acb pack: %s: %s", argv[3], WithKitMessage(error).c_str());
  }
  if (!ToolWriteFile(argv[1], sheet.data(), sheet.size(), &error)) return ToolError("acb pack: %s", error.c_str());
  return 0;
}

int AcfUnpackCommand(int argc, char** argv) {
  ToolCaptureKitMessages();
  if (argc != 4 || std::strcmp(argv[2], "--layout") != 0) return ToolUsageError("acf", "unpack");
  std::vector<uint8_t> settings;
  std::string error;
  if (!ToolReadFile(argv[1], &settings, &error)) return ToolError("acf unpack: %s", error.c_str());
  std::string layout;
  if (!AcfLayout(settings.data(), settings.size(), &layout, &error)) {
    return ToolError("acf unpack: %s: %s", argv[1], WithKitMessage(error).c_str());
  }
  if (!ToolWriteFile(argv[3], reinterpret_cast<const uint8_t*>(layout.data()), layout.size(), &error)) {
    return ToolError("acf unpack: %s", error.c_str());
  }
  return 0;
}

int AcfPackCommand(int argc, char** argv) {
  ToolCaptureKitMessages();
  if (argc != 4 || std::strcmp(argv[2], "--layout") != 0) return ToolUsageError("acf", "pack");
  std::string layout;
  std::string error;
  if (!ReadText(argv[3], &layout, &error)) return ToolError("acf pack: %s", error.c_str());
  std::vector<uint8_t> settings;
  if (!AcfPackWithLayout(layout, &settings, &error)) {
    return ToolError("acf pack: %s: %s", argv[3], WithKitMessage(error).c_str());
  }
  if (!ToolWriteFile(argv[1], settings.data(), settings.size(), &error)) {
    return ToolError("acf pack: %s", error.c_str());
  }
  return 0;
}
