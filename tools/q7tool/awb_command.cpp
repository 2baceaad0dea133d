// q7tool awb pack | list | unpack: AFS2 wave banks, read back through the game's
// own bank reader (streamed, as the sound library opens a bank file); unpack
// and pack with --layout give any bank the reader takes byte for byte
// (writers/awb_layout.h).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "formats/awb_bank.h"
#include "writers/awb_layout.h"
#include "writers/awb_writer.h"
#include "tool_common.h"
#include "tool_layout_files.h"

namespace {

// With a layout from unpack: the same bank again.
int PackWithLayout(char** argv) {
  std::vector<uint8_t> layout;
  std::string error;
  if (!ToolReadFile(argv[2], &layout, &error)) return ToolError("awb pack: %s", error.c_str());
  std::vector<uint8_t> bank;
  const std::string_view text(reinterpret_cast<const char*>(layout.data()), layout.size());
  if (!AwbPackWithLayout(text, ToolLayoutFileReader(argv[3]), &bank, &error)) {
    return ToolError("awb pack: %s: %s", argv[2], error.c_str());
  }
  if (!ToolWriteFile(argv[0], bank.data(), bank.size(), &error)) return ToolError("awb pack: %s", error.c_str());
  return 0;
}

int Unpack(int argc, char** argv) {
  if (argc != 4 || std::strcmp(argv[2], "--layout") != 0) return ToolUsageError("awb", "unpack");
  std::vector<uint8_t> bank;
  std::string error;
  if (!ToolReadFile(argv[0], &bank, &error)) return ToolError("awb unpack: %s", error.c_str());
  std::vector<AwbLayoutFile> files;
  std::string layout;
  if (!AwbUnpackWithLayout(bank.data(), bank.size(), &files, &layout, &error)) {
    return ToolError("awb unpack: %s: %s", argv[0], error.c_str());
  }
  std::vector<ToolLayoutFile> written;
  for (const AwbLayoutFile& file : files) written.push_back({&file.path, &file.data});
  if (!ToolWriteLayoutFiles(argv[1], written, layout, argv[3], &error)) {
    return ToolError("awb unpack: %s: %s", argv[0], error.c_str());
  }
  return 0;
}

int Pack(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--layout") == 0) return PackWithLayout(argv);
  if (argc < 2) return ToolUsageError("awb", "pack");
  std::vector<AwbWriterEntry> entries;
  std::string error;
  for (int i = 1; i < argc; ++i) {
    AwbWriterEntry entry;
    entry.id = static_cast<uint32_t>(i - 1);
    if (!ToolReadFile(argv[i], &entry.data, &error)) return ToolError("awb pack: %s", error.c_str());
    entries.push_back(std::move(entry));
  }
  std::vector<uint8_t> bank;
  if (!AwbWrite(entries, AwbWriterOptions{}, &bank, &error)) return ToolError("awb pack: %s", error.c_str());
  if (!ToolWriteFile(argv[0], bank.data(), bank.size(), &error)) return ToolError("awb pack: %s", error.c_str());
  return 0;
}

int List(int argc, char** argv) {
  if (argc != 1) return ToolUsageError("awb", "list");
  // A bank is streamed from its file, as the sound library opens one; a bank in
  // a "$CMP" container can only be expanded whole, and is read from memory.
  bool compressed = false;
  std::string error;
  if (!ToolIsCompressedGameFile(argv[0], &compressed, &error)) return ToolError("awb list: %s", error.c_str());
  std::vector<uint8_t> image;
  if (compressed && !ToolReadGameFile(argv[0], &image, &error)) return ToolError("awb list: %s", error.c_str());
  AwbFileBinder binder;
  AwbHandle* bank = compressed ? AwbHandle::CreateOnMemory(image.data(), int64_t(image.size()), nullptr, 0)
                               : AwbHandle::CreateFromFile(&binder, argv[0], nullptr, 0);
  if (bank == nullptr) {
    return ToolError("awb list: %s: not a readable wave bank: %s", argv[0],
                     ToolRefusalReason(nullptr, "the bank file does not open").c_str());
  }
  // Reads complete at once; the bound only guards against a load that stops moving.
  int32_t status = kAwbStatusLoading;
  for (int poll = 0; poll < 64 && status == kAwbStatusLoading; ++poll) status = bank->GetTocStatus();
  if (status != kAwbStatusComplete) {
    AwbHandle::Destroy(bank);
    return ToolError("awb list: %s: not a readable wave bank: %s", argv[0],
                     ToolRefusalReason(nullptr, "its header does not load").c_str());
  }
  std::string text;
  char line[160];
  const int32_t count = bank->GetNumWaveforms();
  if (const Afs2Header* header = bank->GetAfs2Header()) {
    std::snprintf(line, sizeof(line), "AFS2 bank: %d waveforms, alignment %u, ID width %u, position width %u\n", count,
                  header->alignment, header->id_width, header->position_width);
  } else {
    std::snprintf(line, sizeof(line), "CPK bank: %d waveforms\n", count);
  }
  text += line;
  text += "ID POSITION SIZE\n";
  // A streamed bank's waveforms are read from its file when played: one that
  // runs past the file's end (a bank cut short) is refused here, as on memory.
  uint64_t bank_size = bank->GetImageSize();
  if (!bank->IsOnMemory()) {
    bank_size = bank->GetFile() != nullptr ? uint64_t(std::max<int64_t>(bank->GetFile()->GetFileSize(), 0)) : 0;
  }
  int result = 0;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t id = bank->GetWaveformId(static_cast<uint32_t>(i));
    AwbWaveformInfo info{};
    if (id < 0 || bank->GetWaveformInfo(static_cast<uint32_t>(id), &info) != 1) {
      result = ToolError("awb list: %s: waveform %d: %s", argv[0], i,
                         ToolRefusalReason(nullptr, "not found in the bank").c_str());
      break;
    }
    if (info.position > bank_size || info.size > bank_size - info.position) {
      result = ToolError("awb list: %s: waveform %d (ID %d): bytes %llu to %llu run past the bank's %llu bytes",
                         argv[0], i, id, static_cast<unsigned long long>(info.position),
                         static_cast<unsigned long long>(info.position + info.size),
                         static_cast<unsigned long long>(bank_size));
      break;
    }
    std::snprintf(line, sizeof(line), "%d %llu %u\n", id, static_cast<unsigned long long>(info.position), info.size);
    text += line;
  }
  AwbHandle::Destroy(bank);
  if (result != 0) return result;
  return ToolPrint(text, "awb list");
}

}  // namespace

int AwbPackCommand(int argc, char** argv) {
  ToolCaptureKitMessages();
  return Pack(argc - 1, argv + 1);
}

int AwbListCommand(int argc, char** argv) {
  ToolCaptureKitMessages();
  return List(argc - 1, argv + 1);
}

int AwbUnpackCommand(int argc, char** argv) {
  ToolCaptureKitMessages();
  return Unpack(argc - 1, argv + 1);
}
