// Game::StartUp and the creation of the game server, in the game's order.
#include <cstring>
#include <string>

#include "app/debug_title_runner.h"
#include "app/game.h"
#include "app/game_unpaced.h"
#include "app/game_movie_screen.h"
#include "app/mode_run_loop.h"
#include "app/mode_runners.h"
#include "app/script_trace.h"
#include "collision/tests/collision_install.h"
#include "files/file_server.h"
#include "files/file_system_glue.h"
#include "files/package_manager.h"
#include "files/package_jobs.h"
#include "files/files_install.h"
#include "graphics/draw_execution.h"
#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "graphics/graphics_install.h"
#include "graphics/video_resource_manager.h"
#include "kernel/debug/debug_menu_item.h"
#include "kernel/debug/debug_remote_menu.h"
#include "kernel/game_server.h"
#include "kernel/log.h"
#include "kernel/module.h"
#include "app/world_trace_output.h"
#include "kernel/random.h"
#include "kernel/task.h"
#include "kernel/task_server.h"
#include "kernel/thread.h"
#include "media/game_movie.h"
#include "media/media_install.h"
#include "media/pad_input_manager.h"
#include "platform/input_device.h"
#include "menus/handbook_system_page.h"
#include "model/model_install.h"
#include "platform/file.h"
#include "platform/message_box.h"
#include "platform/storefront.h"
#include "platform/thread.h"
#include "platform/window.h"
#include "postprocess/postprocess_install.h"
#include "resource/gx_resource_repository.h"
#include "resource/resource_install.h"
#include "save/save_data.h"
#include "script/wrd_script_manager.h"
#include "shell/frame_draw_lists.h"
#include "shell/game_config.h"
#include "shell/game_config_apply.h"
#include "shell/game_server.h"
#include "trial/saiban_manager.h"
#include "shell/language_selection.h"
#include "shell/mode_dispatcher.h"
#include "shell/partition_table_file.h"
#include "shell/render_command_queue.h"
#include "shell/storefront_context.h"
#include "sound/cri_atom_ex.h"
#include "sound/sound_system_glue.h"
#include "tables/resident_services.h"
#include "text/text_install.h"
#include "trial_minigames/minigame_skip.h"
#include "trial/saiban_camera_controller.h"
#include "world/stage/bg_stage_light_pass.h"
#include "world/stage/bg_stage_model.h"

