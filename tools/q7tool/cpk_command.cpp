// q7tool cpk pack | list | unpack: CPK archives, mounted and read through the
// game's own mount sequence (the header and tables only; entries one at a time).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "files/cpk_file_reader.h"
#include "formats/cpk_archive.h"
#include "formats/cpk_mount.h"
#include "formats/crilayla.h"
#include "writers/cpk_writer.h"
#include "tool_common.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// An archive file mounted the way the game binds one: the file block reader
// under the mount sequence, stepped through every state to "mounted". Entries
// are then found through the mount's analyzer and read with the same reader.
class ArchiveFile {
 public:
  ~ArchiveFile() {
    mount_.Unmount();
  }

  // `states`, when given, receives each mount state the sequence passed.
  bool Open(const std::string& path, std::vector<int32_t>* states, std::string* error) {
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
    if (state != kCpkStateMounted) return Fail(error, "not a readable CPK archive");
    return true;
  }

  // The entry's bytes as the game's loader hands them out: read whole, then
  // expanded when its stored size differs from its extracted size. The image is
  // kept apart from the output: in place, an image whose data starts with bytes
  // that do not compress would be overwritten before it is read.
  bool ReadEntry(const CpkFileInfo& info, Bytes* out, std::string* error) {
    Bytes stored(info.stored_size);
    if (!stored.empty() && (!reader_->RequestRead(info.position, stored.data(), stored.size()) ||
                            reader_->GetStatus() != CpkBlockReader::kStatusComplete ||
                            reader_->GetLoadedSize() != stored.size())) {
      *error = "read error";
      return false;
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

  const CpkAnalyzer& analyzer() const { return mount_.GetAnalyzer(); }

 private:
  static bool IsFinal(int32_t state) {
    return state == kCpkStateMounted || state == kCpkStateFailed || state == kCpkStateIdle;
  }

  static std::string WithKitMessage(const std::string& text) {
    const std::string kit = ToolLastKitMessage();
    return text + (kit.empty() ? "" : " (" + kit + ")");
  }

  bool Fail(std::string* error, const std::string& text) {
    *error = path_ + ": " + WithKitMessage(text);
    return false;
  }

  std::string path_;
  std::unique_ptr<platform::File> file_;
  std::optional<CpkFileReader> reader_;
  CpkMount mount_;
  CriFsDecodeDevice device_;
};

std::string EntryPath(const CpkFileInfo& info) {
  if (info.file_name == nullptr) {
    char name[32];
    std::snprintf(name, sizeof(name), "%05d.bin", info.id);
    return name;
  }
  const std::string dir = info.dir_name != nullptr ? info.dir_name : "";
  return dir.empty() ? info.file_name : dir + "/" + info.file_name;
}

// A path from the archive, made safe to put under the output folder: relative,
// with no ".." and no empty component. Empty when it is none of these.
std::string SafeRelativePath(const std::string& path) {
  if (path.empty() || path[0] == '/' || path[0] == '\\') return "";
  std::string out;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return "";
    if (!out.empty()) out += '/';
    out += part;
    start = end + 1;
  }
  return out;
}

int Pack(int argc, char** argv) {
  if (argc < 2) return ToolError("usage: q7tool cpk pack DIR OUT.cpk [--compress] [--align N] [--ids]");
  const std::string dir = argv[0];
  const std::string out_path = argv[1];
  CpkWriterOptions options;
  bool ids = false;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--compress") == 0) {
      options.compress = true;
    } else if (std::strcmp(argv[i], "--ids") == 0) {
      ids = true;
    } else if (std::strcmp(argv[i], "--align") == 0 && i + 1 < argc) {
      char* end = nullptr;
      const unsigned long align = std::strtoul(argv[++i], &end, 10);
      if (*end != '\0' || align == 0 || align > 32768 || (align & (align - 1)) != 0) {
        return ToolError("--align takes a power of two from 1 to 32768, not \"%s\"", argv[i]);
      }
      options.align = static_cast<uint16_t>(align);
    } else {
      return ToolError("cpk pack: unknown option \"%s\"", argv[i]);
    }
  }
  std::error_code failure;
  if (!fs::is_directory(dir, failure)) return ToolError("%s: not a directory", dir.c_str());
  std::vector<std::string> paths;
  for (fs::recursive_directory_iterator it(dir, failure), end; !failure && it != end; it.increment(failure)) {
    if (it->is_regular_file(failure)) paths.push_back(fs::relative(it->path(), dir, failure).generic_string());
  }
  if (failure) return ToolError("%s: %s", dir.c_str(), failure.message().c_str());
  std::sort(paths.begin(), paths.end());
  std::vector<CpkWriterEntry> entries(paths.size());
  std::string error;
  for (size_t i = 0; i < paths.size(); ++i) {
    entries[i].path = paths[i];
    if (ids) entries[i].id = static_cast<int64_t>(i);
    if (!ToolReadFile((fs::path(dir) / paths[i]).string(), &entries[i].data, &error)) {
      return ToolError("%s", error.c_str());
    }
  }
  Bytes archive;
  if (!CpkWrite(entries, options, &archive, &error)) return ToolError("cpk pack: %s", error.c_str());
  if (!ToolWriteFile(out_path, archive.data(), archive.size(), &error)) return ToolError("%s", error.c_str());
  return 0;
}

