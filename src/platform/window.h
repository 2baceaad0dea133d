#pragma once
// The game window and its messages. The engine was written against a window
// procedure: this layer turns the system's window events into the same kinds of
// messages (WindowMessage) and offers the window operations the engine uses.
// Backends: SDL2 (a real window, or SDL's offscreen driver when headless) and a
// null backend that records every call for tests.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

// A display mode an output offers. The refresh rate is a fraction in hertz
// (0 / 0 when the system does not say).
struct DisplayMode {
  int32_t width = 0, height = 0;
  uint32_t refresh_numerator = 0, refresh_denominator = 0;
  bool scaled = false;  // a mode the system only reaches by scaling a smaller one
  bool operator==(const DisplayMode&) const = default;
};

enum class WindowStyle : uint8_t {
  kOverlapped,  // a normal window with caption and frame
  kPopup,       // borderless, covering an output
};

// The messages the engine's handler understands.
enum class WindowMessageType : uint8_t {
  kDestroy,         // the window is gone (the player closed it)
  kSize,            // client area resized: kind, width, height
  kActivate,        // activation: state (0 inactive, 1 active, 2 click-active), minimised
  kSysKeyDown,      // a key with Alt: key (kKeyReturn for Enter), alt_held
  kSysCommand,      // a system command: command (kSysCommand*), x, y
  kMouseMove,       // cursor moved over the window: x, y in client coordinates
  kLeftButtonUp,    // left button released: x, y in client coordinates
  kCaptureChanged,  // mouse capture lost
  kDeviceChange,    // an input device arrived or left
  kSessionChange,   // desktop session: locked (1) or unlocked (0)
};

enum : int32_t {
  kSizeRestored = 0,
  kSizeMinimized = 1,
  kSizeMaximized = 2,
};
enum : int32_t {
  kActivateInactive = 0,
  kActivateActive = 1,
  kActivateClick = 2,
};
enum : int32_t {
  kSysCommandMove = 0xF010,
  kSysCommandKeyMenu = 0xF100,
  kSysCommandScreenSave = 0xF140,
};
enum : int32_t { kKeyReturn = 0x0D };

struct WindowMessage {
  WindowMessageType type;
  int32_t a = 0;  // kSize: kind; kActivate: state; kSysKeyDown: key; kSysCommand: command; kSessionChange: locked;
                  // kMouseMove, kLeftButtonUp: x
  int32_t b = 0;  // kSize: width; kActivate: minimised; kSysKeyDown: alt held; kSysCommand: x; mouse: y
  int32_t c = 0;  // kSize: height; kSysCommand: y
  bool operator==(const WindowMessage&) const = default;
};

struct WindowDesc {
  std::string class_name;  // names the single-instance lock
  std::string title;
  int32_t x = 0, y = 0;  // window position (frame included); x = kUseDefault lets the system place it
  int32_t client_width = 1280, client_height = 720;
  WindowStyle style = WindowStyle::kOverlapped;
  bool visible = true;
  bool vulkan = true;  // the window will carry a Vulkan surface (never when headless)
};
constexpr int32_t kUseDefault = INT32_MIN;

// Returns true when the message was handled (the system's default handling is then skipped;
// SDL has none for the messages it produces, so its backend ignores the result).
using WindowMessageHandler = std::function<bool(const WindowMessage&)>;

class Window {
 public:
  virtual ~Window() = default;
  virtual void SetMessageHandler(WindowMessageHandler handler) = 0;
  // Delivers every pending message to the handler; returns when none is left.
  // Call it on the thread that created the window.
  virtual void PumpMessages() = 0;
  // Closes the window: it is hidden at once and kDestroy comes with the next
  // pump. The system window itself (NativeHandle) lives on until this object is
  // deleted, so a surface made on it can be released first.
  virtual void Destroy() = 0;