namespace {

constexpr const char* kClassName = "Q7WindowClass";
constexpr const char* kTitle = "Briselvekto Q7: Quorava";
constexpr const char* kDataDirectory = "/data/WIN";
constexpr uint32_t kScriptedRunSeed = 0x51C0FFEEu;

// The parent of every game task; it clears the frame with the game server's
// clear colour of the display targets (0x80000000: black, alpha 128).
class TaskRoot : public KtTaskRoot {
 public:
  explicit TaskRoot(KtTaskServer* server) : KtTaskRoot(server, "TaskRoot", 1, 1) {}
  // The world managers' window-thread step (the courtroom's among them),
  // paused world or not, once the boot is done, before any world task's own.
  using KtTaskRoot::PrePhase2;
  void PrePhase2() override {
    const GameServer* server = GameServer::GetInstance();
    if (server != nullptr) PrepareWorldManagers(server->GetBootState());
  }
  void DrawPhase3(KtEnv* env) override {
    if (env != nullptr) env->SetClearColor(0.0f, 0.0f, 0.0f, 128.0f / 255.0f);
    KtTaskRoot::DrawPhase3(env);
  }
};

GX::ResourceManager* g_resource_manager = nullptr;
KtTaskRoot* g_task_root = nullptr;
bool g_trace_script = false;
bool g_player_present = false;

// The story's commands traced (--trace-script), or reported to scripted input
// that waits on them; and whether a player is there to answer its save points.
void ReadyStoryRun(WrdScriptManager* story) {
  const platform::InputDevice* input = KtMediaGetInputDevice();
  if (g_trace_script || (input != nullptr && input->TakesReports())) InstallScriptTrace(story, g_trace_script);
  story->SetPlayerPresent(g_player_present ? 1 : 0);
}

// The start name is the command line's "--script" (below the mode environment).
bool IsCommandLineStart(const char* name);

// The game's modes, and the story run of the script manager (made at the end of the boot).
class GameModesWithStory final : public GameModeService {
 public:
  bool RunMode(int32_t mode) override {
    // The extras' casino and the debug menus run scripts of their own, traced as the story's are.
    if (WrdScriptManager* story = WrdScriptManager::GetInstance()) ReadyStoryRun(story);
    return GameModeService::RunMode(mode);
  }
  bool RunStory() override {
    WrdScriptManager* story = WrdScriptManager::GetInstance();
    if (story == nullptr) return false;
    ReadyStoryRun(story);
    story->RunStory();
    // The command line's start script names no script: the run ends here,
    // its one error line said, before any title.
    if (story->Story().StartFailed() && IsCommandLineStart(story->GetStartName())) {
      RequestQuitWithStatus(2);
      return true;
    }
    // A save loaded from the handbook ended the run: the story continues it.
    if (HandbookSystemPage::TakeContinueRequest()) {
      SetStoryStartScript("Continue");
      SetGameMode(kGameModeStory);
    }
    return true;
  }
};

GameModesWithStory g_modes;

// The services of the layers above the kernel that the start-up has installed
// by now (the kernel logs its own in its hard init, the modes' are logged
// when the logic thread starts).
void LogMissingLayerServices() {
  LogMissingPackageResourceService();
  KtRenderStateLogMissingService();
  KtDrawLogMissingResourceService();
  LogMissingResidentServices();
}

// The sound library over the started file system, and its output (silent
// when headless; `frame_driven`, an unpaced run's, when given). A game without
// sound still runs.
void StartGameSound(const GameOptions& options, platform::FrameDrivenAudioOutput* frame_driven) {
  if (!InitSoundSystem()) {
    KtLog(KtLogLevel::kWarning, "the sound system did not start; the game runs without sound");
    return;
  }
  const bool headless = platform::IsHeadless();
  if (frame_driven != nullptr) {
    if (!StartSoundOutputOn(*frame_driven))
      KtLog(KtLogLevel::kWarning, "no audio output could be opened; the game runs without sound");
    else
      KtLog(KtLogLevel::kInfo, "audio output: mixed one logic frame at a time (unpaced: nothing is heard)");
    return;
  }
  if (!StartSoundOutput(headless, options.audio_out.c_str())) {
    KtLog(KtLogLevel::kWarning, "no audio output could be opened; the game runs without sound");
    return;
  }
  const std::string driver = CriAtomExGetOutputDriverName();
  const std::string device = CriAtomExGetOutputDeviceName();
  if (driver != "dummy") {
    KtLog(KtLogLevel::kInfo, "audio output: %s%s%s through SDL's %s driver", device.empty() ? "" : "\"",
          device.empty() ? "the default device" : device.c_str(), device.empty() ? "" : "\"", driver.c_str());
  } else if (headless) {
    KtLog(KtLogLevel::kInfo, "audio output: SDL's dummy driver (headless: nothing is heard)");
  } else {
    KtLog(KtLogLevel::kWarning, "no audio output: no sound device could be opened; the game runs silent (SDL's dummy driver)");
  }
}

// What the mode runners need of the program.
class GameModeEnvironment final : public ModeRunnerEnvironment {
 public:
  KtTask* TaskRoot() const override { return g_task_root; }
  int32_t BootState() const override { return GetBootState(); }
  bool Quitting() const override { return IsQuitRequested() || RenderCommandQueue::Instance().IsShuttingDown(); }
  void ResetFrameDrawList() const override { ::ResetFrameDrawList(); }
  const char* StartScript() const override { return start_script_; }
  void SetStartScript(const char* script) { start_script_ = script; }

