#include "files/file_server_load_thread.h"

#include <algorithm>
#include <cstring>

#include "files/cmp_codecs.h"
#include "kernel/byte_order.h"
#include "kernel/heap.h"
#include "kernel/job.h"
#include "kernel/log.h"
#include "platform/thread.h"

namespace {

constexpr int64_t kChunkBufferSize = int64_t(_ktFileServerLoadThread::kChunkSectorsMax) * kKtFileSectorSize;  // 512 KB

// Room for the largest block (files/cmp_codecs.h) and for its expansion work.
constexpr int64_t kWorkSize = (int64_t(kCmpLzChunkMax) + 15) / 16 * 16;
constexpr int64_t kCarrySize = (int64_t(kCmpBlockLengthMax) + 15) / 16 * 16;

bool Expand(KtFile* file, int64_t output, const uint8_t* block, int64_t expanded, int64_t length, uint8_t* work,
            int64_t workSize) {
  uint8_t* out = static_cast<uint8_t*>(file->GetData()) + output;
  return CmpDecodeChunk(out, size_t(expanded), work, size_t(workSize), block, size_t(length)) != 0;
}

}  // namespace

// Moves one chunk, or expands one compressed block, into the file's destination.
// Offsets and sizes are checked against the destination before the job is made.
class KtFileServerJobCopy : public KtJob {
 public:
  KtFileServerJobCopy() : KtJob("KtFileServerJobCopy", kKtJobKindImmediate, kKtJobClassNormal, 0) {}
  ~KtFileServerJobCopy() override { Wait(1); }

  void Execute() override {
    if (file->IsBlockCompressed()) {
      uint8_t work[kWorkSize];
      if (!Expand(file, output_offset, source, size, source_size, work, kWorkSize)) failed->store(1);
    } else {
      std::memcpy(static_cast<uint8_t*>(file->GetData()) + output_offset, source, size_t(size));
    }
    ended.store(true, std::memory_order_release);
    if (done != nullptr) platform::SetEvent(done);
  }

  KtFile* file = nullptr;
  int64_t output_offset = 0;
  const uint8_t* source = nullptr;
  int64_t size = 0;         // bytes written to the destination
  int64_t source_size = 0;  // bytes at source (the block's length when compressed)
  std::atomic<int32_t>* failed = nullptr;
  platform::Event* done = nullptr;  // the load thread's, set once the work is done
  std::atomic<bool> ended{true};    // the work done; the job server lets the ticket go just after
};

_ktFileServerLoadThread::_ktFileServerLoadThread()
    : KtThread("kt_file_server_load_thread", kKtThreadHookMain, nullptr) {
  done_ = platform::CreateEvent(true, true);
  job_done_ = platform::CreateEvent(false, false);
  // Three chunk buffers, the carry buffer for a block cut by a chunk's end, and
  // the work area the thread expands carried blocks with: "KtFileServer Load Cache".
  constexpr int64_t kLoadCacheSize = kGroupCount * kChunkBufferSize + kCarrySize + kWorkSize;
  buffer_ = static_cast<uint8_t*>(KtHeapAlloc(kKtHeapMain, kLoadCacheSize, 128, kKtHeapBack));
  if (buffer_ != nullptr) {
    for (int32_t i = 0; i < kGroupCount; ++i) chunks_[i] = buffer_ + i * kChunkBufferSize;
    carry_ = buffer_ + kGroupCount * kChunkBufferSize;
    work_ = carry_ + kCarrySize;
  }
  for (auto& group : jobs_)
    for (auto& job : group) job = new KtFileServerJobCopy();
}

_ktFileServerLoadThread::~_ktFileServerLoadThread() {
  StopRead();
  Stop();
  for (auto& group : jobs_)
    for (auto& job : group) delete job;
  if (buffer_ != nullptr) KtHeapFree(buffer_);
  if (done_ != nullptr) platform::DestroyEvent(done_);
  if (job_done_ != nullptr) platform::DestroyEvent(job_done_);
}

void _ktFileServerLoadThread::ClearReady() {
  if (done_ != nullptr) platform::ResetEvent(done_);
  KtThread::ClearReady();
}

