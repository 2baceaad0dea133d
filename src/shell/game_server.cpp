#include "shell/game_server.h"

#include <cstring>
#include <utility>

#include "files/package_manager.h"
#include "graphics/draw_entries.h"
#include "graphics/graphic_server.h"
#include "kernel/log.h"
#include "kernel/thread.h"
#include "media/pad_input_manager.h"
#include "model_components/game_render_manager.h"
#include "platform/gpu/gpu_context.h"
#include "postprocess/postprocess_fade_cover.h"
#include "postprocess/postprocess_fxaa.h"
#include "shell/frame_draw_lists.h"
#include "shell/language_selection.h"
#include "shell/pad_server.h"
#include "shell/render_command_queue.h"
#include "shell/window_placement.h"

namespace {

GameServer* g_instance = nullptr;

// A held input repeats first after this many frames, then every kPadRepeatInterval.
constexpr int32_t kPadRepeatDelay = 30;
constexpr int32_t kPadRepeatInterval = 4;

}  // namespace

bool GameServer::IsViewDrawn(int32_t view) const { return IsViewDrawnUnder(displayed_captures_, views_, view); }

GameServer::GameServer()
    : GameServer(RenderCommandQueue::Instance(), LogicFramePacer::Instance(), FrameDrawLists::Instance()) {}

GameServer::GameServer(RenderCommandQueue& queue, LogicFramePacer& pacer, FrameDrawLists& draw_lists)
    : queue_(queue), pacer_(pacer), draw_lists_(draw_lists) {
  if (g_instance == nullptr) g_instance = this;
  KtResetDrawSwitches();
  pacer_.SetFrameSync(&frame_sync_);
}

GameServer::~GameServer() {
  // The logic thread goes first: it runs WaitNextFrame, which calls back here.
  // Posters waiting for room give up, since no window frame drains any more.
  // The stop is asked before the shutdown releases a paused wait, so the
  // thread ends after the frame it is in, however late this thread runs on.
  if (main_thread_ != nullptr) {
    main_thread_->RequestStop();
    queue_.RequestShutdown();
    main_thread_->Stop();
    main_thread_.reset();
  }
  if (pacer_.frame_sync() == &frame_sync_) pacer_.SetFrameSync(nullptr);
  if (PadInputManager* input = PadInputManager::GetInstance(); input != nullptr && input->pad() == &pad_)
    input->SetPad(nullptr);
  // The pad server goes before the engine's servers do; the engine did not make it.
  delete pad_server_;
  pad_server_ = nullptr;
  if (g_instance == this) g_instance = nullptr;
}

GameServer* GameServer::GetInstance() { return g_instance; }

void GameServer::SetMainThread(std::unique_ptr<KtThread> thread) { main_thread_ = std::move(thread); }

bool GameServer::Initialize(const KtGameServerParameters& parameters, const char* language) {
  if (!HardInit(parameters)) return false;
  settings_.SetTextLanguage(SelectTextLanguage(language));
  ApplyPadSettings();
  _ResetFrameState();
  PackageManager::GetInstance();
  fxaa_ = std::make_unique<KtPostprocessFXAA>();
  fade_cover_ = std::make_unique<KtPostprocessFadeCover>();
  // On a CPU rasterizer the pass costs far more than the rest of the frame
  // (about a quarter of a second at 1920 x 1080 on lavapipe): it stays off,
  // whatever "config.txt" says.
  KtGraphicServer* graphic = KtGraphicServer::GetInstance();
  const bool software = graphic != nullptr && graphic->GetDevice() != nullptr && graphic->GetDevice()->adapter().software;
  if (software) KtLog(KtLogLevel::kInfo, "FXAA stays off on a software GPU");
  fxaa_->SetEnabled(software ? 0 : 1);
  fxaa_->SetSetting(settings_.GetFxaaSetting());
  return true;
}

void GameServer::SetStartDisplaySize(int32_t width, int32_t height) {
  start_display_width_ = width;
  start_display_height_ = height;
  has_start_display_size_ = true;
}

void GameServer::RequestStartDisplaySize() {
  if (has_start_display_size_) RequestDisplaySize(start_display_width_, start_display_height_);
}

void GameServer::_ResetFrameState() {
  views_ = GameViews();
  displayed_captures_ = DisplayedCaptures();
  captures_.Reset();
}

void GameServer::CreatePadServer(const KtGameServerParameters& /*parameters*/) {
  KtEngineServers& servers = KtGetEngineServers();
  if (servers.pad != nullptr || pad_server_ != nullptr) return;  // one already in force stays
  pad_server_ = new PadServer();
  servers.pad = pad_server_;
  // The pad the game keeps is the one the input device feeds.
  pad_server_->SetPad(0, &pad_);
}

bool GameServer::HardInit1st(const KtGameServerParameters& parameters) {
  // The language archives were chosen when the start-up filled the partition
  // list (MakeGamePartitions), before the engine's copy of it was made.
  return KtGameServer::HardInit1st(parameters);
}

void GameServer::InitWindowState(const KtGameServerParameters& parameters) {
  KtGameServer::InitWindowState(parameters);
  pacer_.StartClock();
  const int32_t foreground = _IsForegroundWindow() ? 1 : 0;
  activation_pending_.store(IsWindowActive() != foreground ? 1 : 0, std::memory_order_relaxed);
  _HandFocusStateToInput();
}

bool GameServer::_IsForegroundWindow() {
  platform::Window* window = GetWindow();
  return window != nullptr && window->IsForeground();
}

void GameServer::RefreshFocus() {
  KtGameServer::RefreshFocus();
  CheckForeground();
}

