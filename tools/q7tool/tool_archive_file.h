#pragma once
// An archive file mounted the way the game binds one: the file block reader
// under the mount sequence, stepped through every state to "mounted". Entries
// are then found through the mount's analyzer and read with the same reader.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/cpk_file_reader.h"
#include "formats/cpk_archive.h"
#include "formats/cpk_mount.h"
#include "formats/crilayla.h"

class ToolArchiveFile {
 public:
  ToolArchiveFile() = default;
  ToolArchiveFile(const ToolArchiveFile&) = delete;
  ToolArchiveFile& operator=(const ToolArchiveFile&) = delete;
  ~ToolArchiveFile();

  // `states`, when given, receives each mount state the sequence passed.
  bool Open(const std::string& path, std::vector<int32_t>* states, std::string* error);
  // The entry's bytes as the game's loader hands them out: read whole, then
  // expanded when its stored size differs from its extracted size.
  bool ReadEntry(const CpkFileInfo& info, std::vector<uint8_t>* out, std::string* error);
  const CpkAnalyzer& analyzer() const { return mount_.GetAnalyzer(); }
  // After a failed mount: what says the file is cut short of what its header
  // names ("" when it is not).
  std::string TruncationText() const;

 private:
  static bool IsFinal(int32_t state);
  static std::string WithKitMessage(const std::string& text);
  bool Fail(std::string* error, const std::string& text);

  std::string path_;
  std::unique_ptr<platform::File> file_;
  std::optional<CpkFileReader> reader_;
  CpkMount mount_;
  CriFsDecodeDevice device_;
};

// The entry's path in the archive ("DIR/NAME", or "NNNNN.bin" for an entry without a name).
std::string ToolArchiveEntryPath(const CpkFileInfo& info);
// The mount takes its table buffers from the registered heap, as under the binder.
void ToolRegisterArchiveHeap();
