#pragma once
// Writes resource containers (".srd" with ".srdi" and ".srdv"), read by
// resource/resource_file.h. For tests, q7tool and fuzz seeds.
//
// Usage:
//   SrdWriter writer;                                   // "$CFH", header block, ..., "$CT0"
//   SrdInfo info("body_tex");                           // the item's "$RSI"
//   int32_t level0 = info.AddLocation(SrdBase::kSrdv, pixels);   // data-location entry 0
//   int32_t shader = info.AddAttribute("OpShaderInfo", {});      // a top-level attribute
//   info.AddAttribute("Kind", SrdData().U32(2).bytes(), shader); // its child
//   SrdData record;                                     // the item's own block data
//   record.U32(0).U8(0).U8(level0).U16(32).U16(32);     // little-endian fields
//   writer.AddItem(kKt2TagTexture, record.bytes(), info);
//   SrdImages images;
//   if (!writer.Finish(&images, &error)) ...           // images.srd, images.srdi, images.srdv
//
// Blocks can also be built by hand (SrdBlock) and placed with AddBlock, e.g. an
// unknown wrapper block whose first child is an item made with MakeItem. A
// single embedded resource ("$CFH", item, "$CT0") comes from a writer with
// SrdWriterOptions::header_block = false.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/resource_block.h"

// Little-endian record builder for block data.
class SrdData {
 public:
  SrdData& U8(uint8_t value);
  SrdData& U16(uint16_t value);
  SrdData& U32(uint32_t value);
  SrdData& U64(uint64_t value);
  SrdData& I16(int16_t value) { return U16(uint16_t(value)); }
  SrdData& I32(int32_t value) { return U32(uint32_t(value)); }
  SrdData& F32(float value);
  SrdData& Bytes(const void* data, size_t size);
  SrdData& Bytes(const std::vector<uint8_t>& data) { return Bytes(data.data(), data.size()); }
  // The text and its terminating zero.
  SrdData& Text(const std::string& text);
  SrdData& Zeros(size_t count);
  // Zeros up to the next multiple of `alignment`.
  SrdData& Align(size_t alignment);
  // Overwrites a little-endian word written earlier (offsets from the start).
  void PatchU8(size_t offset, uint8_t value);
  void PatchU16(size_t offset, uint16_t value);
  void PatchU32(size_t offset, uint32_t value);

