#pragma once
// `GameServer`: the game's game server. Besides the engine's window, device
// and frame work it holds the game's views (GameViews), its small settings
// (GameServerSettings), the boot state, the FXAA effect, the window-focus
// flags the input layer reads, the pad the game keeps, and its part of the
// two threads' frame hand-over: the frame draw lists and the message-window
// record, around the render command queue and the logic-frame pacer.
//
// Start-up: construct it (it becomes the engine's game server), then call
// Initialize. The window thread's frame is RunWindowFrame (window_frame.h).
#include <atomic>
#include <cstdint>
#include <memory>

#include "kernel/game_server.h"
#include "media/pad.h"
#include "shell/game_server_settings.h"
#include "shell/game_view_captures.h"
#include "shell/game_view_postprocess_chain.h"
#include "shell/game_views.h"
#include "shell/logic_frame_pacer.h"

class FrameDrawLists;
class KtPostprocessFadeCover;
class KtPostprocessFXAA;
class KtThread;
class PadServer;
class RenderCommandQueue;

// Boot states: 0 created, 1 resident packages requested, 2 resident packages
// loaded, 3 initialised. WaitNextFrame moves 1 -> 2, the window frame 2 -> 3.
enum GameBootState : int32_t {
  kBootStateCreated = 0,
  kBootStateResidentRequested = 1,
  kBootStateResidentLoaded = 2,
  kBootStateInitialised = 3,
};

// Where the message window of the story stands, per view: its flash slot,
// which bounds the view's region. The adventure UI installs one; without it
// every slot is -1 (none).
class MessageWindowSlotSource {
 public:
  virtual ~MessageWindowSlotSource() = default;
  virtual int32_t GetMessageWindowSlot(int32_t view) = 0;
};

// The payload WaitNextFrame posts once per logic frame (24 bytes).
struct MessageWindowRecord {
  uint64_t reserved;
  int32_t slots[kGameFrameViewCount];  // -1 = none
};
static_assert(sizeof(MessageWindowRecord) == 24);

class GameServer : public KtGameServer {
 public:
  // The program's queue, pacer and frame draw lists unless tests give their own.
  GameServer();
  GameServer(RenderCommandQueue& queue, LogicFramePacer& pacer, FrameDrawLists& draw_lists);
  ~GameServer() override;

  // The game server in force (null before one was made, or when the engine's is not a GameServer).
  static GameServer* GetInstance();

  // The engine's start (KtGameServer::HardInit), then the game's: the text
  // language from the storefront's language name (null: none), the pad
  // settings, the frame state reset, the package manager, the FXAA effect
  // (enabled unless the GPU is a software one).
  // False when the engine could not start.
  bool Initialize(const KtGameServerParameters& parameters, const char* language);
  // The display size "config.txt" starts with (handed by ApplyConfig before
  // Initialize), requested once the engine's modules have started; without
  // one the engine's own size stays.
  void SetStartDisplaySize(int32_t width, int32_t height);
  void RequestStartDisplaySize();

  // --- overridden engine steps ---
  void CreatePadServer(const KtGameServerParameters& parameters) override;
  bool HardInit1st(const KtGameServerParameters& parameters) override;
  void InitWindowState(const KtGameServerParameters& parameters) override;
  // The engine's foreground check, then CheckForeground.
  void RefreshFocus() override;
  void ExecuteCommandList() override;
  int32_t Present(int32_t sync_mode) override;
  void OnWindowEvent(int32_t code) override;
  void BeginFrame() override;
  void EndFrame(int32_t present_interval) override;
  // The engine's handling, then the activation rule: active when the window
  // is activated and not minimised.
  bool ExecuteWindowMessage(const platform::WindowMessage& message) override;

  // While an activation is pending: clear it once the window-active flag
  // agrees with whether the game window is the foreground window.
  void CheckForeground();

  // --- settings and state ---
  // Repeat 30 and 4 frames on the kept pad; decide and cancel masks on every
  // pad from the confirm/cancel swap.
  void ApplyPadSettings();
  void SetPadKind(int32_t kind) { settings_.SetPadKind(kind); }
  // The input-blocked flag: while it is set the input actions take no key
  // and no mouse (the scene restore of a continued game sets it).
  void SetInputBlocked(int32_t blocked) { input_blocked_.store(blocked != 0 ? 1 : 0, std::memory_order_relaxed); }
  int32_t IsInputBlocked() const { return input_blocked_.load(std::memory_order_relaxed); }
  void SetFxaaEnabled(int32_t on);

  // The level the debug menus read (0 in the shipped start; "--debug-menu-level" sets it).
  int32_t debugMenuLevel = 0;

  int32_t GetBootState() const { return boot_state_.load(std::memory_order_acquire); }
  // Logs each change ("boot state 1 -> 2").
  void SetBootState(int32_t state);

  int32_t GetPresentInterval() const { return settings_.GetPresentInterval(); }
  // Posted (movies bracket their playback with them): present every second
  // frame, and back to the interval saved before.
  bool SetHalfRatePresent() { return settings_.SetHalfRatePresent(queue_); }
  bool RestorePresentInterval() { return settings_.RestorePresentInterval(queue_); }
  int32_t IsWindowActive() const { return window_active_.load(std::memory_order_relaxed); }
  int32_t IsActivationPending() const { return activation_pending_.load(std::memory_order_relaxed); }
  // Hands the value on to the input layer too.
  void SetWindowActive(int32_t active);

  // Centres a window that left every monitor on the desktop (nothing in full
  // screen). Window thread: WaitNextFrame posts it with each logic frame.
  void KeepWindowOnScreen();

