#include "formats/cpk_mount.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "formats/cri_error.h"

const char kCpkAnalyzerVersion[] = "\nCRI CPK Analyzer/PCx64 Ver.0.99.54 Build:Oct 18 2016 15:06:56\n";

namespace {

// Blocks above this are refused as memory shortages: no archive of ours has
// tables anywhere near it, and it keeps every size sum inside 64 bits.
constexpr uint64_t kMaxBlockSize = 0x7FFFFFFF;

std::atomic<CpkUserHeap*> g_user_heap{nullptr};

uint64_t RoundUp(uint64_t value, uint64_t unit) { return unit == 0 ? value : (value + unit - 1) / unit * unit; }

int32_t ClampInt(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int64_t BlockPhase(uint64_t size, int32_t alignment, int32_t unit) {
  if (size == 0) return 0;
  size = std::min<uint64_t>(size, kMaxBlockSize + 1);
  return alignment + static_cast<int64_t>(RoundUp(size, unit)) + CpkMount::kBlockOverhead;
}

const char* const kAllocLabels[3] = {"ALLOC_TOC", "ALLOC_ITOC", "ALLOC_GTOC"};
const char* const kGetLabels[3] = {"GET_TOC", "GET_ITOC", "GET_GTOC"};

}  // namespace

bool CpkMemoryReader::RequestRead(uint64_t position, void* buffer, uint64_t size) {
  if (buffer == nullptr) return false;
  loaded_ = position < size_ ? std::min(size, size_ - position) : 0;
  if (loaded_ > 0) std::memcpy(buffer, data_ + position, loaded_);
  status_ = kStatusComplete;
  return true;
}

uint8_t* CpkUserHeap::Allocate(uint64_t size) { return static_cast<uint8_t*>(std::malloc(size)); }
void CpkUserHeap::Release(uint8_t* block) { std::free(block); }

void CpkRegisterUserHeap(CpkUserHeap* heap) { g_user_heap.store(heap, std::memory_order_release); }

CpkMount::CpkMount() : user_heap_(g_user_heap.load(std::memory_order_acquire)), utf_heap_(user_heap_) {
  // The tables' own objects come from the user heap when one is registered, else
  // from the program's heap; the work area holds only the block buffers.
  if (user_heap_ != nullptr) analyzer_.SetUtfAllocator(&utf_heap_);
}

CpkMount::~CpkMount() { Unmount(); }

uint8_t* CpkMount::UtfFromUserHeap::Allocate(uint32_t size, const char* /*tag*/, int32_t /*alignment*/,
                                             int32_t /*attribute*/) {
  // The user heap is asked for 16-byte aligned blocks by the program's allocators.
  return heap_->Allocate(size);
}

void CpkMount::UtfFromUserHeap::Release(uint8_t* block) {
  if (block != nullptr) heap_->Release(block);
}

void CpkMount::SetWorkArea(void* work, int64_t size) {
  work_ = static_cast<uint8_t*>(work);
  work_size_ = work != nullptr && size > 0 ? size : 0;
  work_block_count_ = 0;
}

void CpkMount::SetAlignment(int32_t alignment) {
  if (alignment > 0 && (alignment & (alignment - 1)) == 0) alignment_ = alignment;
}

void CpkMount::SetReadUnit(int32_t unit) {
  if (unit > 0) read_unit_ = unit;
}

int64_t CpkMount::GetWorkSize(uint64_t toc_size, uint64_t itoc_size, uint64_t gtoc_size, int32_t alignment,
                              int32_t read_unit) {
  const int64_t header = kBlockOverhead + alignment + static_cast<int64_t>(RoundUp(kCpkHeaderBlockSize, read_unit));
  const int64_t tables = BlockPhase(toc_size, alignment, read_unit) + BlockPhase(itoc_size, alignment, read_unit) +
                         BlockPhase(gtoc_size, alignment, read_unit);
  return std::max(header, tables);
}

int64_t CpkMount::GetUsedWorkSize() const {
  if (GetState() != kCpkStateMounted) return -1;
  const CpkHeader& header = analyzer_.GetHeader();
  return GetWorkSize(header.toc_size, header.itoc_size, header.gtoc_size, alignment_, read_unit_);
}

// --- memory ---

void* CpkMount::_Allocate(uint64_t size) {
  if (work_ != nullptr && work_block_count_ < kMaxWorkBlocks && size <= static_cast<uint64_t>(work_size_)) {
    // First fit among the gaps between the blocks (kept sorted by offset).
    int64_t cursor = 0;
    for (int32_t i = 0; i <= work_block_count_; ++i) {
      const int64_t gap_end = i < work_block_count_ ? work_blocks_[i].offset : work_size_;
      if (gap_end - cursor >= static_cast<int64_t>(size)) {
        for (int32_t j = work_block_count_; j > i; --j) work_blocks_[j] = work_blocks_[j - 1];
        work_blocks_[i] = WorkBlock{cursor, static_cast<int64_t>(size)};
        ++work_block_count_;
        return work_ + cursor;
      }
      if (i < work_block_count_) cursor = work_blocks_[i].offset + work_blocks_[i].size;
    }
  }
  if (user_heap_ != nullptr) {
    void* block = user_heap_->Allocate(size);
    if (block != nullptr) return block;
  }
  CriErrorReport("E2010011911:Cannot alloc memory.");
  return nullptr;
}

void CpkMount::_Free(void* block) {
  if (block == nullptr) return;
  uint8_t* bytes = static_cast<uint8_t*>(block);
  if (work_ != nullptr && bytes >= work_ && bytes < work_ + work_size_) {
    const int64_t offset = bytes - work_;
    for (int32_t i = 0; i < work_block_count_; ++i) {
      if (work_blocks_[i].offset != offset) continue;
      for (int32_t j = i; j + 1 < work_block_count_; ++j) work_blocks_[j] = work_blocks_[j + 1];
      --work_block_count_;
      return;
    }
  } else if (user_heap_ != nullptr) {
    user_heap_->Release(bytes);
    return;
  }
  CriErrorReport("E2010011912:Cannot free memory.");
}

uint8_t* CpkMount::_AllocBlock(int32_t slot, uint64_t size) {
  if (size > kMaxBlockSize) return nullptr;
  const uint64_t rounded = RoundUp(size, static_cast<uint64_t>(read_unit_));
  void* raw = _Allocate(kBlockOverhead + alignment_ + rounded);
  if (raw == nullptr) return nullptr;
  std::memcpy(raw, "CPKC", 4);
  const uintptr_t start = reinterpret_cast<uintptr_t>(raw) + kBlockOverhead;
  const uintptr_t aligned = (start + alignment_ - 1) & ~static_cast<uintptr_t>(alignment_ - 1);
  slots_[slot] = Slot{raw, reinterpret_cast<uint8_t*>(aligned)};
  return slots_[slot].aligned;
}

void CpkMount::_FreeSlot(int32_t slot) {
  _Free(slots_[slot].raw);
  slots_[slot] = Slot{};
}

void CpkMount::_ReportMemoryShortage(const char* label) {
  if (user_heap_ != nullptr) {
    CriErrorReport("E2009010913:CPK Analyzer::Need more memory. The heap user registrated is too small.%s", label);
    return;
  }
  const CpkHeader& header = analyzer_.GetHeader();
  const int64_t need = GetWorkSize(header.toc_size, header.itoc_size, header.gtoc_size, alignment_, read_unit_);
  if (work_size_ < need)
    CriErrorReport("E2008020104F:CPK Analyzer::Need %d byte more memory. Increase the work area size for Bind CPK.%s",
                   ClampInt(need - work_size_), label);
  else
    CriErrorReport("E20090831000:CPK Analyzer::Memory can not allocated. Required memory size is %d byte.%s",
                   ClampInt(need), label);
}

// --- lifecycle ---

void CpkMount::_ReleaseAll() {
  analyzer_.ReleaseGtoc();
  analyzer_.ReleaseItoc();
  analyzer_.ReleaseToc();
  analyzer_.ReleaseTables();
  _FreeSlot(1);
  _FreeSlot(2);
  _FreeSlot(0);
}

int32_t CpkMount::Start(CpkBlockReader* reader, uint64_t base, const char* path) {
  const int32_t state = GetState();
  if (state == kCpkStateMounted || state == kCpkStateFailed) {
    _ReleaseAll();
    _SetState(kCpkStateIdle);
  } else if (state != kCpkStateIdle) {
    CriErrorReport("E2007030220:Previous mount process is still working.");
    return 0;
  }
  reader_ = nullptr;
  *analyzer_.MutableHeader() = CpkHeader{};
  if (reader == nullptr) return 0;
  reader_ = reader;
  base_ = base;
  path_ = path;
  last_error_ = 0;
  analyzer_.SetBasePosition(base);
  const int64_t file_size = reader->GetFileSize();
  analyzer_.SetArchiveSize(file_size >= 0 && static_cast<uint64_t>(file_size) > base ? file_size - base : 0);
  _SetState(kCpkMountHeaderRequest);
  Step();
  return 1;
}

int32_t CpkMount::EnableTocCrcCheck(int32_t on) {
  if (GetState() > kCpkMountHeaderWait) return 0;
  analyzer_.MutableHeader()->toc_crc_check = on != 0 ? 1 : 0;
  return 1;
}

void CpkMount::SetPrimaryCheck(CpkBlockReader* primary, uint64_t primary_base, const char* primary_path) {
  if (CpkAnalyzer::GetCrcSwitch() == 1 && primary != nullptr) {
    precheck_reader_ = primary;
    precheck_base_ = primary_base;
    precheck_path_ = primary_path;
  } else {
    precheck_reader_ = nullptr;
    precheck_base_ = 0;
    precheck_path_ = nullptr;
  }
}

int32_t CpkMount::CloseFile() {
  if (GetState() == kCpkMountClosing) return 1;
  if (reader_ != nullptr && reader_->Close()) {
    _SetState(kCpkMountClosing);
    return 1;
  }
  reader_ = nullptr;
  return 1;
}

void CpkMount::Unmount() {
  CloseFile();
  reader_ = nullptr;
  _ReleaseAll();
  _SetState(kCpkStateIdle);
}

// --- the state machine ---

int32_t CpkMount::Step() {
  if (step_lock_.exchange(1) != 0) return 0;
  const int32_t result = _Step();
  step_lock_.store(0);
  return result;
}

int32_t CpkMount::_Step() {
  const int32_t state = GetState();
  if (state == kCpkStateIdle) return 0;
  if (state == kCpkStateFailed) return 0;
  if (reader_ != nullptr && reader_->GetStatus() == CpkBlockReader::kStatusError) {
    last_error_ = reader_->GetErrorCode();
    _SetState(kCpkStateFailed);
    return 0;
  }
  switch (state) {
    case kCpkMountHeaderRequest: {
      uint8_t* block = _AllocBlock(0, kCpkHeaderBlockSize);
      if (block == nullptr) {
        CriErrorReport(
            "E2007070502:CPK Analyzer::The work size is too poor. To inquire about the minimum size, use "
            "CriFsBinder_GetWorkSizeBindCpk function.");
        _SetState(kCpkStateFailed);
        return 0;
      }
      read_position_ = 0;
      if (reader_ == nullptr || !reader_->RequestRead(base_, block, kCpkHeaderBlockSize)) {
        _SetState(kCpkStateFailed);
        return 0;
      }
      _SetState(kCpkMountHeaderWait);
      return 0;
    }
    case kCpkMountHeaderWait: {
      if (reader_->GetStatus() != CpkBlockReader::kStatusComplete) return 0;
      const uint64_t loaded = std::min<uint64_t>(reader_->GetLoadedSize(), kCpkHeaderBlockSize);
      uint8_t* block = slots_[0].aligned;
      std::memset(block + loaded, 0, kCpkHeaderBlockSize - loaded);
      const CpkHeaderResult result = analyzer_.ParseHeader(block, loaded);
      _FreeSlot(0);
      precheck_result_ = 0;
      if (result != CpkHeaderResult::kOk) {
        if (result == CpkHeaderResult::kNoMemory) {
          if (user_heap_ != nullptr)
            CriErrorReport(
                "E2009010903:CPK Analyzer::Cannot possibly analyze the CPK File. The heap user registrated is too "
                "small.");
          else
            CriErrorReport(
                "E2007070503:CPK Analyzer::Cannot possibly analyze the CPK File. To inquire about the minimum size, "
                "use CriFsBinder_GetWorkSizeBindCpk function.");
        }
        _SetState(kCpkStateFailed);
        return 0;
      }
      if (header_only_ != 0) {
        _SetState(kCpkStateMounted);
        return 0;
      }
      _SetState(precheck_reader_ != nullptr && CpkAnalyzer::GetCrcSwitch() != 0 ? kCpkMountPrecheckToc
                                                                                 : kCpkMountPrecheckEnd);
      return 1;
    }
    case kCpkMountPrecheckToc:
      return _RequestPrecheck(kCpkBlockToc, kCpkMountPrecheckTocWait, kCpkMountPrecheckItoc);
    case kCpkMountPrecheckItoc:
      return _RequestPrecheck(kCpkBlockItoc, kCpkMountPrecheckItocWait, kCpkMountPrecheckGtoc);
    case kCpkMountPrecheckGtoc:
      return _RequestPrecheck(kCpkBlockGtoc, kCpkMountPrecheckGtocWait, kCpkMountPrecheckEnd);
    case kCpkMountPrecheckTocWait:
      return _WaitPrecheck(kCpkBlockToc, kCpkMountPrecheckItoc);
    case kCpkMountPrecheckItocWait:
      return _WaitPrecheck(kCpkBlockItoc, kCpkMountPrecheckGtoc);
    case kCpkMountPrecheckGtocWait:
      return _WaitPrecheck(kCpkBlockGtoc, kCpkMountPrecheckEnd);
    case kCpkMountPrecheckEnd:
      precheck_reader_ = nullptr;
      _SetState(kCpkMountTocRequest);
      return 1;
    case kCpkMountTocRequest:
    case kCpkMountItocRequest:
    case kCpkMountGtocRequest:
      return _ReqLoadToc(state);
    case kCpkMountTocWait:
    case kCpkMountItocWait:
    case kCpkMountGtocWait:
      return _ReadingToc(state);
    case kCpkStateMounted:
      return 0;
    default:
      // A close in progress or a state of no meaning: the reader is let go.
      reader_ = nullptr;
      _SetState(kCpkStateFailed);
      return 0;
  }
}

namespace {

void BlockOf(const CpkHeader& header, int32_t block, uint64_t* offset, uint64_t* size, uint32_t* crc) {
  switch (block) {
    case kCpkBlockToc:
      *offset = header.toc_offset, *size = header.toc_size, *crc = header.toc_crc;
      break;
    case kCpkBlockItoc:
      *offset = header.itoc_offset, *size = header.itoc_size, *crc = header.itoc_crc;
      break;
    default:
      *offset = header.gtoc_offset, *size = header.gtoc_size, *crc = header.gtoc_crc;
      break;
  }
}

}  // namespace

int32_t CpkMount::_RequestPrecheck(int32_t block, int32_t next_wait, int32_t skip_to) {
  uint64_t offset = 0, size = 0;
  uint32_t crc = 0;
  BlockOf(analyzer_.GetHeader(), block, &offset, &size, &crc);
  if (size == 0) {
    _SetState(skip_to);
    return 1;
  }
  uint8_t* buffer = _AllocBlock(0, size);
  if (buffer == nullptr) {
    CriErrorReport("W2009051410:Memory cannot allocated for the TOC(%d)'s CRC check.", block);
    precheck_result_ = 1;
    _SetState(kCpkMountPrecheckEnd);
    return 1;
  }
  if (!precheck_reader_->RequestRead(offset + precheck_base_, buffer, size)) {
    _FreeSlot(0);
    CriErrorReport("W2009051411:Cannot start the Primary CPK's TOC(%d) load.", block);
    precheck_result_ = 1;
    _SetState(kCpkMountPrecheckEnd);
    return 1;
  }
  _SetState(next_wait);
  return 1;
}

int32_t CpkMount::_WaitPrecheck(int32_t block, int32_t pass_to) {
  const int32_t status = precheck_reader_->GetStatus();
  if (status == CpkBlockReader::kStatusError) {
    precheck_result_ = precheck_reader_->GetErrorCode() == -12 ? 2 : 1;
    CriErrorReport("W2009051420:The TOC(%d) load failure. Cannot CRC chaeck.", block);
    _FreeSlot(0);
    _SetState(kCpkMountPrecheckEnd);
    return 1;
  }
  if (status != CpkBlockReader::kStatusComplete) return 0;
  uint64_t offset = 0, size = 0;
  uint32_t crc = 0;
  BlockOf(analyzer_.GetHeader(), block, &offset, &size, &crc);
  uint8_t* buffer = slots_[0].aligned;
  bool match = false;
  if (size >= kCpkBlockPreamble && precheck_reader_->GetLoadedSize() >= size) {
    if (buffer[4] == 0) CpkScramble(buffer + kCpkBlockPreamble, size - kCpkBlockPreamble);
    match = criCpkAnalyzer_CheckTocCrc32(block, buffer + kCpkBlockPreamble, size - kCpkBlockPreamble, crc);
  }
  _FreeSlot(0);
  if (match) {
    _SetState(pass_to);
    return 1;
  }
  precheck_result_ = 2;
  CriErrorReport("W2009051421:The TOC(%d)'s CRC check failure.", block);
  _SetState(kCpkMountPrecheckEnd);
  return 1;
}

int32_t CpkMount::_ReqLoadToc(int32_t state) {
  int32_t block = 0, slot = 0, wait = 0, skip = 0;
  switch (state) {
    case kCpkMountTocRequest:
      block = kCpkBlockToc, slot = 0, wait = kCpkMountTocWait, skip = kCpkMountItocRequest;
      break;
    case kCpkMountItocRequest:
      block = kCpkBlockItoc, slot = 2, wait = kCpkMountItocWait, skip = kCpkMountGtocRequest;
      break;
    case kCpkMountGtocRequest:
      block = kCpkBlockGtoc, slot = 1, wait = kCpkMountGtocWait, skip = kCpkStateMounted;
      break;
    default:
      CriErrorReport("E2015120611FS:Illegal Status for cpkCore_ReqLoadToc(status:%d)", state);
      _ReportMemoryShortage("ALLOC_?");
      _SetState(kCpkStateFailed);
      return 0;
  }
  uint64_t offset = 0, size = 0;
  uint32_t crc = 0;
  BlockOf(analyzer_.GetHeader(), block, &offset, &size, &crc);
  if (size == 0) {
    _SetState(skip);
    return skip == kCpkStateMounted ? 0 : 1;
  }
  uint8_t* buffer = _AllocBlock(slot, size);
  if (buffer == nullptr) {
    _ReportMemoryShortage(kAllocLabels[block]);
    _SetState(kCpkStateFailed);
    return 0;
  }
  read_position_ = offset;
  if (!reader_->RequestRead(base_ + offset, buffer, size)) {
    _SetState(kCpkStateFailed);
    return 0;
  }
  _SetState(wait);
  return 1;
}

int32_t CpkMount::_ReadingToc(int32_t state) {
  int32_t block = 0, slot = 0, next = 0;
  switch (state) {
    case kCpkMountTocWait:
      block = kCpkBlockToc, slot = 0, next = kCpkMountItocRequest;
      break;
    case kCpkMountItocWait:
      block = kCpkBlockItoc, slot = 2, next = kCpkMountGtocRequest;
      break;
    case kCpkMountGtocWait:
      block = kCpkBlockGtoc, slot = 1, next = kCpkStateMounted;
      break;
    default:
      CriErrorReport("E2015120610FS:Illegal Status for cpkCore_ReadingToc(status:%d)", state);
      CriErrorReport("E2013092525:CPK Analyzer::CRC Error in %s", "GET_?");
      _SetState(kCpkStateFailed);
      return 0;
  }
  if (reader_->GetStatus() != CpkBlockReader::kStatusComplete) return 0;
  uint64_t offset = 0, size = 0;
  uint32_t crc = 0;
  BlockOf(analyzer_.GetHeader(), block, &offset, &size, &crc);
  // A block cut short by the file's end is a failed read, not a table to parse.
  if (reader_->GetLoadedSize() < size) {
    _SetState(kCpkStateFailed);
    return 0;
  }
  uint8_t* buffer = slots_[slot].aligned;
  bool parsed = false;
  switch (block) {
    case kCpkBlockToc:
      parsed = analyzer_.ParseTocBlock(buffer, size);
      break;
    case kCpkBlockItoc:
      parsed = analyzer_.ParseItocBlock(buffer, size);
      break;
    default:
      parsed = analyzer_.ParseGtocBlock(buffer, size);
      break;
  }
  if (!parsed) {
    // The parse clears the stored checksum when it failed for memory.
    BlockOf(analyzer_.GetHeader(), block, &offset, &size, &crc);
    if (crc != 0)
      CriErrorReport("E2013092525:CPK Analyzer::CRC Error in %s", kGetLabels[block]);
    else
      _ReportMemoryShortage(kGetLabels[block]);
    _SetState(kCpkStateFailed);
    return 0;
  }
  _SetState(next);
  return next == kCpkStateMounted ? 0 : 1;
}
