// The world managers' spine: the two frame steps act only once the game is
// initialised; the fades, the input and the pads go on through a pause while
// the world's simulations (the courtroom and the cameras among them) stand
// still; the courtroom steps after the fades and before the cameras; and a
// change of the pause pauses the screen's ten world layers once.
#include "world/managers/world_managers.h"

#include <gtest/gtest.h>

#include <vector>

#include "flash/game_screen_manager.h"
#include "kernel/task.h"
#include "kernel/window_command_poster.h"
#include "media/pad_input_manager.h"
#include "postprocess/fade_screen_manager.h"
#include "support/holding_poster.h"
#include "world/characters/camera_manager.h"

namespace {

// Records its calls, and at each logic step what the fade and camera 0 show.
class RecordingTrialHook final : public WorldTrialHook {
 public:
  void Create() override { ++creates; }
  void Update() override {
    ++updates;
    fade_at_update.push_back(FadeScreenManager::GetInstance()->level());
    const GameCamera* camera = CameraManager::GetInstance()->GetCamera(0);
    fov_frames_at_update.push_back(camera->GetTweenFramesLeft(GameCamera::kFov));
  }
  void Prepare() override { ++prepares; }
  void Destroy() override { ++destroys; }

  int32_t creates = 0, updates = 0, prepares = 0, destroys = 0;
  std::vector<float> fade_at_update;
  std::vector<uint32_t> fov_frames_at_update;
};

class WorldManagersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DestroyWorldManagers();  // whatever an earlier case left made
    SetWorldTrialHook(&hook_);
    CreateInputAndCameraManagers();
    ASSERT_NE(PadInputManager::GetInstance(), nullptr);
    ASSERT_NE(CameraManager::GetInstance(), nullptr);
    CreateWorldManagers();
    FadeScreenManager::GetInstance()->Reset();
    camera_ = CameraManager::GetInstance()->GetCamera(0);
    ASSERT_NE(camera_, nullptr);
  }
  void TearDown() override {
    KtSetWindowCommandPoster(nullptr);
    DestroyWorldManagers();
    SetWorldTrialHook(nullptr);
    FadeScreenManager::GetInstance()->Reset();
    CameraManager::Destroy();
  }
  static void LogicFrames(int32_t n, int32_t boot_state = kWorldBootStateInitialised) {
    for (int32_t i = 0; i < n; ++i) UpdateWorldManagers(boot_state);
  }

  RecordingTrialHook hook_;
  GameCamera* camera_ = nullptr;
};

TEST_F(WorldManagersTest, BeforeTheGameIsInitialisedNeitherStepTouchesAManager) {
  EXPECT_EQ(hook_.creates, 1);
  FadeScreenManager* fade = FadeScreenManager::GetInstance();
  fade->Start(FadeScreenManager::kOut, FadeScreenManager::kBlack, 6.0f);  // ten frames
  camera_->TweenFov(90.0f, 10, GameCamera::kLinear);
  for (int32_t boot_state : {0, 1, 2}) {
    SCOPED_TRACE(boot_state);
    LogicFrames(3, boot_state);
    PrepareWorldManagers(boot_state);
    EXPECT_EQ(fade->level(), 0.0f);
    EXPECT_EQ(camera_->GetTweenFramesLeft(GameCamera::kFov), 10u);
    EXPECT_EQ(hook_.updates, 0);
    EXPECT_EQ(hook_.prepares, 0);
  }
  LogicFrames(1);
  PrepareWorldManagers(kWorldBootStateInitialised);
  EXPECT_GT(fade->level(), 0.0f);
  EXPECT_EQ(camera_->GetTweenFramesLeft(GameCamera::kFov), 9u);
  EXPECT_EQ(hook_.updates, 1);
  EXPECT_EQ(hook_.prepares, 1);

  DestroyWorldManagers();
  EXPECT_EQ(hook_.destroys, 1);
  LogicFrames(1);
  EXPECT_EQ(hook_.updates, 1) << "nothing steps once the world is gone";
}

