#pragma once
// The wave-bank reader's binder over the sound library's read interface: a
// streamed bank's file is opened by path (with the file system's binder that
// the cue sheet was loaded with) and every read completes at once.
#include "formats/awb_bank.h"

struct CriFsBinder;

class SoundReadBinder final : public AwbBinder {
 public:
  explicit SoundReadBinder(CriFsBinder* binder) : binder_(binder) {}
  AwbBankFile* Bind(const char* path) override;
  void Unbind(AwbBankFile* file) override;

 private:
  CriFsBinder* binder_;
};
