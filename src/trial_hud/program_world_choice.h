#pragma once
// ProgramWorldChoice: the program world's choice of two to four texts
// ("flash/vodeza/vodeza_3taku.ktc"): a cursor moved with up and down, and on
// decide the script goes to "Choice%d" of the option. It loads once and
// stays loaded, idle and inactive, between choices. Logic thread only.
#include <cstdint>

#include "trial_hud/trial_hud_element.h"

class FlashSlots;
class ProgramWorldStory;

class ProgramWorldChoice {
 public:
  enum State : int32_t { kNotLoaded = 0, kLoading = 1, kIdle = 2, kOpened = 3, kInput = 4, kChosen = 5 };
  static constexpr int32_t kMaxOptions = 4;
  static constexpr int32_t kTextSize = 256;  // UTF-16 units with the tag and the terminator
  static constexpr int32_t kLoadGroup = 11;
  static constexpr int32_t kPriority = 3700;
  static constexpr const char* kPackage = "flash/vodeza/vodeza_3taku.ktc";

  ProgramWorldChoice(FlashSlots& flash, ProgramWorldStory& story);
  ~ProgramWorldChoice() { Release(); }
  ProgramWorldChoice(const ProgramWorldChoice&) = delete;
  ProgramWorldChoice& operator=(const ProgramWorldChoice&) = delete;

  // A count outside 2-4 is taken to the nearest; texts may be null (empty).
  // Opened before the window has loaded, it opens once it has.
  void Open(int32_t count, int32_t time, const char16_t* const texts[kMaxOptions]);
  void Update();
  bool IsIdle() const { return player_ >= 0 && state_ == kIdle; }
  void PlayLabelName(const char* label);
  void Release();

  int32_t GetState() const { return state_; }
  int32_t GetCount() const { return count_; }
  int32_t GetCursor() const { return cursor_; }
  int32_t GetSlot() const { return player_; }
  int32_t GetTimeFrames() const { return time_frames_; }
  bool IsChosen(int32_t text_slot) const { return text_slot >= 0 && text_slot < kMaxOptions && chosen_[text_slot]; }
  // An option's text with its tag: `first` the copy shown under the cursor.
  const char16_t* GetText(int32_t option, bool first) const { return texts_[first ? 0 : 1][option]; }
  // The key slot (0-3, of "adv_choices_text_003", "vodeza_sentaku_000" ..
  // "_002") of an option: the options fill the list from its end.
  static int32_t KeySlot(int32_t count, int32_t option) { return kMaxOptions - count + option; }

 private:
  void _Play(const char* label);
  void _PlayCursorLabel(const char* kind);
  void _WriteKeys();
  void _Opened();

  FlashSlots* flash_;
  ProgramWorldStory* story_;
  int32_t player_ = -1;
  int32_t state_ = kNotLoaded;
  int16_t count_ = 0;
  int16_t cursor_ = 0;
  int16_t shown_cursor_ = 0;
  char16_t texts_[2][kMaxOptions][kTextSize] = {};
  int32_t time_ = 0;
  int32_t time_frames_ = 0;
  bool chosen_[kMaxOptions] = {};
  bool open_pending_ = false;
};
