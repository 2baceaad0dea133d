#pragma once
// Writes package images (".ktc", read by files/package_index.h) from a tree of
// directories and files, and reads one back into such a tree for q7tool and
// tests. Entries are stored, LZ-coded (writers/lz8_encoder.h) or kept
// in separate files named "<package><prefix>_<name>", where the prefix is "_"
// and the name of each enclosing directory below the root. Resource
// containers and their companions are bytes like any other entry.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class KtcStorage : int32_t {
  kAuto = 0,      // LZ when the options ask for it and it is smaller, else stored
  kStored = 1,    // record type 1
  kLz = 2,        // record type 2, always
  kSeparate = 3,  // record type 3: the bytes go to a separate file
};

struct KtcNode {
  std::string name;
  bool directory = false;
  std::vector<KtcNode> children;  // directories
  std::vector<uint8_t> data;      // files: the entry's bytes (reader: the stored bytes as they are)
  KtcStorage storage = KtcStorage::kAuto;
  uint8_t align_shift = 4;  // the entry's block is aligned to 1 << shift

  // Filled by KtcRead.
  uint16_t type = 0;
  uint32_t stored_size = 0;
  uint32_t size = 0;          // size after copying or expansion; child count for directories
  size_t record_offset = 0;   // of the record in the image
  std::string separate_name;  // type 3 and above: "<prefix>_<name>", to follow the package's name
};

struct KtcWriterOptions {
  bool lz = false;                 // kAuto entries LZ-coded where that is smaller
  uint32_t buffer_alignment = 16;  // header word at offset 12
};

struct KtcSeparateFile {
  std::string name;  // "<prefix>_<name>": the package's own name goes before it
  std::vector<uint8_t> data;
};

// False with a one-line reason when the tree cannot be written (a name with a
// zero byte, sizes beyond 32 bits). `separate` (may be null) receives the
// separate files' bytes.
bool KtcWrite(const KtcNode& root, const KtcWriterOptions& options, std::vector<uint8_t>* out,
              std::vector<KtcSeparateFile>* separate, std::string* error);

// Reads an image's records, checking every offset, length and count. LZ
// streams are not expanded.
bool KtcRead(const uint8_t* image, size_t size, KtcNode* root, uint32_t* bufferAlignment, std::string* error);

// The flat named table: magic, count, 48-byte entries {offset, size, 8 bytes,
// 32-byte name}, then each item's bytes at a 16-byte boundary.
struct KtcTableItem {
  std::string name;  // 31 bytes at most
  std::vector<uint8_t> data;
};
bool KtcWriteTable(const std::vector<KtcTableItem>& items, std::vector<uint8_t>* out, std::string* error);
