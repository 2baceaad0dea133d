#pragma once
// A game server over a null window with the fake upper-layer servers and
// services of tests/support. Every fake call lands in one trace (window-thread calls) or
// the video trace (calls made on the video thread), so tests can assert on the
// order of the frame's steps. Time is a manual clock that the present pacing's
// yields move forward.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kernel/engine_servers.h"
#include "kernel/engine_services.h"
#include "kernel/error_report.h"
#include "kernel/game_server.h"
#include "kernel/thread.h"
#include "kernel/timer.h"
#include "kernel/video_thread.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "support/fake_servers.h"
#include "support/fake_services.h"
#include "support/scoped_engine_globals.h"

namespace gs_test {

struct Trace {
  std::mutex mutex;
  std::thread::id test_thread;
  std::vector<std::string> main;
  std::vector<std::string> video;

  void Clear() {
    std::lock_guard<std::mutex> lock(mutex);
    main.clear();
    video.clear();
  }
  std::vector<std::string> Main() {
    std::lock_guard<std::mutex> lock(mutex);
    return main;
  }
  std::vector<std::string> Video() {
    std::lock_guard<std::mutex> lock(mutex);
    return video;
  }
};

inline Trace& GetTrace() {
  static Trace trace;
  return trace;
}

inline void Note(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline void Note(const char* format, ...) {
  char text[160];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof(text), format, arguments);
  va_end(arguments);
  Trace& trace = GetTrace();
  std::lock_guard<std::mutex> lock(trace.mutex);
  (std::this_thread::get_id() == trace.test_thread ? trace.main : trace.video).push_back(text);
}

// Entries of `trace` that start with `prefix`.
inline std::vector<std::string> Only(const std::vector<std::string>& trace, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& line : trace)
    if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
  return out;
}

class TestWindow : public platform::NullWindow {
 public:
  using NullWindow::NullWindow;
  void SetStyle(platform::WindowStyle style) override {
    Note("window.SetStyle %s", style == platform::WindowStyle::kPopup ? "popup" : "overlapped");
    NullWindow::SetStyle(style);
  }
  void SetPosition(int32_t x, int32_t y) override {
    Note("window.SetPosition %d %d", x, y);
    NullWindow::SetPosition(x, y);
  }
  void SetClientSize(int32_t width, int32_t height) override {
    Note("window.SetClientSize %d %d", width, height);
    NullWindow::SetClientSize(width, height);
  }
  void SetCapture() override {
    Note("window.SetCapture");
    NullWindow::SetCapture();
  }
  void ReleaseCapture() override {
    Note("window.ReleaseCapture");
    NullWindow::ReleaseCapture();
  }
  void Show() override {
    Note("window.Show");
    NullWindow::Show();
  }
};

// Routes a fake's calls into the trace.
inline void ToTrace(const std::string& line) { Note("%s", line.c_str()); }

template <class T>
T* Traced(T* fake) {
  fake->sink = &ToTrace;
  return fake;
}

// The fakes of the running server (owned by it once created).
struct Fakes {
  FakeGraphicServer* graphic = nullptr;
  FakePostprocessServer* postprocess = nullptr;
  FakeSoundServer* sound = nullptr;
};
inline Fakes g_fakes;

// Fatal reports raised by the server (the handler returns, so the caller goes on).
struct FatalRecord {
  std::string category, message, function;
};
inline std::vector<FatalRecord> g_fatals;
inline void RecordFatal(KtErrorReport* report) {
  g_fatals.push_back({report->category() != nullptr ? report->category()->name : "", report->message(),
                      report->function() != nullptr ? report->function() : ""});
}

inline void InstallFakeFactories() {
  KtEngineServerFactories& f = KtGetEngineServerFactories();
  f.graphic = [](const KtGameServerParameters&, platform::Window* window) -> KtIGraphicServer* {
    Note("factory.graphic");
    g_fakes.graphic = Traced(new FakeGraphicServer(window));
    return g_fakes.graphic;
  };
  f.postprocess = [](const KtGameServerParameters&) -> KtIPostprocessServer* {
    Note("factory.postprocess");
    g_fakes.postprocess = Traced(new FakePostprocessServer());
    return g_fakes.postprocess;
  };
  f.pad = [](const KtGameServerParameters&) -> KtIPadServer* {
    Note("factory.pad");
    return Traced(new FakePadServer());
  };
  f.mouse = [](const KtGameServerParameters&) -> KtIMouseServer* {
    Note("factory.mouse");
    return Traced(new FakeMouseServer());
  };
  f.keyboard = [](const KtGameServerParameters&) -> KtIKeyboardServer* {
    Note("factory.keyboard");
    return Traced(new FakeKeyboardServer());
  };
  f.sound = [](const KtGameServerParameters&) -> KtISoundServer* {
    Note("factory.sound");
    g_fakes.sound = Traced(new FakeSoundServer());
    return g_fakes.sound;
  };
}