void _ktFileServerLoadThread::SetReady() {
  KtThread::SetReady();
  if (done_ != nullptr) platform::SetEvent(done_);
}

void _ktFileServerLoadThread::WaitReady() {
  if (done_ == nullptr) return KtThread::WaitReady();
  while (!IsReady()) platform::WaitEvent(done_, -1);
}

bool _ktFileServerLoadThread::WaitDone(uint32_t milliseconds) {
  if (IsReady()) return true;
  if (done_ == nullptr) return false;
  platform::WaitEvent(done_, int64_t(milliseconds));
  return IsReady() != 0;
}

void _ktFileServerLoadThread::Prepare(KtFile* file, KtFileHandle* handle) {
  file_ = file;
  handle_ = handle;
  abort_ = 0;
  failed_ = 0;
  ClearReady();
}

void _ktFileServerLoadThread::Begin(KtFile* file, KtFileHandle* handle) {
  Prepare(file, handle);
  handed_.store(true, std::memory_order_release);
  Wake();
}

void _ktFileServerLoadThread::ReadHere() { _Work(); }

void _ktFileServerLoadThread::StopRead() {
  if (IsReady()) return;
  cancel_ = 1;
  WaitReady();
  cancel_ = 0;
}

int32_t _ktFileServerLoadThread::Run() {
  for (;;) {
    WaitWake(0);
    if (stop_requested()) break;
    // Only a read handed over by Begin is this thread's: one prepared for
    // ReadHere may be under way on its caller's thread.
    if (!handed_.exchange(false, std::memory_order_acq_rel)) continue;
    _Work();
  }
  return 0;
}

void _ktFileServerLoadThread::_Work() {
  if (file_ == nullptr || handle_ == nullptr) {
    SetReady();
    return;
  }
  Result result = _Read();
  _WaitAllJobs();
  if (result == Result::kDone && decode_failed_.load() != 0) {
    KtLog(KtLogLevel::kError, "file %s: a compressed block does not expand", file_.load()->GetPath());
    result = Result::kFailed;
  }
  decode_failed_ = 0;
  if (result == Result::kAbort) abort_ = 1;
  if (result == Result::kFailed) failed_ = 1;
  file_ = nullptr;
  handle_ = nullptr;
  cancel_ = 0;
  SetReady();
}

KtFileServerJobCopy* _ktFileServerLoadThread::_TakeJob(int32_t group) {
  for (int32_t busy = 0;; ++busy) {
    KtFileServerJobCopy* job = jobs_[group][next_job_[group]];
    next_job_[group] = (next_job_[group] + 1) % kJobsPerGroup;
    if (job == nullptr || !job->IsPending()) return job;
    if (job->ended.load(std::memory_order_acquire)) {
      job->Wait(1);  // its worker is letting the ticket go: a moment
      return job;
    }
    // A whole group busy: sleep until a job ends (each one sets the event as
    // its last step, so its ticket is let go a moment later; the bounded wait
    // only guards against a job that never signals).
    if ((busy + 1) % kJobsPerGroup == 0) {
      if (job_done_ != nullptr) {
        platform::WaitEvent(job_done_, 1);
      } else {
        platform::SleepMilliseconds(1);
      }
    }
  }
}

void _ktFileServerLoadThread::_Submit(int32_t group, KtFile* file, int64_t out, const uint8_t* source, int64_t size,
                                      int64_t sourceSize) {
  KtFileServerJobCopy* job = _TakeJob(group);
  if (job == nullptr) {
    // No job object: the work is done here.
    if (!file->IsBlockCompressed()) {
      std::memcpy(static_cast<uint8_t*>(file->GetData()) + out, source, size_t(size));
    } else if (!Expand(file, out, source, size, sourceSize, work_, kWorkSize)) {
      decode_failed_ = 1;
    }
    return;
  }
  job->file = file;
  job->output_offset = out;
  job->source = source;
  job->size = size;
  job->source_size = sourceSize;
  job->failed = &decode_failed_;
  job->done = job_done_;
  job->ended.store(false, std::memory_order_relaxed);
  KtJobPush(job, 0, 0);
}

