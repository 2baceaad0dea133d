#pragma once
// The game server: owns the game window, creates every other engine server,
// keeps the per-thread render environments and frame memory, turns window
// messages into window events and pending requests, and runs the frame
// (BeginFrame ... EndFrame with present pacing) and the video thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kernel/camera.h"
#include "kernel/job.h"  // kKtJobThreadsPerClass
#include "kernel/timer.h"
#include "kernel/weak_singleton.h"
#include "platform/window.h"

class KtDynamicPacket;
struct KtEnv;
class _ktGameServerVideoThread;
// What the upper layers take from the start-up record; only they look inside.
struct PartitionDescriptor;      // files/file_system_glue.h: one partition archive
struct VoicePoolDescriptor;      // files/file_system_glue.h: one voice pool
struct CriAtomExConfig;          // sound/cri_atom_ex.h: the sound library's start-up settings
struct KtPostprocessTargetDesc;  // postprocess/postprocess_server.h: one postprocess target

// Joins a directory and a name for the file system (null: the file layer's default).
using KtPathJoinFunction = void (*)(char* out, int32_t size, const char* directory, const char* name);

// Window styles of the parameters (the values the game passes): a caption window and a pop-up.
enum : uint32_t {
  kKtWindowStyleOverlapped = 0x00CF0000,
  kKtWindowStylePopup = 0x80000000,
};
// Window x that lets the system place the window.
constexpr int32_t kKtWindowUseDefault = INT32_MIN;

// The start-up record the application fills; the server keeps a copy.
struct KtGameServerParameters {
  // Client size when no explicit size is given: 0 = the custom size, 1 = 3840x2160,
  // 2 = 2880x1620, 3 = 2560x1440, 4 = 1920x1080, 5 = 1600x900, 6 = 1280x720.
  int32_t size_index = 4;
  int32_t custom_width = 0;
  int32_t custom_height = 0;
  int32_t graphics_settings[4] = {1, 0, 0, 0};  // handed to the graphic server
  const char* host_root = nullptr;              // null: not given ("." then)
  const char* data_directory = "/data/WIN";     // appended to the host root
  const PartitionDescriptor* partitions = nullptr;  // the archives the file layer binds
  int32_t partition_count = 0;
  KtPathJoinFunction path_join = nullptr;
  uint64_t frame_memory_size = 0xC00000;  // bytes of one frame's packet pool
  const KtPostprocessTargetDesc* postprocess_table = nullptr;
  int32_t postprocess_count = 0;
  const char* dsp_bus_setting_name = nullptr;
  float sound_server_setting = 1.0f;
  int32_t cue_sheet_handle_count = 8;
  int32_t extra_voices = 0;
  const VoicePoolDescriptor* voice_pools = nullptr;
  int32_t voice_pool_count = 0;
  int32_t further_setting = 1;  // not read by the game server
  uint64_t further_word = 0;    // not read by the game server
  const CriAtomExConfig* sound_configuration = nullptr;  // null: the library's defaults
  // No module instance handle here: the window layer needs none.
  // The program's arguments joined with blanks (KtJoinCommandLine); searched for the host-root option.
  const char* command_line = nullptr;
  int32_t show_command = 1;                  // 0 keeps the window hidden
  const char* class_name = "Q7WindowClass";  // names the single-instance lock
  const char* title = "Briselvekto Q7: Quorava";
  uint32_t style = kKtWindowStyleOverlapped;  // style in windowed mode
  // Icons and cursor are the window layer's; the window procedure is replaced by
  // the message handler (ExecuteWindowMessage, overridable).
  int32_t x = kKtWindowUseDefault;
  int32_t y = kKtWindowUseDefault;
  int32_t width = 0;  // client size; both 0 = the size index
  int32_t height = 0;
  // Where x, y, width and height came from (a settings file), named when no
  // window of that size can be made: the window then opens at the size
  // index's size.
  const char* window_source = nullptr;
  int32_t start_full_screen = 0;
  int32_t full_screen_kind = 0;  // 1 = borderless pop-up; other values = exclusive
  int32_t output_index = 0;
  int32_t alt_enter_disabled = 0;
  int32_t graphics_setting = 0;  // the last value handed to the graphic server
  int32_t drag_disabled = 0;
  int32_t model_renderer_switch = 0;
  int32_t spare = 0;
  // Job workers started per class (1-6); small machines and tests take fewer.
  int32_t job_threads_per_class = kKtJobThreadsPerClass;
};

