#pragma once
// The CPK archive: one file holding many, with its header and tables of contents
// kept as "@UTF" tables behind small little-endian block preambles. Entries are
// found by path (TOC), by numeric ID (ITOC) or through named groups (GTOC).
//
// CpkAnalyzer owns the decoded tables of one archive and answers the lookups.
// It does not read files itself: the mount sequence reads the header block and
// the TOC, ITOC and GTOC blocks (in whatever way it likes) and hands each to
// ParseHeader / ParseTocBlock / ParseItocBlock / ParseGtocBlock, then marks the
// analyzer mounted (SetState(kCpkStateMounted)). MountFromMemory does all of that
// at once for an archive held whole in memory (tools, tests).
//
// Every entry found is checked against the archive's size (SetArchiveSize): an
// entry whose data would lie past the archive's end is not handed out.
#include <cstddef>
#include <cstdint>

#include "formats/utf_table.h"

// The header block: the reader always reads this much from the archive's start.
constexpr uint32_t kCpkHeaderBlockSize = 2048;
// TOC data offsets count from here.
constexpr uint64_t kCpkTocDataBase = 2048;
// Block preamble before each table: magic, plain flag, 11 unread bytes.
constexpr uint32_t kCpkBlockPreamble = 16;

// Mount states (the mount sequence drives them; lookups need kCpkStateMounted).
enum : int32_t {
  kCpkStateFailed = -1,
  kCpkStateIdle = 0,
  kCpkStateMounted = 26,
};

// Block numbers of the checksummed tables.
enum : int32_t {
  kCpkBlockToc = 0,
  kCpkBlockItoc = 1,
  kCpkBlockGtoc = 2,
};

enum class CpkHeaderResult : int32_t {
  kOk = 0,
  kNotCpk = 1,    // wrong magic (reported)
  kBroken = 2,    // header table outside the block or damaged (reported)
  kNoMemory = 3,  // the header table or its CRC table could not be created (NOT reported: the caller knows its heaps)
};

// The header table's values, in the table's order, each with the width read.
struct CpkHeader {
  uint64_t update_date_time;
  uint64_t content_offset;
  uint64_t content_size;
  uint64_t toc_offset;
  uint64_t toc_size;
  uint64_t etoc_offset;
  uint64_t etoc_size;
  uint64_t itoc_offset;
  uint64_t itoc_size;
  uint64_t gtoc_offset;
  uint64_t gtoc_size;
  uint32_t updates;
  uint16_t version;
  uint16_t revision;
  uint16_t align;
  uint16_t sorted;
  uint16_t eid;
  int32_t cpk_mode;
  uint16_t enable_file_name;
  uint32_t toc_crc;
  uint32_t itoc_crc;
  uint32_t gtoc_crc;
  uint32_t codec;
  uint32_t dpk_itoc;
  uint32_t files;
  uint16_t enable_toc_crc;
  uint16_t enable_file_crc;
  uint32_t crc_mode;
  // Per-archive switch: verify block checksums while parsing (default 0).
  uint16_t toc_crc_check;
};

struct TocInfo {
  UtfTable* table;
  uint32_t files;  // the table's row count
  const CpkHeader* header;
};

struct ItocInfo {
  // Form 2 ("EID" 0): DataL and DataH. Form 1 ("EID" 1): `map` only.
  UtfTable* table;  // the ITOC table itself
  UtfTable* data_l;
  UtfTable* data_h;
  uint32_t files_l;
  uint32_t files_h;
  uint16_t align;
  uint32_t content_offset;  // low 32 bits
  // Offset cache (BuildIdOffsetCache): sums of rounded stored sizes.
  uint32_t cache_step;  // 0: no cache
  const uint64_t* cache_l;
  const uint64_t* cache_h;
  uint32_t cache_l_count;
  uint32_t cache_h_count;
};

struct GtocInfo {
  UtfTable* table;
  UtfTable* gdata;
  UtfTable* fdata;
  UtfTable* attr_data;
  UtfTable* ginf_data;  // may be null
  uint32_t gdata_rows;
  uint32_t fdata_rows;
  uint32_t attr_rows;
  uint32_t ginf_rows;
  uint16_t align;
  uint32_t files;
};

struct EtocInfo {
  UtfTable* table;
  uint32_t rows;
};

// The full result of a lookup.
struct CpkFileInfo {
  const char* dir_name;   // null for ID-only entries
  const char* file_name;  // null for ID-only entries
  uint32_t stored_size;
  uint32_t extracted_size;
  uint64_t position;  // in the bound file, base included
  int32_t id;         // -1 when not found
  const char* user_string;
  uint32_t crc;
};

struct CpkFileLocation {
  uint32_t stored_size;
  uint32_t extracted_size;
  uint64_t position;
};

