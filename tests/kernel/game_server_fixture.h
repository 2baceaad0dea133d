#pragma once
// A game server over a null window with fake upper-layer servers and fake
// bridge entries. Every fake call lands in one trace (window-thread calls) or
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

#include "kernel/engine_bridge.h"
#include "kernel/engine_servers.h"
#include "kernel/error_report.h"
#include "kernel/game_server.h"
#include "kernel/job_env_qsort.h"
#include "kernel/thread.h"
#include "kernel/timer.h"
#include "kernel/video_thread.h"
#include "platform/clock.h"
#include "platform/window.h"

namespace gs_test {

struct Trace {
  std::mutex mutex;
  std::thread::id test_thread;
  std::vector<std::string> main;
  std::vector<std::string> video;
  std::vector<std::pair<int32_t, int32_t>> hooks;  // thread hooks seen: (type, phase)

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

// Distinct addresses that stand for render targets.
struct Targets {
  char color, depth, frame, final_target, capture[4];
};
inline Targets g_targets;
template <class T>
KtRenderTarget* AsTarget(T* tag) {
  return reinterpret_cast<KtRenderTarget*>(tag);
}
inline const char* TargetName(KtRenderTarget* target) {
  Targets& t = g_targets;
  if (target == AsTarget(&t.color)) return "color";
  if (target == AsTarget(&t.depth)) return "depth";
  if (target == AsTarget(&t.frame)) return "frame";
  if (target == AsTarget(&t.final_target)) return "final";
  for (int i = 0; i < 4; ++i) {
    static const char* const kNames[4] = {"capture0", "capture1", "capture2", "capture3"};
    if (target == AsTarget(&t.capture[i])) return kNames[i];
  }
  return target == nullptr ? "null" : "?";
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

class FakeGraphicServer : public KtIGraphicServer {
 public:
  explicit FakeGraphicServer(platform::Window* window) : window_(window) {
    if (window != nullptr) {
      buffer_width = window->GetClientRect().Width();
      buffer_height = window->GetClientRect().Height();
    }
  }
  ~FakeGraphicServer() override { Note("graphic.delete"); }

  int32_t GetDisplayWidth() override { return display_width; }
  int32_t GetDisplayHeight() override { return display_height; }
  void SetDisplaySize(int32_t width, int32_t height) override {
    Note("graphic.SetDisplaySize %d %d", width, height);
    display_width = width;
    display_height = height;
  }
  bool ResizeSwapChainBuffers(int32_t width, int32_t height) override {
    Note("graphic.ResizeSwapChainBuffers %d %d", width, height);
    if (resize_failures > 0) {
      --resize_failures;
      return false;
    }
    buffer_width = width;
    buffer_height = height;
    return true;
  }
  bool ResizeSwapChainTarget(int32_t width, int32_t height) override {
    Note("graphic.ResizeSwapChainTarget %d %d", width, height);
    return true;
  }
  void GetSwapChainBufferSize(int32_t* width, int32_t* height) override {
    *width = buffer_width;
    *height = buffer_height;
  }
  bool IsExclusiveFullScreen() override { return window_ != nullptr && window_->IsExclusiveFullScreen(); }
  bool SetExclusiveFullScreen(bool on, int32_t output) override {
    Note("graphic.SetExclusiveFullScreen %d %d", on ? 1 : 0, output);
    return window_ != nullptr && window_->SetExclusiveFullScreen(on, output);
  }
  bool GetContainingOutput(int32_t* output, KtOutputDesc* desc) override {
    if (!has_containing_output || window_ == nullptr) return false;
    const int32_t index = window_->GetContainingOutput();
    if (index < 0) return false;
    const platform::Rect rect = window_->GetOutputRect(index);
    *output = index;
    *desc = KtOutputDesc{rect.left, rect.top, rect.right, rect.bottom, 1};
    return true;
  }
  int32_t ChooseRestoreAdapter() override {
    Note("graphic.ChooseRestoreAdapter");
    return 3;
  }
  void EnumerateAdapters() override { Note("graphic.EnumerateAdapters"); }
  bool RestoreD3DDevice(int32_t adapter) override {
    Note("graphic.RestoreD3DDevice %d", adapter);
    return true;
  }
  void VideoBegin() override { Note("graphic.VideoBegin"); }
  void VideoEnd() override { Note("graphic.VideoEnd"); }
  void EndFrame() override { Note("graphic.EndFrame"); }
  int32_t Present(int32_t sync_interval, uint32_t flags) override {
    Note("graphic.Present %d %u", sync_interval, flags);
    present_times.push_back(GetTimeMicroseconds());
    int32_t result = kKtPresentOk;
    if (!present_results.empty()) {
      result = present_results.front();
      present_results.pop_front();
    }
    return result;
  }
  bool FinishAndExecuteCommandList(bool execute) override {
    Note("graphic.FinishAndExecuteCommandList %d", execute ? 1 : 0);
    return true;
  }
  void CopyResource(KtRenderTarget* destination, KtRenderTarget* source) override {
    Note("graphic.CopyResource %s %s", TargetName(destination), TargetName(source));
  }
  KtRenderTarget* GetDisplayColorTarget() override { return has_targets ? AsTarget(&g_targets.color) : nullptr; }
  KtRenderTarget* GetDisplayDepthTarget() override { return has_targets ? AsTarget(&g_targets.depth) : nullptr; }
  KtRenderTarget* GetRenderColorTarget() override { return nullptr; }
  KtRenderTarget* GetRenderDepthTarget() override { return nullptr; }
  KtRenderTarget* GetFrameTarget() override { return has_targets ? AsTarget(&g_targets.frame) : nullptr; }
  void GetTargetSize(KtRenderTarget* target, int32_t* width, int32_t* height) override {
    const bool frame = target == AsTarget(&g_targets.frame);
    *width = frame ? frame_width : display_width;
    *height = frame ? frame_height : display_height;
  }
  float GetWidthFactor() override { return width_factor; }
  float GetHeightFactor() override { return height_factor; }

  int32_t display_width = 1920, display_height = 1080;
  int32_t frame_width = 1920, frame_height = 1080;
  int32_t buffer_width = 0, buffer_height = 0;
  int32_t resize_failures = 0;
  bool has_containing_output = true;
  bool has_targets = true;
  float width_factor = 1.0f, height_factor = 1.0f;
  std::deque<int32_t> present_results;
  std::vector<uint64_t> present_times;

 private:
  platform::Window* window_;
};

class FakePostprocess : public KtIPostprocessServer {
 public:
  ~FakePostprocess() override { Note("post.delete"); }
  void BeginFrame() override { Note("post.BeginFrame"); }
  void EndFrame() override { Note("post.EndFrame"); }
  void RefreshTargetSizes() override { Note("post.RefreshTargetSizes"); }
  void CopyTarget(KtEnv* /*env*/, KtRenderTarget* source, KtRenderTarget* destination) override {
    Note("post.CopyTarget %s %s", TargetName(source), TargetName(destination));
  }
  KtRenderTarget* GetFinalTarget() override { return AsTarget(&g_targets.final_target); }
  KtRenderTarget* GetCaptureTexture(int32_t index) override { return AsTarget(&g_targets.capture[index & 3]); }
};

class FakePad : public KtIPadServer {
 public:
  void Update() override { Note("pad.Update"); }
  void SetFocus(int32_t focus) override { Note("pad.SetFocus %d", focus); }
  void RequestRescan() override { Note("pad.RequestRescan"); }
};

class FakeMouse : public KtIMouseServer {
 public:
  void SetDisplaySize(int32_t width, int32_t height) override { Note("mouse.SetDisplaySize %d %d", width, height); }
  void Update() override { Note("mouse.Update"); }
  void EndFrame() override { Note("mouse.EndFrame"); }
  void SetFocus(int32_t focus) override { Note("mouse.SetFocus %d", focus); }
};

class FakeKeyboard : public KtIKeyboardServer {
 public:
  void Update() override { Note("keyboard.Update"); }
};

class FakeSound : public KtISoundServer {
 public:
  void Update() override { Note("sound.Update"); }
  void SecondStep() override { Note("sound.SecondStep"); }
  bool HasCriticalOutputFailure() override { return critical_failure; }
  bool critical_failure = false;
};

// The fakes of the running server (owned by it once created).
struct Fakes {
  FakeGraphicServer* graphic = nullptr;
  FakePostprocess* postprocess = nullptr;
  FakeSound* sound = nullptr;
};
inline Fakes g_fakes;

// Fake render environments: 0 "main", 1-6 the workers, in creation order.
struct FakeEnv {
  int32_t index;
};
inline FakeEnv g_envs[7] = {{0}, {1}, {2}, {3}, {4}, {5}, {6}};
inline int32_t g_env_count = 0;
inline int32_t g_fake_root = 0;

inline KtEnv* AsEnv(FakeEnv* env) { return reinterpret_cast<KtEnv*>(env); }
inline std::string EnvName(KtEnv* env) {
  if (env == nullptr) return "null";
  const int32_t index = reinterpret_cast<FakeEnv*>(env)->index;
  return index == 0 ? "main" : "thread" + std::to_string(index - 1);
}

// Fatal reports raised by the server (the handler returns, so the caller goes on).
struct FatalRecord {
  std::string category, message, function;
};
inline std::vector<FatalRecord> g_fatals;
inline void RecordFatal(KtErrorReport* report) {
  g_fatals.push_back({report->category() != nullptr ? report->category()->name : "", report->message(),
                      report->function() != nullptr ? report->function() : ""});
}

inline void InstallFakeBridge() {
  KtEngineBridge& b = KtGetEngineBridge();
  b.thread_hook = [](int32_t type, int32_t phase, void*) {
    Trace& trace = GetTrace();
    std::lock_guard<std::mutex> lock(trace.mutex);
    trace.hooks.emplace_back(type, phase);
  };
  b.create_env = [](const char* name, KtDynamicPacket* packet) -> KtEnv* {
    Note("env.create %s %s", name, packet != nullptr ? "packet" : "no-packet");
    return g_env_count < 7 ? AsEnv(&g_envs[g_env_count++]) : nullptr;
  };
  b.destroy_env = [](KtEnv* env) { Note("env.destroy %s", EnvName(env).c_str()); };
  b.set_thread_environments = [](KtEnv* main_env, KtDynamicPacket* main_packet, KtDynamicPacket* video_packet,
                                 KtEnv* const* workers, KtDynamicPacket* const* packets, int32_t count) {
    int32_t filled = 0;
    for (int32_t i = 0; i < count; ++i) filled += workers[i] != nullptr && packets[i] != nullptr;
    Note("env.tables %s %d %d %d", EnvName(main_env).c_str(), main_packet != nullptr, video_packet != nullptr, filled);
  };
  b.bind_thread = [](KtEnv* env, KtDynamicPacket* packet, int32_t slot) {
    Note("env.bind %s %d %d", EnvName(env).c_str(), packet != nullptr, slot);
  };
  b.env_begin_frame = [](KtEnv* env) { Note("env.begin %s", EnvName(env).c_str()); };
  b.env_attach_worker = [](KtEnv* worker, KtEnv* main_env) {
    Note("env.attach %s %s", EnvName(worker).c_str(), EnvName(main_env).c_str());
  };
  b.env_init_render_state = [](KtEnv* env) { Note("env.init %s", EnvName(env).c_str()); };
  b.env_end_frame = [](KtEnv* env) { Note("env.end %s", EnvName(env).c_str()); };
  b.env_root = [](KtEnv* env) -> KtPassNode* {
    Note("env.root %s", EnvName(env).c_str());
    return reinterpret_cast<KtPassNode*>(&g_fake_root);
  };
  b.env_commands = [](KtEnv* env, KtDrawCommandList* out) {
    // The list's count names its environment: 1 main, 2-7 the workers.
    *out = KtDrawCommandList{};
    out->count = reinterpret_cast<FakeEnv*>(env)->index + 1;
  };
  b.push_state = [](KtEnv* env) { Note("env.push %s", EnvName(env).c_str()); };
  b.pop_state = [](KtEnv* env) { Note("env.pop %s", EnvName(env).c_str()); };
  b.begin_display_drawing = [](KtEnv* env, KtRenderTarget* color, KtRenderTarget* depth) {
    Note("env.display %s %s %s", EnvName(env).c_str(), TargetName(color), TargetName(depth));
  };
  b.draw_letterbox = [](KtEnv* env, KtRenderTarget* frame, KtRenderTarget* display, float c, float d) {
    Note("env.letterbox %s %s %s %.4f %.4f", EnvName(env).c_str(), TargetName(frame), TargetName(display), c, d);
  };
  b.gather_commands = [](KtPassNode* root, const KtDrawCommandList* lists, int32_t count) {
    std::string counts;
    for (int32_t i = 0; lists != nullptr && i < count; ++i) counts += std::to_string(lists[i].count);
    Note("video.gather %s %d %s", root == reinterpret_cast<KtPassNode*>(&g_fake_root) ? "root" : "?", count,
         counts.c_str());
  };
  b.execute_nodes = [](KtPassNode*) { Note("video.execute"); };
  b.reset_attribute_packets = [] { Note("video.attributes"); };
  b.activate_video_resources = [] { Note("vrm.activate"); };
  b.rotate_video_resources = [] { Note("vrm.rotate"); };
  b.flush_text = [] { Note("text.flush"); };
  b.reset_text_frame = [] { Note("text.reset"); };
  b.update_file_server = [] { Note("file.update"); };
  b.run_middleware_server = [] { Note("middleware.run"); };
  b.model_begin_frame = [] { Note("model.begin"); };
  b.model_end_frame = [] { Note("model.end"); };
  b.set_model_switch = [](int32_t value) { Note("model.switch %d", value); };
}

inline void InstallFakeFactories() {
  KtEngineServerFactories& f = KtGetEngineServerFactories();
  f.graphic = [](const KtGameServerParameters&, platform::Window* window) -> KtIGraphicServer* {
    Note("factory.graphic");
    g_fakes.graphic = new FakeGraphicServer(window);
    return g_fakes.graphic;
  };
  f.postprocess = [](const KtGameServerParameters&) -> KtIPostprocessServer* {
    Note("factory.postprocess");
    g_fakes.postprocess = new FakePostprocess();
    return g_fakes.postprocess;
  };
  f.pad = [](const KtGameServerParameters&) -> KtIPadServer* {
    Note("factory.pad");
    return new FakePad();
  };
  f.mouse = [](const KtGameServerParameters&) -> KtIMouseServer* {
    Note("factory.mouse");
    return new FakeMouse();
  };
  f.keyboard = [](const KtGameServerParameters&) -> KtIKeyboardServer* {
    Note("factory.keyboard");
    return new FakeKeyboard();
  };
  f.sound = [](const KtGameServerParameters&) -> KtISoundServer* {
    Note("factory.sound");
    g_fakes.sound = new FakeSound();
    return g_fakes.sound;
  };
}

class TestGameServer : public KtGameServer {
 public:
  explicit TestGameServer(platform::ManualClock* clock) : clock_(clock) {
    g_env_count = 0;
    g_fakes = Fakes{};
  }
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
  bool foreground_at_start = false;
  std::vector<int32_t> events;
  int32_t yields = 0;
  uint64_t yield_step_us = 1000;

 protected:
  void PaceYield() override {
    ++yields;
    clock_->counter += yield_step_us * 10;  // the clock runs at 10 MHz
  }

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
    saved_bridge_ = KtGetEngineBridge();
    saved_factories_ = KtGetEngineServerFactories();
    saved_handler_ = KtGetFatalErrorHandler();
    ASSERT_EQ(KtGetEngineServers().graphic, nullptr);
    GetTrace().test_thread = std::this_thread::get_id();
    GetTrace().Clear();
    {
      std::lock_guard<std::mutex> lock(GetTrace().mutex);
      GetTrace().hooks.clear();
    }
    g_fakes = Fakes{};
    g_env_count = 0;
    g_fatals.clear();
    clock_.counter = 100'000'000'0ull;  // 100 s
    platform::SetClockSource(&clock_);
    InitTimer();
    InstallFakeBridge();
    InstallFakeFactories();
    KtSetFatalErrorHandler(&RecordFatal);
  }

  void TearDown() override {
    server_.reset();
    KtGetEngineBridge() = saved_bridge_;
    KtGetEngineServerFactories() = saved_factories_;
    KtSetFatalErrorHandler(saved_handler_);
    platform::SetClockSource(nullptr);
    InitTimer();
    EXPECT_EQ(KtGetEngineServers().graphic, nullptr);
    KtGetEngineServers() = KtEngineServers{};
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

  platform::ManualClock clock_;
  std::unique_ptr<TestGameServer> server_;
  bool started_ = false;
  bool foreground_at_start_ = false;

 private:
  KtEngineBridge saved_bridge_;
  KtEngineServerFactories saved_factories_;
  KtFatalErrorHandler saved_handler_ = nullptr;
};

}  // namespace gs_test
