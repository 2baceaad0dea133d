#pragma once
// The debug main menu (mode 16): from it a developer starts the story (from
// the start, from a chapter's start points, or continuing a test play), the
// bonus modes and the novel test, edits the save image's options, looks at a
// chapter's best-record page, and opens the extra menu (galleries, the prize
// machine, the casino script, the intimacy events, the two sound checkers).
// Cancel on the main panel goes back to the debug title (mode 15).
//
// `DebugMainMenu` is the mode's state machine on the logic thread, one Step
// per logic frame, built like the debug title's: what it needs of the game
// goes through `DebugMainMenuServices`; the options are the save image's
// (SaveData); its panels live on the window thread and change only through
// posted `DebugMainPanelUpdate`s.
//
// Every wait for the mode resident set ends after kDebugMenuLoadTimeout
// frames at the latest (DebugMenuLoadWait): a set that fails or never comes
// puts a message on screen; decide goes on without it, cancel goes back to the
// debug title.
#include <cstdint>

#include "debug_menus/debug_main_menu_lists.h"
#include "debug_menus/debug_menu_input.h"
#include "debug_menus/debug_menu_load_wait.h"

// The panels, in the order they are created; the message panel shows what
// failed to load.
enum class DebugMainPanel : int32_t { kMain, kChapter, kChapterWindow, kScore, kOption, kExtra, kMessage, kCount };

// The description of an option row: its notebook entry's text and where it goes.
struct DebugOptionNote {
  const char16_t* text = nullptr;
  float x = 0.0f;
  float y = 0.0f;
};

// A change of one panel, posted to the window thread, which also plays `se`
// and applies the volumes marked in `apply_volumes` there. Texts point into
// the static lists and the resident tables.
struct DebugMainPanelUpdate {
  enum VolumeBits : int32_t { kBgm = 1, kSe = 2, kVoice = 4 };
  DebugMainPanel panel = DebugMainPanel::kMain;
  int32_t visible = 0;
  int32_t cursor = 0;
  int32_t has_continue = 0;   // main: a test play runs
  int32_t chapter_index = 0;  // chapter window, score
  int32_t chapter_count = 0;
  const char16_t* chapter_names[kDebugMaxChapters] = {};
  int32_t window_kinds[kDebugChapterKindCount] = {};
  int32_t window_row_count = 0;
  int32_t options[kDebugOptionValueRows] = {};
  DebugOptionNote note;       // the cursor row's description
  int32_t apply_volumes = 0;  // VolumeBits
  int32_t volumes[3] = {};    // BGM, SE (and jingle), voice: 0-10
  const char* se = nullptr;
  char message[DebugMenuLoadWait::kMessageSize] = {};
};

// What the mode uses of the game. The defaults do nothing: a resident set
// that is always ready, no chapters, no prize machine, no casino script.
class DebugMainMenuServices : public DebugModeResidentServices {
 public:

  virtual void RequestModeResident(int32_t) {}
  // Starts the menu's music unless it already plays.
  virtual void StartMenuBgm() {}
  virtual void ResetFrameDrawList() {}

  // The panels: created hidden, changed, killed (all posted).
  virtual void CreatePanels() {}
  virtual void PostPanel(const DebugMainPanelUpdate&) {}
  virtual void KillPanels() {}

  // The chapter table's rows from the first, at most `max`; returns the count.
  virtual int32_t ReadChapters(DebugChapter*, int32_t) { return 0; }
  // The notebook's description of an option row (by its key).
  virtual DebugOptionNote OptionNote(const char*) { return {}; }

  // Runs the prize machine to its end (it waits on its own frames).
  virtual void RunPrizeMachine() {}
  // The casino script: started (false when it cannot start), one frame of it
  // (false once it has ended), stopped.
  virtual bool StartCasinoScript() { return false; }
  virtual bool StepCasinoScript() { return false; }
  virtual void StopCasinoScript() {}
};

