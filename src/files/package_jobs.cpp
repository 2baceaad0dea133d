#include "files/package_jobs.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "files/file.h"
#include "files/file_server.h"
#include "files/lz8.h"
#include "kernel/service_slot.h"
#include "platform/thread.h"

namespace {

// FileJob's sleeps: while its own thread steps the server, on the load
// thread's read; otherwise until a file's load ends, the bound only a guard.
constexpr uint32_t kStepWaitMilliseconds = 50;
constexpr uint32_t kEndWaitMilliseconds = 100;

// Installed at start-up, read by the jobs on the workers.
KtServiceSlot<IPackageResourceService> g_resources;
std::atomic<std::mutex*> g_resource_lock{nullptr};

}  // namespace

PackageJob::PackageJob(const char* name) : KtJob(name, kKtJobKindImmediate, kKtJobClassLow, 0) {}

uint64_t PackageJob::Submit(int32_t wait) { return KtJobPush(this, wait, 1); }

// ---------------------------------------------------------------------------

MemCpyJob::MemCpyJob(void* destination, const void* source, int32_t size)
    : PackageJob("MemCpyJob"), destination_(destination), source_(source), size_(size) {}

MemCpyJob::~MemCpyJob() { Wait(1); }

void MemCpyJob::Execute() {
  if (size_ > 0) std::memcpy(destination_, source_, size_t(size_));
}

// ---------------------------------------------------------------------------

ExpLz8Job::ExpLz8Job(void* destination, const void* source, int32_t sourceLength, int32_t capacity)
    : PackageJob("ExpLz8Job"),
      destination_(destination),
      source_(source),
      source_length_(sourceLength),
      capacity_(capacity) {}

ExpLz8Job::~ExpLz8Job() { Wait(1); }

void ExpLz8Job::Execute() {
  if (capacity_ <= 0) return;
  auto* out = static_cast<uint8_t*>(destination_);
  const int32_t written = Lz8Decode(out, size_t(capacity_), static_cast<const uint8_t*>(source_),
                                    source_length_ > 0 ? size_t(source_length_) : 0);
  if (written < 0) {
    // Zeros, not whatever the stream left half-written.
    std::memset(out, 0, size_t(capacity_));
    SetFailed();
    return;
  }
  if (written < capacity_) std::memset(out + written, 0, size_t(capacity_ - written));
}

// ---------------------------------------------------------------------------

FileJob::FileJob(void* destination, const char* packageName, const char* prefix, const char* entryName, int32_t size)
    : PackageJob("FileJob"), destination_(destination), size_(size) {
  const int length = std::snprintf(path_, sizeof(path_), "%s%s_%s", packageName ? packageName : "",
                                   prefix ? prefix : "", entryName ? entryName : "");
  if (length < 0 || length >= int(sizeof(path_))) SetFailed();
}

FileJob::~FileJob() {
  Wait(1);
  delete file_;
}

uint64_t FileJob::Submit(int32_t wait) {
  if (HasFailed()) return 0;
  KtFileServer* server = KtFileServer::GetInstance();
  if (server == nullptr) {
    SetFailed();
    return 0;
  }
  file_ = new (std::nothrow) KtFile(path_, destination_, size_);
  if (file_ == nullptr) {
    SetFailed();
    return 0;
  }
  server->LoadAsync(file_, 0);
  server->Wake();
  submit_thread_ = platform::CurrentThreadId();
  return PackageJob::Submit(wait);
}

void FileJob::Execute() {
  if (file_ == nullptr) return;
  // Without job workers the push runs this on the thread that steps the file
  // server: step it here, or the wait never ends.
  const bool stepServer = platform::CurrentThreadId() == submit_thread_;
  for (;;) {
    KtFileServer* server = KtFileServer::GetInstance();
    // Taken before the file is looked at: an end after the look wakes the sleep below.
    const uint64_t seen = server != nullptr ? server->GetFileEndCount() : 0;
    if (cancel_.load(std::memory_order_acquire)) break;
    const int32_t state = file_->GetState();
    if (state == kKtFileLoaded) {
      const int32_t loaded = file_->GetDataSize();
      if (loaded >= 0 && loaded < size_)
        std::memset(static_cast<uint8_t*>(destination_) + loaded, 0, size_t(size_ - loaded));
      return;
    }
    // Not found, cancelled or failed: nothing more will come.
    if (file_->IsFinished()) break;
    if (server == nullptr) {
      // Between servers: the next one queues nothing of ours, so this only
      // waits for the cancel that comes with the old one's end.
      platform::SleepMilliseconds(2);
    } else if (stepServer) {
      server->Update();
      // Sleeps while the load thread reads; a chain step waiting on anything
      // else is taken again shortly.
      if (!server->WaitForRead(kStepWaitMilliseconds)) server->WaitForFileEnd(seen, 2);
    } else {
      // Woken when a file's load ends; the bound is only a guard.
      server->WaitForFileEnd(seen, kEndWaitMilliseconds);
    }
  }
  SetFailed();
}

void FileJob::Cancel() {
  cancel_.store(true, std::memory_order_release);
  if (KtFileServer* server = KtFileServer::GetInstance()) server->NotifyFileEnd();
}

// ---------------------------------------------------------------------------

void SetPackageResourceService(IPackageResourceService* service) { g_resources.Install(service); }

IPackageResourceService& GetPackageResourceService() { return g_resources.Get(); }

int32_t LogMissingPackageResourceService() { return g_resources.LogIfMissing("package resources"); }

ResourceJob::ResourceJob(Kt2ResourceFile** slot, void* data, void* srdi, void* srdv, int32_t size, int32_t srdiSize,
                         int32_t srdvSize)
    : PackageJob("ResourceJob"),
      slot_(slot),
      data_(data),
      srdi_(srdi),
      srdv_(srdv),
      size_(size),
      srdi_size_(srdiSize),
      srdv_size_(srdvSize) {}

ResourceJob::~ResourceJob() { Wait(1); }

void ResourceJob::SetLock(std::mutex* lock) { g_resource_lock.store(lock, std::memory_order_release); }

std::mutex* ResourceJob::GetLock() { return g_resource_lock.load(std::memory_order_acquire); }

void ResourceJob::Execute() {
  IPackageResourceService& resources = GetPackageResourceService();
  if (!resources.BuildsResources() || slot_ == nullptr) return;
  std::mutex* lock = GetLock();
  if (lock != nullptr) lock->lock();
  const bool built = resources.BuildResourceFile(slot_, static_cast<uint8_t*>(data_), size_,
                                                 static_cast<uint8_t*>(srdi_), srdi_size_,
                                                 static_cast<uint8_t*>(srdv_), srdv_size_);
  if (lock != nullptr) lock->unlock();
  if (!built) SetFailed();
}
