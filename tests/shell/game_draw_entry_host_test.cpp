// The frame's 3D views through the draw entries, headless on the null GPU:
// which views run their passes (a view needs its target and no displayed
// capture over it, and the boot must be done), what a pass records reaching
// the device, the screen manager's 3D draws and the matrices kept per view.
#include "shell/game_draw_entry_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "graphics/env.h"
#include "flash/game_screen_manager.h"
#include "graphics/graphic_server.h"
#include "graphics/offscreen_manager.h"
#include "graphics/render_service.h"
#include "kernel/camera.h"
#include "kernel/engine_services.h"
#include "kernel/task.h"
#include "kernel/task_server.h"
#include "model_components/game_render_manager.h"
#include "platform/gpu/gpu_context.h"
#include "postprocess/postprocess_server.h"
#include "shell/frame_draw_lists.h"
#include "shell/game_server.h"
#include "shell/render_command_queue.h"
#include "shell/view_matrix_sets.h"
#include "shell/window_frame.h"
#include "support/headless_game_server.h"
#include "support/scoped_engine_globals.h"

namespace {

// A game object drawing in every pass: it notes the view, the pass and the
// node, and in pass 1 records a clear of the current colour target in a colour
// of its own. In phase 1 it aims view 0 with its camera, as the camera task does.
class PassTask : public KtTask {
 public:
  explicit PassTask(KtTaskServer* server) : KtTask(server, "PassTask") {
    camera.SetEye(1.0f, 2.0f, -30.0f);
    camera.SetTarget(0.0f, 1.0f, 0.0f);
  }
  void PrePhase1() override { GameServer::GetInstance()->views().SetViewCamera(0, 45.0f, 1.0f, 100.0f, &camera); }
  void PrePhase3(int32_t pass) override {
    GameServer* server = GameServer::GetInstance();
    KtEnv* env = server->main_env();
    const KtPassNode* node = env->state()->pass_node;
    passes.push_back({server->views().GetCurrentView(), server->views().GetViewsDrawnBefore(), pass,
                      node != nullptr ? node->name : "none"});
    if (pass == 11) {
      // A pickable model: a clear in its colour, in a child node of "Offscreen".
      env->PushState();
      KtPassNode* child = env->CreateNode(env->state()->pass_node, "DrawOffscreen", 0, node->sort_mode);
      env->SetPassNode(child);
      env->SetClearColor(1.0f, 0.0f, 1.0f, 1.0f);
      env->SetDrawCallback(&KtEngineClearColorCallback);
      env->AddDrawCommand(child, 0.0f, 0);
      env->PopState();
    }
    // Pass 1 clears in green; pass 17 (3DUI, an output pass) in blue when asked.
    if (pass != 1 && !(pass == 17 && clear_3dui)) return;
    env->PushState();
    env->SetClearColor(0.0f, pass == 1 ? 1.0f : 0.0f, pass == 1 ? 0.0f : 1.0f, 1.0f);
    env->SetDrawCallback(&KtEngineClearColorCallback);
    env->AddDrawCommand(nullptr, 0.0f, 0);
    env->PopState();
  }
  using KtTask::PrePhase1;
  using KtTask::PrePhase3;