TEST_F(WorldManagersTest, TheCourtroomStepsAfterTheFadesAndBeforeTheCameras) {
  FadeScreenManager* fade = FadeScreenManager::GetInstance();
  fade->Start(FadeScreenManager::kOut, FadeScreenManager::kBlack, 6.0f);
  camera_->TweenFov(90.0f, 10, GameCamera::kLinear);
  LogicFrames(2);
  ASSERT_EQ(hook_.updates, 2);
  // The fade has stepped in the frame the courtroom sees; the cameras not yet.
  EXPECT_GT(hook_.fade_at_update[0], 0.0f);
  EXPECT_EQ(hook_.fov_frames_at_update[0], 10u);
  EXPECT_EQ(hook_.fov_frames_at_update[1], 9u);
}

TEST_F(WorldManagersTest, APausedWorldStandsStillWhileAFadeRunsToItsEnd) {
  FadeScreenManager* fade = FadeScreenManager::GetInstance();
  camera_->TweenFov(90.0f, 10, GameCamera::kLinear);
  SetWorldPaused(1);
  EXPECT_EQ(IsWorldPaused(), 1);
  fade->Start(FadeScreenManager::kOut, FadeScreenManager::kBlack, 6.0f);
  LogicFrames(5);
  EXPECT_GT(fade->level(), 0.0f);
  EXPECT_LT(fade->level(), 1.0f);
  LogicFrames(10);
  EXPECT_EQ(fade->IsFading(), 0) << "the fade finished while paused";
  EXPECT_EQ(fade->level(), 1.0f);
  EXPECT_EQ(camera_->GetTweenFramesLeft(GameCamera::kFov), 10u) << "the cameras stand still";
  EXPECT_EQ(hook_.updates, 0) << "so does the courtroom";
  PrepareWorldManagers(kWorldBootStateInitialised);
  EXPECT_EQ(hook_.prepares, 1) << "the window thread's step goes on";

  SetWorldPaused(0);
  LogicFrames(1);
  EXPECT_EQ(camera_->GetTweenFramesLeft(GameCamera::kFov), 9u);
  EXPECT_EQ(hook_.updates, 1);
}

TEST_F(WorldManagersTest, APauseChangePostsTheTenWorldLayersOnce) {
  KtTask* root = new KtTask(static_cast<KtTask*>(nullptr), "TaskRoot");
  GameScreenManager* screen = GameScreenManager::Create(root);
  ASSERT_NE(screen, nullptr);
  q7test::HoldingPoster poster;
  KtSetWindowCommandPoster(&poster);
  struct Case {
    int32_t paused;
    size_t posts;
  };
  // Repeating a value posts nothing; each change posts one command a layer.
  for (const Case& c : {Case{1, 10}, Case{1, 0}, Case{0, 10}, Case{0, 0}, Case{1, 10}}) {
    SCOPED_TRACE(c.paused);
    SetWorldPaused(c.paused);
    EXPECT_EQ(IsWorldPaused(), c.paused);
    EXPECT_EQ(poster.size(), c.posts);
    poster.RunAll();
  }
  SetWorldPaused(0);
  poster.RunAll();
  KtSetWindowCommandPoster(nullptr);
  root->DestroyNow();
  EXPECT_EQ(GameScreenManager::GetInstance(), nullptr);
}

TEST_F(WorldManagersTest, WithoutAScreenManagerThePauseIsAFlagAlone) {
  ASSERT_EQ(GameScreenManager::GetInstance(), nullptr);
  q7test::HoldingPoster poster;
  KtSetWindowCommandPoster(&poster);
  SetWorldPaused(1);
  EXPECT_EQ(IsWorldPaused(), 1);
  EXPECT_EQ(poster.size(), 0u);
  SetWorldPaused(0);
  EXPECT_EQ(IsWorldPaused(), 0);
}

}  // namespace
