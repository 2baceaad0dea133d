#include "app/mode_runners.h"

#include <atomic>

#include "flash/game_flash_manager.h"
#include "kernel/task.h"
#include "media/pad.h"
#include "media/pad_input_manager.h"
#include "shell/logic_frame_pacer.h"
#include "shell/mode_dispatcher.h"
#include "shell/render_command_queue.h"
#include "shell/save_data.h"

namespace {

ModeRunnerEnvironment g_environment;

struct ModeInfo {
  const char* task_name;
  int32_t exit_mode;  // where the mode's screen leaves to
};

// Galleries, the casino and the prize machine return to the extras; the extras
// and the bonus modes to the title; the two test modes to the debug main menu.
constexpr ModeInfo kModes[kGameModeCount] = {
    {"LogoTask", kGameModeTitle},
    {"TitleSequenceTask", kGameModeTitle},
    {"ExtraTask", kGameModeTitle},
    {"SuccessTask", kGameModeTitle},
    {"RpgTask", kGameModeTitle},
    {"VodezaModeTask", kGameModeTitle},
    {"NovelTask", kGameModeDebugMain},
    {"SoundGalleryTask", kGameModeExtra},
    {"EventGalleryTask", kGameModeExtra},
    {"MovieGalleryTask", kGameModeExtra},
    {"ArtWorkGalleryTask", kGameModeExtra},
    {"ShinmitsuEventTask", kGameModeExtra},
    {"ExtraCasinoTask", kGameModeExtra},
    {"ExtraTwirlboxTask", kGameModeExtra},
    {"", kGameModeDebugMain},
    {"DebugTitleTask", kGameModeTitle},
    {"DebugMainTask", kGameModeTitle},
    {"SeCheckerTask", kGameModeDebugMain},
    {"VoiceCheckerTask", kGameModeDebugMain},
};

// The task of the running mode: written by the posted creation on the window
// thread, read by the logic thread only after a further frame.
struct ModeTaskSlot {
  std::atomic<KtTask*> task{nullptr};
  const char* name = nullptr;
};
ModeTaskSlot g_slot;

void CreateModeTask(void* payload) {
  auto* slot = static_cast<ModeTaskSlot*>(payload);
  KtTask* root = g_environment.task_root != nullptr ? g_environment.task_root() : nullptr;
  if (root == nullptr) return;
  slot->task.store(new KtTask(root, slot->name));
}

void KillModeTask(void* payload) {
  auto* task = static_cast<KtTask*>(payload);
  if (task != nullptr) task->Kill();
}

bool Quitting() { return g_environment.quitting != nullptr && g_environment.quitting(); }
int32_t BootState() { return g_environment.boot_state != nullptr ? g_environment.boot_state() : 3; }

// The common shape; `step` is one frame of the mode's state machine and
// returns true once the next mode is chosen.
template <typename Step>
void RunMode(int32_t mode, Step step) {
  g_slot.task.store(nullptr);
  g_slot.name = kModes[mode].task_name;
  RenderCommandQueue& queue = RenderCommandQueue::Instance();
  queue.Post(&CreateModeTask, &g_slot, 0);
  for (;;) {
    WaitNextFrame();
    // Nothing follows: the dispatcher sees the quit too and stops.
    if (Quitting()) break;
    if (step()) break;
  }
  queue.Post(&KillModeTask, g_slot.task.exchange(nullptr), 0);
  if (g_environment.reset_frame_draw_list != nullptr) g_environment.reset_frame_draw_list();
}

// The key action of the decide button on the keyboard (return_button).
constexpr int32_t kActionDecide = 34;

bool IsDecidePressed() {
  const PadInputManager* input = PadInputManager::GetInstance();
  if (input == nullptr) return false;
  const KtPad* pad = input->pad();
  return (pad != nullptr && pad->IsDecideTrigger()) || input->IsKeyActionTrigger(kActionDecide) != 0;
}

void RunLogoMode() {
  // The logo waits for the start-up to end (boot state 3) and for its task.
  RunMode(kGameModeLogo, [] {
    if (BootState() < 3 || g_slot.task.load() == nullptr) return false;
    const char* script = g_environment.start_script;
    if (script != nullptr && script[0] != '\0') {
      StartNewGameStory(script);
    } else {
      SetGameMode(kModes[kGameModeLogo].exit_mode);
    }
    return true;
  });
}

// The title screen's flash movie: it comes in ("fl_in") once loaded, then
// waits ("fl_wait") for as long as the title stays. A package that cannot
// be had leaves the title without a picture, never stuck.
class TitleScreen {
 public:
  static constexpr const char* kPackage = "flash/title/title_menu.ktc";
  static constexpr int32_t kLoadGroup = 10;
  static constexpr int32_t kLayer = -1;  // full screen, under the loading screen and fades