void GameServer::CheckForeground() {
  if (!IsActivationPending()) return;
  const int32_t foreground = _IsForegroundWindow() ? 1 : 0;
  if (IsWindowActive() == foreground) {
    activation_pending_.store(0, std::memory_order_relaxed);
    _HandFocusStateToInput();
  }
}

void GameServer::SetWindowActive(int32_t active) {
  window_active_.store(active, std::memory_order_relaxed);
  _HandFocusStateToInput();
}

void GameServer::_HandFocusStateToInput() {
  if (PadInputManager* input = PadInputManager::GetInstance())
    input->SetWindowFocusState(IsWindowActive(), IsActivationPending());
}

bool GameServer::ExecuteWindowMessage(const platform::WindowMessage& message) {
  const bool handled = KtGameServer::ExecuteWindowMessage(message);
  if (message.type == platform::WindowMessageType::kActivate)
    SetWindowActive(message.a != platform::kActivateInactive && message.b == 0 ? 1 : 0);
  return handled;
}

void GameServer::ExecuteCommandList() {
  KtGameServer::ExecuteCommandList();
  // The offscreen copy, unless a size, display or device change is pending.
  constexpr uint32_t kTargetChanges = kKtRequestClientSize | kKtRequestDisplaySize | kKtRequestDeviceRecreation;
  if ((pending_requests() & kTargetChanges) != 0) return;
  if (GameRenderManager* render = GameRenderManager::GetInstance()) render->OffscreenAfterExecute();
}

int32_t GameServer::Present(int32_t sync_mode) { return KtGameServer::Present(sync_mode); }

void GameServer::OnWindowEvent(int32_t code) { pacer_.OnWindowEvent(code); }

void GameServer::ApplyPadSettings() {
  pad_.SetRepeat(kPadRepeatDelay, kPadRepeatInterval);
  const uint32_t decide = settings_.GetDecideMask();
  const uint32_t cancel = settings_.GetCancelMask();
  pad_.SetDecideMask(decide);
  pad_.SetCancelMask(cancel);
  if (KtPadServer* pads = KtPadServer::GetInstance()) {
    pads->SetDecideMask(decide);
    pads->SetCancelMask(cancel);
  }
}

void GameServer::SetFxaaEnabled(int32_t on) {
  settings_.SetFxaaSetting(on);
  if (fxaa_ != nullptr) fxaa_->SetSetting(on);
}

void GameServer::SetBootState(int32_t state) {
  const int32_t before = boot_state_.exchange(state, std::memory_order_acq_rel);
  if (before != state) KtLog(KtLogLevel::kInfo, "boot state %d -> %d", before, state);
}

void GameServer::BeginFrame() {
  KtGameServer::BeginFrame();
  if (PadInputManager* input = PadInputManager::GetInstance()) {
    input->SetPad(&pad_);
    input->SetWindowFocusState(IsWindowActive(), IsActivationPending());
    input->MarkWindowFrameBegun();
  }
  views_.ResetFrameShapeSlots();
  queue_.ResetLogicFramesThisWindowFrame();
  queue_.Drain();
  // This frame draws the logic frames run so far: their marker goes with it to the screen.
  SetDrawnFrameMarker(queue_.executed_frame_marker());
  draw_lists_.BeginExecute();
}

void GameServer::EndFrame(int32_t present_interval) {
  draw_lists_.ExecuteAndFinish();
  if (PackageManager* packages = PackageManager::GetInstance()) packages->Update();
  // The camera matrices of view 0 (or the engine's default camera) go into the
  // render state's matrix block here once the camera layer exists.
  KtGameServer::EndFrame(present_interval);
  if (GameRenderManager* render = GameRenderManager::GetInstance()) render->OffscreenEndFrame();
}

void GameServer::_ApplyMessageWindowRecord(void* payload) {
  MessageWindowRecord record;
  std::memcpy(&record, payload, sizeof(record));
  // The reserved word carries the server, so that the command needs no global.
  GameServer* server = reinterpret_cast<GameServer*>(static_cast<uintptr_t>(record.reserved));
  if (server == nullptr) return;
  for (int32_t view = 0; view < kGameFrameViewCount; ++view)
    if (record.slots[view] >= 0) server->views_.SetViewShapeSlot(view, record.slots[view]);
  server->queue_.CountLogicFrameRun();
}

void GameServer::_BeginFrameEnd(RenderCommandQueue& queue) {
  if (PadInputManager* input = PadInputManager::GetInstance()) input->TakeWindowFrameFlag();
  draw_lists_.DropReadable();
  MessageWindowRecord record{};
  record.reserved = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(this));
  for (int32_t view = 0; view < kGameFrameViewCount; ++view)
    record.slots[view] = message_window_source_ != nullptr ? message_window_source_->GetMessageWindowSlot(view) : -1;
  queue.Post(&GameServer::_ApplyMessageWindowRecord, &record, sizeof(record));
  // The window is the window thread's: the on-screen check goes with this
  // frame's commands and runs at the window frame that follows the wait.
  queue.Post(&GameServer::_KeepWindowOnScreen, this, 0);
}

void GameServer::_PublishFrame() { draw_lists_.Publish(); }

void GameServer::_EndFrameEnd() { draw_lists_.TakeExecuted(); }

void GameServer::_KeepWindowOnScreen(void* payload) { static_cast<GameServer*>(payload)->KeepWindowOnScreen(); }

void GameServer::KeepWindowOnScreen() {
  if (GetWindow() == nullptr || IsFullScreen()) return;
  int32_t x = 0, y = 0;
  if (WindowPositionBackOnScreen(GetWindowRect(), GetVirtualScreenRect(), GetDesktopRect(), &x, &y))
    RequestWindowPosition(x, y);
}
