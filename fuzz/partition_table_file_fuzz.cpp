// Feeds arbitrary bytes to the partition-table file parser: it must end, and
// what it accepts must hold only records within the limits, their names in
// the table's own storage; a refusal leaves no record and a one-line reason.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "shell/partition_table_file.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PartitionTableFile table;
  char error[256];
  const bool ok = ParsePartitionTableText(std::string_view(reinterpret_cast<const char*>(data), size), &table, error,
                                          sizeof error);
  if (!ok) {
    Check(table.count == 0 && table.records[0].name == nullptr);
    Check(std::strchr(error, '\n') == nullptr && error[0] != '\0');
    return 0;
  }
  Check(table.count >= 1 && table.count <= kPartitionArchiveCount);
  for (int32_t i = 0; i < table.count; ++i) {
    const PartitionArchiveRecord& record = table.records[i];
    Check(record.name == table.names[i]);
    const size_t length = std::strlen(record.name);
    Check(length >= 1 && length <= PartitionTableFile::kMaxNameLength);
    Check(std::strchr(record.name, '/') == nullptr);
    Check(record.size >= 1 && record.size <= uint64_t(INT64_MAX));
    Check(record.entry_count >= 1);
    Check(record.flag == 0 || record.flag == 1);
    for (int32_t j = 0; j < i; ++j) Check(std::strcmp(record.name, table.records[j].name) != 0);
  }
  for (int32_t i = table.count; i < kPartitionArchiveCount; ++i) Check(table.records[i].name == nullptr);
  return 0;
}
