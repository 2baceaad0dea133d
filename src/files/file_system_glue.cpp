#include "files/file_system_glue.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "files/cri_file_system.h"
#include "formats/cpk_mount.h"
#include "formats/cri_error.h"
#include "kernel/heap.h"

namespace {

constexpr int64_t kHandleReadUnit = 0x80000;

struct GlueState {
  FileSystemSettings settings{};
  // The host root outlives whoever set it (a file server that is deleted
  // while the file system stays up).
  char host_root[1024] = {};
  bool initialized = false;
  CriFsBinder* binder = nullptr;
  PartitionEntry* partitions = nullptr;
  int32_t partition_count = 0;
  KtFileHandle* handles = nullptr;
  int32_t handles_in_use = 0;
  std::mutex handle_lock;
};

GlueState& Glue() {
  static GlueState state;
  return state;
}

FileSystemHost g_default_host;

// The file system's memory: small blocks from the Kernel heap, large ones from Main.
class EngineHeap final : public CpkUserHeap {
 public:
  uint8_t* Allocate(uint64_t size) override {
    const int32_t heap = size <= 65536 ? kKtHeapKernel : kKtHeapMain;
    return static_cast<uint8_t*>(KtHeapAlloc(heap, size, 16, kKtHeapBack));
  }
  void Release(uint8_t* block) override {
    if (block != nullptr) KtHeapFree(block);
  }
};
EngineHeap g_engine_heap;

void ForwardError(CriErrorSeverity /*severity*/, const char* text, void* /*user*/) {
  if (Glue().settings.host != nullptr) Glue().settings.host->ReportError(text);
}

// Joins and checks that the result fit: snprintf truncates silently otherwise.
bool JoinPath(const char* directory, const char* name, char* out, int32_t size) {
  if (name == nullptr || out == nullptr || size <= 0) return false;
  if (*name == '/') ++name;
  FileSystemHost& host = Glue().settings.host != nullptr ? *Glue().settings.host : g_default_host;
  // Join into a larger scratch buffer so an over-long result is seen, not cut.
  char scratch[KtFileHandle::kPathSize * 2 + 2];
  scratch[0] = '\0';
  host.JoinPath(scratch, static_cast<int32_t>(sizeof(scratch)), directory != nullptr ? directory : "", name);
  const size_t length = strnlen(scratch, sizeof(scratch));
  if (length + 1 > static_cast<size_t>(size) || length + 1 > sizeof(scratch) - 1) return false;
  std::memcpy(out, scratch, length + 1);
  return true;
}

// Every step completes the reads it starts before it returns (and all steps
// run under the library's lock), so each poll moves a mount on: the loops
// that poll have nothing to wait for between steps.
void PollStep() { RunMiddlewareServer(); }

bool ValidIndex(int32_t index) { return index >= 0 && index < Glue().partition_count; }

void ResetPartition(PartitionEntry& entry) {
  if (entry.bind_id != 0) CriFsBinderUnbind(entry.bind_id);
  entry.bind_id = 0;
  entry.size = -1;
  entry.file_count = -1;
  entry.mismatch = 0;
  entry.checked = 0;
  entry.bind_started = 0;
  entry.check = PartitionCheck{};
}

void StartPartitionBind(PartitionEntry& entry) {
  GlueState& glue = Glue();
  char loose[KtFileHandle::kPathSize];
  const char* path = entry.descriptor != nullptr ? entry.descriptor->path : nullptr;
  if (path != nullptr && ResolveLoosePath(path, loose, sizeof(loose))) {
    const int64_t size = CriFsBinderGetFileSize(nullptr, loose);
    entry.check.size = size >= 0 ? size : -1;
    if (size >= 0) {
      entry.bind_id = CriFsBinderBindCpk(glue.binder, loose);
      if (entry.bind_id != 0 && CriFsBinderGetStatus(entry.bind_id) != kCriFsBinderStatusError &&
          entry.mismatch == 0) {
        entry.size = size;
        CriFsBinderSetPriority(entry.bind_id, entry.descriptor->priority);
      }
    }
  }
  entry.bind_started = 1;
}

void WaitAndVerify(PartitionEntry& entry) {
  while (entry.bind_id != 0 && CriFsBinderGetStatus(entry.bind_id) == kCriFsBinderStatusAnalyze) PollStep();
  bool failed = entry.bind_id != 0 && CriFsBinderGetStatus(entry.bind_id) != kCriFsBinderStatusComplete;
  if (entry.bind_id != 0 && !failed) {
    entry.file_count = CriFsBinderGetCpkFileCount(entry.bind_id);
    const PartitionDescriptor* descriptor = entry.descriptor;
    if ((descriptor->expected_size > 0 && descriptor->expected_size != entry.size) ||
        (descriptor->expected_count > 0 && descriptor->expected_count != entry.file_count))
      entry.mismatch = 1;
  }
  PartitionCheck check = entry.check;
  check.file_count = entry.file_count;
  if (failed || (entry.bind_id == 0 && check.size >= 0))
    check.state = PartitionCheckState::kUnreadable;
  else if (entry.mismatch != 0)
    check.state = PartitionCheckState::kMismatch;
  else
    check.state = entry.bind_id != 0 ? PartitionCheckState::kBound : PartitionCheckState::kAbsent;
  if (failed || entry.mismatch != 0) {
    ResetPartition(entry);
    entry.bind_started = 1;
  }
  entry.check = check;
  entry.checked = 1;
}

}  // namespace