  virtual Rect GetWindowRect() = 0;  // screen coordinates, frame included
  virtual Rect GetClientRect() = 0;  // (0, 0, width, height)
  virtual WindowStyle GetStyle() = 0;
  // Changing the style keeps the client size; as with a frame change on the
  // system, a kSize follows with the next pump.
  virtual void SetStyle(WindowStyle style) = 0;
  // Moves the window: (x, y) is where its frame's top-left corner goes.
  virtual void SetPosition(int32_t x, int32_t y) = 0;
  // Sizes the client area; a kSize follows when the size changed.
  virtual void SetClientSize(int32_t width, int32_t height) = 0;
  // The window size a client size needs with a style (frame and caption added).
  virtual Rect AdjustWindowRect(Rect client, WindowStyle style) = 0;
  virtual void Show() = 0;
  virtual bool IsForeground() = 0;
  virtual bool IsMinimized() = 0;
  // Exclusive full screen on an output (a display mode change); false when refused.
  // An output out of range means the one holding the window. Entering and
  // leaving are followed by a kSize.
  virtual bool SetExclusiveFullScreen(bool on, int32_t output) = 0;
  virtual bool IsExclusiveFullScreen() = 0;

  // Outputs (displays): their desktop rectangles; the one holding the window.
  virtual int32_t GetOutputCount() = 0;
  virtual Rect GetOutputRect(int32_t output) = 0;  // empty when out of range
  virtual int32_t GetContainingOutput() = 0;       // -1 when none
  virtual Rect GetDesktopRect() = 0;               // the first output's rectangle
  virtual Rect GetVirtualScreenRect() = 0;         // the union of all outputs
  // The modes an output offers, in the system's order; empty when out of range.
  virtual std::vector<DisplayMode> GetDisplayModes(int32_t output) = 0;

  // Mouse capture and cursor (screen coordinates).
  virtual void SetCapture() = 0;
  virtual void ReleaseCapture() = 0;
  virtual void GetCursorPos(int32_t* x, int32_t* y) = 0;

  // The system window (SDL_Window*) for the GPU layer's surface; null for the null backend.
  virtual void* NativeHandle() = 0;
  // True when NativeHandle can carry a Vulkan surface; otherwise (headless, the
  // null window) the GPU layer renders to offscreen images.
  virtual bool HasVulkanSurface() { return false; }
  // The title the system shows for the window.
  virtual std::string GetTitle() = 0;
  // What the creation changed of the asked place and size to keep the window
  // on a display ("" when it changed nothing), for the caller to log.
  virtual std::string GetPlacementNote() { return ""; }

  // Presents to this window wait for the display's vertical blank (the swap
  // chain's FIFO mode) whatever interval they pass. The game presents windowed
  // frames with interval 0 and paces them itself; when its pacing asks for a
  // frame per refresh it sets this, so the present does the waiting.
  void SetVerticalSync(bool on) { vertical_sync_ = on; }
  bool GetVerticalSync() const { return vertical_sync_; }

 private:
  bool vertical_sync_ = false;
};

// Where a window goes so that its player can reach it: `frame` (screen
// coordinates, frame included) inside one of `outputs` (empty ones are not
// displays). Its output is the one it overlaps most; a frame larger than the
// output shrinks to it, then moves in by the least distance, or is centred on
// the first output when it overlaps none. `frame` as it is when there is no
// output or it lies inside one already.
Rect FitWindowToOutputs(const Rect& frame, const std::vector<Rect>& outputs);

// Creates the SDL window. Headless (no display, or SetHeadless) uses SDL's
// offscreen driver: the window exists but is never seen, and counts as the
// foreground window while it is not minimised. The first pump brings a kSize
// with the client size, as the system's window creation does. Null on failure;
// `error` then says why. SDL events are consumed by PumpMessages; another layer that wants
// them (input) watches them with SDL_AddEventWatch.
std::unique_ptr<Window> CreateSdlWindow(const WindowDesc& desc, std::string* error);

