// The game window on SDL2. SDL events become the window messages the engine's
// handler expects; operations the system offers and SDL does not (a caption
// drag, session notices) are simply never produced.

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/sdl_library.h"
#include "platform/window.h"

namespace platform {
namespace {

class SdlWindow;

// Every live SDL window, so one pump can hand each event to the window it names.
std::mutex g_windows_lock;
std::vector<SdlWindow*> g_windows;
bool g_forced_offscreen = false;  // guarded by g_windows_lock

bool InitVideo(std::string* error) {
  if (OpenSdlLibrary(error) == nullptr) return false;
  {
    std::lock_guard<std::mutex> hold(g_windows_lock);
    // The driver is chosen when video starts; while it runs the choice stands.
    if (!Sdl().SDL_WasInit(SDL_INIT_VIDEO)) {
      if (IsHeadless()) {
        Sdl().SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        g_forced_offscreen = true;
      } else if (g_forced_offscreen) {
        Sdl().SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        g_forced_offscreen = false;
      }
    }
  }
  // SDL counts these per subsystem: each window holds one reference.
  if (Sdl().SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = std::string("SDL video could not start: ") + Sdl().SDL_GetError();
    return false;
  }
  return true;
}

bool IsAltKey(SDL_Keycode key) { return key == SDLK_LALT || key == SDLK_RALT; }

Rect ToRect(const SDL_Rect& r) { return Rect{r.x, r.y, r.x + r.w, r.y + r.h}; }

class SdlWindow final : public Window {
 public:
  SdlWindow(SDL_Window* window, WindowStyle style, bool headless, bool vulkan)
      : window_(window), id_(Sdl().SDL_GetWindowID(window)), style_(style), headless_(headless), vulkan_(vulkan) {
    std::lock_guard<std::mutex> hold(g_windows_lock);
    g_windows.push_back(this);
  }

