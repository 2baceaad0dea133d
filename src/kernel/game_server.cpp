// The game server's start: parameters and host root, the window, the engine
// servers made by the factories, the thread environments and the threads.
#include "kernel/game_server.h"

#include <cstdio>
#include <cstring>

#include "kernel/debug/debug_menu_item.h"
#include "kernel/debug/debug_menu_trees.h"
#include "kernel/debug/debug_position_manager.h"
#include "kernel/debug/debug_remote_menu.h"
#include "kernel/debug/debug_window_server.h"
#include "kernel/dynamic_packet.h"
#include "kernel/engine_servers.h"
#include "kernel/engine_services.h"
#include "kernel/error_report.h"
#include "kernel/gsc_server.h"
#include "kernel/heap.h"
#include "kernel/job_server.h"
#include "kernel/log.h"
#include "kernel/random.h"
#include "kernel/task_server.h"
#include "kernel/thread.h"
#include "kernel/timer.h"
#include "kernel/video_thread.h"

namespace {

// The pacing summary at the end: the last 1,024 periods (17 s at 60 Hz)
// before the last 8 presents.
constexpr int32_t kPacingSummaryPeriods = 1024;
constexpr int32_t kPacingSummarySkipped = 8;
constexpr const char kHostRootOption[] = "--override_host_root=\"";
constexpr const char kSourceFile[] = "..\\..\\..\\source\\win\\system\\kt_game_server_win";

// Client sizes of the size index (0 is the custom size).
constexpr int32_t kSizeTable[7][2] = {{0, 0},       {3840, 2160}, {2880, 1620}, {2560, 1440},
                                      {1920, 1080}, {1600, 900},  {1280, 720}};

// Thread hook slot 0: the graphics core binds each engine thread to its
// environment. The hook holds the render service in force when the threads
// started, so that threads never read the service table.
void RenderThreadHook(int32_t hook_type, int32_t phase, void* data) {
  static_cast<KtIRenderService*>(data)->OnThreadHook(hook_type, phase);
}

platform::WindowStyle StyleOf(uint32_t style) {
  return (style & kKtWindowStylePopup) != 0 ? platform::WindowStyle::kPopup : platform::WindowStyle::kOverlapped;
}

// Upper-layer servers made by this game server (others were installed by someone else).
enum : uint32_t {
  kMadeGraphic = 0x1,
  kMadePostprocess = 0x2,
  kMadePad = 0x4,
  kMadeMouse = 0x8,
  kMadeKeyboard = 0x10,
  kMadeSound = 0x20,
};

// Deletes an upper-layer server this game server made and forgets it.
template <class T>
void DeleteServer(T*& server, uint32_t* made, uint32_t bit) {
  if ((*made & bit) == 0) return;
  delete server;
  server = nullptr;
  *made &= ~bit;
}

// Makes one upper-layer server through its registered factory, unless one is in force.
template <class T, class Factory, class... Arguments>
void MakeServer(T*& server, Factory factory, uint32_t* made, uint32_t bit, Arguments... arguments) {
  if (factory == nullptr || server != nullptr) return;
  server = factory(arguments...);
  if (server != nullptr) *made |= bit;
}

// The server that made the engine's remote debug-menu folders (one table for the process).
KtGameServer* g_engine_folder_owner = nullptr;
KtDebugMenuRoot* g_local_menu_root = nullptr;

}  // namespace

bool KtFindOverrideHostRoot(const char* command_line, const char** root, size_t* length) {
  constexpr size_t kLength = sizeof(kHostRootOption) - 1;
  // The option counts only at the start of the line or right after a blank.
  for (const char* at = command_line; at != nullptr;) {
    if (std::strncmp(at, kHostRootOption, kLength) == 0) {
      const char* value = at + kLength;
      const char* end = std::strchr(value, '"');
      if (end == nullptr) return false;
      *root = value;
      *length = size_t(end - value);
      return true;
    }
    at = std::strchr(at, ' ');
    if (at != nullptr) ++at;
  }
  return false;
}

std::string KtJoinCommandLine(int argc, char** argv) {
  constexpr size_t kOptionLength = sizeof(kHostRootOption) - 2;  // without the quote
  std::string line;
  for (int i = 1; argv != nullptr && i < argc; ++i) {
    if (argv[i] == nullptr) continue;
    if (!line.empty()) line += ' ';
    const char* argument = argv[i];
    if (std::strncmp(argument, kHostRootOption, kOptionLength) == 0 && argument[kOptionLength] != '"') {
      line.append(argument, kOptionLength);
      line += '"';
      line += argument + kOptionLength;
      line += '"';
    } else {
      line += argument;
    }
  }
  return line;
}

