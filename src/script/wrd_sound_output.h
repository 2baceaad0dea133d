#pragma once
// Where the story's sound commands send their sound: the game sound manager,
// unless a test installs a recorder of its own.
#include <cstdint>

class WrdSoundOutput {
 public:
  virtual ~WrdSoundOutput() = default;
  virtual void PlayBgm(const char* cue, float volume, int32_t fade, int32_t flag) = 0;
  virtual void StopBgm(int32_t fade) = 0;
  virtual void PauseBgm(int32_t on) = 0;
  virtual void FadeBgmVolume(float volume, int32_t frames) = 0;
  virtual bool IsBgmPlaying() = 0;
  virtual const char* GetBgmName() = 0;
  virtual void PlaySe(const char* cue, float volume) = 0;
  virtual void StopSe(const char* cue) = 0;
  virtual bool IsLoopingSe(const char* cue) = 0;
  virtual void PlayJingle(const char* cue, float volume) = 0;
  virtual void PlayVoice(const char* cue, float volume) = 0;
  virtual void PlayVoicePanned(const char* cue, float volume, float pan) = 0;
  virtual void PrepareVoice(const char* cue) = 0;
  virtual void StopAllVoices() = 0;
  // ---- The screens over the story (the handbook): effects and voices
  // paused (1) or resumed (0) together, and every effect stopped. Recorders
  // that do not care keep the do-nothing defaults.
  virtual void PauseSeAndVoices(int32_t /*on*/) {}
  virtual void StopAllSe() {}
};

// The output in use (never null); null installs the game sound manager again.
WrdSoundOutput* WrdGetSoundOutput();
void WrdSetSoundOutput(WrdSoundOutput* output);