void FileSystemHost::JoinPath(char* out, int32_t size, const char* directory, const char* name) {
  std::snprintf(out, static_cast<size_t>(size), "%s/%s", directory, name);
}

void SetFileSystemSettings(const FileSystemSettings& settings) {
  GlueState& glue = Glue();
  glue.settings = settings;
  if (settings.host_root != nullptr && settings.host_root != glue.host_root) {
    std::snprintf(glue.host_root, sizeof(glue.host_root), "%s", settings.host_root);
  }
  if (settings.host_root != nullptr) glue.settings.host_root = glue.host_root;
  CriErrorSetCallback(settings.host != nullptr ? ForwardError : nullptr, nullptr);
}

const FileSystemSettings& GetFileSystemSettings() { return Glue().settings; }

bool IsFileSystemInitialized() { return Glue().initialized; }

bool InitFileSystem() {
  GlueState& glue = Glue();
  if (glue.initialized) return true;
  CriFsSetUserAllocator(&g_engine_heap);
  // Streaming voices each hold a loader and a file of their own.
  int32_t streaming_voices = 0;
  const VoicePoolDescriptor* pools = glue.settings.voice_pools;
  for (int32_t i = 0; pools != nullptr && i < glue.settings.voice_pool_count; ++i)
    if (pools[i].streaming != 0) streaming_voices += pools[i].voices;
  CriFsConfig config;
  config.thread_model = 0;
  config.num_binders = glue.settings.cue_sheet_handle_count + 1;
  config.num_loaders = 11 + streaming_voices;
  config.num_group_loaders = 0;
  config.num_stdio_handles = 0;
  config.num_installers = 1;
  config.max_binds = glue.settings.partition_count + 2 * (glue.settings.cue_sheet_handle_count + 4);
  config.max_files = 11 + streaming_voices;
  config.max_path = 256;
  config.version = 0x02730000;
  if (!CriFsInitializeLibrary(config)) return false;

  glue.binder = CriFsBinderCreate();
  const int32_t count = glue.settings.partitions != nullptr ? glue.settings.partition_count : 0;
  if (count > 0) {
    void* block = KtHeapAlloc(kKtHeapKernel, sizeof(PartitionEntry) * count, 16, kKtHeapBack);
    if (block == nullptr) {
      ShutdownFileSystem();
      return false;
    }
    glue.partitions = static_cast<PartitionEntry*>(block);
    for (int32_t i = 0; i < count; ++i) {
      new (&glue.partitions[i]) PartitionEntry();
      glue.partitions[i].descriptor = &glue.settings.partitions[i];
    }
    glue.partition_count = count;
  }

  void* handles = KtHeapAlloc(kKtHeapKernel, sizeof(KtFileHandle) * KtFileHandle::kPoolSize, 16, kKtHeapBack);
  if (handles == nullptr || glue.binder == nullptr) {
    if (handles != nullptr) KtHeapFree(handles);
    ShutdownFileSystem();
    return false;
  }
  glue.handles = static_cast<KtFileHandle*>(handles);
  for (int32_t i = 0; i < KtFileHandle::kPoolSize; ++i) {
    KtFileHandle* handle = new (&glue.handles[i]) KtFileHandle();
    handle->loader_ = CriFsLoaderCreate();
    if (handle->loader_ != nullptr) CriFsLoaderSetReadUnitSize(handle->loader_, kHandleReadUnit);
    handle->binder_ = glue.binder;
  }
  glue.handles_in_use = 0;
  glue.initialized = true;
  return true;
}

