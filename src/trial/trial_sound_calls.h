#pragma once
// The sound calls the trial's own objects make, handed to them by their
// owner. This base plays nothing (tests listen by deriving from it);
// GameTrialSoundCalls plays through the game's sound manager.
#include <cstdint>

class GameSoundManager;

class TrialSoundCalls {
 public:
  virtual ~TrialSoundCalls() = default;
  virtual void PlaySe(const char* /*cue*/) {}
  virtual bool IsSePlaying(const char* /*cue*/) const { return false; }
  // The nonstop debate stops its looping cues and, when it ends, every effect.
  virtual void StopSe(const char* /*cue*/) {}
  virtual void StopAllSe() {}
  // Voices: a handle (-1 none) and whether any voice still plays.
  virtual int32_t PlayVoice(const char* /*cue*/, float /*volume*/) { return -1; }
  virtual bool IsVoicePlaying() const { return false; }
};

class GameTrialSoundCalls final : public TrialSoundCalls {
 public:
  explicit GameTrialSoundCalls(GameSoundManager& sound) : sound_(sound) {}
  void PlaySe(const char* cue) override;
  bool IsSePlaying(const char* cue) const override;
  void StopSe(const char* cue) override;
  void StopAllSe() override;
  int32_t PlayVoice(const char* cue, float volume) override;
  bool IsVoicePlaying() const override;

 private:
  GameSoundManager& sound_;
};
