#pragma once
// AdvMessageWindow: the story's dialogue, one line at a time. The line is
// typed out (AdvMessageText) under the speaker's name plate (AdvNamePlate);
// once complete and asked to wait for the button, it waits for decide, a
// held decide (12 frames: the hold skips), or auto mode, which waits
// units x 4 + 120 frames (x 2 + 120 in the languages whose lines run
// longer) counted only while no voice plays, a playing voice shortening the
// wait down to 60. The advance plays "fl_ok" on the page icon, and when that
// has played the line is cleared and the story's message wait released.
// While a line waits the player may hide the window and show it again.
//
// Window states: 1 closed, 2 typing, 3 waiting for the advance, 4 advancing,
// 5 closing. A line given to a closed window opens it.
//
// It draws through four flash packages: the conversation or the event window
// (by the story's window style), the name plate and the page icon. Without
// the flash manager (tests, tools) it keeps its state alone and every label
// counts as played at once; a window package that can never load ends the
// story rather than hold it.
#include <cstdint>

#include "adventure/adv_flash_screen.h"
#include "adventure/adv_input.h"
#include "adventure/adv_message_layout.h"
#include "adventure/adv_message_story.h"
#include "adventure/adv_message_text.h"
#include "adventure/adv_name_plate.h"

class AdvMessageWindow : private AdvPageIconLooks {
 public:
  enum Part : int32_t { kConversation = 0, kEvent = 1, kPlate = 2, kPageIcon = 3, kParts = 4 };
  enum State : int32_t { kClosed = 1, kTyping = 2, kWaiting = 3, kAdvancing = 4, kClosing = 5 };
  static constexpr int32_t kTextCapacity = AdvMessageText::kCapacity;
  static constexpr float kDefaultSpeed = 2.0f;
  static constexpr float kWholeLineSpeed = AdvMessageTyping::kWholeLineSpeed;
  static constexpr int32_t kHoldFrames = AdvMessageTyping::kHoldFrames;
  static constexpr int32_t kAutoMinimumWait = AdvMessageTyping::kAutoMinimumWait;
  static constexpr const char* kDictionaryKey = "MESSAGE_WHITE";
  static constexpr const char* kAdvanceSe = AdvMessageTyping::kAdvanceSe;

  AdvMessageWindow();
  // The dictionary's buffers outlive the window until the window thread has
  // dropped the dictionary entry and passed two more frames: it may still be
  // drawing the last text posted.
  ~AdvMessageWindow();
  AdvMessageWindow(const AdvMessageWindow&) = delete;
  AdvMessageWindow& operator=(const AdvMessageWindow&) = delete;

  // The story's side and the sound (null: the do-nothing answers); both must
  // outlive the window.
  void SetServices(AdvMessageStory* story, AdvMessageSound* sound);

  // --- The story's calls
  // 1 while the plate is busy (ask again next frame), 0 taken.
  int32_t SetSpeaker(int32_t plate, int32_t speaker, int32_t third = 0);
  // Starts the line (copied; cut at AdvMessageText::kLineUnits, logged) at the
  // display speed, its first frame typed at once.
  void SetMessageText(const char16_t* text, float speed);
  void ClearText();
  void ShowPageIcon(int32_t flag);
  void SetWaitButton(int32_t flag) { typing_.SetWaitButton(flag); }
  // 0 while the window of the current style is still loading (ask again), else 1.
  // A close ("fl_out" on the window) is taken while it loads: the window
  // closes at once, with nothing on the screen to play out.
  int32_t PlayLabel(int32_t part, const char* name);
  // Once a frame; `auto_mode` is the story's auto mode of this frame.
  void Update(const AdvInput& input, bool auto_mode);
  void Release();

  // --- The facade's older names of the same calls
  void Reset() {
    ClearText();
    typing_.SetState(kClosed);
  }
  void SetText(const char16_t* text, float speed) { SetMessageText(text, speed); }
  void SetAwaitButton(int32_t on) { SetWaitButton(on); }
  void SetMarker(int32_t show) { ShowPageIcon(show); }
  int32_t PlayLabel(const char* label) { return PlayLabel(kConversation, label); }
  // True once after a line was advanced and cleared.
  bool TakeMessageDone() { return typing_.TakeDone(); }

