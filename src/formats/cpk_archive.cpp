#include "formats/cpk_archive.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include "formats/cri_error.h"
#include "kernel/byte_order.h"

namespace {

constinit std::atomic<int32_t> g_crc_switch{1};

constexpr char kEntryOutside[] = "E2024121401:CPK Analyzer::Entry data lies outside the archive.";

// The bisection the archive's tables are searched with: `compare(row)` orders
// the key against the row (<0 key first). Returns the row or -1.
template <typename Compare>
int32_t Bisect(uint32_t count, Compare compare) {
  if (count == 0) return -1;
  uint32_t lo = 0;
  uint32_t hi = count - 1;
  for (;;) {
    const uint32_t mid = lo + (hi - lo) / 2;
    const int32_t order = compare(mid);
    if (order == 0) return static_cast<int32_t>(mid);
    if (lo >= hi) return -1;
    if (order < 0) {
      if (mid > 0 && mid == lo) return -1;
      hi = mid == 0 ? 0 : mid - 1;
    } else {
      lo = mid + 1;
    }
  }
}

// Folded comparison of two whole texts (group keys, attribute names).
int32_t TextCompare(const char* a, const char* b) {
  if (a == nullptr) a = "";
  if (b == nullptr) b = "";
  for (;; ++a, ++b) {
    const int32_t order = CpkCharCompare(*a, *b);
    if (order != 0 || *a == '\0') return order;
  }
}

bool AddOverflows(uint64_t a, uint64_t b, uint64_t* sum) { return __builtin_add_overflow(a, b, sum); }

// A row of an optional table: the first message without the table, the second
// for a row past its end.
bool CheckTableRow(const UtfTable* table, uint32_t rows, uint32_t row, const char* no_table, const char* past_end) {
  if (table == nullptr || row >= rows) {
    CriErrorReport("%s", table == nullptr ? no_table : past_end);
    return false;
  }
  return true;
}

}  // namespace

// --- Characters, paths and checksums ------------------------------------------------

char CpkFoldChar(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  if (c == '\\') return '/';
  return c;
}

int32_t CpkCharCompare(char a, char b) {
  const int8_t x = static_cast<int8_t>(CpkFoldChar(a));
  const int8_t y = static_cast<int8_t>(CpkFoldChar(b));
  return x == y ? 0 : (x > y ? 1 : -1);
}

int32_t CpkPathCompare(const char* path, const char* dir_name, const char* file_name) {
  if (path == nullptr) path = "";
  if (file_name == nullptr) file_name = "";
  if (*path == '/' || *path == '\\') ++path;
  if (dir_name != nullptr && *dir_name == '/') ++dir_name;
  // The entry reads as dir + "/" + file, or the file alone for an empty dir.
  if (dir_name != nullptr && *dir_name != '\0') {
    for (; *dir_name != '\0'; ++dir_name, ++path) {
      const int32_t order = CpkCharCompare(*path, *dir_name);
      if (order != 0) return order;
    }
    // A path that ends where the directory ends sorts first.
    const int32_t order = CpkCharCompare(*path, '/');
    if (order != 0) return order;
    ++path;
  }
  for (;; ++path, ++file_name) {
    const int32_t order = CpkCharCompare(*path, *file_name);
    if (order != 0 || *path == '\0') return order;
  }
}

uint32_t CpkCrc32(uint32_t seed, const uint8_t* data, uint64_t size) {
  uint32_t h = seed;
  for (uint64_t i = 0; i < size; ++i) h = h * 769u + data[i];
  if (h == 0) h = 1;
  return ~h;
}

uint32_t CpkBlockCrcSeed(int32_t block) {
  switch (block) {
    case kCpkBlockToc:
      return 0xDEADBEEFu;
    case kCpkBlockItoc:
      return 0xBEEFDEADu;
    default:
      return 0x00BEEF00u;
  }
}

bool criCpkAnalyzer_CheckTocCrc32(int32_t block, const uint8_t* table_bytes, uint64_t size, uint32_t expected) {
  return CpkCrc32(CpkBlockCrcSeed(block), table_bytes, size) == expected;
}

void CpkScramble(uint8_t* bytes, size_t size) {
  uint8_t key = kCpkScrambleSeed;
  for (size_t i = 0; i < size; ++i) {
    bytes[i] ^= key;
    key = static_cast<uint8_t>(key * kCpkScrambleMultiplier);
  }
}

void CpkClearFileInfo(CpkFileInfo* info) {
  std::memset(info, 0, sizeof(*info));
  info->id = -1;
}

// --- CpkAnalyzer: set-up and parsing -------------------------------------------------

CpkAnalyzer::CpkAnalyzer() = default;

CpkAnalyzer::~CpkAnalyzer() { ReleaseTables(); }

void CpkAnalyzer::SetCrcSwitch(int32_t value) { g_crc_switch.store(value == 1 ? 1 : 0); }
int32_t CpkAnalyzer::GetCrcSwitch() { return g_crc_switch.load(); }

