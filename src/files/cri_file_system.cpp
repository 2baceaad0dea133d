#include "files/cri_file_system.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "files/cpk_file_reader.h"
#include "formats/cpk_mount.h"
#include "formats/cri_error.h"
#include "formats/crilayla.h"
#include "platform/file.h"

namespace {

enum class BindKind { kCpk, kFile };

struct Bind {
  CriFsBindId id = 0;
  BindKind kind = BindKind::kFile;
  CriFsBinder* binder = nullptr;
  std::string path;
  int64_t file_size = -1;
  int32_t priority = 0;
  std::unique_ptr<platform::File> file;
  CpkFileReader* reader = nullptr;
  CpkMount* mount = nullptr;
  CriFsBinderStatus status = kCriFsBinderStatusNone;  // as its last step found it
};

struct Library {
  std::recursive_mutex lock;
  bool initialized = false;
  CriFsConfig config;
  std::vector<Bind*> binds;  // in bind order
  CriFsBindId next_id = 1;
  CriFsDecodeDevice* device = nullptr;
  // Moves on whenever a lookup through a binder could find something else: a
  // bind made or gone, a priority set, a mount that completed or failed.
  std::atomic<uint64_t> generation{1};
};

Library& Lib() {
  static Library library;
  return library;
}

// What the library and its mounts allocate from: the user's heap as set now
// (it may change while mounts live), blocks of up to 4 GB.
class LibraryHeap final : public CpkUserHeap {
 public:
  uint8_t* Allocate(uint64_t size) override { return size > UINT32_MAX ? nullptr : User().Allocate(size); }
  void Release(uint8_t* block) override { User().Release(block); }
  void SetUser(CpkUserHeap* heap) { user_.store(heap, std::memory_order_release); }

 private:
  CpkUserHeap& User() {
    CpkUserHeap* user = user_.load(std::memory_order_acquire);
    return user != nullptr ? *user : standard_;
  }
  CpkUserHeap standard_;
  std::atomic<CpkUserHeap*> user_{nullptr};
};

LibraryHeap& Heap() {
  static LibraryHeap heap;
  return heap;
}

int64_t LooseFileSize(const char* path) { return path != nullptr ? platform::GetFileSize(path) : -1; }

Bind* FindBind(CriFsBindId id) {
  for (Bind* bind : Lib().binds)
    if (bind->id == id) return bind;
  return nullptr;
}

void BindsChanged() { Lib().generation.fetch_add(1, std::memory_order_acq_rel); }

CriFsBinderStatus MountStatus(Bind* bind) {
  if (bind->kind == BindKind::kFile) return kCriFsBinderStatusComplete;
  while (bind->mount->Step() != 0) {
  }
  const int32_t state = bind->mount->GetState();
  if (state == kCpkStateMounted) return kCriFsBinderStatusComplete;
  if (state == kCpkStateFailed || state == kCpkStateIdle) return kCriFsBinderStatusError;
  return kCriFsBinderStatusAnalyze;
}

// The caller holds the library's lock.
CriFsBinderStatus StepBind(Bind* bind) {
  const CriFsBinderStatus status = MountStatus(bind);
  if (status != bind->status) {
    bind->status = status;
    BindsChanged();
  }
  return status;
}

void DestroyBind(Bind* bind) {
  if (bind->mount != nullptr) {
    bind->mount->Unmount();
    delete bind->mount;
  }
  delete bind->reader;
  delete bind;  // closes the file after its reader is gone
}

// "*" and nine decimal digits name a TOC row (after one leading separator, as paths have).
bool ParseRowPath(const char* path, uint32_t* row) {
  if (path[0] == '/' || path[0] == '\\') ++path;
  if (path[0] != '*' || std::strlen(path) != 10) return false;
  uint32_t value = 0;
  for (int32_t i = 1; i <= 9; ++i) {
    if (path[i] < '0' || path[i] > '9') return false;
    value = value * 10 + static_cast<uint32_t>(path[i] - '0');
  }
  *row = value;
  return true;
}

// Binds of a binder, highest priority first, the earlier bind first among
// equals. Lookups run on every chunk a loader reads, so the usual few binds are
// put in order in place, without the heap; the caller holds the library's lock.
class SearchOrder {
 public:
  explicit SearchOrder(CriFsBinder* binder) {
    for (Bind* bind : Lib().binds) {
      if (bind->binder != binder) continue;
      if (count_ == kInline && spill_.empty()) spill_.assign(inline_, inline_ + kInline);
      if (!spill_.empty()) {
        spill_.push_back(bind);
      } else {
        inline_[count_] = bind;
      }
      ++count_;
    }
    // Insertion sort: stable, and the binds are few.
    Bind** order = begin();
    for (size_t i = 1; i < count_; ++i) {
      Bind* bind = order[i];
      size_t j = i;
      for (; j > 0 && order[j - 1]->priority < bind->priority; --j) order[j] = order[j - 1];
      order[j] = bind;
    }
  }
  Bind** begin() { return spill_.empty() ? inline_ : spill_.data(); }
  Bind** end() { return begin() + count_; }