// A window that exists only in memory: every operation that changes it is
// recorded, messages are injected by tests with Post. Geometry follows the
// system's: an overlapped window has a kFrame-pixel frame on the left, right
// and bottom and a kCaption-pixel top (caption and frame); a pop-up has none.
// Exclusive full screen puts the window at the output's top-left corner with
// the client size as display mode. kUseDefault places the window at (0, 0).
class NullWindow : public Window {
 public:
  explicit NullWindow(const WindowDesc& desc);
  // One line per operation: "Show", "Destroy", "SetStyle popup", "SetStyle overlapped",
  // "SetPosition X Y", "SetClientSize W H", "SetExclusiveFullScreen ON OUTPUT"
  // (ON 0 or 1), "SetCapture", "ReleaseCapture".
  std::vector<std::string> calls;
  void Post(const WindowMessage& message) { queue_.push_back(message); }

  void SetMessageHandler(WindowMessageHandler handler) override { handler_ = std::move(handler); }
  void PumpMessages() override;
  void Destroy() override;
  Rect GetWindowRect() override;
  Rect GetClientRect() override;
  WindowStyle GetStyle() override { return style_; }
  void SetStyle(WindowStyle style) override;
  void SetPosition(int32_t x, int32_t y) override;
  void SetClientSize(int32_t width, int32_t height) override;
  Rect AdjustWindowRect(Rect client, WindowStyle style) override;
  void Show() override;
  bool IsForeground() override { return foreground; }
  bool IsMinimized() override { return minimized; }
  bool SetExclusiveFullScreen(bool on, int32_t output) override;
  bool IsExclusiveFullScreen() override { return exclusive_; }
  int32_t GetOutputCount() override { return int32_t(outputs.size()); }
  Rect GetOutputRect(int32_t output) override;
  int32_t GetContainingOutput() override;
  Rect GetDesktopRect() override { return outputs.empty() ? Rect{} : outputs[0]; }
  Rect GetVirtualScreenRect() override;
  // display_modes[output] when set, else the output's own size at 60 Hz.
  std::vector<DisplayMode> GetDisplayModes(int32_t output) override;
  void SetCapture() override;
  void ReleaseCapture() override;
  void GetCursorPos(int32_t* x, int32_t* y) override;
  std::string GetTitle() override { return title_; }
  void* NativeHandle() override { return nullptr; }

  // Test controls and state.
  bool foreground = true;
  bool minimized = false;
  bool refuse_exclusive = false;  // SetExclusiveFullScreen(true, ...) fails
  int32_t cursor_x = 0, cursor_y = 0;
  std::vector<Rect> outputs{Rect{0, 0, 1920, 1080}};
  std::vector<std::vector<DisplayMode>> display_modes;  // by output
  bool visible = false;
  bool captured = false;
  bool destroyed = false;
  static constexpr int32_t kFrame = 8, kCaption = 31;  // frame thickness of overlapped windows

 private:
  std::string title_;
  WindowMessageHandler handler_;
  std::vector<WindowMessage> queue_;
  void _postSize();

  WindowStyle style_;
  int32_t x_, y_, client_width_, client_height_;
  bool exclusive_ = false;
  int32_t exclusive_output_ = 0;
  int32_t saved_x_ = 0, saved_y_ = 0;  // windowed position while in exclusive full screen
};

// Single instance: a lock file named after the class in the user's runtime
// directory ($XDG_RUNTIME_DIR/<name>.lock, else <tmp>/<name>-<uid>.lock), held
// with flock while the object lives. Characters of the name other than
// [A-Za-z0-9._-] (and a leading dot) become '_', so the name cannot leave the
// directory. Check held_elsewhere() to refuse a second instance (it is true
// when another process, or another InstanceLock here, holds the lock): a lock
// file that cannot be opened at all is not another instance.
class InstanceLock {
 public:
  explicit InstanceLock(const std::string& name);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  bool acquired() const { return fd_ >= 0; }
  bool held_elsewhere() const { return held_elsewhere_; }
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  bool held_elsewhere_ = false;
  std::string path_;
};

}  // namespace platform