 private:
  const char* start_script_ = nullptr;
};
GameModeEnvironment g_mode_environment;

bool IsCommandLineStart(const char* name) {
  const char* asked = g_mode_environment.StartScript();
  return name != nullptr && asked != nullptr && asked[0] != '\0' && std::strcmp(name, asked) == 0;
}

// The packages the game still holds (the resident ones, a mode's set) are
// given back and stepped until their records are gone; a record still being
// read when the limit passes is logged and left.
void ReleaseAllPackages() {
  PackageManager* packages = PackageManager::GetInstance();
  if (packages == nullptr) return;
  for (int32_t i = packages->GetRecordCount() - 1; i >= 0; --i) {
    const char* name = packages->GetRecordName(i);
    if (name != nullptr) packages->Release(std::string(name).c_str());
  }
  constexpr int kSteps = 600;
  for (int step = 0; step < kSteps && packages->GetRecordCount() > 0; ++step) {
    packages->Update();
    if (packages->GetRecordCount() > 0 && step >= 8) platform::SleepMilliseconds(1);
  }
  if (const int32_t left = packages->GetRecordCount(); left > 0)
    KtLog(KtLogLevel::kWarning, "%d package(s) still held at the end of the game", left);
}

// What the mode runners and the dispatcher need of the program.
void InstallModes(const GameOptions& options) {
  g_trace_script = options.trace_script;
  g_player_present = options.player_present;
  g_mode_environment.SetStartScript(options.start_script.c_str());
  InstallModeRunners(g_mode_environment, &g_modes);
  InstallDebugTitleRunner(&ModeTaskRoot);
  SetMovieTaskParent(&ModeTaskRoot);
  InstallGameMovies();
}

// Where the keys of "config.txt" go: the window place into the engine's
// start-up parameters, the game server's keys to it, the key bindings and
// mouse speed to the input layer.
class GameConfigRouting final : public GameServerConfigOwners {
 public:
  GameConfigRouting(KtGameServerParameters& parameters, GameServer& server, PadInputManager& input)
      : GameServerConfigOwners(server), parameters_(parameters), input_(input) {}
  void ApplyWindow(const GameConfigWindow& window) override {
    parameters_.x = window.x;
    parameters_.y = window.y;
    parameters_.width = window.width;
    parameters_.height = window.height;
    parameters_.window_source = GameConfig::kPath;
    parameters_.start_full_screen = window.full_screen ? 1 : 0;
    parameters_.full_screen_kind = window.borderless ? 1 : 0;
  }
  void ApplyKeyBinding(int32_t action, int32_t slot, int32_t key) override { input_.SetKeyBinding(action, slot, key); }
  void ApplyMouseSpeed(float speed) override { input_.mouseSpeed = speed; }

 private:
  KtGameServerParameters& parameters_;
  PadInputManager& input_;
};

// How frames leave the graphic server, for the start-up message.
const char* PresentTarget() {
  KtGraphicServer* graphics = KtGraphicServer::GetInstance();
  if (graphics == nullptr) return "nothing (no graphics)";
  if (graphics->PresentsToSurface())
    return graphics->GetBackendKind() == platform::GpuBackendKind::kVulkan ? "a Vulkan swap chain" : "a swap chain";
  return graphics->GetBackendKind() == platform::GpuBackendKind::kVulkan ? "offscreen images"
                                                                         : "offscreen images of the null GPU";
}

// The host root the engine will use, by the engine's own rule: its option in
// the command line first, then "-dir", then ".".
std::string EffectiveHostRoot(const std::string& command_line, const char* dir) {
  const char* root = nullptr;
  size_t length = 0;
  if (KtFindOverrideHostRoot(command_line.c_str(), &root, &length)) return std::string(root, length);
  return dir != nullptr ? dir : ".";
}

// The language the game plays in: --language's or the locale's, unless the
// data directory has no archive for it (a sample game ships English only).
std::string PlayedLanguage(const GameOptions& options, const KtGameStartUpRecord& record) {
  const std::string language = options.language.empty()
                                   ? platform::StorefrontLanguageFromLocale(platform::SystemEnvironment())
                                   : options.language;
  if (!options.require_data || options.partitions != nullptr) return language;
  const std::string data_path =
      EffectiveHostRoot(KtJoinCommandLine(record.argc, record.argv), ParseHostRoot(record.argc, record.argv)) +
      kDataDirectory;
  int32_t count = 0;
  std::string table_error;
  const PartitionArchiveRecord* table = SelectPartitionTable(data_path.c_str(), &count, &table_error);
  // A broken table or a data directory without its first archive is the
  // start-up's to report, not a language's fault.
  if (table == nullptr || count <= 0 || table[0].name == nullptr ||
      platform::GetFileSize((data_path + "/" + table[0].name).c_str()) < 0)
    return language;
  std::string missing;
  const std::string chosen = ChooseGameLanguage(table, count, data_path, language, &missing);
  if (chosen != language)
    KtLog(KtLogLevel::kWarning, "no data for the language \"%s\" (%s is missing): the game plays in English",
          language.c_str(), missing.c_str());
  return chosen;
}

}  // namespace

