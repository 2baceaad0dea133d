#pragma once
// Capsules that load a file through the file server and hand its bytes to a
// hook once it is in memory; subclasses turn the bytes into resource capsules.
// A pack capsule loads a pack and its companion parts (one part capsule each).
#include <cstdint>

#include "resource/gx_resource_repository.h"

namespace GX {

class GxAllocator;
class GxFile;
class NPack;
class NPackFileCap;

constexpr int32_t kFileCapPathSize = 128;

class FileCap : public ResCap {
  GX_RUNTIME_CLASS_DECLARE(FileCap);

 public:
  enum : int32_t { kIdle = 0, kLoading = 1, kLoaded = 2, kState3 = 3, kClosed = 4 };
  enum : uint8_t { kFlagEarlyDone = 0x1, kFlagScz = 0x2 };

  // Named by the path (at most 127 characters kept); the resource path copied, parsed, or empty.
  FileCap(const uint32_t* resource_path, const char* path, GxAllocator* allocator);
  FileCap(const char* resource_path_text, const char* path, GxAllocator* allocator);
  FileCap(const char* path, GxAllocator* allocator);
  ~FileCap() override;

  void OnLastRelease() override;
  GxRuntimeClass* GetRuntimeClass() const override;
  virtual void OnLoaded(void* data, int32_t size);
  virtual void OnLoadedEarly(void* data, int32_t size);
  virtual void OnClose();
  virtual void OnDestroy();
  // 1 when the capsule is done with its queue: loaded, state 3, closed, or its file
  // ended without loading (missing or unreadable).
  virtual int32_t Update();
  virtual int32_t IsIdle() const { return state_ == kIdle; }
  virtual int32_t IsLoading() const { return state_ == kLoading; }
  virtual int32_t IsLoaded() const { return state_ == kLoaded; }
  virtual int32_t IsState3() const { return state_ == kState3; }
  virtual int32_t IsClosed() const { return state_ == kClosed; }
  virtual void StartLoad();

  void Close();
  // Steps the file server and the owning manager until the capsule is loaded or its load failed.
  void WaitUntilLoaded();
  void Cancel();
  void DeliverEarly();
  // Loading, but the file ended missing, cancelled or unreadable: it will never load.
  virtual bool HasFailed() const;

  const char* GetPath() const { return path_; }
  const uint32_t* GetResourcePath() const { return resource_path_; }
  GxAllocator* GetAllocator() const { return allocator_; }
  GxFile* GetFile() const { return file_; }
  int32_t GetState() const { return state_; }
  uint8_t GetFlags() const { return flags_; }
  // Back to idle, for a closed capsule queued again.
  void ResetToIdle() {
    flags_ &= uint8_t(~kFlagEarlyDone);
    state_ = kIdle;
  }

 protected:
  void SetSczFlag(bool on) { flags_ = on ? uint8_t(flags_ | kFlagScz) : uint8_t(flags_ & ~kFlagScz); }

 private:
  void _InitPath(const char* path);

  GxAllocator* allocator_;
  char path_[kFileCapPathSize] = {};
  uint32_t resource_path_[kResourcePathWords] = {};
  GxFile* file_ = nullptr;
  int32_t state_ = kIdle;
  uint8_t flags_ = 0;
};

// FileExists of the path, with ".scz" appended when `scz` is set.
bool SczFileExists(const char* path, int32_t scz);
// The path with ".scz" appended, cut to the buffer.
void MakeSczPath(char* buffer, int32_t length, const char* path);

// Walks the files of a loaded container; the selecting operations return 1, or 0 with nothing selected.
class ResFileFinder {
 public:
  virtual ~ResFileFinder() = default;
  virtual int32_t IsValid() const = 0;
  virtual int32_t First() = 0;
  virtual int32_t Next() = 0;
  virtual int32_t Select(int32_t n) = 0;
  virtual int32_t FindById(int32_t id) = 0;
  virtual int32_t FindByName(const char* name) = 0;
  virtual int32_t GetCount() const = 0;
  virtual int32_t GetId() const = 0;
  virtual int32_t GetIndex() const = 0;
  virtual const char* GetName() const = 0;
  virtual const void* GetData() const = 0;
  virtual int32_t GetSize() const = 0;
};

class NPackFileFinder : public ResFileFinder {
 public:
  explicit NPackFileFinder(const NPack* pack) : pack_(pack) {}
  int32_t IsValid() const override { return current_ != -1; }
  int32_t First() override { return Select(0); }
  int32_t Next() override { return Select(current_ + 1); }
  int32_t Select(int32_t n) override;
  int32_t FindById(int32_t id) override;
  int32_t FindByName(const char* name) override;
  int32_t GetCount() const override;
  int32_t GetId() const override;
  int32_t GetIndex() const override { return current_; }
  const char* GetName() const override;
  const void* GetData() const override;
  int32_t GetSize() const override;

