#pragma once
// The save slots in the storefront's remote storage: one file operation at a
// time (scan the headers of a range of slots, write, read or delete a slot) as
// a small state machine that its owner, the save/load screen, steps once per
// logic frame, and the 30 headers the last scan found. The storefront calls
// themselves run in the SaveDataJob on a job worker; the manager hands it only
// its own file buffer, so the live image is never shared with the worker.
//
// A read is checked before anything reaches the destination: a file of the
// wrong size, or an image the load checks refuse, ends the read with
// SaveDataJob::kDamaged (result word 11), a log line and GetRefusal() saying
// why; the destination and the file stay untouched. A failed write leaves the
// slot's cached header as it was.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "save/save_data_job.h"
#include "save/save_slot_header.h"

namespace platform {
class StorefrontRemoteStorage;
}

// The load checks of a whole save file (`size` bytes; the reader asks for one
// more than a save so that a longer file shows): exactly kSaveFileSize bytes,
// then the image's checks and the slot header's against it. What a read of a
// slot and "q7tool save check" run.
bool CheckSaveFile(const uint8_t* bytes, size_t size, std::string* reason);

class SaveSlotManager {
 public:
  enum Operation : int32_t { kIdle = 0, kScan = 1, kWrite = 2, kRead = 3, kDelete = 4 };
  enum ResultWord : int32_t { kNeverStarted = 0, kRunning = 1, kSucceeded = 2 };  // 3-11: job code + 2

  struct SlotRecord {
    int32_t slot = -1;  // -1: a free record
    int32_t has_data = 0;
    SaveSlotHeader header{};
  };

  // `storage` null: every operation fails with SaveDataJob::kNoStorage.
  explicit SaveSlotManager(platform::StorefrontRemoteStorage* storage);
  // Over the running storefront's remote storage (StorefrontContext).
  SaveSlotManager();
  // Waits for a request in flight (at most the job's time-out).
  ~SaveSlotManager();
  SaveSlotManager(const SaveSlotManager&) = delete;
  SaveSlotManager& operator=(const SaveSlotManager&) = delete;

  // Each Start is ignored when refused (see the conditions in the .cpp).
  void StartScan(int32_t first, int32_t last, int32_t demo);
  // Stamps the header's date at once and keeps a copy of it; the data is copied
  // into the file buffer at the next Step and must stay valid until then.
  void StartWrite(int32_t slot, const void* data, int32_t size, SaveSlotHeader* header, int32_t demo);
  void StartRead(int32_t slot, void* destination, int32_t size, int32_t demo);
  // A read that only runs the load checks: the result word says whether the
  // slot could be loaded (kDamaged with GetRefusal() when not); nothing is copied.
  void StartCheck(int32_t slot, int32_t demo);
  void StartDelete(int32_t slot, int32_t demo);
  // One step of the running operation; nothing while idle.
  void Step();

  int32_t GetResult() const { return result_; }
  bool IsBusy() const { return operation_ != kIdle; }
  int32_t GetOperation() const { return operation_; }
  // The cached header of the record with that slot number; null when none.
  const SaveSlotHeader* GetHeader(int32_t slot) const;
  int32_t HasData(int32_t slot) const;
  const SlotRecord& GetRecord(int32_t index) const { return records_[index]; }
  // Why the last read was refused ("" when it was not).
  const std::string& GetRefusal() const { return refusal_; }

  SaveDataJob& GetJob() { return *job_; }

 private:
  bool Accept(int32_t operation, int32_t step);
  void Finish(int32_t code);
  void CacheHeader(int32_t slot, const SaveSlotHeader& header);
  bool JobRunning() const;

  SlotRecord records_[kSaveSlotCount];
  int32_t operation_ = kIdle;
  int32_t step_ = 0;
  int32_t result_ = kNeverStarted;
  int32_t first_ = 0;
  int32_t last_ = 0;
  int32_t current_ = 0;
  int32_t index_ = 0;
  std::unique_ptr<SaveDataJob> job_;
  void* data_ = nullptr;  // write: the image; read: the destination
  int32_t size_ = 0;
  SaveSlotHeader write_header_{};
  int32_t demo_ = 0;
  int32_t slot_ = -1;
  std::vector<uint8_t> file_buffer_;
  std::string refusal_;
};
