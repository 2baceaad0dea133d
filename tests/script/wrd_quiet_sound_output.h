#pragma once
// A story sound output that plays nothing: a test derives from it and
// records only the calls it looks at.
#include <cstdint>

#include "script/wrd_sound_output.h"

namespace q7test {

class QuietSoundOutput : public WrdSoundOutput {
 public:
  void PlayBgm(const char*, float, int32_t, int32_t) override {}
  void StopBgm(int32_t) override {}
  void PauseBgm(int32_t) override {}
  void FadeBgmVolume(float, int32_t) override {}
  bool IsBgmPlaying() override { return false; }
  const char* GetBgmName() override { return nullptr; }
  void PlaySe(const char*, float) override {}
  void StopSe(const char*) override {}
  bool IsLoopingSe(const char*) override { return false; }
  void PlayJingle(const char*, float) override {}
  void PlayVoice(const char*, float) override {}
  void PlayVoicePanned(const char*, float, float) override {}
  void PrepareVoice(const char*) override {}
  void StopAllVoices() override {}
};

}  // namespace q7test
