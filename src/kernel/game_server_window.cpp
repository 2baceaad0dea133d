// Window messages, the window-event queue, pending requests and the switches
// between windowed, borderless and exclusive full-screen modes. The handler
// never changes the window from inside a message (except a swap-chain resize):
// it queues events and requests that are carried out after the next present.
#include "kernel/engine_servers.h"
#include "kernel/error_report.h"
#include "kernel/game_server.h"
#include "kernel/log.h"

namespace {

constexpr const char kSourceFile[] = "..\\..\\..\\source\\win\\system\\kt_game_server_win";

// The pair a paired event code belongs to (its "on" code), or 0 for a code without a pair.
int32_t PairOf(int32_t code) {
  switch (code) {
    case kKtWindowEventDeactivated:
    case kKtWindowEventActivated:
      return kKtWindowEventDeactivated;
    case kKtWindowEventSessionLocked:
    case kKtWindowEventSessionUnlocked:
      return kKtWindowEventSessionLocked;
    case kKtWindowEventEnteredFullScreen:
    case kKtWindowEventLeftFullScreen:
      return kKtWindowEventEnteredFullScreen;
    default:
      return 0;
  }
}

platform::WindowStyle StyleOf(uint32_t style) {
  return (style & kKtWindowStylePopup) != 0 ? platform::WindowStyle::kPopup : platform::WindowStyle::kOverlapped;
}

}  // namespace

void KtGameServer::PostWindowEvent(int32_t code) {
  if (code == kKtWindowEventDestroyed) quit_requested_.store(1, std::memory_order_release);
  if (event_count_ >= kKtWindowEventQueueSize) _MakeEventRoom();
  if (event_count_ < kKtWindowEventQueueSize) events_[event_count_++] = code;
}

// A full queue (more than ten events within one frame) gives up entries whose
// loss the application cannot notice: the last two events of one pair (an
// "on" and the "off" after it, or the reverse) cancel out, and a repeated
// one-shot code says nothing new. Code 0 is never dropped.
void KtGameServer::_MakeEventRoom() {
  int32_t last[2] = {-1, -1};  // the two latest entries of the pair found
  for (int32_t pair : {kKtWindowEventDeactivated, kKtWindowEventSessionLocked, kKtWindowEventEnteredFullScreen}) {
    last[0] = last[1] = -1;
    for (int32_t i = 0; i < event_count_; ++i) {
      if (PairOf(events_[i]) != pair) continue;
      last[0] = last[1];
      last[1] = i;
    }
    if (last[0] >= 0) break;
  }
  auto remove = [this](int32_t index) {
    for (int32_t i = index; i + 1 < event_count_; ++i) events_[i] = events_[i + 1];
    --event_count_;
  };
  if (last[0] >= 0) {
    remove(last[1]);
    remove(last[0]);
    return;
  }
  for (int32_t i = 0; i < event_count_; ++i) {
    if (events_[i] == kKtWindowEventDestroyed || PairOf(events_[i]) != 0) continue;
    for (int32_t j = i + 1; j < event_count_; ++j) {
      if (events_[j] == events_[i]) {
        remove(j);
        return;
      }
    }
  }
  // Not reached with ten slots (at most three pairs, 0, 5 and 8 can be left); keep the newest anyway.
  for (int32_t i = 0; i < event_count_; ++i) {
    if (events_[i] != kKtWindowEventDestroyed) {
      remove(i);
      return;
    }
  }
}

int32_t KtGameServer::PushWindowEvent(int32_t type, int32_t on) {
  int32_t* state;
  int32_t on_code;
  switch (type) {
    case 1:
    case 2:
      state = &inactive_state_;
      on_code = kKtWindowEventDeactivated;
      break;
    case 3:
    case 4:
      state = &session_locked_state_;
      on_code = kKtWindowEventSessionLocked;
      break;
    case 6:
    case 7:
      state = &full_screen_state_;
      on_code = kKtWindowEventEnteredFullScreen;
      break;
    default:
      return 0;
  }
  if (*state == on) return 0;
  PostWindowEvent(on ? on_code : on_code + 1);
  *state = on;
  return 1;
}

void KtGameServer::DispatchWindowEvents() {
  // An event handler may post again: those wait for the next delivery.
  const int32_t count = event_count_;
  int32_t codes[kKtWindowEventQueueSize];
  for (int32_t i = 0; i < count; ++i) codes[i] = events_[i];
  event_count_ = 0;
  for (int32_t i = 0; i < count; ++i) OnWindowEvent(codes[i]);
}