  void Step() {
    GameFlashManager* flash = GameFlashManager::GetInstance();
    if (flash == nullptr) return;
    switch (stage_) {
      case Stage::kStart:
        slot_ = flash->Load(kPackage, kLoadGroup, -1);
        stage_ = slot_ >= 0 ? Stage::kLoading : Stage::kShown;
        break;
      case Stage::kLoading:
        if (flash->IsFailed(slot_)) {
          Release();
          stage_ = Stage::kShown;
        } else if (flash->IsLoaded(slot_)) {
          flash->SetLayer(slot_, kLayer);
          flash->GotoLabelName(slot_, "fl_in", 1);
          stage_ = Stage::kComingIn;
        }
        break;
      case Stage::kComingIn:
        if (flash->IsPlayEnd(slot_)) {
          flash->GotoLabelName(slot_, "fl_wait", 1);
          stage_ = Stage::kShown;
        }
        break;
      case Stage::kShown:
        break;
    }
  }
  void Release() {
    if (GameFlashManager* flash = GameFlashManager::GetInstance(); flash != nullptr && slot_ >= 0) flash->Release(slot_);
    slot_ = -1;
  }

 private:
  enum class Stage { kStart, kLoading, kComingIn, kShown };
  Stage stage_ = Stage::kStart;
  int32_t slot_ = -1;
};

void RunTitleMode() {
  // The title menu is what the player leaves the game from: it stays. Until
  // its menu exists, decide starts a new game at the prologue.
  TitleScreen screen;
  RunMode(kGameModeTitle, [&screen] {
    screen.Step();
    if (!IsDecidePressed()) return false;
    StartNewGameStory(kNewGameScript);
    return true;
  });
  screen.Release();
}

template <int32_t kMode>
void RunPassingMode() {
  RunMode(kMode, [] {
    SetGameMode(kModes[kMode].exit_mode);
    return true;
  });
}

template <int32_t... kMode>
void InstallPassing(ModeDispatcherHooks& hooks, std::integer_sequence<int32_t, kMode...>) {
  ((hooks.runners[kMode] = &RunPassingMode<kMode>), ...);
}

}  // namespace

void StartNewGameStory(const char* reference) {
  SaveData::InitNewGame();
  SetStoryStartScript(reference);
  SetGameMode(kGameModeStory);
}

void InstallModeRunners(const ModeRunnerEnvironment& environment) {
  g_environment = environment;
  ModeDispatcherHooks hooks = GetModeDispatcherHooks();
  InstallPassing(hooks, std::make_integer_sequence<int32_t, kGameModeCount>{});
  hooks.stopping = &Quitting;
  hooks.runners[kGameModeLogo] = &RunLogoMode;
  hooks.runners[kGameModeTitle] = &RunTitleMode;
  SetModeDispatcherHooks(hooks);
}

const char* ModeTaskName(int32_t mode) {
  return mode >= 0 && mode < kGameModeCount ? kModes[mode].task_name : nullptr;
}