// Window event codes handed to OnWindowEvent.
enum : int32_t {
  kKtWindowEventDestroyed = 0,  // also sets the quit flag
  kKtWindowEventDeactivated = 1,
  kKtWindowEventActivated = 2,
  kKtWindowEventSessionLocked = 3,
  kKtWindowEventSessionUnlocked = 4,
  kKtWindowEventFullScreenFailed = 5,
  kKtWindowEventEnteredFullScreen = 6,
  kKtWindowEventLeftFullScreen = 7,
  kKtWindowEventAudioFailed = 8,
};
constexpr int32_t kKtWindowEventQueueSize = 10;

// Pending-request flags, carried out after each present in this order:
// drag step, position, client size, display size, window mode, device.
enum : uint32_t {
  kKtRequestWindowMode = 0x1,
  kKtRequestClientSize = 0x10,
  kKtRequestDisplaySize = 0x20,
  kKtRequestDeviceRecreation = 0x100,
  kKtRequestWindowPosition = 0x10000,
  kKtRequestDragStep = 0x20000,
};

// One frame at 60 Hz: the single-precision 16666.666 widened to double.
constexpr double kKtFrameLengthMicroseconds = 16666.666015625;
constexpr int32_t kKtGameServerWorkerCount = 6;

struct KtPoint2i {
  int32_t x;
  int32_t y;
};

class KtGameServer : public KtInterfaceWeakSingleton<KtGameServer> {
 public:
  KtGameServer();
  // The game never destroys its server; tests do: the video thread stops, the
  // servers made here go, the window closes.
  ~KtGameServer() override;

  virtual int32_t IsQuitRequested();
  virtual void ApplicationHook1() {}
  virtual void ApplicationHook2() {}
  virtual void StoreParameters(const KtGameServerParameters& parameters);
  virtual void ReleaseParameters();
  virtual void StartThreads();
  virtual void CreateServersAndDebugMenus(const KtGameServerParameters& parameters);
  virtual void DestroyServers();

  // Factories, in the order of their slots; each reads the server's copy of the parameters.
  virtual void CreateDynamicPacketServer(const KtGameServerParameters& parameters);
  virtual void CreateJobServer(const KtGameServerParameters& parameters);
  virtual void CreateFileServer(const KtGameServerParameters& parameters);
  virtual void CreateSoundServer(const KtGameServerParameters& parameters);
  virtual void CreateMovieServer(const KtGameServerParameters& parameters);
  virtual void CreatePadServer(const KtGameServerParameters& parameters);
  virtual void CreateKeyboardServer(const KtGameServerParameters& parameters);
  virtual void ApplyModelSettings(const KtGameServerParameters& parameters);
  virtual void CreateGraphicServer(const KtGameServerParameters& parameters);
  virtual void CreatePostprocessServer(const KtGameServerParameters& parameters);
  virtual void CreateTaskServer(const KtGameServerParameters& parameters);
  virtual void CreateGscServer(const KtGameServerParameters& parameters);
  virtual void CreateMouseServer(const KtGameServerParameters& parameters);
  virtual void CreateDebugWindowServer(const KtGameServerParameters& parameters);
  virtual void CreateDebugPositionManager(const KtGameServerParameters& parameters);
  virtual void StartRemoteDebugMenu(const KtGameServerParameters& parameters);
  virtual void CreatePads(const KtGameServerParameters& parameters);
  virtual void CreateMouse(const KtGameServerParameters& parameters);
  virtual void CreateKeyboard(const KtGameServerParameters& parameters);
  virtual void CreateThreadEnvironments(const KtGameServerParameters& parameters);

  // A block from the back of heap 2 "Ioram" (heap 0 "Main" while heap 2 does not exist yet).
  virtual void* AllocateMemory(uint64_t size, int32_t alignment, const char* label);
  virtual void FreeMemory(void* block);