UtfTable* CpkAnalyzer::_CreateTable(const uint8_t* bytes, size_t length) const {
  UtfTable* table = UtfTable::Create(utf_allocator_, 1, bytes, length);
  // Every table of an archive keeps something per row; a row count beyond the
  // table's bytes is damage, and would make each scan of it endless.
  if (table != nullptr && table->GetRowCount() > length) {
    UtfTable::Destroy(table);
    return nullptr;
  }
  return table;
}

// A VLData cell holding a whole "@UTF" table. Null when the cell is empty; the
// caller tells an empty cell from a failure by the data size.
UtfTable* CpkAnalyzer::_CreateNested(UtfTable* parent, uint32_t row, const char* column) const {
  uint32_t size = 0;
  const uint8_t* data = parent->GetData(row, column, &size);
  if (data == nullptr || size == 0) return nullptr;
  return _CreateTable(data, size);
}

CpkHeaderResult CpkAnalyzer::ParseHeader(uint8_t* block, size_t length) {
  if (block == nullptr || length < 16 || std::memcmp(block, "CPK ", 4) != 0) {
    CriErrorReport("E2011022805:CPK Analyzer::Cannot possibly analyze the CPK File. Not a CPK format.");
    return CpkHeaderResult::kNotCpk;
  }
  const uint64_t table_size = ReadLe64(block + 8) & 0xFFFFFFFFu;
  if (16 + table_size > kCpkHeaderBlockSize || 16 + table_size > length) {
    CriErrorReport("E2011022806:CPK Analyzer::Cannot possibly analyze the CPK File. This CPK is broken.");
    return CpkHeaderResult::kBroken;
  }
  uint8_t* table_bytes = block + 16;
  if (block[4] == 0) {
    CpkScramble(table_bytes, table_size);
    block[4] = 1;  // descrambled once, even if the caller parses the block again
  }
  if (!UtfTable::Check(table_bytes, table_size)) {
    CriErrorReport("E2011022806:CPK Analyzer::Cannot possibly analyze the CPK File. This CPK is broken.");
    return CpkHeaderResult::kBroken;
  }
  UtfTable* table = _CreateTable(table_bytes, table_size);
  if (table == nullptr) return CpkHeaderResult::kNoMemory;

  const uint16_t toc_crc_check = header_.toc_crc_check;
  CpkHeader& h = header_;
  h = CpkHeader{};
  h.toc_crc_check = toc_crc_check;
  h.update_date_time = table->GetUint64(0, "UpdateDateTime");
  h.content_offset = table->GetUint64(0, "ContentOffset");
  h.content_size = table->GetUint64(0, "ContentSize");
  h.toc_offset = table->GetUint64(0, "TocOffset");
  h.toc_size = table->GetUint64(0, "TocSize");
  h.etoc_offset = table->GetUint64(0, "EtocOffset");
  h.etoc_size = table->GetUint64(0, "EtocSize");
  h.itoc_offset = table->GetUint64(0, "ItocOffset");
  h.itoc_size = table->GetUint64(0, "ItocSize");
  h.gtoc_offset = table->GetUint64(0, "GtocOffset");
  h.gtoc_size = table->GetUint64(0, "GtocSize");
  h.updates = table->GetUint32(0, "Updates");
  h.version = table->GetUint16(0, "Version");
  h.revision = table->GetUint16(0, "Revision");
  h.align = table->GetUint16(0, "Align");
  h.sorted = table->GetUint16(0, "Sorted");
  h.eid = table->GetUint16(0, "EID");
  if (table->GetColumnIndex("CpkMode") >= 0) {
    h.cpk_mode = static_cast<int32_t>(table->GetUint32(0, "CpkMode"));
  } else {
    const bool toc = h.toc_size != 0;
    const bool itoc = h.itoc_size != 0;
    const bool gtoc = h.gtoc_size != 0;
    if (toc) {
      h.cpk_mode = itoc ? (gtoc ? 4 : 2) : (gtoc ? 3 : 1);
    } else {
      h.cpk_mode = itoc ? 0 : -1;
    }
  }
  if (table->GetColumnIndex("EnableFileName") >= 0) {
    h.enable_file_name = table->GetUint16(0, "EnableFileName");
  } else {
    h.enable_file_name = (h.cpk_mode == 0 || h.cpk_mode == 4) ? 0 : 1;
  }
  h.toc_crc = table->GetUint32(0, "TocCrc");
  h.itoc_crc = table->GetUint32(0, "ItocCrc");
  h.gtoc_crc = table->GetUint32(0, "GtocCrc");
  h.codec = table->GetUint32(0, "Codec");
  h.dpk_itoc = table->GetUint32(0, "DpkItoc");
  h.files = table->GetUint32(0, "Files");
  h.crc_mode = table->GetUint32(0, "CrcMode");
  uint32_t crc_table_size = 0;
  if (table->GetData(0, "CrcTable", &crc_table_size) != nullptr && crc_table_size > 0) {
    UtfTable* crc_table = _CreateNested(table, 0, "CrcTable");
    if (crc_table == nullptr) {
      UtfTable::Destroy(table);
      return CpkHeaderResult::kNoMemory;
    }
    if (h.crc_mode == 0) {
      h.toc_crc = crc_table->GetUint32(0, "CRC");
      h.itoc_crc = crc_table->GetUint32(1, "CRC");
      h.gtoc_crc = crc_table->GetUint32(2, "CRC");
    }
    UtfTable::Destroy(crc_table);
  }
  if (table->GetColumnIndex("EnableTocCrc") >= 0) {
    h.enable_toc_crc = table->GetUint16(0, "EnableTocCrc");
  } else {
    h.enable_toc_crc = (h.toc_crc | h.itoc_crc | h.gtoc_crc) != 0 ? 1 : 0;
  }
  if (table->GetColumnIndex("EnableFileCrc") >= 0) {
    h.enable_file_crc = table->GetUint16(0, "EnableFileCrc");
  } else {
    h.enable_file_crc = h.enable_toc_crc;
  }
  UtfTable::Destroy(table);

  // Blocks that would lie past the archive's end make it broken, not a read failure later.
  if (archive_size_ != 0) {
    const uint64_t blocks[4][2] = {{h.toc_offset, h.toc_size},
                                   {h.itoc_offset, h.itoc_size},
                                   {h.gtoc_offset, h.gtoc_size},
                                   {h.etoc_offset, h.etoc_size}};
    for (const auto& b : blocks) {
      uint64_t end;
      if (b[1] != 0 && (AddOverflows(b[0], b[1], &end) || end > archive_size_)) {
        CriErrorReport("E2011022806:CPK Analyzer::Cannot possibly analyze the CPK File. This CPK is broken.");
        return CpkHeaderResult::kBroken;
      }
    }
  }
  return CpkHeaderResult::kOk;
}

