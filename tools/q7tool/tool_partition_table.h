#pragma once
// The data directory's partition table file (shell/partition_table_file.h):
// written by "cpk table" from the archives there, and compared with them by
// "check". Both measure an archive as the file layer does when it binds it:
// its size in bytes and the entry count of its mounted table of contents.
#include <cstdint>
#include <string>
#include <vector>

// Size and entry count of the archive at `path`; false with a reason.
bool ToolMeasureArchive(const std::string& path, int64_t* size, int32_t* entries, std::string* error);

// The lines of "check" for the table file in `dataDir`, one per archive whose
// size or entry count differs from its record (or that is missing, or the
// file itself when it cannot be read): {name, reason}. Empty when the file is
// absent or agrees. `checked` counts the file and its records.
std::vector<std::pair<std::string, std::string>> ToolCheckPartitionTable(const std::string& dataDir, int* checked);