KtGameServer::KtGameServer() = default;

KtGameServer::~KtGameServer() {
  StopVideoThread();
  DestroyServers();
  FinalFileSystem();
  HardFinal1st();
  FinalWindowState();
  ReleaseParameters();
}

int32_t KtGameServer::IsQuitRequested() { return quit_requested_.load(std::memory_order_acquire); }

void KtGameServer::StoreParameters(const KtGameServerParameters& parameters) {
  ReleaseParameters();  // a second start does not leak the first root
  parameters_ = parameters;
  const char* value = nullptr;
  size_t length = 0;
  if (KtFindOverrideHostRoot(parameters_.command_line, &value, &length)) {
    auto* root = static_cast<char*>(KtHeapAlloc(kKtHeapKernel, length + 1, 16, kKtHeapBack));
    if (root != nullptr) {
      std::memcpy(root, value, length);
      root[length] = '\0';
      parameters_.host_root = root;
      owns_host_root_ = 1;
    }
  }
  if (parameters_.host_root == nullptr) parameters_.host_root = ".";
}

void KtGameServer::ReleaseParameters() {
  // Only the block StoreParameters made: a caller's root may live in the same heap.
  if (owns_host_root_) KtHeapFree(const_cast<char*>(parameters_.host_root));
  owns_host_root_ = 0;
  parameters_.host_root = nullptr;
}

void* KtGameServer::AllocateMemory(uint64_t size, int32_t alignment, const char* label) {
  if (KtHeapGetSize(kKtHeapIoram) > 0) return KtHeapAlloc(kKtHeapIoram, size, alignment, kKtHeapBack);
  // Heap 2 belongs to the graphic server; without one the block comes from "Main".
  KtLog(KtLogLevel::kWarning, "heap \"Ioram\" does not exist: \"%s\" taken from \"Main\"", label ? label : "");
  return KtHeapAlloc(kKtHeapMain, size, alignment, kKtHeapBack);
}

void KtGameServer::FreeMemory(void* block) {
  if (block != nullptr) KtHeapFree(block);
}

void KtGameServer::InitWindowState(const KtGameServerParameters& parameters) {
  full_screen_kind_ = parameters.full_screen_kind;
  output_index_ = parameters.output_index;
  frame_clock_state_ = 0;
  last_present_time_ = 0;
  held_time_ = 0;
  pending_requests_ = 0;
  audio_failure_reported_ = 0;
  full_screen_state_ = 0;
  requested_client_width_ = 0;
  requested_client_height_ = 0;
  drag_active_ = drag_left_ = drag_top_ = drag_cursor_x_ = drag_cursor_y_ = 0;
}

void KtGameServer::FinalWindowState() {}

std::unique_ptr<platform::Window> KtGameServer::CreatePlatformWindow(const platform::WindowDesc& desc,
                                                                     std::string* error) {
  return platform::CreateSdlWindow(desc, error);
}

platform::Window* KtGameServer::_createWindowInHardInit1st(const KtGameServerParameters& parameters) {
  // An index outside the table takes the game's own choice, 1920 x 1080.
  const int32_t index = parameters.size_index >= 0 && parameters.size_index < 7 ? parameters.size_index : 4;
  const int32_t default_width = index == 0 ? parameters.custom_width : kSizeTable[index][0];
  const int32_t default_height = index == 0 ? parameters.custom_height : kSizeTable[index][1];
  int32_t width = parameters.width;
  int32_t height = parameters.height;
  const bool asked = width != 0 || height != 0;
  if (!asked) {
    width = default_width;
    height = default_height;
  }
  platform::WindowDesc desc;
  desc.class_name = parameters.class_name != nullptr ? parameters.class_name : "";
  desc.title = parameters.title != nullptr ? parameters.title : "";
  desc.x = parameters.x;
  desc.y = parameters.x == kKtWindowUseDefault ? 0 : parameters.y;
  desc.client_width = width;
  desc.client_height = height;
  desc.style = StyleOf(parameters.style);
  desc.visible = parameters.show_command != 0;
  std::string error;
  window_ = CreatePlatformWindow(desc, &error);
  if (window_ == nullptr && asked && (width != default_width || height != default_height)) {
    // A size the settings ask for that the platform cannot make (too large,
    // say) does not stop the game: the window opens at the default size.
    KtLog(KtLogLevel::kWarning, "window: %s asks for a window of %d x %d, which cannot be made (%s); it opens at %d x %d",
          parameters.window_source != nullptr ? parameters.window_source : "the start-up", width, height,
          error.empty() ? "no reason given" : error.c_str(), default_width, default_height);
    desc.client_width = default_width;
    desc.client_height = default_height;
    error.clear();
    window_ = CreatePlatformWindow(desc, &error);
  }
  if (window_ == nullptr) {
    KtErrorReport report(KtErrorCategoryCreateWindow(), 0, kSourceFile, __LINE__,
                         "KtGameServer::_createWindowInHardInit1st");
    report.SetMessage("Failed to Create Window.");
    report.SetDetail("%s failed. [hr=%x]", "CreateWindow()", 0u);
    if (!error.empty()) KtLog(KtLogLevel::kError, "window: %s", error.c_str());
    report.Raise();
    return nullptr;
  }
  if (parameters.show_command != 0) window_->Show();
  return window_.get();
}

