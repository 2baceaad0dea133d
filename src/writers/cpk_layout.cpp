#include "writers/cpk_layout.h"

#include <cstdio>
#include <map>
#include <set>

#include "formats/cpk_archive.h"
#include "formats/crilayla.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint64_t kMaxExpansion = 1024;

// The path the tool unpacks an entry to.
std::string EntryPath(const CpkFileInfo& info) {
  if (info.file_name == nullptr) {
    char name[32];
    std::snprintf(name, sizeof(name), "%05d.bin", info.id);
    return name;
  }
  const std::string dir = info.dir_name != nullptr ? info.dir_name : "";
  return dir.empty() ? info.file_name : dir + "/" + info.file_name;
}

// A path one of whose folders is another entry's file cannot be unpacked beside it.
bool FolderIsFile(const std::string& path, const std::set<std::string>& paths) {
  for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    if (paths.count(path.substr(0, slash)) != 0) return true;
  }
  return false;
}

}  // namespace

bool CpkUnpackWithLayout(const uint8_t* archive, size_t size, std::vector<CpkLayoutFile>* files, std::string* layout,
                         std::string* error) {
  files->clear();
  CpkAnalyzer analyzer;
  if (!analyzer.MountFromMemory(archive, size)) {
    *error = "the archive does not mount";
    return false;
  }
  const CpkHeader& header = analyzer.GetHeader();
  std::vector<SpanMark> marks = {{0, "header block"}};
  const struct {
    uint64_t offset, size;
    const char* name;
  } tables[] = {{header.toc_offset, header.toc_size, "TOC"},
                {header.itoc_offset, header.itoc_size, "ITOC"},
                {header.gtoc_offset, header.gtoc_size, "GTOC"},
                {header.etoc_offset, header.etoc_size, "ETOC"}};
  for (const auto& table : tables) {
    if (table.size == 0) continue;
    marks.push_back({table.offset, std::string(table.name) + " (" + std::to_string(table.size) + " bytes)"});
    marks.push_back({table.offset + table.size, std::string("after the ") + table.name});
  }
  if (header.content_offset != 0) marks.push_back({header.content_offset, "content"});

  // Each path's bytes once; a second entry of that path with other bytes stays bytes.
  std::map<std::string, Bytes> contents;
  std::vector<std::pair<CpkFileInfo, std::string>> found;
  CriFsDecodeDevice device;
  const uint32_t count = analyzer.GetEntryCount();
  for (uint32_t n = 0; n < count; ++n) {
    CpkFileInfo info;
    if (analyzer.GetEntry(n, &info) != 1 || (info.stored_size == 0 && info.extracted_size != 0)) continue;
    const std::string path = EntryPath(info);
    if (!SpanPlainPath(path)) continue;
    const uint8_t* stored = archive + info.position;
    Bytes data;
    if (info.extracted_size == info.stored_size) {
      data.assign(stored, stored + info.stored_size);
    } else {
      // No CRILAYLA image expands this far: a larger claim is a lie, and the
      // entry stays as bytes rather than costing its claim in memory.
      if (uint64_t(info.extracted_size) > uint64_t(info.stored_size) * kMaxExpansion) continue;
      data.assign(info.extracted_size, 0);
      if (CriFsDecodeCompressed(&device, analyzer.GetCodec(), stored, info.stored_size, data.data(),
                                int64_t(data.size())) != int64_t(info.extracted_size)) {
        continue;
      }
    }
    const auto at = contents.find(path);
    if (at == contents.end()) {
      contents.emplace(path, std::move(data));
    } else if (at->second != data) {
      continue;
    }
    found.emplace_back(info, path);
  }
  std::set<std::string> paths;
  for (const auto& entry : contents) paths.insert(entry.first);
  std::vector<SpanEntry> spans;
  for (const auto& [info, path] : found) {
    if (FolderIsFile(path, paths)) continue;
    SpanEntry span;
    span.offset = info.position;
    span.stored_size = info.stored_size;
    span.path = path;
    span.contents = &contents[path];
    span.coder = info.extracted_size == info.stored_size ? SpanCoder::kRaw : SpanCoder::kLayla;
    spans.push_back(std::move(span));
  }
  *layout = "# CPK archive, " + std::to_string(size) + " bytes, " + std::to_string(count) + " entries\n" +
            SpanLayoutText(archive, size, std::move(spans), marks);
  for (auto& [path, data] : contents) {
    if (!FolderIsFile(path, paths)) files->push_back(CpkLayoutFile{path, std::move(data)});
  }
  return true;
}

bool CpkPackWithLayout(std::string_view layout, const SpanFileReader& read, std::vector<uint8_t>* out,
                       std::string* error) {
  Bytes archive;
  if (!SpanLayoutBuild(layout, read, &archive, nullptr, error)) return false;
  CpkAnalyzer analyzer;
  if (!analyzer.MountFromMemory(archive.data(), archive.size())) {
    *error = "the layout does not make an archive the reader mounts";
    return false;
  }
  *out = std::move(archive);
  return true;
}