int List(int argc, char** argv) {
  const bool verbose = argc >= 1 && std::strcmp(argv[0], "--verbose") == 0;
  if (verbose) --argc, ++argv;
  if (argc != 1) return ToolError("usage: q7tool cpk list [--verbose] ARCHIVE");
  ArchiveFile archive;
  std::vector<int32_t> states;
  std::string error;
  if (!archive.Open(argv[0], verbose ? &states : nullptr, &error)) return ToolError("%s", error.c_str());
  const CpkAnalyzer& analyzer = archive.analyzer();
  if (verbose) {
    std::printf("mount states:");
    for (const int32_t state : states) std::printf(" %d", state);
    std::printf("\n");
  }
  std::printf("%s: mode %d, %u files, align %u\n", argv[0], analyzer.GetMode(), analyzer.GetEntryCount(),
              analyzer.GetAlign());
  std::printf("%8s %12s %12s  %s\n", "ID", "SIZE", "STORED", "PATH");
  for (uint32_t n = 0; n < analyzer.GetEntryCount(); ++n) {
    CpkFileInfo info;
    if (analyzer.GetEntry(n, &info) != 1) {
      return ToolError("%s: entry %u is damaged (%s)", argv[0], n, ToolLastKitMessage().c_str());
    }
    std::printf("%8d %12u %12u  %s\n", info.id, info.extracted_size, info.stored_size,
                info.file_name != nullptr ? EntryPath(info).c_str() : "-");
  }
  return 0;
}

int Unpack(int argc, char** argv) {
  if (argc != 2) return ToolError("usage: q7tool cpk unpack ARCHIVE DIR");
  ArchiveFile archive;
  std::string error;
  if (!archive.Open(argv[0], nullptr, &error)) return ToolError("%s", error.c_str());
  const CpkAnalyzer& analyzer = archive.analyzer();
  std::error_code failure;
  fs::create_directories(argv[1], failure);
  const fs::path root = fs::canonical(argv[1], failure);
  if (failure) return ToolError("%s: %s", argv[1], failure.message().c_str());
  for (uint32_t n = 0; n < analyzer.GetEntryCount(); ++n) {
    CpkFileInfo info;
    if (analyzer.GetEntry(n, &info) != 1) {
      return ToolError("%s: entry %u is damaged (%s)", argv[0], n, ToolLastKitMessage().c_str());
    }
    const std::string name = EntryPath(info);
    const std::string relative = SafeRelativePath(name);
    if (relative.empty()) return ToolError("%s: refusing the entry path \"%s\"", argv[0], name.c_str());
    const fs::path target = root / relative;
    // Also refuse a path that leads out through a link already in the folder.
    const fs::path resolved = fs::weakly_canonical(target, failure);
    const auto mismatch = std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
    if (failure || mismatch.first != root.end()) {
      return ToolError("%s: the entry \"%s\" would leave %s", argv[0], name.c_str(), argv[1]);
    }
    Bytes data;
    if (!archive.ReadEntry(info, &data, &error)) {
      return ToolError("%s: entry \"%s\": %s", argv[0], name.c_str(), error.c_str());
    }
    fs::create_directories(target.parent_path(), failure);
    if (failure) return ToolError("%s: %s", target.parent_path().c_str(), failure.message().c_str());
    if (!ToolWriteFile(target.string(), data.data(), data.size(), &error)) return ToolError("%s", error.c_str());
  }
  return 0;
}

}  // namespace

int CpkCommand(int argc, char** argv) {
  ToolCaptureKitMessages();
  // The mount takes its table buffers from the registered heap, as under the binder.
  static const CpkUserHeap heap{[](void*, uint64_t size) { return std::malloc(size); },
                                [](void*, void* block) { std::free(block); }, nullptr};
  CpkRegisterUserHeap(&heap);
  if (argc >= 2 && std::strcmp(argv[1], "pack") == 0) return Pack(argc - 2, argv + 2);
  if (argc >= 2 && std::strcmp(argv[1], "list") == 0) return List(argc - 2, argv + 2);
  if (argc >= 2 && std::strcmp(argv[1], "unpack") == 0) return Unpack(argc - 2, argv + 2);
  return ToolError("usage: q7tool cpk pack|list|unpack ...");
}