 private:
  static constexpr size_t kInline = 32;
  Bind* inline_[kInline] = {};
  std::vector<Bind*> spill_;
  size_t count_ = 0;
};

}  // namespace

struct CriFsBinder {
  int32_t unused = 0;
};

struct CriFsLoader {
  int64_t read_unit = 0x80000;
  CriFsLoaderStatus status = kCriFsLoaderStatusStop;
  int64_t loaded = 0;
  char error[128] = {};  // why the last load ended in error ("" when it did not)
  // A file is read in many loads of one read unit each: the loader keeps the
  // last file open, and the last compressed entry expanded, until it stops.
  std::unique_ptr<platform::File> file;
  std::string file_path;
  uint8_t* expanded = nullptr;  // from the library's heap
  int64_t expanded_size = 0;
  std::string expanded_path;
  int64_t expanded_offset = -1;
  // The last lookup: a file is read in many loads, and its place stays the
  // same until the binds change (the library's generation moves on).
  bool lookup_valid = false;
  uint64_t lookup_generation = 0;
  CriFsBinder* lookup_binder = nullptr;
  std::string lookup_path;
  std::string lookup_bound_path;  // a copy: the bind may go away while the bytes are read
  CriFsBinderFileInfo lookup_info;

  void Release();
};

void CriFsSetUserAllocator(CpkUserHeap* heap) {
  Library& lib = Lib();
  std::lock_guard<std::recursive_mutex> lock(lib.lock);
  Heap().SetUser(heap);
}

bool CriFsInitializeLibrary(const CriFsConfig& config) {
  Library& lib = Lib();
  std::lock_guard<std::recursive_mutex> lock(lib.lock);
  if (lib.initialized) return false;
  lib.config = config;
  lib.device = new CriFsDecodeDevice();
  if (lib.device == nullptr) return false;
  CpkRegisterUserHeap(&Heap());
  lib.initialized = true;
  return true;
}

void CriFsFinalizeLibrary() {
  Library& lib = Lib();
  std::lock_guard<std::recursive_mutex> lock(lib.lock);
  if (!lib.initialized) return;
  for (Bind* bind : lib.binds) DestroyBind(bind);
  lib.binds.clear();
  BindsChanged();
  delete lib.device;
  lib.device = nullptr;
  CpkRegisterUserHeap(nullptr);
  lib.initialized = false;
}

bool CriFsIsInitialized() { return Lib().initialized; }

void CriFsExecuteServer() {
  Library& lib = Lib();
  std::lock_guard<std::recursive_mutex> lock(lib.lock);
  for (Bind* bind : lib.binds)
    if (bind->kind == BindKind::kCpk) StepBind(bind);
}

