// q7tool ktc pack | list | unpack: the engine's packages (".ktc"), written by
// the package writer and read back with the engine's LZ decoder; with --layout,
// unpack and pack give any package the reader takes byte for byte
// (writers/ktc_layout.h).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "files/lz8.h"
#include "files/package_index.h"
#include "writers/ktc_layout.h"
#include "writers/ktc_writer.h"
#include "tool_common.h"
#include "tool_layout_files.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// What the engine's index can hold (its prefix and companion-name buffers).
bool CheckLimits(const KtcNode& node, size_t prefixLength, std::string* error) {
  for (const KtcNode& child : node.children) {
    if (child.directory) {
      const size_t nested = prefixLength + 1 + child.name.size();
      if (nested >= kPackagePrefixCapacity) {
        *error = "\"" + child.name + "\": directories nested too deep (their names exceed 255 bytes)";
        return false;
      }
      if (!CheckLimits(child, nested, error)) return false;
    } else if (PackageIndex::GetFileKind(child.name.c_str()) == kPackageKindResource &&
               child.name.rfind('.') + std::strlen(".srdi") >= kPackageCompanionCapacity) {
      *error = "\"" + child.name + "\": too long for its companion names (127 bytes)";
      return false;
    }
  }
  return true;
}

bool ReadTree(const fs::path& dir, int depth, KtcNode* node, std::string* error) {
  if (depth > int(kPackagePrefixCapacity)) {
    *error = dir.string() + ": nested too deep";
    return false;
  }
  std::error_code failure;
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator it(dir, failure), end; !failure && it != end; it.increment(failure))
    entries.push_back(*it);
  if (failure) {
    *error = dir.string() + ": " + failure.message();
    return false;
  }
  std::sort(entries.begin(), entries.end(),
            [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
  for (const fs::directory_entry& entry : entries) {
    KtcNode child;
    child.name = entry.path().filename().string();
    if (entry.is_directory(failure)) {
      child.directory = true;
      if (!ReadTree(entry.path(), depth + 1, &child, error)) return false;
    } else if (entry.is_regular_file(failure)) {
      if (!ToolReadFile(entry.path().string(), &child.data, error)) return false;
    } else {
      continue;  // sockets, devices, broken links
    }
    node->children.push_back(std::move(child));
  }
  return true;
}

// With a layout from unpack: the same image again.
int PackWithLayout(char** argv) {
  Bytes layout;
  std::string error;
  if (!ToolReadFile(argv[3], &layout, &error)) return ToolError("%s", error.c_str());
  Bytes image;
  const std::string_view text(reinterpret_cast<const char*>(layout.data()), layout.size());
  if (!KtcPackWithLayout(text, ToolLayoutFileReader(argv[0]), &image, &error)) {
    return ToolError("%s: %s", argv[3], error.c_str());
  }
  if (!ToolWriteFile(argv[1], image.data(), image.size(), &error)) return ToolError("%s", error.c_str());
  return 0;
}

// Also writes the layout that packs the same image again (the stored and LZ
// entries; separate files stay next to the package).
int UnpackWithLayout(char** argv) {
  Bytes image;
  std::string error;
  // As stored: a compressed package's container has a layout of its own (cmp unpack --layout).
  if (!ToolReadFile(argv[0], &image, &error)) return ToolError("%s", error.c_str());
  std::vector<KtcLayoutFile> files;
  std::string layout;
  if (!KtcUnpackWithLayout(image.data(), image.size(), &files, &layout, &error)) {
    return ToolError("%s: %s", argv[0], error.c_str());
  }
  std::vector<ToolLayoutFile> written;
  for (const KtcLayoutFile& file : files) written.push_back({&file.path, &file.data});
  if (!ToolWriteLayoutFiles(argv[1], written, layout, argv[3], &error)) return ToolError("%s: %s", argv[0], error.c_str());
  return 0;
}

int Pack(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[2], "--layout") == 0) return PackWithLayout(argv);
  if (argc < 2 || argc > 3) return ToolUsageError("ktc", "pack");
  KtcWriterOptions options;
  if (argc == 3) {
    if (std::strcmp(argv[2], "--lz") != 0) return ToolError("ktc pack: unknown option \"%s\"", argv[2]);
    options.lz = true;
  }
  std::error_code failure;
  if (!fs::is_directory(argv[0], failure)) return ToolError("%s: not a directory", argv[0]);
  KtcNode root;
  root.directory = true;
  std::string error;
  if (!ReadTree(argv[0], 0, &root, &error)) return ToolError("%s", error.c_str());
  if (!CheckLimits(root, 0, &error)) return ToolError("ktc pack: %s", error.c_str());
  Bytes image;
  if (!KtcWrite(root, options, &image, nullptr, &error)) return ToolError("ktc pack: %s", error.c_str());
  if (!ToolWriteFile(argv[1], image.data(), image.size(), &error)) return ToolError("%s", error.c_str());
  return 0;
}

