#include "writers/srd_layout.h"

#include <cstring>
#include <map>
#include <set>

#include "kernel/byte_order.h"
#include "kernel/resource_block.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"

namespace {

using Block = Kt2ResourceBlock;
using Bytes = std::vector<uint8_t>;

// Deeper nests are no container a writer makes; their bytes stay bytes.
constexpr int kMaxDepth = 64;
constexpr size_t kMaxNameInPath = 80;

uint8_t* DataOf(Bytes& bytes) { return bytes.empty() ? nullptr : bytes.data(); }

std::string TagText(const uint8_t* block) {
  std::string tag;
  for (int i = 0; i < 4; ++i) tag += char(block[i]);
  return tag;
}

// The name a "$RSI" data holds, or "" when it has none ending inside the data.
std::string InfoName(const uint8_t* data, uint32_t size) {
  if (data == nullptr || size < kKt2InfoLocations) return "";
  const uint32_t offset = ReadLe32(data + kKt2InfoName);
  if (offset >= size) return "";
  const void* nul = std::memchr(data + offset, 0, size - offset);
  if (nul == nullptr) return "";
  return std::string(reinterpret_cast<const char*>(data + offset), static_cast<const uint8_t*>(nul) - (data + offset));
}

// A file name from an item name: one path component of plain characters.
std::string PathName(const std::string& name) {
  std::string out;
  for (const char c : name.substr(0, kMaxNameInPath)) {
    out += (c <= ' ' || c > '~' || c == '"' || c == '\\' || c == '/') ? '_' : c;
  }
  if (out.empty() || out[0] == '.') out = "_" + out;
  return out;
}

struct Walk {
  SrdLayoutImages* images = nullptr;  // a copy, only read
  std::vector<SpanMark> marks;
  std::vector<SpanEntry> srdi, srdv;
  std::map<std::string, Bytes> contents;
  std::set<std::string> names;  // item names given out, one per "$RSI"
  std::map<std::string, int> repeats;

  void List(uint8_t* block, const uint8_t* end, int depth) {
    if (depth > kMaxDepth) return;
    while (Block::IsValid(block, end)) {
      const uint32_t offset = uint32_t(block - images->srd.data());
      std::string label = std::string(size_t(depth) * 2, ' ') + TagText(block);
      if (uint8_t* info = Block::FindInfoBlock(block, end)) {
        label += " \"" + InfoName(Block::GetData(info), Block::GetDataSize(info)) + "\"";
      }
      label += ", data " + std::to_string(Block::GetDataSize(block)) + ", children " +
               std::to_string(Block::GetChildSize(block));
      marks.push_back({offset, label});
      if (Block::HasTag(block, kKt2TagInfo)) Locations(block);
      if (uint8_t* child = Block::GetFirstChild(block)) {
        marks.push_back({uint64_t(child - images->srd.data()), std::string(size_t(depth) * 2, ' ') + "children of " +
                                                                   TagText(block)});
        List(child, Block::GetChildEnd(block), depth + 1);
        const uint64_t after = uint64_t(Block::GetChildEnd(block) - images->srd.data());
        marks.push_back({after, std::string(size_t(depth) * 2, ' ') + "after " + TagText(block)});
      }
      if (Block::IsTerminator(block)) return;
      block = Block::GetNext(block, end);
    }
  }

  // Each location of a "$RSI" in a companion: an entry from its file.
  void Locations(uint8_t* info) {
    uint8_t* data = Block::GetData(info);
    const uint32_t size = Block::GetDataSize(info);
    if (data == nullptr) return;
    const std::string base = PathName(InfoName(data, size));
    std::string name = base;
    // Many items may share a name: each base counts its own repeats.
    for (int& n = repeats[base]; !names.insert(name).second;) name = base + "_" + std::to_string(++n + 1);
    Kt2ResourceBases bases;
    bases.srdi = images->has_srdi ? DataOf(images->srdi) : nullptr;
    bases.srdi_size = images->srdi.size();
    bases.srdv = images->has_srdv ? DataOf(images->srdv) : nullptr;
    bases.srdv_size = images->srdv.size();
    const int32_t count = Block::GetDataLocationCount(data, size);
    for (int32_t i = 0; i < count; ++i) {
      uint32_t length = 0;
      const uint8_t* at = Block::ResolveDataLocation(i, data, size, bases, &length);
      if (at == nullptr || length == 0) continue;
      const uint32_t base = ReadLe32(data + kKt2InfoLocations + uint32_t(i) * kKt2InfoLocationEntrySize) >> 29;
      if (base != kKt2LocationSrdi && base != kKt2LocationSrdv) continue;
      const bool inSrdi = base == kKt2LocationSrdi;
      const Bytes& image = inSrdi ? images->srdi : images->srdv;
      SpanEntry entry;
      entry.offset = uint64_t(at - image.data());
      entry.stored_size = length;
      entry.path = std::string(inSrdi ? "srdi/" : "srdv/") + name + "." + std::to_string(i) + ".bin";
      contents.emplace(entry.path, Bytes(at, at + length));
      (inSrdi ? srdi : srdv).push_back(std::move(entry));
    }
  }
};

// "line N: ..." of one part, counted from the top of the whole layout.
std::string ShiftLine(const std::string& error, int before) {
  if (error.compare(0, 5, "line ") != 0) return error;
  size_t end = 5;
  int number = 0;
  while (end < error.size() && error[end] >= '0' && error[end] <= '9' && number < 100000000) {
    number = number * 10 + (error[end++] - '0');
  }
  return "line " + std::to_string(number + before) + error.substr(end);
}

}  // namespace

