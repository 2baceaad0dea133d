#pragma once
// The debug title (mode 15): the developers' entry screen. It shows its flash
// title, waits for a key, and offers a top menu (by the debug menu level) from
// which a developer starts the debug main menu on a new game or a loaded save,
// runs the script test menu, launches any minigame on a chosen stage, or
// enters the product's own flows (title, title with everything unlocked, logo).
//
// `DebugTitleMenu` is the mode's state machine on the logic thread, one Step
// per logic frame. Everything it touches outside itself goes through
// `DebugTitleServices` (the game's start-up installs the real ones);
// the panels it shows live on the window thread and change only through
// posted `DebugPanelUpdate`s.
//
// Waits for the title's flash package and for the mode resident set end after
// kDebugTitleLoadTimeout frames at the latest: a package that fails (or never
// comes) puts a message on screen; decide goes on without it, cancel goes back
// to the product title.
#include <cstdint>

#include "debug_menus/debug_menu_input.h"
#include "debug_menus/debug_menu_load_wait.h"
#include "debug_menus/debug_title_menu_lists.h"

inline constexpr const char* kDebugTitleBgm = "Q7_BGM_001";
inline constexpr const char* kDebugTitleFlash = "flash/title/dbg_title.ktc";
inline constexpr int32_t kDebugTitleFlashGroup = 10;
inline constexpr int32_t kDebugTitleLoadTimeout = kDebugMenuLoadTimeout;

// A change of one panel, posted to the window thread; it plays `se` there
// when set. Rows and labels point into the static lists.
struct DebugPanelUpdate {
  static constexpr int32_t kMaxRows = 14;
  static constexpr int32_t kMessageSize = DebugMenuLoadWait::kMessageSize;
  DebugTitlePanel panel = DebugTitlePanel::kTitle;
  int32_t visible = 0;
  int32_t cursor = 0;
  int32_t decided = 0;
  int32_t row_count = 0;
  const char16_t* rows[kMaxRows] = {};
  const char* se = nullptr;
  char message[kMessageSize] = {};  // the title panel's line; empty: none
};

// A minigame started from the menus (runs to its end inside the mode).
struct DebugMinigameLaunch {
  int32_t minigame = 0;       // DebugMinigame
  int32_t row = -1;           // row of its list or stage menu; -1: none
  const char* stage = nullptr;  // the row's stage name ("stage003", "theory_stage2", "reel01"), or null
};

// What the mode uses of the game. The defaults do nothing: no title flash
// (slot -1), a resident set that is always ready, no minigames.
class DebugTitleServices : public DebugModeResidentServices {
 public:

  virtual int32_t DebugMenuLevel() { return 0; }
  // Posts the view resets, enables the cameras, starts the fade-in.
  virtual void ResetDebugModeScreen() {}
  virtual void ResetFrameDrawList() {}

  // The title flash: a slot, or -1 when it cannot even be asked for.
  virtual int32_t LoadTitleFlash() { return -1; }
  virtual bool IsFlashLoaded(int32_t) { return false; }
  virtual bool IsFlashFailed(int32_t) { return true; }
  virtual bool IsFlashPlayEnd(int32_t) { return true; }
  virtual void PlayFlashLabel(int32_t, const char*) {}
  virtual void ReleaseFlash(int32_t) {}

  virtual void RequestModeResident() {}

  // Starts the title's music unless it already plays.
  virtual void StartTitleBgm() {}
  virtual void StopBgm(int32_t) {}

  // The panels: created hidden, changed, killed (all posted).
  virtual void CreatePanels() {}
  virtual void PostPanel(const DebugPanelUpdate&) {}
  virtual void KillPanels() {}

  // The save image. (The debug main menu's state is reset directly:
  // ResetDebugMainMenuState.)
  virtual void InitNewGame() {}
  virtual void SetTestPlay() {}
  virtual void UnlockAll() {}
  // What the player can act on, told to scripted input that waits for it.
  virtual void Report(const char* /*event*/) {}
  virtual void OpenLoadScreen() {}
  // 0 while the load screen runs; then 1.
  virtual int32_t PollLoadScreen() { return 1; }
  virtual bool WasLoaded() { return false; }