void ShutdownFileSystem() {
  GlueState& glue = Glue();
  if (glue.handles != nullptr) {
    for (int32_t i = 0; i < KtFileHandle::kPoolSize; ++i) {
      KtFileHandle& handle = glue.handles[i];
      if (handle.loose_ != 0 && handle.bind_id_ != 0) CriFsBinderUnbind(handle.bind_id_);
      if (handle.loader_ != nullptr) CriFsLoaderDestroy(handle.loader_);
      handle.~KtFileHandle();
    }
    KtHeapFree(glue.handles);
    glue.handles = nullptr;
  }
  glue.handles_in_use = 0;
  for (int32_t i = 0; i < glue.partition_count; ++i)
    if (glue.partitions[i].bind_id != 0) CriFsBinderUnbind(glue.partitions[i].bind_id);
  if (glue.binder != nullptr) CriFsBinderDestroy(glue.binder);
  glue.binder = nullptr;
  if (glue.partitions != nullptr) KtHeapFree(glue.partitions);
  glue.partitions = nullptr;
  glue.partition_count = 0;
  CriFsFinalizeLibrary();
  glue.initialized = false;
}

void RunMiddlewareServer() {
  if (CriFsIsInitialized()) CriFsExecuteServer();
}

CriFsBinder* GetPartitionBinder() { return Glue().binder; }

bool ResolveArchivePath(const char* name, char* out, int32_t size) { return JoinPath("", name, out, size); }

bool ResolveLoosePath(const char* name, char* out, int32_t size) {
  const char* root = Glue().settings.host_root;
  return JoinPath(root != nullptr ? root : ".", name, out, size);
}

int64_t GetMiddlewareFileSize(const char* name) {
  char path[KtFileHandle::kPathSize];
  int64_t size = -1;
  if (ResolveArchivePath(name, path, sizeof(path))) size = CriFsBinderGetFileSize(Glue().binder, path);
  if (size < 0 && ResolveLoosePath(name, path, sizeof(path))) size = CriFsBinderGetFileSize(nullptr, path);
  return size;
}

// --- read handles ---

KtFileHandle* KtFileHandle::Open(const char* name, bool wait) {
  GlueState& glue = Glue();
  if (!glue.initialized || name == nullptr) return nullptr;
  char archive_path[kPathSize];
  char loose_path[kPathSize];
  if (!ResolveArchivePath(name, archive_path, sizeof(archive_path)) ||
      !ResolveLoosePath(name, loose_path, sizeof(loose_path)))
    return nullptr;
  KtFileHandle* handle = nullptr;
  {
    std::lock_guard<std::mutex> lock(glue.handle_lock);
    for (int32_t i = 0; i < kPoolSize; ++i) {
      if (glue.handles[i].in_use_ == 0) {
        handle = &glue.handles[i];
        handle->in_use_ = 1;
        ++glue.handles_in_use;
        break;
      }
    }
  }
  if (handle == nullptr) return nullptr;
  handle->position_ = 0;
  handle->size_ = -1;
  handle->sectors_ = 0;
  handle->bind_id_ = 0;
  handle->loose_ = 0;
  handle->size_fetched_ = 0;
  std::memcpy(handle->path_, archive_path, sizeof(archive_path));
  CriFsBinderFileInfo info;
  if (CriFsBinderFind(handle->binder_, handle->path_, &info)) {
    handle->bind_id_ = info.bind_id;
  } else {
    std::memcpy(handle->path_, loose_path, sizeof(loose_path));
    handle->bind_id_ = CriFsBinderBindFile(handle->binder_, handle->path_);
    handle->loose_ = 1;
  }
  if (wait) {
    for (;;) {
      const CriFsBinderStatus status = CriFsBinderGetStatus(handle->bind_id_);
      if (status == kCriFsBinderStatusComplete || status == kCriFsBinderStatusError || handle->IsFailed()) break;
      PollStep();
    }
    handle->IsReady();
  }
  return handle;
}

