// A game camera handed to its view drives it after every frame's reset of
// the views, for as long as any holder holds it: a stage and the closing
// comic both hold camera 0, and one letting go leaves the other's hand.
#include "world/characters/view_camera_handover.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "kernel/random.h"
#include "kernel/thread.h"
#include "shell/frame_draw_lists.h"
#include "shell/game_server.h"
#include "shell/logic_frame_pacer.h"
#include "shell/render_command_queue.h"
#include "support/headless_game_server.h"
#include "world/characters/camera_manager.h"
#include "world/characters/camera_task.h"

namespace {

// A game server whose posts run at once (the test thread is its window
// thread), with the game cameras made.
class ViewCameraHandoverTest : public testing::Test {
 protected:
  void SetUp() override {
    queue.SetWindowThreadId(KtGetCurrentThreadId());
    ASSERT_EQ(GameServer::GetInstance(), &server);
    cameras = CameraManager::Create();
    ASSERT_NE(cameras, nullptr);
    root = new KtTask(static_cast<KtTask*>(nullptr), "TaskRoot");
    CreateCameraTasks(*root);
    ASSERT_NE(CameraTask::Get(0), nullptr);
  }
  void TearDown() override {
    root->DestroyNow();
    CameraManager::Destroy();
  }
  // The logic side's hand-over, then camera 0's task's phase 1 (the posts
  // run at once: this thread is the window thread).
  void HandOver() { HandOverCameraRecords(*cameras, queue); }
  void ApplyCamera0() { CameraTask::Get(0)->PrePhase1(); }