void _ktFileServerLoadThread::_WaitGroup(int32_t group) {
  for (KtFileServerJobCopy* job : jobs_[group])
    if (job != nullptr) job->Wait(1);
}

void _ktFileServerLoadThread::_WaitAllJobs() {
  for (int32_t group = 0; group < kGroupCount; ++group) _WaitGroup(group);
}

_ktFileServerLoadThread::Result _ktFileServerLoadThread::_Fail(const Stream& s, const char* what, int64_t position,
                                                               int64_t value) {
  KtLog(KtLogLevel::kError, "file %s: compressed block at byte %lld: %s (%lld)", s.file->GetPath(),
        static_cast<long long>(position), what, static_cast<long long>(value));
  return Result::kFailed;
}

_ktFileServerLoadThread::Result _ktFileServerLoadThread::_CheckBlock(const Stream& s, const uint8_t* header,
                                                                     int64_t position) {
  uint64_t value = 0;
  const uint64_t remaining = s.out < s.expanded ? uint64_t(s.expanded - s.out) : 0;
  if (const char* what = CmpCheckBlockHeader(header, remaining, &value))
    return _Fail(s, what, position, int64_t(value));
  return Result::kDone;
}

_ktFileServerLoadThread::Result _ktFileServerLoadThread::_TakeBlocks(Stream& s, int32_t group, const uint8_t* p,
                                                                     int64_t n) {
  const uint8_t* const start = p;
  if (s.first) {
    s.first = false;
    int64_t skip = n >= 4 && ReadLe32(p) == kKtFileCompressedPackageMagic ? kKtFilePrefixSize : 0;
    if (n < skip + 32) return _Fail(s, "container header cut short", 0, n);
    skip += 32 + 16 * int64_t(p[skip + 12]);
    if (n < skip) return _Fail(s, "container header cut short", 0, n);
    p += skip;
    n -= skip;
  }
  if (s.out >= s.expanded) return Result::kDone;  // the rest is padding
  if (s.carry > 0) {
    if (s.carry < int64_t(kCmpChunkHeaderSize)) {
      const int64_t take = std::min<int64_t>(int64_t(kCmpChunkHeaderSize) - s.carry, n);
      std::memcpy(carry_ + s.carry, p, size_t(take));
      s.carry += take;
      p += take;
      n -= take;
    }
    const int64_t position = s.offset + (p - start) - s.carry;
    if (s.carry < int64_t(kCmpChunkHeaderSize)) {
      return s.last ? _Fail(s, "header runs past the end of the file", position, s.carry) : Result::kDone;
    }
    if (Result r = _CheckBlock(s, carry_, position); r != Result::kDone) return r;
    const int64_t length = ReadBe32(carry_ + 8);
    const int64_t take = std::min(length - s.carry, n);
    std::memcpy(carry_ + s.carry, p, size_t(take));
    s.carry += take;
    p += take;
    n -= take;
    if (s.carry < length) {
      return s.last ? _Fail(s, "runs past the end of the file", position, length) : Result::kDone;
    }
    const int64_t expanded = ReadBe32(carry_ + 4);
    if (!Expand(s.file, s.out, carry_, expanded, length, work_, kWorkSize))
      return _Fail(s, "does not expand", position, length);
    s.out += expanded;
    s.carry = 0;
  }
  while (n > int64_t(kCmpChunkHeaderSize)) {
    if (_Interrupted()) return Result::kAbort;
    if (s.out >= s.expanded) return Result::kDone;
    const int64_t position = s.offset + (p - start);
    if (Result r = _CheckBlock(s, p, position); r != Result::kDone) return r;
    const int64_t length = ReadBe32(p + 8);
    if (n < length) {
      if (s.last) return _Fail(s, "runs past the end of the file", position, length);
      break;
    }
    const int64_t expanded = ReadBe32(p + 4);
    _Submit(group, s.file, s.out, p, expanded, length);
    s.out += expanded;
    p += length;
    n -= length;
  }
  if (s.out >= s.expanded) return Result::kDone;
  if (n > 0) {
    std::memcpy(carry_, p, size_t(n));
    s.carry = n;
  }
  return Result::kDone;
}

