#pragma once
// AdvBacklog: the story's past lines again, four at a time, with the
// speaker's face and name picture, and a line's voice replayed on decide.
// Owned by the story runtime, which opens it on BACK (or the touch pad) when
// lines exist, and by the handbook from its own page; the controller
// captures and freezes the screen, pauses the world (and, outside the
// handbook, the sound effects), and runs one AdvBacklogScreen until it ends.
// Flash "flash/common/common_backlog_<language>.ktc" in load group 9, loaded
// on every opening and released on every closing.
//
// Mended here: an empty ring opened from the handbook has no cursor (it had
// row -1); the row texts are copied on the logic thread, where the lines are
// appended, into buffers of the controller, which outlives its screens (they
// were copied on the window thread into a screen that could be gone).
#include <cstdint>

#include "adventure/adv_input.h"

class AdvUiSound;
class FlashSlots;

// One line of the ring as the screen shows it.
struct AdvBacklogEntry {
  static constexpr int32_t kTextUnits = 1024;
  static constexpr int32_t kVoiceBytes = 128;
  int32_t speaker = 0;       // the speaker's id
  int32_t icon = -1;         // the speaker's face number (PersonTable)
  bool show_icon = false;    // PersonTable's show-icon flag
  int32_t voice_length = 0;  // 0: no voice
};

// What the backlog reads of the story and asks of the game around it; the
// base has no lines and does nothing.
class AdvBacklogStory {
 public:
  virtual ~AdvBacklogStory() = default;
  virtual int32_t GetEntryCount() const { return 0; }
  // Entry n (0 the oldest): its head, and its text and voice cue copied into
  // the buffers (cut at their sizes); false past the count.
  virtual bool GetEntry(int32_t /*n*/, AdvBacklogEntry* /*entry*/, char16_t* /*text*/, char* /*voice*/) const {
    return false;
  }
  // The face number of a costumed speaker (BackLogCosplayTable), -1 none.
  virtual int32_t GetCosplayIcon(int32_t /*speaker*/) const { return -1; }
  // Column "system" of the worn costume's row, 0xRRGGBB.
  virtual uint32_t GetCostumeColor() const { return 0xffffff; }
  // The text language's suffix of the package and the name pictures.
  virtual const char* GetLanguageSuffix() const { return "US"; }
  // The height of the scroll bar's part.
  virtual float GetScrollHeight() const { return 400.0f; }
  virtual void SetWorldPaused(int32_t /*on*/) {}
  virtual void PauseSoundEffects(int32_t /*on*/) {}
  virtual void SetMenuOpen(int32_t /*on*/) {}
  virtual void RequestScreenCapture() {}
  virtual bool IsCaptureDone() const { return true; }
  virtual void FreezeScreen(int32_t /*on*/) {}
  virtual void ShowLoading(int32_t /*on*/) {}
  // A voice cue at volume 1; its handle (0 nothing started).
  virtual int32_t PlayVoice(const char* /*cue*/) { return 0; }
  virtual void StopVoice(int32_t /*handle*/) {}
  virtual void FailStory(const char* /*text*/) {}
};

class AdvBacklogScreen;

class AdvBacklog {
 public:
  enum State : int32_t { kClosed = 0, kOpening = 1, kCapture = 2, kRunning = 4, kClosing = 5, kClosedNow = 6 };
  static constexpr int32_t kRows = 4;

  AdvBacklog(FlashSlots& flash, AdvUiSound& sound, AdvBacklogStory& story)
      : flash_(flash), sound_(sound), story_(story) {}
  ~AdvBacklog();
  AdvBacklog(const AdvBacklog&) = delete;
  AdvBacklog& operator=(const AdvBacklog&) = delete;

  void Open(bool from_menu);
  // Once a frame while open.
  void Update(const AdvInput& input);
  bool IsClosed() const { return state_ == kClosed; }
  bool HasEntries() const { return story_.GetEntryCount() > 0; }
  void Release();

  int32_t GetState() const { return state_; }
  const AdvBacklogScreen* GetScreen() const { return screen_; }

  // The row texts handed to the flash: three per row, written in turn, so a
  // text stays put for the window frames that take it over after its logic
  // frame, even when the window thread runs behind.
  static constexpr int32_t kTextCopies = 3;
  struct RowTexts {
    char16_t text[kRows][kTextCopies][AdvBacklogEntry::kTextUnits] = {};
    int32_t next[kRows] = {};
  };

 private:
  FlashSlots& flash_;
  AdvUiSound& sound_;
  AdvBacklogStory& story_;
  AdvBacklogScreen* screen_ = nullptr;
  int32_t state_ = kClosed;
  bool from_menu_ = false;
  RowTexts texts_;
};

class AdvBacklogScreen {
 public:
  static constexpr int32_t kLoadGroup = 9;
  static constexpr int32_t kPriority = 105500;

  AdvBacklogScreen(FlashSlots& flash, AdvUiSound& sound, AdvBacklogStory& story, AdvBacklog::RowTexts& texts)
      : flash_(flash), sound_(sound), story_(story), texts_(texts) {}
  ~AdvBacklogScreen() { Release(); }
  AdvBacklogScreen(const AdvBacklogScreen&) = delete;
  AdvBacklogScreen& operator=(const AdvBacklogScreen&) = delete;

  void Start() { step_ = 1; }
  // True once the screen has closed.
  bool Update(const AdvInput& input);
  void Release();

  int32_t GetStep() const { return step_; }
  // -1: no cursor (no lines).
  int32_t GetCursor() const { return cursor_; }
  int32_t GetTop() const { return top_; }
  int32_t GetCount() const { return count_; }
  int32_t GetVoiceHandle() const { return voice_; }

 private:
  void _Input(const AdvInput& input);
  void _Draw();
  void _DrawRow(int32_t row);
  void _PlayCursor();
  void _Play(const char* label);
  // "backlog: WHAT line N of COUNT" (N the ring's entry under the cursor).
  void _ReportCursor(const char* what);
  // The rows' entries show from `top`: a changed row is copied now.
  void _Fill();

  FlashSlots& flash_;
  AdvUiSound& sound_;
  AdvBacklogStory& story_;
  AdvBacklog::RowTexts& texts_;
  int32_t slot_ = -1;
  int32_t package_ = 0;  // 1 requested, 2 loading, 3 ready
  int32_t step_ = 0;
  int32_t cursor_ = -1;
  int32_t top_ = 0;
  int32_t count_ = 0;
  int32_t voice_ = 0;
  int32_t filled_[AdvBacklog::kRows] = {-2, -2, -2, -2};  // entry each row shows
  AdvBacklogEntry entries_[AdvBacklog::kRows];
  char voices_[AdvBacklog::kRows][AdvBacklogEntry::kVoiceBytes] = {};
};
