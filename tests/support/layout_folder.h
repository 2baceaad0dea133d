#pragma once
// The layout round-trip tests' folder: the files an unpack gave, held in
// memory by path and read back as pack reads a folder on disk; and the count
// of a layout's lines of one kind ("file ").
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "writers/span_layout.h"

inline size_t CountLayoutLines(const std::string& text, const std::string& start) {
  size_t count = 0;
  for (size_t at = 0; at < text.size();) {
    if (text.compare(at, start.size(), start) == 0) ++count;
    const size_t end = text.find('\n', at);
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return count;
}

class LayoutFolder {
 public:
  // Any unpacked-file record with `path` and `data`.
  template <typename File>
  explicit LayoutFolder(const std::vector<File>& files) {
    for (const File& file : files) files_[file.path] = file.data;
  }
  // Reads from this folder, which must outlive the reader.
  SpanFileReader Reader() const {
    return [this](const std::string& path, std::vector<uint8_t>* out, std::string* reason) {
      const auto found = files_.find(path);
      if (found == files_.end()) {
        *reason = path + ": no such file";
        return false;
      }
      *out = found->second;
      return true;
    };
  }

 private:
  std::map<std::string, std::vector<uint8_t>> files_;
};
