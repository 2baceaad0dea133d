#include "shell/partition_table_file.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/file.h"

namespace {

void Report(char* error, size_t errorSize, const char* format, ...) {
  if (error == nullptr || errorSize == 0) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(error, errorSize, format, args);
  va_end(args);
}

// A decimal number 0 .. limit, digits only.
bool ParseNumber(std::string_view text, uint64_t limit, uint64_t* out) {
  if (text.empty() || text.size() > 19) return false;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + uint64_t(c - '0');
  }
  if (value > limit) return false;
  *out = value;
  return true;
}

// The cell up to the next tab (or the end), and the rest after it.
std::string_view NextCell(std::string_view* rest, bool* more) {
  const size_t tab = rest->find('\t');
  std::string_view cell = rest->substr(0, tab);
  *more = tab != std::string_view::npos;
  *rest = *more ? rest->substr(tab + 1) : std::string_view();
  return cell;
}

// Printable for a message: at most 32 bytes of a cell.
std::string Shown(std::string_view cell) {
  std::string shown(cell.substr(0, 32));
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '"') c = '?';
  }
  return cell.size() > 32 ? shown + "..." : shown;
}

void Clear(PartitionTableFile* out) {
  for (PartitionArchiveRecord& record : out->records) record = PartitionArchiveRecord{};
  std::memset(out->names, 0, sizeof out->names);
  out->count = 0;
  out->from_file = false;
}

bool ParseRecord(std::string_view line, int32_t lineNumber, PartitionTableFile* out, char* error, size_t errorSize) {
  bool more = false;
  std::string_view cells[4];
  std::string_view rest = line;
  int32_t n = 0;
  for (; n < 4; ++n) {
    cells[n] = NextCell(&rest, &more);
    if (!more) break;
  }
  if (n != 3 || more) {
    Report(error, errorSize, "line %d: expected NAME<TAB>SIZE<TAB>ENTRY_COUNT<TAB>FLAG", lineNumber);
    return false;
  }
  const std::string_view name = cells[0];
  if (name.empty() || name.size() > PartitionTableFile::kMaxNameLength ||
      name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos || name == "." || name == "..") {
    Report(error, errorSize, "line %d: archive name \"%s\" is empty, too long or not a file name", lineNumber,
           Shown(name).c_str());
    return false;
  }
  for (int32_t i = 0; i < out->count; ++i) {
    if (name == out->names[i]) {
      Report(error, errorSize, "line %d: archive \"%s\" is listed twice", lineNumber, Shown(name).c_str());
      return false;
    }
  }
  if (out->count >= kPartitionArchiveCount) {
    Report(error, errorSize, "line %d: more than %d archives", lineNumber, kPartitionArchiveCount);
    return false;
  }
  uint64_t size = 0, entries = 0, flag = 0;
  if (!ParseNumber(cells[1], INT64_MAX, &size) || size == 0) {
    Report(error, errorSize, "line %d: size \"%s\" is not a number from 1 to %lld", lineNumber,
           Shown(cells[1]).c_str(), static_cast<long long>(INT64_MAX));
    return false;
  }
  if (!ParseNumber(cells[2], INT32_MAX, &entries) || entries == 0) {
    Report(error, errorSize, "line %d: entry count \"%s\" is not a number from 1 to %d", lineNumber,
           Shown(cells[2]).c_str(), INT32_MAX);
    return false;
  }
  if (!ParseNumber(cells[3], 1, &flag)) {
    Report(error, errorSize, "line %d: flag \"%s\" is not 0 or 1", lineNumber, Shown(cells[3]).c_str());
    return false;
  }
  char* stored = out->names[out->count];
  std::memcpy(stored, name.data(), name.size());
  stored[name.size()] = '\0';
  PartitionArchiveRecord& record = out->records[out->count++];
  record.name = stored;
  record.size = size;
  record.entry_count = static_cast<int32_t>(entries);
  record.flag = static_cast<int32_t>(flag);
  record.reserved = 0;
  return true;
}

}  // namespace

bool ParsePartitionTableText(std::string_view text, PartitionTableFile* out, char* error, size_t errorSize) {
  Clear(out);
  if (text.size() > PartitionTableFile::kMaxFileSize) {
    Report(error, errorSize, "larger than %zu bytes", PartitionTableFile::kMaxFileSize);
    return false;
  }
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int32_t lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.size() > PartitionTableFile::kMaxLineLength) {
      Report(error, errorSize, "line %d: longer than %zu bytes", lineNumber, PartitionTableFile::kMaxLineLength);
      Clear(out);
      return false;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#') continue;
    if (!ParseRecord(line, lineNumber, out, error, errorSize)) {
      Clear(out);
      return false;
    }
  }
  if (out->count == 0) {
    Report(error, errorSize, "no archive is listed");
    return false;
  }
  out->from_file = true;
  return true;
}

bool LoadPartitionTable(const char* dataPath, PartitionTableFile* out, char* error, size_t errorSize) {
  Clear(out);
  const std::string path = std::string(dataPath != nullptr && *dataPath != '\0' ? dataPath : ".") + "/" +
                           kPartitionTableFileName;
  std::string text;
  const platform::FileResult result =
      platform::ReadWholeFile(path.c_str(), static_cast<int64_t>(PartitionTableFile::kMaxFileSize), &text);
  if (result == platform::FileResult::kNotFound) {
    for (int32_t i = 0; i < kPartitionArchiveCount; ++i) {
      out->records[i] = kPartitionArchiveTable[i];
      if (out->records[i].name != nullptr) ++out->count;
    }
    return true;
  }
  if (result != platform::FileResult::kOk) {
    Report(error, errorSize, "%s: %s", path.c_str(),
           result == platform::FileResult::kInvalid ? "larger than the limit" : platform::FileResultName(result));
    return false;
  }
  char reason[256] = {};
  if (!ParsePartitionTableText(text, out, reason, sizeof reason)) {
    Report(error, errorSize, "%s: %s", path.c_str(), reason);
    return false;
  }
  return true;
}