// What the menu keeps from one run of the mode to the next.
struct DebugMainMenuMemory {
  int32_t return_to_extra = 0;  // a mode left from the extra panel: open there again
  int32_t main_cursor = 0;
  int32_t extra_cursor = 0;
  int32_t chapter_cursor = 0;
  int32_t option_cursor = 0;
  int32_t window_kind = 0;
};
DebugMainMenuMemory& DebugMainMenuKept();
// Before every start of the mode from the debug title: opens on the main panel's first row.
void ResetDebugMainMenuState();

// The save image's value of an option row 0-7, and its setter.
int32_t GetDebugOption(int32_t row);
void SetDebugOption(int32_t row, int32_t value);

class DebugMainMenu {
 public:
  // The mode resident set of the menu itself.
  static constexpr int32_t kMenuResident = 1;

  enum class State : int32_t {
    kStarting,    // waits for the mode resident set
    kLoadFailed,  // a message; decide goes on, cancel back to the debug title
    kMain,
    kChapterList,
    kChapterWindow,
    kScore,
    kOption,
    kExtra,
    kLeaving,  // waits for the mode resident set of the chosen mode
    kBackFromPrizeMachine,
    kCasinoScript,
    kDone,
  };

  explicit DebugMainMenu(DebugMainMenuServices& services);

  // Set-up: the resident request, the panels, the music.
  void Start();
  // One logic frame; true once the next mode is set and the mode has ended.
  bool Step(const DebugMenuInput& input);

  State state() const { return state_; }
  int32_t chapter_count() const { return chapter_count_; }
  const DebugChapter& chapter(int32_t i) const { return chapters_[i]; }
  int32_t window_row_count() const { return window_count_; }
  int32_t window_cursor() const { return window_cursor_; }
  const char* message() const { return wait_.message(); }

 private:
  // The waits for the mode resident set (starting, leaving, back from the
  // prize machine), and where each goes on once it is over.
  void StepWaitResident();
  void Resume(State waited);
  void Opened();
  void StepFailed(const DebugMenuInput& input);
  void StepMain(const DebugMenuInput& input);
  void StepChapterList(const DebugMenuInput& input);
  void StepChapterWindow(const DebugMenuInput& input);
  void StepScore(const DebugMenuInput& input);
  void StepOption(const DebugMenuInput& input);
  void StepExtra(const DebugMenuInput& input);
  void StepCasinoScript();

  // The option row under the cursor changed by left / right (or reset by
  // decide); true when a value changed.
  bool ChangeOption(const DebugMenuInput& input);
  void StartStory(const char* script);
  // Hides the main panel, asks for the mode resident set of the chosen mode
  // and waits for it before the mode ends.
  void LeaveAfterResident(int32_t resident, const char* se);
  void Failed(State resume);
  void Exit();

  DebugCursorResult Move(DebugMainPanel panel, int32_t rows, int32_t* cursor, const DebugMenuInput& input);
  void Show(DebugMainPanel panel, int32_t cursor, const char* se = nullptr);
  void Hide(DebugMainPanel panel, const char* se = nullptr);
  void Post(DebugMainPanel panel, const char* se, int32_t apply_volumes = 0);

  DebugMainMenuServices& services_;
  DebugMainMenuMemory& kept_;
  State state_ = State::kStarting;
  State resume_ = State::kMain;  // the wait a load failure interrupted
  DebugMenuLoadWait wait_{"debug main menu", "the debug title"};
  int32_t has_continue_ = 0;
  DebugChapter chapters_[kDebugMaxChapters];
  int32_t chapter_count_ = 0;
  int32_t window_kinds_[kDebugChapterKindCount] = {};
  int32_t window_count_ = 0;
  int32_t window_cursor_ = 0;
  int32_t visible_[int32_t(DebugMainPanel::kCount)] = {};
  int32_t cursors_[int32_t(DebugMainPanel::kCount)] = {};
};
