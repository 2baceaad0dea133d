#include "files/file_server.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "files/file_server_load_thread.h"
#include "files/file_system_glue.h"
#include "kernel/heap.h"
#include "kernel/job.h"
#include "kernel/log.h"
#include "kernel/timer.h"
#include "platform/thread.h"

namespace {

constexpr int32_t kChunkSectorsMax = _ktFileServerLoadThread::kChunkSectorsMax;
constexpr int32_t kChunkSectorsMin = _ktFileServerLoadThread::kChunkSectorsMin;

// Consecutive failed attempts (open, header read, chunk read) after which a file
// is given up as failed rather than retried for ever, once they have also
// spanned this long: passes can come a few hundred microseconds apart, and a
// cause that passes (memory briefly short, a busy disk) should not fail the
// file within milliseconds.
constexpr int32_t kMaxAttempts = 64;
constexpr uint64_t kRetrySpanMicroseconds = 2000000;
// The longest a synchronous load sleeps on one read before it looks again.
constexpr uint32_t kSyncReadWaitMilliseconds = 50;
// How long a synchronous load waits before it tries again a pass that could not go on.
constexpr uint32_t kSyncRetryMicroseconds = 200;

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

}  // namespace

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
  // The file a synchronous load waits for, and its thread: a pass on that
  // thread that starts that (plain) file's read leaves the read to it
  // (read_here_), since it would only sleep while the load thread read, and a
  // read on another thread waits for a core and a wake-up twice.
  KtFile* sync_file_ = nullptr;
  std::thread::id sync_thread_;
  std::atomic<bool> read_here_{false};
  int32_t attempts_ = 0;
  uint64_t first_failure_us_ = 0;  // when the file's first failed attempt came (0: none yet)

 private:
  // Ends the file's read as failed; the handle is closed on the way out.
  void _Fail(const char* why) {
    KtLog(KtLogLevel::kError, "file %s: %s", file_->GetPath(), why);
    file_->OnFailed();
    state_ = kChainClose;
  }
  // A failed attempt at `step` (`reason`: what the file system said, or ""):
  // true while the file may be tried again.
  bool _Retry(const char* step, const char* reason) {
    const uint64_t now = GetTimeMicroseconds();
    const char* colon = reason[0] != '\0' ? ": " : "";
    if (first_failure_us_ == 0) {
      first_failure_us_ = now != 0 ? now : 1;
      KtLog(KtLogLevel::kInfo, "file %s: %s failed%s%s; trying again", file_->GetPath(), step, colon, reason);
    }
    if (++attempts_ < kMaxAttempts || now - first_failure_us_ < kRetrySpanMicroseconds) return true;
    char why[256];
    std::snprintf(why, sizeof(why), "gave up after repeated read failures (the last: %s%s%s)", step, colon, reason);
    _Fail(why);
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
        first_failure_us_ = 0;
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
          if (!_Retry("its open", "")) break;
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
          if (!_Retry("its header read", handle_->GetReadError())) break;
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
        // Only a plain file: a compressed one's blocks expand in copy jobs, which
        // a job worker's synchronous load must not wait for on its own thread.
        if (file_ == sync_file_ && !file_->IsBlockCompressed() && std::this_thread::get_id() == sync_thread_) {
          thread_->Prepare(file_, handle_);
          read_here_.store(true, std::memory_order_release);
        } else {
          thread_->Begin(file_, handle_);
        }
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
          if (!_Retry("a chunk read", handle_->GetReadError())) break;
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
        server->NotifyFileEnd();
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
      NotifyFileEnd();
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
  // One synchronous load at a time reads on its own thread: one on another
  // thread meanwhile, or one a load hook makes inside it, leaves its read to
  // the load thread, as every load did.
  bool reads_here = false;
  const std::thread::id here_thread = std::this_thread::get_id();
  {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    if (chain_->sync_file_ == nullptr) {
      chain_->sync_file_ = file;
      chain_->sync_thread_ = here_thread;
      reads_here = true;
    }
  }
  for (;;) {
    bool owner = false;  // this thread's synchronous load reads here (this one or one it is nested in)
    {
      std::lock_guard<std::recursive_mutex> lock(lock_);
      if (file->in_chain_ == 0 || file->IsFinished()) break;
      owner = chain_->sync_file_ != nullptr && chain_->sync_thread_ == here_thread;
    }
    const bool stepped = Update();
    RunMiddlewareServer();
    if (owner && chain_->read_here_.exchange(false, std::memory_order_acq_rel)) {
      // The read was left to this thread: read here, without the server's
      // lock (another thread's Unqueue waits for the read under it).
      chain_->thread_->ReadHere();
      continue;
    }
    // While the load thread reads, sleep until its read ends (bounded, as a
    // guard). A pass that could not go on (every handle in use, a retry)
    // waits a moment for other threads; any other has a step to take at once.
    if (!WaitForRead(kSyncReadWaitMilliseconds) && !stepped) platform::SleepMicroseconds(kSyncRetryMicroseconds);
  }
  if (reads_here) {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    chain_->sync_file_ = nullptr;
    chain_->sync_thread_ = std::thread::id();
  }
  return file;
}

void KtFileServer::Wake() {
  if (chain_ == nullptr) return;
  std::lock_guard<std::recursive_mutex> lock(lock_);
  int32_t idle = kChainIdle;
  chain_->state_.compare_exchange_strong(idle, kChainPick);
}

bool KtFileServer::WaitForRead(uint32_t milliseconds) {
  if (chain_ == nullptr || chain_->thread_ == nullptr || chain_->state_.load() != kChainWaitRead) return false;
  chain_->thread_->WaitDone(milliseconds);
  return true;
}

uint64_t KtFileServer::GetFileEndCount() {
  std::lock_guard<std::mutex> lock(end_lock_);
  return end_count_;
}

void KtFileServer::WaitForFileEnd(uint64_t seen, uint32_t milliseconds) {
  std::unique_lock<std::mutex> lock(end_lock_);
  end_signal_.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return end_count_ != seen; });
}

void KtFileServer::NotifyFileEnd() {
  {
    std::lock_guard<std::mutex> lock(end_lock_);
    ++end_count_;
  }
  end_signal_.notify_all();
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
  NotifyFileEnd();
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
