// The game server over a null window, the graphics core's real render
// environments and a fake graphic server: the frame's pass nodes, the boot
// state's gating of the 3D views, the captures' hiding of 2D layers, the FXAA
// pass, pad settings, window focus and the logic thread's hand-over.
#include "shell/game_server.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "graphics/env.h"
#include "flash/game_screen_manager.h"
#include "graphics/render_service.h"
#include "kernel/engine_services.h"
#include "kernel/log.h"
#include "kernel/string_hash.h"
#include "kernel/task.h"
#include "kernel/task_server.h"
#include "kernel/thread.h"
#include "media/pad_input_manager.h"
#include "postprocess/postprocess_fxaa.h"
#include "postprocess/postprocess_server.h"
#include "shell/frame_draw_lists.h"
#include "shell/logic_frame_services.h"
#include "shell/pad_server.h"
#include "shell/render_command_queue.h"
#include "shell/window_frame.h"
#include "support/fake_servers.h"
#include "support/headless_game_server.h"
#include "support/scoped_engine_globals.h"
#include "support/log_capture.h"

namespace {

class TestServer : public GameServer {
 public:
  using GameServer::GameServer;
  std::unique_ptr<platform::Window> CreatePlatformWindow(const platform::WindowDesc& desc, std::string*) override {
    auto window = std::make_unique<platform::NullWindow>(desc);
    window->foreground = foreground_at_start;
    this->window = window.get();
    return window;
  }
  // The test binary makes no job server.
  void CreateJobServer(const KtGameServerParameters&) override {}

  platform::NullWindow* window = nullptr;
  bool foreground_at_start = true;
};

// Records which task phases reached it.
class PhaseTask : public KtTask {
 public:
  explicit PhaseTask(KtTaskServer* server) : KtTask(server, "PhaseTask") {}
  void PrePhase1() override { log.push_back("1"); }
  void PrePhase2() override { log.push_back("2"); }
  void PrePhase3() override { log.push_back("3"); }
  void PrePhase3(int32_t pass) override { log.push_back("3:" + std::to_string(pass)); }
  void PrePhase4() override { log.push_back("4"); }
  std::vector<std::string> log;
};

std::vector<std::string> ChildNames(const KtPassNode* parent) {
  std::vector<std::string> names;
  for (const KtPassNode* node = parent != nullptr ? parent->first_child : nullptr; node != nullptr;
       node = node->next_sibling)
    names.emplace_back(node->name);
  return names;
}

// The child of `parent` named `name`, or null.
const KtPassNode* Child(const KtPassNode* parent, const std::string& name) {
  for (const KtPassNode* node = parent != nullptr ? parent->first_child : nullptr; node != nullptr;
       node = node->next_sibling)
    if (name == node->name) return node;
  return nullptr;
}

KtRenderTarget* FakeViewTarget() {
  static int tag;
  return reinterpret_cast<KtRenderTarget*>(&tag);
}

class GameServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KtGetEngineServices().render = &render_;
    KtEngineServerFactories& factories = KtGetEngineServerFactories();
    factories.graphic = [](const KtGameServerParameters&, platform::Window* window) -> KtIGraphicServer* {
      return new FakeGraphicServer(window);
    };
    factories.postprocess = [](const KtGameServerParameters&) -> KtIPostprocessServer* {
      auto* server = new KtPostprocessServer(nullptr, 0);
      KtGetEngineServers().postprocess = server;
      return server;
    };
    queue_.SetWindowThreadId(0xFFFFFFF0u);  // the test thread posts like the logic thread
  }
  void TearDown() override {
    PadInputManager::Destroy();
    server_.reset();
  }

  TestServer* Start(bool foreground = true) {
    server_ = std::make_unique<TestServer>(queue_, pacer_, lists_);
    server_->foreground_at_start = foreground;
    KtGameServerParameters parameters;
    parameters.frame_memory_size = 0x40000;
    EXPECT_TRUE(server_->Initialize(parameters, "english"));
    return server_.get();
  }

  // The frame up to its camera set-up; FinishFrame does the rest.
  void BeginFrameAndCameras() {
    server_->BeginFrame();
    SetupFrameCameras(*server_);
  }
  void FinishFrame() {
    RecordViewPostprocessPasses(*server_);
    DrawFramePasses(*server_);
    RecordScreenCaptures(*server_);
    server_->EndFrame(0);
    server_->WaitVideoThread();
  }

  // Commands this frame recorded into `node` on the window thread's environment.
  int32_t CommandsAt(const KtPassNode* node) {
    int32_t count = 0;
    for (const KtDrawCommand* c = server_->main_env()->commands().first; c != nullptr; c = c->next)
      count += c->node == node;
    return count;
  }

  ScopedEngineGlobals globals_{/*clear=*/true};
  KtGraphicsRenderService render_;
  RenderCommandQueue queue_;
  q7test::SteppedPacingClock clock_;
  LogicFramePacer pacer_{clock_};
  FrameDrawLists lists_;
  LogicFrameServices services_;
  std::unique_ptr<TestServer> server_;
};