  // The logic thread "MainThread", which the start-up makes and hands over;
  // the server stops and joins it when it goes (the game never lets it go).
  void SetMainThread(std::unique_ptr<KtThread> thread);
  KtThread* GetMainThread() const { return main_thread_.get(); }

  void SetMessageWindowSlotSource(MessageWindowSlotSource* source) { message_window_source_ = source; }
  // What the captures show; the capture commands keep it up to date.
  const DisplayedCaptures& GetDisplayedCaptures() const { return displayed_captures_; }
  // View 0-7 exists (has its target) and no displayed capture covers it
  // (IsViewDrawnUnder the captures published for the draw passes): the
  // frame's 3D drawing skips the other views.
  bool IsViewDrawn(int32_t view) const;
  void SetDisplayedCaptures(const DisplayedCaptures& captures) { displayed_captures_ = captures; }
  // View targets, the screen freeze and the capture channels.
  GameViewCaptures& captures() { return captures_; }
  const GameViewCaptures& captures() const { return captures_; }

  GameViews& views() { return views_; }
  const GameViews& views() const { return views_; }
  GameServerSettings& settings() { return settings_; }
  const GameServerSettings& settings() const { return settings_; }
  // The pad the game keeps (the engine's input record).
  KtPad& pad() { return pad_; }
  KtPostprocessFXAA* fxaa() const { return fxaa_.get(); }
  // The full-screen fade's pass over the finished frame (window thread).
  KtPostprocessFadeCover* fade_cover() const { return fade_cover_.get(); }

  // --- view postprocess chains (game_view_postprocess.cpp) ---
  // Posted edits of view 0-7's 3D or post chain: the nodes of `priority` are
  // replaced by the block's (`size` bytes, null: none); the block must stay
  // valid until the window thread ran the edit. False when nothing was posted.
  bool SetViewPostprocess(int32_t view, int32_t priority, const void* block, size_t size, float weight);
  bool SetViewPostChain(int32_t view, int32_t priority, const void* block, size_t size, float weight);
  // The 3D chain's priority 0 becomes one fill effect with all-zero parameters.
  bool SetViewFillPostprocess(int32_t view);
  // Post effect slot 0-2: the layer of priority kPostEffectPriority in view
  // `slot`'s 3D chain (so the view's captures and the screen show it), set
  // to the effect file's image (`size` bytes) with `parameter` as its weight,
  // or, with `enable` 0 or no data, cleared. False when nothing was posted
  // (a slot outside 0-2).
  static constexpr int32_t kPostEffectSlots = 3;
  static constexpr int32_t kPostEffectPriority = 6;
  bool SetPostEffect(int32_t slot, int32_t enable, const void* data, size_t size, float parameter);
  // Posted too: every node of both chains of all eight views goes.
  void ResetViewPostprocess();
  ViewPostprocessChain& GetView3DChain(int32_t view) { return view_chains_[view][0]; }
  ViewPostprocessChain& GetViewPostChain(int32_t view) { return view_chains_[view][1]; }
  // Window thread: a drawn view's 3D chain at its 3DPP node (without one the
  // scene is copied into the view's output), and its post chain at its POST
  // node. False when nothing was recorded.
  bool ApplyView3DChain(int32_t view);
  bool ApplyViewPostChain(int32_t view);
  PadServer* pad_server() const { return pad_server_; }
  RenderCommandQueue& queue() { return queue_; }
  LogicFramePacer& pacer() { return pacer_; }
  FrameDrawLists& draw_lists() { return draw_lists_; }
  const FrameClock& frame_clock() const { return pacer_.frame_clock(); }

 private:
  // WaitNextFrame's steps around the publication. A member of its own, so that
  // the logic thread never calls through the server's vtable while it goes.
  class _FrameSync final : public LogicFrameSync {
   public:
    explicit _FrameSync(GameServer* server) : server_(server) {}
    void BeginFrameEnd(RenderCommandQueue& queue) override { server_->_BeginFrameEnd(queue); }
    void PublishFrame() override { server_->_PublishFrame(); }
    void EndFrameEnd() override { server_->_EndFrameEnd(); }

   private:
    GameServer* server_;
  };
  void _BeginFrameEnd(RenderCommandQueue& queue);
  void _PublishFrame();
  void _EndFrameEnd();
  // The message-window record's command on the window thread.
  static void _ApplyMessageWindowRecord(void* payload);
  static void _KeepWindowOnScreen(void* payload);
  // The view, capture and frame bookkeeping back to their start values.
  void _ResetFrameState();
  void _HandFocusStateToInput();
  bool _IsForegroundWindow();

  RenderCommandQueue& queue_;
  LogicFramePacer& pacer_;
  FrameDrawLists& draw_lists_;
  _FrameSync frame_sync_{this};
  GameViews views_;
  GameServerSettings settings_;
  int32_t start_display_width_ = 0;
  int32_t start_display_height_ = 0;
  bool has_start_display_size_ = false;
  KtPad pad_{0};
  std::atomic<int32_t> boot_state_{kBootStateCreated};
  std::atomic<int32_t> input_blocked_{0};
  std::unique_ptr<KtPostprocessFXAA> fxaa_;
  std::unique_ptr<KtPostprocessFadeCover> fade_cover_;
  ViewPostprocessChain view_chains_[kGameViewSlotCount][2];  // [view][0 3D, 1 post]
  std::unique_ptr<KtThread> main_thread_;
  PadServer* pad_server_ = nullptr;  // made by CreatePadServer, deleted here
  std::atomic<int32_t> window_active_{1};
  std::atomic<int32_t> activation_pending_{1};
  MessageWindowSlotSource* message_window_source_ = nullptr;
  DisplayedCaptures displayed_captures_;
  GameViewCaptures captures_{queue_, views_, &displayed_captures_};
};
