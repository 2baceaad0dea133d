#pragma once
// Mounting a CPK archive: a resumable state machine that reads the header block,
// then the TOC, ITOC and GTOC blocks, and hands each to the CpkAnalyzer. It never
// waits: each step issues a read or looks at the last one, and the binder steps
// it again when it polls. Reads go through CpkBlockReader, so the binder can use
// files and tests can use memory (with short reads and failures on demand).
#include <atomic>
#include <cstdint>

#include "formats/cpk_archive.h"

// Asynchronous reads of one archive file.
class CpkBlockReader {
 public:
  enum : int32_t { kStatusStop = 0, kStatusLoading = 1, kStatusComplete = 2, kStatusError = 3 };
  virtual ~CpkBlockReader() = default;
  // Starts reading `size` bytes at `position` into `buffer`; false when refused.
  virtual bool RequestRead(uint64_t position, void* buffer, uint64_t size) = 0;
  virtual int32_t GetStatus() const = 0;
  // Bytes the last completed read delivered (fewer than asked at the file's end).
  virtual uint64_t GetLoadedSize() const = 0;
  virtual int32_t GetErrorCode() const { return 0; }
  // Size of the whole file; negative when unknown.
  virtual int64_t GetFileSize() const = 0;
  // Starts closing the file; true when the close completes later (status loading until then).
  virtual bool Close() { return false; }
};

// An archive held in memory (not copied); every read completes at once and
// stops at the end of the bytes.
class CpkMemoryReader : public CpkBlockReader {
 public:
  CpkMemoryReader(const uint8_t* data, uint64_t size) : data_(data), size_(size) {}
  bool RequestRead(uint64_t position, void* buffer, uint64_t size) override;
  int32_t GetStatus() const override { return status_; }
  uint64_t GetLoadedSize() const override { return loaded_; }
  int64_t GetFileSize() const override { return static_cast<int64_t>(size_); }

 private:
  const uint8_t* data_;
  uint64_t size_;
  int32_t status_ = kStatusStop;
  uint64_t loaded_ = 0;
};

// The heap a user registers for the archive tables (and the file system for
// its decode buffers); by default the C library's.
class CpkUserHeap {
 public:
  virtual ~CpkUserHeap() = default;
  // Null when there is no room.
  virtual uint8_t* Allocate(uint64_t size);
  virtual void Release(uint8_t* block);
};
// Registered library-wide for mounts created later; kept, not copied. Null
// clears the registration: mounts then have their work area only.
void CpkRegisterUserHeap(CpkUserHeap* heap);

// Recorded in the kit's version registry when an analyser starts.
extern const char kCpkAnalyzerVersion[];

enum : int32_t {
  kCpkMountHeaderRequest = 3,
  kCpkMountHeaderWait = 4,
  kCpkMountPrecheckToc = 5,
  kCpkMountPrecheckTocWait = 6,
  kCpkMountPrecheckItoc = 9,
  kCpkMountPrecheckItocWait = 10,
  kCpkMountPrecheckGtoc = 11,
  kCpkMountPrecheckGtocWait = 12,
  kCpkMountPrecheckEnd = 15,
  kCpkMountTocRequest = 16,
  kCpkMountTocWait = 17,
  kCpkMountItocRequest = 20,
  kCpkMountItocWait = 21,
  kCpkMountGtocRequest = 22,
  kCpkMountGtocWait = 23,
  kCpkMountClosing = 27,
};

class CpkMount {
 public:
  // Bytes each block allocation needs besides its rounded size and alignment
  // (the block's "CPKC" record).
  static constexpr int32_t kBlockOverhead = 16;

  CpkMount();
  ~CpkMount();
  CpkMount(const CpkMount&) = delete;
  CpkMount& operator=(const CpkMount&) = delete;

  // Block buffers come from this region first (may be null), then from the user heap.
  void SetWorkArea(void* work, int64_t size);
  void SetAlignment(int32_t alignment);  // power of two
  void SetReadUnit(int32_t unit);        // positive
  void SetHeaderOnly(bool on) { header_only_ = on ? 1 : 0; }