const char* KindName(const KtcNode& node) {
  static const char* const kNames[] = {"dir", "srd", "file", "srdi", "srdv", "san"};
  return node.directory ? kNames[0] : kNames[PackageIndex::GetFileKind(node.name.c_str())];
}

std::string TypeName(const KtcNode& node) {
  if (node.directory) return "-";
  if (node.type == kPackageRecordStored) return "stored";
  if (node.type == kPackageRecordLz) return "lz";
  return node.type == kPackageRecordSeparateFile ? "separate" : "separate(" + std::to_string(node.type) + ")";
}

void Count(const KtcNode& node, size_t* directories, size_t* files) {
  for (const KtcNode& child : node.children) {
    if (child.directory) {
      ++*directories;
      Count(child, directories, files);
    } else {
      ++*files;
    }
  }
}

void PrintTree(const KtcNode& node, int depth) {
  for (const KtcNode& child : node.children) {
    const std::string stored = child.directory ? "-" : std::to_string(child.stored_size);
    const std::string align = child.directory ? "-" : std::to_string(uint64_t(1) << (child.align_shift & 31));
    std::printf("%-5s %-9s %10u %10s %10s  %*s%s%s\n", KindName(child), TypeName(child).c_str(), child.size,
                stored.c_str(), align.c_str(), depth * 2, "", child.name.c_str(), child.directory ? "/" : "");
    if (child.directory) PrintTree(child, depth + 1);
  }
}

bool Open(const char* path, Bytes* image, KtcNode* root, uint32_t* alignment, std::string* error) {
  if (!ToolReadGameFile(path, image, error)) return false;
  if (KtcRead(image->data(), image->size(), root, alignment, error)) return true;
  *error = std::string(path) + ": " + *error;
  return false;
}

int List(int argc, char** argv) {
  if (argc != 1) return ToolUsageError("ktc", "list");
  Bytes image;
  KtcNode root;
  uint32_t alignment = 0;
  std::string error;
  if (!Open(argv[0], &image, &root, &alignment, &error)) return ToolError("%s", error.c_str());
  size_t directories = 0;
  size_t files = 0;
  Count(root, &directories, &files);
  std::printf("%s: %zu files, %zu directories, buffer alignment %u\n", argv[0], files, directories, alignment);
  std::printf("%-5s %-9s %10s %10s %10s  %s\n", "KIND", "TYPE", "SIZE", "STORED", "ALIGN", "NAME");
  PrintTree(root, 0);
  return 0;
}

// An entry name that names exactly one item inside its directory.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

struct Unpacker {
  std::string package;
  fs::path root;
  std::string error;

  bool Fail(const std::string& text) {
    error = package + ": " + text;
    return false;
  }

  bool Contents(const KtcNode& node, Bytes* out) {
    // Next to the package, under the name the engine loads.
    const ToolPackageFileReader separate = [&](const std::string& name, Bytes* bytes, std::string* reason) {
      return ToolReadFile(package + name, bytes, reason);
    };
    std::string reason;
    if (!ToolPackageEntryBytes(node, separate, out, &reason)) return Fail(reason);
    return true;
  }