  RenderCommandQueue queue;
  q7test::SteppedPacingClock clock;
  LogicFramePacer pacer{clock};
  FrameDrawLists lists;
  GameServer server{queue, pacer, lists};
  CameraManager* cameras = nullptr;
  KtTask* root = nullptr;
};

TEST_F(ViewCameraHandoverTest, ACameraDrivesItsViewWhileAnyHolderHoldsIt) {
  HandOver();
  ApplyCamera0();
  KtCamera* camera = GetGameCameraViewCopy(0);
  ASSERT_NE(camera, nullptr);
  // One window frame: the views back to the default, then camera 0's task.
  auto frame_camera = [&]() {
    server.views().ResetViewProjections();
    ApplyCamera0();
    return server.views().GetViewCamera(0, nullptr);
  };

  EXPECT_EQ(frame_camera(), nullptr);  // nobody holds it
  HandGameCameraToView(0);  // the stage
  HandGameCameraToView(0);  // the comic
  EXPECT_EQ(frame_camera(), camera);
  EXPECT_EQ(frame_camera(), camera) << "lost after a second frame's reset";
  TakeGameCameraFromView(0);  // the comic ends on the stage
  EXPECT_EQ(frame_camera(), camera);
  TakeGameCameraFromView(0);  // the stage goes
  EXPECT_EQ(frame_camera(), nullptr);
  // A take nobody's hand matches is no debt for the next hand.
  TakeGameCameraFromView(0);
  HandGameCameraToView(0);
  EXPECT_EQ(frame_camera(), camera);
  TakeGameCameraFromView(0);
  EXPECT_EQ(frame_camera(), nullptr);
}

// The cut-in screen binds each panel's view to its position's camera: the
// bound view is driven whatever view the camera is told to leave for, and the
// release gives the camera back to its own view index (still held by the
// stage's hand).
TEST_F(ViewCameraHandoverTest, ABoundCameraDrivesItsBoundViewUntilReleased) {
  GameCamera* game_camera = cameras->GetCamera(0);
  HandOver();
  ApplyCamera0();
  KtCamera* camera = GetGameCameraViewCopy(0);
  ASSERT_NE(camera, nullptr);
  auto drives = [&](int32_t view) {
    server.views().ResetViewProjections();
    ApplyCamera0();
    return server.views().GetViewCamera(view, nullptr) == camera;
  };
  HandGameCameraToView(0);  // the stage
  BindGameCameraToView(0, 0);
  game_camera->SetViewIndex(-1);  // camera 0 leaves view 0 for the screen's frames
  EXPECT_TRUE(drives(0));
  ReleaseGameCameraBinding(0);
  EXPECT_FALSE(drives(0)) << "the binding outlived its release";
  game_camera->SetViewIndex(0);
  EXPECT_TRUE(drives(0)) << "the stage's hand went with the binding";
  TakeGameCameraFromView(0);
  EXPECT_FALSE(drives(0));
  BindGameCameraToView(0, 3);  // no panel's view: no binding
  EXPECT_FALSE(drives(0));
}

// The cut-in's close moves a camera to another view on the logic thread
// while the window thread's camera step reads which view it drives: under the
// thread sanitizer a plain field here is a reported race.
TEST_F(ViewCameraHandoverTest, TheViewIndexMovesOnOneThreadWhileTheOtherAppliesIt) {
  GameCamera* game_camera = cameras->GetCamera(0);
  HandOver();
  HandGameCameraToView(0);
  std::atomic<bool> done{false};
  std::thread logic([&] {
    for (int32_t i = 0; i < 2000; ++i) game_camera->SetViewIndex(i % 4 == 3 ? -1 : i % 4);
    done.store(true);
  });
  while (!done.load()) {
    server.views().ResetViewProjections();
    ApplyCamera0();
  }
  logic.join();
  game_camera->SetViewIndex(1);
  server.views().ResetViewProjections();
  ApplyCamera0();
  EXPECT_EQ(server.views().GetViewCamera(1, nullptr), GetGameCameraViewCopy(0));
  TakeGameCameraFromView(0);
}

// Exploration aims camera 0 on the logic thread while the window thread draws
// with it: the views draw with the window's copy, which changes only when the
// logic thread hands the camera over (a shared look-at is a reported race).
TEST_F(ViewCameraHandoverTest, TheViewsDrawWithTheLookAtAsLastHandedOver) {
  GameCamera* game_camera = cameras->GetCamera(0);
  game_camera->GetLookAt()->SetEye(1.0f, 2.0f, 3.0f);
  game_camera->GetLookAt()->SetTarget(1.0f, 2.0f, 4.0f);
  game_camera->TweenFov(45.0f, 0, 0);
  // The logic thread below only aims the camera, and hands nothing over.
  HandGameCameraToView(0);
  HandOver();
  std::atomic<bool> done{false};
  std::thread logic([&] {
    for (int32_t i = 0; i < 2000; ++i) {
      game_camera->GetLookAt()->SetEye(static_cast<float>(i), 2.0f, 3.0f);
      game_camera->TweenFov(30.0f + static_cast<float>(i % 30), 0, 0);
    }
    done.store(true);
  });
  while (!done.load()) {
    server.views().ResetViewProjections();
    ApplyCamera0();
    KtCamera* camera = server.views().GetViewCamera(0, nullptr);
    ASSERT_NE(camera, nullptr);
    camera->Refresh();
    EXPECT_EQ(camera->GetPosition().x, 1.0f) << "moved before it was handed over";
    EXPECT_EQ(server.views().GetViewFieldOfView(0), 45.0f);
  }
  logic.join();
  HandOver();
  server.views().ResetViewProjections();
  ApplyCamera0();
  KtCamera* camera = server.views().GetViewCamera(0, nullptr);
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->GetPosition().x, 1999.0f);
  EXPECT_EQ(server.views().GetViewFieldOfView(0), 49.0f);  // 30 + 1999 % 30
  TakeGameCameraFromView(0);
}

// A shaking camera's view jolts by this frame's offset, eye and target alike.
TEST_F(ViewCameraHandoverTest, TheViewsDrawWithTheShakenLookAt) {
  GameCamera* game_camera = cameras->GetCamera(0);
  game_camera->GetLookAt()->SetEye(1.0f, 2.0f, 3.0f);
  game_camera->GetLookAt()->SetTarget(1.0f, 2.0f, 13.0f);
  SeedRandom(7);
  game_camera->StartShake(0.5f, -1);
  cameras->Update();
  const float* shake = game_camera->GetShakeOffset();
  ASSERT_NE(shake[0], 0.0f);
  HandOver();
  ApplyCamera0();
  KtCamera* camera = GetGameCameraViewCopy(0);
  ASSERT_NE(camera, nullptr);
  camera->Refresh();
  EXPECT_FLOAT_EQ(camera->GetPosition().x, 1.0f + shake[0]);
  EXPECT_FLOAT_EQ(camera->GetPosition().z, 3.0f + shake[2]);
  EXPECT_FLOAT_EQ(GetGameCameraViewYaw(0), 0.0f) << "turned by the shake";
  game_camera->StopShake(0);
  cameras->Update();
  HandOver();
  ApplyCamera0();
  camera->Refresh();
  EXPECT_EQ(camera->GetPosition().x, 1.0f);
}

}  // namespace
