#pragma once
// The title's chapter selection opens a chapter's saved best through this
// viewer: the trial result runner in its saved view, stepped with the pad's
// input, deleted once idle. The program installs it
// (TitleChapterSelect::SetViewer) at start-up.
#include <memory>

#include "menus/title_chapter_select.h"
#include "trial/trial_result_host.h"

class TrialResult;

class TrialResultViewer final : public ChapterResultViewer {
 public:
  TrialResultViewer();
  ~TrialResultViewer() override;
  void Open(const char* chapter) override;
  bool Step() override;

  // The program's one viewer.
  static TrialResultViewer* GetInstance();

 private:
  GameTrialResultHost host_;
  std::unique_ptr<TrialResult> runner_;
};