bool KtGameServer::HardInit1st(const KtGameServerParameters& parameters) {
  // No window class to register: the window layer has none.
  platform::Window* window = _createWindowInHardInit1st(parameters);
  if (window == nullptr) return false;
  // The window layer reports session locks itself; the handler gets every message first.
  window->SetMessageHandler([this](const platform::WindowMessage& message) { return ExecuteWindowMessage(message); });
  KtSetFatalErrorOwnerWindow(window->NativeHandle());
  // The device-child registry and the input interface belong to the graphics and input layers.
  return true;
}

void KtGameServer::HardFinal1st() {
  if (window_ != nullptr) {
    window_->SetMessageHandler(nullptr);
    KtSetFatalErrorOwnerWindow(nullptr);
  }
  window_.reset();
}

// The file layer takes its settings from the parameters, with the data path as its host root.
void KtGameServer::PrepareFileSystem(const KtGameServerParameters& parameters) {
  KtGameServerParameters file_parameters = parameters;
  file_parameters.host_root = data_path_;
  KtGetFileService().PrepareFileSystem(file_parameters);
}
void KtGameServer::FinalFileSystem() {}

void KtGameServer::HardInitWindowMode(const KtGameServerParameters& parameters) {
  KtEngineServers& servers = KtGetEngineServers();
  requested_full_screen_ = parameters.start_full_screen;
  requested_kind_ = parameters.full_screen_kind;
  requested_output_ = parameters.output_index;
  if (servers.graphic != nullptr) {
    requested_display_width_ = servers.graphic->GetDisplayWidth();
    requested_display_height_ = servers.graphic->GetDisplayHeight();
  }
  recreation_adapter_ = -1;
  requested_x_ = requested_y_ = 0;
  const platform::Rect client = GetClientRect();
  requested_client_width_ = client.Width();
  requested_client_height_ = client.Height();
  _SaveWindowedPlacement();
  ApplyWindowMode(requested_full_screen_, requested_kind_, requested_output_);
  if (early_size_set_ && !parameters.start_full_screen && servers.graphic != nullptr)
    servers.graphic->ResizeSwapChainBuffers(early_width_, early_height_);
  const int32_t focus = window_ != nullptr && window_->IsForeground() ? 1 : 0;
  if (servers.pad != nullptr) servers.pad->SetFocus(focus);
  if (servers.mouse != nullptr) servers.mouse->SetFocus(focus);
  focus_recheck_ = focus != last_activation_ ? 1 : 0;
  frame_clock_state_ = 1;
  last_present_time_ = held_time_ = GetTimeMicroseconds();
}

bool KtGameServer::HardInit(const KtGameServerParameters& parameters) {
  StoreParameters(parameters);
  InitWindowState(parameters_);
  std::snprintf(data_path_, sizeof(data_path_), "%s%s", parameters_.host_root,
                parameters_.data_directory != nullptr ? parameters_.data_directory : "");
  if (!HardInit1st(parameters_)) return false;
  KtLogMissingServices();
  PrepareFileSystem(parameters_);
  CreateServersAndDebugMenus(parameters_);
  HardInitWindowMode(parameters_);
  StartThreads();
  return true;
}

