#include "save/save_data_job.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "kernel/log.h"
#include "platform/clock.h"
#include "platform/storefront.h"
#include "platform/thread.h"

struct SaveDataJob::_Wait {
  std::mutex lock;
  std::condition_variable answered_cv;
  bool answered = false;
  bool abandoned = false;  // the worker gave up: a late result must not touch the buffer
  int32_t code = 0;
  void* buffer = nullptr;
  int32_t size = 0;
  int32_t read_size = 0;
};

namespace {

std::atomic<int32_t> g_changes_in_flight{0};
// Every job between its push and the end of its call (reads and the title's
// look for saves too): the storefront must outlive them all.
std::atomic<int32_t> g_jobs_in_flight{0};

int32_t WriteCode(platform::StorefrontResult result) {
  switch (result) {
    case platform::StorefrontResult::kOk: return SaveDataJob::kOk;
    case platform::StorefrontResult::kFileNotFound: return SaveDataJob::kNotFound;
    case platform::StorefrontResult::kNoSpace: return SaveDataJob::kStorageFull;
    default: return SaveDataJob::kWriteFailed;
  }
}

int32_t ReadCode(platform::StorefrontResult result) {
  switch (result) {
    case platform::StorefrontResult::kFileNotFound: return SaveDataJob::kNotFound;
    case platform::StorefrontResult::kNoSpace: return SaveDataJob::kStorageFull;
    default: return SaveDataJob::kReadFailed;
  }
}

}  // namespace

SaveDataJob::SaveDataJob(platform::StorefrontRemoteStorage* storage)
    : KtJob("Savedata job", kKtJobKindImmediate, kKtJobClassLow, 0), storage_(storage) {}

SaveDataJob::~SaveDataJob() { Wait(1); }

int32_t SaveDataJob::GetChangesInFlight() { return g_changes_in_flight.load(); }

int32_t SaveDataJob::GetJobsInFlight() { return g_jobs_in_flight.load(); }

void SaveDataJob::Push(int32_t mode, const char* name, void* buffer, int32_t size) {
  name_ = name != nullptr ? name : "";
  buffer_ = buffer;
  size_ = size;
  mode_ = mode;
  result_ = kOk;
  read_size_ = 0;
  if (mode == kModeWrite || mode == kModeDelete) g_changes_in_flight.fetch_add(1);
  g_jobs_in_flight.fetch_add(1);
  KtJobPush(this, 0, 0);
}

void SaveDataJob::StartWrite(const char* name, const void* buffer, int32_t size) {
  Push(kModeWrite, name, const_cast<void*>(buffer), size);
}
void SaveDataJob::StartRead(const char* name, void* buffer, int32_t size) { Push(kModeRead, name, buffer, size); }
void SaveDataJob::StartDelete(const char* name) { Push(kModeDelete, name, nullptr, 0); }
void SaveDataJob::StartExists(const char* name) { Push(kModeExists, name, nullptr, 0); }

int32_t SaveDataJob::Await(const std::shared_ptr<_Wait>& wait, int32_t timeout_code) {
  std::unique_lock<std::mutex> hold(wait->lock);
  const bool answered = wait->answered_cv.wait_for(hold, std::chrono::milliseconds(timeout_ms_),
                                                    [&] { return wait->answered; });
  if (answered) {
    read_size_ = wait->read_size;
    return wait->code;
  }
  // The call result never came: the pump is not running, or the storefront lost it.
  wait->abandoned = true;
  KtLog(KtLogLevel::kWarning, "save job: no answer from the storefront for \"%s\" after %u ms; given up",
        name_.c_str(), timeout_ms_);
  return timeout_code;
}

void SaveDataJob::Execute() {
  const int32_t mode = mode_;
  platform::StorefrontRemoteStorage* storage = storage_;
  int32_t result = kOk;
  if (mode >= kModeWrite && mode <= kModeExists && storage == nullptr) {
    result = kNoStorage;
  } else if (mode == kModeWrite) {
    auto wait = std::make_shared<_Wait>();
    const platform::StorefrontCall call = storage->FileWriteAsync(
        name_.c_str(), buffer_, static_cast<uint32_t>(size_ < 0 ? 0 : size_),
        [wait](const platform::StorefrontFileWriteResult& written) {
          std::lock_guard<std::mutex> hold(wait->lock);
          if (wait->abandoned) return;
          wait->code = WriteCode(written.result);
          wait->answered = true;
          wait->answered_cv.notify_all();
        });
    result = call == 0 ? kWriteFailed : Await(wait, kWriteFailed);
  } else if (mode == kModeRead) {
    auto wait = std::make_shared<_Wait>();
    wait->buffer = buffer_;
    wait->size = size_;
    const platform::StorefrontCall call = storage->FileReadAsync(
        name_.c_str(), 0, static_cast<uint32_t>(size_ < 0 ? 0 : size_),
        [wait](const platform::StorefrontFileReadResult& read) {
          std::lock_guard<std::mutex> hold(wait->lock);
          if (wait->abandoned) return;  // the buffer may be gone
          if (read.result != platform::StorefrontResult::kOk) {
            wait->code = ReadCode(read.result);
          } else if (wait->buffer == nullptr || read.data.size() > static_cast<size_t>(wait->size)) {
            wait->code = kReadIncomplete;
          } else {
            if (!read.data.empty()) std::memcpy(wait->buffer, read.data.data(), read.data.size());
            wait->read_size = static_cast<int32_t>(read.data.size());
            wait->code = kOk;
          }
          wait->answered = true;
          wait->answered_cv.notify_all();
        });
    result = call == 0 ? kNotFound : Await(wait, kReadFailed);
  } else if (mode == kModeDelete) {
    result = storage->FileDelete(name_.c_str()) ? kOk : kDeleteFailed;
  } else if (mode == kModeExists) {
    result = storage->FileExists(name_.c_str()) ? kOk : kNotFound;
  }
  result_ = result;
  if (mode == kModeWrite || mode == kModeDelete) g_changes_in_flight.fetch_sub(1);
  g_jobs_in_flight.fetch_sub(1);
}

bool WaitForPendingSave(uint32_t timeout_ms) {
  const uint64_t deadline = platform::SystemMicroseconds() + uint64_t(timeout_ms) * 1000u;
  while (g_jobs_in_flight.load() > 0) {
    if (platform::SystemMicroseconds() >= deadline) {
      KtLog(KtLogLevel::kWarning, SaveDataJob::GetChangesInFlight() > 0 ? "save: quitting with a save still in flight"
                                                                         : "save: quitting with a save file still being read");
      return false;
    }
    platform::RunStorefrontCallbacks();
    platform::SleepMilliseconds(1);
  }
  return true;
}
