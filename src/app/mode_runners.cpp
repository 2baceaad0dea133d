#include "app/mode_runners.h"

#include <utility>

#include "app/game.h"
#include "app/mode_run_loop.h"
#include "menus/menu_text_panel.h"
#include "menus/title_menu.h"
#include "postprocess/fade_screen_manager.h"
#include "save/save_data.h"
#include "shell/mode_dispatcher.h"

namespace {

struct ModeInfo {
  const char* task_name;  // null: no mode task (the debug menus' panels are their tasks)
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
    {nullptr, kGameModeTitle},
    {nullptr, kGameModeDebugTitle},
    {nullptr, kGameModeDebugMain},
    {nullptr, kGameModeDebugMain},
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
  hooks.before_debug_menu = [] { FadeScreenManager::GetInstance()->RestartFadeOut(60.0f); };
  hooks.runners[kGameModeLogo] = &RunLogoMode;
  hooks.runners[kGameModeTitle] = &RunTitleMode;
  hooks.runners[kGameModeMotionModel] = &RunMotionModelMode;
  hooks.runners[kGameModeExtra] = &RunExtraMode;
  hooks.runners[kGameModeSoundGallery] = &RunSoundGalleryMode;
  hooks.runners[kGameModeEventGallery] = &RunEventGalleryMode;
  hooks.runners[kGameModeMovieGallery] = &RunMovieGalleryMode;
  hooks.runners[kGameModeArtWorkGallery] = &RunArtWorkGalleryMode;
  hooks.runners[kGameModeShinmitsuEvent] = &RunShinmitsuEventMode;
  hooks.runners[kGameModeExtraCasino] = &RunExtraCasinoMode;
  hooks.runners[kGameModeTwirlbox] = &RunTwirlboxMode;
  MenuTextPanel::SetTaskRoot(environment.task_root);
  TitleMenu::SetQuitHandler(&RequestQuit);
  hooks.runners[kGameModeSuccess] = &RunSuccessMode;
  hooks.runners[kGameModeRpg] = &RunRpgMode;
  hooks.runners[kGameModeVodeza] = &RunVodezaMode;
  hooks.runners[kGameModeNovel] = &RunNovelMode;
  SetModeDispatcherHooks(hooks);
}

const char* ModeTaskName(int32_t mode) {
  return mode >= 0 && mode < kGameModeCount ? kModes[mode].task_name : nullptr;
}
