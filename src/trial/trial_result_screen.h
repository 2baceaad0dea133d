#pragma once
// TrialResultScreen: the trial result screen's states, from the loading of
// its seven flash packages and the background picture through the count-ups
// of the scores, the total and the medals to the list the player browses and
// leaves. The live view (after a trial) rates the running trial, keeps the
// chapter's best and pays the medals; the saved view (the title's chapter
// selection) shows a chapter's best as it was saved, without count-ups.
//
// It draws and plays on the flash slots it is given, and the rest (sounds,
// fade, guide, texts) goes through its TrialResultHost; a package that
// cannot be had leaves its slot empty and the screen goes on without that
// picture. The parts are refreshed every frame from state 4 on
// (trial_result_screen_parts.cpp).
#include <cstdint>

#include "trial/trial_result_rating.h"

class FlashSlots;
class TrialResultHost;

// One frame's input of the list (the owner reads the pad).
struct TrialResultInput {
  bool decide = false;
  bool cancel = false;
  bool up = false;        // pressed or repeating (the mouse wheel included)
  bool up_fresh = false;  // a new press
  bool down = false;
  bool down_fresh = false;
  bool left = false;
  bool right = false;
  bool details = false;  // the X button
};

class PadInputManager;
// Nothing pressed without a manager.
TrialResultInput ReadTrialResultInput(const PadInputManager* input);

class TrialResultScreen {
 public:
  enum Slot : int32_t { kBackground, kImage, kList, kListScroll, kRoutes, kWindow, kHeader, kSlotCount };
  static constexpr int32_t kRows = 8;
  static constexpr int32_t kCountUpFrames = 180;
  static constexpr int32_t kMedalFrames = 90;
  static constexpr int32_t kWaitFrames = 30;
  static constexpr int32_t kTextSize = 1024;
  static constexpr int32_t kEndState = 19;  // reported once the screen has let go of everything

  TrialResultScreen(TrialResultHost& host, FlashSlots& flash);
  ~TrialResultScreen();
  TrialResultScreen(const TrialResultScreen&) = delete;
  TrialResultScreen& operator=(const TrialResultScreen&) = delete;

  // Chapter index from the save number (1-6, else index 0), the rating and,
  // in the live view, the save's writes; then state 1.
  void Start(bool saved_view, const char* chapter);
  // The same with the rules, the records and the found routes given (tests).
  void Start(bool saved_view, int32_t save_no, const TrialResultRules& rules, TrialResultBlock* running,
             TrialResultBlock* best, uint64_t found_routes);
  // One logic frame; true once the screen has ended.
  bool Update(const TrialResultInput& input);

  int32_t GetState() const { return state_; }
  int32_t GetChapterIndex() const { return chapter_index_; }
  int32_t GetCursor() const { return cursor_; }
  int32_t GetScroll() const { return scroll_; }
  bool AreDetailsShown() const { return details_ != 0; }
  const TrialResultRating& GetRating() const { return rating_; }
  int32_t GetShownScore(int32_t entry) const;
  int32_t GetShownTotal() const { return shown_total_; }
  int32_t GetShownMedals() const { return shown_medals_; }
  int32_t GetSlot(int32_t n) const { return n >= 0 && n < kSlotCount ? slots_[n] : -1; }
  const char* GetBackgroundPackage() const { return background_; }

 private:
  void _Step(const TrialResultInput& input);
  void _LoadSlots();
  void _PlayIn();
  void _Input(const TrialResultInput& input);
  void _Leave();
  void _Select();
  void _ReleaseAll();
  // The slot's sprite labels, layer, priority and text dictionary.
  void _SetUp(int32_t slot, int32_t priority);
  void _Play(int32_t slot, const char* label);
  void _Visible(int32_t slot, const char* part, bool visible);
  // The text must stay valid until the next window frame has run.
  void _Text(int32_t slot, const char* key, const char16_t* text);
  // Frame n of a count-up of `frames` frames: 0 to 1.
  float _Progress(int32_t frames) const;
  // trial_result_screen_parts.cpp
  void _RefreshParts();
  void _RefreshImage();
  void _RefreshList();
  void _RefreshWindow();
  void _RefreshRoutes();
  void _RefreshSelected();
  void _Digits(int32_t slot, const char* format, int32_t row, int32_t parts, int32_t base, int64_t value,
               bool zero_fill);

  TrialResultHost& host_;
  FlashSlots& flash_;
  int32_t state_ = 0;
  bool saved_view_ = false;
  int32_t chapter_index_ = 0;
  int32_t slots_[kSlotCount];
  int32_t slot_states_[kSlotCount];  // 0 none, 1 asked, 2 ready
  char background_[128] = {};
  bool background_requested_ = false;
  TrialResultRating rating_;
  int32_t cursor_ = 0;
  int32_t scroll_ = 0;
  int32_t details_ = 0;
  int32_t frame_ = 0;
  int32_t wait_ = 0;
  int32_t shown_total_ = 0;
  int32_t shown_medals_ = 0;
  int32_t shown_scores_[TrialResultRules::kPhaseCount] = {};
  bool scores_final_ = false;
  char16_t score_text_[kTextSize] = {};
  char16_t time_text_[kTextSize] = {};
  char16_t total_text_[kTextSize] = {};
};
