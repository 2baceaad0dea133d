#pragma once
// What the trial controller's cut-ins need besides their flash slots: the
// text language that names the packages, and the story, which ends with its
// error line when a cut-in can never load. The base speaks Japanese and
// keeps the story going; GameTrialCutinStory is the game's.
#include <cstdint>

class TrialCutinStory {
 public:
  virtual ~TrialCutinStory() = default;
  // 0-6: "OTHER", "JP", "US", "FR", "CN", "ZH", "KR".
  virtual int32_t TextLanguage() { return 1; }
  // The story's error line; the story ends at its next step.
  virtual void FailStory(const char* /*text*/) {}
};

class GameTrialCutinStory final : public TrialCutinStory {
 public:
  int32_t TextLanguage() override;
};