CriFsBinder* CriFsBinderCreate() {
  if (!Lib().initialized) {
    CriErrorReportCode("E2008071621", kCriErrorLibraryNotInitialized);
    return nullptr;
  }
  return new CriFsBinder();
}

void CriFsBinderDestroy(CriFsBinder* binder) {
  if (binder == nullptr) return;
  Library& lib = Lib();
  {
    std::lock_guard<std::recursive_mutex> lock(lib.lock);
    auto& binds = lib.binds;
    for (auto it = binds.begin(); it != binds.end();) {
      if ((*it)->binder == binder) {
        DestroyBind(*it);
        it = binds.erase(it);
        BindsChanged();
      } else {
        ++it;
      }
    }
  }
  delete binder;
}

namespace {

CriFsBindId AddBind(CriFsBinder* binder, const char* path, BindKind kind) {
  Library& lib = Lib();
  std::lock_guard<std::recursive_mutex> lock(lib.lock);
  if (!lib.initialized || binder == nullptr || path == nullptr) return 0;
  if (static_cast<int32_t>(lib.binds.size()) >= lib.config.max_binds) {
    CriErrorReport("E2008070901:Too many binds.");
    return 0;
  }
  Bind* bind = new Bind();
  if (bind == nullptr) return 0;
  bind->id = lib.next_id++;
  if (lib.next_id == 0) lib.next_id = 1;
  bind->kind = kind;
  bind->binder = binder;
  bind->path = path;
  bind->file_size = LooseFileSize(path);
  if (kind == BindKind::kCpk) {
    if (bind->file_size >= 0) bind->file = platform::OpenFile(path);
    bind->reader = new CpkFileReader(bind->file.get());
    bind->mount = new CpkMount();
    if (bind->reader == nullptr || bind->mount == nullptr) {
      DestroyBind(bind);
      return 0;
    }
    bind->mount->SetReadUnit(2048);
    if (bind->file == nullptr || bind->mount->Start(bind->reader, 0, bind->path.c_str()) == 0) {
      // Kept as a failed bind: its status says error until it is unbound.
      bind->mount->Unmount();
      delete bind->mount;
      bind->mount = nullptr;
    }
  }
  lib.binds.push_back(bind);
  BindsChanged();
  return bind->id;
}

}  // namespace

CriFsBindId CriFsBinderBindCpk(CriFsBinder* binder, const char* path) {
  return AddBind(binder, path, BindKind::kCpk);
}

CriFsBindId CriFsBinderBindFile(CriFsBinder* binder, const char* path) {
  return AddBind(binder, path, BindKind::kFile);
}

bool CriFsBinderUnbind(CriFsBindId id) {
  Library& lib = Lib();
  std::lock_guard<std::recursive_mutex> lock(lib.lock);
  for (auto it = lib.binds.begin(); it != lib.binds.end(); ++it) {
    if ((*it)->id != id) continue;
    DestroyBind(*it);
    lib.binds.erase(it);
    BindsChanged();
    return true;
  }
  return false;
}

int64_t CriFsBinderGetWorkSizeBindCpk(const char* path) {
  std::unique_ptr<platform::File> file = path != nullptr ? platform::OpenFile(path) : nullptr;
  if (file == nullptr) return -1;
  CpkFileReader reader(file.get());
  CpkMount mount;
  mount.SetHeaderOnly(true);
  int64_t result = -1;
  if (mount.Start(&reader, 0, path) != 0) {
    // Reads complete at once here, so no sleeping between the steps.
    while (mount.Step() != 0) {
    }
    if (mount.GetState() == kCpkStateMounted) {
      const CpkHeader& header = mount.GetAnalyzer().GetHeader();
      result = CpkMount::GetWorkSize(header.toc_size, header.itoc_size, header.gtoc_size, 32, 2048);
    }
  }
  mount.Unmount();
  return result;
}

