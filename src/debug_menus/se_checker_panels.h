#pragma once
// The two panels of the sound-effect checker: the bank panel (which type and
// chapter bank to load, start, end) and the cue list. Their fields change on
// the window thread, through the commands SoundEffectChecker posts.
#include <atomic>
#include <cstdint>

#include "debug_menus/checker_list_cursor.h"
#include "debug_menus/checker_panel.h"

class SeCheckerTable;

class SeCheckerBankTask : public CheckerPanel {
 public:
  static constexpr int32_t kRowCount = 4;
  static constexpr int32_t kTypeBankCount = 6;       // 0 none .. 5 minigames
  static constexpr int32_t kFirstChapterBank = -1;  // -1 none, 0 prologue .. 7 epilogue
  static constexpr int32_t kLastChapterBank = 7;

  explicit SeCheckerBankTask(KtTask* parent) : CheckerPanel(parent, "SeCheckerBankTask") {}

  int32_t cursor = 0;
  int32_t typeBank = 0;
  int32_t chapterBank = -1;
  // Whether the resident set of the shown value is ready (else it loads).
  int32_t typeReady = 1;
  int32_t chapterReady = 1;

 protected:
  void _AddLines(std::vector<CheckerLine>* lines) const override;
};

class SeCheckerSoundTask : public CheckerPanel {
 public:
  static constexpr int32_t kMaxCues = 1000;
  static constexpr float kPitchStep = 1.03125f;

  SeCheckerSoundTask(KtTask* parent, const SeCheckerTable* table)
      : CheckerPanel(parent, "SeCheckerSoundTask"), table_(table) {}

  CheckerListCursor list;
  const char* names[kMaxCues] = {};
  int32_t rows[kMaxCues] = {};  // each listed cue's table row
  int32_t loopMarks[kMaxCues] = {};
  float pitchRatio = 1.0f;
  // Listed cues; the logic thread reads it to know when the list is built.
  std::atomic<int32_t> count{0};
  std::atomic<int32_t> builds{0};  // list builds done

  // The list build: every table row whose cue is in a loaded effect sheet, in
  // table order (at most kMaxCues), cursor and top row 0, shown.
  void Build();
  const SeCheckerTable* table() const { return table_; }

 protected:
  void _AddLines(std::vector<CheckerLine>* lines) const override;

 private:
  const SeCheckerTable* table_;
};