TEST_F(GameServerTest, InitializeMakesTheGameServerWithItsPadServerAndFxaa) {
  TestServer* server = Start();
  EXPECT_EQ(GameServer::GetInstance(), server);
  EXPECT_EQ(KtGameServer::GetInstance(), server);
  ASSERT_NE(server->pad_server(), nullptr);
  EXPECT_EQ(static_cast<KtIPadServer*>(server->pad_server()), KtGetEngineServers().pad);
  ASSERT_NE(server->fxaa(), nullptr);
  EXPECT_EQ(server->fxaa()->IsEnabled(), 1);
  EXPECT_EQ(server->fxaa()->GetSetting(), 1);
  EXPECT_EQ(server->settings().GetTextLanguage(), 2);  // English: US
  EXPECT_EQ(server->GetBootState(), kBootStateCreated);
  EXPECT_EQ(server->frame_clock().clock_mode, 1);  // started with the window state
  EXPECT_EQ(server->GetPresentInterval(), 1);
}

TEST_F(GameServerTest, AFrameHoldsTheNamedPassNodesInTheirArrays) {
  TestServer* server = Start();
  BeginFrameAndCameras();
  KtEnv* env = server->main_env();
  ASSERT_NE(env, nullptr);
  const char* const words[] = {"INIT", "SDW0",    "SDW1",     "OPAQ",      "PROJ", "SEA",       "TRAN",  "TRAN2",
                               "ANHD", "ANHD2",   "BLOOM",    "CONS_OPAQ", "CONS", "CONS_TRAN", "TOUCH", "TOUCHCHA",
                               "3DPP", "OPAQCHA", "OPAQCHA2", "3DUI",      "DISP", "POST"};
  std::vector<std::string> scene;
  for (int camera = 0; camera < 3; ++camera)
    for (const char* word : words) scene.push_back("CAMERA" + std::to_string(camera) + "_" + word);
  EXPECT_EQ(ChildNames(env->GetPassNode(kKtPassRender)), scene);
  const std::vector<std::string> screen = {"DIVISION0", "DIVISION1", "DIVISION2", "DIVISION3",
                                           "FXAA",      "INTEGRATE", "DISPLAY",   "DEBUG"};
  EXPECT_EQ(ChildNames(env->GetPassNode(kKtPassDisplay)), screen);

  // Every array slot of views 0-2 holds this frame's node of its name.
  const GameViews& views = server->views();
  for (int32_t camera = 0; camera < 3; ++camera) {
    const PassNodeRecord* table = GetCameraPassTable(camera);
    for (int32_t i = 0; i < kViewPassCount; ++i) {
      const KtPassNode* node = views.GetViewPassNode(table[i].pass, camera);
      ASSERT_NE(node, nullptr) << table[i].name;
      EXPECT_STREQ(node->name, table[i].name);
      EXPECT_EQ(node->name_hash, KtStringHash(table[i].name)) << table[i].name;
      EXPECT_EQ(Child(env->GetPassNode(kKtPassRender), table[i].name), node);
    }
  }
  for (int32_t pass = 0; pass < kScreenPassCount; ++pass) {
    const KtPassNode* node = views.GetScreenPassNode(pass);
    EXPECT_EQ(node, Child(env->GetPassNode(kKtPassDisplay), screen[pass])) << screen[pass];
    if (node != nullptr) {
      EXPECT_EQ(node->name_hash, KtStringHash(screen[pass].c_str())) << screen[pass];
    }
  }
  FinishFrame();
}

