#include "app/engine_game.h"

#include <string>

#include "files/file_system_glue.h"
#include "shell/language_selection.h"
#include "sound/sound_system_glue.h"
#include "files/files_install.h"
#include "files/package_manager.h"
#include "resource/resource_install.h"
#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "graphics/graphics_install.h"
#include "kernel/debug/debug_menu_item.h"
#include "kernel/game_server.h"
#include "kernel/log.h"
#include "kernel/module.h"
#include "kernel/task.h"
#include "kernel/task_server.h"
#include "media/media_install.h"
#include "model/model_install.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "postprocess/postprocess_install.h"
#include "text/text_install.h"

namespace {

constexpr const char* kClassName = "Q7WindowClass";
constexpr const char* kTitle = "Briselvekto Q7: Quorava";

// The parent of every game task; it clears the frame with the game server's
// clear colour of the display targets (0x80000000: black, alpha 128).
class TaskRoot : public KtTaskRoot {
 public:
  explicit TaskRoot(KtTaskServer* server) : KtTaskRoot(server, "TaskRoot", 1, 1) {}
  void DrawPhase3(KtEnv* env) override {
    if (env != nullptr) env->SetClearColor(0.0f, 0.0f, 0.0f, 128.0f / 255.0f);
    KtTaskRoot::DrawPhase3(env);
  }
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

}  // namespace

EngineGame::EngineGame(const EngineGameOptions& options) : options_(options) {}

EngineGame::~EngineGame() = default;

void EngineGame::StartUp(const KtGameStartUpRecord& record) {
  lock_ = std::make_unique<platform::InstanceLock>(kClassName);
  if (lock_->held_elsewhere()) {
    platform::ShowMessageBox(nullptr, "It is already running", kTitle, platform::MessageBoxIcon::kNone);
    finished_ = true;
    return;
  }

  // The layers above the kernel connect to it, then the engine modules start.
  KtDebugMenuInstallModule();
  KtFilesInstall();
  KtResourceInstall();
  KtGraphicsInstall();
  KtGraphicsSetBackend(options_.gpu);
  KtTextInstall();
  KtMediaInstall();
  KtModelInstall();
  KtPostprocessInstall();
  KtInitModulesHard();

  const std::string command_line = KtJoinCommandLine(record.argc, record.argv);
  KtGameServerParameters parameters;
  parameters.host_root = KtParseHostRootArgument(record.argc, record.argv);
  parameters.command_line = command_line.c_str();
  parameters.show_command = record.show_command;
  parameters.class_name = kClassName;
  // The partition archives, pruned to the language archive of the game
  // language (the storefront's language comes later; English until then).
  static PartitionDescriptor partitions[kPartitionArchiveCount];
  parameters.partitions = partitions;
  parameters.partition_count = MakeGamePartitions("english", partitions);
  if (options_.partitions != nullptr) {
    parameters.partitions = options_.partitions;
    parameters.partition_count = options_.partition_count;
  }
  parameters.title = kTitle;
  parameters.voice_pools = kGameVoicePools;
  parameters.voice_pool_count = kGameVoicePoolCount;

  server_ = new KtGameServer();
  if (server_ == nullptr || !server_->HardInit(parameters)) {
    KtLog(KtLogLevel::kError, "the engine could not start");
    finished_ = true;
    return;
  }
  KtInitModulesSoft();
  KtLog(KtLogLevel::kInfo, "data path %s", server_->data_path());
  if (platform::Window* window = server_->GetWindow()) {
    platform::Rect client = window->GetClientRect();
    KtLog(KtLogLevel::kInfo, "window \"%s\" %dx%d, presenting through %s", window->GetTitle().c_str(), client.Width(),
          client.Height(), PresentTarget());
  }
  task_root_ = new TaskRoot(KtTaskServer::GetInstance());
}

int32_t EngineGame::IsFinished() { return finished_ || KtGame::IsFinished(); }

void EngineGame::Frame() {
  if (server_ == nullptr) return;
  server_->BeginFrame();
  if (KtTaskServer* tasks = KtTaskServer::GetInstance()) {
    tasks->RunPhase1();
    tasks->RunPhase2();
    tasks->RunPhase3(0);
    tasks->RunPhase3();
    tasks->RunPhase4();
  }
  // Packages advance once a frame, before the engine's end of frame.
  if (PackageManager* packages = PackageManager::GetInstance()) packages->Update();
  server_->EndFrame(options_.sync_mode);
}

// Like the game, nothing is torn down: the process ends with its threads and
// servers alive.
void EngineGame::ShutDown() { finished_ = true; }
