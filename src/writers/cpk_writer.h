#pragma once
// Builds CPK archives from a list of entries: the header block, a TOC sorted the
// way the reader searches it, an ID table (an ID-to-row map or DataL/DataH
// lists), optional group and extension tables, block and entry checksums,
// aligned content and, when asked, CRILAYLA-compressed entries.
//
// Layout: header block at 0 (2048 bytes), TOC at 2048, then the ITOC and GTOC
// blocks (each at a 2048 boundary), the content from ContentOffset, the ETOC
// last. ID-addressed content is laid out in ascending ID order, each entry
// padded to "Align", which is what the reader's position sums expect.
#include <cstdint>
#include <string>
#include <vector>

struct CpkWriterEntry {
  std::string path;  // "dir/sub/name.bin"; the last '/' splits directory and file name
  std::vector<uint8_t> data;
  int64_t id = -1;  // -1: none
  std::string user_string;
  std::string group;      // GTOC group path ("a/b"); empty: in no group
  std::string attribute;  // GTOC attribute within the group
};

enum class CpkIdTable {
  kAuto,    // DataL/DataH when any entry has an ID, else none
  kNone,    // TOC only; each row's ID column holds its row number
  kIdMap,   // "EID" 1: ITOC rows map IDs to TOC rows
  kDataLH,  // "EID" 0: DataL/DataH lists (IDs 0-65535)
};

struct CpkWriterOptions {
  uint16_t align = 2048;  // a power of two; 0 stands for 65536
  bool compress = false;  // CRILAYLA per entry, where it pays
  bool toc = true;        // false: an ID-only archive (needs DataL/DataH)
  CpkIdTable id_table = CpkIdTable::kAuto;
  bool gtoc = false;  // needs entries with groups
  bool etoc = false;
  std::string local_dir;
  bool sorted = true;  // sort the TOC by path ("Sorted" 1); false keeps entry order and allows duplicates
  bool block_crcs = true;
  bool entry_crcs = true;
  bool crc_table = false;  // block checksums in a nested "CrcTable" instead of the three columns
  bool scramble = false;   // tables XOR-scrambled (plain flag 0)
  bool write_mode = true;  // a "CpkMode" column (else the reader derives the mode)
  uint32_t codec = 0;
  uint64_t update_date_time = 0;
};

// False with a one-line reason in `error` when the entries cannot be written.
bool CpkWrite(const std::vector<CpkWriterEntry>& entries, const CpkWriterOptions& options, std::vector<uint8_t>* out,
              std::string* error);
