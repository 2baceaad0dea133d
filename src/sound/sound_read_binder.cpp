#include "sound/sound_read_binder.h"

#include <new>

#include "sound/sound_library.h"

namespace {

class SoundReadFile final : public AwbImmediateBankFile {
 public:
  SoundReadFile(void* file, int64_t size) : AwbImmediateBankFile(size), file_(file) {}
  ~SoundReadFile() override {
    const CriAtomExReadInterface& io = SoundReadInterface();
    if (file_ != nullptr) io.close(io.user, file_);
  }

  bool RequestRead(uint64_t position, void* buffer, uint64_t size) override {
    if (buffer == nullptr || size > 0x7FFFFFFFull || position > 0x7FFFFFFFFFFFull) return false;
    const CriAtomExReadInterface& io = SoundReadInterface();
    const int64_t got = io.read(io.user, file_, static_cast<int64_t>(position), buffer, static_cast<int64_t>(size));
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
  void* file_;
};

}  // namespace

AwbBankFile* SoundReadBinder::Bind(const char* path) {
  const CriAtomExReadInterface& io = SoundReadInterface();
  int64_t size = -1;
  void* file = io.open(io.user, binder_, path, &size);
  if (file == nullptr) return nullptr;
  auto* bank_file = new (std::nothrow) SoundReadFile(file, size);
  if (bank_file == nullptr) io.close(io.user, file);
  return bank_file;
}

void SoundReadBinder::Unbind(AwbBankFile* file) { delete file; }
