#include "shell/mode_dispatcher.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "kernel/log.h"
#include "kernel/service_slot.h"
#include "kernel/thread.h"
#include "media/media_install.h"
#include "shell/logic_frame_pacer.h"

namespace {

// The mode is a logic-thread value; logs and tests may read it from other
// threads, hence an atomic with relaxed order.
std::atomic<int32_t> g_game_mode{kGameModeLogo};
int32_t g_first_mode = kGameModeLogo;
// Installed before the logic thread starts and read on it; a test may
// install its own while the thread runs.
KtServiceSlot<IModeDispatcherService> g_service;

char g_story_start_name[kStoryStartNameSize] = {};
int32_t g_title_group = 0;
int32_t g_title_item = 0;
int32_t g_extra_item = 0;
int32_t g_extra_value = 0;
std::atomic<int32_t> g_casino_changed{0};

constexpr const char* kModeNames[kGameModeCount] = {
    "logo",          "title",          "extras",          "board game",           "dungeon RPG",
    "vodeza",        "novel test",     "sound gallery",   "event gallery",        "movie gallery",
    "artwork gallery", "intimacy events", "extras casino", "prize machine",        "motion viewer",
    "debug title",   "debug main menu", "sound-effect checker", "voice checker",
};

bool IsRunnerMode(int32_t mode) { return mode >= 0 && mode < kGameModeCount; }

bool Stopping() { return GetModeDispatcherService().Stopping(); }

}  // namespace

const char* GameModeName(int32_t mode) {
  if (mode == kGameModeStory) return "story";
  return IsRunnerMode(mode) ? kModeNames[mode] : "unknown";
}

void SetGameMode(int32_t mode) {
  const int32_t old = g_game_mode.exchange(mode, std::memory_order_relaxed);
  if (old == mode) return;
  char line[96];
  std::snprintf(line, sizeof(line), "mode %d (%s) -> %d (%s)", old, GameModeName(old), mode, GameModeName(mode));
  KtMediaReport(line);
}

int32_t GetGameMode() { return g_game_mode.load(std::memory_order_relaxed); }

void SetFirstGameMode(int32_t mode) { g_first_mode = mode; }

void SetModeDispatcherService(IModeDispatcherService* service) { g_service.Install(service); }

IModeDispatcherService& GetModeDispatcherService() { return g_service.Get(); }

int32_t LogMissingModeDispatcherService() { return g_service.LogIfMissing("mode dispatcher"); }

void RunGameMode() {
  GetModeDispatcherService().ResetViews();
  int32_t mode = GetGameMode();
  while (mode != kGameModeStory) {
    if (!IsRunnerMode(mode)) {
      SetGameMode(kGameModeTitle);
      mode = kGameModeTitle;
    }
    IModeDispatcherService& service = GetModeDispatcherService();
    if (mode == kGameModeDebugTitle || mode == kGameModeDebugMain) service.BeforeDebugMenu();
    if (!service.RunMode(mode)) {
      // Nothing can run this mode in this build: go on to the title, and hand
      // over to the story when the title itself is missing, so the logic
      // thread never spins on a mode nobody runs.
      KtLog(KtLogLevel::kWarning, "mode %d (%s) has no runner", mode, GameModeName(mode));
      SetGameMode(mode != kGameModeTitle && service.HasRunner(kGameModeTitle) ? kGameModeTitle : kGameModeStory);
    }
    if (Stopping()) return;
    mode = GetGameMode();
  }
}

int32_t MainThreadProc(KtThread* thread, void*) {
  SetGameMode(g_first_mode);
  while (thread == nullptr || !thread->stop_requested()) {
    RunGameMode();
    if (Stopping() || (thread != nullptr && thread->stop_requested())) break;
    if (!GetModeDispatcherService().RunStory()) {
      // No story to run: a frame passes and the title follows.
      WaitNextFrame();
      SetGameMode(kGameModeTitle);
    }
    // A run that ended the program (a start script that does not exist) shows no title.
    if (Stopping()) break;
  }
  if (thread != nullptr) thread->SetReady();
  return 0;
}

const char* GetStoryStartName() { return g_story_start_name; }

void SetStoryStartScript(const char* text) {
  if (text == nullptr) {
    ClearStoryStartName();
    return;
  }
  const size_t length = strnlen(text, kStoryStartNameSize - 1);
  std::memcpy(g_story_start_name, text, length);
  g_story_start_name[length] = '\0';
}

void ClearStoryStartName() { std::memset(g_story_start_name, 0, sizeof(g_story_start_name)); }

void SetTitleMenuCursor(int32_t group, int32_t item) {
  g_title_group = group;
  g_title_item = item;
}

void GetTitleMenuCursor(int32_t* group, int32_t* item) {
  if (group != nullptr) *group = g_title_group;
  if (item != nullptr) *item = g_title_item;
}

void SetExtraMenuCursor(int32_t item, int32_t value) {
  g_extra_item = item;
  g_extra_value = value;
}

void GetExtraMenuCursor(int32_t* item, int32_t* value) {
  if (item != nullptr) *item = g_extra_item;
  if (value != nullptr) *value = g_extra_value;
}

void SetCasinoChanged() { g_casino_changed.store(1, std::memory_order_relaxed); }
void ClearCasinoChanged() { g_casino_changed.store(0, std::memory_order_relaxed); }
int32_t IsCasinoChanged() { return g_casino_changed.load(std::memory_order_relaxed); }

void ResetModeDispatcherForTest() {
  g_game_mode.store(kGameModeLogo, std::memory_order_relaxed);
  g_first_mode = kGameModeLogo;
  SetModeDispatcherService(nullptr);
  ClearStoryStartName();
  g_title_group = g_title_item = g_extra_item = g_extra_value = 0;
  ClearCasinoChanged();
}