  virtual void InitWindowState(const KtGameServerParameters& parameters);
  virtual void FinalWindowState();
  // The window and its message handler; false when the window could not be made.
  virtual bool HardInit1st(const KtGameServerParameters& parameters);
  virtual void HardInitWindowMode(const KtGameServerParameters& parameters);
  virtual void HardFinal1st();
  virtual void PrepareFileSystem(const KtGameServerParameters& parameters);
  virtual void FinalFileSystem();

  // Frame operations.
  virtual void RefreshFocus();
  virtual void BlitToBackBuffer();
  virtual void ExecuteCommandList();
  virtual int32_t Present(int32_t sync_mode);
  virtual void PumpMessages();

  // Makes the platform window (the SDL window; tests return a null window).
  virtual std::unique_ptr<platform::Window> CreatePlatformWindow(const platform::WindowDesc& desc, std::string* error);
  virtual platform::Window* _createWindowInHardInit1st(const KtGameServerParameters& parameters);

  // The whole start; false when the window could not be made.
  virtual bool HardInit(const KtGameServerParameters& parameters);
  virtual void OnWindowEvent(int32_t /*code*/) {}
  virtual void BeginFrame();
  virtual void EndFrame(int32_t sync_mode);

  // --- window messages, events and modes ---
  // True when the message is handled (the window layer then skips its default handling).
  virtual bool ExecuteWindowMessage(const platform::WindowMessage& message);
  void PostWindowEvent(int32_t code);
  int32_t PushWindowEvent(int32_t type, int32_t on);
  void DispatchWindowEvents();
  bool IsFullScreen();
  void RequestWindowMode(int32_t full_screen);
  void RequestWindowPosition(int32_t x, int32_t y);
  void RequestDisplaySize(int32_t width, int32_t height);
  void RequestClientSize(int32_t width, int32_t height);
  void RequestDeviceRecreation(int32_t adapter);
  void SetFullScreenKind(int32_t kind);
  int32_t GetFullScreenKind() const { return full_screen_kind_; }
  int32_t GetOutputIndex() const { return output_index_; }
  void SetOutputIndex(int32_t output) { output_index_ = output; }
  void ApplyDisplaySize(int32_t width, int32_t height);
  void ResizeTarget(int32_t width, int32_t height);
  void RequestDragStep();
  void EndWindowDrag();
  int32_t BeginWindowDrag(int32_t x, int32_t y);
  void StepWindowDrag();
  void MoveWindowTo(int32_t x, int32_t y);
  void ApplyPendingWindowChanges();
  void ApplyWindowMode(int32_t full_screen, int32_t kind, int32_t output);
  void RecreateDevice(int32_t adapter);

  // Queries (all zero without a window).
  platform::Window* GetWindow() const { return window_.get(); }
  platform::Rect GetClientRect() const;
  platform::Rect GetWindowRect() const;
  platform::Rect GetDesktopRect() const;
  platform::Rect GetVirtualScreenRect() const;
  // Desktop rectangle of the output holding the window; all zero when there is none.
  platform::Rect GetOutputRect() const;

  // --- video thread ---
  void HandOverToVideoThread(KtEnv* env);
  void StartVideoPlayback();
  void WaitVideoThread();
  void DropVideoCommandLists();
  // Window thread, between frames: the video thread ends (joined). Frames
  // after it draw nothing; a game that is not taken apart stops it at its
  // shut-down, so nothing at the process exit frees what it still reads.
  void StopVideoThread();
  _ktGameServerVideoThread* video_thread() const { return video_thread_; }

  // --- the logic frame on the screen ---
  // Window thread, while drawing a frame: the logic frame marker whose
  // commands this frame ran (the layer above's command queue; UINT64_MAX
  // while none ran). The marker travels with the frame's commands to the
  // video thread and on to the present that shows them.
  void SetDrawnFrameMarker(uint64_t marker) { drawn_frame_marker_ = marker; }
  // The marker of the frame whose picture the last present showed (UINT64_MAX
  // before any): a frame reaches the screen at the end of the window frame
  // after the one that drew it, and a frame dropped for a window change never does.
  uint64_t presented_frame_marker() const { return presented_frame_marker_.load(); }

  // Unpaced runs: the present does not wait for the 60 Hz mark (whoever
  // drives the window frames paces them). Set before the first frame.
  void SetPresentUnpaced(bool unpaced) { present_unpaced_ = unpaced; }
  bool present_unpaced() const { return present_unpaced_; }