  // --- Queries
  bool IsWaiting() const { return typing_.GetState() == kWaiting; }
  bool IsTextComplete() const { return text().IsComplete(); }
  bool IsComplete() const { return text().IsComplete(); }
  bool IsTextShown() const {
    return (typing_.GetState() == kTyping || typing_.GetState() == kWaiting) && text().GetPosition() != 0;
  }
  bool IsAllLoaded() const;
  const char16_t* GetText() const { return text().GetLine(); }
  const char16_t* GetDictionaryText() const { return typing_.GetComposed(); }
  float GetSpeed() const { return typing_.GetSpeed(); }
  int32_t GetTypedUnits() const { return text().GetTypedUnits(); }
  int32_t IsAwaitingButton() const { return typing_.GetWaitButton(); }
  int32_t IsMarkerShown() const { return page_icon_enabled_; }
  int32_t GetWindowState() const { return typing_.GetState(); }
  bool IsOpen() const { return typing_.GetState() != kClosed; }
  int32_t GetAutoWait() const { return typing_.GetAutoWait(); }
  int32_t GetAutoFrames() const { return typing_.GetAutoFrames(); }
  int32_t GetDecideHeldFrames() const { return typing_.GetDecideHeld(); }
  using AdvPageIconLooks::IsAutoIconShown;
  int32_t IsWindowShown() const { return window_shown_; }
  int32_t GetWindowStyle() const { return window_style_; }
  int32_t GetAppliedLook() const { return applied_look_; }
  const AdvFlashScreen& GetFlash(int32_t part = kConversation) const { return screens_[part & 3]; }
  int32_t GetSlot() const { return screens_[window_style_].GetSlot(); }
  const AdvNamePlate& GetNamePlate() const { return plate_; }
  // Where the plate and the page icon stand this frame, and whether the
  // plate is drawn (AdvMessageLayout).
  const AdvMessageLayout& GetLayout() const { return layout_; }

  // The texture copies of window look 0-2 (any other: texture 0 everywhere).
  static constexpr int32_t kWindowLookSlots = 6;
  static constexpr int32_t kPageLookSlots = 4;
  static constexpr int32_t kWindowSlots[kWindowLookSlots] = {5, 12, 19, 13, 14, 1};
  static constexpr int32_t kPageSlots[kPageLookSlots] = {1, 4, 7, 10};
  static int32_t WindowLookTexture(int32_t look, int32_t i);
  static int32_t PageLookTexture(int32_t look, int32_t i);

 private:
  // The typing machine's questions (adv_message_text.h).
  bool PostText(const char16_t* text) override;
  bool TakesAutoToggle() const override { return page_icon_enabled_ != 0; }
  void JumpPageIcon(const char* label) override { screens_[kPageIcon].PlayLabel(label); }
  // While the window's package still loads, the icon keeps the label for its
  // own load (a line can type and wait before the window is in; its auto mark
  // or arrow is not asked again).
  void PlayPageIcon(const char* label) override {
    if (PlayLabel(kPageIcon, label) == 0) screens_[kPageIcon].PlayLabel(label);
  }
  bool HoldsWaiting() const override { return story_->IsRestoringScene(); }
  bool HoldsAdvance() const override { return story_->IsReactionVoiceBusy(); }

  const AdvMessageText& text() const { return typing_.text(); }
  AdvNamePlate::Scene _PlateScene();
  void _Play(int32_t part, const char* name);
  void _Close();
  void _CloseWhileLoading();
  void _ApplyLook();
  void _LoadScreens();
  void _PlaceParts();
  void _PlayAutoLook(const char* name);

  AdvMessageStory default_story_;
  AdvGameMessageSound default_sound_;
  AdvMessageStory* story_ = &default_story_;
  AdvMessageSound* sound_ = &default_sound_;

  AdvFlashScreen screens_[kParts];
  char paths_[kParts][64] = {};
  bool wanted_[kParts] = {};
  AdvNamePlate plate_;
  AdvMessageTyping typing_{*this, AdvMessageTypingRules{}};
  int32_t active_[kParts] = {-1, -1, -1, -1};
  AdvMessageLayout layout_;
  int32_t plate_visible_ = -1;  // last visibility given to the loaded plate

  int32_t page_icon_enabled_ = 1;
  int32_t window_shown_ = 0;
  int32_t window_style_ = 0;
  int32_t applied_look_ = 0;
  bool failed_ = false;
};
