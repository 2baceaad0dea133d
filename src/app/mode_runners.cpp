#include "app/mode_runners.h"

#include "app/debug_title_runner.h"
#include "app/game.h"
#include "app/mode_run_loop.h"
#include "menus/menu_text_panel.h"
#include "menus/title_menu.h"
#include "postprocess/fade_screen_manager.h"
#include "save/save_data.h"
#include "shell/game_server.h"
#include "shell/mode_dispatcher.h"
#include "trial/trial_result_viewer.h"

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

// A mode whose screen is not built yet takes the exit its screen would take.
void RunPassingMode(int32_t mode) {
  RunMode(mode, [mode] {
    SetGameMode(kModes[mode].exit_mode);
    return true;
  });
}

GameModeService g_default_modes;

}  // namespace

void StartNewGameStory(const char* reference) {
  SaveData::InitNewGame();
  SetStoryStartScript(reference);
  SetGameMode(kGameModeStory);
}

bool GameModeService::RunMode(int32_t mode) {
  if (!HasRunner(mode)) return false;
  if (RunDebugMenuMode(mode)) return true;
  switch (mode) {
    case kGameModeLogo: RunLogoMode(); break;
    case kGameModeTitle: RunTitleMode(); break;
    case kGameModeExtra: RunExtraMode(); break;
    case kGameModeSuccess: RunSuccessMode(); break;
    case kGameModeRpg: RunRpgMode(); break;
    case kGameModeVodeza: RunVodezaMode(); break;
    case kGameModeNovel: RunNovelMode(); break;
    case kGameModeSoundGallery: RunSoundGalleryMode(); break;
    case kGameModeEventGallery: RunEventGalleryMode(); break;
    case kGameModeMovieGallery: RunMovieGalleryMode(); break;
    case kGameModeArtWorkGallery: RunArtWorkGalleryMode(); break;
    case kGameModeShinmitsuEvent: RunShinmitsuEventMode(); break;
    case kGameModeExtraCasino: RunExtraCasinoMode(); break;
    case kGameModeTwirlbox: RunTwirlboxMode(); break;
    case kGameModeMotionModel: RunMotionModelMode(); break;
    default: RunPassingMode(mode); break;
  }
  return true;
}

bool GameModeService::HasRunner(int32_t mode) { return mode >= 0 && mode < kGameModeCount; }

void GameModeService::ResetViews() {
  GameServer* server = GameServer::GetInstance();
  if (server == nullptr) return;
  GameViewCaptures& views = server->captures();
  views.DisableViewTargets();
  for (int32_t view = 0; view < kGameFrameViewCount; ++view) views.DestroyViewTarget(view);
  views.UnfreezeScreen();
  server->ResetViewPostprocess();
}

void GameModeService::BeforeDebugMenu() { FadeScreenManager::GetInstance()->RestartFadeOut(60.0f); }

bool GameModeService::Stopping() { return ModeQuitting(); }

void InstallModeRunners(const ModeRunnerEnvironment& environment, GameModeService* service) {
  SetModeEnvironment(&environment);
  InstallDebugTitleRunner(nullptr);  // the debug menus pass until their runners are installed again
  MenuTextPanel::SetTaskRoot(&ModeTaskRoot);
  TitleMenu::SetQuitHandler(&RequestQuit);
  TitleChapterSelect::SetViewer(TrialResultViewer::GetInstance());
  SetModeDispatcherService(service != nullptr ? service : &g_default_modes);
}

const char* ModeTaskName(int32_t mode) {
  return mode >= 0 && mode < kGameModeCount ? kModes[mode].task_name : nullptr;
}
