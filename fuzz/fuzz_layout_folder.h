#pragma once
// The files a layout's unpack gave, kept by path for its pack to read back:
// a path the layout names that the unpack did not give is a fault.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "writers/span_layout.h"

class FuzzLayoutFolder {
 public:
  // Any unpacked-file record with `path` and `data`; the data is moved in.
  template <typename File>
  explicit FuzzLayoutFolder(std::vector<File>& files) {
    for (File& file : files) files_[file.path] = std::move(file.data);
  }
  // Reads from this folder, which must outlive the reader.
  SpanFileReader Reader() const {
    return [this](const std::string& path, std::vector<uint8_t>* out, std::string*) {
      const auto found = files_.find(path);
      if (found == files_.end()) std::abort();
      *out = found->second;
      return true;
    };
  }

 private:
  std::map<std::string, std::vector<uint8_t>> files_;
};
