#include "files/package_manager.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>

#include "files/file.h"
#include "files/file_server.h"
#include "files/package_index.h"
#include "files/package_jobs.h"
#include "kernel/string_hash.h"
#include "kernel/deferred_release.h"
#include "kernel/heap.h"
#include "kernel/log.h"
#include "kernel/window_command_poster.h"
#include "kernel/window_post_batch.h"

namespace {

const char* const kCategoryNames[kMemoryCategoryCount] = {
    "Resident",      "Model:BG",           "Model:Chara",     "Model:ETC",   "Model:Unknown",
    "Screen:ADV",    "Screen:SAIBAN",      "Screen:SAIBAN FONT", "Screen:Sub Mode", "Screen:Menu",
    "Screen:ETC",    "Screen:Unknown",     "Script",          "Mini Game",   "Unknown",
};
const char* const kKindNames[MemoryUsageTable::kKindCount] = {"Main", "Kernel", "IORAM", "VRAM", "Unique"};

size_t NameBytes(size_t length) { return (length + 1 + 15) & ~size_t{15}; }

// "0x" and exactly 16 lower-case hex digits; upper-case letters name no address.
bool ParseMemoryName(const char* name, size_t length, uintptr_t* address) {
  if (length != PackageManager::kMemoryNameSize - 1 || name[0] != '0' || name[1] != 'x') return false;
  uint64_t value = 0;
  for (size_t i = 2; i < length; ++i) {
    const char c = name[i];
    uint64_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint64_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint64_t>(c - 'a' + 10);
    } else {
      return false;
    }
    value = value << 4 | digit;
  }
  *address = static_cast<uintptr_t>(value);
  return true;
}

void ReleaseIndex(PackageIndex* index) {
  if (index == nullptr) return;
  index->Release();
  KtHeapFree(index);
}

}  // namespace

// ---------------------------------------------------------------------------
// Memory accounting table

MemoryUsageTable* MemoryUsageTable::GetInstance() {
  static MemoryUsageTable table;
  return &table;
}

const char* MemoryUsageTable::GetCategoryName(int32_t category) {
  return category >= 0 && category < kMemoryCategoryCount ? kCategoryNames[category] : nullptr;
}

const char* MemoryUsageTable::GetKindName(int32_t kind) {
  return kind >= 0 && kind < kKindCount ? kKindNames[kind] : nullptr;
}

bool MemoryUsageTable::_InTable(int32_t category, int32_t kind, int32_t counter) {
  return category >= 0 && category < kMemoryCategoryCount && kind >= 0 && kind < kKindCount && counter >= 0 &&
         counter < kCounterCount;
}

int32_t MemoryUsageTable::Get(int32_t category, int32_t kind, int32_t counter) const {
  if (!_InTable(category, kind, counter)) return 0;
  return counters_[category][kind][counter];
}

void MemoryUsageTable::Set(int32_t category, int32_t kind, int32_t counter, int32_t value) {
  if (!_InTable(category, kind, counter)) return;
  counters_[category][kind][counter] = value;
}

bool MemoryUsageTable::IsAboveFourth(int32_t category, int32_t kind) const {
  const int32_t current = Get(category, kind, 4);
  return current != 0 && current > Get(category, kind, 3);
}

bool MemoryUsageTable::IsAboveThird(int32_t category, int32_t kind) const {
  const int32_t current = Get(category, kind, 4);
  return current != 0 && current > Get(category, kind, 2);
}

void MemoryUsageTable::Clear() { std::memset(counters_, 0, sizeof(counters_)); }

// ---------------------------------------------------------------------------
// Package manager

struct PackageManager::Record {
  uint32_t state;
  uint32_t release_mark;
  int32_t name_length;
  uint32_t hash;
  KtFile* file;
  PackageIndex* index;
  int32_t memory_category;
  // Not 0: released off the window thread, its steps wait for the marker of this ticket.
  uint32_t release_ticket;
  char name[1];  // name_length + 1 bytes, zero-padded to 16

  size_t Bytes() const { return kRecordHeaderSize + NameBytes(static_cast<size_t>(name_length)); }
  Record* Next() { return reinterpret_cast<Record*>(reinterpret_cast<uint8_t*>(this) + Bytes()); }
};

