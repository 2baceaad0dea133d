// q7tool save dump | build | new | check: save files (a slot header, then the
// save image). dump prints both by field name as JSON, every array in full,
// with the bytes no field names (padding, what lies after a text's end, a
// float's exact bits) as "spare" runs, so build gives the same file back; new
// writes the file of a new game; check runs the game's own load checks.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "save/save_data.h"
#include "save/save_dump_form.h"
#include "save/save_slot_header.h"
#include "save/save_slot_manager.h"
#include "tool_common.h"

namespace {

// The file whole and of the save size; the error line otherwise.
bool ReadSave(const char* path, std::vector<uint8_t>* bytes, std::string* error) {
  if (!ToolReadFile(path, bytes, error)) return false;
  if (bytes->size() != kSaveFileSize) {
    *error = std::string(path) + ": " + std::to_string(bytes->size()) + " bytes, a save file has " +
             std::to_string(kSaveFileSize);
    return false;
  }
  return true;
}

int Dump(int argc, char** argv) {
  if (argc != 1) return ToolUsageError("save", "dump");
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadSave(argv[0], &bytes, &error)) return ToolError("save dump: %s", error.c_str());
  std::string text;
  if (!SaveDumpForm(bytes.data(), bytes.size(), &text, &error)) return ToolError("save dump: %s", error.c_str());
  return ToolPrint(text, "save dump");
}

int Build(int argc, char** argv) {
  if (argc != 2) return ToolUsageError("save", "build");
  std::vector<uint8_t> text;
  std::string error;
  if (!ToolReadFile(argv[0], &text, &error)) return ToolError("save build: %s", error.c_str());
  std::vector<uint8_t> bytes;
  if (!SaveBuildFromForm(std::string(text.begin(), text.end()), &bytes, &error)) {
    return ToolError("save build: %s: %s", argv[0], error.c_str());
  }
  if (!ToolWriteFile(argv[1], bytes.data(), bytes.size(), &error)) return ToolError("save build: %s", error.c_str());
  return 0;
}

int New(int argc, char** argv) {
  if (argc != 1) return ToolUsageError("save", "new");
  // Without the game's tables the rows a new game names are missing; their
  // bits stay clear, as the game's own new game leaves them then.
  ToolCaptureKitMessages();
  SaveData* data = CreateSaveData();
  if (data == nullptr) return ToolError("save new: no memory for the save image");
  SaveData::InitNewGame();
  SaveData::ResetOptions();
  SaveSlotHeader* header = GetSlotHeaderOfLiveImage();
  header->StampDateTime();
  std::vector<uint8_t> bytes(kSaveFileSize);
  std::memcpy(bytes.data(), header, sizeof(*header));
  std::memcpy(bytes.data() + sizeof(*header), &data->live, sizeof(SaveImage));
  std::string error;
  if (!ToolWriteFile(argv[0], bytes.data(), bytes.size(), &error)) return ToolError("save new: %s", error.c_str());
  return 0;
}

int Check(int argc, char** argv) {
  if (argc != 1) return ToolUsageError("save", "check");
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ToolReadFile(argv[0], &bytes, &error)) return ToolError("save check: %s", error.c_str());
  ToolCaptureKitMessages();
  std::string reason;
  if (!CheckSaveFile(bytes.data(), bytes.size(), &reason)) {
    return ToolError("save check: %s: refused: %s", argv[0], reason.c_str());
  }
  return ToolPrint(std::string(argv[0]) + ": loads\n", "save check");
}

}  // namespace

int SaveDumpCommand(int argc, char** argv) { return Dump(argc - 1, argv + 1); }
int SaveBuildCommand(int argc, char** argv) { return Build(argc - 1, argv + 1); }
int SaveNewCommand(int argc, char** argv) { return New(argc - 1, argv + 1); }
int SaveCheckCommand(int argc, char** argv) { return Check(argc - 1, argv + 1); }