// Descrambles the table bytes of a block and verifies them when asked. Null on a
// checksum mismatch (crc_failed set) or a block too small for a table.
uint8_t* CpkAnalyzer::_PrepareBlock(uint8_t* block, uint64_t size, int32_t crc_block, uint32_t stored_crc,
                                    bool* crc_failed) const {
  *crc_failed = false;
  if (block == nullptr || size < kCpkBlockPreamble) return nullptr;
  uint8_t* table = block + kCpkBlockPreamble;
  const uint64_t table_size = size - kCpkBlockPreamble;
  if (block[4] == 0) {
    CpkScramble(table, table_size);
    block[4] = 1;
  }
  if (crc_block >= 0 && GetCrcSwitch() != 0 && stored_crc != 0 && header_.toc_crc_check != 0 &&
      !criCpkAnalyzer_CheckTocCrc32(crc_block, table, table_size, stored_crc)) {
    *crc_failed = true;
    return nullptr;
  }
  return table;
}

bool CpkAnalyzer::ParseTocBlock(uint8_t* block, uint64_t size) {
  ReleaseToc();
  bool crc_failed = false;
  uint8_t* table = _PrepareBlock(block, size, kCpkBlockToc, header_.toc_crc, &crc_failed);
  if (crc_failed) return false;
  if (table != nullptr) toc_.table = _CreateTable(table, size - kCpkBlockPreamble);
  if (toc_.table == nullptr) {
    header_.toc_crc = 0;
    return false;
  }
  toc_.files = toc_.table->GetRowCount();
  toc_.header = &header_;
  return true;
}

bool CpkAnalyzer::ParseItocBlock(uint8_t* block, uint64_t size) {
  ReleaseItoc();
  bool crc_failed = false;
  uint8_t* table = _PrepareBlock(block, size, kCpkBlockItoc, header_.itoc_crc, &crc_failed);
  if (crc_failed) return false;
  if (table != nullptr) itoc_.table = _CreateTable(table, size - kCpkBlockPreamble);
  bool ok = itoc_.table != nullptr;
  if (ok && header_.eid != 1) {
    // Form 2: an empty DataL or DataH cell is a list without entries.
    uint32_t size_l = 0;
    uint32_t size_h = 0;
    itoc_.table->GetData(0, "DataL", &size_l);
    itoc_.table->GetData(0, "DataH", &size_h);
    itoc_.data_l = _CreateNested(itoc_.table, 0, "DataL");
    itoc_.data_h = _CreateNested(itoc_.table, 0, "DataH");
    ok = (size_l == 0 || itoc_.data_l != nullptr) && (size_h == 0 || itoc_.data_h != nullptr);
    itoc_.files_l = itoc_.data_l != nullptr ? itoc_.data_l->GetRowCount() : 0;
    itoc_.files_h = itoc_.data_h != nullptr ? itoc_.data_h->GetRowCount() : 0;
    // IDs are 16-bit and each lies in one list.
    if (itoc_.files_l + static_cast<uint64_t>(itoc_.files_h) > 0x10000) ok = false;
  } else if (ok) {
    itoc_.files_l = itoc_.table->GetRowCount();
  }
  if (!ok) {
    ReleaseItoc();
    header_.itoc_crc = 0;
    return false;
  }
  itoc_.align = header_.align;
  itoc_.content_offset = static_cast<uint32_t>(header_.content_offset);
  return true;
}