  // The casino window must be open before its list shows.
  virtual bool IsCasinoWindowOpen() { return true; }
  virtual void DestroyCasinoWindow() {}
  // Runs a minigame to its end (it waits on its own frames).
  virtual void RunMinigame(const DebugMinigameLaunch&) {}

  // The minigame-skip switch the trial minigames read (BACK ends one as
  // skipped while it is on): its state (0 off, 1 on) and its setter.
  virtual int32_t IsMinigameSkipOn() { return 0; }
  virtual void SetMinigameSkipOn(int32_t) {}
};

class DebugTitleMenu {
 public:
  // The story script the script test entry starts.
  static constexpr const char* kTestMenuScript = "test/Testmenu";

  enum class State : int32_t {
    kTitleIn,        // waits for the title flash and the mode resident set
    kLoadFailed,     // a message; decide goes on, cancel back to the title
    kAnyKey,         // waits for any key
    kAnyKeyDelay,    // 15 frames after the key
    kTopMenu,
    kLoadScreen,
    kMinigameMenu,
    kProductMenu,
    kTheoryStageMenu,
    kListMenu,
    kCasinoOpening,
    kBackFromLaunch,  // waits for the mode resident set after a minigame
    kLeaving,         // waits for the title's "fl_out"
    kDone,
  };

  explicit DebugTitleMenu(DebugTitleServices& services);

  // Set-up: the screen reset, the title load, the top-menu entries, the
  // panels, the music.
  void Start();
  // One logic frame; true once the next mode is set and the mode has ended.
  bool Step(const DebugMenuInput& input);

  State state() const { return state_; }
  int32_t top_count() const { return top_count_; }
  const DebugMenuEntry* top_entry(int32_t i) const { return i >= 0 && i < top_count_ ? top_[i] : nullptr; }
  int32_t cursor(DebugTitlePanel panel) const { return cursors_[int32_t(panel)]; }
  int32_t list() const { return list_; }
  const char* message() const { return wait_.message(); }

 private:
  void StepTitleIn();
  void StepTop(const DebugMenuInput& input);
  void StepMinigame(const DebugMenuInput& input);
  void StepProduct(const DebugMenuInput& input);
  void StepTheoryStage(const DebugMenuInput& input);
  void StepList(const DebugMenuInput& input);
  void StepBackFromLaunch();
  void StepLeaving();

  // Cursor handling of a panel; posts the move.
  DebugCursorResult Move(DebugTitlePanel panel, const DebugMenuInput& input);
  void Show(DebugTitlePanel panel, const char* se = nullptr);
  void Hide(DebugTitlePanel panel, const char* se = nullptr);
  void MarkDecided(DebugTitlePanel panel);
  void Failed(State resume);
  void Report(const char* event);
  // The set-up every minigame launch shares, then the launch and the wait to come back.
  void LaunchMinigame(const DebugMinigameLaunch& launch, DebugTitlePanel back);
  void ReturnToLaunchMenu();
  void Leave(int32_t mode, bool hide_title);
  void Exit();
  void Post(DebugTitlePanel panel, const char* se);
  // The row labels of a panel (up to DebugPanelUpdate::kMaxRows); returns the row count.
  int32_t Labels(DebugTitlePanel panel, const char16_t** labels) const;
  int32_t RowCount(DebugTitlePanel panel) const;

  DebugTitleServices& services_;
  State state_ = State::kTitleIn;
  State resume_ = State::kAnyKey;  // where decide goes from a load failure
  int32_t flash_slot_ = -1;
  int32_t wait_frames_ = 0;  // the 15 frames after the key
  DebugMenuLoadWait wait_{"debug title", "the title"};
  int32_t top_count_ = 0;
  const DebugMenuEntry* top_[kDebugTopMaxEntries] = {};
  int32_t cursors_[int32_t(DebugTitlePanel::kCount)] = {};
  int32_t visible_[int32_t(DebugTitlePanel::kCount)] = {};
  int32_t decided_[int32_t(DebugTitlePanel::kCount)] = {};
  int32_t list_cursors_[kDebugListCount] = {};
  int32_t list_ = kDebugListBrainDrive;
  DebugTitlePanel back_panel_ = DebugTitlePanel::kMinigame;
  bool back_restarts_bgm_ = false;
};
