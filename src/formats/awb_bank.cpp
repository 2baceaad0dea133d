#include "formats/awb_bank.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "formats/cri_error.h"
#include "platform/file.h"
#include "kernel/byte_order.h"
#include "platform/thread.h"

namespace {

// The largest header a streamed bank will grow its buffer to; far beyond any
// bank of 65536 waveforms, and it keeps every size inside 32 bits.
constexpr uint64_t kMaxHeaderSize = 0x10000000;

uint64_t ReadLeOfWidth(const uint8_t* p, uint32_t width) {
  switch (width) {
    case 2:
      return ReadLe16(p);
    case 4:
      return ReadLe32(p);
    case 8:
      return ReadLe64(p);
    default:
      return 0;
  }
}

uint32_t RoundUp4(uint64_t value) { return static_cast<uint32_t>((value + 3) & ~static_cast<uint64_t>(3)); }

void SleepMs(int ms) { platform::SleepMilliseconds(static_cast<uint32_t>(ms)); }

// On-memory banks are created under one library-wide lock (a CPK image is
// converted in place, and two creators must not both convert it).
std::mutex g_memory_lock;

// --- Bank files --------------------------------------------------------------

class AwbPlainFile : public AwbImmediateBankFile {
 public:
  explicit AwbPlainFile(std::unique_ptr<platform::File> file)
      : AwbImmediateBankFile(file != nullptr ? file->GetSize() : -1), file_(std::move(file)) {}
  int32_t GetBindStatus() const override { return file_ != nullptr ? kStatusComplete : kStatusError; }
  bool RequestRead(uint64_t position, void* buffer, uint64_t size) override {
    if (file_ == nullptr || buffer == nullptr) return false;
    // Fewer bytes than asked (the file's end) complete the read; the callers check the count.
    const int64_t got = platform::ReadFileAt(*file_, position, buffer, size);
    loaded_ = got > 0 ? static_cast<uint64_t>(got) : 0;
    status_ = got < 0 ? kStatusError : kStatusComplete;
    return true;
  }

 private:
  std::unique_ptr<platform::File> file_;
};

}  // namespace

class AwbMemoryFile : public AwbBankFile {
 public:
  explicit AwbMemoryFile(AwbMemoryBinder* owner) : owner_(owner) {}
  int32_t GetBindStatus() const override { return owner_->bind_fails_ ? kStatusError : kStatusComplete; }
  bool RequestRead(uint64_t position, void* buffer, uint64_t size) override {
    if (buffer == nullptr || owner_->bind_fails_) return false;
    if (owner_->read_count_ < AwbMemoryBinder::kLoggedReads) owner_->read_sizes_[owner_->read_count_] = size;
    ++owner_->read_count_;
    loaded_ = position < owner_->size_ ? std::min(size, owner_->size_ - position) : 0;
    if (loaded_ > 0) std::memcpy(buffer, owner_->data_ + position, loaded_);
    polls_left_ = owner_->polls_per_read_;
    status_ = owner_->reads_fail_ ? kStatusError : kStatusComplete;
    return true;
  }
  int32_t GetStatus() const override {
    if (polls_left_ > 0) {
      --polls_left_;
      return kStatusLoading;
    }
    return status_;
  }
  uint64_t GetLoadedSize() const override { return loaded_; }
  int32_t GetErrorCode() const override { return status_ == kStatusError ? -1 : 0; }
  int64_t GetFileSize() const override { return static_cast<int64_t>(owner_->size_); }

 private:
  AwbMemoryBinder* owner_;
  int32_t status_ = kStatusStop;
  uint64_t loaded_ = 0;
  mutable int32_t polls_left_ = 0;
};

AwbBankFile* AwbFileBinder::Bind(const char* path) {
  if (path == nullptr) return nullptr;
  return new (std::nothrow) AwbPlainFile(platform::OpenFile(path));
}

void AwbFileBinder::Unbind(AwbBankFile* file) { delete file; }

AwbBankFile* AwbMemoryBinder::Bind(const char*) {
  AwbBankFile* file = new (std::nothrow) AwbMemoryFile(this);
  if (file != nullptr) ++open_files_;
  return file;
}