bool KtGameServer::IsFullScreen() {
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  if (graphic != nullptr && graphic->IsExclusiveFullScreen()) return true;
  return window_ != nullptr && window_->GetStyle() == platform::WindowStyle::kPopup;
}

void KtGameServer::RequestWindowMode(int32_t full_screen) {
  requested_full_screen_ = full_screen;
  requested_kind_ = full_screen_kind_;
  requested_output_ = output_index_;
  pending_requests_ |= kKtRequestWindowMode;
}

void KtGameServer::RequestWindowPosition(int32_t x, int32_t y) {
  requested_x_ = x;
  requested_y_ = y;
  pending_requests_ |= kKtRequestWindowPosition;
}

void KtGameServer::RequestDisplaySize(int32_t width, int32_t height) {
  requested_display_width_ = width;
  requested_display_height_ = height;
  pending_requests_ |= kKtRequestDisplaySize;
}

void KtGameServer::RequestClientSize(int32_t width, int32_t height) {
  requested_client_width_ = width;
  requested_client_height_ = height;
  if (!IsFullScreen()) {
    pending_requests_ |= kKtRequestClientSize;
    return;
  }
  // In full screen the size is kept for the way back to the window.
  saved_client_width_ = width;
  saved_client_height_ = height;
  if (full_screen_kind_ != 1 && parameters_.graphics_setting != 0) pending_requests_ |= kKtRequestClientSize;
}

void KtGameServer::RequestDeviceRecreation(int32_t adapter) {
  recreation_adapter_ = adapter;
  pending_requests_ |= kKtRequestDeviceRecreation;
}

void KtGameServer::SetFullScreenKind(int32_t kind) {
  const int32_t before = full_screen_kind_;
  full_screen_kind_ = kind;
  if (IsFullScreen() && kind != before) {
    requested_full_screen_ = 1;
    requested_kind_ = kind;
    requested_output_ = output_index_;
    pending_requests_ |= kKtRequestWindowMode;
  }
}

void KtGameServer::ApplyDisplaySize(int32_t width, int32_t height) {
  KtEngineServers& servers = KtGetEngineServers();
  if (servers.graphic == nullptr) return;
  servers.graphic->SetDisplaySize(width, height);
  if (servers.postprocess != nullptr) servers.postprocess->RefreshTargetSizes();
}

void KtGameServer::ResizeTarget(int32_t width, int32_t height) {
  if (KtIGraphicServer* graphic = KtGetEngineServers().graphic) graphic->ResizeSwapChainTarget(width, height);
}

void KtGameServer::RequestDragStep() {
  if (!parameters_.drag_disabled && drag_active_) pending_requests_ |= kKtRequestDragStep;
}

void KtGameServer::EndWindowDrag() {
  if (parameters_.drag_disabled || !drag_active_) return;
  if (window_ != nullptr) window_->ReleaseCapture();
  drag_active_ = 0;
}

int32_t KtGameServer::BeginWindowDrag(int32_t x, int32_t y) {
  if (parameters_.drag_disabled || drag_active_ || window_ == nullptr) return 0;
  const platform::Rect rect = window_->GetWindowRect();
  drag_left_ = rect.left;
  drag_top_ = rect.top;
  drag_cursor_x_ = x;
  drag_cursor_y_ = y;
  drag_active_ = 1;
  window_->SetCapture();
  return 1;
}

void KtGameServer::StepWindowDrag() {
  if (window_ == nullptr) return;
  int32_t cursor_x = 0, cursor_y = 0;
  window_->GetCursorPos(&cursor_x, &cursor_y);
  const int32_t x = drag_left_ + (cursor_x - drag_cursor_x_);
  const int32_t y = drag_top_ + (cursor_y - drag_cursor_y_);
  const platform::Rect rect = window_->GetWindowRect();
  if (rect.left != x || rect.top != y) window_->SetPosition(x, y);
}

void KtGameServer::MoveWindowTo(int32_t x, int32_t y) {
  if (window_ == nullptr) return;
  const platform::Rect rect = window_->GetWindowRect();
  if (rect.left != x || rect.top != y) window_->SetPosition(x, y);
}