PackageManager::PackageManager() {
  static_assert(offsetof(Record, name) == kRecordHeaderSize);
  area_ = static_cast<uint8_t*>(KtHeapAlloc(kKtHeapMain, kRequestAreaSize, 16, kKtHeapFront));
  end_ = area_;
  ResourceJob::SetLock(&resource_lock_);
}

PackageManager* PackageManager::GetInstance() {
  // Built on first use and kept for the life of the process: packages may be
  // polled by the logic thread until the very end.
  static PackageManager* manager = new (std::nothrow) PackageManager();
  return manager;
}

std::mutex& KtResourceBuildLock() {
  static std::mutex fallback;
  PackageManager* packages = PackageManager::GetInstance();
  return packages != nullptr ? packages->GetResourceLock() : fallback;
}

PackageManager::Record* PackageManager::_Find(const char* name) {
  if (name == nullptr) return nullptr;
  const uint32_t hash = KtStringHash(name);
  for (uint8_t* p = area_; p < end_;) {
    Record* record = reinterpret_cast<Record*>(p);
    if (record->hash == hash && std::strcmp(record->name, name) == 0) return record;
    p += record->Bytes();
  }
  return nullptr;
}

bool PackageManager::Request(const char* name, int32_t category) {
  if (name == nullptr || name[0] == '\0') {
    KtLog(KtLogLevel::kError, "package request without a name");
    return false;
  }
  std::lock_guard<std::mutex> guard(request_lock_);
  if (Record* record = _Find(name)) {
    if (record->state == kReleased1 || record->state == kReleased2) record->state = kLoaded;
    record->release_mark = 0;
    record->release_ticket = 0;  // a marker still on its way finds nothing to start
    return true;
  }
  const size_t length = std::strlen(name);
  const size_t bytes = kRecordHeaderSize + NameBytes(length);
  if (area_ == nullptr || length > INT32_MAX || bytes > kRequestAreaSize - static_cast<size_t>(end_ - area_)) {
    KtLog(KtLogLevel::kError, "package request area full: \"%s\" is not requested (%zu of %zu bytes in use)", name,
          static_cast<size_t>(end_ - area_), kRequestAreaSize);
    return false;
  }
  Record* record = reinterpret_cast<Record*>(end_);
  std::memset(record, 0, bytes);
  record->state = kRequested;
  record->name_length = static_cast<int32_t>(length);
  record->hash = KtStringHash(name);
  record->memory_category = category;
  std::memcpy(record->name, name, length);
  end_ += bytes;
  return true;
}

bool PackageManager::IsRequested(const char* name) {
  std::lock_guard<std::mutex> guard(request_lock_);
  const Record* record = _Find(name);
  return record != nullptr && record->release_mark == 0;
}

bool PackageManager::IsLoaded(const char* name) {
  std::lock_guard<std::mutex> guard(request_lock_);
  const Record* record = _Find(name);
  return record != nullptr && record->state == kLoaded;
}

bool PackageManager::IsFailed(const char* name) {
  std::lock_guard<std::mutex> guard(request_lock_);
  const Record* record = _Find(name);
  return record != nullptr && record->state == kFailed;
}

PackageIndex* PackageManager::Find(const char* name) {
  std::lock_guard<std::mutex> guard(request_lock_);
  const Record* record = _Find(name);
  return record != nullptr ? record->index : nullptr;
}

bool PackageManager::_OnWindowThread() const {
  // Before the first frame step no thread is known to be the window thread:
  // nothing can have been drawn from a package yet.
  const std::thread::id window = window_thread_.load(std::memory_order_acquire);
  return window == std::thread::id() || window == std::this_thread::get_id();
}

