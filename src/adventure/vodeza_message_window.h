#pragma once
// VodezaMessageWindow: the date mode's dialogue window, a twin of the
// adventure's AdvMessageWindow on the same typing machine (AdvMessageTyping:
// typing, the button wait, hold-to-skip, auto mode, hide and show, the
// advance) with the date mode's own packages and these differences:
// - the window style (0 the date's conversation window, 1 the event window)
//   changes when the story plays a label, not in the frame step;
// - the conversation window follows the date calendar's day and night
//   (its frame, name base and effect parts, and the page icon's entries)
//   instead of the story's window look;
// - the text goes to "MESSAGE_VODEZA" of the conversation window (colour
//   column 1) or "MESSAGE_WHITE" of the event window (column 0), and is set
//   again every frame of the wait;
// - a typing line is shown whole after 30 auto frames; no reaction voice
//   holds the wait;
// - the event window brings the name plate with it ("fl_event_in",
//   "fl_event_out"); "fl_out" clears nothing early.
// The name plate is double-buffered as the adventure's: pictures from
// "flash/vodeza/ktcpack/chara_name_<language>.ktc", the change labels of
// AdvNamePlate::ChangeLabels, the swap when the plate's animation ends.
//
// It draws on the FlashSlots its owner hands in, takes name pictures from
// AdvPictures, and asks the date state of the VodezaHost. A window package
// that cannot load ends the story when a label is asked of it; a missing
// plate or page icon is left out.
#include <cstdint>

#include "adventure/adv_input.h"
#include "adventure/adv_message_story.h"
#include "adventure/adv_message_text.h"

class AdvPictures;
class FlashSlots;
class VodezaHost;

class VodezaMessageWindow : private AdvPageIconLooks {
 public:
  enum Part : int32_t { kConversation = 0, kEvent = 1, kPlate = 2, kPageIcon = 3, kPlayers = 4, kPictures = 4 };
  enum State : int32_t { kClosed = 1, kTyping = 2, kWaiting = 3, kAdvancing = 4, kClosing = 5 };
  // Resource load states: 0 not wanted, 1 wanted, 2 package requested, 3 to
  // load, 4 loading, 5 loaded, 6 package loaded, 7 active; 8 missing (ours:
  // never loads, counted as loaded).
  enum Load : int32_t {
    kUnwanted = 0, kWanted = 1, kRequested = 2, kToLoad = 3, kLoading = 4,
    kLoaded = 5, kPackageLoaded = 6, kActive = 7, kMissing = 8
  };
  static constexpr int32_t kNobody = 998;
  static constexpr int32_t kNeverHero = 999;
  static constexpr int32_t kFastTypeAutoFrames = 30;
  static constexpr int32_t kLoadGroup = 5;
  static constexpr float kPlaySpeed = 16.0f;
  static constexpr int32_t kNightParts = 10;
  static constexpr int32_t kNightIconParts = 8;

  VodezaMessageWindow(FlashSlots& flash, VodezaHost& host, AdvPictures& pictures);
  ~VodezaMessageWindow() { Release(); }
  VodezaMessageWindow(const VodezaMessageWindow&) = delete;
  VodezaMessageWindow& operator=(const VodezaMessageWindow&) = delete;

  // The story's side and the sound (null: the do-nothing answers); both must
  // outlive the window. Before the first frame it also takes the story's window style.
  void SetServices(AdvMessageStory* story, AdvMessageSound* sound);

  // --- The story's calls (as AdvMessageWindow's)
  int32_t SetSpeaker(int32_t plate, int32_t speaker);
  void SetMessageText(const char16_t* text, float speed);
  void ClearText() { typing_.Clear(); }
  void ShowPageIcon(int32_t flag);
  void SetWaitButton(int32_t flag) { typing_.SetWaitButton(flag); }
  // 0 while the window of the story's style is still loading (ask again), else 1.
  int32_t PlayLabel(int32_t part, const char* name);
  void Update(const AdvInput& input, bool auto_mode);
  void Release();
  // True once after a line was advanced and cleared.
  bool TakeMessageDone() { return typing_.TakeDone(); }

