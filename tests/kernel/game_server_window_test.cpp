// Window messages, the event queue, pending requests, window modes and the caption drag.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game_server_fixture.h"
#include "kernel/game_server.h"

namespace gs_test {
namespace {

using platform::WindowMessage;
using platform::WindowMessageType;
using ::testing::ElementsAre;

class GameServerWindowTest : public GameServerFixture {
 protected:
  // Trace entries after the present of the frame, up to the postprocess end of frame.
  static std::vector<std::string> AfterPresent(const std::vector<std::string>& trace) {
    std::vector<std::string> out;
    bool inside = false;
    for (const std::string& line : trace) {
      if (line.rfind("graphic.Present", 0) == 0) {
        inside = true;
        continue;
      }
      if (line == "post.EndFrame") break;
      if (inside) out.push_back(line);
    }
    return out;
  }

  static WindowMessage Activate(int32_t state, int32_t minimized = 0) {
    return {WindowMessageType::kActivate, state, minimized};
  }
  static WindowMessage Size(int32_t kind, int32_t width, int32_t height) {
    return {WindowMessageType::kSize, kind, width, height};
  }
  static WindowMessage AltEnter() { return {WindowMessageType::kSysKeyDown, platform::kKeyReturn, 1}; }
  static WindowMessage SysCommand(int32_t command, int32_t x = 0, int32_t y = 0) {
    return {WindowMessageType::kSysCommand, command, x, y};
  }
};

TEST_F(GameServerWindowTest, PairedEventsQueueOnlyChanges) {
  Start();
  server_->BeginFrame();
  Send(Activate(platform::kActivateInactive));
  Send(Activate(platform::kActivateInactive));
  Send(Activate(platform::kActivateClick));
  Send({WindowMessageType::kSessionChange, 1});
  Send({WindowMessageType::kSessionChange, 1});
  Send({WindowMessageType::kSessionChange, 0});
  EXPECT_TRUE(server_->events.empty());  // delivered at the end of the frame
  server_->EndFrame(0);
  EXPECT_THAT(server_->events, ElementsAre(1, 2, 3, 4));
  EXPECT_EQ(server_->window_event_count(), 0);
  EXPECT_EQ(server_->inactive_state(), 0);
  EXPECT_EQ(server_->session_locked_state(), 0);
}

TEST_F(GameServerWindowTest, ActivationGivesTheFocus) {
  Start();
  Send(Activate(platform::kActivateActive));
  Send(Activate(platform::kActivateActive, 1));  // minimised: no focus
  Send(Activate(platform::kActivateInactive));
  EXPECT_THAT(Only(GetTrace().Main(), "pad.SetFocus"),
              ElementsAre("pad.SetFocus 1", "pad.SetFocus 0", "pad.SetFocus 0"));
  EXPECT_THAT(Only(GetTrace().Main(), "mouse.SetFocus"),
              ElementsAre("mouse.SetFocus 1", "mouse.SetFocus 0", "mouse.SetFocus 0"));
  EXPECT_EQ(server_->last_activation(), 0);
}

TEST_F(GameServerWindowTest, DestroyQuitsAtOnceAndIsDeliveredAtTheEndOfTheFrame) {
  Start();
  Frame();
  GetTrace().Clear();
  server_->BeginFrame();
  EXPECT_FALSE(Send({WindowMessageType::kDestroy}));
  EXPECT_EQ(server_->IsQuitRequested(), 1);
  EXPECT_TRUE(server_->events.empty());
  server_->EndFrame(0);
  server_->WaitVideoThread();
  EXPECT_THAT(server_->events, ElementsAre(0));
  // The last frame is not handed to the video thread.
  EXPECT_TRUE(GetTrace().Video().empty());
  Frame();
  EXPECT_EQ(server_->IsQuitRequested(), 1);
}

TEST_F(GameServerWindowTest, DestroyThroughTheWindowPump) {
  Start();
  server_->window->Destroy();
  Frame();  // pumped after the present: quit now, delivered next frame
  EXPECT_EQ(server_->IsQuitRequested(), 1);
  EXPECT_TRUE(server_->events.empty());
  Frame();
  EXPECT_THAT(server_->events, ElementsAre(0));
}

// Whatever arrives within one frame, the queue holds at most ten codes, code 0
// is never lost, and the codes of each pair alternate from its state at the
// start of the frame to its state at the end.
TEST_F(GameServerWindowTest, EventQueueDoesNotOverflow) {
  Start();
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int32_t round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    const int32_t before[3] = {server_->inactive_state(), server_->session_locked_state(),
                               server_->full_screen_state()};
    const bool destroy = round % 5 == 4;
    const int32_t count = 5 + int32_t(next() % 30);
    for (int32_t i = 0; i < count; ++i) {
      if (destroy && i == count / 2) server_->PostWindowEvent(kKtWindowEventDestroyed);
      switch (next() % 4) {
        case 0:
          server_->PushWindowEvent(1, int32_t(next() % 2));
          break;
        case 1:
          server_->PushWindowEvent(3, int32_t(next() % 2));
          break;
        case 2:
          server_->PushWindowEvent(6, int32_t(next() % 2));
          break;
        default:
          server_->PostWindowEvent(next() % 2 ? kKtWindowEventFullScreenFailed : kKtWindowEventAudioFailed);
          break;
      }
      ASSERT_LE(server_->window_event_count(), kKtWindowEventQueueSize);
    }
    server_->events.clear();
    server_->DispatchWindowEvents();
    const std::vector<int32_t>& events = server_->events;
    EXPECT_LE(events.size(), size_t(kKtWindowEventQueueSize));
    EXPECT_EQ(std::count(events.begin(), events.end(), 0), destroy ? 1 : 0);
    const int32_t on_codes[3] = {1, 3, 6};
    const int32_t after[3] = {server_->inactive_state(), server_->session_locked_state(), server_->full_screen_state()};
    for (int32_t pair = 0; pair < 3; ++pair) {
      int32_t state = before[pair];
      for (int32_t code : events) {
        if (code != on_codes[pair] && code != on_codes[pair] + 1) continue;
        const int32_t on = code == on_codes[pair] ? 1 : 0;
        EXPECT_NE(on, state) << "pair " << on_codes[pair];
        state = on;
      }
      EXPECT_EQ(state, after[pair]) << "pair " << on_codes[pair];
    }
  }
}

TEST_F(GameServerWindowTest, FullQueueKeepsTheDestroyEvent) {
  Start();
  for (int32_t i = 0; i < 12; ++i) server_->PushWindowEvent(1, (i + 1) % 2);
  server_->PostWindowEvent(kKtWindowEventDestroyed);
  for (int32_t i = 0; i < 12; ++i) server_->PostWindowEvent(kKtWindowEventFullScreenFailed);
  server_->DispatchWindowEvents();
  const std::vector<int32_t>& events = server_->events;
  ASSERT_LE(events.size(), 10u);
  EXPECT_EQ(std::count(events.begin(), events.end(), 0), 1);
  EXPECT_GE(std::count(events.begin(), events.end(), 5), 1);
}

TEST_F(GameServerWindowTest, AltEnterSwitchesBetweenWindowAndBorderless) {
  Start();
  EXPECT_FALSE(Send(AltEnter()));
  EXPECT_EQ(server_->pending_requests(), kKtRequestWindowMode);
  EXPECT_EQ(server_->requested_full_screen(), 1);
  EXPECT_EQ(server_->requested_kind(), 1);  // the kind given at start
  Frame();
  EXPECT_THAT(AfterPresent(GetTrace().Main()),
              ElementsAre("window.SetStyle popup", "window.SetPosition 0 0", "window.SetClientSize 1920 1080",
                          "graphic.ResizeSwapChainTarget 1920 1080",
                          // The style change's size message, pumped after the present.
                          "graphic.ResizeSwapChainBuffers 1920 1080"));
  EXPECT_TRUE(server_->IsFullScreen());
  EXPECT_EQ(server_->full_screen_state(), 1);
  Frame();
  EXPECT_THAT(server_->events, ElementsAre(kKtWindowEventEnteredFullScreen));

  Send(AltEnter());  // in borderless: back to the window
  EXPECT_EQ(server_->requested_full_screen(), 0);
  GetTrace().Clear();
  Frame();
  EXPECT_THAT(AfterPresent(GetTrace().Main()),
              ElementsAre("window.SetStyle overlapped", "window.SetPosition 0 0", "window.SetClientSize 1920 1080",
                          "graphic.ResizeSwapChainBuffers 1920 1080"));
  EXPECT_FALSE(server_->IsFullScreen());
  Frame();
  EXPECT_THAT(server_->events, ElementsAre(kKtWindowEventEnteredFullScreen, kKtWindowEventLeftFullScreen));
}

TEST_F(GameServerWindowTest, AltEnterNeedsAltAndCanBeDisabled) {
  Start();
  Send({WindowMessageType::kSysKeyDown, platform::kKeyReturn, 0});
  Send({WindowMessageType::kSysKeyDown, 'A', 1});
  EXPECT_EQ(server_->pending_requests(), 0u);
  KtGameServerParameters parameters = TestParameters();
  parameters.alt_enter_disabled = 1;
  server_.reset();
  Start(parameters);
  Send(AltEnter());
  EXPECT_EQ(server_->pending_requests(), 0u);
}

TEST_F(GameServerWindowTest, AltEnterEntersExclusiveFullScreenWhenThatIsTheKind) {
  KtGameServerParameters parameters = TestParameters();
  parameters.full_screen_kind = 0;
  Start(parameters);
  Send(AltEnter());
  Frame();
  EXPECT_THAT(AfterPresent(GetTrace().Main()),
              ElementsAre("graphic.SetExclusiveFullScreen 1 0", "graphic.ResizeSwapChainBuffers 1920 1080"));
  EXPECT_TRUE(server_->IsFullScreen());
  EXPECT_EQ(server_->saved_placement(), (platform::Rect{0, 0, 1920, 1080}));
  Frame();
  EXPECT_THAT(server_->events, ElementsAre(kKtWindowEventEnteredFullScreen));
}

TEST_F(GameServerWindowTest, SizeMessages) {
  Start();
  Send(Size(platform::kSizeRestored, 800, 600));
  Send(Size(platform::kSizeMaximized, 1000, 700));
  EXPECT_THAT(GetTrace().Main(),
              ElementsAre("graphic.ResizeSwapChainBuffers 800 600", "graphic.ResizeSwapChainBuffers 1000 700"));
  EXPECT_EQ(server_->window_event_count(), 0);  // still windowed

  // Minimised: nothing is resized, but the full-screen state is still compared.
  server_->ApplyWindowMode(1, 1, 0);
  GetTrace().Clear();
  Send(Size(platform::kSizeMinimized, 0, 0));
  EXPECT_TRUE(GetTrace().Main().empty());
  EXPECT_EQ(server_->window_event_count(), 1);
  EXPECT_EQ(server_->window_events()[0], kKtWindowEventEnteredFullScreen);
  EXPECT_EQ(server_->pending_requests(), kKtRequestWindowMode);
  EXPECT_EQ(server_->requested_full_screen(), 1);
}

TEST_F(GameServerWindowTest, FailedBufferResizeRestoresTheDeviceOnce) {
  Start();
  g_fakes.graphic->resize_failures = 1;
  Send(Size(platform::kSizeRestored, 800, 600));
  EXPECT_THAT(GetTrace().Main(), ElementsAre("graphic.ResizeSwapChainBuffers 800 600", "graphic.RestoreD3DDevice -1",
                                             "graphic.ResizeSwapChainBuffers 800 600"));
  EXPECT_TRUE(g_fatals.empty());
  g_fakes.graphic->resize_failures = 2;
  Send(Size(platform::kSizeRestored, 640, 480));
  ASSERT_EQ(g_fatals.size(), 1u);
  EXPECT_EQ(g_fatals[0].category, "DXGISwapChain::ResizeBuffers()");
  EXPECT_EQ(g_fatals[0].message, "Failed to buffer control of IDXGISwapChain.");
  EXPECT_EQ(g_fatals[0].function, "KtGameServer::ExecuteWindowMessage");
}

TEST_F(GameServerWindowTest, SystemCommands) {
  Start();
  EXPECT_TRUE(Send(SysCommand(platform::kSysCommandKeyMenu)));
  EXPECT_TRUE(Send(SysCommand(platform::kSysCommandKeyMenu | 0x5)));
  EXPECT_TRUE(Send(SysCommand(platform::kSysCommandScreenSave)));
  EXPECT_FALSE(Send(SysCommand(0xF020)));                         // minimise: the system's
  EXPECT_FALSE(Send(SysCommand(platform::kSysCommandMove | 1)));  // a move by keyboard
  EXPECT_EQ(server_->dragging(), 0);
  EXPECT_TRUE(Send(SysCommand(platform::kSysCommandMove | 2, 100, 10)));
  EXPECT_EQ(server_->dragging(), 1);
  EXPECT_FALSE(Send(SysCommand(platform::kSysCommandMove | 2, 100, 10)));  // already dragging
  EXPECT_FALSE(Send({WindowMessageType::kDeviceChange}));
  EXPECT_THAT(GetTrace().Main(), ElementsAre("window.SetCapture", "pad.RequestRescan"));
}

TEST_F(GameServerWindowTest, CaptionDragMovesTheWindowAfterThePresent) {
  Start();
  // The cursor x comes as a signed 16-bit value: 0xFFFF is -1.
  ASSERT_TRUE(Send(SysCommand(platform::kSysCommandMove | 2, 0xFFFF, 10)));
  server_->window->cursor_x = 49;
  server_->window->cursor_y = 40;
  Send({WindowMessageType::kMouseMove, 49, 40});
  EXPECT_EQ(server_->pending_requests(), kKtRequestDragStep);
  Frame();
  EXPECT_THAT(AfterPresent(GetTrace().Main()), ElementsAre("window.SetPosition 50 30"));
  // No move when the window is already there.
  Send({WindowMessageType::kMouseMove, 49, 40});
  GetTrace().Clear();
  Frame();
  EXPECT_TRUE(AfterPresent(GetTrace().Main()).empty());
  Send({WindowMessageType::kLeftButtonUp});
  EXPECT_EQ(server_->dragging(), 0);
  EXPECT_FALSE(server_->window->captured);
  Send({WindowMessageType::kMouseMove, 0, 0});
  EXPECT_EQ(server_->pending_requests(), 0u);
  // Loss of capture ends a drag as well.
  Send(SysCommand(platform::kSysCommandMove | 2, 0, 0));
  Send({WindowMessageType::kCaptureChanged});
  EXPECT_EQ(server_->dragging(), 0);
}

TEST_F(GameServerWindowTest, CaptionDragCanBeDisabled) {
  KtGameServerParameters parameters = TestParameters();
  parameters.drag_disabled = 1;
  Start(parameters);
  EXPECT_FALSE(Send(SysCommand(platform::kSysCommandMove | 2, 0, 0)));
  EXPECT_EQ(server_->dragging(), 0);
  EXPECT_FALSE(server_->window->captured);
}

TEST_F(GameServerWindowTest, RequestsAreMergedAndAppliedInOrderAfterThePresent) {
  Start();
  server_->BeginFrame();
  server_->BeginWindowDrag(0, 0);
  server_->window->cursor_x = 5;
  server_->window->cursor_y = 5;
  server_->RequestDragStep();
  server_->RequestDeviceRecreation(-1);
  server_->RequestWindowMode(0);
  server_->RequestDisplaySize(1600, 900);
  server_->RequestDisplaySize(1280, 720);  // the last values win
  server_->RequestClientSize(800, 600);
  server_->RequestWindowPosition(10, 20);
  server_->RequestWindowPosition(30, 40);
  server_->EndFrame(0);
  server_->WaitVideoThread();
  EXPECT_THAT(AfterPresent(GetTrace().Main()),
              ElementsAre("window.SetPosition 5 5", "window.SetPosition 30 40", "graphic.ResizeSwapChainTarget 800 600",
                          "graphic.SetDisplaySize 1280 720", "post.RefreshTargetSizes",
                          // Windowed mode in a window changes nothing; then the device.
                          "graphic.EnumerateAdapters", "graphic.RestoreD3DDevice -1"));
  EXPECT_EQ(server_->pending_requests(), 0u);
  // The display-size and device requests were pending at the command list: it was dropped.
  EXPECT_THAT(Only(GetTrace().Main(), "graphic.FinishAndExecuteCommandList"),
              ElementsAre("graphic.FinishAndExecuteCommandList 0"));
  EXPECT_TRUE(Only(GetTrace().Main(), "graphic.CopyResource").empty());
}

TEST_F(GameServerWindowTest, BorderlessAndBackRestoresThePlacement) {
  KtGameServerParameters parameters = TestParameters();
  parameters.x = 100;
  parameters.y = 50;
  parameters.width = 1280;
  parameters.height = 720;
  Start(parameters);
  server_->ApplyWindowMode(1, 1, 0);
  EXPECT_EQ(server_->saved_placement(), (platform::Rect{100, 50, 1380, 770}));
  EXPECT_THAT(GetTrace().Main(),
              ElementsAre("window.SetStyle popup", "window.SetPosition 0 0", "window.SetClientSize 1920 1080",
                          "graphic.ResizeSwapChainTarget 1920 1080"));
  server_->ApplyWindowMode(1, 1, 0);  // already a pop-up: nothing
  server_->window->PumpMessages();    // the buffers follow the pop-up's size
  GetTrace().Clear();
  server_->ApplyWindowMode(0, 1, 0);
  EXPECT_THAT(GetTrace().Main(),
              ElementsAre("window.SetStyle overlapped", "window.SetPosition 100 50", "window.SetClientSize 1280 720",
                          "graphic.ResizeSwapChainTarget 1280 720"));
  EXPECT_EQ(server_->GetWindowRect().left, 100);
  EXPECT_EQ(server_->GetClientRect(), (platform::Rect{0, 0, 1280, 720}));
}

TEST_F(GameServerWindowTest, OutputChoice) {
  struct Case {
    const char* name;
    int32_t window_x;
    int32_t output_index;
    bool containing;
    std::vector<std::string> trace;
  };
  const Case cases[] = {
      {"containing output",
       2000,
       0,
       true,
       {"window.SetStyle popup", "window.SetPosition 1920 0", "window.SetClientSize 2560 1440",
        "graphic.ResizeSwapChainTarget 2560 1440"}},
      {"first output",
       2000,
       1,
       true,
       {"window.SetStyle popup", "window.SetPosition 0 0", "window.SetClientSize 1920 1080",
        "graphic.ResizeSwapChainTarget 1920 1080"}},
      {"no containing output: the first",
       2000,
       0,
       false,
       {"window.SetStyle popup", "window.SetPosition 0 0", "window.SetClientSize 1920 1080",
        "graphic.ResizeSwapChainTarget 1920 1080"}},
      {"index 2 restores the device first",
       2000,
       2,
       false,
       {"graphic.ChooseRestoreAdapter", "graphic.RestoreD3DDevice 3", "graphic.RestoreD3DDevice 0",
        "window.SetStyle popup", "window.SetPosition 0 0", "window.SetClientSize 1920 1080",
        "graphic.ResizeSwapChainTarget 1920 1080"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KtGameServerParameters parameters = TestParameters();
    parameters.x = c.window_x;
    parameters.y = 0;
    parameters.width = 1280;
    parameters.height = 720;
    server_ = std::make_unique<TestGameServer>(&clock_);
    ASSERT_TRUE(server_->HardInit(parameters));
    server_->window->outputs = {platform::Rect{0, 0, 1920, 1080}, platform::Rect{1920, 0, 4480, 1440}};
    g_fakes.graphic->has_containing_output = c.containing;
    GetTrace().Clear();
    server_->ApplyWindowMode(1, 1, c.output_index);
    EXPECT_EQ(GetTrace().Main(), c.trace);
    server_.reset();
  }
}

TEST_F(GameServerWindowTest, FailedSwitchesQueueCodeFive) {
  Start();
  server_->window->outputs.clear();  // no output at all
  server_->ApplyWindowMode(1, 1, 0);
  EXPECT_EQ(server_->window->GetStyle(), platform::WindowStyle::kOverlapped);
  server_->window->outputs = {platform::Rect{0, 0, 1920, 1080}};
  server_->window->refuse_exclusive = true;
  server_->ApplyWindowMode(1, 0, 0);
  EXPECT_FALSE(server_->IsFullScreen());
  server_->DispatchWindowEvents();
  EXPECT_THAT(server_->events, ElementsAre(kKtWindowEventFullScreenFailed, kKtWindowEventFullScreenFailed));
}

TEST_F(GameServerWindowTest, DeviceRecreationLeavesAndReentersExclusiveFullScreen) {
  KtGameServerParameters parameters = TestParameters();
  parameters.full_screen_kind = 0;
  Start(parameters);
  server_->ApplyWindowMode(1, 0, 0);
  ASSERT_TRUE(server_->IsFullScreen());
  GetTrace().Clear();
  server_->RecreateDevice(-1);
  EXPECT_THAT(GetTrace().Main(), ElementsAre("graphic.SetExclusiveFullScreen 0 -1", "graphic.EnumerateAdapters",
                                             "graphic.RestoreD3DDevice -1", "graphic.SetExclusiveFullScreen 1 0"));
}

TEST_F(GameServerWindowTest, FullScreenKindAndClientSizeRequests) {
  Start();
  server_->RequestClientSize(800, 600);  // in a window: flag 0x10
  EXPECT_EQ(server_->pending_requests(), kKtRequestClientSize);
  server_->ApplyPendingWindowChanges();

  server_->ApplyWindowMode(1, 1, 0);  // borderless
  server_->SetFullScreenKind(1);      // unchanged: no request
  EXPECT_EQ(server_->pending_requests(), 0u);
  server_->RequestClientSize(1024, 768);  // borderless keeps it for the way back
  EXPECT_EQ(server_->pending_requests(), 0u);
  EXPECT_EQ(server_->saved_placement().Width(), 1024);
  server_->SetFullScreenKind(0);  // switches to exclusive full screen
  EXPECT_EQ(server_->pending_requests(), kKtRequestWindowMode);
  EXPECT_EQ(server_->requested_full_screen(), 1);
  EXPECT_EQ(server_->requested_kind(), 0);
  server_->ApplyPendingWindowChanges();
  EXPECT_TRUE(server_->window->IsExclusiveFullScreen());
  server_->RequestClientSize(1280, 720);  // exclusive, but the graphics setting is 0
  EXPECT_EQ(server_->pending_requests(), 0u);
}

TEST_F(GameServerWindowTest, FocusIsRecheckedUntilItMatchesTheActivation) {
  foreground_at_start_ = true;
  Start();
  EXPECT_EQ(server_->focus_recheck(), 1);  // foreground, but no activation yet
  server_->RefreshFocus();
  EXPECT_EQ(server_->focus_recheck(), 1);
  Send(Activate(platform::kActivateActive));
  GetTrace().Clear();
  server_->RefreshFocus();
  EXPECT_THAT(GetTrace().Main(), ElementsAre("pad.SetFocus 1", "mouse.SetFocus 1"));
  EXPECT_EQ(server_->focus_recheck(), 0);
  GetTrace().Clear();
  server_->RefreshFocus();
  EXPECT_TRUE(GetTrace().Main().empty());
}

TEST_F(GameServerWindowTest, FinalFrameGoesBackToTheWindow) {
  Start();
  server_->ApplyWindowMode(1, 1, 0);
  server_->RunFinalFrame();
  EXPECT_FALSE(server_->IsFullScreen());
  EXPECT_EQ(server_->frame_counter(), 1);
  EXPECT_EQ(server_->summed_present_intervals(), 1);
}

}  // namespace
}  // namespace gs_test