  // The final frame of KtFinalModulesSoft: a frame with sync mode 1, then
  // windowed mode applied at once.
  virtual void RunFinalFrame();

  const KtGameServerParameters* GetParameters() const { return &parameters_; }
  const char* data_path() const { return data_path_; }
  const char* host_root() const { return parameters_.host_root; }
  KtEnv* main_env() const { return main_env_; }
  KtEnv* worker_env(int32_t index) const { return worker_envs_[index]; }
  KtDynamicPacket* main_packet() const { return main_packet_; }
  KtDynamicPacket* video_packet() const { return video_packet_; }
  KtDynamicPacket* worker_packet(int32_t index) const { return worker_packets_[index]; }
  // The engine's default camera: eye (0, 0, -100) looking at the origin.
  KtCameraLookAt* camera() { return &camera_; }

  uint32_t pending_requests() const { return pending_requests_; }
  int32_t requested_full_screen() const { return requested_full_screen_; }
  int32_t requested_kind() const { return requested_kind_; }
  int32_t requested_output() const { return requested_output_; }
  int32_t requested_display_width() const { return requested_display_width_; }
  int32_t requested_display_height() const { return requested_display_height_; }
  int32_t requested_client_width() const { return requested_client_width_; }
  int32_t requested_client_height() const { return requested_client_height_; }
  int32_t recreation_adapter() const { return recreation_adapter_; }
  int32_t full_screen_state() const { return full_screen_state_; }
  int32_t inactive_state() const { return inactive_state_; }
  int32_t session_locked_state() const { return session_locked_state_; }
  int32_t window_event_count() const { return event_count_; }
  const int32_t* window_events() const { return events_; }
  int32_t dragging() const { return drag_active_; }
  int32_t focus_recheck() const { return focus_recheck_; }
  int32_t last_activation() const { return last_activation_; }
  int32_t occluded() const { return occluded_; }
  int32_t frame_clock_state() const { return frame_clock_state_; }
  uint64_t last_present_time() const { return last_present_time_; }
  int32_t frame_counter() const { return frame_counter_; }
  int32_t summed_present_intervals() const { return summed_present_intervals_; }
  uint64_t previous_end_of_frame_time() const { return previous_end_time_; }
  // The latest run of presents paced at one frame each (a present paced
  // otherwise, or unpaced, ends a run): its last `window` periods before the
  // last `skip` presents, out of the last kPacedPresentsKept presents.
  KtPresentPacing PresentPacing(int32_t window, int32_t skip) const;
  static constexpr int32_t kPacedPresentsKept = 4096;
  uint64_t current_end_of_frame_time() const { return current_end_time_; }
  // Windowed placement saved when a full-screen mode is entered from a window.
  platform::Rect saved_placement() const {
    return {saved_left_, saved_top_, saved_left_ + saved_client_width_, saved_top_ + saved_client_height_};
  }

 protected:
  // The steps of the present pacing (tests move a clock): the final spin's
  // step, and a sleep of about `microseconds` while the mark is far off.
  virtual void PaceYield();
  virtual void PaceSleep(uint64_t microseconds);

 private:
  // Output chosen by the output-index rule; false when there is none.
  bool _GetOutput(int32_t output_index, int32_t* output, platform::Rect* rect);
  void _SaveWindowedPlacement();
  // Makes room in a full event queue without losing code 0 or the paired states' balance.
  void _MakeEventRoom();
  bool _IsFinished();