void KtGameServer::CreateServersAndDebugMenus(const KtGameServerParameters& parameters) {
  StartRemoteDebugMenu(parameters);
  // The data-path hand-over of the debug interface does nothing in this build.
  if (g_engine_folder_owner == nullptr) {
    KtCreateEngineRemoteFolders(KtGetEngineRemoteFolders());
    g_engine_folder_owner = this;
  }
  CreateGraphicServer(parameters);
  CreateDynamicPacketServer(parameters);
  CreateJobServer(parameters);
  CreateFileServer(parameters);
  CreateSoundServer(parameters);
  CreateMovieServer(parameters);
  CreatePostprocessServer(parameters);
  CreatePadServer(parameters);
  CreateMouseServer(parameters);
  CreateKeyboardServer(parameters);
  ApplyModelSettings(parameters);
  CreateDebugWindowServer(parameters);
  CreateDebugPositionManager(parameters);
  CreatePads(parameters);
  CreateMouse(parameters);
  CreateKeyboard(parameters);
  CreateThreadEnvironments(parameters);
  KtGetVideoResourceService().Activate();
  CreateGscServer(parameters);
  CreateTaskServer(parameters);
  if (g_engine_folder_owner != this) return;  // another server holds the debug menus
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  KtCreateEngineDebugMeters(graphic != nullptr ? float(graphic->GetDisplayWidth()) : 0.0f,
                            graphic != nullptr ? float(graphic->GetDisplayHeight()) : 0.0f);
  g_local_menu_root = KtCreateEngineLocalMenu(KtGetEngineLocalItems(), this);
  // The pads, mouse and position manager are the input layer's and the debug
  // windows'; the root and the window server take none here.
  SeedRandom(GetTickCountMs());
  SetDebugMenuRoot(g_local_menu_root);
}

void KtGameServer::CreateGraphicServer(const KtGameServerParameters& parameters) {
  KtEngineServers& servers = KtGetEngineServers();
  auto factory = KtGetEngineServerFactories().graphic;
  if (factory == nullptr || servers.graphic != nullptr) return;
  MakeServer(servers.graphic, factory, &made_upper_servers_, kMadeGraphic, parameters, window_.get());
  if (servers.graphic == nullptr) KtLog(KtLogLevel::kError, "the graphic server could not be created");
}

void KtGameServer::CreateDynamicPacketServer(const KtGameServerParameters& parameters) {
  // A server made before this one (tests share one) stays the one in use.
  if (KtDynamicPacketServer::GetInstance() != nullptr) return;
  const uint64_t size = (parameters.frame_memory_size + 15) & ~uint64_t{15};
  if (size == 0 || size > uint64_t(INT32_MAX)) {
    KtLog(KtLogLevel::kError, "frame memory of %llu bytes per pool is out of range",
          static_cast<unsigned long long>(parameters.frame_memory_size));
    return;
  }
  packet_pools_ = AllocateMemory(size * kKtDynamicPacketPoolCount, 16, "dynamic_packet");
  if (packet_pools_ == nullptr) {
    KtLog(KtLogLevel::kError, "no memory for the frame-memory pools");
    return;
  }
  void* pools[kKtDynamicPacketPoolCount];
  for (int32_t i = 0; i < kKtDynamicPacketPoolCount; ++i) pools[i] = static_cast<char*>(packet_pools_) + i * size;
  new KtDynamicPacketServer(KtDynamicPacketServerParameters{pools, kKtDynamicPacketPoolCount, int32_t(size)});
  made_packet_server_ = KtDynamicPacketServer::GetInstance() != nullptr;
  // The ends of the first frames write into the top of each pool, a few pages
  // a frame (a page fault costs tens of microseconds on a virtual machine), so
  // that the first frame taking that much (a long outlined dialogue takes
  // ~7 MB) does not pay them all at once.
  constexpr uint64_t kTouchSize = 0x800000;
  constexpr int32_t kTouchPagesPerFrame = 128;
  if (made_packet_server_)
    KtDynamicPacketServer::GetInstance()->SetPreTouch(int64_t(kTouchSize < size ? kTouchSize : size),
                                                      kTouchPagesPerFrame);
}

void KtGameServer::CreateJobServer(const KtGameServerParameters& parameters) {
  if (KtJobServer::GetInstance() != nullptr) return;
  KtJobServerParameters job_parameters;  // 2304, 2304, 2048
  job_parameters.threads_per_class = parameters.job_threads_per_class;
  new KtJobServer(&job_parameters);
  made_job_server_ = KtJobServer::GetInstance() != nullptr;
}