class TestGameServer : public KtGameServer {
 public:
  explicit TestGameServer(platform::ManualClock* clock) : clock_(clock) { g_fakes = Fakes{}; }
  // The video thread uses the fakes: it stops before they go.
  ~TestGameServer() override {
    if (video_thread() != nullptr) video_thread()->Stop();
  }

  std::unique_ptr<platform::Window> CreatePlatformWindow(const platform::WindowDesc& desc,
                                                         std::string* error) override {
    created_desc = desc;
    if (fail_window) {
      *error = "no display";
      return nullptr;
    }
    if (desc.client_width > largest_window || desc.client_height > largest_window) {
      *error = "Window is too large.";
      return nullptr;
    }
    auto made = std::make_unique<TestWindow>(desc);
    window = made.get();
    window->foreground = foreground_at_start;
    return made;
  }
  // The test binary's job server is shared by all tests; none is made here.
  void CreateJobServer(const KtGameServerParameters&) override {}
  void OnWindowEvent(int32_t code) override {
    Note("event %d", code);
    events.push_back(code);
  }

  TestWindow* window = nullptr;
  platform::WindowDesc created_desc;
  bool fail_window = false;
  int32_t largest_window = 1 << 30;  // a larger client size is refused
  bool foreground_at_start = false;
  std::vector<int32_t> events;
  int32_t yields = 0;
  uint64_t yield_step_us = 1000;

 protected:
  void PaceYield() override {
    ++yields;
    clock_->counter += yield_step_us * 10;  // the clock runs at 10 MHz
  }
  // The far-off sleep is a step like the spin's: the clock moves only by steps.
  void PaceSleep(uint64_t) override { PaceYield(); }

 private:
  platform::ManualClock* clock_;
};

inline KtGameServerParameters TestParameters() {
  KtGameServerParameters parameters;
  parameters.frame_memory_size = 0x40000;
  parameters.full_screen_kind = 1;
  return parameters;
}

class GameServerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_handler_ = KtGetFatalErrorHandler();
    ASSERT_EQ(KtGetEngineServers().graphic, nullptr);
    GetTrace().test_thread = std::this_thread::get_id();
    GetTrace().Clear();
    g_fakes = Fakes{};
    g_fatals.clear();
    clock_.counter = 100'000'000'0ull;  // 100 s
    platform::SetClockSource(&clock_);
    InitTimer();
    services_.RouteCalls(&ToTrace);
    services_.Install();
    model_frame_hook_.sink = &ToTrace;
    KtGetFrameHooks().Add(&model_frame_hook_);
    InstallFakeFactories();
    KtSetFatalErrorHandler(&RecordFatal);
  }

  void TearDown() override {
    server_.reset();
    KtSetFatalErrorHandler(saved_handler_);
    platform::SetClockSource(nullptr);
    InitTimer();
    EXPECT_EQ(KtGetEngineServers().graphic, nullptr);
  }

  TestGameServer* Start(const KtGameServerParameters& parameters = TestParameters()) {
    server_ = std::make_unique<TestGameServer>(&clock_);
    server_->foreground_at_start = foreground_at_start_;
    started_ = server_->HardInit(parameters);
    GetTrace().Clear();
    return server_.get();
  }

  // One whole frame; the video thread's playback of it has finished on return.
  void Frame(int32_t sync_mode = 0) {
    server_->BeginFrame();
    server_->EndFrame(sync_mode);
    server_->WaitVideoThread();
  }

  void Post(const platform::WindowMessage& message) { server_->window->Post(message); }
  bool Send(const platform::WindowMessage& message) { return server_->ExecuteWindowMessage(message); }

  uint64_t NowUs() const { return clock_.counter / 10; }
  void AdvanceUs(uint64_t us) { clock_.counter += us * 10; }

  // Declared first: the server goes before the wiring is put back.
  ScopedEngineGlobals globals_{/*clear=*/true};
  FakeServices services_;
  FakeFrameHook model_frame_hook_{"model"};
  platform::ManualClock clock_;
  std::unique_ptr<TestGameServer> server_;
  bool started_ = false;
  bool foreground_at_start_ = false;

 private:
  KtFatalErrorHandler saved_handler_ = nullptr;
};

}  // namespace gs_test
