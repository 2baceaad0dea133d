#include "tool_archive_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "tool_common.h"

ToolArchiveFile::~ToolArchiveFile() {
  mount_.Unmount();
}

bool ToolArchiveFile::Open(const std::string& path, std::vector<int32_t>* states, std::string* error) {
  path_ = path;
  platform::FileResult result = platform::FileResult::kOk;
  file_ = platform::OpenFile(path.c_str(), &result);
  if (file_ == nullptr) {
    *error = path + ": " + platform::FileResultName(result);
    return false;
  }
  reader_.emplace(file_.get());
  mount_.SetReadUnit(2048);
  if (mount_.Start(&*reader_, 0, path_.c_str()) == 0) return Fail(error, "the archive cannot be mounted");
  // Reads complete at once, so every step moves on; the bound only guards
  // against a sequence that stops moving.
  int32_t state = mount_.GetState();
  if (states != nullptr) states->push_back(state);
  for (int32_t steps = 0; steps < 64 && !IsFinal(state); ++steps) {
    mount_.Step();
    if (mount_.GetState() == state) continue;
    state = mount_.GetState();
    if (states != nullptr) states->push_back(state);
  }
  if (state != kCpkStateMounted) {
    const std::string cut = TruncationText();
    if (!cut.empty()) {
      *error = path_ + ": not a readable CPK archive: " + cut;
      return false;
    }
    return Fail(error, "not a readable CPK archive");
  }
  return true;
}

std::string ToolArchiveFile::TruncationText() const {
  const uint64_t size = analyzer().GetArchiveSize();
  if (size == 0) return "";
  const CpkHeader& h = analyzer().GetHeader();
  const uint64_t blocks[5][2] = {{h.toc_offset, h.toc_size},
                                 {h.itoc_offset, h.itoc_size},
                                 {h.gtoc_offset, h.gtoc_size},
                                 {h.etoc_offset, h.etoc_size},
                                 {h.content_offset, h.content_size}};
  uint64_t end = 0;
  for (const auto& b : blocks) {
    if (b[1] != 0 && b[0] <= UINT64_MAX - b[1]) end = std::max(end, b[0] + b[1]);
  }
  if (end <= size) return "";
  return "the file is cut short (" + std::to_string(size) + " bytes; its header names data up to byte " +
         std::to_string(end) + ")";
}

bool ToolArchiveFile::ReadEntry(const CpkFileInfo& info, std::vector<uint8_t>* out, std::string* error) {
  std::vector<uint8_t> stored;
  if (info.stored_size > 0) {
    stored.resize(info.stored_size);
    if (!reader_->RequestRead(info.position, stored.data(), stored.size()) ||
        reader_->GetStatus() != CpkBlockReader::kStatusComplete || reader_->GetLoadedSize() != stored.size()) {
      *error = "read error";
      return false;
    }
  }
  if (info.extracted_size == info.stored_size) {
    out->swap(stored);
    return true;
  }
  out->assign(info.extracted_size, 0);
  const int64_t decoded = CriFsDecodeCompressed(&device_, analyzer().GetCodec(), stored.data(),
                                                static_cast<int64_t>(stored.size()), out->data(), info.extracted_size);
  if (decoded != static_cast<int64_t>(info.extracted_size)) {
    *error = WithKitMessage("does not expand");
    return false;
  }
  return true;
}

bool ToolArchiveFile::IsFinal(int32_t state) {
  return state == kCpkStateMounted || state == kCpkStateFailed || state == kCpkStateIdle;
}

std::string ToolArchiveFile::WithKitMessage(const std::string& text) {
  const std::string kit = ToolLastKitMessage();
  return text + (kit.empty() ? "" : " (" + kit + ")");
}

bool ToolArchiveFile::Fail(std::string* error, const std::string& text) {
  *error = path_ + ": " + WithKitMessage(text);
  return false;
}

std::string ToolArchiveEntryPath(const CpkFileInfo& info) {
  if (info.file_name == nullptr) {
    char name[32];
    std::snprintf(name, sizeof(name), "%05d.bin", info.id);
    return name;
  }
  const std::string dir = info.dir_name != nullptr ? info.dir_name : "";
  return dir.empty() ? info.file_name : dir + "/" + info.file_name;
}

void ToolRegisterArchiveHeap() {
  static CpkUserHeap heap;  // the C library's
  CpkRegisterUserHeap(&heap);
}