bool CpkAnalyzer::ParseGtocBlock(uint8_t* block, uint64_t size) {
  ReleaseGtoc();
  bool crc_failed = false;
  uint8_t* table = _PrepareBlock(block, size, kCpkBlockGtoc, header_.gtoc_crc, &crc_failed);
  if (crc_failed) return false;
  if (table != nullptr) gtoc_.table = _CreateTable(table, size - kCpkBlockPreamble);
  bool ok = gtoc_.table != nullptr;
  if (ok) {
    const char* names[4] = {"Gdata", "Fdata", "AttrData", "GinfData"};
    UtfTable** tables[4] = {&gtoc_.gdata, &gtoc_.fdata, &gtoc_.attr_data, &gtoc_.ginf_data};
    uint32_t* rows[4] = {&gtoc_.gdata_rows, &gtoc_.fdata_rows, &gtoc_.attr_rows, &gtoc_.ginf_rows};
    for (int i = 0; i < 4; ++i) {
      uint32_t data_size = 0;
      gtoc_.table->GetData(0, names[i], &data_size);
      *tables[i] = _CreateNested(gtoc_.table, 0, names[i]);
      if (data_size != 0 && *tables[i] == nullptr) ok = false;
      *rows[i] = *tables[i] != nullptr ? (*tables[i])->GetRowCount() : 0;
    }
  }
  if (!ok) {
    ReleaseGtoc();
    header_.gtoc_crc = 0;
    return false;
  }
  gtoc_.align = header_.align;
  gtoc_.files = header_.files;
  return true;
}

bool CpkAnalyzer::ParseEtocBlock(uint8_t* block, uint64_t size) {
  ReleaseEtoc();
  bool crc_failed = false;
  uint8_t* table = _PrepareBlock(block, size, -1, 0, &crc_failed);
  if (table != nullptr) etoc_.table = _CreateTable(table, size - kCpkBlockPreamble);
  if (etoc_.table == nullptr) return false;
  etoc_.rows = etoc_.table->GetRowCount();
  return true;
}

void CpkAnalyzer::ReleaseToc() {
  UtfTable::Destroy(toc_.table);
  toc_ = TocInfo{};
}

void CpkAnalyzer::ReleaseItoc() {
  UtfTable::Destroy(itoc_.data_l);
  UtfTable::Destroy(itoc_.data_h);
  UtfTable::Destroy(itoc_.table);
  itoc_ = ItocInfo{};
}

void CpkAnalyzer::ReleaseGtoc() {
  UtfTable::Destroy(gtoc_.gdata);
  UtfTable::Destroy(gtoc_.fdata);
  UtfTable::Destroy(gtoc_.attr_data);
  UtfTable::Destroy(gtoc_.ginf_data);
  UtfTable::Destroy(gtoc_.table);
  gtoc_ = GtocInfo{};
}

void CpkAnalyzer::ReleaseEtoc() {
  UtfTable::Destroy(etoc_.table);
  etoc_ = EtocInfo{};
}

void CpkAnalyzer::ReleaseTables() {
  ReleaseGtoc();
  ReleaseItoc();
  ReleaseToc();
  ReleaseEtoc();
  _FreeOwnedBlocks();
  state_ = kCpkStateIdle;
}

void CpkAnalyzer::_FreeOwnedBlocks() {
  for (OwnedBlock& block : owned_) {
    delete[] block.data;
    block = {nullptr, 0};
  }
}