bool CriFsBinderEnableTocCrcCheck(CriFsBindId id) {
  std::lock_guard<std::recursive_mutex> lock(Lib().lock);
  Bind* bind = FindBind(id);
  if (bind == nullptr || bind->mount == nullptr || bind->mount->EnableTocCrcCheck(1) == 0) {
    CriErrorReport("E2009080503:This function must be called for before the first criFsBinder_GetStatus.");
    return false;
  }
  return true;
}

bool CriFsBinderSetPriority(CriFsBindId id, int32_t priority) {
  std::lock_guard<std::recursive_mutex> lock(Lib().lock);
  Bind* bind = FindBind(id);
  if (bind == nullptr) return false;
  if (bind->priority != priority) BindsChanged();
  bind->priority = priority;
  return true;
}

CriFsBinderStatus CriFsBinderGetStatus(CriFsBindId id) {
  std::lock_guard<std::recursive_mutex> lock(Lib().lock);
  Bind* bind = FindBind(id);
  if (bind == nullptr) return kCriFsBinderStatusInvalid;
  if (bind->kind == BindKind::kCpk && bind->mount == nullptr) return kCriFsBinderStatusError;
  return StepBind(bind);
}

int32_t CriFsBinderGetCpkFileCount(CriFsBindId id) {
  std::lock_guard<std::recursive_mutex> lock(Lib().lock);
  Bind* bind = FindBind(id);
  if (bind == nullptr || bind->mount == nullptr || bind->mount->GetState() != kCpkStateMounted) return -1;
  const CpkAnalyzer& analyzer = bind->mount->GetAnalyzer();
  return static_cast<int32_t>(analyzer.GetTocInfo().table != nullptr ? analyzer.GetTocInfo().files
                                                                     : analyzer.GetEntryCount());
}

int64_t CriFsBinderGetBoundFileSize(CriFsBindId id) {
  std::lock_guard<std::recursive_mutex> lock(Lib().lock);
  Bind* bind = FindBind(id);
  return bind != nullptr ? bind->file_size : -1;
}

bool CriFsBinderFind(CriFsBinder* binder, const char* path, CriFsBinderFileInfo* info) {
  if (info != nullptr) *info = CriFsBinderFileInfo{};
  if (binder == nullptr || path == nullptr || info == nullptr) return false;
  std::lock_guard<std::recursive_mutex> lock(Lib().lock);
  for (Bind* bind : SearchOrder(binder)) {
    if (bind->kind == BindKind::kFile) {
      if (bind->path != path) continue;
      info->bind_id = bind->id;
      info->bound_path = bind->path.c_str();
      info->read_size = info->extract_size = bind->file_size;
      return true;
    }
    if (bind->mount == nullptr || StepBind(bind) != kCriFsBinderStatusComplete) continue;
    const CpkAnalyzer& analyzer = bind->mount->GetAnalyzer();
    CpkFileInfo entry;
    uint32_t row = 0;
    const int32_t found =
        ParseRowPath(path, &row) ? analyzer.GetByTocIndex(row, &entry) : analyzer.FindByPath(path, &entry);
    if (found == 0) continue;
    info->bind_id = bind->id;
    info->bound_path = bind->path.c_str();
    info->offset = static_cast<int64_t>(entry.position);
    info->read_size = entry.stored_size;
    info->extract_size = entry.extracted_size;
    info->compressed = entry.extracted_size != entry.stored_size;
    info->codec = analyzer.GetCodec();
    return true;
  }
  return false;
}

int64_t CriFsBinderGetFileSize(CriFsBinder* binder, const char* path) {
  if (path == nullptr) return -1;
  if (binder == nullptr) return LooseFileSize(path);
  CriFsBinderFileInfo info;
  if (!CriFsBinderFind(binder, path, &info)) return -1;
  return info.extract_size;
}