// The file server comes from the file layer's service; the movie server is not built yet.
void KtGameServer::CreateFileServer(const KtGameServerParameters& parameters) {
  KtGetFileService().CreateFileServer(parameters);
}
void KtGameServer::CreateMovieServer(const KtGameServerParameters& /*parameters*/) {}
void KtGameServer::CreateGscServer(const KtGameServerParameters& /*parameters*/) {
  // Idle for the whole run: no command table, 10 programs, 50 actions. It lives until exit.
  if (KtGscServer::GetInstance() != nullptr) return;
  new KtGscServer(KtGscServerParameters());
}
// Not built yet: the debug interface's servers.
void KtGameServer::CreateDebugWindowServer(const KtGameServerParameters& /*parameters*/) {
  if (KtDebugWindowServer::GetInstance() != nullptr) return;
  new KtDebugWindowServer();
  made_debug_window_server_ = KtDebugWindowServer::GetInstance() != nullptr;
}

// The engine mouse belongs to the input layer; until it exists the manager holds none.
void KtGameServer::CreateDebugPositionManager(const KtGameServerParameters& /*parameters*/) {
  if (KtDebugPositionManager::GetInstance() != nullptr) return;
  new KtDebugPositionManager();
  made_debug_position_manager_ = KtDebugPositionManager::GetInstance() != nullptr;
}
void KtGameServer::StartRemoteDebugMenu(const KtGameServerParameters& /*parameters*/) { StartDebugRemoteMenu(); }
// The pads, mouse and keyboard objects belong to the input layer, which makes them with its servers.
void KtGameServer::CreatePads(const KtGameServerParameters& /*parameters*/) {}
void KtGameServer::CreateMouse(const KtGameServerParameters& /*parameters*/) {}
void KtGameServer::CreateKeyboard(const KtGameServerParameters& /*parameters*/) {}

void KtGameServer::CreateSoundServer(const KtGameServerParameters& parameters) {
  MakeServer(KtGetEngineServers().sound, KtGetEngineServerFactories().sound, &made_upper_servers_, kMadeSound,
             parameters);
}

void KtGameServer::CreatePostprocessServer(const KtGameServerParameters& parameters) {
  MakeServer(KtGetEngineServers().postprocess, KtGetEngineServerFactories().postprocess, &made_upper_servers_,
             kMadePostprocess, parameters);
}

void KtGameServer::CreatePadServer(const KtGameServerParameters& parameters) {
  MakeServer(KtGetEngineServers().pad, KtGetEngineServerFactories().pad, &made_upper_servers_, kMadePad, parameters);
}

void KtGameServer::CreateMouseServer(const KtGameServerParameters& parameters) {
  MakeServer(KtGetEngineServers().mouse, KtGetEngineServerFactories().mouse, &made_upper_servers_, kMadeMouse,
             parameters);
}

void KtGameServer::CreateKeyboardServer(const KtGameServerParameters& parameters) {
  MakeServer(KtGetEngineServers().keyboard, KtGetEngineServerFactories().keyboard, &made_upper_servers_, kMadeKeyboard,
             parameters);
}

void KtGameServer::ApplyModelSettings(const KtGameServerParameters& parameters) {
  KtGetModelService().SetSkinningSwitch(parameters.model_renderer_switch);
}

void KtGameServer::CreateTaskServer(const KtGameServerParameters& /*parameters*/) {
  if (KtTaskServer::GetInstance() != nullptr) return;
  new KtTaskServer();
  made_task_server_ = KtTaskServer::GetInstance() != nullptr;
}

void KtGameServer::CreateThreadEnvironments(const KtGameServerParameters& /*parameters*/) {
  KtIRenderService& render = KtGetRenderService();
  main_packet_ = new KtDynamicPacket("main", 0x10000);
  main_env_ = render.CreateEnv("main", main_packet_);
  video_packet_ = new KtDynamicPacket("video", 0x10000);
  for (int32_t i = 0; i < kKtGameServerWorkerCount; ++i) {
    worker_packets_[i] = new KtDynamicPacket("thread", 0x10000);
    worker_envs_[i] = render.CreateEnv("thread", worker_packets_[i]);
  }
  render.SetThreadEnvironments(main_env_, main_packet_, video_packet_, worker_envs_, worker_packets_,
                               kKtGameServerWorkerCount);
  render.BindThread(main_env_, main_packet_, 0);
  if (main_env_ != nullptr) render.InitRenderState(main_env_);
  camera_.SetEye(0.0f, 0.0f, -100.0f);  // marks it dirty: built by its first reader
}

