// q7tool cpk pack | list | unpack: CPK archives, mounted and read through the
// game's own mount sequence (the header and tables only; entries one at a time);
// with --layout, unpack and pack give any archive the reader mounts byte for
// byte (writers/cpk_layout.h).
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

#include "tool_archive_file.h"
#include "tool_layout_files.h"
#include "writers/cpk_layout.h"
#include "writers/cpk_writer.h"
#include "tool_common.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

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

// With a layout from unpack: the same archive again.
int PackWithLayout(char** argv) {
  Bytes layout;
  std::string error;
  if (!ToolReadFile(argv[3], &layout, &error)) return ToolError("%s", error.c_str());
  Bytes archive;
  const std::string_view text(reinterpret_cast<const char*>(layout.data()), layout.size());
  if (!CpkPackWithLayout(text, ToolLayoutFileReader(argv[0]), &archive, &error)) {
    return ToolError("%s: %s", argv[3], error.c_str());
  }
  if (!ToolWriteFile(argv[1], archive.data(), archive.size(), &error)) return ToolError("%s", error.c_str());
  return 0;
}

// Also writes the layout that packs the same archive again.
int UnpackWithLayout(char** argv) {
  Bytes archive;
  std::string error;
  if (!ToolReadFile(argv[0], &archive, &error)) return ToolError("%s", error.c_str());
  std::vector<CpkLayoutFile> files;
  std::string layout;
  if (!CpkUnpackWithLayout(archive.data(), archive.size(), &files, &layout, &error)) {
    const std::string kit = ToolLastKitMessage();
    return ToolError("%s: %s%s", argv[0], error.c_str(), kit.empty() ? "" : (" (" + kit + ")").c_str());
  }
  std::vector<ToolLayoutFile> written;
  for (const CpkLayoutFile& file : files) written.push_back({&file.path, &file.data});
  if (!ToolWriteLayoutFiles(argv[1], written, layout, argv[3], &error)) return ToolError("%s: %s", argv[0], error.c_str());
  return 0;
}

int Pack(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[2], "--layout") == 0) return PackWithLayout(argv);
  if (argc < 2) return ToolUsageError("cpk", "pack");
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
  // --verbose before or after the archive's name.
  const bool verbose = argc == 2 && (std::strcmp(argv[0], "--verbose") == 0 || std::strcmp(argv[1], "--verbose") == 0);
  if (verbose) {
    if (std::strcmp(argv[0], "--verbose") == 0) ++argv;
    --argc;
  }
  if (argc != 1) return ToolUsageError("cpk", "list");
  ToolArchiveFile archive;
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
                info.file_name != nullptr ? ToolArchiveEntryPath(info).c_str() : "-");
  }
  return 0;
}

int Unpack(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[2], "--layout") == 0) return UnpackWithLayout(argv);
  if (argc != 2) return ToolUsageError("cpk", "unpack");
  ToolArchiveFile archive;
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
    const std::string name = ToolArchiveEntryPath(info);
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

int CpkPackCommand(int argc, char** argv) { return Pack(argc - 1, argv + 1); }

int CpkListCommand(int argc, char** argv) {
  ToolCaptureKitMessages();
  ToolRegisterArchiveHeap();
  return List(argc - 1, argv + 1);
}

int CpkUnpackCommand(int argc, char** argv) {
  ToolCaptureKitMessages();
  ToolRegisterArchiveHeap();
  return Unpack(argc - 1, argv + 1);
}