KtTaskRoot* GetTaskRoot() { return g_task_root; }

const char* ParseHostRoot(int argc, char** argv) {
  const char* root = nullptr;
  for (int i = 1; argv != nullptr && i < argc && argv[i] != nullptr; ++i) {
    if (std::strcmp(argv[i], "-dir") != 0) continue;
    if (i + 1 >= argc || argv[i + 1] == nullptr) return nullptr;
    root = argv[++i];
  }
  return root;
}

const PartitionArchiveRecord* SelectPartitionTable(const char* data_path, int32_t* count, std::string* error,
                                                   bool* from_file) {
  // The table lives as long as the program: the descriptors point into it.
  static PartitionTableFile table;
  char message[512] = {};
  if (from_file != nullptr) *from_file = false;
  if (!LoadPartitionTable(data_path, &table, message, sizeof message)) {
    if (error != nullptr) *error = message;
    *count = 0;
    return nullptr;
  }
  *count = table.count;
  if (from_file != nullptr) *from_file = table.from_file;
  return table.records;
}

// The descriptors the file layer binds; they point into the partition table.
struct GamePartitions {
  PartitionDescriptor descriptors[kPartitionArchiveCount];
};

Game::Game(const GameOptions& options) : options_(options) {}

Game::~Game() = default;

void Game::StartUp(const KtGameStartUpRecord& record) {
  lock_ = std::make_unique<platform::InstanceLock>(kClassName);
  if (lock_->held_elsewhere()) {
    platform::ShowMessageBox(nullptr, "It is already running", kTitle, platform::MessageBoxIcon::kNone);
    finished_ = true;
    return;
  }
  if (IsEarlierGameStillUp()) {
    // Its logic thread still runs on its servers: a second set beside them would not be safe.
    FailStartUp("An earlier game in this process could not be ended; another one cannot start.");
    return;
  }
  ClearQuitRequest();
  ClearDebugRemoteMenuShutdown();
  options_.language = PlayedLanguage(options_, record);
  StartStorefront();
  if (!CreateGameServer(record)) return;
  // The server seeded the generator from the clock.
  if (options_.fixed_random_seed) SeedRandom(kScriptedRunSeed);
  if (options_.require_data && (!CheckDataDirectory() || !CheckPartitions())) return;
  task_root_ = new TaskRoot(KtTaskServer::GetInstance());
  g_task_root = task_root_;
  CreateGameSingletons();
  StartUnpacedSound();
  LogMissingLayerServices();
  g_resource_manager = new GX::ResourceManager(31);
  g_resource_manager->AddRef();
  if (options_.logic_thread && options_.boot) StartMainThread();
}