bool SrdLoaderTakes(const SrdLayoutImages& images) {
  SrdLayoutImages copy = images;  // the load relocates in place
  Kt2ResourceFile file;
  return Kt2ResourceFile::Load(&file, DataOf(copy.srd), copy.srd.size(), copy.has_srdi ? DataOf(copy.srdi) : nullptr,
                               copy.srdi.size(), copy.has_srdv ? DataOf(copy.srdv) : nullptr, copy.srdv.size(),
                               Kt2ResourceFactory::GetInstance());
}

void SrdLayoutOf(const SrdLayoutImages& images, const std::string& title, std::vector<SrdLayoutFile>* files,
                 std::string* layout) {
  files->clear();
  SrdLayoutImages copy = images;
  Walk walk;
  walk.images = &copy;
  if (!copy.srd.empty()) walk.List(copy.srd.data(), copy.srd.data() + copy.srd.size(), 0);
  const auto spans = [&](std::vector<SpanEntry>& entries) {
    for (SpanEntry& entry : entries) entry.contents = &walk.contents[entry.path];
    return std::move(entries);
  };
  std::string text = "# " + title + ", " + std::to_string(images.srd.size()) + " bytes\n";
  text += SpanLayoutText(images.srd.data(), images.srd.size(), {}, walk.marks);
  if (images.has_srdi) {
    text += "part srdi\n# " + std::to_string(images.srdi.size()) + " bytes\n";
    text += SpanLayoutText(images.srdi.data(), images.srdi.size(), spans(walk.srdi), {});
  }
  if (images.has_srdv) {
    text += "part srdv\n# " + std::to_string(images.srdv.size()) + " bytes\n";
    text += SpanLayoutText(images.srdv.data(), images.srdv.size(), spans(walk.srdv), {});
  }
  *layout = std::move(text);
  for (auto& [path, data] : walk.contents) files->push_back(SrdLayoutFile{path, std::move(data)});
}

bool SrdUnpackWithLayout(const SrdLayoutImages& images, std::vector<SrdLayoutFile>* files, std::string* layout,
                         std::string* error) {
  files->clear();
  if (images.srd.size() < kKt2BlockHeaderSize || !SrdLoaderTakes(images)) {
    *error = "not a resource container the game's loader takes";
    return false;
  }
  SrdLayoutOf(images, "resource container", files, layout);
  return true;
}

bool SrdLayoutBuildParts(std::string_view layout, const SpanFileReader& read, SrdLayoutImages* out,
                         std::string* error) {
  // The parts: the container's lines, then each companion's after its "part" line.
  SrdLayoutImages images;
  int part = 0;  // 0 the container, 1 ".srdi", 2 ".srdv"
  int lineNumber = 0;
  int partStart = 0;
  size_t partFrom = 0;
  const auto build = [&](size_t to) {
    Bytes* target = part == 0 ? &images.srd : part == 1 ? &images.srdi : &images.srdv;
    std::string reason;
    if (!SpanLayoutBuild(layout.substr(partFrom, to - partFrom), read, target, nullptr, &reason)) {
      *error = ShiftLine(reason, partStart);
      return false;
    }
    return true;
  };
  size_t at = 0;
  while (at < layout.size()) {
    const size_t newline = layout.find('\n', at);
    const size_t next = newline == std::string_view::npos ? layout.size() : newline + 1;
    std::string_view line = layout.substr(at, next - at);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    ++lineNumber;
    if (line.substr(0, 5) == "part ") {
      const int wanted = line == "part srdi" ? 1 : line == "part srdv" ? 2 : 0;
      if (wanted <= part) {
        *error = "line " + std::to_string(lineNumber) + ": expected \"part srdi\" or \"part srdv\", once each, in that order";
        return false;
      }
      if (!build(at)) return false;
      part = wanted;
      (part == 1 ? images.has_srdi : images.has_srdv) = true;
      partStart = lineNumber;
      partFrom = next;
    }
    at = next;
  }
  if (!build(layout.size())) return false;
  *out = std::move(images);
  return true;
}

bool SrdPackWithLayout(std::string_view layout, const SpanFileReader& read, SrdLayoutImages* out, std::string* error) {
  SrdLayoutImages images;
  if (!SrdLayoutBuildParts(layout, read, &images, error)) return false;
  if (!SrdLoaderTakes(images)) {
    *error = "the layout does not make a resource container the game's loader takes";
    return false;
  }
  *out = std::move(images);
  return true;
}