  // Starts a mount of the archive at `base` within the reader's file (the reader
  // stays the caller's and must outlive the mount). 0 when refused.
  int32_t Start(CpkBlockReader* reader, uint64_t base, const char* path);
  // One step: 1 when the caller may step again at once, 0 when it must wait or
  // the mount has ended (or another thread is stepping).
  int32_t Step();
  int32_t GetState() const { return analyzer_.GetState(); }

  // The per-archive block verification; only before the header has been parsed.
  int32_t EnableTocCrcCheck(int32_t on);
  // Compares the blocks with those of a primary archive before mounting (only
  // while the library-wide checksum switch is 1; else the pre-check is cleared).
  void SetPrimaryCheck(CpkBlockReader* primary, uint64_t primary_base, const char* primary_path);
  // 0 passed or not run, 1 check impossible, 2 mismatch.
  int32_t GetPrecheckResult() const { return precheck_result_; }

  int32_t CloseFile();
  // Closes and frees the tables and their buffers; state 0.
  void Unmount();

  CpkAnalyzer& GetAnalyzer() { return analyzer_; }
  const CpkAnalyzer& GetAnalyzer() const { return analyzer_; }

  // Larger of the header phase and the three table phases together.
  static int64_t GetWorkSize(uint64_t toc_size, uint64_t itoc_size, uint64_t gtoc_size, int32_t alignment,
                             int32_t read_unit);
  // The figure for this mounted archive; -1 unless mounted.
  int64_t GetUsedWorkSize() const;

 private:
  struct Slot {
    void* raw;
    uint8_t* aligned;
  };
  int32_t _Step();
  int32_t _RequestPrecheck(int32_t block, int32_t next_wait, int32_t skip_to);
  int32_t _WaitPrecheck(int32_t block, int32_t pass_to);
  int32_t _ReqLoadToc(int32_t state);
  int32_t _ReadingToc(int32_t state);
  uint8_t* _AllocBlock(int32_t slot, uint64_t size);
  void _FreeSlot(int32_t slot);
  void* _Allocate(uint64_t size);
  void _Free(void* block);
  void _ReportMemoryShortage(const char* label);
  void _ReleaseAll();
  void _SetState(int32_t state) { analyzer_.SetState(state); }
  // The tables' own objects from the user heap.
  class UtfFromUserHeap final : public UtfAllocator {
   public:
    explicit UtfFromUserHeap(CpkUserHeap* heap) : heap_(heap) {}
    uint8_t* Allocate(uint32_t size, const char* tag, int32_t alignment, int32_t attribute) override;
    void Release(uint8_t* block) override;

   private:
    CpkUserHeap* heap_;
  };

  CpkUserHeap* user_heap_ = nullptr;  // null: the work area only
  UtfFromUserHeap utf_heap_{nullptr};
  CpkAnalyzer analyzer_;  // after the heap its tables may come from
  CpkBlockReader* reader_ = nullptr;
  int32_t last_error_ = 0;
  Slot slots_[3]{};  // TOC, GTOC, ITOC (slot 0 also holds the header and pre-check blocks)
  uint64_t read_position_ = 0;
  uint64_t base_ = 0;
  const char* path_ = nullptr;
  std::atomic<int32_t> step_lock_{0};
  uint8_t* work_ = nullptr;
  int64_t work_size_ = 0;
  struct WorkBlock {
    int64_t offset;
    int64_t size;
  };
  static constexpr int32_t kMaxWorkBlocks = 8;
  WorkBlock work_blocks_[kMaxWorkBlocks]{};
  int32_t work_block_count_ = 0;
  int32_t header_only_ = 0;
  int32_t alignment_ = 32;
  int32_t read_unit_ = 2048;
  int32_t precheck_result_ = 0;
  CpkBlockReader* precheck_reader_ = nullptr;
  uint64_t precheck_base_ = 0;
  const char* precheck_path_ = nullptr;
};