 private:
  int32_t _Selected(int32_t n);

  const NPack* pack_;
  int32_t current_ = -1;
};

// Capsules handed out by a resource step, each held with one reference.
class ResCapList {
 public:
  // Blocks come from `allocator`; null: the "Kernel" heap's allocator.
  explicit ResCapList(GxAllocator* allocator = nullptr);
  ~ResCapList();
  ResCapList(const ResCapList&) = delete;
  ResCapList& operator=(const ResCapList&) = delete;

  // Takes a reference; 0 when the list cannot grow (16 slots first, then twice as many).
  int32_t Add(ResCap* capsule);
  // Room for `capacity` capsules: nothing to do when the list has that many
  // slots already; otherwise a new block (alignment 8) from the allocator
  // takes over the references (each capsule's count ends as it was), the
  // slots past the count are cleared and the old block goes back. 0, with
  // the list unchanged, when the block cannot be had.
  int32_t Reserve(int32_t capacity);
  int32_t GetCount() const { return count_; }
  int32_t GetCapacity() const { return capacity_; }
  ResCap* Get(int32_t i) const { return i >= 0 && i < count_ ? items_[i] : nullptr; }
  GxAllocator* GetAllocator() const { return allocator_; }

 private:
  GxAllocator* allocator_;
  ResCap** items_ = nullptr;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
};

class NPackKindFileCap;

class NPackFileCap : public FileCap {
  GX_RUNTIME_CLASS_DECLARE(NPackFileCap);

 public:
  // Parts named "i" and "v" load with their own allocators (null: the pack's allocator).
  NPackFileCap(const char* resource_path_text, const char* path, GxAllocator* allocator,
               GxAllocator* allocator_i = nullptr, GxAllocator* allocator_v = nullptr);
  NPackFileCap(const char* path, GxAllocator* allocator);
  ~NPackFileCap() override;

  GxRuntimeClass* GetRuntimeClass() const override;
  void OnLoaded(void* data, int32_t size) override;
  void OnLoadedEarly(void* data, int32_t size) override;
  void OnClose() override;
  int32_t Update() override;
  int32_t IsLoading() const override;
  int32_t IsLoaded() const override;
  // Also when a part it waits for will never load.
  bool HasFailed() const override;
  // For subclasses: add the capsules made from the pack's files to `list`, and call
  // RequestMoreSteps to be called again on a later update.
  virtual void CreateResources(ResFileFinder* finder, ResCapList* list);

  void UseSczPath(int32_t flag) { SetSczFlag(flag != 0); }
  int32_t GetUseSczPath() const { return (GetFlags() & kFlagScz) != 0 ? 1 : 0; }
  void SetAllocators(GxAllocator* allocator_i, GxAllocator* allocator_v) {
    allocator_i_ = allocator_i;
    allocator_v_ = allocator_v;
  }

  NPack* GetPack() const { return pack_; }
  NPackKindFileCap* GetPartCapsule(int32_t n) const;
  uint8_t GetPendingParts() const { return pending_parts_; }
  int32_t IsResourcesDone() const { return resources_done_; }
  int32_t GetResourceCount() const { return resource_count_; }
  // Resource capsule i in creation order of the steps' blocks (newest block first), or null.
  ResCap* GetResource(int32_t i) const;

 protected:
  void RequestMoreSteps() { more_steps_ = 1; }

 private:
  friend class NPackKindFileCap;
  struct ResourceBlock {
    ResourceBlock* next;
    int32_t count;
    ResCap** capsules;
  };

  void _OnPartLoaded(int32_t n, void* data, int32_t size);
  void _ResourceStep();
  void _ReleaseAll();

  NPack* pack_ = nullptr;
  GxAllocator* allocator_i_ = nullptr;
  GxAllocator* allocator_v_ = nullptr;
  NPackKindFileCap* part_caps_[3] = {};
  uint8_t pending_parts_ = 0;
  uint8_t resources_done_ = 0;
  uint8_t more_steps_ = 0;
  uint8_t creating_ = 0;
  int32_t resource_count_ = 0;
  ResourceBlock* blocks_ = nullptr;
  NPackFileFinder* finder_ = nullptr;
};

// One companion part of a pack; hands its bytes to the pack capsule.
class NPackKindFileCap : public FileCap {
  GX_RUNTIME_CLASS_DECLARE(NPackKindFileCap);

 public:
  NPackKindFileCap(NPackFileCap* pack, int32_t part, const char* path, GxAllocator* allocator);
  GxRuntimeClass* GetRuntimeClass() const override;
  void OnLoaded(void* data, int32_t size) override;

  NPackFileCap* GetPackCapsule() const { return pack_; }
  int32_t GetPart() const { return part_; }

 private:
  friend class NPackFileCap;
  NPackFileCap* pack_;
  int32_t part_;
};

}  // namespace GX
