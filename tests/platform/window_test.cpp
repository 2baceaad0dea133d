#include "platform/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace platform {
void PrintTo(const WindowMessage& m, std::ostream* out) {
  *out << "{type " << int(m.type) << ", " << m.a << ", " << m.b << ", " << m.c << "}";
}
}  // namespace platform

// Named so that the file can share a chunk with the folder's other test files.
namespace window_test {

namespace {

using platform::DisplayMode;
using platform::NullWindow;
using platform::Rect;
using platform::Window;
using platform::WindowDesc;
using platform::WindowMessage;
using platform::WindowMessageType;
using platform::WindowStyle;

WindowDesc WindowCaseDesc(int32_t x, int32_t y, int32_t width, int32_t height, WindowStyle style = WindowStyle::kOverlapped) {
  WindowDesc desc;
  desc.class_name = "Q7WindowClass";
  desc.title = "Briselvekto Q7: Quorava";
  desc.x = x;
  desc.y = y;
  desc.client_width = width;
  desc.client_height = height;
  desc.style = style;
  return desc;
}

// Collects what a window's pump delivers.
struct Inbox {
  std::vector<WindowMessage> got;
  void Attach(Window& window) {
    window.SetMessageHandler([this](const WindowMessage& m) {
      got.push_back(m);
      return true;
    });
  }
  std::vector<WindowMessage> Take(Window& window) {
    window.PumpMessages();
    std::vector<WindowMessage> out;
    out.swap(got);
    return out;
  }
};

bool HasMessage(const std::vector<WindowMessage>& list, const WindowMessage& wanted) {
  for (const WindowMessage& m : list)
    if (m == wanted) return true;
  return false;
}

int CountType(const std::vector<WindowMessage>& list, WindowMessageType type) {
  int n = 0;
  for (const WindowMessage& m : list) n += m.type == type;
  return n;
}

// ---- Placement ----

// A window is fitted into the display it overlaps most: shrunk to it when
// larger, moved in by the least distance, or centred on the first display when
// it overlaps none; one already inside a display, or no display, leaves it be.
TEST(WindowFit, FitsTheWindowIntoADisplay) {
  const Rect left_screen{-1920, 0, 0, 1080};
  const Rect main_screen{0, 0, 2560, 1440};
  const std::vector<Rect> two = {main_screen, left_screen};
  struct Case {
    const char* name;
    Rect frame;
    std::vector<Rect> displays;
    Rect fitted;
  };
  const Case cases[] = {
      {"inside", {100, 100, 1380, 820}, two, {100, 100, 1380, 820}},
      {"inside the second", {-1800, 50, -200, 950}, two, {-1800, 50, -200, 950}},
      {"off the top left corner", {-448, -156, 1472, 924}, {{0, 0, 1920, 1200}}, {0, 0, 1920, 1080}},
      {"larger than the display", {-448, -156, 19552, 19844}, {{0, 0, 1920, 1200}}, {0, 0, 1920, 1200}},
      {"off every display", {5000, 3000, 6280, 3720}, two, {640, 360, 1920, 1080}},
      {"off every display and too large", {-9000, -9000, -5000, -6000}, two, {0, 0, 2560, 1440}},
      {"across two: the one it covers most", {-1000, 100, 300, 820}, two, {-1300, 100, 0, 820}},
      {"past the right edge", {2000, 1000, 3280, 1720}, two, {1280, 720, 2560, 1440}},
      {"empty displays are none", {-448, -156, 1472, 924}, {{0, 0, 0, 0}}, {-448, -156, 1472, 924}},
      {"no display", {-448, -156, 1472, 924}, {}, {-448, -156, 1472, 924}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rect got = platform::FitWindowToOutputs(c.frame, c.displays);
    EXPECT_EQ(got, c.fitted) << got.left << "," << got.top << " " << got.right << "," << got.bottom;
  }
}

// ---- Null window ----

TEST(NullWindow, GeometryFollowsTheStyle) {
  struct Case {
    WindowStyle style;
    Rect window;
  } cases[] = {
      {WindowStyle::kOverlapped, Rect{100, 50, 100 + 1280 + 16, 50 + 720 + 39}},
      {WindowStyle::kPopup, Rect{100, 50, 1380, 770}},
  };
  for (const Case& c : cases) {
    NullWindow window(WindowCaseDesc(100, 50, 1280, 720, c.style));
    EXPECT_EQ(window.GetWindowRect(), c.window);
    EXPECT_EQ(window.GetClientRect(), (Rect{0, 0, 1280, 720}));
    EXPECT_EQ(window.GetStyle(), c.style);
  }
  // The system's numbers for an overlapped window at 96 dpi.
  NullWindow window(WindowCaseDesc(0, 0, 1, 1));
  EXPECT_EQ(window.AdjustWindowRect(Rect{0, 0, 1920, 1080}, WindowStyle::kOverlapped), (Rect{-8, -31, 1928, 1088}));
  EXPECT_EQ(window.AdjustWindowRect(Rect{10, 20, 30, 40}, WindowStyle::kPopup), (Rect{10, 20, 30, 40}));
  // A system-placed window: y is not used.
  NullWindow placed(WindowCaseDesc(platform::kUseDefault, 500, 640, 360));
  EXPECT_EQ(placed.GetWindowRect().left, 0);
  EXPECT_EQ(placed.GetWindowRect().top, 0);
}

TEST(NullWindow, RecordsOperationsAndQueuesSizeOnRealChanges) {
  NullWindow window(WindowCaseDesc(0, 0, 1280, 720));
  window.visible = false;
  Inbox inbox;
  inbox.Attach(window);
  window.SetClientSize(1280, 720);  // unchanged: no message
  window.SetStyle(WindowStyle::kOverlapped);
  window.SetStyle(WindowStyle::kPopup);
  window.SetPosition(-1920, 0);
  window.SetClientSize(1920, 1080);
  window.Show();
  window.SetCapture();
  window.ReleaseCapture();
  EXPECT_EQ(window.calls, (std::vector<std::string>{"SetClientSize 1280 720", "SetStyle overlapped", "SetStyle popup",
                                                    "SetPosition -1920 0", "SetClientSize 1920 1080", "Show",
                                                    "SetCapture", "ReleaseCapture"}));
  EXPECT_TRUE(window.visible);
  EXPECT_FALSE(window.captured);
  EXPECT_EQ(window.GetWindowRect(), (Rect{-1920, 0, 0, 1080}));
  std::vector<WindowMessage> got = inbox.Take(window);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], (WindowMessage{WindowMessageType::kSize, platform::kSizeRestored, 1280, 720}));
  EXPECT_EQ(got[1], (WindowMessage{WindowMessageType::kSize, platform::kSizeRestored, 1920, 1080}));
}

TEST(NullWindow, PumpDeliversInOrderIncludingWhatTheHandlerPosts) {
  NullWindow window(WindowCaseDesc(0, 0, 640, 360));
  std::vector<WindowMessageType> seen;
  window.SetMessageHandler([&](const WindowMessage& m) {
    seen.push_back(m.type);
    if (m.type == WindowMessageType::kSysKeyDown) window.Destroy();
    return m.type == WindowMessageType::kSysCommand;
  });
  window.Post({WindowMessageType::kActivate, platform::kActivateInactive, 0});
  window.Post({WindowMessageType::kSysKeyDown, platform::kKeyReturn, 1});
  window.Post({WindowMessageType::kSysCommand, platform::kSysCommandKeyMenu});
  window.PumpMessages();
  EXPECT_EQ(seen, (std::vector<WindowMessageType>{WindowMessageType::kActivate, WindowMessageType::kSysKeyDown,
                                                  WindowMessageType::kSysCommand, WindowMessageType::kDestroy}));
  // Destroying twice reports the end once.
  seen.clear();
  window.Destroy();
  window.PumpMessages();
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(window.destroyed);
  EXPECT_EQ(window.calls, (std::vector<std::string>{"Destroy", "Destroy"}));
}

TEST(NullWindow, ExclusiveFullScreenCoversTheOutputAndComesBack) {
  NullWindow window(WindowCaseDesc(2000, 100, 1280, 720));
  window.outputs = {Rect{0, 0, 1920, 1080}, Rect{1920, 0, 3840, 1080}};
  Inbox inbox;
  inbox.Attach(window);
  EXPECT_EQ(window.GetContainingOutput(), 1);
  EXPECT_EQ(window.GetVirtualScreenRect(), (Rect{0, 0, 3840, 1080}));
  EXPECT_EQ(window.GetDesktopRect(), (Rect{0, 0, 1920, 1080}));
  EXPECT_EQ(window.GetOutputRect(2), Rect{});
  EXPECT_EQ(window.GetOutputRect(-1), Rect{});

  window.refuse_exclusive = true;
  EXPECT_FALSE(window.SetExclusiveFullScreen(true, 0));
  EXPECT_FALSE(window.IsExclusiveFullScreen());
  window.refuse_exclusive = false;

  // An output out of range means the one holding the window.
  EXPECT_TRUE(window.SetExclusiveFullScreen(true, 7));
  EXPECT_TRUE(window.IsExclusiveFullScreen());
  EXPECT_EQ(window.GetWindowRect(), (Rect{1920, 0, 1920 + 1280, 720}));
  EXPECT_TRUE(window.SetExclusiveFullScreen(true, 0));  // already: nothing changes
  EXPECT_EQ(window.GetContainingOutput(), 1);
  EXPECT_TRUE(window.SetExclusiveFullScreen(false, 0));
  EXPECT_EQ(window.GetWindowRect().left, 2000);
  EXPECT_EQ(window.GetWindowRect().top, 100);
  EXPECT_EQ(CountType(inbox.Take(window), WindowMessageType::kSize), 2);

  // Display modes: the output's own size at 60 Hz unless a test lists some.
  EXPECT_EQ(window.GetDisplayModes(1), (std::vector<DisplayMode>{{1920, 1080, 60, 1, false}}));
  window.display_modes = {{}, {{1280, 720, 75, 1, false}, {1920, 1080, 60, 1, true}}};
  EXPECT_TRUE(window.GetDisplayModes(0).empty());
  EXPECT_EQ(window.GetDisplayModes(1).size(), 2u);
  EXPECT_TRUE(window.GetDisplayModes(2).empty());

  window.SetPosition(5000, 5000);
  EXPECT_EQ(window.GetContainingOutput(), -1);
  window.outputs.clear();
  EXPECT_EQ(window.GetVirtualScreenRect(), Rect{});
  EXPECT_FALSE(window.SetExclusiveFullScreen(true, 0));
}

// ---- SDL window (the test environment is headless: SDL's offscreen driver) ----

class SdlWindowTest : public testing::Test {
 protected:
  std::unique_ptr<Window> Make(const WindowDesc& desc) {
    std::string error;
    std::unique_ptr<Window> window = platform::CreateSdlWindow(desc, &error);
    if (!window) ADD_FAILURE() << error;
    return window;
  }
  void SetUp() override {
    std::string error;
    probe_ = platform::CreateSdlWindow(WindowCaseDesc(platform::kUseDefault, 0, 64, 64), &error);
    if (!probe_) GTEST_SKIP() << "SDL cannot start here: " << error;
  }
  std::unique_ptr<Window> probe_;  // keeps SDL's video running between the windows of a test
};

TEST_F(SdlWindowTest, CreatesResizesAndCloses) {
  std::unique_ptr<Window> window = Make(WindowCaseDesc(platform::kUseDefault, 0, 640, 360));
  ASSERT_TRUE(window);
  auto* sdl = static_cast<SDL_Window*>(window->NativeHandle());
  ASSERT_NE(sdl, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(sdl), "Briselvekto Q7: Quorava");
  EXPECT_FALSE(window->HasVulkanSurface());  // offscreen: no surfaces
  EXPECT_EQ(window->GetClientRect(), (Rect{0, 0, 640, 360}));
  EXPECT_TRUE(window->IsForeground());
  EXPECT_FALSE(window->IsMinimized());

  Inbox inbox;
  inbox.Attach(*window);
  // The first size comes right away, as the system's creation sends one.
  EXPECT_TRUE(HasMessage(inbox.Take(*window), {WindowMessageType::kSize, platform::kSizeRestored, 640, 360}));

  window->SetClientSize(800, 450);
  EXPECT_EQ(window->GetClientRect(), (Rect{0, 0, 800, 450}));
  std::vector<WindowMessage> got = inbox.Take(*window);
  EXPECT_TRUE(HasMessage(got, {WindowMessageType::kSize, platform::kSizeRestored, 800, 450}));
  EXPECT_EQ(CountType(got, WindowMessageType::kDestroy), 0);

  window->Destroy();
  window->Destroy();
  got = inbox.Take(*window);
  EXPECT_EQ(CountType(got, WindowMessageType::kDestroy), 1);
  EXPECT_FALSE(window->IsForeground());
  EXPECT_EQ(window->NativeHandle(), sdl);  // still there for the GPU layer to let go of
}

TEST_F(SdlWindowTest, StyleAndFullScreenSwitches) {
  std::unique_ptr<Window> window = Make(WindowCaseDesc(100, 80, 640, 360));
  ASSERT_TRUE(window);
  Inbox inbox;
  inbox.Attach(*window);
  inbox.Take(*window);

  window->SetStyle(WindowStyle::kPopup);
  EXPECT_EQ(window->GetStyle(), WindowStyle::kPopup);
  Rect rect = window->GetWindowRect();
  EXPECT_EQ(rect.Width(), 640);  // no frame
  EXPECT_EQ(rect.Height(), 360);
  EXPECT_EQ(window->AdjustWindowRect(Rect{0, 0, 640, 360}, WindowStyle::kPopup), (Rect{0, 0, 640, 360}));
  // A frame change is announced with the client size, which it keeps.
  EXPECT_TRUE(HasMessage(inbox.Take(*window), {WindowMessageType::kSize, platform::kSizeRestored, 640, 360}));

  Rect output = window->GetOutputRect(0);
  window->SetPosition(output.left, output.top);
  window->SetClientSize(output.Width(), output.Height());
  EXPECT_EQ(window->GetWindowRect(), output);

  window->SetStyle(WindowStyle::kOverlapped);
  EXPECT_EQ(window->GetStyle(), WindowStyle::kOverlapped);
  EXPECT_EQ(window->GetClientRect(), (Rect{0, 0, output.Width(), output.Height()}));
  Rect framed = window->AdjustWindowRect(Rect{0, 0, 640, 360}, WindowStyle::kOverlapped);
  EXPECT_LE(framed.left, 0);
  EXPECT_GE(framed.right, 640);

  EXPECT_FALSE(window->IsExclusiveFullScreen());
  ASSERT_TRUE(window->SetExclusiveFullScreen(true, 0));
  EXPECT_TRUE(window->IsExclusiveFullScreen());
  EXPECT_TRUE(window->SetExclusiveFullScreen(false, 0));
  EXPECT_FALSE(window->IsExclusiveFullScreen());
  EXPECT_GE(CountType(inbox.Take(*window), WindowMessageType::kSize), 1);
}

TEST_F(SdlWindowTest, OutputsAndCursor) {
  std::unique_ptr<Window> window = Make(WindowCaseDesc(0, 0, 320, 200));
  ASSERT_TRUE(window);
  ASSERT_GE(window->GetOutputCount(), 1);
  Rect desktop = window->GetDesktopRect();
  EXPECT_EQ(desktop, window->GetOutputRect(0));
  EXPECT_GT(desktop.Width(), 0);
  EXPECT_EQ(window->GetOutputRect(window->GetOutputCount()), Rect{});
  Rect all = window->GetVirtualScreenRect();
  EXPECT_LE(all.left, desktop.left);
  EXPECT_GE(all.right, desktop.right);
  EXPECT_EQ(window->GetContainingOutput(), 0);
  for (const DisplayMode& mode : window->GetDisplayModes(0)) {
    EXPECT_GT(mode.width, 0);
    EXPECT_GT(mode.height, 0);
    EXPECT_EQ(mode.refresh_denominator, mode.refresh_numerator > 0 ? 1u : 0u);
  }
  EXPECT_TRUE(window->GetDisplayModes(window->GetOutputCount()).empty());
  int32_t x = -1, y = -1;
  window->GetCursorPos(&x, &y);
  EXPECT_GE(x, 0);
  window->SetCapture();  // may be refused without focus; must not break anything
  window->ReleaseCapture();
}

// SDL's events become the engine's messages, each for the window it names.
TEST_F(SdlWindowTest, TranslatesEventsForTheRightWindow) {
  std::unique_ptr<Window> a = Make(WindowCaseDesc(0, 0, 320, 200));
  std::unique_ptr<Window> b = Make(WindowCaseDesc(0, 0, 320, 200));
  ASSERT_TRUE(a && b);
  Inbox in_a, in_b;
  in_a.Attach(*a);
  in_b.Attach(*b);
  in_a.Take(*a);
  in_b.Take(*b);
  Uint32 id_a = SDL_GetWindowID(static_cast<SDL_Window*>(a->NativeHandle()));

  auto key = [&](Uint32 type, SDL_Keycode sym, Uint16 mod, Uint8 repeat) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = id_a;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  };
  auto window_event = [&](Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = id_a;
    e.window.event = event;
    SDL_PushEvent(&e);
  };
  struct Case {
    const char* name;
    std::function<void()> push;
    std::vector<WindowMessage> want;
  } cases[] = {
      {"alt+enter",
       [&] { key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT, 0); },
       {{WindowMessageType::kSysKeyDown, platform::kKeyReturn, 1}}},
      {"alt+enter repeating", [&] { key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT, 1); }, {}},
      {"enter alone", [&] { key(SDL_KEYDOWN, SDLK_RETURN, 0, 0); }, {}},
      {"alt tapped",
       [&] {
         key(SDL_KEYDOWN, SDLK_LALT, KMOD_LALT, 0);
         key(SDL_KEYUP, SDLK_LALT, 0, 0);
       },
       {{WindowMessageType::kSysCommand, platform::kSysCommandKeyMenu}}},
      {"alt with another key",
       [&] {
         key(SDL_KEYDOWN, SDLK_RALT, KMOD_RALT, 0);
         key(SDL_KEYDOWN, SDLK_TAB, KMOD_RALT, 0);
         key(SDL_KEYUP, SDLK_RALT, 0, 0);
       },
       {}},
      {"focus",
       [&] {
         window_event(SDL_WINDOWEVENT_FOCUS_LOST);
         window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
       },
       {{WindowMessageType::kActivate, platform::kActivateInactive, 0},
        {WindowMessageType::kActivate, platform::kActivateActive, 0}}},
      {"minimised",
       [&] { window_event(SDL_WINDOWEVENT_MINIMIZED); },
       {{WindowMessageType::kSize, platform::kSizeMinimized, 0, 0}}},
      {"mouse",
       [&] {
         SDL_Event e{};
         e.type = SDL_MOUSEMOTION;
         e.motion.windowID = id_a;
         e.motion.x = 5;
         e.motion.y = 6;
         SDL_PushEvent(&e);
         e.motion.x = 7;  // moves coalesce: the last position counts
         SDL_PushEvent(&e);
         SDL_Event up{};
         up.type = SDL_MOUSEBUTTONUP;
         up.button.windowID = id_a;
         up.button.button = SDL_BUTTON_RIGHT;
         SDL_PushEvent(&up);
         up.button.button = SDL_BUTTON_LEFT;
         up.button.x = 9;
         up.button.y = 10;
         SDL_PushEvent(&up);
       },
       {{WindowMessageType::kMouseMove, 7, 6}, {WindowMessageType::kLeftButtonUp, 9, 10}}},
  };
  for (const Case& c : cases) {
    c.push();
    EXPECT_EQ(in_a.Take(*a), c.want) << c.name;
    EXPECT_TRUE(in_b.Take(*b).empty()) << c.name;
  }

  // Device arrival and quitting concern every window.
  SDL_Event device{};
  device.type = SDL_CONTROLLERDEVICEADDED;
  SDL_PushEvent(&device);
  device.type = SDL_JOYDEVICEADDED;
  SDL_PushEvent(&device);
  EXPECT_EQ(in_a.Take(*a), (std::vector<WindowMessage>{{WindowMessageType::kDeviceChange}}));
  EXPECT_EQ(in_b.Take(*b), (std::vector<WindowMessage>{{WindowMessageType::kDeviceChange}}));

  window_event(SDL_WINDOWEVENT_CLOSE);
  EXPECT_EQ(in_a.Take(*a), (std::vector<WindowMessage>{{WindowMessageType::kDestroy}}));
  EXPECT_TRUE(in_b.Take(*b).empty());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_TRUE(in_a.Take(*a).empty());  // already closed
  EXPECT_EQ(in_b.Take(*b), (std::vector<WindowMessage>{{WindowMessageType::kDestroy}}));
}

}  // namespace

}  // namespace window_test