void AwbMemoryBinder::Unbind(AwbBankFile* file) {
  if (file == nullptr) return;
  --open_files_;
  delete file;
}

// --- AFS2 header --------------------------------------------------------------

bool Afs2Header::IsAfs2(const void* bytes, size_t length) {
  if (bytes == nullptr || length < kAfs2MinHeaderSize) return false;
  return std::memcmp(bytes, "AFS2", 4) == 0 || std::memcmp(bytes, "CRIP", 4) == 0;
}

uint64_t Afs2Header::HeaderSize(uint32_t count, uint32_t id_width, uint32_t position_width) {
  // 64-bit arithmetic: a count near 2^32 times a width cannot wrap.
  return kAfs2MinHeaderSize + static_cast<uint64_t>(count) * id_width +
         (static_cast<uint64_t>(count) + 1) * position_width;
}

bool Afs2Header::Parse(const void* bytes, size_t length, Afs2Header* out) {
  *out = Afs2Header{};
  if (!IsAfs2(bytes, length)) return false;
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  out->version = p[4];
  out->position_width = p[5];
  out->id_width = p[6];
  out->count = static_cast<uint32_t>(ReadLeOfWidth(p + 8, 4));
  out->alignment = static_cast<uint16_t>(ReadLeOfWidth(p + 12, 2));
  out->header_size = HeaderSize(out->count, out->id_width, out->position_width);
  if (out->header_size > length) return false;
  out->ids = p + kAfs2MinHeaderSize;
  out->positions = out->ids + static_cast<uint64_t>(out->count) * out->id_width;
  return true;
}

uint32_t Afs2Header::IdAt(uint32_t index) const {
  if (ids == nullptr || index >= count) return 0;
  return static_cast<uint32_t>(ReadLeOfWidth(ids + static_cast<uint64_t>(index) * id_width, id_width));
}

uint64_t Afs2Header::PositionAt(uint32_t index) const {
  if (positions == nullptr || index > count) return 0;
  return ReadLeOfWidth(positions + static_cast<uint64_t>(index) * position_width, position_width);
}