void PackageManager::Release(const char* name) {
  uint32_t ticket = 0;
  {
    std::lock_guard<std::mutex> guard(request_lock_);
    Record* record = _Find(name);
    if (record == nullptr) return;
    if (_OnWindowThread()) {
      // The window thread has run whatever was posted before it: the steps start
      // now, also for a release from another thread whose marker has not run yet.
      record->release_mark = 1;
      record->release_ticket = 0;
      return;
    }
    if (record->release_mark != 0) return;  // released already; its steps or its marker are on their way
    do {
      ticket = ++last_ticket_;
    } while (ticket == 0);
    record->release_mark = 1;
    record->release_ticket = ticket;
  }
  // Posted outside the lock: a post may wait for the window thread, which
  // takes the lock in Update. With a post batch open the thread's earlier
  // posts are still kept on it, and the marker goes behind them.
  if (KtWindowPostBatch::IsOpen()) {
    KtWindowPostBatch::Post(&PackageManager::_RunReleaseMarker, &ticket, sizeof ticket);
    return;
  }
  // Nothing will run the marker (the game is quitting): the steps start now.
  if (!KtGetWindowCommandPoster().Post(&PackageManager::_RunReleaseMarker, &ticket, sizeof ticket))
    _StartRelease(ticket);
}

void PackageManager::_RunReleaseMarker(void* payload) {
  uint32_t ticket = 0;
  std::memcpy(&ticket, payload, sizeof ticket);
  if (PackageManager* manager = GetInstance()) manager->_StartRelease(ticket);
}

void PackageManager::_StartRelease(uint32_t ticket) {
  std::lock_guard<std::mutex> guard(request_lock_);
  for (uint8_t* p = area_; p < end_; p += reinterpret_cast<Record*>(p)->Bytes()) {
    Record* record = reinterpret_cast<Record*>(p);
    if (record->release_ticket == ticket) {
      record->release_ticket = 0;
      return;
    }
  }
}

int32_t PackageManager::GetState(const char* name) {
  std::lock_guard<std::mutex> guard(request_lock_);
  const Record* record = _Find(name);
  return record != nullptr ? static_cast<int32_t>(record->state) : -1;
}

int32_t PackageManager::GetRecordCount() {
  std::lock_guard<std::mutex> guard(request_lock_);
  int32_t count = 0;
  for (uint8_t* p = area_; p < end_; p += reinterpret_cast<Record*>(p)->Bytes()) ++count;
  return count;
}

const char* PackageManager::GetRecordName(int32_t i) {
  std::lock_guard<std::mutex> guard(request_lock_);
  for (uint8_t* p = area_; p < end_; p += reinterpret_cast<Record*>(p)->Bytes()) {
    if (i-- == 0) return reinterpret_cast<Record*>(p)->name;
  }
  return nullptr;
}

size_t PackageManager::GetUsedBytes() {
  std::lock_guard<std::mutex> guard(request_lock_);
  return static_cast<size_t>(end_ - area_);
}

void PackageManager::RegisterMemoryImage(void* image, size_t size) {
  if (image == nullptr) return;
  std::lock_guard<std::mutex> guard(request_lock_);
  for (MemoryImage& known : memory_images_) {
    if (known.image == image) {
      known.size = size;
      return;
    }
  }
  memory_images_.push_back({image, size});
}