bool CpkAnalyzer::MountFromMemory(const uint8_t* data, size_t size) {
  ReleaseTables();
  const uint16_t toc_crc_check = header_.toc_crc_check;
  header_ = CpkHeader{};
  header_.toc_crc_check = toc_crc_check;
  archive_size_ = size;
  state_ = kCpkStateFailed;
  if (data == nullptr) return false;
  uint8_t header_block[kCpkHeaderBlockSize];
  const size_t header_length = size < kCpkHeaderBlockSize ? size : kCpkHeaderBlockSize;
  std::memcpy(header_block, data, header_length);
  const CpkHeaderResult result = ParseHeader(header_block, header_length);
  if (result == CpkHeaderResult::kNoMemory) {
    CriErrorReport("E20090831000:CPK Analyzer::Memory can not allocated. Required memory size is %d byte.%s", 0,
                   "GET_HEADER");
  }
  if (result != CpkHeaderResult::kOk) return false;

  struct Block {
    uint64_t offset;
    uint64_t size;
    bool (CpkAnalyzer::*parse)(uint8_t*, uint64_t);
    const char* label;
    uint32_t CpkHeader::*crc;
  };
  const Block blocks[4] = {
      {header_.toc_offset, header_.toc_size, &CpkAnalyzer::ParseTocBlock, "GET_TOC", &CpkHeader::toc_crc},
      {header_.itoc_offset, header_.itoc_size, &CpkAnalyzer::ParseItocBlock, "GET_ITOC", &CpkHeader::itoc_crc},
      {header_.gtoc_offset, header_.gtoc_size, &CpkAnalyzer::ParseGtocBlock, "GET_GTOC", &CpkHeader::gtoc_crc},
      {header_.etoc_offset, header_.etoc_size, &CpkAnalyzer::ParseEtocBlock, "GET_ETOC", nullptr},
  };
  for (int i = 0; i < 4; ++i) {
    const Block& b = blocks[i];
    if (b.size == 0) continue;
    // ParseHeader has checked the range against the archive size.
    uint8_t* copy = new (std::nothrow) uint8_t[b.size];
    if (copy == nullptr) {
      CriErrorReport("E20090831000:CPK Analyzer::Memory can not allocated. Required memory size is %d byte.%s",
                     static_cast<int32_t>(b.size), b.label);
      return false;
    }
    std::memcpy(copy, data + b.offset, b.size);
    owned_[i] = {copy, b.size};
    if (!(this->*b.parse)(copy, b.size)) {
      if (b.crc != nullptr && header_.*b.crc != 0) {
        CriErrorReport("E2013092525:CPK Analyzer::CRC Error in %s", b.label);
      } else {
        CriErrorReport("E20090831000:CPK Analyzer::Memory can not allocated. Required memory size is %d byte.%s",
                       static_cast<int32_t>(b.size), b.label);
      }
      return false;
    }
  }
  state_ = kCpkStateMounted;
  return true;
}

// --- Lookups ---------------------------------------------------------------------

uint64_t CpkAnalyzer::_Round(uint64_t size) const {
  const uint64_t mask = static_cast<uint16_t>(itoc_.align - 1);
  return (size + mask) & ~mask;
}

bool CpkAnalyzer::_CheckRange(uint64_t position, uint32_t stored_size) const {
  uint64_t end;
  if (AddOverflows(position, stored_size, &end) || end > archive_size_) {
    CriErrorReport("%s", kEntryOutside);
    return false;
  }
  return true;
}

int32_t CpkAnalyzer::_TocRowToInfo(uint32_t row, CpkFileInfo* info) const {
  CpkClearFileInfo(info);
  if (toc_.table == nullptr) {
    CriErrorReport("E2007032000:TocInfo::rtv is null.");
    return 0;
  }
  if (row >= toc_.files) {
    CriErrorReport("E2007032002:Specified num is more than the number of files(TocInfo::files).");
    return 0;
  }
  if (!IsMounted()) return 0;
  const UtfTable* t = toc_.table;
  const uint32_t stored = t->GetUint32(row, 2);
  const uint32_t extracted = t->GetUint32(row, 3);
  const uint64_t offset = t->GetUint64(row, 4);
  uint64_t relative;
  if (AddOverflows(offset, kCpkTocDataBase, &relative)) relative = ~0ull;
  if (!_CheckRange(relative, stored)) return 0;
  info->dir_name = t->GetString(row, 0);
  info->file_name = t->GetString(row, 1);
  info->stored_size = stored;
  info->extracted_size = extracted != 0 ? extracted : stored;
  info->position = base_position_ + relative;
  info->id = static_cast<int32_t>(t->GetUint32(row, 5));
  info->user_string = t->GetString(row, 6);
  if (t->GetColumnCount() >= 8 && stored != 0 && GetCrcSwitch() == 1) info->crc = t->GetUint32(row, 7);
  return 1;
}

int32_t CpkAnalyzer::FindTocRow(const char* path) const {
  if (toc_.table == nullptr || path == nullptr || !IsMounted()) return -1;
  const UtfTable* t = toc_.table;
  auto compare = [t, path](uint32_t row) { return CpkPathCompare(path, t->GetString(row, 0), t->GetString(row, 1)); };
  if (header_.sorted != 0) return Bisect(toc_.files, compare);
  for (uint32_t row = 0; row < toc_.files; ++row) {
    if (compare(row) == 0) return static_cast<int32_t>(row);
  }
  return -1;
}

int32_t CpkAnalyzer::FindByPath(const char* path, CpkFileInfo* info) const {
  CpkClearFileInfo(info);
  if (toc_.table == nullptr) {
    CriErrorReport("E2007032000:TocInfo::rtv is null.");
    return 0;
  }
  const int32_t row = FindTocRow(path);
  return row < 0 ? 0 : _TocRowToInfo(static_cast<uint32_t>(row), info);
}

namespace {

int32_t ToLocation(int32_t result, const CpkFileInfo& info, CpkFileLocation* location) {
  if (result == 0) {
    *location = CpkFileLocation{};
    return 0;
  }
  *location = {info.stored_size, info.extracted_size, info.position};
  return 1;
}

}  // namespace

int32_t CpkAnalyzer::FindByPath(const char* path, CpkFileLocation* location) const {
  CpkFileInfo info;
  return ToLocation(FindByPath(path, &info), info, location);
}

