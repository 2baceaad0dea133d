#include "files/file_server.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "files/cmp_codecs.h"
#include "files/file_system_glue.h"
#include "kernel/byte_order.h"
#include "kernel/heap.h"
#include "kernel/job.h"
#include "kernel/log.h"
#include "kernel/thread.h"
#include "platform/thread.h"

namespace {

constexpr int32_t kChunkSectorsMax = 256;
constexpr int32_t kChunkSectorsMin = 32;
constexpr int64_t kChunkBufferSize = int64_t(kChunkSectorsMax) * kKtFileSectorSize;  // 512 KB
constexpr int32_t kGroupCount = 3;
constexpr int32_t kJobsPerGroup = 16;

// Room for the largest block (files/cmp_codecs.h) and for its expansion work.
constexpr int64_t kWorkSize = (int64_t(kCmpLzChunkMax) + 15) / 16 * 16;
constexpr int64_t kCarrySize = (int64_t(kCmpBlockLengthMax) + 15) / 16 * 16;
// Three chunk buffers, the carry buffer for a block cut by a chunk's end, and the
// work area the load thread expands carried blocks with.
constexpr int64_t kLoadCacheSize = kGroupCount * kChunkBufferSize + kCarrySize + kWorkSize;

// Consecutive failed attempts (open, header read, chunk read) after which a file
// is given up as failed rather than retried for ever.
constexpr int32_t kMaxAttempts = 64;

enum ChainState : int32_t {
  kChainIdle = 0,
  kChainPick = 1,
  kChainFinish = 2,
  kChainOpen = 3,
  kChainWaitOpen = 4,
  kChainReadHeader = 5,
  kChainWaitHeader = 6,
  kChainStartRead = 7,
  kChainWaitRead = 8,
  kChainClose = 9,
  kChainClosed = 10,
};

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
  }

  KtFile* file = nullptr;
  int64_t output_offset = 0;
  const uint8_t* source = nullptr;
  int64_t size = 0;         // bytes written to the destination
  int64_t source_size = 0;  // bytes at source (the block's length when compressed)
  std::atomic<int32_t>* failed = nullptr;
};

class _ktFileServerLoadThread : public KtThread {
 public:
  _ktFileServerLoadThread() : KtThread("kt_file_server_load_thread", kKtThreadHookMain, nullptr) {
    // "KtFileServer Load Cache"
    buffer_ = static_cast<uint8_t*>(KtHeapAlloc(kKtHeapMain, kLoadCacheSize, 128, kKtHeapBack));
    if (buffer_ != nullptr) {
      for (int32_t i = 0; i < kGroupCount; ++i) chunks_[i] = buffer_ + i * kChunkBufferSize;
      carry_ = buffer_ + kGroupCount * kChunkBufferSize;
      work_ = carry_ + kCarrySize;
    }
    for (auto& group : jobs_)
      for (auto& job : group) job = new KtFileServerJobCopy();
  }

  ~_ktFileServerLoadThread() override {
    StopRead();
    Stop();
    for (auto& group : jobs_)
      for (auto& job : group) delete job;
    if (buffer_ != nullptr) KtHeapFree(buffer_);
  }

  bool Usable() const { return buffer_ != nullptr && started(); }

  // Hand-over from the chain: the file and handle are written before the ready
  // flag is cleared and the thread woken.
  void Begin(KtFile* file, KtFileHandle* handle) {
    file_ = file;
    handle_ = handle;
    abort_ = 0;
    failed_ = 0;
    ClearReady();
    Wake();
  }

  // Makes the thread give up its file and waits until it has (its jobs included).
  void StopRead() {
    if (IsReady()) return;
    cancel_ = 1;
    WaitReady();
    cancel_ = 0;
  }

