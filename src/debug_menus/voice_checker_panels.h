#pragma once
// The two panels of the voice checker: the speakers' groups (each shown by its
// first cue name) and the cues of one group. Their fields change on the window
// thread, through the commands VoiceChecker posts.
#include <cstdint>

#include "debug_menus/checker_list_cursor.h"
#include "debug_menus/checker_panel.h"

// A run of neighbouring names of the sorted voice list that share a speaker.
struct VoiceGroup {
  const char* const* names;
  int32_t count;
};

class VoiceCheckerNameTask : public CheckerPanel {
 public:
  explicit VoiceCheckerNameTask(KtTask* parent) : CheckerPanel(parent, "VoiceCheckerNameTask") {}

  CheckerListCursor list;
  const VoiceGroup* rows = nullptr;
  int32_t rowCount = 0;

 protected:
  void _AddLines(std::vector<CheckerLine>* lines) const override;
};

class VoiceCheckerVoiceTask : public CheckerPanel {
 public:
  explicit VoiceCheckerVoiceTask(KtTask* parent) : CheckerPanel(parent, "VoiceCheckerVoiceTask") {}

  CheckerListCursor list;
  const char* const* rows = nullptr;
  int32_t rowCount = 0;

 protected:
  void _AddLines(std::vector<CheckerLine>* lines) const override;

 private:
  mutable char status_[512] = {};  // the players' states, filled as the lines are made
};
