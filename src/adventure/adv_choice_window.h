#pragma once
// AdvChoiceWindow: how the story branches. Open hands it two to four answer
// texts; it waits until the question line above stands complete, slides in,
// puts the cursor on the start answer, waits until the story script holds at
// the choice's branch list, and lets the player move the cursor (up, down,
// the wheel) and decide, optionally against a time limit in frames. After the
// decision (or the time-out) animation the answer comes out once as the
// branch name: "Choice%d" with the 0-based answer, or "ChkTimeOut".
//
// The flash "flash/adv/adv_choices.ktc" has four rows 000-003; n answers use
// the last n rows (answer k in row 4 - n + k), for the texts, the labels and
// the picked marks alike. Picked marks stay from one choice to the next until
// ResetChecks. Without the flash manager (tests, tools) or when the package
// cannot be had, the window keeps its state alone and every animation counts
// as ended at once.
#include <cstdint>

#include "adventure/adv_input.h"

class AdvUiSound;

// What the window reads of the story in one frame.
struct AdvChoiceStory {
  bool question_shown = true;  // the message window's line is complete
  bool ui_wait = true;         // the story script holds at the branch list
  bool menu_open = false;      // the backlog or the handbook is over the story
};

class AdvChoiceWindow {
 public:
  enum State : int32_t {
    kStateNotLoaded = 0,
    kStateLoading = 1,
    kStateIdle = 2,
    kStateQuestion = 3,  // waiting for the question line
    kStateSlideIn = 4,
    kStateChoosing = 5,
    kStateClosing = 6,
  };
  static constexpr int32_t kRows = 4;
  static constexpr int32_t kTextUnits = 256;                            // tag, text and terminator
  static constexpr int32_t kTagUnits = 8;                               // "<CLT=09>"
  static constexpr int32_t kMaxTextUnits = kTextUnits - kTagUnits - 1;  // 247
  static constexpr int32_t kPickCapacity = 24;
  static constexpr int32_t kPriority = 1500;
  static constexpr int32_t kLoadGroup = 5;
  static constexpr const char* kPackage = "flash/adv/adv_choices.ktc";

  AdvChoiceWindow();
  // The flash's texts may still be read by the window thread: they outlive
  // the window by two window frames.
  ~AdvChoiceWindow();
  AdvChoiceWindow(const AdvChoiceWindow&) = delete;
  AdvChoiceWindow& operator=(const AdvChoiceWindow&) = delete;

  // Opens a choice of `count` answers (2-4) with the cursor to come to
  // `start` (-1 none; outside -1..count-1 none), a limit in frames (0 none)
  // and the first `count` of the texts (null: empty; longer than 247 units:
  // cut). With `cancel_picks_second` set, cancel picks the second answer.
  // A count outside 2-4 is refused (false, logged): the window stays as it was.
  bool Open(int32_t count, int32_t start, int32_t time_limit, const char16_t* const texts[kRows],
            int32_t cancel_picks_second);
  // One logic frame.
  void Update(const AdvInput& input, const AdvChoiceStory& story, AdvUiSound& sound);
  // Clears the four picked marks and hides their check parts.
  void ResetChecks();
  // Releases the flash slot (the owner's end).
  void Release();
  // Copies the answer once it has come out (true once per answer).
  bool TakePick(char (&out)[kPickCapacity]);

  int32_t GetState() const { return state_; }
  // Open from Open until its answer has come out.
  bool IsOpen() const { return state_ >= kStateQuestion; }
  int32_t GetCount() const { return count_; }
  int32_t GetCursor() const { return cursor_; }
  int32_t GetStartCursor() const { return start_cursor_; }
  int32_t GetTimeLimit() const { return time_limit_; }
  int32_t GetTimeLeft() const { return time_left_; }
  int32_t IsCancelPicksSecond() const { return cancel_picks_second_; }
  // The picked mark of row 0-3.
  int32_t GetMark(int32_t row) const { return row >= 0 && row < kRows ? marks_[row] : 0; }
  // Answer k's text as opened (without its tag); "" outside.
  const char16_t* GetText(int32_t k) const;
  // What the text key of row 0-3 shows: the tagged text, or null for none.
  const char16_t* GetRowText(int32_t row) const { return row >= 0 && row < kRows ? row_text_[row] : nullptr; }
  // The last label played ("" none).
  const char* GetLabel() const { return label_; }
  int32_t GetSlot() const { return slot_; }

 private:
  struct Texts {
    char16_t highlighted[kRows][kTextUnits] = {};
    char16_t normal[kRows][kTextUnits] = {};
  };

  void _UpdateTexts();
  void _UpdateChecks();
  // Plays the label of this window's count ("fl_<kind>_<n>" or with the
  // 1-based answer "fl_<kind>_<n>_<k>"); nothing before state 2.
  void _PlayLabel(const char* kind, int32_t answer);
  // Asks for the package once, then takes it when it has loaded.
  void _PollLoad();
  bool _IsAnimationEnded() const;
  void _SetActive(int32_t active);
  int32_t _Row(int32_t k) const { return kRows - count_ + k; }

  Texts* texts_;  // on the heap, so that it can outlive the window
  const char16_t* row_text_[kRows] = {};
  int32_t slot_ = -1;
  int32_t state_ = kStateNotLoaded;
  int32_t count_ = 0;
  int32_t cursor_ = 0;
  int32_t start_cursor_ = 0;
  int32_t time_left_ = 0;
  int32_t time_limit_ = 0;
  int32_t marks_[kRows] = {};
  int32_t cancel_picks_second_ = 0;
  char label_[16] = {};
  char pick_[kPickCapacity] = {};
  bool picked_ = false;
  bool requested_ = false;
  bool loading_ = false;
};