void PackageManager::UnregisterMemoryImage(const void* image) {
  std::lock_guard<std::mutex> guard(request_lock_);
  for (size_t i = 0; i < memory_images_.size(); ++i) {
    if (memory_images_[i].image == image) {
      memory_images_.erase(memory_images_.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

void PackageManager::_TakeApart(Record* record) {
  delete record->file;
  record->file = nullptr;
  ReleaseIndex(record->index);
  record->index = nullptr;
}

// A "0x..." name: the index is built from an image the program registered.
bool PackageManager::_BuildFromMemory(Record* record) {
  uintptr_t address = 0;
  ParseMemoryName(record->name, static_cast<size_t>(record->name_length), &address);
  for (const MemoryImage& known : memory_images_) {
    if (reinterpret_cast<uintptr_t>(known.image) != address) continue;
    record->index = PackageIndex::Build(known.image, known.size, record->name, record->memory_category);
    if (record->index == nullptr) KtLog(KtLogLevel::kError, "package image %s is malformed", record->name);
    return record->index != nullptr;
  }
  KtLog(KtLogLevel::kError, "package %s names no registered image", record->name);
  return false;
}

bool PackageManager::_Step(Record* record, bool* queued) {
  for (;;) {
    // A release whose marker has not run yet does not count.
    const bool marked = record->release_mark != 0 && record->release_ticket == 0;
    switch (record->state) {
      case kRequested: {
        if (marked) {
          _TakeApart(record);
          return false;
        }
        uintptr_t address = 0;
        if (ParseMemoryName(record->name, static_cast<size_t>(record->name_length), &address)) {
          // A release on its way (its marker not run yet) comes with the image
          // taken back by its owner, often in the same breath: wait for the
          // marker (or a request that revives the record) rather than look for
          // an image that is no longer registered.
          if (record->release_mark != 0 || KtHasPendingDeferredReleases()) return true;
          record->state = _BuildFromMemory(record) ? kCopying : kFailed;
          continue;
        }
        KtFileServer* server = KtFileServer::GetInstance();
        if (server == nullptr) return true;  // nothing can read it yet
        record->file = new (std::nothrow) KtFile(record->name, kKtHeapMain);
        if (record->file == nullptr) return true;
        server->LoadAsync(record->file, 0);
        *queued = true;
        record->state = kReading;
        continue;
      }
      case kReading: {
        if (marked) {
          record->state = kReleased2;
          continue;
        }
        const int32_t file_state = record->file != nullptr ? record->file->GetState() : kKtFileFailed;
        if (file_state == kKtFileNotFound || file_state == kKtFileCancelled || file_state == kKtFileFailed) {
          KtLog(KtLogLevel::kError, "package %s %s", record->name,
                file_state == kKtFileNotFound ? "was not found" : "could not be read");
          _TakeApart(record);
          record->state = kFailed;
          continue;
        }
        if (file_state != kKtFileLoaded || KtHasPendingDeferredReleases()) return true;
        record->index = PackageIndex::Build(record->file->GetData(), static_cast<size_t>(record->file->GetDataSize()),
                                            record->name, record->memory_category);
        if (record->index == nullptr) {
          KtLog(KtLogLevel::kError, "package %s is malformed", record->name);
          _TakeApart(record);
          record->state = kFailed;
          continue;
        }
        record->state = kCopying;
        continue;
      }
      case kCopying: {
        if (finish_jobs_.load(std::memory_order_relaxed)) record->index->FinishJobs(false);
        if (!record->index->AreCopyJobsDone()) return true;
        // The image has been copied out: its buffer goes with the file.
        delete record->file;
        record->file = nullptr;
        if (marked) {
          _TakeApart(record);
          return false;
        }
        if (record->index->HasFailedEntries()) {
          KtLog(KtLogLevel::kError, "package %s has entries that could not be loaded", record->name);
          _TakeApart(record);
          record->state = kFailed;
          continue;
        }
        record->index->StartResourceJobs();
        record->state = kResources;
        continue;
      }
      case kResources:
        if (finish_jobs_.load(std::memory_order_relaxed)) record->index->FinishJobs(true);
        if (!record->index->AreResourceJobsDone()) return true;
        record->state = kLoaded;
        continue;
      case kLoaded:
        if (marked) record->state = kReleased1;
        return true;
      case kReleased1:
        record->state = kReleased2;
        return true;
      case kReleased2:
        _TakeApart(record);
        return false;
      case kFailed:
      default:
        if (!marked) return true;
        _TakeApart(record);
        return false;
    }
  }
}

void PackageManager::Update() {
  window_thread_.store(std::this_thread::get_id(), std::memory_order_release);
  bool queued = false;
  {
    std::lock_guard<std::mutex> guard(request_lock_);
    uint8_t* write = area_;
    for (uint8_t* read = area_; read < end_;) {
      Record* record = reinterpret_cast<Record*>(read);
      const size_t bytes = record->Bytes();
      if (_Step(record, &queued)) {
        // Kept records move down over the gaps, so the list stays in request order.
        if (write != read) std::memmove(write, read, bytes);
        write += bytes;
      }
      read += bytes;
    }
    end_ = write;
  }
  if (queued) {
    if (KtFileServer* server = KtFileServer::GetInstance()) server->Wake();
  }
}

void MakeMemoryPackageName(char (&out)[PackageManager::kMemoryNameSize], const void* image) {
  std::snprintf(out, sizeof(out), "0x%016" PRIx64, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(image)));
}
