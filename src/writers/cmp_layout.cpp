#include "writers/cmp_layout.h"

#include <algorithm>
#include <cstring>

#include "files/cmp_codecs.h"
#include "files/cmp_container.h"
#include "files/file.h"
#include "kernel/byte_order.h"
#include "writers/description_text.h"

namespace {

using Bytes = std::vector<uint8_t>;

// No chunk expands more than this many times its own size (LZ tokens of 2 bytes
// for 127, Huffman codes of at least one bit), so larger claims are lies.
constexpr uint64_t kMaxExpansion = 1024;
constexpr size_t kRecordSize = 16;

int32_t CodecOfTag(const uint8_t* chunk) {
  static const struct {
    const char* tag;
    int32_t codec;
  } kTags[] = {{"$CR0", kCmpCodecStored}, {"$CL0", kCmpCodecCl0},     {"$CLN", kCmpCodecCln}, {"$CL1", kCmpCodecCl1},
               {"$CL2", kCmpCodecCl2},    {"$CH0", kCmpCodecHuffman}, {"$CLH", kCmpCodecClh}};
  for (const auto& entry : kTags) {
    if (std::memcmp(chunk, entry.tag, 4) == 0) return entry.codec;
  }
  return -1;
}

// The chunk our encoder makes of `n` bytes with `codec` (empty when it cannot).
Bytes Encode(int32_t codec, const uint8_t* input, size_t n) {
  size_t outSize = 0, workSize = 0;
  CmpGetBufferSizes(&outSize, &workSize, codec, n);
  Bytes chunk(outSize + kCmpChunkHeaderSize);
  Bytes work(codec == kCmpCodecClh ? outSize : workSize);
  const size_t length = CmpEncodeBlock(chunk.data(), chunk.size(), work.empty() ? nullptr : work.data(), work.size(),
                                       input, n, codec, nullptr, nullptr);
  chunk.resize(length);
  return chunk;
}

// The expanded sizes of the blocks of a container whose size record is `record`.
std::vector<size_t> BlockParts(const uint8_t* record) {
  const size_t expanded = ReadBe32(record);
  const size_t blockSize = size_t(ReadBe16(record + 12)) * 1024;
  if (blockSize == 0) return {expanded};
  std::vector<size_t> parts;
  for (size_t done = 0; done < expanded; done += parts.back()) parts.push_back(std::min(blockSize, expanded - done));
  return parts;
}

std::string HexLine(const char* word, const uint8_t* bytes, size_t count) {
  return std::string(word) + " " + DescriptionHexText(bytes, count) + "\n";
}

bool Decodes(const uint8_t* container, size_t size, const uint8_t* expanded, size_t expandedSize) {
  uint32_t claimed = 0, workSize = 0;
  if (!CmpGetSizes(&claimed, &workSize, container, size) || claimed != expandedSize ||
      workSize > uint64_t(size) * kMaxExpansion)
    return false;
  Bytes out(expandedSize), work(workSize);
  return CmpDecode(out.data(), out.size(), work.data(), work.size(), container, size) == 1 &&
         std::equal(out.begin(), out.end(), expanded);
}

}  // namespace

