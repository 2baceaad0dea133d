#include "resource/gx_file_capsule.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "files/file_server.h"
#include "resource/gx_allocator.h"
#include "resource/gx_file.h"
#include "resource/gx_file_manager.h"
#include "resource/gx_npack.h"
#include "kernel/string_hash.h"
#include "kernel/heap.h"
#include "platform/thread.h"

namespace GX {

GX_RUNTIME_CLASS_DEFINE(FileCap, "FileCap", ResCap::StaticRuntimeClass());
GX_RUNTIME_CLASS_DEFINE(NPackFileCap, "NPackFileCap", FileCap::StaticRuntimeClass());
GX_RUNTIME_CLASS_DEFINE(NPackKindFileCap, "NPackKindFileCap", FileCap::StaticRuntimeClass());

namespace {

constexpr int32_t kSczPathSize = 1024;
constexpr uint32_t kWaitSleepMs = 10;

// The hash of the path as the capsule keeps it (cut to 127 characters).
uint32_t HashPath(const char* path) {
  if (path == nullptr) return KtStringHash(nullptr);
  return KtStringHash(path, strnlen(path, kFileCapPathSize - 1));
}

FileManager* ManagerOf(const FileCap* capsule) {
  ResRep* owner = capsule->GetOwner();
  if (owner == nullptr || !owner->IsKindOf(FileManager::StaticRuntimeClass())) return nullptr;
  return static_cast<FileManager*>(owner);
}

}  // namespace

// ---- helpers

void MakeSczPath(char* buffer, int32_t length, const char* path) {
  if (buffer == nullptr || length <= 0) return;
  std::snprintf(buffer, size_t(length), "%s.scz", path != nullptr ? path : "");
}

bool SczFileExists(const char* path, int32_t scz) {
  if (path == nullptr) return false;
  if (scz == 0) return FileExists(path);
  char buffer[kSczPathSize];
  MakeSczPath(buffer, kSczPathSize, path);
  return FileExists(buffer);
}

// ---- FileCap

FileCap::FileCap(const uint32_t* resource_path, const char* path, GxAllocator* allocator)
    : ResCap(HashPath(path)), allocator_(allocator) {
  _InitPath(path);
  if (resource_path != nullptr) {
    for (int32_t i = 0; i < kResourcePathMax && resource_path[i] != 0; ++i) resource_path_[i] = resource_path[i];
  }
}

FileCap::FileCap(const char* resource_path_text, const char* path, GxAllocator* allocator)
    : ResCap(HashPath(path)), allocator_(allocator) {
  _InitPath(path);
  ParseResourcePath(resource_path_, resource_path_text);
}

FileCap::FileCap(const char* path, GxAllocator* allocator) : ResCap(HashPath(path)), allocator_(allocator) {
  _InitPath(path);
}

void FileCap::_InitPath(const char* path) { std::snprintf(path_, sizeof(path_), "%s", path != nullptr ? path : ""); }

FileCap::~FileCap() { delete file_; }

void FileCap::OnLastRelease() {
  OnDestroy();
  ResCap::OnLastRelease();
}

GxRuntimeClass* FileCap::GetRuntimeClass() const { return StaticRuntimeClass(); }

void FileCap::OnLoaded(void*, int32_t) {}
void FileCap::OnLoadedEarly(void*, int32_t) {}
void FileCap::OnClose() {}
void FileCap::OnDestroy() {}

void FileCap::StartLoad() {
  char scz[kSczPathSize];
  const char* path = path_;
  if ((flags_ & kFlagScz) != 0) {
    MakeSczPath(scz, kSczPathSize, path_);
    path = scz;
  }
  // A capsule started again must not leave its earlier file behind in the server.
  delete file_;
  file_ = new (std::nothrow) GxFile(allocator_);
  if (file_ == nullptr) return;
  file_->Reopen(path, allocator_ != nullptr ? allocator_->GetHeapIndex() : int32_t(kKtHeapMain));
  if (KtFileServer* server = KtFileServer::GetInstance()) server->LoadAsync(file_, 0);
  state_ = kLoading;
}

bool FileCap::HasFailed() const {
  if (state_ != kLoading || file_ == nullptr) return false;
  return file_->IsFinished() && !file_->IsLoaded();
}

void FileCap::DeliverEarly() {
  if (state_ != kLoading || (flags_ & kFlagEarlyDone) != 0 || file_ == nullptr) return;
  if (file_->GetState() != kKtFileLoaded) return;
  OnLoadedEarly(file_->GetData(), file_->GetDataSize());
  flags_ |= kFlagEarlyDone;
}

int32_t FileCap::Update() {
  if (state_ == kLoading && file_ != nullptr && file_->GetState() == kKtFileLoaded) {
    // The early hook always sees the bytes first, also when nobody stepped it.
    DeliverEarly();
    OnLoaded(file_->GetData(), file_->GetDataSize());
    state_ = kLoaded;
  }
  // A file that will never load must not hold up the capsules queued behind it.
  return IsLoaded() || state_ == kState3 || state_ == kClosed || HasFailed() ? 1 : 0;
}

void FileCap::Close() {
  OnClose();
  if ((state_ == kIdle || state_ == kLoading) && file_ != nullptr) file_->Reset();
  delete file_;
  file_ = nullptr;
  state_ = kClosed;
}

void FileCap::WaitUntilLoaded() {
  FileManager* manager = ManagerOf(this);
  if (manager == nullptr || (state_ != kIdle && state_ != kLoading)) return;
  while (!IsLoaded() && state_ != kState3) {
    // Without these exits a missing file or a capsule nobody queued would wait forever.
    if (HasFailed() || state_ == kClosed || (state_ == kIdle && !manager->IsQueued(this))) return;
    UpdateFileServer();
    manager->Update();
    platform::SleepMilliseconds(kWaitSleepMs);
  }
}

void FileCap::Cancel() {
  if (FileManager* manager = ManagerOf(this)) manager->Remove(this);
}

// ---- NPackFileFinder

int32_t NPackFileFinder::_Selected(int32_t n) {
  current_ = n;
  return n != -1 ? 1 : 0;
}

int32_t NPackFileFinder::Select(int32_t n) { return _Selected(n >= 0 && n < GetCount() ? n : -1); }
int32_t NPackFileFinder::FindById(int32_t id) { return _Selected(pack_ != nullptr ? pack_->FindFileById(id) : -1); }
int32_t NPackFileFinder::FindByName(const char* name) {
  return _Selected(pack_ != nullptr ? pack_->FindFileByName(name) : -1);
}
int32_t NPackFileFinder::GetCount() const { return pack_ != nullptr ? pack_->GetFileCount() : 0; }
int32_t NPackFileFinder::GetId() const { return current_ != -1 ? pack_->GetFileId(current_) : -1; }
const char* NPackFileFinder::GetName() const { return current_ != -1 ? pack_->GetFileName(current_) : nullptr; }
const void* NPackFileFinder::GetData() const { return current_ != -1 ? pack_->GetFileData(current_) : nullptr; }
int32_t NPackFileFinder::GetSize() const { return current_ != -1 ? pack_->GetFileSize(current_) : -1; }

// ---- ResCapList

ResCapList::ResCapList(GxAllocator* allocator)
    : allocator_(allocator != nullptr ? allocator : GetSystemAllocator(kKtHeapKernel)) {}

ResCapList::~ResCapList() {
  for (int32_t i = 0; i < count_; ++i) items_[i]->Release();
  if (allocator_ != nullptr) allocator_->Free(items_);
}

int32_t ResCapList::Reserve(int32_t capacity) {
  if (capacity_ >= capacity) return 1;
  if (allocator_ == nullptr) return 0;
  auto* items = static_cast<ResCap**>(allocator_->Alloc(sizeof(ResCap*) * uint64_t(capacity), 8));
  if (items == nullptr) return 0;
  // The new slot takes its reference before the old one lets go, so no count touches 0.
  for (int32_t i = 0; i < count_; ++i) {
    items[i] = items_[i];
    items[i]->AddRef();
    items_[i]->Release();
  }
  for (int32_t i = count_; i < capacity; ++i) items[i] = nullptr;
  allocator_->Free(items_);
  items_ = items;
  capacity_ = capacity;
  return 1;
}

int32_t ResCapList::Add(ResCap* capsule) {
  if (capsule == nullptr) return 0;
  if (count_ == capacity_ && Reserve(capacity_ == 0 ? 16 : capacity_ * 2) == 0) return 0;
  capsule->AddRef();
  items_[count_++] = capsule;
  return 1;
}

// ---- NPackFileCap

NPackFileCap::NPackFileCap(const char* resource_path_text, const char* path, GxAllocator* allocator,
                           GxAllocator* allocator_i, GxAllocator* allocator_v)
    : FileCap(resource_path_text, path, allocator), allocator_i_(allocator_i), allocator_v_(allocator_v) {
  pack_ = new (std::nothrow) NPack(path);
}

NPackFileCap::NPackFileCap(const char* path, GxAllocator* allocator) : NPackFileCap(nullptr, path, allocator) {}

NPackFileCap::~NPackFileCap() {
  // A capsule released without a close still owns its parts and resources.
  _ReleaseAll();
  delete pack_;
}

GxRuntimeClass* NPackFileCap::GetRuntimeClass() const { return StaticRuntimeClass(); }

NPackKindFileCap* NPackFileCap::GetPartCapsule(int32_t n) const {
  return n >= 0 && n < kNPackMaxParts ? part_caps_[n] : nullptr;
}

void NPackFileCap::OnLoadedEarly(void* data, int32_t size) {
  if (pack_ == nullptr || pack_->Parse(data, size > 0 ? uint64_t(size) : 0) == 0) return;
  FileManager* manager = ManagerOf(this);
  // The part count comes from the file; only parts 1 and 2 have a slot.
  for (int32_t n = 1; n < pack_->GetPartCount() && n < kNPackMaxParts; ++n) {
    const char* name = pack_->GetPartName(n);
    if (name == nullptr) continue;
    GxAllocator* allocator = GetAllocator();
    if (std::strcmp(name, "i") == 0) {
      if (allocator_i_ != nullptr) allocator = allocator_i_;
    } else if (std::strcmp(name, "v") == 0) {
      if (allocator_v_ != nullptr) allocator = allocator_v_;
    }
    char path[kFileCapPathSize];
    std::snprintf(path, sizeof(path), "%s%s", GetPath(), name);
    auto* part = new (std::nothrow) NPackKindFileCap(this, n, path, allocator);
    if (part == nullptr) continue;
    part->SetSczFlag((GetFlags() & kFlagScz) != 0);
    // Held from here on: queueing may meet a capsule of the same path and drop the new one.
    part->AddRef();
    FileCap* queued = manager != nullptr ? manager->QueueInterrupt(part) : part;
    // A part already held under that path belongs to whoever queued it first.
    if (queued != part) {
      part->Release();
      continue;
    }
    GxReleaseIfNotNull(part_caps_[n]);
    part_caps_[n] = part;
    pending_parts_ |= uint8_t(1u << n);
  }
}

void NPackFileCap::_OnPartLoaded(int32_t n, void* data, int32_t size) {
  if (n < 1 || n >= kNPackMaxParts) return;
  if (pack_ != nullptr) pack_->SetPartData(n, data, size > 0 ? uint64_t(size) : 0);
  pending_parts_ &= uint8_t(~(1u << n));
  if (pending_parts_ == 0 && GetState() == kLoaded) _ResourceStep();
}

void NPackFileCap::OnLoaded(void*, int32_t) {
  if (pending_parts_ == 0) _ResourceStep();
}

void NPackFileCap::CreateResources(ResFileFinder*, ResCapList*) {}

void NPackFileCap::_ResourceStep() {
  if (finder_ == nullptr) {
    if (resources_done_ != 0) return;
    finder_ = new (std::nothrow) NPackFileFinder(pack_);
    if (finder_ == nullptr) return;
    resource_count_ = 0;
  }
  creating_ = 1;
  more_steps_ = 0;
  ResCapList list;
  CreateResources(finder_, &list);
  creating_ = 0;
  const int32_t count = list.GetCount();
  if (count > 0) {
    auto* block = new (std::nothrow) ResourceBlock{nullptr, count, new (std::nothrow) ResCap*[size_t(count)]};
    if (block != nullptr && block->capsules != nullptr) {
      for (int32_t i = 0; i < count; ++i) {
        block->capsules[i] = list.Get(i);
        block->capsules[i]->AddRef();
      }
      block->next = blocks_;
      blocks_ = block;
      resource_count_ += count;
    } else if (block != nullptr) {
      delete block;
    }
  }
  if (more_steps_ == 0) {
    resources_done_ = 1;
    delete finder_;
    finder_ = nullptr;
  }
}

int32_t NPackFileCap::Update() {
  if (more_steps_ != 0) _ResourceStep();
  return FileCap::Update();
}

int32_t NPackFileCap::IsLoading() const {
  return GetState() == kLoading || (GetState() == kLoaded && resources_done_ == 0) ? 1 : 0;
}

int32_t NPackFileCap::IsLoaded() const { return GetState() == kLoaded && resources_done_ != 0 ? 1 : 0; }

bool NPackFileCap::HasFailed() const {
  if (FileCap::HasFailed()) return true;
  for (int32_t n = 1; n < kNPackMaxParts; ++n) {
    if ((pending_parts_ & (1u << n)) != 0 && part_caps_[n] != nullptr && part_caps_[n]->HasFailed()) return true;
  }
  return false;
}

ResCap* NPackFileCap::GetResource(int32_t i) const {
  for (const ResourceBlock* block = blocks_; block != nullptr; block = block->next) {
    if (i < block->count) return i >= 0 ? block->capsules[i] : nullptr;
    i -= block->count;
  }
  return nullptr;
}

void NPackFileCap::_ReleaseAll() {
  more_steps_ = 0;
  delete finder_;
  finder_ = nullptr;
  while (blocks_ != nullptr) {
    ResourceBlock* block = blocks_;
    blocks_ = block->next;
    for (int32_t i = 0; i < block->count; ++i) block->capsules[i]->Release();
    delete[] block->capsules;
    delete block;
  }
  resource_count_ = 0;
  for (NPackKindFileCap*& part : part_caps_) {
    if (part == nullptr) continue;
    NPackKindFileCap* held = part;
    part = nullptr;
    // The part may outlive this capsule through other holders: it must not call back.
    held->pack_ = nullptr;
    held->Cancel();
    held->Release();
  }
  pending_parts_ = 0;
}

void NPackFileCap::OnClose() { _ReleaseAll(); }

// ---- NPackKindFileCap

NPackKindFileCap::NPackKindFileCap(NPackFileCap* pack, int32_t part, const char* path, GxAllocator* allocator)
    : FileCap(path, allocator), pack_(pack), part_(part) {}

GxRuntimeClass* NPackKindFileCap::GetRuntimeClass() const { return StaticRuntimeClass(); }

void NPackKindFileCap::OnLoaded(void* data, int32_t size) {
  if (pack_ != nullptr) pack_->_OnPartLoaded(part_, data, size);
}

}  // namespace GX
