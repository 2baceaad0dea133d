#pragma once
// The logic thread "MainThread" runs the game as straight-line code: the mode
// dispatcher runs one game mode after another (logo, title, extras, galleries,
// casino, bonus modes, test and debug modes) until a mode hands over to the
// story (mode -1); the story then runs until its scene ends and sets the next
// mode itself.
//
// Each mode is a runner: a function that loops once per logic frame through
// WaitNextFrame until it has chosen its successor with SetGameMode. The
// runners and the few things the dispatcher does around them (resetting the
// views before a mode, the fade before the debug menus, the story run) belong
// to layers above the shell, which install them here.
#include <cstddef>
#include <cstdint>

class KtThread;

enum GameModeId : int32_t {
  kGameModeStory = -1,  // hands over to the story run
  kGameModeLogo = 0,
  kGameModeTitle = 1,
  kGameModeExtra = 2,
  kGameModeSuccess = 3,  // board-game mode
  kGameModeRpg = 4,      // dungeon RPG mode
  kGameModeVodeza = 5,
  kGameModeNovel = 6,  // empty test mode
  kGameModeSoundGallery = 7,
  kGameModeEventGallery = 8,
  kGameModeMovieGallery = 9,
  kGameModeArtWorkGallery = 10,
  kGameModeShinmitsuEvent = 11,
  kGameModeExtraCasino = 12,
  kGameModeTwirlbox = 13,  // prize machine
  kGameModeMotionModel = 14,
  kGameModeDebugTitle = 15,
  kGameModeDebugMain = 16,
  kGameModeSeChecker = 17,
  kGameModeVoiceChecker = 18,
};
constexpr int32_t kGameModeCount = 19;  // runners 0-18

// A readable name of a mode for logs ("logo", "story", ...); "unknown" outside -1..18.
const char* GameModeName(int32_t mode);

// The mode to run next. A change is logged at info level as
// "mode 0 (logo) -> 1 (title)".
void SetGameMode(int32_t mode);
int32_t GetGameMode();

// The mode MainThreadProc starts in: the logo unless a test or a data maker
// asks for another ("--mode N").
void SetFirstGameMode(int32_t mode);

// What the layers above the shell give the dispatcher, installed at start-up.
// Not installed, no mode has a runner, no view is reset and there is no story.
class IModeDispatcherService {
 public:
  virtual ~IModeDispatcherService() = default;
  // Runs mode `mode` (0-18) until it has chosen its successor; false, at
  // once, when this build has no runner for it.
  virtual bool RunMode(int32_t /*mode*/) { return false; }
  // Whether RunMode has a runner for `mode`.
  virtual bool HasRunner(int32_t /*mode*/) { return false; }
  // Posts the view resets before each mode (view targets off and destroyed,
  // the screen unfrozen, the views' postprocess reset).
  virtual void ResetViews() {}
  // Before the debug title and the debug main menu: restarts the running
  // fade-out at speed 60.
  virtual void BeforeDebugMenu() {}
  // The story run; it sets the next mode when its scene ends. False when
  // there is no story to run: a frame passes and the title follows.
  virtual bool RunStory() { return false; }
  // True once the program quits: a runner that returns then leaves its mode
  // as it is, and the dispatcher and the story stop instead of going on.
  virtual bool Stopping() { return false; }
};
// Null: back to the default. It may be changed while the logic thread runs
// (the dispatcher asks for it again at every mode); the installed object must
// outlive its use there.
void SetModeDispatcherService(IModeDispatcherService* service);
// The service in force; never null.
IModeDispatcherService& GetModeDispatcherService();
// Start-up: logs (as a warning) a dispatcher service nobody installed; returns 1 then, else 0.
int32_t LogMissingModeDispatcherService();

// Runs modes until the mode becomes -1 (or the program quits). A mode outside
// 0-18 runs the title.
// A runner that is not installed ends its mode by going to the title; with no
// title runner either, the dispatcher hands over to the story rather than spin.
void RunGameMode();

// The body of "MainThread": starts at the logo, then alternates RunGameMode
// and the story run until the thread is asked to stop; marks the thread ready
// and returns 0.
int32_t MainThreadProc(KtThread* thread, void* user_data);

// The story's start script or label: a 128-byte buffer. SetStoryStartScript
// keeps at most 127 bytes of a longer text (cut at a byte, never overrun).
constexpr size_t kStoryStartNameSize = 128;
const char* GetStoryStartName();
void SetStoryStartScript(const char* text);
void ClearStoryStartName();

// Where the title menu and the extras menu reopen.
void SetTitleMenuCursor(int32_t group, int32_t item);
void GetTitleMenuCursor(int32_t* group, int32_t* item);
void SetExtraMenuCursor(int32_t item, int32_t value);
void GetExtraMenuCursor(int32_t* item, int32_t* value);

// Set by the casino's prize exchange and payouts; cleared by the extras casino
// mode on entry.
void SetCasinoChanged();
void ClearCasinoChanged();
int32_t IsCasinoChanged();

// Restores the dispatcher's globals to their start values, the service
// included (tests).
void ResetModeDispatcherForTest();
