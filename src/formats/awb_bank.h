#pragma once
// Wave banks (".awb"): the encoded waveforms (HCA streams) that the cues of a
// cue sheet play, addressed by numeric waveform ID. A bank is either an "AFS2"
// bank (a small little-endian header with an ID table and a position table, then
// the data) or a CPK archive with an ID table (DataL/DataH). It is used either
// streamed (only the header in memory, the waveforms read from the bank file
// when played) or on memory (the whole image in memory).
//
// Streamed banks read through AwbBinder/AwbBankFile, so that the sound library
// can supply its own file reads (plain files, archive entries); the reads are
// asynchronous and polled, like the CPK mount's (a streamed CPK bank is mounted
// over the same reads). AwbFileBinder reads plain files, AwbMemoryBinder serves
// one image held in memory (tests, tools).
//
// Handles come from the heap (operator new); the caller's work area, where the
// kit takes one, serves as the header buffer of CreateFromFile and is otherwise
// only checked for size.
#include <cstddef>
#include <cstdint>

#include "formats/cpk_mount.h"

enum : int32_t {
  kAwbTypeAfs2 = 0,
  kAwbTypeCpk = 1,
};

// Reported header-load status.
enum : int32_t {
  kAwbStatusStop = 0,
  kAwbStatusLoading = 1,
  kAwbStatusComplete = 2,
  kAwbStatusError = 3,
};

constexpr size_t kAfs2MinHeaderSize = 16;

// A parsed AFS2 header (a view: the bytes stay the caller's).
struct Afs2Header {
  uint8_t version;
  uint8_t position_width;  // 2, 4 or 8 (another width reads every position as 0)
  uint8_t id_width;        // 2 or 4 (another width reads every ID as 0)
  uint32_t count;          // N
  uint16_t alignment;      // 0 is taken as 1
  const uint8_t* ids;        // N entries
  const uint8_t* positions;  // N + 1 entries
  uint64_t header_size;      // 16 + N x ID width + (N + 1) x position width

  // Whether `bytes` start with "AFS2" or "CRIP" and hold the 16 fixed bytes.
  static bool IsAfs2(const void* bytes, size_t length);
  // The fixed fields; ids/positions are set only when `length` holds the whole
  // header (false otherwise, but the fields and header_size are filled).
  static bool Parse(const void* bytes, size_t length, Afs2Header* out);
  static uint64_t HeaderSize(uint32_t count, uint32_t id_width, uint32_t position_width);

  uint32_t IdAt(uint32_t index) const;
  uint64_t PositionAt(uint32_t index) const;  // index 0..N
  // Bisection of the ID table; the index or -1.
  int64_t FindId(uint32_t id) const;
  // Aligned start and size of waveform `index`; false when its positions run
  // backwards (a damaged header).
  bool Locate(uint32_t index, uint64_t* start, uint32_t* size) const;
};

// The bank file of a streamed bank. Reads follow CpkBlockReader (request, then
// poll the status); binding may take time too.
class AwbBankFile : public CpkBlockReader {
 public:
  // 1 while binding, 2 once bound, 3 when binding failed.
  virtual int32_t GetBindStatus() const { return kStatusComplete; }
};

// A bank file whose reads complete inside RequestRead: it sets status_ and loaded_.
class AwbImmediateBankFile : public AwbBankFile {
 public:
  explicit AwbImmediateBankFile(int64_t size) : size_(size) {}
  int32_t GetStatus() const override { return status_; }
  uint64_t GetLoadedSize() const override { return loaded_; }
  int32_t GetErrorCode() const override { return status_ == kStatusError ? -1 : 0; }
  int64_t GetFileSize() const override { return size_; }

 protected:
  int64_t size_;
  int32_t status_ = kStatusStop;
  uint64_t loaded_ = 0;
};

class AwbBinder {
 public:
  virtual ~AwbBinder() = default;
  // Starts binding the bank file at `path`; null when refused.
  virtual AwbBankFile* Bind(const char* path) = 0;
  // Releases a bound (or binding) file.
  virtual void Unbind(AwbBankFile* file) = 0;
};

// Plain files through platform/file; every read completes at once.
class AwbFileBinder : public AwbBinder {
 public:
  AwbBankFile* Bind(const char* path) override;
  void Unbind(AwbBankFile* file) override;
};

// Serves one image (not copied) under any path. Reads can be made to take a
// number of polls, binding and reads to fail, for tests.
class AwbMemoryBinder : public AwbBinder {
 public:
  AwbMemoryBinder(const uint8_t* data, uint64_t size) : data_(data), size_(size) {}
  AwbBankFile* Bind(const char* path) override;
  void Unbind(AwbBankFile* file) override;

  void SetPollsPerRead(int32_t polls) { polls_per_read_ = polls; }
  void SetBindFails(bool on) { bind_fails_ = on; }
  void SetReadsFail(bool on) { reads_fail_ = on; }
  // Number of reads requested through files of this binder, and their sizes.
  int32_t GetReadCount() const { return read_count_; }
  uint64_t GetReadSize(int32_t n) const { return n >= 0 && n < kLoggedReads ? read_sizes_[n] : 0; }
  int32_t GetOpenFiles() const { return open_files_; }

