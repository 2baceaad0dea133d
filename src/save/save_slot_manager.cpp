#include "save/save_slot_manager.h"

#include <cstring>

#include "kernel/log.h"
#include "save/save_image_check.h"
#include "shell/storefront_context.h"

namespace {

// The refusal last written for each slot file (null outside the slots). Every
// save/load screen checks all the slots when it opens, so a damaged file is
// told once rather than at each look; another reason, or the file read or
// written well in between, tells it again. The managers run on the logic thread.
std::string* ToldRefusal(int32_t slot, int32_t demo) {
  static std::string told[2][kSaveSlotCount];
  return slot >= 0 && slot < kSaveSlotCount ? &told[demo != 0 ? 1 : 0][slot] : nullptr;
}

}  // namespace

bool CheckSaveFile(const uint8_t* bytes, size_t size, std::string* reason) {
  std::string why;
  if (bytes == nullptr && size > 0) {
    why = "no data";
  } else if (size > kSaveFileSize) {
    why = "the file is longer than " + std::to_string(kSaveFileSize) + " bytes";
  } else if (size < kSaveFileSize) {
    why = "the file is " + std::to_string(size) + " bytes, not " + std::to_string(kSaveFileSize);
  } else {
    // Copied out: the bytes need not be aligned for the fields.
    std::unique_ptr<SaveImage> image(new SaveImage);
    std::memcpy(image.get(), bytes + kSaveSlotHeaderSize, sizeof(SaveImage));
    SaveSlotHeader header;
    std::memcpy(&header, bytes, kSaveSlotHeaderSize);
    if (CheckSaveImage(*image, &why) && CheckSaveSlotHeader(header, *image, &why)) return true;
  }
  if (reason != nullptr) *reason = why;
  return false;
}

SaveSlotManager::SaveSlotManager(platform::StorefrontRemoteStorage* storage)
    : job_(std::make_unique<SaveDataJob>(storage)) {}

SaveSlotManager::SaveSlotManager() : SaveSlotManager(GetStorefrontContext().remote_storage) {}

SaveSlotManager::~SaveSlotManager() {
  // The job's own destructor waits for it; the buffer it uses must outlive that.
  job_.reset();
}

bool SaveSlotManager::JobRunning() const { return job_->IsPending() != 0; }

bool SaveSlotManager::Accept(int32_t operation, int32_t step) {
  operation_ = operation;
  step_ = step;
  result_ = kRunning;
  refusal_.clear();
  return true;
}

void SaveSlotManager::StartScan(int32_t first, int32_t last, int32_t demo) {
  if (IsBusy() || first < 0 || last < 0 || last < first || last - first >= kSaveSlotCount) return;
  for (SlotRecord& record : records_) record = SlotRecord();
  first_ = first;
  last_ = last;
  demo_ = demo;
  Accept(kScan, 0);
}

void SaveSlotManager::StartWrite(int32_t slot, const void* data, int32_t size, SaveSlotHeader* header,
                                 int32_t demo) {
  if (IsBusy() || slot < 0 || data == nullptr || size <= 0 || header == nullptr) return;
  header->StampDateTime();
  write_header_ = *header;
  slot_ = slot;
  data_ = const_cast<void*>(data);
  size_ = size;
  demo_ = demo;
  Accept(kWrite, 0);
}

void SaveSlotManager::StartRead(int32_t slot, void* destination, int32_t size, int32_t demo) {
  if (IsBusy() || slot < 0 || destination == nullptr || size <= 0) return;
  slot_ = slot;
  data_ = destination;
  size_ = size;
  demo_ = demo;
  Accept(kRead, 0);
}

void SaveSlotManager::StartCheck(int32_t slot, int32_t demo) {
  if (IsBusy() || slot < 0) return;
  slot_ = slot;
  data_ = nullptr;
  size_ = static_cast<int32_t>(sizeof(SaveImage));
  demo_ = demo;
  Accept(kRead, 0);
}

void SaveSlotManager::StartDelete(int32_t slot, int32_t demo) {
  if (IsBusy() || slot < 0) return;
  slot_ = slot;
  demo_ = demo;
  Accept(kDelete, 10);
}

void SaveSlotManager::Finish(int32_t code) {
  result_ = code + 2;
  operation_ = kIdle;
  step_ = 0;
}

void SaveSlotManager::CacheHeader(int32_t slot, const SaveSlotHeader& header) {
  SlotRecord* target = nullptr;
  for (SlotRecord& record : records_) {
    if (record.slot == slot) {
      target = &record;
      break;
    }
  }
  if (target == nullptr) {
    for (SlotRecord& record : records_) {
      if (record.has_data == 0) {
        target = &record;
        break;
      }
    }
  }
  if (target == nullptr) return;
  target->slot = slot;
  target->has_data = 1;
  target->header = header;
}

const SaveSlotHeader* SaveSlotManager::GetHeader(int32_t slot) const {
  for (const SlotRecord& record : records_) {
    if (record.slot == slot) return &record.header;
  }
  return nullptr;
}

int32_t SaveSlotManager::HasData(int32_t slot) const {
  for (const SlotRecord& record : records_) {
    if (record.slot == slot) return record.has_data;
  }
  return 0;
}