  struct Pass {
    int32_t view, drawn_before, pass;
    std::string node;
  };
  std::vector<Pass> passes;
  KtCameraLookAt camera;
  bool clear_3dui = false;
};

// One 2D screen element on layer 0 (view 0's DISP layer) that records a
// clear in red of the colour target it is drawn with.
class DispLayerElement final : public GameScreenMapSprites {
 public:
  bool GetScreenItem(int32_t slot, GameScreenItem* item) override {
    if (slot != 0) return false;
    item->layer = 0;
    item->priority = 0;
    return true;
  }
  void Update() override {}
  void Draw(int32_t, KtPassNode* node, float sort_key) override {
    KtEnv* env = GameServer::GetInstance()->main_env();
    env->PushState();
    env->SetClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    env->SetDrawCallback(&KtEngineClearColorCallback);
    env->AddDrawCommand(node, sort_key, 0);
    env->PopState();
  }
};

class GameDrawEntryHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = q7test::UseRealFrameServers(&render_, platform::GpuBackendKind::kNull);
    queue_.SetWindowThreadId(0xFFFFFFF0u);
    server_ = std::make_unique<q7test::HeadlessGameServer>(queue_, pacer_, lists_);
    KtGameServerParameters parameters;
    parameters.frame_memory_size = 0x80000;
    parameters.size_index = 0;
    parameters.custom_width = 64;
    parameters.custom_height = 64;
    ASSERT_TRUE(server_->Initialize(parameters, "english"));
    ASSERT_NE(KtGraphicServer::GetInstance(), nullptr);
    task_ = new PassTask(KtTaskServer::GetInstance());
    screen_ = GameScreenManager::Create(task_);
    ResetViewMatrices();
  }
  void TearDown() override {
    task_->DestroyNow();
    server_.reset();
    KtGraphicsSetBackend(backend_);
  }

  // One window frame; the clears in the pass task's colour that the video
  // thread's playback of it recorded on the device's deferred context (the
  // immediate context runs them at the start of the next frame).
  int32_t Frame() {
    task_->passes.clear();
    platform::GpuDevice* device = KtGraphicServer::GetInstance()->GetDevice();
    device->ClearCallRecord();
    RunWindowFrame(*server_);
    server_->WaitVideoThread();
    const std::vector<std::string> record = device->GetCallRecord();
    return static_cast<int32_t>(std::count_if(record.begin(), record.end(), [](const std::string& line) {
      return line == "deferred.ClearRenderTargetView render color 0 1 0 1";
    }));
  }
  // "view:drawn-before" at each view's pass 0, and the passes of view 0.
  std::vector<std::string> ViewsDrawn() const {
    std::vector<std::string> views;
    for (const PassTask::Pass& p : task_->passes)
      if (p.pass == 0) views.push_back(std::to_string(p.view) + ":" + std::to_string(p.drawn_before));
    return views;
  }

  ScopedEngineGlobals globals_{/*clear=*/true};
  KtGraphicsRenderService render_;
  RenderCommandQueue queue_;
  q7test::SteppedPacingClock clock_;
  LogicFramePacer pacer_{clock_};
  FrameDrawLists lists_;
  std::unique_ptr<q7test::HeadlessGameServer> server_;
  PassTask* task_ = nullptr;
  GameScreenManager* screen_ = nullptr;
  platform::GpuBackendKind backend_{};
};