bool KtGameServer::ExecuteWindowMessage(const platform::WindowMessage& message) {
  KtEngineServers& servers = KtGetEngineServers();
  switch (message.type) {
    case platform::WindowMessageType::kDestroy:
      PostWindowEvent(kKtWindowEventDestroyed);
      return false;

    case platform::WindowMessageType::kSize: {
      if (message.a == platform::kSizeRestored || message.a == platform::kSizeMaximized) {
        const int32_t width = message.b;
        const int32_t height = message.c;
        if (servers.graphic != nullptr) {
          if (!servers.graphic->ResizeSwapChainBuffers(width, height)) {
            servers.graphic->RestoreD3DDevice(-1);
            if (!servers.graphic->ResizeSwapChainBuffers(width, height)) {
              KtErrorReport report(KtErrorCategorySwapChainResizeBuffers(), 0, kSourceFile, __LINE__,
                                   "KtGameServer::ExecuteWindowMessage");
              report.SetMessage("Failed to buffer control of IDXGISwapChain.");
              report.SetDetail("%s failed. [hr=%x]", "DXGISwapChain::ResizeBuffers()", 0u);
              report.Raise();
            }
          }
        } else {
          early_size_set_ = 1;
          early_width_ = width;
          early_height_ = height;
        }
      }
      const int32_t full_screen = IsFullScreen() ? 1 : 0;
      if (PushWindowEvent(6, full_screen)) RequestWindowMode(full_screen);
      return false;
    }

    case platform::WindowMessageType::kActivate: {
      if (message.a == platform::kActivateInactive) {
        PushWindowEvent(1, 1);
      } else if (message.a == platform::kActivateActive || message.a == platform::kActivateClick) {
        PushWindowEvent(1, 0);
      }
      const int32_t focus = message.b == 0 && message.a != platform::kActivateInactive ? 1 : 0;
      if (servers.pad != nullptr) servers.pad->SetFocus(focus);
      if (servers.mouse != nullptr) servers.mouse->SetFocus(focus);
      last_activation_ = focus;
      return false;
    }

    case platform::WindowMessageType::kSysKeyDown:
      if (message.a == platform::kKeyReturn && message.b != 0 && !parameters_.alt_enter_disabled)
        RequestWindowMode(IsFullScreen() ? 0 : 1);
      return false;

    case platform::WindowMessageType::kSysCommand:
      switch (message.a & 0xFFF0) {
        case platform::kSysCommandMove:
          // Only a move started from the caption: the engine drags the window itself.
          if ((message.a & 0xF) == 2) return BeginWindowDrag(int16_t(message.b), int16_t(message.c)) != 0;
          return false;
        case platform::kSysCommandKeyMenu:
        case platform::kSysCommandScreenSave:
          return true;  // no menu activation by Alt, no screen saver
        default:
          return false;
      }

    case platform::WindowMessageType::kMouseMove:
      RequestDragStep();
      return false;

    case platform::WindowMessageType::kLeftButtonUp:
    case platform::WindowMessageType::kCaptureChanged:
      EndWindowDrag();
      return false;

    case platform::WindowMessageType::kDeviceChange:
      if (servers.pad != nullptr) servers.pad->RequestRescan();
      return false;

    case platform::WindowMessageType::kSessionChange:
      PushWindowEvent(3, message.a != 0 ? 1 : 0);
      return false;
  }
  return false;
}

void KtGameServer::ApplyPendingWindowChanges() {
  if (pending_requests_ == 0) return;
  if (pending_requests_ & kKtRequestDragStep) {
    StepWindowDrag();
    pending_requests_ &= ~kKtRequestDragStep;
  }
  if (pending_requests_ & kKtRequestWindowPosition) {
    MoveWindowTo(requested_x_, requested_y_);
    pending_requests_ &= ~kKtRequestWindowPosition;
  }
  if (pending_requests_ & kKtRequestClientSize) {
    ResizeTarget(requested_client_width_, requested_client_height_);
    pending_requests_ &= ~kKtRequestClientSize;
  }
  if (pending_requests_ & kKtRequestDisplaySize) {
    ApplyDisplaySize(requested_display_width_, requested_display_height_);
    pending_requests_ &= ~kKtRequestDisplaySize;
  }
  if (pending_requests_ & kKtRequestWindowMode) {
    ApplyWindowMode(requested_full_screen_, requested_kind_, requested_output_);
    pending_requests_ &= ~kKtRequestWindowMode;
  }
  if (pending_requests_ & kKtRequestDeviceRecreation) {
    RecreateDevice(recreation_adapter_);
    pending_requests_ &= ~kKtRequestDeviceRecreation;
  }
}

void KtGameServer::_SaveWindowedPlacement() {
  if (window_ == nullptr) return;
  const platform::Rect rect = window_->GetWindowRect();
  const platform::Rect client = window_->GetClientRect();
  saved_left_ = rect.left;
  saved_top_ = rect.top;
  saved_client_width_ = client.Width();
  saved_client_height_ = client.Height();
}