int32_t CpkAnalyzer::GetByTocIndex(uint32_t row, CpkFileInfo* info) const { return _TocRowToInfo(row, info); }

int32_t CpkAnalyzer::GetByTocIndex(uint32_t row, CpkFileLocation* location) const {
  CpkFileInfo info;
  return ToLocation(_TocRowToInfo(row, &info), info, location);
}

// Row of `id` in a DataL/DataH list; when absent, minus the number of smaller
// IDs, with INT32_MIN standing for "minus zero".
int32_t CpkAnalyzer::_SearchId(const UtfTable* table, uint32_t rows, uint32_t id) const {
  uint32_t lo = 0;
  uint32_t hi = rows;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (table->GetUint16(mid, 0) < id) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo < rows && table->GetUint16(lo, 0) == id) return static_cast<int32_t>(lo);
  return lo == 0 ? INT32_MIN : -static_cast<int32_t>(lo);
}

uint64_t CpkAnalyzer::_RoundedSum(const UtfTable* table, bool wide, uint32_t count, const uint64_t* cache,
                                  uint32_t cache_count) const {
  uint64_t sum = 0;
  uint32_t start = 0;
  const uint32_t step = itoc_.cache_step;
  if (cache != nullptr && step > 0 && count + 1 >= step) {
    // cache[j] holds the sum of the first step * (j + 1) - 1 rows.
    const uint32_t j = (count + 1) / step - 1;
    if (j < cache_count) {
      sum = cache[j];
      start = step * (j + 1) - 1;
    }
  }
  for (uint32_t row = start; row < count; ++row) {
    sum += _Round(wide ? table->GetUint32(row, 1) : table->GetUint16(row, 1));
  }
  return sum;
}

int32_t CpkAnalyzer::_IdToInfo(uint32_t id, CpkFileInfo* info) const {
  CpkClearFileInfo(info);
  if (!IsMounted() || itoc_.table == nullptr) return 0;
  if (header_.eid == 1) {
    if (toc_.table == nullptr) {
      CriErrorReport("E2007032000:TocInfo::rtv is null.");
      return 0;
    }
    const UtfTable* map = itoc_.table;
    const int32_t row = Bisect(itoc_.files_l, [map, id](uint32_t r) {
      const uint32_t value = map->GetUint32(r, 0);
      return id < value ? -1 : (id > value ? 1 : 0);
    });
    if (row < 0) return 0;
    return _TocRowToInfo(map->GetUint32(static_cast<uint32_t>(row), 1), info);
  }
  if (id > 0xFFFF) return 0;
  const int32_t in_l = itoc_.data_l != nullptr ? _SearchId(itoc_.data_l, itoc_.files_l, id) : INT32_MIN;
  const int32_t in_h = itoc_.data_h != nullptr ? _SearchId(itoc_.data_h, itoc_.files_h, id) : INT32_MIN;
  if (in_l < 0 && in_h < 0) return 0;
  auto smaller = [](int32_t result) -> uint32_t {
    return result == INT32_MIN ? 0 : static_cast<uint32_t>(result < 0 ? -result : result);
  };
  const bool wide = in_l < 0;
  const UtfTable* table = wide ? itoc_.data_h : itoc_.data_l;
  const uint32_t row = static_cast<uint32_t>(wide ? in_h : in_l);
  const uint32_t stored = wide ? table->GetUint32(row, 1) : table->GetUint16(row, 1);
  const uint32_t extracted = wide ? table->GetUint32(row, 2) : table->GetUint16(row, 2);
  const uint64_t relative = itoc_.content_offset +
                            _RoundedSum(itoc_.data_l, false, smaller(in_l), itoc_.cache_l, itoc_.cache_l_count) +
                            _RoundedSum(itoc_.data_h, true, smaller(in_h), itoc_.cache_h, itoc_.cache_h_count);
  if (!_CheckRange(relative, stored)) return 0;
  info->stored_size = stored;
  info->extracted_size = extracted != 0 ? extracted : stored;
  info->position = base_position_ + relative;
  info->id = static_cast<int32_t>(id);
  if (table->GetColumnCount() >= 4 && stored != 0 && GetCrcSwitch() == 1) info->crc = table->GetUint32(row, 3);
  return 1;
}

int32_t CpkAnalyzer::FindById(uint32_t id, CpkFileInfo* info) const { return _IdToInfo(id, info); }

int32_t CpkAnalyzer::FindById(uint32_t id, CpkFileLocation* location) const {
  CpkFileInfo info;
  return ToLocation(_IdToInfo(id, &info), info, location);
}

int32_t CpkAnalyzer::GetByItocIndex(uint32_t index, CpkFileInfo* info) const {
  CpkClearFileInfo(info);
  if (!IsMounted() || toc_.table != nullptr || itoc_.table == nullptr || header_.eid == 1) return 0;
  uint32_t id;
  if (index < itoc_.files_l) {
    id = itoc_.data_l->GetUint16(index, 0);
  } else if (index - itoc_.files_l < itoc_.files_h) {
    id = itoc_.data_h->GetUint16(index - itoc_.files_l, 0);
  } else {
    return 0;
  }
  return _IdToInfo(id, info);
}