int32_t KtFileHandle::GetOpenCount() {
  std::lock_guard<std::mutex> lock(Glue().handle_lock);
  return Glue().handles_in_use;
}

bool KtFileHandle::_FetchSize() {
  const int64_t size = CriFsBinderGetFileSize(binder_, path_);
  // Sizes beyond the handle's 32-bit field read as unknown rather than wrapping.
  size_ = size >= 0 && size <= INT32_MAX ? static_cast<int32_t>(size) : -1;
  sectors_ = size_ >= 0 ? static_cast<int32_t>((static_cast<int64_t>(size_) + kSectorSize - 1) / kSectorSize) : 0;
  size_fetched_ = 1;
  return true;
}

bool KtFileHandle::IsReady() {
  if (bind_id_ == 0 || CriFsBinderGetStatus(bind_id_) != kCriFsBinderStatusComplete) return false;
  if (size_fetched_ == 0) _FetchSize();
  return true;
}

bool KtFileHandle::IsFailed() const {
  // A bind that could not even start counts as failed: nothing will ever complete it.
  if (bind_id_ == 0) return true;
  const CriFsBinderStatus status = CriFsBinderGetStatus(bind_id_);
  if (status == kCriFsBinderStatusError || status == kCriFsBinderStatusInvalid) return true;
  return loader_ == nullptr || CriFsLoaderGetStatus(loader_) == kCriFsLoaderStatusError;
}

const char* KtFileHandle::GetReadError() const { return loader_ != nullptr ? CriFsLoaderGetError(loader_) : ""; }

bool KtFileHandle::IsBusy() const {
  return loader_ != nullptr && CriFsLoaderGetStatus(loader_) == kCriFsLoaderStatusLoading;
}

void KtFileHandle::ReadBytes(void* buffer, int64_t bytes, bool wait) {
  if (loader_ == nullptr || bytes < 0) return;
  CriFsLoaderLoad(loader_, binder_, path_, position_, bytes, buffer, bytes);
  position_ += static_cast<uint32_t>(bytes);
  if (wait) {
    while (IsBusy() && !IsFailed()) PollStep();
  }
}

void KtFileHandle::Read(void* buffer, int32_t sectors, bool wait) {
  ReadBytes(buffer, static_cast<int64_t>(sectors) * kSectorSize, wait);
}

void KtFileHandle::SeekBytes(int32_t origin, int64_t bytes) {
  int64_t base = 0;
  if (origin == 1) base = position_;
  if (origin == 2) base = GetSectorBytes();
  const int64_t target = base + bytes;
  position_ = target < 0 ? 0u : static_cast<uint32_t>(target);
}

void KtFileHandle::Seek(int32_t origin, int32_t sectors) {
  SeekBytes(origin, static_cast<int64_t>(sectors) * kSectorSize);
}

void KtFileHandle::Stop() {
  if (loader_ != nullptr) CriFsLoaderStop(loader_);
}

int64_t KtFileHandle::GetLoadedBytes() const { return loader_ != nullptr ? CriFsLoaderGetLoadedSize(loader_) : 0; }

int64_t KtFileHandle::GetLoadedSectorBytes() const {
  return (GetLoadedBytes() + kSectorSize - 1) / kSectorSize * kSectorSize;
}

void KtFileHandle::Close() {
  Stop();
  while (!IsFailed() && loader_ != nullptr && CriFsLoaderGetStatus(loader_) != kCriFsLoaderStatusStop) PollStep();
  if (loose_ != 0 && bind_id_ != 0) CriFsBinderUnbind(bind_id_);
  bind_id_ = 0;
  loose_ = 0;
  std::lock_guard<std::mutex> lock(Glue().handle_lock);
  if (in_use_ != 0) {
    in_use_ = 0;
    --Glue().handles_in_use;
  }
}