int32_t CriFsGetBindCount() {
  std::lock_guard<std::recursive_mutex> lock(Lib().lock);
  return static_cast<int32_t>(Lib().binds.size());
}

// --- loaders ---

CriFsLoader* CriFsLoaderCreate() {
  if (!Lib().initialized) {
    CriErrorReportCode("E2008071622", kCriErrorLibraryNotInitialized);
    return nullptr;
  }
  return new CriFsLoader();
}

void CriFsLoader::Release() {
  file.reset();
  file_path.clear();
  if (expanded != nullptr) Heap().Release(expanded);
  expanded = nullptr;
  expanded_size = 0;
  expanded_path.clear();
  expanded_offset = -1;
}

void CriFsLoaderDestroy(CriFsLoader* loader) {
  if (loader != nullptr) loader->Release();
  delete loader;
}

void CriFsLoaderSetReadUnitSize(CriFsLoader* loader, int64_t unit) {
  if (loader != nullptr && unit > 0) loader->read_unit = unit;
}

int64_t CriFsLoaderGetReadUnitSize(const CriFsLoader* loader) { return loader != nullptr ? loader->read_unit : 0; }

namespace {

// Reads `size` bytes at `position` of `path` through the loader's open file;
// the bytes delivered (fewer at the file's end), or -1.
int64_t ReadRange(CriFsLoader* loader, const char* path, int64_t position, int64_t size, void* buffer) {
  if (loader->file == nullptr || loader->file_path != path) {
    loader->file = platform::OpenFile(path);
    loader->file_path = loader->file != nullptr ? path : "";
    if (loader->file == nullptr) return -1;
  }
  return platform::ReadFileAt(*loader->file, static_cast<uint64_t>(position), buffer, static_cast<uint64_t>(size));
}

// A compressed entry: the whole image is read and expanded once, then each
// load copies its range. The image gets a block of its own: expanded over
// itself, an image whose data starts with bytes that do not compress would be
// overwritten before it is read.
int64_t LoadCompressed(CriFsLoader* loader, const CriFsBinderFileInfo& info, int64_t offset, int64_t size,
                       void* buffer) {
  const int64_t image_size = info.read_size;
  const int64_t extract_size = info.extract_size;
  if (loader->expanded == nullptr || loader->expanded_path != info.bound_path ||
      loader->expanded_offset != info.offset || loader->expanded_size != extract_size) {
    loader->Release();
    uint8_t* block = Heap().Allocate(static_cast<uint64_t>(image_size));
    uint8_t* output = Heap().Allocate(static_cast<uint64_t>(extract_size));
    bool expanded = false;
    if (block != nullptr && output != nullptr &&
        ReadRange(loader, info.bound_path, info.offset, image_size, block) == image_size) {
      std::lock_guard<std::recursive_mutex> lock(Lib().lock);
      expanded = CriFsDecodeCompressed(Lib().device, info.codec, block, image_size, output, extract_size) ==
                 extract_size;
    }
    if (block != nullptr) Heap().Release(block);
    if (!expanded) {
      if (output != nullptr) Heap().Release(output);
      return -1;
    }
    loader->expanded = output;
    loader->expanded_size = extract_size;
    loader->expanded_path = info.bound_path;
    loader->expanded_offset = info.offset;
  }
  std::memcpy(buffer, loader->expanded + offset, static_cast<size_t>(size));
  return size;
}

// Finds `path` through `binder` for a load into the loader's last lookup; the
// one before is used again while the binds stay as they were. The bound file's
// name is copied under the library's lock.
bool FindForLoad(CriFsLoader* loader, CriFsBinder* binder, const char* path) {
  Library& lib = Lib();
  const uint64_t generation = lib.generation.load(std::memory_order_acquire);
  if (loader->lookup_valid && loader->lookup_generation == generation && loader->lookup_binder == binder &&
      loader->lookup_path == path)
    return true;
  loader->lookup_valid = false;
  std::lock_guard<std::recursive_mutex> lock(lib.lock);
  // Taken under the lock, before the lookup: a change during it makes the next
  // load look again.
  const uint64_t seen = lib.generation.load(std::memory_order_acquire);
  CriFsBinderFileInfo info;
  if (!CriFsBinderFind(binder, path, &info)) return false;
  loader->lookup_bound_path = info.bound_path;
  info.bound_path = nullptr;
  loader->lookup_info = info;
  loader->lookup_binder = binder;
  loader->lookup_path = path;
  // The lookup's own mount steps may have moved the generation on: it is kept
  // only when nothing moved, so that the next load looks again otherwise.
  loader->lookup_generation = seen;
  loader->lookup_valid = lib.generation.load(std::memory_order_acquire) == seen;
  return true;
}

// Ends a load in error, keeping why (`format` with up to two numbers).
void LoadFailed(CriFsLoader* loader, const char* format, long long a = 0, long long b = 0) {
  std::snprintf(loader->error, sizeof(loader->error), format, a, b);
  loader->status = kCriFsLoaderStatusError;
}

}  // namespace

