#pragma once
// TrialConversationWindow: the trial's dialogue window. A message plate in
// one of six places (top or bottom row; left, centre or right), the frame
// with the conversation title and the name plates and face icons of the
// current and the previous speaker, the character display for speakers
// outside the frame, the event plate for narration and the "next" mark.
// The story drives it through the facade: speaker, line, placement and
// labels; it reveals the line at the player's text speed (TrialTextReveal)
// and reports the advance back through the story.
//
// Commands given before the players are ready answer "not yet" (0 from the
// placement and the labels, 1 from SetSpeaker) and the story repeats them.
#include <cstdint>

#include "trial_hud/trial_hud_element.h"
#include "trial_hud/trial_hud_story.h"
#include "trial_hud/trial_text_reveal.h"

class FlashSlots;

class TrialConversationWindow {
 public:
  enum Player : int32_t { kFrame = 0, kPlate = 1, kEventPlate = 4, kNext = 5, kChara = 6, kNamePack = 7, kIconPack = 8 };
  static constexpr int32_t kPlayers = 9;
  // Player states beyond the common ones: 3 pack loaded, 4 load the flash,
  // 5 loading, 6 ready, 7 shown, 8 leaving.
  enum PlayerState : int32_t { kPackLoaded = 3, kLoadFlash = 4, kFlashLoading = 5, kReady = 6, kShown = 7, kLeaving = 8 };
  enum Message : int32_t { kClosed = 0, kRevealing = 1, kComplete = 2, kAdvancing = 3, kClosing = 4 };
  static constexpr int32_t kNobody = 998;
  static constexpr int32_t kPlates = 4;  // icon of buffer 0 and 1, then name of buffer 0 and 1
  static constexpr int32_t kPlateName = 256;
  static constexpr int32_t kChildren = 10;
  static constexpr float kStepWhole = TrialTextReveal::kWholeLine;

  TrialConversationWindow(FlashSlots& flash, TrialHudStory& story);
  ~TrialConversationWindow() { Release(); }
  TrialConversationWindow(const TrialConversationWindow&) = delete;
  TrialConversationWindow& operator=(const TrialConversationWindow&) = delete;

  void Release();
  void Update();
  // 1 while the plates load or change (call again next frame), else 0.
  int32_t SetSpeaker(int32_t speaker);
  void SetText(const char16_t* line, float speed);
  void SetWaitRequested(int32_t on) { wait_requested_ = on; }
  void ClearText();
  int32_t PlayWindowLabel(int32_t player, const char* label);
  int32_t SetPlacement(int32_t plate_kind, int32_t row, int32_t column, int32_t mode, int32_t play);
  void EnableNextIndicator(int32_t on);
  int32_t IsSettled() const;
  int32_t IsPlayerReady(int32_t player) const;

  int32_t GetMessageState() const { return message_; }
  int32_t GetPlayerState(int32_t p) const { return p >= 0 && p < kPlayers ? players_[p].state : -1; }
  int32_t GetSlot(int32_t p) const { return p >= 0 && p < kPlayers ? players_[p].slot : -1; }
  const TrialTextReveal& GetReveal() const { return reveal_; }
  int32_t GetAutoDelay() const { return auto_delay_; }
  int32_t GetAutoFrames() const { return auto_frames_; }
  bool IsAuto() const { return auto_shown_ != 0; }
  // The story's auto mode, each frame: the window's own auto mark follows it
  // (the auto toggle writes the story's back).
  void SetAutoMode(bool on);
  // The waiting line went on (the player's advance or the auto mode's
  // timing, after its voice), once.
  bool TakeAdvance() {
    const bool advanced = advanced_;
    advanced_ = false;
    return advanced;
  }
  int32_t GetSpeaker(int32_t buffer) const { return buffer == 0 || buffer == 1 ? speakers_[buffer] : -1; }
  int32_t GetPlateBuffer() const { return plate_buffer_; }
  // The current speaker's name plate and icon are applied (in the frame, or
  // on the character display), no change of plates plays and the frame has
  // not forgotten them since.
  bool IsPlateShown() const;
  const char* GetPlatePackage(int32_t i) const { return i >= 0 && i < kPlates ? plate_names_[i] : ""; }
  int32_t GetLayout() const { return layout_; }
  int32_t GetSlideKind() const { return slide_kind_; }
  // The face-icon number of a speaker (40 and 41 share 1 and 5; speaker 0
  // has its own set unless flag 147 asks for the plain one).
  static int32_t IconNumber(int32_t speaker, bool plain_zero);

 private:
  void _RefreshLayout();
  void _StepPlayers(bool* loading);
  void _StepPlates();
  void _PlateLoaded(int32_t buffer);
  void _ShowChildren();
  void _FinishChange();
  void _Slide();
  void _Messages(const TrialHudInput& input);
  void _Revealing(const TrialHudInput& input);
  void _Waiting(const TrialHudInput& input);
  void _Closing();
  void _ShowText();
  void _Advance(bool pressed);
  void _Play(int32_t p, const char* label);
  void _Request(int32_t p) { players_[p].state = 1; }
  void _ReleasePlayer(int32_t p) { players_[p].Release(*flash_); }
  void _ReleasePlates();
  void _Step(float step);
  bool _Wide() const { return TrialTextReveal::IsWideLanguage(story_->LanguageWord()); }
  int32_t _MessagePlate() const { return layout_ == 1 ? kEventPlate : plate_kind_ + 1; }

  FlashSlots* flash_;
  TrialHudStory* story_;
  TrialHudElement players_[kPlayers];
  int32_t message_ = kClosed;
  TrialTextReveal reveal_;
  float reveal_speed_ = 0.0f;
  int32_t decide_held_ = 0;
  int32_t auto_frames_ = 0;
  int32_t next_enabled_ = 1;
  int32_t wait_requested_ = 0;
  int32_t auto_shown_ = 0;
  bool advanced_ = false;
  bool line_after_advance_ = false;  // a line was set since the last advance began
  int32_t voice_at_end_ = 0;
  int32_t auto_delay_ = 0;
  int32_t plate_kind_ = 0, row_ = 1, column_ = -1, place_mode_ = 0;
  int32_t change_out_ = 0;
  int32_t place_label_ = 0;
  int32_t slide_kind_ = -1;
  float slide_frames_ = 0.0f;
  int32_t layout_ = 0;
  int32_t protagonist_set_ = 0;
  int32_t plate_states_[kPlates] = {};
  int32_t speakers_[2] = {-1, -1};
  char plate_names_[kPlates][kPlateName] = {};
  int32_t plate_change_ = 0;
  // The frame's ten children's pictures: -1 hidden, 0-3 the first picture
  // of that plate package, 4 the chapter's title picture of the frame.
  int32_t children_[kChildren] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  char title_[128] = {};
  int32_t plate_update_ = 0;
  int32_t plate_buffer_ = 0;
  int32_t frame_open_ = 0;
  int32_t chara_shown_ = 0;
  int32_t ui_hidden_ = 0;
  int32_t pending_kind_ = -1;
};