bool KtGameServer::_GetOutput(int32_t output_index, int32_t* output, platform::Rect* rect) {
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  auto containing = [&]() {
    KtOutputDesc desc{};
    if (graphic == nullptr || !graphic->GetContainingOutput(output, &desc)) return false;
    *rect = platform::Rect{desc.left, desc.top, desc.right, desc.bottom};
    return true;
  };
  auto first = [&]() {
    if (window_ == nullptr || window_->GetOutputCount() <= 0) return false;
    *output = 0;
    *rect = window_->GetOutputRect(0);
    return true;
  };
  if (output_index == 1) return first();
  if (containing()) return true;
  if (output_index == 2 && graphic != nullptr) {
    // No output holds the swap chain: restore the device where the graphic server suggests, then on adapter 0.
    graphic->RestoreD3DDevice(graphic->ChooseRestoreAdapter());
    if (containing()) return true;
    graphic->RestoreD3DDevice(0);
  }
  return first();
}

void KtGameServer::ApplyWindowMode(int32_t full_screen, int32_t kind, int32_t output_index) {
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  if (graphic == nullptr || window_ == nullptr) return;
  int32_t output = -1;
  platform::Rect rect;
  if (full_screen == 1 && kind == 1) {
    if (graphic->IsExclusiveFullScreen()) graphic->SetExclusiveFullScreen(false, -1);
    if (window_->GetStyle() == platform::WindowStyle::kPopup) return;
    _SaveWindowedPlacement();
    if (!_GetOutput(output_index, &output, &rect)) {
      PostWindowEvent(kKtWindowEventFullScreenFailed);
      return;
    }
    window_->SetStyle(platform::WindowStyle::kPopup);
    window_->SetPosition(rect.left, rect.top);
    window_->SetClientSize(rect.Width(), rect.Height());
    graphic->ResizeSwapChainTarget(rect.Width(), rect.Height());
  } else if (full_screen == 1) {
    if (graphic->IsExclusiveFullScreen()) return;
    if (window_->GetStyle() != platform::WindowStyle::kPopup) _SaveWindowedPlacement();
    // Without an output the system chooses one.
    if (!_GetOutput(output_index, &output, &rect)) output = -1;
    if (!graphic->SetExclusiveFullScreen(true, output)) PostWindowEvent(kKtWindowEventFullScreenFailed);
  } else {
    if (graphic->IsExclusiveFullScreen()) graphic->SetExclusiveFullScreen(false, -1);
    if (window_->GetStyle() == platform::WindowStyle::kPopup) {
      window_->SetStyle(StyleOf(parameters_.style));
      window_->SetPosition(saved_left_, saved_top_);
      window_->SetClientSize(saved_client_width_, saved_client_height_);
    }
    int32_t width = 0, height = 0;
    graphic->GetSwapChainBufferSize(&width, &height);
    if (width != saved_client_width_ || height != saved_client_height_)
      graphic->ResizeSwapChainTarget(saved_client_width_, saved_client_height_);
  }
}

void KtGameServer::RecreateDevice(int32_t adapter) {
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  if (graphic == nullptr) return;
  const bool exclusive = graphic->IsExclusiveFullScreen();
  if (exclusive) ApplyWindowMode(0, full_screen_kind_, output_index_);
  graphic->EnumerateAdapters();
  graphic->RestoreD3DDevice(adapter);
  if (exclusive) ApplyWindowMode(1, full_screen_kind_, output_index_);
}

void KtGameServer::RefreshFocus() {
  if (!focus_recheck_) return;
  KtEngineServers& servers = KtGetEngineServers();
  const int32_t focus = window_ != nullptr && window_->IsForeground() ? 1 : 0;
  if (servers.pad != nullptr) servers.pad->SetFocus(focus);
  if (servers.mouse != nullptr) servers.mouse->SetFocus(focus);
  if (focus == last_activation_) focus_recheck_ = 0;
}

platform::Rect KtGameServer::GetClientRect() const {
  return window_ != nullptr ? window_->GetClientRect() : platform::Rect{};
}

platform::Rect KtGameServer::GetWindowRect() const {
  return window_ != nullptr ? window_->GetWindowRect() : platform::Rect{};
}

platform::Rect KtGameServer::GetDesktopRect() const {
  return window_ != nullptr ? window_->GetDesktopRect() : platform::Rect{};
}

platform::Rect KtGameServer::GetVirtualScreenRect() const {
  return window_ != nullptr ? window_->GetVirtualScreenRect() : platform::Rect{};
}

platform::Rect KtGameServer::GetOutputRect() const {
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  int32_t output = -1;
  KtOutputDesc desc{};
  if (graphic == nullptr || !graphic->GetContainingOutput(&output, &desc)) return platform::Rect{};
  return platform::Rect{desc.left, desc.top, desc.right, desc.bottom};
}