void SaveSlotManager::Step() {
  switch (step_) {
    // --- scan
    case 0:
      if (operation_ == kScan) {
        current_ = first_;
        index_ = 0;
        step_ = 1;
      } else if (operation_ == kWrite) {
        file_buffer_.clear();
        step_ = 6;
      } else if (operation_ == kRead) {
        file_buffer_.clear();
        step_ = 8;
      }
      return;
    case 1:
      records_[index_].slot = current_;
      records_[index_].has_data = 0;
      job_->StartExists(GetSaveFileName(current_, demo_));
      step_ = 2;
      return;
    case 2:
      if (JobRunning()) return;
      if (job_->GetResult() == SaveDataJob::kOk) {
        step_ = 3;
      } else if (job_->GetResult() == SaveDataJob::kNotFound) {
        step_ = 5;
      } else {
        Finish(job_->GetResult());
      }
      return;
    case 3:
      file_buffer_.assign(kSaveSlotHeaderSize, 0);
      job_->StartRead(GetSaveFileName(current_, demo_), file_buffer_.data(), static_cast<int32_t>(kSaveSlotHeaderSize));
      step_ = 4;
      return;
    case 4:
      if (JobRunning()) return;
      if (job_->GetResult() == SaveDataJob::kOk) {
        // A file too short for a header still holds a save, a damaged one:
        // what was read, zero-filled, and the load checks say what is wrong.
        std::memcpy(&records_[index_].header, file_buffer_.data(), kSaveSlotHeaderSize);
        records_[index_].has_data = 1;
        step_ = 5;
      } else if (job_->GetResult() == SaveDataJob::kNotFound) {
        step_ = 5;
      } else {
        Finish(job_->GetResult());
      }
      return;
    case 5:
      ++current_;
      ++index_;
      if (current_ > last_ || index_ == kSaveSlotCount) {
        file_buffer_.clear();
        Finish(SaveDataJob::kOk);
      } else {
        step_ = 1;
      }
      return;
    // --- write
    case 6:
      file_buffer_.assign(kSaveSlotHeaderSize + static_cast<size_t>(size_), 0);
      std::memcpy(file_buffer_.data(), &write_header_, kSaveSlotHeaderSize);
      std::memcpy(file_buffer_.data() + kSaveSlotHeaderSize, data_, static_cast<size_t>(size_));
      job_->StartWrite(GetSaveFileName(slot_, demo_), file_buffer_.data(), static_cast<int32_t>(file_buffer_.size()));
      step_ = 7;
      return;
    case 7: {
      if (JobRunning()) return;
      file_buffer_.clear();
      const int32_t code = job_->GetResult();
      // Only a write that succeeded may show its header: after a failure the file
      // holds the old save (the write is atomic), so the old cached header stays.
      if (code == SaveDataJob::kOk) {
        CacheHeader(slot_, write_header_);
        if (std::string* told = ToldRefusal(slot_, demo_)) told->clear();
      } else {
        KtLog(KtLogLevel::kWarning, "save: writing %s failed (code %d)", GetSaveFileName(slot_, demo_), code);
      }
      Finish(code);
      return;
    }
    // --- read
    case 8:
      // One byte more than a save, so that a longer file is seen.
      file_buffer_.assign(kSaveSlotHeaderSize + static_cast<size_t>(size_) + 1, 0);
      job_->StartRead(GetSaveFileName(slot_, demo_), file_buffer_.data(), static_cast<int32_t>(file_buffer_.size()));
      step_ = 9;
      return;
    case 9: {
      if (JobRunning()) return;
      int32_t code = job_->GetResult();
      if (code == SaveDataJob::kOk) {
        const size_t got = static_cast<size_t>(job_->GetReadSize());
        bool checked = true;
        if (static_cast<size_t>(size_) == sizeof(SaveImage)) {
          checked = CheckSaveFile(file_buffer_.data(), got, &refusal_);
        } else if (got != kSaveSlotHeaderSize + static_cast<size_t>(size_)) {
          // Not a save image: only its length can be checked.
          checked = false;
          refusal_ = "the file is " + std::to_string(got) + " bytes";
        }
        std::string* const told = ToldRefusal(slot_, demo_);
        if (checked && told != nullptr) told->clear();
        if (checked && data_ == nullptr) {
          // A check only.
        } else if (checked) {
          std::memcpy(data_, file_buffer_.data() + kSaveSlotHeaderSize, static_cast<size_t>(size_));
          if (static_cast<size_t>(size_) == sizeof(SaveImage)) {
            const std::string clamped = ClampSaveOptions(static_cast<SaveImage*>(data_));
            if (!clamped.empty())
              KtLog(KtLogLevel::kWarning, "save: %s: options outside their caps clamped: %s",
                    GetSaveFileName(slot_, demo_), clamped.c_str());
          }
        } else {
          if (told == nullptr || *told != refusal_)
            KtLog(KtLogLevel::kWarning, "save: %s refused: %s", GetSaveFileName(slot_, demo_), refusal_.c_str());
          if (told != nullptr) *told = refusal_;
          code = SaveDataJob::kDamaged;
        }
      }
      file_buffer_.clear();
      Finish(code);
      return;
    }
    // --- delete
    case 10:
      job_->StartDelete(GetSaveFileName(slot_, demo_));
      step_ = 11;
      return;
    case 11:
      if (JobRunning()) return;
      if (std::string* told = ToldRefusal(slot_, demo_)) told->clear();
      Finish(job_->GetResult());
      return;
    default:
      return;
  }
}