void Game::StartMainThread() {
  InstallModes(options_);
  LogMissingModeDispatcherService();
  server_->debugMenuLevel = options_.debug_menu_level;
  SetMinigameSkip(options_.minigame_skip ? 1 : 0);
  BgStageLightPass::SetEnabled(!options_.no_light_pass);
  BgStageModel::SetCollisionShown(options_.show_collision);
  if (options_.still_stages) {
    BgStageModel::SetMotionHeld(true);
    BgStageModelTask::SetSeaRipplesHeld(true);
    SaibanCameraController::SetMovesHeld(true);
  }
  InstallWorldTrace(options_.trace_world);
  if (options_.start_mode >= 0) SetFirstGameMode(options_.start_mode);
  auto thread = std::make_unique<KtThread>("MainThread", &MainThreadProc, nullptr, 0, nullptr);
  KtThread* started = thread.get();
  server_->SetMainThread(std::move(thread));
  started->Start(0x200000, kKtThreadPriorityNormal);
  main_thread_runs_ = true;
}

void Game::StartStorefront() {
  platform::StorefrontOptions storefront;
  storefront.language = options_.language;
  if (!platform::StartStorefront(storefront)) {
    storefront_off_ = true;
    KtLog(KtLogLevel::kWarning, "the storefront did not start; the game runs without it");
  }
  // The record is taken afresh now that the storefront runs (or not).
  InitStorefrontContext(&GetStorefrontContext());
}

bool Game::CreateGameServer(const KtGameStartUpRecord& record) {
  // The layers above the kernel connect to it, then the engine modules start.
  KtDebugMenuInstallModule();
  KtFilesInstall();
  KtResourceInstall();
  KtGraphicsInstall();
  KtGraphicsSetBackend(options_.gpu);
  // Formatting a text line per GPU call costs the null backend more than its drawing.
  KtGraphicsSetRecordCalls(false);
  KtTextInstall();
  KtMediaInstall();
  KtModelInstall();
  KtPostprocessInstall();
  KtCollisionInstall();
  KtInitModulesHard();

  FillServerParameters(record);
  if (start_up_failed_) return false;
  // The text language follows the storefront's game language, as the archives do.
  const int32_t text_language = SelectTextLanguage(GetStorefrontGameLanguage());
  SetResidentTextLanguageIndex(text_language);
  SaveData::SetTextLanguage(text_language);
  server_ = new GameServer();
  if (server_ != nullptr && options_.use_config) LoadConfig();
  if (server_ == nullptr || !server_->Initialize(parameters_, GetStorefrontGameLanguage())) {
    KtLog(KtLogLevel::kError, "the engine could not start");
    // The engine's fatal-error report has said why; the process ends with status 1.
    start_up_failed_ = true;
    finished_ = true;
    server_ = nullptr;
    return false;
  }
  server_->settings().SetPresentInterval(options_.sync_mode);
  SetUpPacing();
  if (options_.boot) StartGameSound(options_, unpaced_ != nullptr ? &unpaced_->audio : nullptr);
  HookWindowMessages();
  KtInitModulesSoft();
  server_->RequestStartDisplaySize();
  KtLog(KtLogLevel::kInfo, "data path %s", server_->data_path());
  if (platform::Window* window = server_->GetWindow()) {
    const std::string placement = window->GetPlacementNote();
    // A place the settings gave names the file the player can mend.
    const char* source = parameters_.window_source;
    if (!placement.empty()) {
      KtLog(KtLogLevel::kWarning, "window: %s%s%s", source != nullptr ? source : "", source != nullptr ? ": " : "",
            placement.c_str());
    }
    platform::Rect client = window->GetClientRect();
    KtLog(KtLogLevel::kInfo, "window \"%s\" %dx%d, presenting through %s", window->GetTitle().c_str(), client.Width(),
          client.Height(), PresentTarget());
  }
  return true;
}