int64_t Afs2Header::FindId(uint32_t id) const {
  if (ids == nullptr) return -1;
  // Plain bisection over 32-bit indices (a bank may hold more than 65536 rows).
  uint32_t low = 0;
  uint32_t high = count;
  while (low < high) {
    const uint32_t mid = low + (high - low) / 2;
    const uint32_t value = IdAt(mid);
    if (value == id) return mid;
    if (value < id) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return -1;
}

bool Afs2Header::Locate(uint32_t index, uint64_t* start, uint32_t* size) const {
  if (positions == nullptr || index >= count) return false;
  const uint64_t align = alignment == 0 ? 1 : alignment;
  const uint64_t raw = PositionAt(index);
  const uint64_t aligned = (raw + align - 1) / align * align;
  const uint64_t end = PositionAt(index + 1);
  if (aligned > end) return false;
  *start = aligned;
  // The size is formed from 32-bit positions.
  *size = static_cast<uint32_t>(end) - static_cast<uint32_t>(aligned);
  return true;
}

// --- On-memory CPK banks --------------------------------------------------------
// The record written over the image's first bytes, then the analyzer and its
// tables, all in the space before the ITOC and the content.

namespace {

constexpr uint32_t kMemoryRecordSize = 104;
constexpr uint32_t kMinCpkWork = 52;

struct AwbMemoryRecord {
  char marker[4];  // "AWB "
  uint32_t files;
  uint64_t image_address;
  uint64_t image_size;
  CpkAnalyzer* analyzer;
  uint64_t arena_used;
  uint64_t arena_size;
};
static_assert(sizeof(AwbMemoryRecord) <= kMemoryRecordSize, "record must fit its reserved bytes");

// The image need not be aligned: the record is copied in and out, and the
// analyzer and its tables take addresses aligned on their own.
AwbMemoryRecord LoadRecord(const uint8_t* image) {
  AwbMemoryRecord record;
  std::memcpy(&record, image, sizeof(record));
  return record;
}

uintptr_t AlignAddress(uintptr_t address, uint64_t unit) { return (address + unit - 1) / unit * unit; }

// The analyzer's tables grow into the image's arena and are never freed: the
// image is the bank's for as long as it lives. Placed in the image beside the analyzer.
class ImageArena final : public UtfAllocator {
 public:
  explicit ImageArena(uint8_t* image) : image_(image) {}
  uint8_t* Allocate(uint32_t size, const char* /*tag*/, int32_t alignment, int32_t /*attribute*/) override {
    AwbMemoryRecord record = LoadRecord(image_);
    const uint64_t align = alignment > 0 ? static_cast<uint64_t>(alignment) : 16;
    const uintptr_t base = reinterpret_cast<uintptr_t>(image_);
    const uint64_t at = AlignAddress(base + record.arena_used, align) - base;
    if (at > record.arena_size || size > record.arena_size - at) return nullptr;
    record.arena_used = at + size;
    std::memcpy(image_, &record, sizeof(record));
    return image_ + at;
  }
  void Release(uint8_t* /*block*/) override {}

 private:
  uint8_t* image_;
};

// Converts a CPK image in place; null when it is not one with an ID table or
// its tables do not fit before the ITOC and the content.
bool ConvertCpkImage(uint8_t* image, uint64_t size, AwbMemoryRecord* out) {
  if (std::memcmp(image, "AWB ", 4) == 0) {
    *out = LoadRecord(image);
    return out->image_address == reinterpret_cast<uintptr_t>(image) && out->analyzer != nullptr;
  }
  // The header is parsed from a copy: its own bytes become the arena.
  uint8_t header_block[kCpkHeaderBlockSize];
  std::memcpy(header_block, image, kCpkHeaderBlockSize);
  CpkAnalyzer probe;
  probe.SetArchiveSize(size);
  if (probe.ParseHeader(header_block, kCpkHeaderBlockSize) != CpkHeaderResult::kOk) return false;
  const CpkHeader& header = probe.GetHeader();
  if (header.itoc_size == 0 || header.eid != 0) return false;
  if (header.itoc_offset > size || header.itoc_size > size - header.itoc_offset) return false;
  uint64_t space = header.itoc_offset < header.content_offset ? header.itoc_offset : header.content_offset;
  if (space == 0) space = kCpkHeaderBlockSize;
  if (space > header.itoc_offset) space = header.itoc_offset;  // the ITOC block itself stays intact
  const uintptr_t base = reinterpret_cast<uintptr_t>(image);
  const uint64_t analyzer_at = AlignAddress(base + kMemoryRecordSize, alignof(CpkAnalyzer) > 16 ? alignof(CpkAnalyzer) : 16) - base;
  const uint64_t arena_at = AlignAddress(base + analyzer_at + sizeof(CpkAnalyzer), alignof(ImageArena)) - base;
  if (space < arena_at + sizeof(ImageArena)) return false;

  AwbMemoryRecord record{};
  std::memcpy(record.marker, "AWB ", 4);
  record.files = header.files;
  record.image_address = base;
  record.image_size = size;
  record.arena_used = arena_at + sizeof(ImageArena);
  record.arena_size = space;
  // From here on the image's first bytes are the bank's: a failure leaves them
  // marked broken rather than half a CPK.
  std::memset(image, 0, static_cast<size_t>(space));
  std::memcpy(image, &record, sizeof(record));
  CpkAnalyzer* analyzer = new (image + analyzer_at) CpkAnalyzer();
  analyzer->SetUtfAllocator(new (image + arena_at) ImageArena(image));
  analyzer->SetArchiveSize(size);
  *analyzer->MutableHeader() = header;
  if (!analyzer->ParseItocBlock(image + header.itoc_offset, header.itoc_size) ||
      (analyzer->GetItocInfo().data_l == nullptr && analyzer->GetItocInfo().data_h == nullptr)) {
    std::memcpy(image, "BAD ", 4);
    return false;
  }
  analyzer->SetState(kCpkStateMounted);
  record = LoadRecord(image);  // the arena has grown
  record.analyzer = analyzer;
  std::memcpy(image, &record, sizeof(record));
  *out = record;
  return true;
}

}  // namespace

// --- Handle --------------------------------------------------------------------

AwbHandle::~AwbHandle() {
  if (mount_ != nullptr) {
    mount_->Unmount();
    delete mount_;
  }
  delete[] mount_work_;
  _Unbind();
  if (owns_header_buffer_) delete[] header_buffer_;
  delete[] path_;
}

void AwbHandle::Destroy(AwbHandle* handle) { delete handle; }

bool AwbHandle::_SetPath(const char* path) {
  if (path == nullptr) return true;
  const size_t length = std::strlen(path);
  path_ = new (std::nothrow) char[length + 1];
  if (path_ == nullptr) return false;
  std::memcpy(path_, path, length + 1);
  return true;
}

bool AwbHandle::_Bind(AwbBinder* binder) {
  binder_ = binder;
  if (binder == nullptr) return true;
  file_ = binder->Bind(path_ != nullptr ? path_ : "");
  return file_ != nullptr;
}

void AwbHandle::_Unbind() {
  if (file_ == nullptr) return;
  // A close that completes later is waited for, as the kit's unbind waits.
  if (file_->Close()) {
    while (file_->GetStatus() == CpkBlockReader::kStatusLoading) SleepMs(10);
  }
  binder_->Unbind(file_);
  file_ = nullptr;
}

AwbHandle* AwbHandle::CreateFromFile(AwbBinder* binder, const char* path, void* work, int32_t work_size) {
  if (path != nullptr && std::strlen(path) > 0x7FFFFFFF) {
    CriErrorReport("E2012022001:AWB file path is out of singned 32 bit range.(path=%s)", path);
    return nullptr;
  }
  if (work == nullptr && work_size > 0) {
    CriErrorReportCode("E2011062008", kCriErrorInvalidParameter);
    return nullptr;
  }
  if (work != nullptr && work_size < 4) {
    CriErrorReportCode("E2011062007", kCriErrorInvalidParameter);
    return nullptr;
  }
  AwbHandle* handle = new (std::nothrow) AwbHandle();
  if (handle == nullptr) {
    CriErrorReportCode("E2011062006", kCriErrorFailedToAllocateMemory);
    return nullptr;
  }
  if (work != nullptr) {
    handle->header_buffer_ = static_cast<uint8_t*>(work);
    handle->header_buffer_size_ = static_cast<uint32_t>(work_size) & ~3u;
  } else {
    handle->header_buffer_ = new (std::nothrow) uint8_t[20];
    handle->header_buffer_size_ = 20;
    handle->owns_header_buffer_ = true;
  }
  if (handle->header_buffer_ == nullptr || !handle->_SetPath(path)) {
    CriErrorReportCode("E2011062006", kCriErrorFailedToAllocateMemory);
    delete handle;
    return nullptr;
  }
  if (binder == nullptr || !handle->_Bind(binder)) {
    CriErrorReportCode("E2011041802", kCriErrorInvalidParameter);
    delete handle;
    return nullptr;
  }
  handle->load_state_ = 2;
  return handle;
}

AwbHandle* AwbHandle::CreateFromAfs2Header(const void* header, uint32_t length, AwbBinder* binder, const char* path,
                                           void*, int32_t) {
  Afs2Header parsed;
  if (!Afs2Header::IsAfs2(header, length)) {
    CriErrorReport("E2011061601:AWB Header is not AFS2.");
    return nullptr;
  }
  if (!Afs2Header::Parse(header, length, &parsed)) {
    CriErrorReport("E2011121202:Input data size is smaller than need AFS2 header size");
    return nullptr;
  }
  AwbHandle* handle = new (std::nothrow) AwbHandle();
  if (handle == nullptr || !handle->_SetPath(path)) {
    CriErrorReport("E2011062801:Can not create AWB handle in ACB.");
    delete handle;
    return nullptr;
  }
  handle->afs2_ = parsed;
  handle->header_valid_ = true;
  if (!handle->_Bind(binder)) {
    CriErrorReport("E2011062801:Can not create AWB handle in ACB.");
    delete handle;
    return nullptr;
  }
  if (handle->file_ != nullptr) {
    int32_t status;
    while ((status = handle->file_->GetBindStatus()) == CpkBlockReader::kStatusLoading) SleepMs(1);
    if (status != CpkBlockReader::kStatusComplete) {
      delete handle;
      return nullptr;
    }
  }
  handle->load_state_ = 3;
  return handle;
}

// A handle over a whole bank image in memory, loaded from the start.
AwbHandle* AwbHandle::NewOnMemory(uint8_t* bytes, int64_t size) {
  AwbHandle* handle = new (std::nothrow) AwbHandle();
  if (handle == nullptr) {
    CriErrorReportCode("E2009072711", kCriErrorFailedToAllocateMemory);
    return nullptr;
  }
  handle->on_memory_ = true;
  handle->image_ = bytes;
  handle->image_size_ = static_cast<uint64_t>(size);
  handle->load_state_ = 3;
  return handle;
}

AwbHandle* AwbHandle::CreateOnMemory(void* image, int64_t size, void* work, int32_t work_size) {
  if (image == nullptr || size <= 0) {
    CriErrorReportCode("E2016020201", kCriErrorInvalidParameter);
    return nullptr;
  }
  uint8_t* bytes = static_cast<uint8_t*>(image);
  Afs2Header parsed;
  if (Afs2Header::IsAfs2(bytes, static_cast<size_t>(size))) {
    if (!Afs2Header::Parse(bytes, static_cast<size_t>(size), &parsed)) {
      CriErrorReport("E2009111803:Can't create Awb Handle.");
      return nullptr;
    }
    AwbHandle* handle = NewOnMemory(bytes, size);
    if (handle == nullptr) return nullptr;
    handle->afs2_ = parsed;
    handle->header_valid_ = true;
    return handle;
  }
  if (size < static_cast<int64_t>(kCpkHeaderBlockSize)) {
    CriErrorReportCode("E2009112001", kCriErrorInvalidParameter);
    return nullptr;
  }
  if (work == nullptr && work_size > 0) {
    CriErrorReportCode("E2009072712", kCriErrorInvalidParameter);
    return nullptr;
  }
  if (work != nullptr && work_size < static_cast<int32_t>(kMinCpkWork)) {
    CriErrorReportCode("E2009072202", kCriErrorInvalidParameter);
    return nullptr;
  }
  AwbMemoryRecord record;
  bool converted;
  {
    std::lock_guard<std::mutex> lock(g_memory_lock);
    converted = ConvertCpkImage(bytes, static_cast<uint64_t>(size), &record);
  }
  if (!converted) {
    CriErrorReport("E2009111803:Can't create Awb Handle.");
    return nullptr;
  }
  AwbHandle* handle = NewOnMemory(bytes, size);
  if (handle == nullptr) return nullptr;
  handle->type_ = kAwbTypeCpk;
  handle->memory_analyzer_ = record.analyzer;
  handle->cpk_files_ = record.files;
  return handle;
}

bool AwbHandle::_AcceptHeader(const uint8_t* bytes, size_t length) {
  if (!Afs2Header::Parse(bytes, length, &afs2_)) return false;
  header_valid_ = true;
  return true;
}

// A streamed CPK bank mounts twice over the bank file: the header alone, to
// learn the table sizes, then the whole with a work area of the size they need.
bool AwbHandle::_StartCpkMount(bool header_only) {
  type_ = kAwbTypeCpk;
  int64_t work_size = CpkMount::GetWorkSize(0, 0, 0, 32, 2048);
  if (!header_only) {
    const CpkHeader& header = mount_->GetAnalyzer().GetHeader();
    work_size = CpkMount::GetWorkSize(header.toc_size, header.itoc_size, header.gtoc_size, 32, 2048);
  }
  if (mount_ != nullptr) {
    mount_->Unmount();
    delete mount_;
    mount_ = nullptr;
  }
  delete[] mount_work_;
  mount_work_ = nullptr;
  if (work_size <= 0 || static_cast<uint64_t>(work_size) > kMaxHeaderSize) return false;
  mount_work_ = new (std::nothrow) uint8_t[static_cast<size_t>(work_size)];
  mount_ = new (std::nothrow) CpkMount();
  if (mount_work_ == nullptr || mount_ == nullptr) return false;
  mount_->SetWorkArea(mount_work_, work_size);
  mount_->SetHeaderOnly(header_only);
  mount_header_only_ = header_only;
  return mount_->Start(file_, 0, path_ != nullptr ? path_ : "") != 0;
}

// One step of the header load; true when it moved on (the caller may step again
// at once), false when it waits for the file or has ended.
bool AwbHandle::_StepHeaderLoad() {
  if (load_state_ == 2) {
    const int32_t bind = file_->GetBindStatus();
    if (bind == CpkBlockReader::kStatusLoading) return false;
    if (bind != CpkBlockReader::kStatusComplete) {
      source_error_ = file_->GetErrorCode();
      load_state_ = 4;
      return false;
    }
    const uint32_t first_read = owns_header_buffer_ ? static_cast<uint32_t>(kAfs2MinHeaderSize) : header_buffer_size_;
    load_state_ = file_->RequestRead(0, header_buffer_, first_read) ? 1 : 4;
    return load_state_ == 1;
  }
  if (load_state_ != 1) return false;
  if (mount_ != nullptr) {
    while (mount_->Step() != 0) {
    }
    if (mount_->GetState() == kCpkStateMounted) {
      if (mount_header_only_) {
        if (!_StartCpkMount(false)) {
          load_state_ = 4;
          return false;
        }
        return true;
      }
      cpk_files_ = mount_->GetAnalyzer().GetFiles();
      load_state_ = 3;
    } else if (mount_->GetState() == kCpkStateFailed) {
      load_state_ = 4;
    }
    return false;
  }
  const int32_t status = file_->GetStatus();
  if (status == CpkBlockReader::kStatusLoading) return false;
  if (status != CpkBlockReader::kStatusComplete) {
    source_error_ = file_->GetErrorCode();
    load_state_ = 4;
    return false;
  }
  const uint64_t loaded = file_->GetLoadedSize();
  if (Afs2Header::IsAfs2(header_buffer_, loaded)) {
    if (_AcceptHeader(header_buffer_, loaded)) {
      load_state_ = 3;
      return false;
    }
    Afs2Header fixed;
    Afs2Header::Parse(header_buffer_, loaded, &fixed);
    const uint64_t wanted = fixed.header_size;
    // A file shorter than its header, or a header beyond any real bank, is broken.
    if (!owns_header_buffer_ || wanted > kMaxHeaderSize || RoundUp4(wanted) <= header_buffer_size_ - 4) {
      if (owns_header_buffer_) CriErrorReport("E2011041901:Illegal AWB file.");
      load_state_ = 4;
      return false;
    }
    const uint32_t read_size = RoundUp4(wanted);
    uint8_t* grown = new (std::nothrow) uint8_t[read_size + 4];
    if (grown == nullptr) {
      load_state_ = 4;
      return false;
    }
    delete[] header_buffer_;
    header_buffer_ = grown;
    header_buffer_size_ = read_size + 4;
    load_state_ = file_->RequestRead(0, header_buffer_, read_size) ? 1 : 4;
    return load_state_ == 1;
  }
  if (loaded >= 4 && std::memcmp(header_buffer_, "CPK ", 4) == 0) {
    load_state_ = _StartCpkMount(true) ? 1 : 4;
    return load_state_ == 1;
  }
  CriErrorReport("E2011041901:Illegal AWB file.");
  load_state_ = 4;
  return false;
}

int32_t AwbHandle::GetTocStatus() {
  if (file_ != nullptr) {
    while ((load_state_ == 1 || load_state_ == 2) && _StepHeaderLoad()) {
    }
  }
  switch (load_state_) {
    case 1:
    case 2:
      return kAwbStatusLoading;
    case 3:
      return kAwbStatusComplete;
    default:
      return kAwbStatusError;
  }
}

const CpkAnalyzer* AwbHandle::_Analyzer() const {
  if (memory_analyzer_ != nullptr) return memory_analyzer_;
  if (mount_ != nullptr && mount_->GetState() == kCpkStateMounted) return &mount_->GetAnalyzer();
  return nullptr;
}

int32_t AwbHandle::GetNumWaveforms() {
  if (type_ == kAwbTypeCpk) return static_cast<int32_t>(cpk_files_);
  if (load_state_ != 3 || !header_valid_) {
    CriErrorReport("E2011041814:Load Toc before calling function.");
    return 0;
  }
  return static_cast<int32_t>(afs2_.count);
}

int32_t AwbHandle::_CpkInfo(uint32_t id, AwbWaveformInfo* info) {
  const CpkAnalyzer* analyzer = _Analyzer();
  CpkFileLocation location;
  if (id > 0xFFFF || analyzer == nullptr || analyzer->FindById(id, &location) != 1) {
    CriErrorReport("E2010012703:Specified ID is out of range.");
    return 0;
  }
  info->position = location.position;
  info->size = location.stored_size;
  return 1;
}

int32_t AwbHandle::GetWaveformInfo(uint32_t id, AwbWaveformInfo* info) {
  info->position = static_cast<uint64_t>(-1);
  info->size = 0;
  if (type_ == kAwbTypeCpk) return _CpkInfo(id, info);
  if (load_state_ != 3 || !header_valid_) {
    CriErrorReport("E2011041814:Load Toc before calling function.");
    return 0;
  }
  const int64_t index = afs2_.FindId(id);
  if (index < 0) {
    CriErrorReport("E2011041810:Specified ID is out of range.");
    return 0;
  }
  uint64_t start = 0;
  uint32_t size = 0;
  const bool placed = afs2_.Locate(static_cast<uint32_t>(index), &start, &size);
  // On memory the waveform must also lie inside the image.
  if (!placed || (on_memory_ && (start > image_size_ || size > image_size_ - start))) {
    CriErrorReport("E2011041901:Illegal AWB file.");
    return 0;
  }
  info->position = start;
  info->size = size;
  return 1;
}

int32_t AwbHandle::GetWaveformId(uint32_t index) {
  if (type_ == kAwbTypeCpk) {
    if (on_memory_ || mount_ == nullptr) {
      CriErrorReport("E2015051902:Specified AWB handle is illegal.");
      return -1;
    }
    const CpkAnalyzer* analyzer = _Analyzer();
    CpkFileInfo entry;
    if (analyzer == nullptr || analyzer->GetEntry(index, &entry) != 1) {
      CriErrorReport("E2015051511:Specified index is out of range.");
      return -1;
    }
    if (entry.id < 0) {
      CriErrorReport("E2015051512:Specified cpk has not ID table.");
      return -1;
    }
    return entry.id;
  }
  if (!header_valid_ || index >= afs2_.count) {
    CriErrorReport("E2015051503:Specified index is out of range.");
    return -1;
  }
  return static_cast<int32_t>(afs2_.IdAt(index));
}

int32_t AwbHandle::GetLastSourceError() {
  if (type_ != kAwbTypeAfs2) {
    CriErrorReport("E2013040805:AWB type mismatch.");
    return -1;
  }
  return source_error_;
}

int64_t AwbHandle::Read(uint64_t position, void* buffer, uint64_t size) {
  if (size == 0) return 0;
  if (buffer == nullptr) return -1;
  if (image_ != nullptr) {
    if (position >= image_size_) return 0;
    const uint64_t count = std::min(size, image_size_ - position);
    std::memcpy(buffer, image_ + position, count);
    return static_cast<int64_t>(count);
  }
  if (file_ == nullptr || load_state_ != 3) return -1;
  if (!file_->RequestRead(position, buffer, size)) return -1;
  int32_t status;
  while ((status = file_->GetStatus()) == CpkBlockReader::kStatusLoading) SleepMs(1);
  if (status != CpkBlockReader::kStatusComplete) return -1;
  return static_cast<int64_t>(file_->GetLoadedSize());
}