bool CriFsLoaderLoad(CriFsLoader* loader, CriFsBinder* binder, const char* path, int64_t offset, int64_t size,
                     void* buffer, int64_t buffer_size) {
  if (loader == nullptr || path == nullptr || offset < 0 || size < 0 || buffer_size < 0 ||
      (buffer == nullptr && size > 0))
    return false;
  if (loader->status == kCriFsLoaderStatusLoading) return false;
  loader->loaded = 0;
  loader->error[0] = '\0';
  CriFsBinderFileInfo info;
  if (FindForLoad(loader, binder, path)) {
    info = loader->lookup_info;
    info.bound_path = loader->lookup_bound_path.c_str();
  } else {
    const int64_t file_size = LooseFileSize(path);
    if (file_size < 0) {
      LoadFailed(loader, "no bind holds it and it is not on the disk");
      return true;
    }
    info.bound_path = path;
    info.read_size = info.extract_size = file_size;
  }
  if (info.extract_size < 0) {
    LoadFailed(loader, "its size is unknown");
    return true;
  }
  // Loads stop at the file's end and at the buffer's end.
  const int64_t available = std::max<int64_t>(0, info.extract_size - offset);
  const int64_t count = std::min({size, available, buffer_size});
  int64_t delivered = 0;
  if (count > 0) {
    delivered = info.compressed ? LoadCompressed(loader, info, offset, count, buffer)
                                : ReadRange(loader, info.bound_path, info.offset + offset, count, buffer);
  }
  // The count already stops at the file's end: fewer bytes mean the file shrank
  // under the bind or the disk failed.
  if (delivered != count) {
    if (delivered < 0 && info.compressed) {
      LoadFailed(loader, "its compressed entry of %lld bytes could not be read or expanded", info.read_size);
    } else if (delivered < 0) {
      LoadFailed(loader, "a read of %lld bytes at %lld failed", count, info.offset + offset);
    } else {
      LoadFailed(loader, "a read gave %lld of %lld bytes", delivered, count);
    }
    return true;
  }
  loader->loaded = delivered;
  loader->status = kCriFsLoaderStatusComplete;
  return true;
}

bool CriFsLoaderStop(CriFsLoader* loader) {
  if (loader == nullptr) return false;
  loader->Release();
  loader->status = kCriFsLoaderStatusStop;
  return true;
}

const char* CriFsLoaderGetError(const CriFsLoader* loader) {
  return loader != nullptr ? loader->error : "";
}

CriFsLoaderStatus CriFsLoaderGetStatus(const CriFsLoader* loader) {
  return loader != nullptr ? loader->status : kCriFsLoaderStatusError;
}

int64_t CriFsLoaderGetLoadedSize(const CriFsLoader* loader) { return loader != nullptr ? loader->loaded : 0; }