int32_t CpkAnalyzer::GetEntry(uint32_t n, CpkFileInfo* info) const {
  if (toc_.table != nullptr) return GetByTocIndex(n, info);
  if (n > 0xFFFF) {
    CpkClearFileInfo(info);
    CriErrorReport("E2015052127");
    return 0;
  }
  return GetByItocIndex(n, info);
}

int32_t CpkAnalyzer::GetNthById(uint32_t n, CpkFileInfo* info) const {
  CpkClearFileInfo(info);
  if (!IsMounted() || itoc_.table == nullptr || header_.eid == 1 || n >= itoc_.files_l + itoc_.files_h) return 0;
  uint32_t l = 0;
  uint32_t h = 0;
  uint32_t id = 0;
  for (uint32_t i = 0; i <= n; ++i) {
    const bool take_l =
        h >= itoc_.files_h || (l < itoc_.files_l && itoc_.data_l->GetUint16(l, 0) <= itoc_.data_h->GetUint16(h, 0));
    id = take_l ? itoc_.data_l->GetUint16(l++, 0) : itoc_.data_h->GetUint16(h++, 0);
  }
  return _IdToInfo(id, info);
}

int32_t CpkAnalyzer::GetTocId(uint32_t row) const {
  if (toc_.table == nullptr || row >= toc_.files) return -1;
  return static_cast<int32_t>(toc_.table->GetUint32(row, 5));
}

int32_t CpkAnalyzer::GetTocNames(uint32_t row, const char** dir_name, const char** file_name) const {
  *dir_name = nullptr;
  *file_name = nullptr;
  if (!CheckTableRow(toc_.table, toc_.files, row, "E2007032000:TocInfo::rtv is null.",
                     "E2007032002:Specified num is more than the number of files(TocInfo::files).")) {
    return 0;
  }
  *dir_name = toc_.table->GetString(row, 0);
  *file_name = toc_.table->GetString(row, 1);
  return 1;
}

uint32_t CpkAnalyzer::GetEntryCount() const {
  if (toc_.table != nullptr) return toc_.files;
  if (itoc_.table != nullptr && header_.eid != 1) return itoc_.files_l + itoc_.files_h;
  CriErrorReport("E2007032001:TocInfo::rtv is null.");
  return 0;
}

const char* CpkAnalyzer::GetLocalDir() const {
  if (etoc_.table == nullptr) {
    CriErrorReport("E2007032003:m_rtv is null.");
    return nullptr;
  }
  return etoc_.rows == 0 ? nullptr : etoc_.table->GetString(etoc_.rows - 1, "LocalDir");
}

int32_t CpkAnalyzer::GetEtocEntry(uint32_t n, const char** local_dir, uint64_t* update_date_time) const {
  *local_dir = nullptr;
  *update_date_time = 0;
  if (!CheckTableRow(etoc_.table, etoc_.rows, n, "E2007032005:m_rtv is null.",
                     "E2007032004:Specified num is more than the number of files(m_files).")) {
    return 0;
  }
  *local_dir = etoc_.table->GetString(n, "LocalDir");
  *update_date_time = etoc_.table->GetUint64(n, "UpdateDateTime");
  return 1;
}

// --- Offset cache ------------------------------------------------------------------

uint32_t CpkAnalyzer::IdOffsetCacheSize(uint32_t step) const {
  if (step == 0) return 0;
  uint32_t count = 0;
  if (step < itoc_.files_l) count += itoc_.files_l / step + 1;
  if (step < itoc_.files_h) count += itoc_.files_h / step + 1;
  return count;
}

int32_t CpkAnalyzer::BuildIdOffsetCache(uint64_t* buffer, uint32_t capacity, uint32_t step) {
  itoc_.cache_step = 0;
  itoc_.cache_l = itoc_.cache_h = nullptr;
  itoc_.cache_l_count = itoc_.cache_h_count = 0;
  if (step == 0 || buffer == nullptr || itoc_.table == nullptr || header_.eid == 1) return 0;
  if (IdOffsetCacheSize(step) > capacity) return 0;
  uint64_t* out = buffer;
  auto fill = [&](const UtfTable* table, uint32_t rows, bool wide, const uint64_t** cache, uint32_t* count) {
    if (table == nullptr || step >= rows) return;
    *cache = out;
    uint64_t sum = 0;
    for (uint32_t i = 0; i < rows; ++i) {
      // Entry j: the sum of the first step * (j + 1) - 1 rows.
      if ((i + 1) % step == 0) *out++ = sum;
      sum += _Round(wide ? table->GetUint32(i, 1) : table->GetUint16(i, 1));
    }
    *out++ = sum;
    *count = static_cast<uint32_t>(out - *cache);
  };
  fill(itoc_.data_l, itoc_.files_l, false, &itoc_.cache_l, &itoc_.cache_l_count);
  fill(itoc_.data_h, itoc_.files_h, true, &itoc_.cache_h, &itoc_.cache_h_count);
  itoc_.cache_step = step;
  return 1;
}

