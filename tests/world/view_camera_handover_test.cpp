// A game camera handed to its view drives it after every frame's reset of
// the views, for as long as any holder holds it: a stage and the closing
// comic both hold camera 0, and one letting go leaves the other's hand.
#include "world/view_camera_handover.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "kernel/thread.h"
#include "shell/frame_draw_lists.h"
#include "shell/game_server.h"
#include "shell/logic_frame_pacer.h"
#include "shell/render_command_queue.h"
#include "support/headless_game_server.h"
#include "world/camera_manager.h"

namespace {

TEST(ViewCameraHandoverTest, ACameraDrivesItsViewWhileAnyHolderHoldsIt) {
  RenderCommandQueue queue;
  queue.SetWindowThreadId(KtGetCurrentThreadId());  // the test thread is the window thread: posts run at once
  q7test::SteppedPacingClock clock;
  LogicFramePacer pacer{clock};
  FrameDrawLists lists;
  GameServer server(queue, pacer, lists);
  ASSERT_EQ(GameServer::GetInstance(), &server);
  CameraManager* cameras = CameraManager::Create();
  ASSERT_NE(cameras, nullptr);
  KtCamera* camera = cameras->GetCamera(0)->GetLookAt();
  // One window frame: the views back to the default, then camera 0's task.
  auto frame_camera = [&]() {
    server.views().ResetViewProjections();
    ApplyGameCameraView(0);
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
  CameraManager::Destroy();
}

// The cut-in's close moves a camera to another view on the logic thread
// while the window thread's camera step reads which view it drives: under the
// thread sanitizer a plain field here is a reported race.
TEST(ViewCameraHandoverTest, TheViewIndexMovesOnOneThreadWhileTheOtherAppliesIt) {
  RenderCommandQueue queue;
  queue.SetWindowThreadId(KtGetCurrentThreadId());
  q7test::SteppedPacingClock clock;
  LogicFramePacer pacer{clock};
  FrameDrawLists lists;
  GameServer server(queue, pacer, lists);
  CameraManager* cameras = CameraManager::Create();
  ASSERT_NE(cameras, nullptr);
  GameCamera* game_camera = cameras->GetCamera(0);
  HandGameCameraToView(0);
  std::atomic<bool> done{false};
  std::thread logic([&] {
    for (int32_t i = 0; i < 2000; ++i) game_camera->SetViewIndex(i % 4 == 3 ? -1 : i % 4);
    done.store(true);
  });
  while (!done.load()) {
    server.views().ResetViewProjections();
    ApplyGameCameraView(0);
  }
  logic.join();
  game_camera->SetViewIndex(1);
  server.views().ResetViewProjections();
  ApplyGameCameraView(0);
  EXPECT_EQ(server.views().GetViewCamera(1, nullptr), game_camera->GetLookAt());
  TakeGameCameraFromView(0);
  CameraManager::Destroy();
}

}  // namespace
