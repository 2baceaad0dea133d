#include "app/mode_runners.h"

#include <utility>

#include "app/mode_run_loop.h"
#include "shell/mode_dispatcher.h"
#include "shell/save_data.h"

namespace {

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
  SetModeEnvironment(environment);
  ModeDispatcherHooks hooks = GetModeDispatcherHooks();
  InstallPassing(hooks, std::make_integer_sequence<int32_t, kGameModeCount>{});
  hooks.stopping = &ModeQuitting;
  hooks.runners[kGameModeLogo] = &RunLogoMode;
  hooks.runners[kGameModeTitle] = &RunTitleMode;
  hooks.runners[kGameModeSuccess] = &RunSuccessMode;
  hooks.runners[kGameModeRpg] = &RunRpgMode;
  hooks.runners[kGameModeVodeza] = &RunVodezaMode;
  hooks.runners[kGameModeNovel] = &RunNovelMode;
  SetModeDispatcherHooks(hooks);
}

const char* ModeTaskName(int32_t mode) {
  return mode >= 0 && mode < kGameModeCount ? kModes[mode].task_name : nullptr;
}