// 'a'-'z' to upper case and '\\' to '/'.
char CpkFoldChar(char c);
// 0 equal, 1 when folded a is greater, -1 when less (as signed 8-bit values).
int32_t CpkCharCompare(char a, char b);
// `path` against the entry dir + "/" + file (the file alone for a null or empty
// dir): <0 path first, 0 equal, >0 path after.
int32_t CpkPathCompare(const char* path, const char* dir_name, const char* file_name);

// The block checksum: h = seed, h = h * 769 + byte, 0 becomes 1, complemented.
uint32_t CpkCrc32(uint32_t seed, const uint8_t* data, uint64_t size);
uint32_t CpkBlockCrcSeed(int32_t block);
// Whether the plain table bytes of block `block` (0 TOC, 1 ITOC, 2 GTOC) match `expected`.
bool criCpkAnalyzer_CheckTocCrc32(int32_t block, const uint8_t* table_bytes, uint64_t size, uint32_t expected);
// An entry's checksum: the same hash seeded with its stored size.
inline uint32_t CpkEntryCrc32(const uint8_t* data, uint32_t size) { return CpkCrc32(size, data, size); }

// The table scrambling (a block whose plain flag is 0): XOR with a byte stream
// starting at the seed, each byte the previous one times the multiplier.
constexpr uint8_t kCpkScrambleSeed = 0x5F;
constexpr uint8_t kCpkScrambleMultiplier = 0x15;
void CpkScramble(uint8_t* bytes, size_t size);  // its own inverse

class CpkAnalyzer {
 public:
  CpkAnalyzer();
  ~CpkAnalyzer();
  CpkAnalyzer(const CpkAnalyzer&) = delete;
  CpkAnalyzer& operator=(const CpkAnalyzer&) = delete;

  // Library-wide checksum switch: 1 for an argument of 1, else 0 (initially 1).
  static void SetCrcSwitch(int32_t value);
  static int32_t GetCrcSwitch();

  // Allocator for the "@UTF" tables; kept, not copied. Null: UtfDefaultAllocator().
  void SetUtfAllocator(UtfAllocator* allocator) {
    utf_allocator_ = allocator != nullptr ? allocator : UtfDefaultAllocator();
  }
  // Position of the archive within the bound file (added to every data position).
  void SetBasePosition(uint64_t base) { base_position_ = base; }
  uint64_t GetBasePosition() const { return base_position_; }
  // Length of the archive from its base; 0 until known (then entries cannot be
  // checked and no lookup succeeds).
  void SetArchiveSize(uint64_t size) { archive_size_ = size; }
  uint64_t GetArchiveSize() const { return archive_size_; }

  int32_t GetState() const { return state_; }
  void SetState(int32_t state) { state_ = state; }
  bool IsMounted() const { return state_ == kCpkStateMounted; }

  // --- Parsing, for the mount sequence -------------------------------------
  // `block` is the first kCpkHeaderBlockSize bytes (fewer when the archive is
  // shorter); descrambled in place when needed and not kept.
  CpkHeaderResult ParseHeader(uint8_t* block, size_t length);
  // `block` holds a whole block (preamble included) of the header's size for it;
  // it must stay valid, writable and unmoved while mounted (tables point into it).
  // Descrambles in place, verifies the checksum when all three switches say so,
  // creates the tables. A table that cannot be created sets the block's stored
  // checksum to 0 (a memory failure, not a checksum failure) and fails.
  bool ParseTocBlock(uint8_t* block, uint64_t size);
  bool ParseItocBlock(uint8_t* block, uint64_t size);
  bool ParseGtocBlock(uint8_t* block, uint64_t size);
  bool ParseEtocBlock(uint8_t* block, uint64_t size);
  // Frees the tables (not the block buffers) and clears the records; state 0.
  void ReleaseTables();
  void ReleaseToc();
  void ReleaseItoc();
  void ReleaseGtoc();
  void ReleaseEtoc();

  // Mounts an archive held whole in memory (not copied: `data` must outlive the
  // analyzer; the table blocks are copied, since they are descrambled in place).
  // Sets the archive size; ends in state 26 or -1.
  bool MountFromMemory(const uint8_t* data, size_t size);

  const CpkHeader& GetHeader() const { return header_; }
  CpkHeader* MutableHeader() { return &header_; }
  const TocInfo& GetTocInfo() const { return toc_; }
  const ItocInfo& GetItocInfo() const { return itoc_; }
  const GtocInfo& GetGtocInfo() const { return gtoc_; }
  const EtocInfo& GetEtocInfo() const { return etoc_; }