bool CmpUnpackWithLayout(const uint8_t* file, size_t size, std::vector<uint8_t>* expanded, std::string* layout,
                         std::string* error) {
  const size_t head = size >= size_t(kKtFilePrefixSize) && ReadLe32(file) == kKtFileCompressedPackageMagic
                          ? size_t(kKtFilePrefixSize)
                          : 0;
  const uint8_t* container = file + head;
  const size_t containerSize = size - head;
  uint32_t expandedSize = 0, workSize = 0;
  if (!CmpGetSizes(&expandedSize, &workSize, container, containerSize)) {
    *error = "not a \"$CMP\" container";
    return false;
  }
  const uint64_t limit = uint64_t(containerSize) * kMaxExpansion;
  if (expandedSize > limit || workSize > limit) {
    *error = "the container claims sizes its blocks cannot hold";
    return false;
  }
  expanded->assign(expandedSize, 0);
  Bytes work(workSize);
  if (CmpDecode(expanded->data(), expanded->size(), work.data(), work.size(), container, containerSize) != 1) {
    *error = "damaged container";
    return false;
  }

  if (layout == nullptr) return true;
  // The decoder accepted it: every offset below lies inside the bytes.
  layout->clear();
  if (head != 0) *layout += HexLine("prefix", file, head);
  *layout += HexLine("header", container, 16);
  const size_t record = 16 + 16 * size_t(container[12]);
  if (record > 16) *layout += HexLine("extra", container + 16, record - 16);
  *layout += HexLine("record", container + record, kRecordSize);
  const size_t blocksStart = record + kRecordSize;
  size_t at = blocksStart;
  size_t done = 0;
  for (size_t part : BlockParts(container + record)) {
    const uint8_t* chunk = container + at;
    const size_t length = ReadBe32(chunk + 8);
    const int32_t codec = CodecOfTag(chunk);
    const Bytes again = Encode(codec, expanded->data() + done, part);
    if (again.size() == length && std::equal(again.begin(), again.end(), chunk)) {
      *layout += "block " + std::to_string(codec) + "\n";
    } else {
      *layout += HexLine("block stored", chunk, length);
    }
    at += length;
    done += part;
  }
  if (at < containerSize) *layout += HexLine("after", container + at, containerSize - at);
  return true;
}

bool CmpPackWithLayout(std::string_view layout, const uint8_t* expanded, size_t expandedSize, std::vector<uint8_t>* out,
                       std::string* error) {
  Bytes file;
  size_t head = 0;
  Bytes record;
  std::vector<size_t> parts;
  size_t block = 0;
  size_t done = 0;
  int lineNumber = 0;
  const auto fail = [&](const std::string& reason) {
    *error = "line " + std::to_string(lineNumber) + ": " + reason;
    return false;
  };
  std::string_view line;
  while (DescriptionNextLine(&layout, &line)) {
    ++lineNumber;
    if (line.empty() || line[0] == '#') continue;
    const size_t space = line.rfind(' ');
    const std::string_view word = line.substr(0, space);
    Bytes bytes;
    const bool hex = space != std::string_view::npos && DescriptionHexBytes(line.substr(space + 1), &bytes);
    if (word == "block" && space != std::string_view::npos) {
      uint64_t codec = 0;
      if (!DescriptionNumber(std::string(line.substr(space + 1)), kCmpCodecClh, &codec)) {
        return fail("block takes a codec number from 0 to 6, or \"stored\" and the chunk's bytes");
      }
      if (block >= parts.size()) return fail("a block more than the size record has");
      const Bytes chunk = Encode(int32_t(codec), expanded + done, parts[block]);
      if (chunk.empty()) return fail("codec " + std::to_string(codec) + " cannot code this block");
      file.insert(file.end(), chunk.begin(), chunk.end());
      done += parts[block++];
      continue;
    }
    if (!hex) return fail("expected prefix, header, extra, record, block or after, then bytes in hexadecimal");
    if (word == "block stored") {
      if (block >= parts.size()) return fail("a block more than the size record has");
      done += parts[block++];
    } else if (word == "prefix") {
      if (!file.empty()) return fail("the prefix comes first");
      head = bytes.size();
    } else if (word == "record") {
      if (bytes.size() != kRecordSize) return fail("the size record has 16 bytes");
      if (ReadBe32(bytes.data()) != expandedSize) {
        return fail("the layout is for " + std::to_string(ReadBe32(bytes.data())) + " expanded bytes, not " +
                    std::to_string(expandedSize));
      }
      record = bytes;
      parts = BlockParts(record.data());
    } else if (word != "header" && word != "extra" && word != "after") {
      return fail("unknown statement \"" + std::string(word) + "\"");
    }
    file.insert(file.end(), bytes.begin(), bytes.end());
  }
  if (record.empty()) {
    *error = "the layout has no size record";
    return false;
  }
  if (block != parts.size()) {
    *error = "the layout has " + std::to_string(block) + " blocks, the size record " + std::to_string(parts.size());
    return false;
  }
  if (!Decodes(file.data() + head, file.size() - head, expanded, expandedSize)) {
    *error = "the layout does not make a container of these bytes (changed bytes pack without a layout)";
    return false;
  }
  *out = std::move(file);
  return true;
}