  // Frame clock (1 = running), last present and held time (microseconds).
  int32_t frame_clock_state_ = 0;
  bool present_unpaced_ = false;
  uint64_t last_present_time_ = 0;
  uint64_t held_time_ = 0;
  // Times of the latest run of paced presents: a ring of kPacedPresentsKept
  // (made at the first), and how many the run has had.
  std::vector<uint64_t> paced_presents_;
  int64_t paced_present_count_ = 0;
  void _NotePresent(int32_t sync_mode);
  // Full-screen kind and output index in force.
  int32_t full_screen_kind_ = 0;
  int32_t output_index_ = 0;
  // Windowed placement.
  int32_t saved_left_ = 0, saved_top_ = 0, saved_client_width_ = 0, saved_client_height_ = 0;
  int32_t full_screen_state_ = 0;
  int32_t audio_failure_reported_ = 0;
  // Pending requests and their values.
  uint32_t pending_requests_ = 0;
  int32_t requested_full_screen_ = 0, requested_kind_ = 0, requested_output_ = 0;
  int32_t requested_client_width_ = 0, requested_client_height_ = 0;
  int32_t requested_display_width_ = 0, requested_display_height_ = 0;
  int32_t recreation_adapter_ = -1;
  int32_t requested_x_ = 0, requested_y_ = 0;
  // Caption drag.
  int32_t drag_active_ = 0, drag_left_ = 0, drag_top_ = 0, drag_cursor_x_ = 0, drag_cursor_y_ = 0;
  // A size that arrived before the graphic server existed.
  int32_t early_size_set_ = 0, early_width_ = 0, early_height_ = 0;

  KtGameServerParameters parameters_;
  int32_t owns_host_root_ = 0;  // StoreParameters allocated the host root

  std::unique_ptr<platform::Window> window_;

  // Render environments and frame memory.
  KtEnv* main_env_ = nullptr;
  KtEnv* worker_envs_[kKtGameServerWorkerCount] = {};
  KtDynamicPacket* main_packet_ = nullptr;
  KtDynamicPacket* video_packet_ = nullptr;
  KtDynamicPacket* worker_packets_[kKtGameServerWorkerCount] = {};
  KtCameraLookAt camera_;

  // Window-event queue and the paired states.
  int32_t event_count_ = 0;
  int32_t events_[kKtWindowEventQueueSize] = {};
  int32_t inactive_state_ = 0;
  int32_t session_locked_state_ = 0;
  std::atomic<int32_t> quit_requested_{0};
  // RefreshFocus: recheck the foreground state until it matches the last activation.
  int32_t focus_recheck_ = 0;
  int32_t last_activation_ = 0;
  int32_t occluded_ = 0;

  char data_path_[1024] = {};

  int32_t frame_counter_ = 0;
  int32_t summed_present_intervals_ = 0;
  _ktGameServerVideoThread* video_thread_ = nullptr;
  // The frame marker at each stage: the frame being drawn, the one handed to
  // the video thread, the one it plays back, the one executed into the back
  // buffer (window thread only), and the one last presented.
  uint64_t drawn_frame_marker_ = UINT64_MAX;
  uint64_t handed_frame_marker_ = UINT64_MAX;
  uint64_t playing_frame_marker_ = UINT64_MAX;
  uint64_t back_buffer_frame_marker_ = UINT64_MAX;
  std::atomic<uint64_t> presented_frame_marker_{UINT64_MAX};
  uint64_t previous_end_time_ = 0;
  uint64_t current_end_time_ = 0;

  // What the factories made here (the servers that already existed are left alone).
  void* packet_pools_ = nullptr;
  bool made_packet_server_ = false;
  bool made_job_server_ = false;
  bool made_task_server_ = false;
  bool made_debug_window_server_ = false;
  bool made_debug_position_manager_ = false;
  uint32_t made_upper_servers_ = 0;  // bits of kMade* (game_server.cpp)
};

// The engine's own host-root option, --override_host_root="PATH", in a command
// line: at its start or right after a blank, the path up to the closing quote.
// False without one (or without its closing quote); `root` points into the line.
bool KtFindOverrideHostRoot(const char* command_line, const char** root, size_t* length);
// The arguments after the program name joined with blanks. The shell strips the
// quotes of --override_host_root="PATH"; they are put back, since the option is
// matched with its quote.
std::string KtJoinCommandLine(int argc, char** argv);

// Frame counters published at every end of frame.
int32_t KtGetFrameCounter();
int32_t KtGetFrameSyncMode();
int32_t KtGetSummedPresentIntervals();

// Mapping between display (back buffer) and frame-target coordinates with the
// letterbox geometry of the back-buffer blit; (0, 0) without both targets.
KtPoint2i KtFramePointToDisplay(KtPoint2i point);
KtPoint2i KtDisplayPointToFrame(KtPoint2i point);
// From the display size the graphic server was made with to the current one.
KtPoint2i KtBasePointToDisplay(KtPoint2i point);
void KtBaseRectToDisplay(float* destination, const float* source);