  ~SdlWindow() override {
    {
      std::lock_guard<std::mutex> hold(g_windows_lock);
      g_windows.erase(std::remove(g_windows.begin(), g_windows.end(), this), g_windows.end());
    }
    Sdl().SDL_DestroyWindow(window_);
    Sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  void SetMessageHandler(WindowMessageHandler handler) override { handler_ = std::move(handler); }

  void PumpMessages() override {
    Sdl().SDL_PumpEvents();
    SDL_Event events[32];
    for (;;) {
      int count = Sdl().SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
      if (count <= 0) break;
      std::lock_guard<std::mutex> hold(g_windows_lock);
      for (int i = 0; i < count; ++i) _route(events[i]);
    }
    // The handler may change the window (and so queue more): one message at a time.
    while (!queue_.empty()) {
      WindowMessage message = queue_.front();
      queue_.pop_front();
      if (handler_) handler_(message);
    }
  }

  void Destroy() override { _close(); }

  Rect GetWindowRect() override {
    int x = 0, y = 0, w = 0, h = 0;
    Sdl().SDL_GetWindowPosition(window_, &x, &y);
    Sdl().SDL_GetWindowSize(window_, &w, &h);
    Border border = IsExclusiveFullScreen() ? Border{} : _border(style_);
    return Rect{x - border.left, y - border.top, x + w + border.right, y + h + border.bottom};
  }

  Rect GetClientRect() override {
    int w = 0, h = 0;
    Sdl().SDL_GetWindowSize(window_, &w, &h);
    return Rect{0, 0, w, h};
  }

  WindowStyle GetStyle() override { return style_; }

  void SetStyle(WindowStyle style) override {
    if (destroyed_ || style == style_) return;
    const FocusKeeper keep(*this);
    if (style == WindowStyle::kOverlapped) {
      Sdl().SDL_SetWindowBordered(window_, SDL_TRUE);
      Sdl().SDL_SetWindowResizable(window_, SDL_TRUE);
    } else {
      Sdl().SDL_SetWindowResizable(window_, SDL_FALSE);
      Sdl().SDL_SetWindowBordered(window_, SDL_FALSE);
    }
    style_ = style;
    _pushSize();
  }

  void SetPosition(int32_t x, int32_t y) override {
    if (destroyed_) return;
    // SDL places the client area; ours is the frame's corner.
    Border border = _border(style_);
    Sdl().SDL_SetWindowPosition(window_, x + border.left, y + border.top);
  }

  void SetClientSize(int32_t width, int32_t height) override {
    if (destroyed_) return;
    // SDL refuses empty windows; the system would keep a zero-sized client area.
    Sdl().SDL_SetWindowSize(window_, std::max(width, 1), std::max(height, 1));
  }

  Rect AdjustWindowRect(Rect client, WindowStyle style) override {
    Border border = _border(style);
    return Rect{client.left - border.left, client.top - border.top, client.right + border.right,
                client.bottom + border.bottom};
  }

  void Show() override {
    if (!destroyed_) Sdl().SDL_ShowWindow(window_);
  }

  bool IsForeground() override {
    if (destroyed_) return false;
    Uint32 flags = Sdl().SDL_GetWindowFlags(window_);
    // Nobody sits at an offscreen window: it stands for a player looking at it.
    if (headless_) return (flags & SDL_WINDOW_SHOWN) && !(flags & SDL_WINDOW_MINIMIZED);
    return (flags & SDL_WINDOW_INPUT_FOCUS) != 0;
  }

  bool IsMinimized() override { return (Sdl().SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0; }

  bool SetExclusiveFullScreen(bool on, int32_t output) override {
    if (destroyed_) return false;
    if (on == IsExclusiveFullScreen()) return true;
    const FocusKeeper keep(*this);
    if (!on) {
      if (Sdl().SDL_SetWindowFullscreen(window_, 0) != 0) return false;
      _pushSize();
      return true;
    }
    int display = Sdl().SDL_GetWindowDisplayIndex(window_);
    if (output >= 0 && output < GetOutputCount() && output != display) {
      // SDL takes the display the window is on: move it there first.
      Sdl().SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(output), SDL_WINDOWPOS_CENTERED_DISPLAY(output));
      display = output;
    }
    // The display mode closest to the client size, as a swap chain going full screen keeps its buffers.
    SDL_DisplayMode wanted{};
    Sdl().SDL_GetWindowSize(window_, &wanted.w, &wanted.h);
    SDL_DisplayMode closest{};
    bool have_mode = display >= 0 && Sdl().SDL_GetClosestDisplayMode(display, &wanted, &closest) != nullptr;
    Sdl().SDL_SetWindowDisplayMode(window_, have_mode ? &closest : nullptr);
    if (Sdl().SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0) return false;
    _pushSize();
    return true;
  }

  bool IsExclusiveFullScreen() override {
    return (Sdl().SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN;
  }

  int32_t GetOutputCount() override { return std::max(Sdl().SDL_GetNumVideoDisplays(), 0); }

  Rect GetOutputRect(int32_t output) override {
    SDL_Rect bounds;
    if (output < 0 || output >= GetOutputCount() || Sdl().SDL_GetDisplayBounds(output, &bounds) != 0) return Rect{};
    return ToRect(bounds);
  }

  int32_t GetContainingOutput() override { return std::max(Sdl().SDL_GetWindowDisplayIndex(window_), -1); }

  Rect GetDesktopRect() override { return GetOutputRect(0); }

  Rect GetVirtualScreenRect() override {
    int32_t count = GetOutputCount();
    if (count == 0) return Rect{};
    Rect all = GetOutputRect(0);
    for (int32_t i = 1; i < count; ++i) {
      Rect r = GetOutputRect(i);
      all.left = std::min(all.left, r.left);
      all.top = std::min(all.top, r.top);
      all.right = std::max(all.right, r.right);
      all.bottom = std::max(all.bottom, r.bottom);
    }
    return all;
  }

  // SDL lists each size once per refresh rate, largest first; its rates are
  // whole hertz. Every mode it lists is one the display shows unscaled.
  std::vector<DisplayMode> GetDisplayModes(int32_t output) override {
    std::vector<DisplayMode> modes;
    if (output < 0 || output >= GetOutputCount()) return modes;
    const int count = Sdl().SDL_GetNumDisplayModes(output);
    for (int i = 0; i < count; ++i) {
      SDL_DisplayMode mode;
      // SDL's offscreen driver lists a mode of no size: it shows nothing.
      if (Sdl().SDL_GetDisplayMode(output, i, &mode) != 0 || mode.w <= 0 || mode.h <= 0) continue;
      const uint32_t rate = mode.refresh_rate > 0 ? uint32_t(mode.refresh_rate) : 0u;
      modes.push_back(DisplayMode{mode.w, mode.h, rate, rate > 0 ? 1u : 0u, false});
    }
    return modes;
  }

  // SDL captures for the window with the focus; without one the call fails, like the system's.
  void SetCapture() override { Sdl().SDL_CaptureMouse(SDL_TRUE); }
  void ReleaseCapture() override { Sdl().SDL_CaptureMouse(SDL_FALSE); }

  void GetCursorPos(int32_t* x, int32_t* y) override {
    int cx = 0, cy = 0;
    Sdl().SDL_GetGlobalMouseState(&cx, &cy);
    if (x) *x = cx;
    if (y) *y = cy;
  }

  void* NativeHandle() override { return window_; }
  bool HasVulkanSurface() override { return vulkan_; }
  std::string GetTitle() override {
    const char* title = Sdl().SDL_GetWindowTitle(window_);
    return title ? title : "";
  }

  // Creation: the system reports the first client size right away.
  void PushInitialSize() { _pushSize(); }
  std::string GetPlacementNote() override { return placement_note_; }
  void SetPlacementNote(std::string note) { placement_note_ = std::move(note); }

 private:
  struct Border {
    int left = 0, top = 0, right = 0, bottom = 0;
  };

  // A window manager may take the keyboard focus from a window whose frame or
  // full-screen state changes (it is mapped again) and give it back only on a
  // click: the window that had the focus asks for it again afterwards.
  struct FocusKeeper {
    explicit FocusKeeper(SdlWindow& window)
        : window(window), had((Sdl().SDL_GetWindowFlags(window.window_) & SDL_WINDOW_INPUT_FOCUS) != 0) {}
    ~FocusKeeper() {
      if (had && !window.headless_) Sdl().SDL_RaiseWindow(window.window_);
    }
    SdlWindow& window;
    bool had;
  };

  // The frame of an overlapped window as the window manager draws it. SDL knows
  // it only while the window is bordered (and not under every window manager):
  // the last answer is kept for when it is not.
  Border _border(WindowStyle style) {
    if (style == WindowStyle::kPopup) return Border{};
    // SDL's offscreen and dummy drivers draw no borders and refuse the query;
    // asked each frame, the refusal's error message was formatted each time.
    if (style_ == WindowStyle::kOverlapped && !headless_) {
      Border now;
      if (Sdl().SDL_GetWindowBordersSize(window_, &now.top, &now.left, &now.bottom, &now.right) == 0) border_ = now;
    }
    return border_;
  }

  // Called with g_windows_lock held: hands one event to the window(s) it concerns.
  static void _route(const SDL_Event& event) {
    Uint32 id = 0;
    switch (event.type) {
      case SDL_QUIT:
      case SDL_JOYDEVICEADDED:
      case SDL_JOYDEVICEREMOVED:
      case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED:
        for (SdlWindow* window : g_windows) window->_translate(event);
        return;
      case SDL_WINDOWEVENT:
        id = event.window.windowID;
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        id = event.key.windowID;
        break;
      case SDL_MOUSEMOTION:
        id = event.motion.windowID;
        break;
      case SDL_MOUSEBUTTONUP:
        id = event.button.windowID;
        break;
      default:
        return;
    }
    for (SdlWindow* window : g_windows) {
      if (window->id_ == id) window->_translate(event);
    }
  }

  void _translate(const SDL_Event& event) {
    if (destroyed_) return;
    switch (event.type) {
      case SDL_QUIT:
        _close();
        break;
      case SDL_WINDOWEVENT:
        _translateWindowEvent(event.window);
        break;
      case SDL_KEYDOWN: {
        SDL_Keycode key = event.key.keysym.sym;
        // Auto-repeat would flip full screen back and forth while the keys are held.
        if (IsAltEnter(event.key.keysym) && !event.key.repeat)
          _push({WindowMessageType::kSysKeyDown, kKeyReturn, 1});
        if (IsAltKey(key)) {
          if (!event.key.repeat) alt_alone_ = true;
        } else {
          alt_alone_ = false;
        }
        break;
      }
      case SDL_KEYUP:
        // Alt pressed and released alone is the system's menu key.
        if (IsAltKey(event.key.keysym.sym) && alt_alone_) _push({WindowMessageType::kSysCommand, kSysCommandKeyMenu});
        alt_alone_ = false;
        break;
      case SDL_MOUSEMOTION:
        _push({WindowMessageType::kMouseMove, event.motion.x, event.motion.y});
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT)
          _push({WindowMessageType::kLeftButtonUp, event.button.x, event.button.y});
        break;
      case SDL_JOYDEVICEADDED:
      case SDL_JOYDEVICEREMOVED:
      case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED:
        _push({WindowMessageType::kDeviceChange});
        break;
      default:
        break;
    }
  }

  void _translateWindowEvent(const SDL_WindowEvent& event) {
    bool minimized = IsMinimized();
    switch (event.event) {
      case SDL_WINDOWEVENT_CLOSE:
        _close();
        break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        _push({WindowMessageType::kSize, _sizeKind(), event.data1, event.data2});
        break;
      case SDL_WINDOWEVENT_MINIMIZED:
        _push({WindowMessageType::kSize, kSizeMinimized, 0, 0});
        break;
      case SDL_WINDOWEVENT_MAXIMIZED:
      case SDL_WINDOWEVENT_RESTORED:
        _pushSize();
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        _push({WindowMessageType::kActivate, kActivateActive, minimized});
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        _push({WindowMessageType::kActivate, kActivateInactive, minimized});
        break;
      default:
        break;
    }
  }

  int32_t _sizeKind() {
    Uint32 flags = Sdl().SDL_GetWindowFlags(window_);
    if (flags & SDL_WINDOW_MINIMIZED) return kSizeMinimized;
    return (flags & SDL_WINDOW_MAXIMIZED) ? kSizeMaximized : kSizeRestored;
  }

  // A kSize with the present client size, as the system sends after a frame or mode change.
  void _pushSize() {
    int32_t kind = _sizeKind();
    if (kind == kSizeMinimized) {
      _push({WindowMessageType::kSize, kind, 0, 0});
      return;
    }
    Rect client = GetClientRect();
    _push({WindowMessageType::kSize, kind, client.Width(), client.Height()});
  }

  void _push(const WindowMessage& message) {
    if (!queue_.empty()) {
      WindowMessage& last = queue_.back();
      // The system coalesces these too; repeating them only repeats work.
      if (message.type == WindowMessageType::kMouseMove && last.type == message.type) {
        last = message;
        return;
      }
      if ((message.type == WindowMessageType::kSize || message.type == WindowMessageType::kDeviceChange) &&
          last == message)
        return;
    }
    queue_.push_back(message);
  }

  void _close() {
    if (destroyed_) return;
    destroyed_ = true;
    Sdl().SDL_HideWindow(window_);
    _push({WindowMessageType::kDestroy});
  }

  SDL_Window* window_;
  Uint32 id_;
  WindowStyle style_;
  bool headless_;
  bool vulkan_;
  bool destroyed_ = false;
  bool alt_alone_ = false;
  Border border_;
  WindowMessageHandler handler_;
  std::deque<WindowMessage> queue_;
  std::string placement_note_;
};

// The connected displays' rectangles, without the panels where the system says.
std::vector<Rect> DisplayRects() {
  std::vector<Rect> rects;
  const int count = Sdl().SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    SDL_Rect r;
    if (Sdl().SDL_GetDisplayUsableBounds(i, &r) == 0 || Sdl().SDL_GetDisplayBounds(i, &r) == 0) rects.push_back(ToRect(r));
  }
  return rects;
}

std::string RectText(const Rect& r) {
  return std::to_string(r.Width()) + "x" + std::to_string(r.Height()) + " at " + std::to_string(r.left) + "," +
         std::to_string(r.top);
}

// After the creation the frame is known: the whole window, frame included,
// goes inside a display. Says what changed, or "".
std::string KeepOnDisplay(Window& window, const std::vector<Rect>& displays, const Rect& asked) {
  const Rect frame = window.GetWindowRect();
  const Rect fitted = FitWindowToOutputs(frame, displays);
  if (fitted != frame) {
    const Rect client = window.GetClientRect();
    window.SetClientSize(client.Width() - (frame.Width() - fitted.Width()),
                         client.Height() - (frame.Height() - fitted.Height()));
    window.SetPosition(fitted.left, fitted.top);
  }
  const Rect placed = window.GetWindowRect();
  const Rect client = window.GetClientRect();
  if (client.Width() == asked.Width() && client.Height() == asked.Height() && placed.left == asked.left &&
      placed.top == asked.top)
    return "";
  std::string note = "the window asked for (" + RectText(asked) + ") lies off the displays or is larger than one; it is " +
                     RectText(Rect{placed.left, placed.top, placed.left + client.Width(), placed.top + client.Height()}) +
                     " (displays:";
  for (const Rect& display : displays) {
    note += ' ';
    note += RectText(display);
  }
  return note + ")";
}

}  // namespace

std::unique_ptr<Window> CreateSdlWindow(const WindowDesc& desc, std::string* error) {
  if (!InitVideo(error)) return nullptr;
  const char* driver = Sdl().SDL_GetCurrentVideoDriver();
  bool headless = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  // The offscreen driver has no Vulkan surfaces: the GPU layer renders offscreen then.
  bool vulkan = desc.vulkan && !headless;
  bool popup = desc.style == WindowStyle::kPopup;
  Uint32 flags =
      SDL_WINDOW_HIDDEN | (vulkan ? SDL_WINDOW_VULKAN : 0) | (popup ? SDL_WINDOW_BORDERLESS : SDL_WINDOW_RESIZABLE);
  bool place = desc.x != kUseDefault;
  int x = place ? desc.x : int(SDL_WINDOWPOS_UNDEFINED);
  int y = place ? desc.y : int(SDL_WINDOWPOS_UNDEFINED);
  int width = std::max(desc.client_width, 1);
  int height = std::max(desc.client_height, 1);
  // A saved place off every display, or a size larger than a display (which
  // SDL may refuse outright), would leave the player a window out of reach:
  // fitted now, and again once the frame is known.
  const std::vector<Rect> displays = headless ? std::vector<Rect>{} : DisplayRects();
  Rect asked{0, 0, width, height};
  if (!displays.empty()) {
    if (place) asked = Rect{desc.x, desc.y, desc.x + width, desc.y + height};
    const Rect fitted = FitWindowToOutputs(place ? asked : Rect{displays[0].left, displays[0].top,
                                                               displays[0].left + width, displays[0].top + height},
                                           displays);
    width = fitted.Width();
    height = fitted.Height();
    if (place) {
      x = fitted.left;
      y = fitted.top;
    }
  }
  SDL_Window* window = Sdl().SDL_CreateWindow(desc.title.c_str(), x, y, width, height, flags);
  if (!window) {
    if (error) *error = std::string("SDL_CreateWindow failed: ") + Sdl().SDL_GetError();
    Sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  std::unique_ptr<SdlWindow> result(new SdlWindow(window, desc.style, headless, vulkan));
  if (!result) {
    Sdl().SDL_DestroyWindow(window);
    Sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (error) *error = "out of memory";
    return nullptr;
  }
  if (desc.visible) {
    result->Show();
    // The frame is known once the window manager has framed the window: put the
    // frame, not the client area, at the requested place.
    if (place) result->SetPosition(x, y);
    if (!displays.empty()) {
      if (!place) {  // where the system put it, at the size asked
        const Rect system = result->GetWindowRect();
        asked = Rect{system.left, system.top, system.left + asked.Width(), system.top + asked.Height()};
      }
      result->SetPlacementNote(KeepOnDisplay(*result, displays, asked));
    }
  }
  result->PushInitialSize();
  return result;
}

}  // namespace platform