  // --- Lookups: 1 on success; on failure 0 with the record zeroed (ID -1) ---
  int32_t FindByPath(const char* path, CpkFileInfo* info) const;
  int32_t FindByPath(const char* path, CpkFileLocation* location) const;
  int32_t FindById(uint32_t id, CpkFileInfo* info) const;
  int32_t FindById(uint32_t id, CpkFileLocation* location) const;
  int32_t GetByTocIndex(uint32_t row, CpkFileInfo* info) const;
  int32_t GetByTocIndex(uint32_t row, CpkFileLocation* location) const;
  int32_t GetByItocIndex(uint32_t index, CpkFileInfo* info) const;
  int32_t GetEntry(uint32_t n, CpkFileInfo* info) const;
  // The n-th entry in ascending ID order, DataL and DataH merged.
  int32_t GetNthById(uint32_t n, CpkFileInfo* info) const;
  // TOC row of a path, -1 when none.
  int32_t FindTocRow(const char* path) const;
  // ID of TOC row n (-1 when none) and its names.
  int32_t GetTocId(uint32_t row) const;
  int32_t GetTocNames(uint32_t row, const char** dir_name, const char** file_name) const;
  // Number of entries reachable by TOC row (with a TOC) or by ITOC position.
  uint32_t GetEntryCount() const;

  const char* GetLocalDir() const;
  int32_t GetEtocEntry(uint32_t n, const char** local_dir, uint64_t* update_date_time) const;

  uint32_t GetFiles() const { return header_.files; }
  uint32_t GetCodec() const { return header_.codec; }
  uint16_t GetSorted() const { return header_.sorted; }
  uint16_t GetEid() const { return header_.eid; }
  uint16_t GetAlign() const { return header_.align; }
  int32_t GetMode() const { return header_.cpk_mode; }
  int32_t IsFileNameEnabled() const { return header_.enable_file_name != 0; }
  int32_t IsTocCrcEnabled() const { return header_.enable_toc_crc != 0; }
  int32_t IsFileCrcEnabled() const { return header_.enable_file_crc != 0; }
  bool HasToc() const { return IsMounted() && toc_.table != nullptr; }
  bool HasItoc() const { return IsMounted() && itoc_.table != nullptr; }
  bool HasGtoc() const { return IsMounted() && gtoc_.table != nullptr; }

  // Sums of rounded stored sizes at every `step` rows of DataL and DataH into
  // the caller's buffer (kept by reference); 1 when used, 0 when not.
  int32_t BuildIdOffsetCache(uint64_t* buffer, uint32_t capacity, uint32_t step);
  // Entries needed by BuildIdOffsetCache for a step.
  uint32_t IdOffsetCacheSize(uint32_t step) const;

  // --- Groups ---
  // Row of a '/'-separated group path in Gdata (null or "" is the root, 0); -1 when none.
  int32_t FindGroup(const char* path) const;
  // Index of an attribute in AttrData (-1 when none) and its alignment (0 read as 1).
  int32_t FindAttribute(const char* name, uint16_t* align) const;
  // File count and total size of a group, or of one attribute in it (attribute
  // null or ""), from GinfData. 0 when there is no such summary.
  int32_t GetGroupInfo(const char* group, const char* attribute, uint32_t* files, uint64_t* total_size) const;
  // The n-th file of a group (optionally of one attribute), in TOC order.
  int32_t GetGroupFile(const char* group, const char* attribute, uint32_t n, CpkFileInfo* info) const;

 private:
  struct OwnedBlock {
    uint8_t* data;
    uint64_t size;
  };

  UtfTable* _CreateTable(const uint8_t* bytes, size_t length) const;
  UtfTable* _CreateNested(UtfTable* parent, uint32_t row, const char* column) const;
  uint8_t* _PrepareBlock(uint8_t* block, uint64_t size, int32_t crc_block, uint32_t stored_crc, bool* crc_failed) const;
  int32_t _TocRowToInfo(uint32_t row, CpkFileInfo* info) const;
  int32_t _IdToInfo(uint32_t id, CpkFileInfo* info) const;
  int32_t _SearchId(const UtfTable* table, uint32_t rows, uint32_t id) const;
  uint64_t _RoundedSum(const UtfTable* table, bool wide, uint32_t count, const uint64_t* cache,
                       uint32_t cache_count) const;
  uint64_t _Round(uint64_t size) const;
  bool _CheckRange(uint64_t position, uint32_t stored_size) const;
  void _FreeOwnedBlocks();

  int32_t state_ = kCpkStateIdle;
  CpkHeader header_{};
  TocInfo toc_{};
  ItocInfo itoc_{};
  GtocInfo gtoc_{};
  EtocInfo etoc_{};
  UtfAllocator* utf_allocator_ = UtfDefaultAllocator();
  uint64_t base_position_ = 0;
  uint64_t archive_size_ = 0;
  OwnedBlock owned_[4]{};  // MountFromMemory's copies: TOC, ITOC, GTOC, ETOC
};

// Zeroed records with ID -1.
void CpkClearFileInfo(CpkFileInfo* info);