TEST_F(GameServerTest, BootStateGatesThe3DViewsButNotThe2DLayers) {
  TestServer* server = Start();
  auto* phases = new PhaseTask(KtTaskServer::GetInstance());
  GameScreenManager* screen = GameScreenManager::Create(phases);
  ASSERT_NE(screen, nullptr);

  struct Case {
    int32_t boot_state;
    std::vector<std::string> phases;
  };
  // View 0's passes with the default draw switches (no touch filter, bloom or concentration view).
  const std::vector<std::string> drawn = {"1",   "2",   "3:0", "3:1",  "3:2",  "3:3",  "3:4", "3:5",
                                          "3:7", "3:8", "3:9", "3:10", "3:17", "3:18", "3",   "4"};
  const Case cases[] = {
      {kBootStateCreated, {"1", "2", "3", "4"}},
      {kBootStateResidentLoaded, {"1", "2", "3", "4"}},
      {kBootStateInitialised, drawn},
  };
  server->views().SetViewTarget(0, FakeViewTarget());  // view 0 exists
  for (const Case& c : cases) {
    SCOPED_TRACE(c.boot_state);
    server->SetBootState(c.boot_state);
    phases->log.clear();
    BeginFrameAndCameras();
    const KtPassNode* integrate = server->views().Get2DCamera();
    const KtPassNode* display = server->views().GetFront2DCamera();
    FinishFrame();
    EXPECT_EQ(phases->log, c.phases);
    // View 0's three 2D layers and the two screen layers, into their nodes, whatever the boot state.
    ASSERT_EQ(screen->layer_draw_count(), 5);
    const int32_t layers[] = {10, 20, 0, -1, -2};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(screen->layer_draw(i).layer, layers[i]);
    EXPECT_EQ(screen->layer_draw(3).node, integrate);
    EXPECT_EQ(screen->layer_draw(4).node, display);
  }
  EXPECT_EQ(screen->built_frames(), 3);
  phases->DestroyNow();
}