TEST_F(GameDrawEntryHostTest, DrawnViewsRunTheirPassesAndOthersRunNone) {
  KtRenderTarget* target = KtGraphicServer::GetInstance()->GetRenderColorTarget();
  ASSERT_NE(target, nullptr);
  struct Case {
    const char* name;
    int32_t boot_state;
    bool targets[3];  // which views exist
    DisplayedCaptures captures;
    std::vector<std::string> views;  // "view:views drawn before it"
  };
  DisplayedCaptures view1_mode1;
  view1_mode1.view_mode1[1] = true;
  DisplayedCaptures view0_mode2;
  view0_mode2.view_mode2[0] = true;
  DisplayedCaptures mode3;
  mode3.mode3 = true;
  const Case cases[] = {
      {"before the boot is done", kBootStateResidentLoaded, {true, true, true}, {}, {}},
      {"no view exists", kBootStateInitialised, {false, false, false}, {}, {}},
      {"view 1 has no target", kBootStateInitialised, {true, false, true}, {}, {"0:0", "2:1"}},
      {"view 1 under its capture of mode 1", kBootStateInitialised, {true, true, true}, view1_mode1, {"0:0", "2:1"}},
      {"view 0 under its capture of mode 2", kBootStateInitialised, {true, true, false}, view0_mode2, {"1:0"}},
      {"a capture of mode 3 covers all", kBootStateInitialised, {true, true, true}, mode3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_->SetBootState(c.boot_state);
    for (int32_t view = 0; view < 3; ++view) server_->views().SetViewTarget(view, c.targets[view] ? target : nullptr);
    server_->SetDisplayedCaptures(c.captures);
    const int32_t clears = Frame();
    EXPECT_EQ(ViewsDrawn(), c.views);
    // Each drawn view's pass 1 recorded one clear, and it reached the device.
    EXPECT_EQ(clears, static_cast<int32_t>(c.views.size()));
    for (const PassTask::Pass& p : task_->passes) {
      if (p.pass == 1) {
        EXPECT_EQ(p.node, "CAMERA" + std::to_string(p.view) + "_OPAQ");
      }
    }
  }
}

TEST_F(GameDrawEntryHostTest, AViewRunsEveryPassInOrderAndKeepsItsMatrices) {
  server_->SetBootState(kBootStateInitialised);
  server_->views().SetViewTarget(0, KtGraphicServer::GetInstance()->GetRenderColorTarget());
  Frame();
  std::vector<std::string> passes;
  for (const PassTask::Pass& p : task_->passes) passes.push_back(std::to_string(p.pass) + " " + p.node);
  // Nothing is active beyond the default switches: no touch filter, bloom or
  // concentration view, no offscreen manager here, and no shadow server yet.
  EXPECT_EQ(passes,
            (std::vector<std::string>{"0 CAMERA0_SDW0", "1 CAMERA0_OPAQ", "2 CAMERA0_OPAQ", "3 CAMERA0_SEA",
                                      "4 CAMERA0_TRAN", "5 CAMERA0_TRAN2", "7 CAMERA0_ANHD", "8 CAMERA0_ANHD2",
                                      "9 CAMERA0_OPAQCHA", "10 CAMERA0_OPAQCHA2", "17 CAMERA0_3DUI", "18 none"}));
  // The screen elements' 3D draws: layer 20 into OPAQ in pass 2, layer 0 into 3DUI in pass 17.
  ASSERT_EQ(screen_->draw3d_count(), 2);
  EXPECT_EQ(screen_->draw3d(0).layer, 20);
  EXPECT_STREQ(screen_->draw3d(0).node->name, "CAMERA0_OPAQ");
  EXPECT_EQ(screen_->draw3d(1).layer, 0);
  EXPECT_STREQ(screen_->draw3d(1).node->name, "CAMERA0_3DUI");

  // The view drew with the camera the pass task gave it, and its matrices were kept.
  KtMatrix kept{};
  ASSERT_TRUE(GetViewMatrix(0, &kept));
  const KtMatrix& camera = task_->camera.GetViewMatrix();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(kept.m[r][c], camera.m[r][c]) << r << c;
  // The fixed projection has the view's clips: w = z, and z maps near to 0.
  KtVector out{};
  ProjectViewSpaceToVirtualScreen(&out, KtVector{0.0f, 0.0f, 1.0f, 1.0f}, 0);
  EXPECT_FLOAT_EQ(out.x, 960.0f);
  EXPECT_FLOAT_EQ(out.z, 1.0f);
}

// What is laid out over a view in task phase 2 (the lens flares) projects
// with the camera the view then draws with that frame, not the one the last
// drawn frame kept: with a moving camera the two part.
class FrameProjectionProbe : public KtTask {
 public:
  explicit FrameProjectionProbe(KtTaskServer* server) : KtTask(server, "FrameProjectionProbe") {}
  void PrePhase2() override {
    computed = ComputeFrameViewProjection(*GameServer::GetInstance(), 0, &view_projection);
    ProjectToVirtualScreen(&kept_point, kLight, 0);
  }
  static constexpr KtVector kLight{4.0f, 3.0f, 10.0f, 1.0f};
  bool computed = false;
  KtMatrix view_projection{};
  KtVector kept_point{};
};

TEST_F(GameDrawEntryHostTest, PhaseTwoProjectsWithTheCameraTheFrameDrawsWith) {
  server_->SetBootState(kBootStateInitialised);
  server_->views().SetViewTarget(0, KtGraphicServer::GetInstance()->GetRenderColorTarget());
  auto* probe = new FrameProjectionProbe(KtTaskServer::GetInstance());
  const auto light_with = [](const KtMatrix& matrix) {
    KtVector out{};
    ProjectWithMatrix(&out, FrameProjectionProbe::kLight, matrix);
    return out;
  };
  Frame();
  const KtVector first = light_with(GetViewMatrixSets().view_projection[0]);
  // The camera pans between the frames, as while the window skips frames under load.
  task_->camera.SetEye(12.0f, 2.0f, -30.0f);
  Frame();
  ASSERT_TRUE(probe->computed);
  const KtMatrix drawn = GetViewMatrixSets().view_projection[0];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(probe->view_projection.m[r][c], drawn.m[r][c]) << r << c;
  const KtVector now = light_with(probe->view_projection);
  const KtVector drawn_light = light_with(drawn);
  EXPECT_FLOAT_EQ(now.x, drawn_light.x);
  EXPECT_FLOAT_EQ(now.y, drawn_light.y);
  // The kept matrices still had the first frame's camera in phase 2.
  EXPECT_FLOAT_EQ(probe->kept_point.x, first.x);
  EXPECT_GT(std::abs(now.x - first.x), 5.0f);
  probe->DestroyNow();
}

TEST_F(GameDrawEntryHostTest, TheOffscreenManagerPicksWhatPassElevenDrew) {
  server_->SetBootState(kBootStateInitialised);
  server_->views().SetViewTarget(0, KtGraphicServer::GetInstance()->GetRenderColorTarget());
  OffscreenManager* offscreen = GameRenderManager::Create()->GetOffscreenManager();
  ASSERT_NE(offscreen, nullptr);
  ASSERT_TRUE(offscreen->IsUsable());
  offscreen->SetActive(1);
  offscreen->RequestPick(960.0f, 540.0f);
  // Three frames of warm-up after the posted activation, then the copy of the
  // pass the frame before drew; the exploration code asks for an update each frame.
  float color[4] = {};
  int32_t frames = 0;
  for (; frames < 10 && color[3] == 0.0f; ++frames) {
    offscreen->RequestUpdate(1);
    Frame();
    offscreen->GetPickResult(color, nullptr);
  }
  EXPECT_EQ(frames, 4);
  EXPECT_EQ(color[0], 1.0f);
  EXPECT_EQ(color[1], 0.0f);
  EXPECT_EQ(color[2], 1.0f);
  EXPECT_EQ(color[3], 1.0f);
  bool offscreen_pass = false;
  for (const PassTask::Pass& p : task_->passes) offscreen_pass |= p.pass == 11 && p.node == "Offscreen" && p.view == 0;
  EXPECT_TRUE(offscreen_pass);
  GameRenderManager::Destroy();
}

TEST_F(GameDrawEntryHostTest, WithoutViewTargetsTheDispLayerAndOutputPassesDrawIntoTheFrameTarget) {
  // The frame's end copies the frame target onto the back buffer over
  // whatever was drawn there, so a view's DISP layer and its 3D output passes
  // must draw into the frame target to be seen.
  DispLayerElement element;
  GameScreenManager::SetMapSprites(&element);
  task_->clear_3dui = true;
  server_->SetBootState(kBootStateInitialised);
  KtGraphicServer* graphic = KtGraphicServer::GetInstance();
  ASSERT_EQ(graphic->GetFrameTarget(), graphic->GetRenderColorTarget());
  server_->views().SetViewTarget(0, graphic->GetRenderColorTarget());  // view 0 exists; view targets are off
  ASSERT_EQ(server_->views().IsViewTargetsOn(), 0);
  Frame();
  GameScreenManager::SetMapSprites(nullptr);
  const std::vector<std::string> record = graphic->GetDevice()->GetCallRecord();
  // The blue clear of pass 17, then the red one of the DISP layer.
  std::vector<std::string> clears;
  for (const std::string& line : record) {
    const bool blue_or_red = line.find(" 0 0 1 1") != std::string::npos || line.find(" 1 0 0 1") != std::string::npos;
    if (line.rfind("deferred.ClearRenderTargetView", 0) == 0 && blue_or_red) clears.push_back(line);
  }
  EXPECT_EQ(clears, (std::vector<std::string>{"deferred.ClearRenderTargetView render color 0 0 1 1",
                                              "deferred.ClearRenderTargetView render color 1 0 0 1"}));
}

}  // namespace
