#pragma once
// What the trial controller's cut-ins play on: flash packages loaded into
// the flash manager's slots, the text language that names them, and the
// story, which ends with its error line when a cut-in can never load. The
// base loads nothing (every load fails at once); GameTrialCutinFlash plays
// through the game's flash manager.
#include <cstdint>

class TrialCutinFlash {
 public:
  virtual ~TrialCutinFlash() = default;
  // The slot asked for, or -1 when the request was refused.
  virtual int32_t Load(const char* /*path*/) { return -1; }
  virtual bool IsLoaded(int32_t /*slot*/) { return false; }
  // The package can never load (a missing or unreadable file).
  virtual bool IsFailed(int32_t /*slot*/) { return true; }
  virtual void Play(int32_t /*slot*/, const char* /*label*/, int32_t /*priority*/) {}
  virtual bool IsPlayEnd(int32_t /*slot*/) { return true; }
  virtual void Release(int32_t /*slot*/) {}
  // 0-6: "OTHER", "JP", "US", "FR", "CN", "ZH", "KR".
  virtual int32_t TextLanguage() { return 1; }
  // The story's error line; the story ends at its next step.
  virtual void FailStory(const char* /*text*/) {}
};

TrialCutinFlash& NoTrialCutinFlash();

class GameTrialCutinFlash final : public TrialCutinFlash {
 public:
  int32_t Load(const char* path) override;
  bool IsLoaded(int32_t slot) override;
  bool IsFailed(int32_t slot) override;
  void Play(int32_t slot, const char* label, int32_t priority) override;
  bool IsPlayEnd(int32_t slot) override;
  void Release(int32_t slot) override;
  int32_t TextLanguage() override;
};
