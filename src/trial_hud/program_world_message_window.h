#pragma once
// ProgramWorldMessageWindow: the program world's dialogue window: the
// message plate (or the adventure event plate), the name plate, the speaker
// icon frame and the page mark. It reveals the line at the player's text
// speed (TrialTextReveal, shared with the trial's conversation window) and
// handles advance, hold-to-skip, the auto mode and hiding the interface.
// The speaker's name picture (an entry of the language's name pack) and face
// (a package of its own) load into two buffers each, the one shown and the
// one coming, and swap in as the plate plays its change.
// Logic thread only.
#include <cstdint>

#include "trial_hud/trial_hud_element.h"
#include "trial_hud/trial_text_reveal.h"

class FlashSlots;
class ProgramWorldStory;

class ProgramWorldMessageWindow {
 public:
  enum Entry : int32_t { kPlate = 0, kEventPlate = 1, kNamePlate = 2, kIcon = 3, kPageMark = 4, kNamePack = 5 };
  enum LoadState : int32_t { kOff = 0, kToLoad = 1, kPackRequested = 2, kPlayerToLoad = 3, kPlayerLoading = 4,
                             kLoaded = 5, kPackLoaded = 6, kShown = 7 };
  enum WindowState : int32_t { kClosed = 1, kRevealing = 2, kComplete = 3, kAdvancing = 4, kClosing = 5 };
  static constexpr int32_t kEntries = 6;
  static constexpr int32_t kPlayers = 5;
  static constexpr int32_t kNobody = 998;
  static constexpr int32_t kHoldFrames = 12;  // held this long, the line shows whole or advances
  static constexpr int32_t kLongestVoiceWait = 60;
  static constexpr int32_t kBuffers = 2;
  static constexpr int32_t kBufferName = 64;
  // A name or icon buffer: none, to load, loading, loaded, applied, to release.
  enum BufferState : int32_t { kBufferNone = 0, kBufferToLoad = 1, kBufferLoading = 2, kBufferLoaded = 3,
                               kBufferApplied = 4, kBufferToRelease = 5 };
  struct PictureBuffer {
    int32_t state = kBufferNone;
    int32_t id = -1;       // the speaker (name) or character (icon), -1 none
    int32_t variant = -1;  // the icon's second number
    char package[kBufferName] = {};  // empty: nothing to show
  };

  ProgramWorldMessageWindow(FlashSlots& flash, ProgramWorldStory& story);
  ~ProgramWorldMessageWindow() { Release(); }
  ProgramWorldMessageWindow(const ProgramWorldMessageWindow&) = delete;
  ProgramWorldMessageWindow& operator=(const ProgramWorldMessageWindow&) = delete;

  // 0 while the layout's plate is loading; 1 once played (or the entry is not loaded).
  int32_t PlayWindowLabel(int32_t entry, const char* label);
  // Name -1 is nobody (998). 0: taken (1, try again, once the name and icon
  // textures load and swap; until then the open window shows the speaker at once).
  int32_t SetSpeaker(int32_t name, int32_t icon, int32_t variant);
  // The line stays the caller's while it is shown.
  void SetText(const char16_t* line, float speed);
  void ClearText();
  void SetPageMarkEnabled(int32_t on);
  void SetWaitRequested(int32_t on) { wait_requested_ = on; }
  void ForceAdvance() { force_advance_ = 1; }
  bool IsReady() const;
  void Update();
  void Release();

  int32_t GetWindowState() const { return window_state_; }
  bool IsRevealDone() const { return reveal_.IsDone(); }
  const char16_t* GetText() const { return reveal_.GetText(); }
  int32_t GetCharCount() const { return reveal_.GetCharCount(); }
  int32_t GetAutoWait() const { return auto_wait_; }
  int32_t GetAutoFrames() const { return auto_frames_; }
  int32_t GetLayout() const { return layout_; }
  int32_t GetSlot(int32_t entry) const { return entry >= 0 && entry < kPlayers ? elements_[entry].slot : -1; }
  int32_t GetLoadState(int32_t entry) const { return entry >= 0 && entry < kEntries ? elements_[entry].state : -1; }
  int32_t GetRequestedSpeaker() const { return requested_speaker_; }
  int32_t GetBaseState() const { return base_state_; }
  int32_t GetShownSpeaker() const { return shown_speaker_; }
  const PictureBuffer& GetNameBuffer(int32_t i) const { return names_[i & 1]; }
  const PictureBuffer& GetIconBuffer(int32_t i) const { return icons_[i & 1]; }
  int32_t GetCurrentName() const { return name_current_; }
  int32_t GetCurrentIcon() const { return icon_current_; }

 private:
  void _StepEntries();
  void _StepWindow();
  void _StepAutoToggle(bool turning_on_clears);
  void _RevealStep(float step);
  void _Play(int32_t entry, const char* label);
  bool _Stopped(int32_t entry) const;
  int32_t _LayoutPlate() const { return layout_ == 1 ? kEventPlate : kPlate; }
  void _Advance();
  void _StepPictures(bool icons);
  void _ApplyPicture(bool icons);
  void _SetPicture(int32_t slot, int32_t index, const PictureBuffer& buffer);
  void _SwapPicture(bool icons);
  void _FreePicture(PictureBuffer& buffer);
  void _ClearPictures();

  FlashSlots* flash_;
  ProgramWorldStory* story_;
  TrialHudElement elements_[kEntries];
  int32_t window_state_ = kClosed;
  TrialTextReveal reveal_;
  float reveal_speed_ = 0.0f;
  int32_t held_frames_ = 0;
  int32_t auto_frames_ = 0;
  int32_t page_mark_enabled_ = 1;
  int32_t wait_requested_ = 0;
  int32_t auto_shown_ = 0;
  int32_t window_open_ = 0;
  int32_t layout_ = 0;
  int32_t auto_wait_ = 0;
  int32_t force_advance_ = 0;
  int32_t requested_speaker_ = -1;
  int32_t shown_speaker_ = -1;
  int32_t base_state_ = 0;
  PictureBuffer names_[kBuffers];
  PictureBuffer icons_[kBuffers];
  int32_t name_current_ = 0;
  int32_t icon_current_ = 0;
  int32_t name_swap_ = 0;
  int32_t icon_swap_ = 0;
};