TEST_F(GameServerTest, DisplayedCapturesHideTheLayersTheyCover) {
  TestServer* server = Start();
  auto* phases = new PhaseTask(KtTaskServer::GetInstance());
  GameScreenManager* screen = GameScreenManager::Create(phases);
  server->views().SetViewTarget(0, FakeViewTarget());
  server->views().SetViewTarget(1, FakeViewTarget());

  struct Case {
    const char* name;
    DisplayedCaptures captures;
    std::vector<int32_t> layers;
  };
  DisplayedCaptures view0;
  view0.view_mode2[0] = true;
  DisplayedCaptures mode3;
  mode3.mode3 = true;
  DisplayedCaptures mode4;
  mode4.mode4 = true;
  const Case cases[] = {
      {"none", DisplayedCaptures{}, {10, 20, 0, 11, 21, 1, -1, -2}},
      {"view 0 mode 2", view0, {11, 21, 1, -1, -2}},
      {"mode 3", mode3, {-2}},
      {"mode 4", mode4, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server->SetDisplayedCaptures(c.captures);
    BeginFrameAndCameras();
    const KtPassNode* view1_opaq = server->views().GetViewOpaqNode(1);
    FinishFrame();
    std::vector<int32_t> layers;
    for (int32_t i = 0; i < screen->layer_draw_count(); ++i) {
      layers.push_back(screen->layer_draw(i).layer);
      if (screen->layer_draw(i).layer == 21) {
        EXPECT_EQ(screen->layer_draw(i).node, view1_opaq);
      }
    }
    EXPECT_EQ(layers, c.layers);
  }
  // The views' region state is cleared after them.
  EXPECT_EQ(server->views().GetCurrentHasRegion(), 0);
  EXPECT_EQ(server->views().GetCurrentStencilReference(), 0);
  phases->DestroyNow();
}

TEST(CaptureDecisionTest, ModesHideLayersAsTheyCoverThem) {
  for (int32_t view = 0; view < 3; ++view) {
    DisplayedCaptures own;
    own.view_mode2[view] = true;
    for (int32_t other = 0; other < 3; ++other) EXPECT_EQ(CaptureHidesViewLayers(own, other), other == view);
    EXPECT_FALSE(CaptureHidesIntegrateLayer(own));
    EXPECT_FALSE(CaptureHidesDisplayLayer(own));
  }
  DisplayedCaptures mode3;
  mode3.mode3 = true;
  EXPECT_TRUE(CaptureHidesViewLayers(mode3, 2));
  EXPECT_TRUE(CaptureHidesIntegrateLayer(mode3));
  EXPECT_FALSE(CaptureHidesDisplayLayer(mode3));
  DisplayedCaptures mode4;
  mode4.mode4 = true;
  EXPECT_TRUE(CaptureHidesViewLayers(mode4, 0));
  EXPECT_TRUE(CaptureHidesIntegrateLayer(mode4));
  EXPECT_TRUE(CaptureHidesDisplayLayer(mode4));
}

TEST_F(GameServerTest, PadSettingsFollowTheConfirmCancelSwap) {
  TestServer* server = Start();
  struct Case {
    int32_t swap;
    uint32_t decide, cancel;
  };
  for (const Case& c : {Case{1, 0x40, 0x20}, Case{0, 0x20, 0x40}}) {
    SCOPED_TRACE(c.swap);
    server->settings().SetConfirmCancelSwap(c.swap);
    server->ApplyPadSettings();
    EXPECT_EQ(server->pad_server()->decide_mask(), c.decide);
    EXPECT_EQ(server->pad_server()->cancel_mask(), c.cancel);
    EXPECT_EQ(server->pad().decide_mask(), c.decide);
    EXPECT_EQ(server->pad().cancel_mask(), c.cancel);
    EXPECT_EQ(server->pad().repeat_delay(), 30);
    EXPECT_EQ(server->pad().repeat_interval(), 4);
  }
  // Initialize applied the default swap (1).
  Start();
  EXPECT_EQ(server_->pad_server()->decide_mask(), 0x40u);
}

TEST_F(GameServerTest, WindowEventsThreeAndFourPauseTheLogicThread) {
  TestServer* server = Start();
  server->OnWindowEvent(3);
  EXPECT_TRUE(pacer_.paused());
  server->OnWindowEvent(1);
  server->OnWindowEvent(6);
  EXPECT_TRUE(pacer_.paused());
  server->OnWindowEvent(4);
  EXPECT_FALSE(pacer_.paused());
  // Delivered by the engine at the end of the frame.
  server->PostWindowEvent(kKtWindowEventSessionLocked);
  server->DispatchWindowEvents();
  EXPECT_TRUE(pacer_.paused());
}

TEST_F(GameServerTest, ActivationFollowsTheWindowAndReachesTheInputLayer) {
  TestServer* server = Start();
  PadInputManager* input = PadInputManager::Create();
  server->BeginFrame();  // the first frame ends the activation that start-up left pending
  server->EndFrame(0);
  ASSERT_EQ(server->IsActivationPending(), 0);
  struct Case {
    int32_t state, minimised, active;
  };
  const Case cases[] = {{platform::kActivateActive, 0, 1},
                        {platform::kActivateActive, 1, 0},  // minimised: not active though activated
                        {platform::kActivateClick, 0, 1},
                        {platform::kActivateInactive, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state * 10 + c.minimised);
    server->ExecuteWindowMessage({platform::WindowMessageType::kActivate, c.state, c.minimised});
    EXPECT_EQ(server->IsWindowActive(), c.active);
    EXPECT_EQ(input->IsKeyboardEnabled(), c.active == 1);
  }
}

TEST_F(GameServerTest, ActivationPendingUntilTheForegroundAgrees) {
  TestServer* server = Start(/*foreground=*/false);
  PadInputManager* input = PadInputManager::Create();
  // Active (1) but not in the foreground: pending, and the keyboard is off.
  EXPECT_EQ(server->IsActivationPending(), 1);
  server->BeginFrame();
  server->EndFrame(0);
  EXPECT_EQ(server->IsActivationPending(), 1);
  EXPECT_FALSE(input->IsKeyboardEnabled());
  server->window->foreground = true;
  server->BeginFrame();
  EXPECT_EQ(server->IsActivationPending(), 0);
  EXPECT_TRUE(input->IsKeyboardEnabled());
  server->EndFrame(0);

  // The window state is set up before the window exists, so even a window in
  // the foreground starts pending; its first frame ends that.
  Start(/*foreground=*/true);
  EXPECT_EQ(server_->IsActivationPending(), 1);
  server_->BeginFrame();
  EXPECT_EQ(server_->IsActivationPending(), 0);
  server_->EndFrame(0);
}

int32_t Twice(void* data) { return 2 * *static_cast<int32_t*>(data); }

class FixedSlots : public MessageWindowSlotSource {
 public:
  int32_t GetMessageWindowSlot(int32_t view) override { return view == 1 ? 5 : -1; }
};

TEST_F(GameServerTest, WaitNextFrameAndTheWindowFrameRotateTheDrawLists) {
  TestServer* server = Start();
  FixedSlots slots;
  server->SetMessageWindowSlotSource(&slots);
  PadInputManager* input = PadInputManager::Create();
  int32_t value = 21;

  EXPECT_EQ(lists_.AddFrameDrawCall(&Twice, &value), 0);
  pacer_.WaitNextFrame(queue_, services_);
  EXPECT_EQ(lists_.role(FrameDrawLists::kPublished), 0);
  RunWindowFrame(*server);
  server->WaitVideoThread();
  EXPECT_EQ(lists_.role(FrameDrawLists::kExecuted), 0);
  EXPECT_EQ(lists_.entry(0, 0).result, 42);
  // The message-window record ran at the frame start: view 1's shape slot, one logic frame.
  EXPECT_EQ(server->views().GetViewShapeSlot(1), 5);
  EXPECT_EQ(server->views().GetViewShapeSlot(0), -1);
  EXPECT_EQ(queue_.logic_frames_this_window_frame(), 1);
  EXPECT_EQ(input->window_frame_flag(), 0);

  pacer_.WaitNextFrame(queue_, services_);
  EXPECT_EQ(input->window_frame_flag(), 1);  // a window frame began since the last logic frame
  EXPECT_EQ(lists_.role(FrameDrawLists::kReadable), 0);
  int32_t result = 0;
  EXPECT_EQ(lists_.RegisterFrameDrawCall(&result, &Twice, &value), 1);
  EXPECT_EQ(result, 42);
  // The next WaitNextFrame forgets the readable list.
  pacer_.WaitNextFrame(queue_, services_);
  EXPECT_EQ(lists_.role(FrameDrawLists::kReadable), -1);
  EXPECT_EQ(input->window_frame_flag(), 0);
}

TEST_F(GameServerTest, BootStateChangesAreKeptAndLogged) {
  TestServer* server = Start();
  const std::string log = q7test::CaptureLog(KtLogLevel::kInfo, [&] {
    for (int32_t state : {1, 2, 2, 3}) {
      server->SetBootState(state);
      EXPECT_EQ(server->GetBootState(), state);
    }
  });
  EXPECT_EQ(log, "q7: info: boot state 0 -> 1\nq7: info: boot state 1 -> 2\nq7: info: boot state 2 -> 3\n");
}

TEST_F(GameServerTest, AWindowOffEveryMonitorComesBackAfterTheNextLogicFrame) {
  TestServer* server = Start();
  server->window->SetClientSize(800, 600);
  server->window->SetPosition(-5000, 200);
  const platform::Rect rect = server->GetWindowRect();
  pacer_.WaitNextFrame(queue_, services_);
  // The check runs on the window thread, at its next frame start; the move
  // follows at the engine's next window update (after the present).
  RunWindowFrame(*server);
  server->WaitVideoThread();
  const platform::Rect moved = server->GetWindowRect();
  EXPECT_EQ(moved.left, (1920 - rect.Width()) / 2);
  EXPECT_EQ(moved.top, (1080 - rect.Height()) / 2);
  EXPECT_EQ(moved.Width(), rect.Width());

  // One pixel on the screen: left alone.
  server->window->SetPosition(-rect.Width() + 1, 200);
  server->KeepWindowOnScreen();
  EXPECT_EQ(server->pending_requests() & kKtRequestWindowPosition, 0u);
  // Full screen: left alone.
  server->window->SetPosition(-5000, 200);
  server->window->SetStyle(platform::WindowStyle::kPopup);
  server->KeepWindowOnScreen();
  EXPECT_EQ(server->pending_requests() & kKtRequestWindowPosition, 0u);
}

struct LogicLoop {
  LogicFramePacer* pacer;
  RenderCommandQueue* queue;
  LogicFrameServices* services;
  std::atomic<int32_t> frames{0};
};

int32_t RunLogicLoop(KtThread* thread, void* data) {
  auto* loop = static_cast<LogicLoop*>(data);
  while (!thread->stop_requested()) {
    loop->pacer->WaitNextFrame(*loop->queue, *loop->services);
    loop->frames.fetch_add(1);
  }
  return 0;
}

TEST_F(GameServerTest, TheServerStopsAPausedLogicThreadWhenItGoes) {
  TestServer* server = Start();
  LogicLoop loop{&pacer_, &queue_, &services_};
  server->OnWindowEvent(3);  // the session is locked: the logic thread holds in WaitNextFrame
  auto thread = std::make_unique<KtThread>("MainThread", &RunLogicLoop, &loop, 0, nullptr);
  KtThread* raw = thread.get();
  server->SetMainThread(std::move(thread));
  EXPECT_EQ(server->GetMainThread(), raw);
  raw->Start(0x200000, kKtThreadPriorityNormal);
  // Once the frame is published the thread is in the pause wait.
  while (queue_.published_count() == 0) std::this_thread::yield();
  server_.reset();  // returns only once the thread has ended
  EXPECT_EQ(loop.frames.load(), 1);
  EXPECT_TRUE(queue_.IsShuttingDown());
}

TEST_F(GameServerTest, HalfRatePresentIsPostedAndRestored) {
  TestServer* server = Start();
  EXPECT_TRUE(server->SetHalfRatePresent());
  EXPECT_EQ(server->GetPresentInterval(), 1);  // not before the window frame runs it
  pacer_.WaitNextFrame(queue_, services_);
  server->BeginFrame();
  EXPECT_EQ(server->GetPresentInterval(), 2);
  server->EndFrame(0);
  EXPECT_TRUE(server->RestorePresentInterval());
  pacer_.WaitNextFrame(queue_, services_);
  server->BeginFrame();
  EXPECT_EQ(server->GetPresentInterval(), 1);
  server->EndFrame(0);
}

}  // namespace
