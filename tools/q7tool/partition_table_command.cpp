// q7tool cpk table DATA_DIR: writes DATA_DIR/partition_table.txt from the
// archives (*.cpk) there, in binding order (the game's archives in the order
// of its built-in table, then any others by name), each with its size, entry
// count and the built-in table's flag (0 for an archive it does not name).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/file.h"
#include "shell/partition_table_file.h"
#include "tool_archive_file.h"
#include "tool_common.h"
#include "tool_partition_table.h"

namespace fs = std::filesystem;

namespace {

// The built-in table's position of an archive name (kPartitionArchiveCount when not there).
int32_t BuiltInIndex(const std::string& name) {
  for (int32_t i = 0; i < kPartitionArchiveCount; ++i) {
    if (kPartitionArchiveTable[i].name != nullptr && name == kPartitionArchiveTable[i].name) return i;
  }
  return kPartitionArchiveCount;
}

}  // namespace

bool ToolMeasureArchive(const std::string& path, int64_t* size, int32_t* entries, std::string* error) {
  std::error_code failure;
  const uintmax_t bytes = fs::file_size(path, failure);
  if (failure) {
    *error = path + ": " + failure.message();
    return false;
  }
  ToolArchiveFile archive;
  if (!archive.Open(path, nullptr, error)) return false;
  const CpkAnalyzer& analyzer = archive.analyzer();
  // As the file layer counts a bound archive's files.
  *entries = static_cast<int32_t>(analyzer.GetTocInfo().table != nullptr ? analyzer.GetTocInfo().files
                                                                          : analyzer.GetEntryCount());
  *size = static_cast<int64_t>(bytes);
  return true;
}

std::vector<std::pair<std::string, std::string>> ToolCheckPartitionTable(const std::string& dataDir, int* checked) {
  std::vector<std::pair<std::string, std::string>> failures;
  std::error_code missing;
  if (!fs::exists(fs::path(dataDir) / kPartitionTableFileName, missing)) return failures;
  ++*checked;
  PartitionTableFile table;
  char error[512] = {};
  if (!LoadPartitionTable(dataDir.c_str(), &table, error, sizeof error)) {
    // The reason names the file's path; the report names it as found in the directory.
    const std::string path = (fs::path(dataDir) / kPartitionTableFileName).string() + ": ";
    std::string reason = error;
    if (reason.compare(0, path.size(), path) == 0) reason = reason.substr(path.size());
    failures.emplace_back(kPartitionTableFileName, reason);
    return failures;
  }
  for (int32_t i = 0; i < table.count; ++i) {
    const PartitionArchiveRecord& record = table.records[i];
    ++*checked;
    const std::string label = std::string(kPartitionTableFileName) + ": " + record.name;
    int64_t size = 0;
    int32_t entries = 0;
    std::string reason;
    if (!ToolMeasureArchive((fs::path(dataDir) / record.name).string(), &size, &entries, &reason)) {
      failures.emplace_back(label, "archive not readable (" + reason + ")");
    } else if (uint64_t(size) != record.size) {
      failures.emplace_back(label, "size " + std::to_string(size) + ", the table says " + std::to_string(record.size));
    } else if (entries != record.entry_count) {
      failures.emplace_back(label, std::to_string(entries) + " entries, the table says " +
                                       std::to_string(record.entry_count));
    }
  }
  return failures;
}

int CpkTableCommand(int argc, char** argv) {
  if (argc != 2) return ToolUsageError("cpk", "table");
  ToolCaptureKitMessages();
  ToolRegisterArchiveHeap();
  const fs::path root = argv[1];
  std::error_code failure;
  if (!fs::is_directory(root, failure)) return ToolError("%s: not a directory", argv[1]);
  std::vector<std::string> archives;
  for (fs::directory_iterator it(root, failure), end; !failure && it != end; it.increment(failure)) {
    const std::string name = it->path().filename().string();
    if (it->is_regular_file(failure) && name.size() > 4 && name.compare(name.size() - 4, 4, ".cpk") == 0)
      archives.push_back(name);
  }
  if (failure) return ToolError("%s: %s", argv[1], failure.message().c_str());
  if (archives.empty()) return ToolError("%s: no archive (*.cpk)", argv[1]);
  if (archives.size() > size_t(kPartitionArchiveCount))
    return ToolError("%s: %zu archives, a partition table holds at most %d", argv[1], archives.size(),
                     kPartitionArchiveCount);
  std::sort(archives.begin(), archives.end(), [](const std::string& a, const std::string& b) {
    const int32_t ia = BuiltInIndex(a), ib = BuiltInIndex(b);
    return ia != ib ? ia < ib : a < b;
  });
  std::string text =
      "# The partition archives of this data directory, in binding order, written by q7tool cpk table.\n"
      "# NAME<TAB>SIZE<TAB>ENTRY_COUNT<TAB>FLAG (1: bound and checked while the file server starts)\n";
  for (const std::string& name : archives) {
    int64_t size = 0;
    int32_t entries = 0;
    std::string error;
    if (!ToolMeasureArchive((root / name).string(), &size, &entries, &error)) return ToolError("%s", error.c_str());
    const int32_t index = BuiltInIndex(name);
    const int32_t flag = index < kPartitionArchiveCount ? kPartitionArchiveTable[index].flag : 0;
    text += name + "\t" + std::to_string(size) + "\t" + std::to_string(entries) + "\t" + std::to_string(flag) + "\n";
  }
  // Read back through the game's parser: what is written is what the game accepts.
  PartitionTableFile check;
  char reason[512] = {};
  if (!ParsePartitionTableText(text, &check, reason, sizeof reason)) return ToolError("cpk table: %s", reason);
  const std::string out = (root / kPartitionTableFileName).string();
  const platform::FileResult written = platform::WriteFileAtomic(out.c_str(), text.data(), text.size());
  if (written != platform::FileResult::kOk)
    return ToolError("%s: %s", out.c_str(), platform::FileResultName(written));
  return 0;
}