  // --- Queries
  int32_t GetWindowState() const { return typing_.GetState(); }
  bool IsOpen() const { return typing_.GetState() != kClosed; }
  bool IsWaiting() const { return typing_.GetState() == kWaiting; }
  bool IsTextComplete() const { return typing_.text().IsComplete(); }
  bool IsTextShown() const { return (IsWaiting() || GetWindowState() == kTyping) && typing_.text().GetPosition() != 0; }
  // No resource still loading.
  bool IsLoaded() const;
  const char16_t* GetText() const { return typing_.text().GetLine(); }
  const char16_t* GetDictionaryText() const { return typing_.GetComposed(); }
  int32_t GetAutoWait() const { return typing_.GetAutoWait(); }
  int32_t IsAwaitingButton() const { return typing_.GetWaitButton(); }
  int32_t GetWindowStyle() const { return window_style_; }
  int32_t GetLoadState(int32_t resource) const { return load_[resource >= 0 && resource <= kPictures ? resource : 0]; }
  int32_t GetSlot(int32_t part) const { return slots_[part >= 0 && part < kPlayers ? part : 0]; }
  int32_t GetNightCache() const { return night_; }
  int32_t GetSpeaker() const { return speaker_; }
  int32_t GetPlateId() const { return plate_; }
  int32_t GetBufferId(int32_t i) const { return buffers_[i & 1].id; }
  bool IsSwapPending() const { return swap_pending_; }
  // The event window's name plate shown (the auto icon's flag serves it too).
  bool IsEventPlateShown() const { return auto_icon_shown_ != 0; }

 private:
  struct Buffer {
    int32_t state = 0;  // 0 empty, 1 to load, 2 loading, 3 to apply, 4 applied
    int32_t id = -1;
    int32_t picture = -1;  // AdvPictures handle
  };

  // The typing machine's questions (adv_message_text.h).
  bool PostText(const char16_t* text) override;
  bool TakesAutoToggle() const override { return page_icon_enabled_ != 0; }
  void JumpPageIcon(const char* label) override { _Goto(kPageIcon, label); }
  void PlayPageIcon(const char* label) override { PlayLabel(kPageIcon, label); }
  bool HoldsWaiting() const override { return story_->IsRestoringScene(); }

  static AdvMessageTypingRules _Rules();
  void _SwitchStyle();
  void _LoadResources();
  void _SetUp(int32_t part);
  void _Play(int32_t part, const char* name);
  void _Goto(int32_t part, const char* label);
  bool _IsPlayEnd(int32_t part) const;
  void _Close();
  void _UpdateActivity();
  void _UpdateNightTextures();
  // The name plate.
  bool _StepPlate();
  void _Apply();
  void _ShowPicture(int32_t index, const Buffer& buffer);
  void _FreeBuffer(Buffer& buffer);
  void _FinishSwap();
  bool _HoldsName() const;

  FlashSlots& flash_;
  VodezaHost& host_;
  AdvPictures& pictures_;
  AdvMessageStory default_story_;
  AdvGameMessageSound default_sound_;
  AdvMessageStory* story_ = &default_story_;
  AdvMessageSound* sound_ = &default_sound_;
  AdvMessageTyping typing_{*this, _Rules()};

  int32_t slots_[kPlayers] = {-1, -1, -1, -1};
  int32_t load_[kPictures + 1] = {};
  int32_t package_ = -1;  // the language's name pictures (AdvPictures handle)
  // A label asked of a part before its player had loaded.
  char pending_[kPlayers][32] = {};
  int32_t active_[kPlayers] = {-1, -1, -1, -1};
  int32_t name_base_ = -1;  // "p_name_base" of the event window as last set
  bool started_ = false;
  bool failed_ = false;

  int32_t window_style_ = 0;
  int32_t night_ = -1;  // the night flag the pictures were looked up for, -1 none
  int32_t page_icon_enabled_ = 1;
  int32_t window_shown_ = 0;

  Buffer buffers_[2];
  int32_t current_ = 0;
  bool swap_pending_ = false;
  int32_t speaker_ = -1;
  int32_t previous_speaker_ = -1;
  int32_t plate_ = -1;
  int32_t previous_plate_ = -1;
};
