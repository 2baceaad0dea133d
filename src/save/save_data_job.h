#pragma once
// One storefront remote-storage call on a low-priority job worker. The worker
// blocks until the storefront's call result arrives through its callback pump
// (the window thread's end of frame), or until the time-out, after which the
// job gives up, reports failure and ignores a result that comes later. The
// SaveSlotManager is its only user: it starts a request, polls IsPending and
// then reads GetResult; it never starts a second request while one is pending.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "kernel/job.h"

namespace platform {
class StorefrontRemoteStorage;
}

class SaveDataJob : public KtJob {
 public:
  enum Mode : int32_t { kModeNone = 0, kModeWrite = 1, kModeRead = 2, kModeDelete = 3, kModeExists = 4 };
  // Result codes; the manager's result word is code + 2.
  enum Result : int32_t {
    kOk = 0,
    kNoStorage = 1,     // no remote-storage interface
    kNotFound = 2,      // no such file (or the read was not issued)
    kReadFailed = 3,    // any other read failure, a read that timed out among them
    kWriteFailed = 4,   // any other write failure, a write that timed out among them
    kDeleteFailed = 5,
    kStorageFull = 6,
    kReadIncomplete = 7,  // the read completion did not deliver the data
    kCancelled = 8,
    kDamaged = 9,       // set by the manager: the file read back is not a save it can load
  };
  static constexpr uint32_t kDefaultTimeoutMs = 20000;

  // `storage` null: no remote storage, every request ends with kNoStorage.
  explicit SaveDataJob(platform::StorefrontRemoteStorage* storage);
  // Waits for a request in flight (at most its time-out).
  ~SaveDataJob() override;

  // Store their arguments and the mode and push the job without waiting. The
  // buffer belongs to the job until IsPending is false.
  void StartWrite(const char* name, const void* buffer, int32_t size);
  void StartRead(const char* name, void* buffer, int32_t size);
  void StartDelete(const char* name);
  void StartExists(const char* name);

  void Execute() override;

  // Valid once IsPending() is false.
  int32_t GetResult() const { return result_; }
  // Bytes the last successful read delivered (fewer than asked at the end of the file).
  int32_t GetReadSize() const { return read_size_; }

  // How long the worker waits for a call result (tests shorten it).
  void SetTimeoutMs(uint32_t timeout_ms) { timeout_ms_ = timeout_ms; }

  // Writes and deletes pushed and not yet finished, over every job: what the
  // shut-down waits for.
  static int32_t GetChangesInFlight();
  // Every request pushed and not yet finished (reads and looks for a file too).
  static int32_t GetJobsInFlight();

  struct _Wait;  // what a call result shares with the waiting worker

 private:
  void Push(int32_t mode, const char* name, void* buffer, int32_t size);
  int32_t Await(const std::shared_ptr<_Wait>& wait, int32_t timeout_code);

  platform::StorefrontRemoteStorage* storage_;
  std::string name_;
  void* buffer_ = nullptr;
  int32_t size_ = 0;
  int32_t mode_ = kModeNone;
  int32_t result_ = kOk;
  int32_t read_size_ = 0;
  uint32_t timeout_ms_ = kDefaultTimeoutMs;
};

// Waits until no save-file job (a write or delete, and also a read or a look
// for a file) is in flight, or `timeout_ms` has passed, delivering storefront
// call results meanwhile (the shut-down calls it on the window thread, whose
// frames no longer pump them, before the storefront goes). True when none is left.
bool WaitForPendingSave(uint32_t timeout_ms);
