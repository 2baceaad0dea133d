#include "sound/sound_read_binder.h"

#include <memory>
#include <new>
#include <utility>

#include "sound/sound_library.h"

namespace {

class SoundReadFile final : public AwbImmediateBankFile {
 public:
  SoundReadFile(std::unique_ptr<CriAtomExFile> file, int64_t size)
      : AwbImmediateBankFile(size), file_(std::move(file)) {}

  bool RequestRead(uint64_t position, void* buffer, uint64_t size) override {
    if (buffer == nullptr || size > 0x7FFFFFFFull || position > 0x7FFFFFFFFFFFull) return false;
    const int64_t got =
        file_->Read(static_cast<int64_t>(position), static_cast<uint8_t*>(buffer), static_cast<int64_t>(size));
    if (got < 0) {
      status_ = kStatusError;
      loaded_ = 0;
      return true;
    }
    status_ = kStatusComplete;
    loaded_ = static_cast<uint64_t>(got);
    return true;
  }

 private:
  std::unique_ptr<CriAtomExFile> file_;
};

}  // namespace

AwbBankFile* SoundReadBinder::Bind(const char* path) {
  int64_t size = -1;
  std::unique_ptr<CriAtomExFile> file = SoundReadInterface().Open(binder_, path, &size);
  if (file == nullptr) return nullptr;
  return new (std::nothrow) SoundReadFile(std::move(file), size);
}

void SoundReadBinder::Unbind(AwbBankFile* file) { delete file; }