 private:
  friend class AwbMemoryFile;
  static constexpr int32_t kLoggedReads = 16;
  const uint8_t* data_;
  uint64_t size_;
  int32_t polls_per_read_ = 0;
  bool bind_fails_ = false;
  bool reads_fail_ = false;
  int32_t read_count_ = 0;
  uint64_t read_sizes_[kLoggedReads]{};
  int32_t open_files_ = 0;
};

struct AwbWaveformInfo {
  uint64_t position;  // in the bank file (or image); -1 when not found
  uint32_t size;      // 0 when not found
};

class AwbHandle {
 public:
  // A streamed bank: binds `path` and loads its header through GetTocStatus.
  // Without a work area the reader allocates a 20-byte header buffer (and grows
  // it as needed); with one, the area rounded down to 4 bytes (at least 4) is
  // the header buffer and cannot grow.
  static AwbHandle* CreateFromFile(AwbBinder* binder, const char* path, void* work, int32_t work_size);
  // A streamed bank whose AFS2 header a cue sheet keeps (used in place: the bytes
  // must outlive the handle). Binds `path` through `binder` (may be null: then
  // only the lookups work) and waits for the bind. Complete at once.
  static AwbHandle* CreateFromAfs2Header(const void* header, uint32_t length, AwbBinder* binder, const char* path,
                                         void* work, int32_t work_size);
  // An on-memory bank: an AFS2 image, or a CPK image with an ID table, which is
  // converted in place (its first bytes become an "AWB " record; creating again
  // on the same image reuses it). The image must outlive the handle.
  static AwbHandle* CreateOnMemory(void* image, int64_t size, void* work, int32_t work_size);
  static void Destroy(AwbHandle* handle);

  int32_t GetType() const { return type_; }
  bool IsOnMemory() const { return on_memory_; }
  // Steps a streamed bank's header load; kAwbStatus*.
  int32_t GetTocStatus();
  // N once the header is complete, else 0 (reported).
  int32_t GetNumWaveforms();
  // 1 and the waveform's place, or 0 with position -1 and size 0.
  int32_t GetWaveformInfo(uint32_t id, AwbWaveformInfo* info);
  // ID of waveform `index`, or -1.
  int32_t GetWaveformId(uint32_t index);
  // The source's last error code (AFS2 banks), or -1.
  int32_t GetLastSourceError();

  // The AFS2 header (null for CPK banks or before the header is complete).
  const Afs2Header* GetAfs2Header() const { return header_valid_ ? &afs2_ : nullptr; }
  // The bound bank file (null on memory) and the image (null when streamed).
  AwbBankFile* GetFile() const { return file_; }
  const uint8_t* GetImage() const { return image_; }
  uint64_t GetImageSize() const { return image_size_; }
  const char* GetPath() const { return path_; }
  // Reads `size` bytes at bank position `position` (from the image, or from the
  // file, polling it with 1 ms sleeps). Bytes read (fewer at the end), -1 on failure.
  // One read at a time per handle: players that stream at once read through
  // files of their own (GetWaveformInfo gives the positions).
  int64_t Read(uint64_t position, void* buffer, uint64_t size);

  ~AwbHandle();
  AwbHandle(const AwbHandle&) = delete;
  AwbHandle& operator=(const AwbHandle&) = delete;

 private:
  AwbHandle() = default;
  static AwbHandle* NewOnMemory(uint8_t* bytes, int64_t size);
  bool _SetPath(const char* path);
  bool _Bind(AwbBinder* binder);
  void _Unbind();
  bool _StepHeaderLoad();
  bool _StartCpkMount(bool header_only);
  bool _AcceptHeader(const uint8_t* bytes, size_t length);
  int32_t _CpkInfo(uint32_t id, AwbWaveformInfo* info);
  const CpkAnalyzer* _Analyzer() const;

  int32_t type_ = kAwbTypeAfs2;
  bool on_memory_ = false;
  // Header body.
  uint8_t* header_buffer_ = nullptr;
  uint32_t header_buffer_size_ = 0;
  bool owns_header_buffer_ = false;
  Afs2Header afs2_{};
  bool header_valid_ = false;
  AwbBinder* binder_ = nullptr;
  AwbBankFile* file_ = nullptr;
  int32_t load_state_ = 0;  // 0 none, 1 reading, 2 binding, 3 complete, 4 failed
  int32_t source_error_ = 0;
  char* path_ = nullptr;
  const uint8_t* image_ = nullptr;
  uint64_t image_size_ = 0;
  // CPK banks: the mount of a streamed bank, or the record inside an on-memory image.
  CpkMount* mount_ = nullptr;
  uint8_t* mount_work_ = nullptr;
  bool mount_header_only_ = false;
  const CpkAnalyzer* memory_analyzer_ = nullptr;
  uint32_t cpk_files_ = 0;
};