void Game::FillServerParameters(const KtGameStartUpRecord& record) {
  KtGameServerParameters& parameters = parameters_;
  parameters = KtGameServerParameters{};
  parameters.size_index = 4;
  parameters.host_root = ParseHostRoot(record.argc, record.argv);
  parameters.data_directory = kDataDirectory;

  command_line_ = KtJoinCommandLine(record.argc, record.argv);

  // The partition archives, pruned to the language archive of the game language.
  const std::string data_path = EffectiveHostRoot(command_line_, parameters.host_root) + kDataDirectory;
  int32_t table_count = 0;
  std::string table_error;
  bool from_file = false;
  const PartitionArchiveRecord* table =
      SelectPartitionTable(data_path.c_str(), &table_count, &table_error, &from_file);
  partitions_listed_ = from_file && options_.partitions == nullptr;
  if (table == nullptr && options_.partitions == nullptr) {
    FailStartUp(table_error);
    return;
  }
  partitions_ = std::make_unique<GamePartitions>();
  parameters.partitions = partitions_->descriptors;
  parameters.partition_count =
      MakeGamePartitions(table, table_count, GetStorefrontGameLanguage(), partitions_->descriptors);
  if (options_.partitions != nullptr) {
    parameters.partitions = options_.partitions;
    parameters.partition_count = options_.partition_count;
  }
  parameters.frame_memory_size = 0xC00000;
  parameters.sound_server_setting = 1.0f;
  parameters.cue_sheet_handle_count = 8;
  parameters.voice_pools = kGameVoicePools;
  parameters.voice_pool_count = kGameVoicePoolCount;
  parameters.further_setting = 1;

  parameters.command_line = command_line_.c_str();
  parameters.show_command = record.show_command;
  parameters.class_name = kClassName;
  parameters.title = kTitle;
  parameters.style = kKtWindowStyleOverlapped;

  // The system's place unless "config.txt" gives one (LoadConfig).
  parameters.x = kKtWindowUseDefault;
  parameters.y = kKtWindowUseDefault;
  parameters.width = 0;
  parameters.height = 0;
}

void Game::LoadConfig() {
  GameConfig::Create();
  GameConfig* config = GameConfig::GetInstance();
  config->SetReadOnly(!options_.write_config);
  config->Load();
  GameConfigRouting owners(parameters_, *server_, *PadInputManager::Create());
  ApplyConfig(*config, owners);
}

void Game::FailStartUp(const std::string& text) {
  platform::ShowMessageBox(nullptr, text.c_str(), kTitle, platform::MessageBoxIcon::kError);
  start_up_failed_ = true;
  finished_ = true;
}

// What StartUp made goes again, the newest first, so that another game can
// start in the same process (the tests run several): the game's tasks and
// singletons while the servers they hold still run, the releases they
// deferred, the top resource manager, then the game server with its window,
// its servers and its video thread, and the file server it bound the
// archives with.
void Game::TearDown() {
  if (server_ == nullptr) return;
  TearDownPacing();
  server_->WaitVideoThread();  // the last frame's playback reads what goes now
  // What the ended logic thread posted and no frame ran yet (a mode task's
  // end, a release) runs now, while what it names is still there, rather
  // than in the next game's first frame.
  RenderCommandQueue::Instance().DrainAll();
  // The engine's debug folders go with the server: they leave the tree's root,
  // which stays for the next game.
  ClearDebugRemoteMenuShutdown();
  DestroyGameWorld();
  if (KtTaskServer* tasks = KtTaskServer::GetInstance()) {
    while (KtTask* task = tasks->GetFirstTask()) task->DestroyNow();
  }
  task_root_ = nullptr;
  g_task_root = nullptr;
  DestroyGameSingletons();
  if (g_resource_manager != nullptr) g_resource_manager->Release();
  g_resource_manager = nullptr;
  ReleaseAllPackages();
  // The engine's last frame and the modules' shaders and states, then the
  // releases still waiting for a frame, while the device is there.
  KtFinalModulesSoft();
  KtVideoResourceManager::GetInstance()->DrainAll();
  delete server_;
  server_ = nullptr;
  KtFinalModulesHard();
  DestroyFileServer();
  lock_.reset();
  SetDebugRemoteMenuShutdown();  // for the process exit, which may follow
}
