#pragma once
// The partition table a data directory may carry beside its archives
// ("partition_table.txt"): the game's built-in table describes the original
// data, so a data build of our own (the sample game) writes the sizes and
// entry counts of its own archives there, and the start-up binds and checks
// those instead. The check itself is never skipped: every record has a size
// and an entry count above zero.
//
// Text form: UTF-8 or ASCII, one record a line,
//   NAME<TAB>SIZE<TAB>ENTRY_COUNT<TAB>FLAG
// NAME an archive file name (no '/', at most kMaxNameLength bytes), SIZE the
// archive's size in bytes (1 .. 2^63-1), ENTRY_COUNT its entries (1 .. 2^31-1),
// FLAG 0 or 1 (1: bound and checked while the file server starts, as in the
// built-in table). Lines starting with '#' and blank lines are skipped; a
// trailing CR is ignored. At most kPartitionArchiveCount records, in binding
// order; a name may appear once.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/language_selection.h"

constexpr const char* kPartitionTableFileName = "partition_table.txt";

// Records and the storage their names point into; not copyable, since the
// records point into the object itself.
struct PartitionTableFile {
  static constexpr size_t kMaxFileSize = 8192;
  static constexpr size_t kMaxLineLength = 512;
  static constexpr size_t kMaxNameLength = 127;

  PartitionArchiveRecord records[kPartitionArchiveCount];
  int32_t count = 0;
  bool from_file = false;  // false: the built-in table
  char names[kPartitionArchiveCount][kMaxNameLength + 1] = {};

  PartitionTableFile() = default;
  PartitionTableFile(const PartitionTableFile&) = delete;
  PartitionTableFile& operator=(const PartitionTableFile&) = delete;
};

// Parses the text form into `out` (cleared first). False with a one-line
// reason in `error` ("line 3: entry count \"x\" is not a number"), `out` then
// left empty. `error` may be null; `errorSize` bytes are written at most.
bool ParsePartitionTableText(std::string_view text, PartitionTableFile* out, char* error, size_t errorSize);

// The partition table for the data directory `dataPath`: the records of
// `dataPath`/partition_table.txt when that file exists, else the built-in
// kPartitionArchiveTable (from_file false). A file that exists but cannot be
// read or parsed is an error (false, with the reason naming the file): the
// game must not fall back to a table that does not describe its archives.
bool LoadPartitionTable(const char* dataPath, PartitionTableFile* out, char* error, size_t errorSize);