  size_t size() const { return bytes_.size(); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

// One block of the tree. Its children are followed by "$CT0" unless told otherwise.
struct SrdBlock {
  uint32_t tag = 0;  // big-endian compare value: "$TXR" -> 0x24545852
  std::vector<uint8_t> data;
  std::vector<SrdBlock> children;
  uint8_t extra_header = 0;        // extra header length in 16-byte units (written as zeros)
  uint8_t unread[3] = {0, 0, 0};   // header bytes 13-15 ("$CFH" carries 00 00 01)
  bool terminate_children = true;  // append "$CT0" after a non-empty child list

  SrdBlock() = default;
  // `tag`: one of kernel/resource_block.h's tags, or Kt2Tag("$XYZ").
  explicit SrdBlock(uint32_t tag, std::vector<uint8_t> data = {});
  SrdBlock& AddChild(SrdBlock child);

  // Appends the block (header, data padded to 16, children) to `out`.
  void AppendTo(std::vector<uint8_t>* out) const;
  // Bytes AppendTo adds.
  size_t GetTotalSize() const;

  static SrdBlock Terminator();  // "$CT0"
  static SrdBlock FileHeader();  // "$CFH"
};

// Where a data location points: bits 29-31 of its location word.
enum class SrdBase : uint32_t { kInfo = 0, kSrdi = 1, kSrdv = 2 };

// The companion images the locations of kSrdi and kSrdv go to, and the container.
struct SrdImages {
  std::vector<uint8_t> srd;
  std::vector<uint8_t> srdi;
  std::vector<uint8_t> srdv;
};

// Builds one item's "$RSI" block: name, data locations, attributes (with
// parents before children), raw chunks of data and relocations between them.
class SrdInfo {
 public:
  explicit SrdInfo(std::string name = "");
  void SetName(std::string name) { name_ = std::move(name); }

  // A data-location entry; returns its index. kInfo data goes inside the
  // "$RSI" data (16-byte aligned), the others to the end of that companion
  // (128-byte aligned) when the item is built.
  int32_t AddLocation(SrdBase base, std::vector<uint8_t> bytes);
  // A location entry with raw words, for entries no well-formed writer makes.
  int32_t AddRawLocation(uint32_t locationWord, uint32_t size, uint32_t alignment = 16);
  // An attribute; `parent` is the index of an earlier attribute, or -1 for top level. Returns its index.
  int32_t AddAttribute(const std::string& name, std::vector<uint8_t> value, int32_t parent = -1);
  // Raw bytes inside the "$RSI" data (16-byte aligned); returns the chunk's id.
  int32_t AddChunk(std::vector<uint8_t> bytes);
  // At build time, the 64-bit word at chunk + offset receives the "$RSI"-data
  // offset of targetChunk + targetOffset, and a relocation entry turns it into
  // a pointer when the item is read.
  void AddRelocation(int32_t chunk, uint32_t offset, int32_t targetChunk, uint32_t targetOffset);
  // The same from the 64-bit word at offset `offset` of an attribute's value
  // (text pointers inside an attribute).
  void AddAttributeRelocation(int32_t attribute, uint32_t offset, int32_t targetChunk, uint32_t targetOffset);

  int32_t GetLocationCount() const { return int32_t(locations_.size()); }

  // The "$RSI" block; companion bytes are appended to `images`. False (with a
  // reason) when a table offset or a location does not fit its field.
  bool Build(SrdImages* images, SrdBlock* out, std::string* error) const;

 private:
  struct Location {
    SrdBase base;
    std::vector<uint8_t> bytes;
    bool raw;
    uint32_t word, size, alignment;
  };
  struct Attribute {
    std::string name;
    std::vector<uint8_t> value;
    int32_t parent;
  };
  struct Relocation {
    int32_t chunk;
    uint32_t offset;
    int32_t target_chunk;
    uint32_t target_offset;
  };
  std::string name_;
  std::vector<Location> locations_;
  std::vector<Attribute> attributes_;
  std::vector<std::vector<uint8_t>> chunks_;
  std::vector<Relocation> attribute_relocations_;  // chunk = the attribute's index
  std::vector<Relocation> relocations_;
};

struct SrdWriterOptions {
  bool file_header = true;         // a leading "$CFH"
  bool header_block = true;        // the container header block (false: a single embedded resource)
  uint32_t header_word = 0;        // the header's word at offset 12
  std::vector<uint8_t> info_area;  // placed after the header's 16 bytes; its offset stored at 0
};

class SrdWriter {
 public:
  SrdWriter() = default;
  explicit SrdWriter(SrdWriterOptions options) : options_(std::move(options)) {}

  // An item block with its own data and its "$RSI" (followed by "$CT0"), not yet placed.
  SrdBlock MakeItem(uint32_t tag, std::vector<uint8_t> data, const SrdInfo& info);
  // Places an item at the top level; returns it (children may be added).
  SrdBlock& AddItem(uint32_t tag, std::vector<uint8_t> data, const SrdInfo& info);
  // Places any block at the top level (an unknown wrapper, raw test blocks). The
  // references returned here stay valid until the next block is placed.
  SrdBlock& AddBlock(SrdBlock block);

  // The three images. False with the first error met while building items.
  bool Finish(SrdImages* out, std::string* error);

 private:
  SrdWriterOptions options_;
  SrdImages images_;  // companions fill as items are made
  std::vector<SrdBlock> blocks_;
  std::string error_;
};
