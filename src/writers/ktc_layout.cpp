#include "writers/ktc_layout.h"

#include <algorithm>
#include <map>
#include <set>

#include "files/lz8.h"
#include "files/package_index.h"
#include "writers/ktc_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Walk {
  std::map<std::string, Bytes> contents;
  std::vector<SpanEntry> spans;  // contents filled in once the map is whole
  std::vector<SpanMark> marks;

  void Node(const KtcNode& node, const std::string& path) {
    for (const KtcNode& child : node.children) {
      const std::string childPath = path.empty() ? child.name : path + "/" + child.name;
      marks.push_back({child.record_offset, std::string(child.directory ? "folder " : "entry ") + childPath});
      if (child.directory) {
        Node(child, childPath);
        continue;
      }
      if (child.type > kPackageRecordLz) continue;
      const size_t dataOffset = (child.record_offset + kPackageRecordSize + child.name.size() + 1 + 15) & ~size_t(15);
      marks.push_back({dataOffset + child.stored_size, "after " + childPath});
      Bytes data;
      SpanCoder coder = SpanCoder::kRaw;
      if (child.type == kPackageRecordStored) {
        data.assign(child.data.begin(), child.data.begin() + child.size);
      } else {
        // The engine's limit on a stream's expansion (the reader refuses more).
        if (child.size > uint64_t(child.stored_size) * 33) continue;
        data.assign(child.size, 0);
        const int32_t written = Lz8Decode(data.data(), data.size(), child.data.data(), child.data.size());
        if (written < 0) continue;
        std::fill(data.begin() + written, data.end(), 0);
        coder = SpanCoder::kLz;
      }
      const auto at = contents.find(childPath);
      if (at == contents.end()) {
        contents.emplace(childPath, std::move(data));
      } else if (at->second != data) {
        continue;
      }
      SpanEntry span;
      span.offset = dataOffset;
      span.stored_size = child.stored_size;
      span.path = childPath;
      span.coder = coder;
      spans.push_back(std::move(span));
    }
  }
};

bool FolderIsFile(const std::string& path, const std::map<std::string, Bytes>& contents) {
  for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    if (contents.count(path.substr(0, slash)) != 0) return true;
  }
  return false;
}

}  // namespace

bool KtcUnpackWithLayout(const uint8_t* image, size_t size, std::vector<KtcLayoutFile>* files, std::string* layout,
                         std::string* error) {
  files->clear();
  KtcNode root;
  if (!KtcRead(image, size, &root, nullptr, error)) return false;
  Walk walk;
  walk.marks.push_back({0, "header"});
  walk.marks.push_back({root.record_offset, "root folder"});
  walk.Node(root, "");
  std::vector<SpanEntry> spans;
  for (SpanEntry& span : walk.spans) {
    if (FolderIsFile(span.path, walk.contents)) continue;
    span.contents = &walk.contents[span.path];
    spans.push_back(span);
  }
  *layout = "# package, " + std::to_string(size) + " bytes\n" + SpanLayoutText(image, size, std::move(spans), walk.marks);
  for (auto& [path, data] : walk.contents) {
    if (SpanPlainPath(path) && !FolderIsFile(path, walk.contents)) files->push_back(KtcLayoutFile{path, std::move(data)});
  }
  return true;
}

bool KtcPackWithLayout(std::string_view layout, const SpanFileReader& read, std::vector<uint8_t>* out,
                       std::string* error) {
  Bytes image;
  if (!SpanLayoutBuild(layout, read, &image, nullptr, error)) return false;
  KtcNode root;
  std::string reason;
  if (!KtcRead(image.data(), image.size(), &root, nullptr, &reason)) {
    *error = "the layout does not make a package the reader takes: " + reason;
    return false;
  }
  *out = std::move(image);
  return true;
}