// --- partitions ---

void BindPartitions(int32_t index) {
  GlueState& glue = Glue();
  if (index >= 0) {
    if (!ValidIndex(index)) return;
    PartitionEntry& entry = glue.partitions[index];
    ResetPartition(entry);
    StartPartitionBind(entry);
    if (entry.descriptor->wait_at_start != 0) WaitAndVerify(entry);
    return;
  }
  for (int32_t i = 0; i < glue.partition_count; ++i) ResetPartition(glue.partitions[i]);
  for (int32_t i = 0; i < glue.partition_count; ++i) {
    PartitionEntry& entry = glue.partitions[i];
    if (entry.descriptor->wait_at_start == 0) continue;
    StartPartitionBind(entry);
    WaitAndVerify(entry);
  }
  for (int32_t i = 0; i < glue.partition_count; ++i)
    if (glue.partitions[i].descriptor->wait_at_start == 0) StartPartitionBind(glue.partitions[i]);
}

void WaitPartitions(int32_t index) {
  GlueState& glue = Glue();
  for (int32_t i = 0; i < glue.partition_count; ++i) {
    if (index >= 0 && i != index) continue;
    PartitionEntry& entry = glue.partitions[i];
    if (entry.descriptor->wait_at_start != 0 || entry.checked != 0) continue;
    WaitAndVerify(entry);
  }
}

void SetPartitions(const PartitionDescriptor* table, int32_t count) {
  GlueState& glue = Glue();
  if (table == nullptr) return;
  for (int32_t i = 0; i < count && i < glue.partition_count; ++i) glue.partitions[i].descriptor = &table[i];
  BindPartitions(-1);
}

namespace {

bool EntryBad(const PartitionEntry& entry) {
  if (entry.mismatch != 0) return true;
  return entry.bind_id != 0 && CriFsBinderGetStatus(entry.bind_id) == kCriFsBinderStatusError;
}

bool EntryBinding(const PartitionEntry& entry) {
  return entry.bind_id != 0 && CriFsBinderGetStatus(entry.bind_id) == kCriFsBinderStatusAnalyze;
}

template <typename Test>
bool AnyPartition(int32_t index, Test test) {
  GlueState& glue = Glue();
  if (index >= 0) return ValidIndex(index) && test(glue.partitions[index]);
  for (int32_t i = 0; i < glue.partition_count; ++i)
    if (test(glue.partitions[i])) return true;
  return false;
}

}  // namespace

bool IsPartitionBad(int32_t index) { return AnyPartition(index, EntryBad); }
bool IsPartitionBinding(int32_t index) { return AnyPartition(index, EntryBinding); }
bool IsPartitionChecked(int32_t index) {
  return AnyPartition(index, [](const PartitionEntry& entry) { return entry.checked != 0; });
}

int32_t GetPartitionBindStatus(int32_t index) {
  if (!ValidIndex(index)) return kCriFsBinderStatusInvalid;
  const PartitionEntry& entry = Glue().partitions[index];
  if (entry.bind_started == 0) return kCriFsBinderStatusInvalid;
  if (entry.bind_id == 0) return kCriFsBinderStatusComplete;
  return CriFsBinderGetStatus(entry.bind_id);
}

int32_t GetPartitionFileCount(int32_t index) { return ValidIndex(index) ? Glue().partitions[index].file_count : -1; }
int64_t GetPartitionSize(int32_t index) { return ValidIndex(index) ? Glue().partitions[index].size : -1; }
const char* GetPartitionPath(int32_t index) {
  return ValidIndex(index) ? Glue().partitions[index].descriptor->path : nullptr;
}
const PartitionEntry* GetPartitionEntry(int32_t index) {
  return ValidIndex(index) ? &Glue().partitions[index] : nullptr;
}
int32_t GetPartitionCount() { return Glue().partition_count; }
PartitionCheck GetPartitionCheck(int32_t index) {
  return ValidIndex(index) ? Glue().partitions[index].check : PartitionCheck{};
}