  bool Directory(const KtcNode& node, const fs::path& at) {
    std::error_code failure;
    for (const KtcNode& child : node.children) {
      if (!IsPlainName(child.name)) return Fail("refusing the entry name \"" + child.name + "\"");
      const fs::path target = at / child.name;
      // Also refuse a path that leads out through a link already in the folder.
      const fs::path resolved = fs::weakly_canonical(target, failure);
      const auto mismatch = std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
      if (failure || mismatch.first != root.end())
        return Fail("the entry \"" + child.name + "\" would leave the folder");
      if (child.directory) {
        fs::create_directories(target, failure);
        if (failure) return Fail(target.string() + ": " + failure.message());
        if (!Directory(child, target)) return false;
        continue;
      }
      Bytes data;
      if (!Contents(child, &data)) return false;
      if (!ToolWriteFile(target.string(), data.data(), data.size(), &error)) return false;
    }
    return true;
  }
};

int Unpack(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[2], "--layout") == 0) return UnpackWithLayout(argv);
  if (argc != 2) return ToolUsageError("ktc", "unpack");
  Bytes image;
  KtcNode tree;
  std::string error;
  if (!Open(argv[0], &image, &tree, nullptr, &error)) return ToolError("%s", error.c_str());
  std::error_code failure;
  fs::create_directories(argv[1], failure);
  Unpacker unpacker;
  unpacker.package = argv[0];
  unpacker.root = fs::canonical(argv[1], failure);
  if (failure) return ToolError("%s: %s", argv[1], failure.message().c_str());
  if (!unpacker.Directory(tree, unpacker.root)) return ToolError("%s", unpacker.error.c_str());
  return 0;
}

}  // namespace

bool ToolPackageTopEntry(const std::string& package_path, const KtcNode& root, const char* name,
                         std::vector<uint8_t>* out, bool* found, std::string* error) {
  *found = false;
  for (const KtcNode& child : root.children) {
    if (child.directory || child.name != name) continue;
    *found = true;
    const ToolPackageFileReader separate = [&](const std::string& separate_name, std::vector<uint8_t>* bytes,
                                               std::string* reason) {
      return ToolReadFile(package_path + separate_name, bytes, reason);
    };
    return ToolPackageEntryBytes(child, separate, out, error);
  }
  return false;
}

bool ToolPackageEntryBytes(const KtcNode& node, const ToolPackageFileReader& separate, std::vector<uint8_t>* out,
                           std::string* error) {
  out->clear();
  // The engine's limits: entries are int32-sized, and no LZ stream expands beyond 33 times its length.
  if (node.size > 0x7FFFFFFFu || (node.type == kPackageRecordLz && node.size > uint64_t(node.stored_size) * 33)) {
    *error = "\"" + node.name + "\": the entry claims a size it cannot have";
    return false;
  }
  if (node.type == kPackageRecordStored) {
    out->assign(node.data.begin(), node.data.begin() + node.size);
    return true;
  }
  if (node.type == kPackageRecordLz) {
    out->assign(node.size, 0);
    const int32_t written = Lz8Decode(out->data(), out->size(), node.data.data(), node.data.size());
    if (written < 0) {
      *error = "\"" + node.name + "\": damaged LZ entry";
      return false;
    }
    // As the engine does: a stream that ends early leaves zeros.
    std::fill(out->begin() + written, out->end(), 0);
    return true;
  }
  std::string reason;
  if (!separate(node.separate_name, out, &reason)) {
    *error = "\"" + node.name + "\": separate file " + reason;
    return false;
  }
  if (out->size() > node.size) {
    *error = "\"" + node.name + "\": its separate file " + node.separate_name + " is larger than its entry";
    return false;
  }
  out->resize(node.size, 0);
  return true;
}

int KtcPackCommand(int argc, char** argv) { return Pack(argc - 1, argv + 1); }
int KtcListCommand(int argc, char** argv) { return List(argc - 1, argv + 1); }
int KtcUnpackCommand(int argc, char** argv) { return Unpack(argc - 1, argv + 1); }
