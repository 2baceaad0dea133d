#pragma once
// The one place game code asks for packages by name. Requests are kept as
// compact records in a fixed request area; once a frame, on the window thread,
// Update advances each one: the file server reads the package, its index is
// built with the copy jobs, the resource jobs run, and the package is loaded.
// A released package is taken apart on the third frame step after its release;
// a new request in between revives it.
//
// A release from another thread (the logic thread) does not start its steps at
// once: the window thread may go on drawing with the package (a flash slot
// showing one of its textures) until it has run the commands that thread
// posted before the release, which may be frames later. The release posts a
// marker through the window-command poster behind those commands, and its
// steps start in the window frame that runs it. For the game the package is
// given back at once (IsRequested is false).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class KtFile;
class PackageIndex;

// What a package holds, for memory accounting (the second argument of Request).
enum MemoryCategory : int32_t {
  kMemoryResident = 0,
  kMemoryModelBg = 1,
  kMemoryModelChara = 2,
  kMemoryModelEtc = 3,
  kMemoryModelUnknown = 4,
  kMemoryScreenAdv = 5,
  kMemoryScreenSaiban = 6,
  kMemoryScreenSaibanFont = 7,
  kMemoryScreenSubMode = 8,
  kMemoryScreenMenu = 9,
  kMemoryScreenEtc = 10,
  kMemoryScreenUnknown = 11,
  kMemoryScript = 12,
  kMemoryMiniGame = 13,
  kMemoryUnknown = 14,
  kMemoryCategoryCount = 15,
};

// Counters of memory use per category and memory kind ("Main", "Kernel",
// "IORAM", "VRAM", "Unique"); each cell has five counters, the fifth the
// current use, the third and fourth two limits it is tested against.
class MemoryUsageTable {
 public:
  static constexpr int32_t kKindCount = 5;
  static constexpr int32_t kCounterCount = 5;

  static MemoryUsageTable* GetInstance();
  static const char* GetCategoryName(int32_t category);  // null outside 0-14
  static const char* GetKindName(int32_t kind);          // null outside 0-4

  int32_t Get(int32_t category, int32_t kind, int32_t counter) const;  // 0 outside the table
  void Set(int32_t category, int32_t kind, int32_t counter, int32_t value);
  // The current use is not 0 and above the fourth (or the third) counter of the cell.
  bool IsAboveFourth(int32_t category, int32_t kind) const;
  bool IsAboveThird(int32_t category, int32_t kind) const;
  void Clear();

 private:
  static bool _InTable(int32_t category, int32_t kind, int32_t counter);
  int32_t counters_[kMemoryCategoryCount][kKindCount][kCounterCount] = {};
};
static_assert(sizeof(MemoryUsageTable) == 1500);

class PackageManager {
 public:
  // Record states; 7 is a package that can never load (missing file, malformed
  // image, an entry that failed): it stays until released.
  enum State : uint32_t {
    kRequested = 0,
    kReading = 1,
    kCopying = 2,
    kResources = 3,
    kLoaded = 4,
    kReleased1 = 5,
    kReleased2 = 6,
    kFailed = 7,
  };
  static constexpr size_t kRequestAreaSize = 16384;
  static constexpr size_t kRecordHeaderSize = 40;
  static constexpr size_t kMemoryNameSize = 19;  // "0x", 16 digits, terminator

  static PackageManager* GetInstance();

  // False (and a log line) when the name is empty or its record does not fit
  // in the request area.
  bool Request(const char* name, int32_t category);
  bool IsRequested(const char* name);
  bool IsLoaded(const char* name);
  bool IsFailed(const char* name);
  PackageIndex* Find(const char* name);
  // Any thread; see above for a release made off the window thread.
  void Release(const char* name);
  // The frame step (window thread, once per frame). The thread that calls it
  // is taken as the window thread.
  void Update();

  // Images in memory may be requested by MakeMemoryPackageName's name only
  // while the program has them registered here (size in bytes). The image's
  // pointer fields are rewritten when its index is built.
  void RegisterMemoryImage(void* image, size_t size);
  void UnregisterMemoryImage(const void* image);

  // With `finish` set, a package's copy and resource jobs are waited for in
  // the frame step that started them, rather than looked at once a frame: a
  // package then takes the same frames however busy the machine is (runs
  // that must decide the same at the same frame on any machine). Its file's
  // read, and a separate file's, still take their real time. Set before the
  // window thread's first frame.
  void SetFinishJobsInStep(bool finish) { finish_jobs_.store(finish, std::memory_order_relaxed); }

  // Taken by every resource job around the construction of its resource file.
  std::mutex& GetResourceLock() { return resource_lock_; }

  // For tests and debug displays.
  int32_t GetRecordCount();
  size_t GetUsedBytes();
  int32_t GetState(const char* name);  // -1 when no record exists
  // The name of the i-th record in request order (valid until the next change), or null.
  const char* GetRecordName(int32_t i);

  PackageManager(const PackageManager&) = delete;
  PackageManager& operator=(const PackageManager&) = delete;

 private:
  struct Record;
  PackageManager();
  Record* _Find(const char* name);
  // True when the record stays.
  bool _Step(Record* record, bool* queued);
  void _TakeApart(Record* record);
  bool _BuildFromMemory(Record* record);
  bool _OnWindowThread() const;
  // The window thread ran the release's marker (or it could not be posted):
  // the release with that ticket starts its steps.
  void _StartRelease(uint32_t ticket);
  static void _RunReleaseMarker(void* payload);

  std::mutex request_lock_;
  std::mutex resource_lock_;
  uint8_t* area_ = nullptr;
  uint8_t* end_ = nullptr;
  struct MemoryImage {
    void* image;
    size_t size;
  };
  std::vector<MemoryImage> memory_images_;
  uint32_t last_ticket_ = 0;  // the last release marker's ticket (under request_lock_)
  std::atomic<std::thread::id> window_thread_{};
  std::atomic<bool> finish_jobs_{false};
};

// The lock every maker of a resource from a relocating block takes: the
// package manager's resource lock, or one process-wide fallback when no
// package manager could be made.
std::mutex& KtResourceBuildLock();

// Writes "0x" and the 16 lower-case hex digits of the image's address.
void MakeMemoryPackageName(char (&out)[PackageManager::kMemoryNameSize], const void* image);
