#pragma once
// AdvMessageWindow: the message window of the adventure screens. A line is
// typed out at its display speed: speed x 5 visible characters a frame (the
// story's speed word of 100 % gives 0.2, one character a frame; 2.0, its
// speed when the word is 0, ten): the window's text dictionary holds, under the key
// MESSAGE_WHITE, the normal colour tag followed by the line typed so far.
// Text tags inside the line ("<CLT=cltSTRONG>" and the like) are copied whole
// when the typing reaches them and take no time.
//
// The button wait: while it is set, decide first completes a line still being
// typed and then ends the wait: the window reports the message done once
// (TakeMessageDone) and plays "fl_ok". In auto mode the wait ends by itself
// kAutoAdvanceFrames frames after the line is complete. The marker element
// shows while the window waits on a complete line.
//
// It draws through the conversation window "flash/adv/adv_kaiwa_window.ktc"
// when the flash manager exists ("fl_in" when it first shows a line, "fl_ok",
// the labels the story plays); otherwise it is state only.
#include <cstdint>

#include "adventure/adv_flash_screen.h"
#include "adventure/adv_input.h"

class AdvMessageWindow {
 public:
  static constexpr int32_t kTextCapacity = 512;  // UTF-16 units with the terminator
  static constexpr float kDefaultSpeed = 2.0f;
  static constexpr float kCharactersPerSpeed = 5.0f;
  static constexpr int32_t kAutoAdvanceFrames = 30;
  static constexpr const char* kPackage = "flash/adv/adv_kaiwa_window.ktc";
  static constexpr const char* kDictionaryKey = "MESSAGE_WHITE";
  static constexpr const char16_t kNormalTag[] = u"<CLT=cltNORMAL>";

  AdvMessageWindow();
  // The dictionary's buffers outlive the window until the window thread has
  // dropped the dictionary entry and passed two more frames: it may still be
  // drawing the last text posted.
  ~AdvMessageWindow();
  AdvMessageWindow(const AdvMessageWindow&) = delete;
  AdvMessageWindow& operator=(const AdvMessageWindow&) = delete;

  // The text back to empty (the normal colour tag alone), window state 1.
  void Reset();
  // Starts typing the line (null: an empty one) at the speed (0 or less: the default).
  void SetText(const char16_t* text, float speed);
  void SetAwaitButton(int32_t on);
  // Shows (1) or hides (0) the marker element; hiding plays "fl_stop" on it.
  void SetMarker(int32_t show);
  // Plays a label on the window ("fl_in", "fl_out"); nonzero once it has played.
  int32_t PlayLabel(const char* label);

  // One frame: typing, the button wait (auto mode: the wait ends by itself).
  void Update(const AdvInput& input, bool auto_mode);
  // True once after the button wait has ended.
  bool TakeMessageDone();

  const char16_t* GetText() const { return text_; }
  // What the dictionary holds: the colour tag and the line typed so far.
  const char16_t* GetDictionaryText() const { return shown_ != nullptr ? shown_->text[shown_index_] : u""; }
  float GetSpeed() const { return speed_; }
  int32_t GetVisibleCount() const { return visible_count_; }
  int32_t GetTypedCount() const { return static_cast<int32_t>(typed_); }
  bool IsComplete() const { return typed_ >= static_cast<float>(visible_count_); }
  int32_t IsAwaitingButton() const { return await_button_; }
  int32_t IsMarkerShown() const { return marker_; }
  int32_t GetWindowState() const { return window_state_; }
  bool IsOpen() const { return open_; }
  const AdvFlashScreen& GetFlash() const { return flash_; }
  int32_t GetSlot() const { return flash_.GetSlot(); }

 private:
  void _Compose();

  AdvFlashScreen flash_{kPackage};
  char16_t text_[kTextCapacity] = {};
  // The dictionary text in three buffers taken in turn: the window thread may
  // still read the one posted a frame before. On the heap so that they can
  // outlive the window (null without memory: the window then posts no text).
  struct ShownTexts {
    char16_t text[3][kTextCapacity + 16] = {};
  };
  ShownTexts* shown_;
  int32_t shown_index_ = 0;
  int32_t composed_units_ = -1;  // line units in the dictionary text, -1 none yet
  float speed_ = kDefaultSpeed;
  float typed_ = 0.0f;
  int32_t visible_count_ = 0;
  int32_t await_button_ = 0;
  int32_t marker_ = 0;
  int32_t window_state_ = 0;
  int32_t auto_frames_ = 0;
  bool open_ = false;
  bool done_ = false;
  bool posted_ = false;  // the dictionary holds the current text
};