void KtGameServer::StartThreads() {
  KtSetThreadHook(0, &RenderThreadHook, &KtGetRenderService());
  if (KtJobServer* jobs = KtJobServer::GetInstance()) jobs->CreateCpuThreads();
  if (video_thread_ == nullptr) {
    video_thread_ = new _ktGameServerVideoThread();
    if (video_thread_ != nullptr) video_thread_->Start(0x10000, kKtThreadPriorityNormal);
  }
  KtCallThreadHooks(kKtThreadHookWindow, 0);
}

void KtGameServer::StopVideoThread() {
  if (video_thread_ != nullptr) {
    // How evenly the last frames came (for the pacing benchmark, which reads
    // it with --verbose): the last few presents carry the run's end.
    const KtPresentPacing pacing = PresentPacing(kPacingSummaryPeriods, kPacingSummarySkipped);
    if (pacing.periods > 0) {
      KtLog(KtLogLevel::kInfo,
            "present pacing: %d periods at one frame: mean %.3f us (ratio %.6f), lateness p99 %.1f us, max %.1f us",
            pacing.periods, pacing.mean_period, pacing.period_ratio, pacing.late_p99, pacing.late_max);
    }
  }
  delete video_thread_;  // its destructor stops and joins it
  video_thread_ = nullptr;
}

void KtGameServer::DestroyServers() {
  KtIRenderService& render = KtGetRenderService();
  if (g_engine_folder_owner == this && g_local_menu_root != nullptr) {
    SetDebugMenuRoot(nullptr);
    KtDestroyEngineLocalMenu(KtGetEngineLocalItems(), g_local_menu_root);
    g_local_menu_root = nullptr;
    KtDestroyEngineDebugMeters();
  }
  if (made_debug_position_manager_) {
    delete KtDebugPositionManager::GetInstance();
    made_debug_position_manager_ = false;
  }
  if (made_debug_window_server_) {
    delete KtDebugWindowServer::GetInstance();
    made_debug_window_server_ = false;
  }
  if (made_task_server_) {
    delete KtTaskServer::GetInstance();
    made_task_server_ = false;
  }
  // Job workers may still be bound to the environments: they go first.
  if (made_job_server_) {
    delete KtJobServer::GetInstance();
    made_job_server_ = false;
  }
  KtSetThreadHook(0, nullptr, nullptr);
  if (main_packet_ != nullptr || main_env_ != nullptr) {
    render.BindThread(nullptr, nullptr, -1);
    KtEnv* no_envs[kKtGameServerWorkerCount] = {};
    KtDynamicPacket* no_packets[kKtGameServerWorkerCount] = {};
    render.SetThreadEnvironments(nullptr, nullptr, nullptr, no_envs, no_packets, kKtGameServerWorkerCount);
  }
  for (int32_t i = kKtGameServerWorkerCount - 1; i >= 0; --i) {
    if (worker_envs_[i] != nullptr) render.DestroyEnv(worker_envs_[i]);
    worker_envs_[i] = nullptr;
    delete worker_packets_[i];
    worker_packets_[i] = nullptr;
  }
  delete video_packet_;
  video_packet_ = nullptr;
  if (main_env_ != nullptr) render.DestroyEnv(main_env_);
  main_env_ = nullptr;
  delete main_packet_;
  main_packet_ = nullptr;
  KtEngineServers& servers = KtGetEngineServers();
  DeleteServer(servers.keyboard, &made_upper_servers_, kMadeKeyboard);
  DeleteServer(servers.mouse, &made_upper_servers_, kMadeMouse);
  DeleteServer(servers.pad, &made_upper_servers_, kMadePad);
  DeleteServer(servers.postprocess, &made_upper_servers_, kMadePostprocess);
  DeleteServer(servers.sound, &made_upper_servers_, kMadeSound);
  if (made_packet_server_) {
    delete KtDynamicPacketServer::GetInstance();
    made_packet_server_ = false;
  }
  FreeMemory(packet_pools_);
  packet_pools_ = nullptr;
  DeleteServer(servers.graphic, &made_upper_servers_, kMadeGraphic);
  // The engine folders go last; the tree's root stays for the rest of the run.
  if (g_engine_folder_owner == this) {
    KtDestroyEngineRemoteFolders(KtGetEngineRemoteFolders());
    g_engine_folder_owner = nullptr;
  }
}