  int32_t Run() override {
    for (;;) {
      WaitWake(0);
      if (stop_requested()) break;
      if (file_ == nullptr || handle_ == nullptr) {
        SetReady();
        continue;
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
    return 0;
  }

  std::atomic<int32_t> abort_{0};
  std::atomic<int32_t> failed_{0};
  std::atomic<int32_t> cancel_{0};
  std::atomic<int32_t> chunk_sectors_{kChunkSectorsMax};
  std::atomic<int32_t> chunk_sleep_{0};

 private:
  enum class Result { kDone, kAbort, kFailed };

  // The state of one file's read, carried from chunk to chunk.
  struct Stream {
    KtFile* file;
    int64_t expanded;   // compressed: the container's expanded size
    int64_t out = 0;    // output offset
    int64_t carry = 0;  // bytes of a cut block held in the carry buffer
    int64_t offset = 0; // file offset of the chunk being taken apart
    bool first = true;
    bool last = false;  // the chunk being taken apart is the file's last
  };

  bool _Interrupted() { return stop_requested() || cancel_.load() != 0 || handle_.load()->IsFailed(); }

  KtFileServerJobCopy* _TakeJob(int32_t group) {
    for (int32_t busy = 0;; ++busy) {
      KtFileServerJobCopy* job = jobs_[group][next_job_[group]];
      next_job_[group] = (next_job_[group] + 1) % kJobsPerGroup;
      if (job == nullptr || !job->IsPending()) return job;
      // A whole group busy: let the workers catch up; sleep only when they lag long.
      if ((busy + 1) % kJobsPerGroup == 0) {
        if (busy < kJobsPerGroup * 64) {
          platform::YieldThread();
        } else {
          platform::SleepMilliseconds(1);
        }
      }
    }
  }

  void _Submit(int32_t group, KtFile* file, int64_t out, const uint8_t* source, int64_t size, int64_t sourceSize) {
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
    KtJobPush(job, 0, 0);
  }

  void _WaitGroup(int32_t group) {
    for (KtFileServerJobCopy* job : jobs_[group])
      if (job != nullptr) job->Wait(1);
  }

  void _WaitAllJobs() {
    for (int32_t group = 0; group < kGroupCount; ++group) _WaitGroup(group);
  }

  Result _Fail(const Stream& s, const char* what, int64_t position, int64_t value) {
    KtLog(KtLogLevel::kError, "file %s: compressed block at byte %lld: %s (%lld)", s.file->GetPath(),
          static_cast<long long>(position), what, static_cast<long long>(value));
    return Result::kFailed;
  }

  // Checks a block header against the limits of a block and the content still to come.
  Result _CheckBlock(const Stream& s, const uint8_t* header, int64_t position) {
    uint64_t value = 0;
    const uint64_t remaining = s.out < s.expanded ? uint64_t(s.expanded - s.out) : 0;
    if (const char* what = CmpCheckBlockHeader(header, remaining, &value))
      return _Fail(s, what, position, int64_t(value));
    return Result::kDone;
  }

  // Takes one chunk of a compressed file apart into blocks: whole ones go to the
  // jobs of `group`, a block cut by the chunk's end waits in the carry buffer.
  Result _TakeBlocks(Stream& s, int32_t group, const uint8_t* p, int64_t n) {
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

  // Waits for the read in flight; false when it must be given up.
  bool _AwaitRead(KtFileHandle* handle, int64_t expected) {
    for (;;) {
      if (_Interrupted()) break;
      if (!handle->IsBusy()) {
        // A read that delivered less than the file holds there is retried whole.
        if (handle->GetLoadedBytes() >= expected) return true;
        break;
      }
      platform::YieldThread();
    }
    handle->Stop();
    return false;
  }

  // A plain file is read chunk by chunk straight into its destination: a pass
  // through the chunk buffers would cost a second copy of every byte. The last
  // chunk asks for the file's bytes only, so nothing lands past its end.
  Result _ReadPlain(KtFile* file, KtFileHandle* handle, uint32_t chunk, int32_t sleep) {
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

  Result _Read() {
    KtFile* const file = file_;
    KtFileHandle* const handle = handle_;
    const uint32_t total = file->GetSizeSectors();
    const uint32_t chunk = uint32_t(chunk_sectors_.load());
    const int32_t sleep = chunk_sleep_.load();
    const bool compressed = file->IsBlockCompressed();
    int64_t unasked = file->GetSize();  // bytes of the file no read has asked for yet
    uint32_t remaining = total;         // sectors not asked for
    uint32_t count[kGroupCount] = {};
    int64_t valid[kGroupCount] = {};    // bytes of the file each chunk holds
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

  std::atomic<KtFile*> file_{nullptr};
  std::atomic<KtFileHandle*> handle_{nullptr};
  std::atomic<int32_t> decode_failed_{0};
  uint8_t* buffer_ = nullptr;
  uint8_t* chunks_[kGroupCount] = {};
  uint8_t* carry_ = nullptr;
  uint8_t* work_ = nullptr;
  KtFileServerJobCopy* jobs_[kGroupCount][kJobsPerGroup] = {};
  int32_t next_job_[kGroupCount] = {};
};

class _ktFileServerLoadChain {
 public:
  _ktFileServerLoadChain() {
    thread_ = new _ktFileServerLoadThread();
    if (thread_ != nullptr) thread_->StartNormal(0x10000);
  }
  virtual ~_ktFileServerLoadChain() { delete thread_; }
  _ktFileServerLoadChain(const _ktFileServerLoadChain&) = delete;
  _ktFileServerLoadChain& operator=(const _ktFileServerLoadChain&) = delete;

  void StopRead() {
    if (thread_ != nullptr) thread_->StopRead();
    if (handle_ != nullptr) {
      handle_->Stop();
      handle_->Close();
      handle_ = nullptr;
    }
  }

  // One pass; the caller holds the server's lock.
  bool Pass(KtFileServer* server);

  std::atomic<int32_t> state_{kChainIdle};
  KtFile* file_ = nullptr;
  KtFileHandle* handle_ = nullptr;
  alignas(16) uint8_t header_[kKtFileHeaderSize] = {};
  KtFile* queue_head_ = nullptr;
  KtFile* queue_tail_ = nullptr;
  int32_t queue_count_ = 0;
  _ktFileServerLoadThread* thread_ = nullptr;
  int32_t attempts_ = 0;

 private:
  // Ends the file's read as failed; the handle is closed on the way out.
  void _Fail(const char* why) {
    KtLog(KtLogLevel::kError, "file %s: %s", file_->GetPath(), why);
    file_->OnFailed();
    state_ = kChainClose;
  }
  // A failed attempt: true while the file may be tried again.
  bool _Retry() {
    if (++attempts_ < kMaxAttempts) return true;
    _Fail("gave up after repeated read failures");
    return false;
  }
};

bool _ktFileServerLoadChain::Pass(KtFileServer* server) {
  for (;;) {
    switch (state_.load()) {
      case kChainIdle:
        return true;

      case kChainPick: {
        if (queue_head_ == nullptr) {
          state_ = kChainIdle;
          break;
        }
        KtFile* best = queue_head_;
        for (KtFile* f = queue_head_->chain_next_; f != nullptr; f = f->chain_next_)
          if (f->priority_ > best->priority_) best = f;
        file_ = best;
        attempts_ = 0;
        state_ = kChainOpen;
        break;
      }

      case kChainOpen: {
        const char* name = file_->GetPath();
        if (*name == '/') ++name;
        char path[KtFileHandle::kPathSize];
        char resolved[KtFileHandle::kPathSize];
        const int length = std::snprintf(path, sizeof(path), "%s%s", "", name);
        if (!IsFileSystemInitialized() || length < 0 || size_t(length) >= sizeof(path) ||
            !ResolveArchivePath(path, resolved, sizeof(resolved)) ||
            !ResolveLoosePath(path, resolved, sizeof(resolved))) {
          // No handle could ever open it: retrying would never end.
          KtLog(KtLogLevel::kError, "file %s: cannot be opened (path too long or no file system)", file_->GetPath());
          file_->OnNotFound();
          state_ = kChainClose;
          break;
        }
        handle_ = KtFileHandle::Open(path, false);
        if (handle_ == nullptr) {
          RunMiddlewareServer();
          return false;  // every handle in use
        }
        state_ = kChainWaitOpen;
        break;
      }

      case kChainWaitOpen:
        if (handle_->IsFailed()) {
          handle_->Close();
          handle_ = nullptr;
          if (!_Retry()) break;
          state_ = kChainOpen;
          RunMiddlewareServer();
          return false;
        }
        if (!handle_->IsReady()) {
          RunMiddlewareServer();
          return true;
        }
        if (handle_->GetSize() < 0) {
          file_->OnNotFound();
          state_ = kChainClose;
          break;
        }
        file_->OnOpened();
        file_->SetSize(handle_->GetSize(), uint32_t(handle_->GetSectorCount()));
        state_ = handle_->GetSize() > 0 ? kChainReadHeader : kChainClose;
        break;

      case kChainReadHeader:
        // Bytes past a short file's end read as zeros, not as the last file's header.
        std::memset(header_, 0, sizeof(header_));
        handle_->Read(header_, 1, false);
        state_ = kChainWaitHeader;
        break;

      case kChainWaitHeader:
        if (handle_->IsFailed()) {
          handle_->Stop();
          if (!_Retry()) break;
          state_ = kChainReadHeader;
          RunMiddlewareServer();
          return false;
        }
        if (handle_->IsBusy()) {
          RunMiddlewareServer();
          return true;
        }
        handle_->Seek(0, 0);
        if (!file_->ParseHeader(header_)) {
          _Fail("its compressed container header does not fit the file");
          break;
        }
        if (!file_->PrepareBuffer(header_)) {
          _Fail("no destination can hold it");
          break;
        }
        state_ = kChainStartRead;
        break;

      case kChainStartRead:
        if (thread_ == nullptr || !thread_->Usable()) {
          _Fail("the load thread is not running");
          break;
        }
        file_->OnReadStart();
        thread_->Begin(file_, handle_);
        state_ = kChainWaitRead;
        break;

      case kChainWaitRead:
        if (!thread_->IsReady()) {
          RunMiddlewareServer();
          return true;
        }
        if (thread_->failed_.load() != 0) {
          file_->OnFailed();  // the thread has logged why
          state_ = kChainClose;
          break;
        }
        if (thread_->abort_.load() != 0) {
          if (!_Retry()) break;
          handle_->Seek(0, 0);
          state_ = kChainStartRead;
          RunMiddlewareServer();
          return false;
        }
        state_ = kChainClose;
        break;

      case kChainClose:
        if (handle_ != nullptr) {
          handle_->Close();
          handle_ = nullptr;
        }
        state_ = kChainClosed;
        break;

      case kChainClosed: {
        const int32_t s = file_->GetState();
        if (s != kKtFileNotFound && s != kKtFileFailed) file_->OnClosed();
        state_ = kChainFinish;
        break;
      }

      case kChainFinish: {
        const int32_t s = file_->GetState();
        if (s != kKtFileNotFound && s != kKtFileFailed) file_->OnLoaded();
        // A hook may have taken the file out already (its destructor unqueues).
        if (file_ != nullptr) server->_Unlink(file_);
        file_ = nullptr;
        handle_ = nullptr;
        state_ = kChainPick;
        break;
      }

      default:
        state_ = kChainIdle;
        break;
    }
    RunMiddlewareServer();
  }
}

// --- server ---

KtFileServer::KtFileServer(const KtFileServerSettings& settings) {
  if (settings.host_root != nullptr) std::snprintf(host_root_, sizeof(host_root_), "%s", settings.host_root);
  partitions_ = settings.partitions;
  partition_count_ = settings.partitions != nullptr ? settings.partition_count : 0;
  if (IsFileSystemInitialized()) {
    // Someone else started it (and keeps its settings); it stays theirs to stop.
    file_system_ready_ = true;
  } else {
    FileSystemSettings fs = GetFileSystemSettings();
    fs.host_root = settings.host_root != nullptr ? host_root_ : nullptr;
    fs.partitions = partitions_;
    fs.partition_count = partition_count_;
    SetFileSystemSettings(fs);
    file_system_ready_ = InitFileSystem();
    owns_file_system_ = file_system_ready_;
    if (!file_system_ready_) KtLog(KtLogLevel::kError, "file server: the file system did not start");
  }
  chain_ = new _ktFileServerLoadChain();
  if (chain_ == nullptr) KtLog(KtLogLevel::kError, "file server: no load chain");
  if (file_system_ready_ && owns_file_system_ && partition_count_ > 0) ::BindPartitions(-1);
}

KtFileServer::~KtFileServer() {
  {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    // The thread lets go of its file and handle before the handles go away.
    if (chain_ != nullptr) {
      chain_->StopRead();
      while (chain_->queue_head_ != nullptr) {
        KtFile* file = chain_->queue_head_;
        _Unlink(file);
        file->OnCancelled();
      }
      chain_->file_ = nullptr;
      chain_->state_ = kChainIdle;
    }
    for (KtFile* file = files_head_; file != nullptr;) {
      KtFile* next = file->server_next_;
      file->server_prev_ = file->server_next_ = nullptr;
      file->server_ = nullptr;
      file = next;
    }
    files_head_ = files_tail_ = nullptr;
    files_count_ = 0;
  }
  delete chain_;
  chain_ = nullptr;
  if (owns_file_system_) ShutdownFileSystem();
}

void KtFileServer::_Register(KtFile* file) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  file->server_ = this;
  file->server_prev_ = files_tail_;
  file->server_next_ = nullptr;
  if (files_tail_ != nullptr) {
    files_tail_->server_next_ = file;
  } else {
    files_head_ = file;
  }
  files_tail_ = file;
  ++files_count_;
}

void KtFileServer::_Unregister(KtFile* file) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  if (file->server_ != this) return;
  if (file->server_prev_ != nullptr) {
    file->server_prev_->server_next_ = file->server_next_;
  } else {
    files_head_ = file->server_next_;
  }
  if (file->server_next_ != nullptr) {
    file->server_next_->server_prev_ = file->server_prev_;
  } else {
    files_tail_ = file->server_prev_;
  }
  file->server_prev_ = file->server_next_ = nullptr;
  file->server_ = nullptr;
  --files_count_;
}

void KtFileServer::_Append(KtFile* file) {
  file->chain_prev_ = chain_->queue_tail_;
  file->chain_next_ = nullptr;
  if (chain_->queue_tail_ != nullptr) {
    chain_->queue_tail_->chain_next_ = file;
  } else {
    chain_->queue_head_ = file;
  }
  chain_->queue_tail_ = file;
  file->in_chain_ = 1;
  ++chain_->queue_count_;
}

void KtFileServer::_Unlink(KtFile* file) {
  if (file->in_chain_ == 0) return;
  if (file->chain_prev_ != nullptr) {
    file->chain_prev_->chain_next_ = file->chain_next_;
  } else {
    chain_->queue_head_ = file->chain_next_;
  }
  if (file->chain_next_ != nullptr) {
    file->chain_next_->chain_prev_ = file->chain_prev_;
  } else {
    chain_->queue_tail_ = file->chain_prev_;
  }
  file->chain_prev_ = file->chain_next_ = nullptr;
  file->in_chain_ = 0;
  --chain_->queue_count_;
}

KtFile* KtFileServer::LoadAsync(KtFile* file, int32_t priority) {
  if (file == nullptr || chain_ == nullptr) return file;
  std::lock_guard<std::recursive_mutex> lock(lock_);
  // A file made before the server existed joins it now, so that its
  // destruction takes it out of the queue.
  if (file->server_ == nullptr) _Register(file);
  if (file->server_ != this) {
    KtLog(KtLogLevel::kError, "file %s: belongs to another file server", file->GetPath());
    return file;
  }
  if (file->in_chain_ != 0) {
    // Already queued: only its priority changes; the one being read goes on.
    if (file != chain_->file_) file->OnQueued(priority);
    return file;
  }
  _Append(file);
  file->OnQueued(priority);
  return file;
}

KtFile* KtFileServer::LoadSync(KtFile* file) {
  if (file == nullptr || chain_ == nullptr) return file;
  LoadAsync(file, 100);
  Wake();
  for (;;) {
    {
      std::lock_guard<std::recursive_mutex> lock(lock_);
      if (file->in_chain_ == 0 || file->IsFinished()) break;
    }
    Update();
    RunMiddlewareServer();
    platform::YieldThread();
  }
  return file;
}

void KtFileServer::Wake() {
  if (chain_ == nullptr) return;
  std::lock_guard<std::recursive_mutex> lock(lock_);
  int32_t idle = kChainIdle;
  chain_->state_.compare_exchange_strong(idle, kChainPick);
}

bool KtFileServer::Update() {
  if (chain_ == nullptr) return true;
  std::lock_guard<std::recursive_mutex> lock(lock_);
  return chain_->Pass(this);
}

void* KtFileServer::Unqueue(KtFile* file) {
  if (file == nullptr || chain_ == nullptr) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(lock_);
  if (file == chain_->file_) {
    chain_->StopRead();
    chain_->file_ = nullptr;
    chain_->state_ = kChainPick;
  }
  KtFile* next = file->chain_next_;
  if (file->in_chain_ == 0) return nullptr;
  _Unlink(file);
  return next;
}

void KtFileServer::CancelAll() {
  if (chain_ == nullptr) return;
  std::lock_guard<std::recursive_mutex> lock(lock_);
  chain_->StopRead();
  chain_->file_ = nullptr;
  while (chain_->queue_head_ != nullptr) {
    KtFile* file = chain_->queue_head_;
    _Unlink(file);
    file->OnCancelled();
  }
  chain_->state_ = kChainIdle;
}

int32_t KtFileServer::GetQueueCount() {
  if (chain_ == nullptr) return 0;
  std::lock_guard<std::recursive_mutex> lock(lock_);
  return chain_->queue_count_;
}

int32_t KtFileServer::GetChainState() { return chain_ != nullptr ? chain_->state_.load() : kChainIdle; }

bool KtFileServer::IsBusy() { return GetChainState() != kChainIdle; }

int32_t KtFileServer::GetFileCount() {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  return files_count_;
}

void KtFileServer::SetChunkSectors(int32_t n) {
  if (chain_ == nullptr || chain_->thread_ == nullptr) return;
  int32_t sectors = kChunkSectorsMax;
  if (n >= 0) sectors = std::clamp((n + kChunkSectorsMin - 1) / kChunkSectorsMin * kChunkSectorsMin,
                                   kChunkSectorsMin, kChunkSectorsMax);
  chain_->thread_->chunk_sectors_ = sectors;
}

int32_t KtFileServer::GetChunkSectors() {
  return chain_ != nullptr && chain_->thread_ != nullptr ? chain_->thread_->chunk_sectors_.load() : kChunkSectorsMax;
}

void KtFileServer::SetChunkSleep(int32_t ms) {
  if (chain_ != nullptr && chain_->thread_ != nullptr) chain_->thread_->chunk_sleep_ = std::max(ms, 0);
}

int32_t KtFileServer::GetChunkSleep() {
  return chain_ != nullptr && chain_->thread_ != nullptr ? chain_->thread_->chunk_sleep_.load() : 0;
}

void KtFileServer::BindPartitions(int32_t index) { ::BindPartitions(index); }
void KtFileServer::WaitPartitions(int32_t index) { ::WaitPartitions(index); }
void KtFileServer::SetPartitions(const PartitionDescriptor* table, int32_t count) { ::SetPartitions(table, count); }
bool KtFileServer::IsPartitionBad(int32_t index) { return ::IsPartitionBad(index); }
bool KtFileServer::IsPartitionBinding(int32_t index) { return ::IsPartitionBinding(index); }
bool KtFileServer::IsPartitionChecked(int32_t index) { return ::IsPartitionChecked(index); }

// --- free functions ---

bool UpdateFileServer() {
  KtFileServer* server = KtFileServer::GetInstance();
  return server != nullptr && server->Update();
}

int32_t GetFileServerQueueCount() {
  KtFileServer* server = KtFileServer::GetInstance();
  return server != nullptr ? server->GetQueueCount() : 0;
}

int32_t GetFileServerChainState() {
  KtFileServer* server = KtFileServer::GetInstance();
  return server != nullptr ? server->GetChainState() : 0;
}

bool IsFileServerBusy() {
  KtFileServer* server = KtFileServer::GetInstance();
  return server != nullptr && server->IsBusy();
}

void DestroyFileServer() { KtFileServer::DeleteInstance(); }

namespace {

KtFile* Queue(KtFile* file, int32_t priority) {
  KtFileServer* server = KtFileServer::GetInstance();
  if (file == nullptr || server == nullptr) return file;
  return server->LoadAsync(file, priority);
}

KtFile* QueueSync(KtFile* file) {
  KtFileServer* server = KtFileServer::GetInstance();
  if (file == nullptr || server == nullptr) return file;
  return server->LoadSync(file);
}

}  // namespace

KtFile* LoadFileAsync(const char* dir, const char* name, int32_t heapIndex, int32_t priority) {
  if (KtFileServer::GetInstance() == nullptr) return nullptr;
  return Queue(new KtFile(dir, name, heapIndex), priority);
}

KtFile* LoadFileAsync(const char* name, int32_t heapIndex, int32_t priority) {
  return LoadFileAsync("", name, heapIndex, priority);
}

KtFile* LoadFileAsync(const char* name, void* buffer, int32_t capacity, int32_t priority) {
  if (KtFileServer::GetInstance() == nullptr) return nullptr;
  return Queue(new KtFile(name, buffer, capacity), priority);
}

KtFile* LoadFileSync(const char* dir, const char* name, int32_t heapIndex) {
  if (KtFileServer::GetInstance() == nullptr) return nullptr;
  return QueueSync(new KtFile(dir, name, heapIndex));
}

KtFile* LoadFileSync(const char* name, int32_t heapIndex) { return LoadFileSync("", name, heapIndex); }

KtFile* LoadFileSync(const char* name, void* buffer, int32_t capacity) {
  if (KtFileServer::GetInstance() == nullptr) return nullptr;
  return QueueSync(new KtFile(name, buffer, capacity));
}

KtFile* LoadFileAsync(KtFile* file, const char* name, int32_t heapIndex, int32_t priority) {
  if (file == nullptr) return nullptr;
  file->Reopen(name, heapIndex);
  return Queue(file, priority);
}

KtFile* LoadFileSync(KtFile* file, const char* name, int32_t heapIndex) {
  if (file == nullptr) return nullptr;
  file->Reopen(name, heapIndex);
  return QueueSync(file);
}
