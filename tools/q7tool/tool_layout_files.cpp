#include "tool_layout_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "tool_common.h"

namespace fs = std::filesystem;

bool ToolWriteLayoutFiles(const std::string& dir, const std::vector<ToolLayoutFile>& files, const std::string& layout,
                          const std::string& layoutPath, std::string* error) {
  std::error_code failure;
  fs::create_directories(dir, failure);
  const fs::path root = fs::canonical(dir, failure);
  if (failure) {
    *error = dir + ": " + failure.message();
    return false;
  }
  for (const ToolLayoutFile& file : files) {
    if (!SpanPlainPath(*file.path)) {
      *error = "refusing the entry path \"" + *file.path + "\"";
      return false;
    }
    const fs::path target = root / *file.path;
    // Checked before any folder is made: a link already there may lead out.
    const fs::path resolved = fs::weakly_canonical(target, failure);
    const auto mismatch = std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
    if (failure || mismatch.first != root.end()) {
      *error = "the entry \"" + *file.path + "\" would leave " + dir;
      return false;
    }
    fs::create_directories(target.parent_path(), failure);
    if (failure) {
      *error = target.parent_path().string() + ": " + failure.message();
      return false;
    }
    if (!ToolWriteFile(target.string(), file.data->data(), file.data->size(), error)) return false;
  }
  return ToolWriteFile(layoutPath, reinterpret_cast<const uint8_t*>(layout.data()), layout.size(), error);
}

SpanFileReader ToolLayoutFileReader(const std::string& dir) {
  return [dir](const std::string& path, std::vector<uint8_t>* out, std::string* error) {
    return ToolReadFile((fs::path(dir) / path).string(), out, error);
  };
}