bool _ktFileServerLoadThread::_AwaitRead(KtFileHandle* handle, int64_t expected) {
  // Reads complete on the calling thread (files/cri_file_system.h), so there is
  // nothing to wait for: a handle still busy here would never finish, and a read
  // that delivered less than the file holds there is retried whole.
  if (!_Interrupted() && !handle->IsBusy() && handle->GetLoadedBytes() >= expected) return true;
  handle->Stop();
  return false;
}

// A plain file is read chunk by chunk straight into its destination: a pass
// through the chunk buffers would cost a second copy of every byte. The last
// chunk asks for the file's bytes only, so nothing lands past its end.
_ktFileServerLoadThread::Result _ktFileServerLoadThread::_ReadPlain(KtFile* file, KtFileHandle* handle, uint32_t chunk,
                                                                    int32_t sleep) {
  uint8_t* const destination = static_cast<uint8_t*>(file->GetData());
  const int64_t size = file->GetSize();
  int64_t out = 0;
  while (out < size) {
    if (_Interrupted()) {
      handle->Stop();
      return Result::kAbort;
    }
    const int64_t n = std::min<int64_t>(int64_t(chunk) * kKtFileSectorSize, size - out);
    handle->ReadBytes(destination + out, n, false);
    if (!_AwaitRead(handle, n)) return Result::kAbort;
    out += n;
    file->SetProgress(uint32_t((out + kKtFileSectorSize - 1) / kKtFileSectorSize));
    if (sleep > 0 && out < size) {
      platform::SleepMilliseconds(uint32_t(sleep));
      if (_Interrupted()) {
        handle->Stop();
        return Result::kAbort;
      }
    }
  }
  return Result::kDone;
}

_ktFileServerLoadThread::Result _ktFileServerLoadThread::_Read() {
  KtFile* const file = file_;
  KtFileHandle* const handle = handle_;
  const uint32_t total = file->GetSizeSectors();
  const uint32_t chunk = uint32_t(chunk_sectors_.load());
  const int32_t sleep = chunk_sleep_.load();
  const bool compressed = file->IsBlockCompressed();
  int64_t unasked = file->GetSize();  // bytes of the file no read has asked for yet
  uint32_t remaining = total;         // sectors not asked for
  uint32_t count[kGroupCount] = {};
  int64_t valid[kGroupCount] = {};  // bytes of the file each chunk holds
  auto start_read = [&](int32_t k) {
    count[k] = std::min(remaining, chunk);
    valid[k] = std::min<int64_t>(int64_t(count[k]) * kKtFileSectorSize, unasked);
    unasked -= valid[k];
    remaining -= count[k];
    handle->Read(chunks_[k], int32_t(count[k]), false);
  };

  if (total == 0) return Result::kDone;
  if (!compressed) return _ReadPlain(file, handle, chunk, sleep);
  Stream s{file, file->GetExpandedSize()};
  uint32_t done = 0;
  int32_t cur = 0;
  start_read(0);
  for (;;) {
    if (!_AwaitRead(handle, valid[cur])) return Result::kAbort;
    if (sleep > 0) {
      platform::SleepMilliseconds(uint32_t(sleep));
      if (_Interrupted()) {
        handle->Stop();
        return Result::kAbort;
      }
    }
    if (remaining > 0) {
      const int32_t next = (cur + 1) % kGroupCount;
      _WaitGroup(next);
      start_read(next);
    }
    const int64_t n = valid[cur];
    s.last = done + count[cur] >= total;
    const Result result = _TakeBlocks(s, cur, chunks_[cur], n);
    if (result == Result::kAbort) handle->Stop();
    if (result != Result::kDone) return result;
    s.offset += n;
    done += count[cur];
    file->SetProgress(done);
    cur = (cur + 1) % kGroupCount;
    if (done >= total) break;
  }
  if (s.out != s.expanded) {
    KtLog(KtLogLevel::kError, "file %s: its blocks expand to %lld of %lld bytes", file->GetPath(),
          static_cast<long long>(s.out), static_cast<long long>(s.expanded));
    return Result::kFailed;
  }
  return Result::kDone;
}