// --- Groups ------------------------------------------------------------------------

int32_t CpkAnalyzer::FindGroup(const char* path) const {
  const UtfTable* g = gtoc_.gdata;
  if (!IsMounted() || g == nullptr || gtoc_.gdata_rows == 0) return -1;
  if (path == nullptr || *path == '\0') return 0;
  if (*path == '/') ++path;
  int32_t child = static_cast<int32_t>(g->GetUint32(0, 2));
  if (child >= 0) return -1;  // the root is a leaf: no subgroups
  uint32_t row = static_cast<uint32_t>(-static_cast<int64_t>(child));
  for (;;) {
    const char* end = std::strchr(path, '/');
    const size_t length = end != nullptr ? static_cast<size_t>(end - path) : std::strlen(path);
    if (length == 0) return -1;
    // Sibling links may be damaged: never follow more links than there are rows.
    uint32_t hops = 0;
    for (;;) {
      if (row >= gtoc_.gdata_rows || ++hops > gtoc_.gdata_rows) return -1;
      const char* name = g->GetString(row, 0);
      if (name != nullptr && std::strlen(name) == length) {
        size_t i = 0;
        while (i < length && CpkCharCompare(name[i], path[i]) == 0) ++i;
        if (i == length) break;
      }
      const int32_t next = static_cast<int32_t>(g->GetUint32(row, 1));
      if (next <= 0) return -1;
      row = static_cast<uint32_t>(next);
    }
    const int32_t link = static_cast<int32_t>(g->GetUint32(row, 2));
    if (end == nullptr || end[1] == '\0' || link >= 0) return static_cast<int32_t>(row);
    path = end + 1;
    row = static_cast<uint32_t>(-static_cast<int64_t>(link));
  }
}

int32_t CpkAnalyzer::FindAttribute(const char* name, uint16_t* align) const {
  if (align != nullptr) *align = 1;
  if (!IsMounted() || gtoc_.attr_data == nullptr || name == nullptr) return -1;
  for (uint32_t row = 0; row < gtoc_.attr_rows; ++row) {
    if (TextCompare(gtoc_.attr_data->GetString(row, 0), name) == 0) {
      const uint16_t value = gtoc_.attr_data->GetUint16(row, 1);
      if (align != nullptr) *align = value == 0 ? 1 : value;
      return static_cast<int32_t>(row);
    }
  }
  return -1;
}

int32_t CpkAnalyzer::GetGroupInfo(const char* group, const char* attribute, uint32_t* files,
                                  uint64_t* total_size) const {
  *files = 0;
  *total_size = 0;
  const UtfTable* ginf = gtoc_.ginf_data;
  if (!IsMounted() || ginf == nullptr || group == nullptr) return 0;
  if (*group == '/') ++group;
  char key[512];
  const int length = (attribute != nullptr && *attribute != '\0')
                         ? std::snprintf(key, sizeof(key), "%s:%s", group, attribute)
                         : std::snprintf(key, sizeof(key), "%s", group);
  if (length < 0 || static_cast<size_t>(length) >= sizeof(key)) return 0;
  const int32_t row =
      Bisect(gtoc_.ginf_rows, [ginf, &key](uint32_t r) { return TextCompare(key, ginf->GetString(r, 0)); });
  if (row < 0) return 0;
  *total_size = ginf->GetUint32(static_cast<uint32_t>(row), 1);
  *files = ginf->GetUint32(static_cast<uint32_t>(row), 2);
  return 1;
}

// Fdata rows, as our archives lay them out: column 0 the attribute index, column 1
// the next Fdata row of the same group (0xFFFFFFFF ends the chain), column 2 the
// entry's TOC row. A leaf group's Gdata column 2 is its first Fdata row.
int32_t CpkAnalyzer::GetGroupFile(const char* group, const char* attribute, uint32_t n, CpkFileInfo* info) const {
  CpkClearFileInfo(info);
  const int32_t group_row = FindGroup(group);
  if (group_row < 0 || gtoc_.fdata == nullptr) return 0;
  const int32_t first = static_cast<int32_t>(gtoc_.gdata->GetUint32(static_cast<uint32_t>(group_row), 2));
  if (first < 0) return 0;
  int32_t attribute_index = -1;
  if (attribute != nullptr && *attribute != '\0') {
    attribute_index = FindAttribute(attribute, nullptr);
    if (attribute_index < 0) return 0;
  }
  uint32_t row = static_cast<uint32_t>(first);
  for (uint32_t hops = 0; row < gtoc_.fdata_rows && hops < gtoc_.fdata_rows; ++hops) {
    if (attribute_index < 0 || gtoc_.fdata->GetUint16(row, 0) == static_cast<uint32_t>(attribute_index)) {
      if (n == 0) return GetByTocIndex(gtoc_.fdata->GetUint32(row, 2), info);
      --n;
    }
    row = gtoc_.fdata->GetUint32(row, 1);
  }
  return 0;
}
