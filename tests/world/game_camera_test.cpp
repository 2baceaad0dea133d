// The game cameras' tweens, shake, screen-point mappings and their hand-over
// to the render side.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/random.h"
#include "media/pad.h"
#include "platform/input_device.h"
#include "shell/render_command_queue.h"
#include "world/characters/camera_manager.h"
#include "world/characters/camera_task.h"

namespace {

class GameCameraTest : public testing::Test {
 protected:
  void SetUp() override {
    cameras = CameraManager::Create();
    ASSERT_NE(cameras, nullptr);
    camera = cameras->GetCamera(0);
    camera->SetEnabled(true);
  }
  void TearDown() override { CameraManager::Destroy(); }

  CameraManager* cameras = nullptr;
  GameCamera* camera = nullptr;
};

// Frames 0 jumps at once, 1 lands on the next update, 2 gives the curve at
// one half on the first update (pitch 0 to 10).
TEST_F(GameCameraTest, ATweenOfZeroOneOrTwoFramesLandsAsItsCurveSays) {
  struct Case {
    int32_t mode;
    float half;  // the curve's value at t = 0.5
  } cases[] = {
      {GameCamera::kLinear, 5.0f},
      {GameCamera::kSine, 5.0f},
      {GameCamera::kSmoothstep, 5.0f},
      {GameCamera::kSmootherstep, 5.0f},
      {GameCamera::kEaseOut, 9.0f},  // 10 - 10 * (0.1 / 10)^0.5
      {7, 0.0f},                     // no curve: it waits for the last frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    camera->Reset();
    camera->TweenPitch(10.0f, 0, c.mode);
    EXPECT_EQ(camera->GetPitch(), 10.0f);
    EXPECT_TRUE(camera->IsTweenFinished());

    camera->TweenPitch(0.0f, 0, c.mode);
    camera->TweenPitch(10.0f, 1, c.mode);
    EXPECT_EQ(camera->GetPitch(), 0.0f);
    EXPECT_FALSE(camera->IsTweenFinished());
    camera->Update();
    EXPECT_EQ(camera->GetPitch(), 10.0f);
    EXPECT_TRUE(camera->IsTweenFinished());

    camera->TweenPitch(0.0f, 0, c.mode);
    camera->TweenPitch(10.0f, 2, c.mode);
    camera->Update();
    EXPECT_NEAR(camera->GetPitch(), c.half, 1e-4f);
    camera->Update();
    EXPECT_EQ(camera->GetPitch(), 10.0f);
    camera->Update();
    EXPECT_EQ(camera->GetPitch(), 10.0f) << "moved past its end";
  }
  // The quarter points tell the curves apart.
  const struct {
    int32_t mode;
    float quarter;
  } quarters[] = {{GameCamera::kLinear, 2.5f},
                  {GameCamera::kSine, 10.0f * (std::sin(0.25f * 3.14159265f - 3.14159265f / 2.0f) + 1.0f) * 0.5f},
                  {GameCamera::kSmoothstep, 10.0f * (3.0f / 16.0f - 2.0f / 64.0f)},
                  {GameCamera::kSmootherstep, 10.0f * (6.0f / 1024.0f - 15.0f / 256.0f + 10.0f / 64.0f)}};
  for (const auto& q : quarters) {
    camera->TweenFov(0.0f, 0, 0);
    camera->TweenFov(10.0f, 4, q.mode);
    camera->Update();
    EXPECT_NEAR(camera->GetFov(), q.quarter, 1e-4f) << q.mode;
  }
}

TEST_F(GameCameraTest, AYawTurnsTheShortWayAndEndsOnItsTarget) {
  camera->TweenYaw(350.0f, 0, 0);
  camera->TweenYaw(10.0f, 4, GameCamera::kLinear);
  const float expected[] = {355.0f, 360.0f, 365.0f};
  for (float e : expected) {
    camera->Update();
    EXPECT_NEAR(camera->GetYaw(), e, 1e-4f);
  }
  camera->Update();
  EXPECT_EQ(camera->GetYaw(), 10.0f) << "the target as given, not 370";
  // Pitch does not wrap: 350 to 10 goes back the long way.
  camera->TweenPitch(350.0f, 0, 0);
  camera->TweenPitch(10.0f, 4, GameCamera::kLinear);
  camera->Update();
  EXPECT_NEAR(camera->GetPitch(), 265.0f, 1e-3f);
}

TEST_F(GameCameraTest, TheEaseOutRunsTheSameEitherWayAndJumpsOverNothing) {
  GameCamera& down = *camera;
  GameCamera& up = *cameras->GetCamera(1);
  up.SetEnabled(true);
  down.TweenPitch(30.0f, 0, 0);
  up.TweenPitch(10.0f, 0, 0);
  down.TweenPitch(10.0f, 8, GameCamera::kEaseOut);
  up.TweenPitch(30.0f, 8, GameCamera::kEaseOut);
  float last = 30.0f;
  for (int32_t frame = 1; frame <= 8; ++frame) {
    down.Update();
    up.Update();
    EXPECT_NEAR(down.GetPitch(), 40.0f - up.GetPitch(), 1e-4f) << frame;
    EXPECT_LT(down.GetPitch(), last) << frame;
    last = down.GetPitch();
  }
  EXPECT_EQ(down.GetPitch(), 10.0f);
  // The first step goes most of the way, not all of it.
  down.TweenPitch(30.0f, 8, GameCamera::kEaseOut);
  down.Update();
  EXPECT_GT(down.GetPitch(), 10.0f + 20.0f * 0.3f);
  EXPECT_LT(down.GetPitch(), 30.0f);

  // A difference below 0.001 lands at once.
  down.TweenRoll(5.0f, 0, 0);
  down.TweenRoll(5.0005f, 10, GameCamera::kEaseOut);
  down.Update();
  EXPECT_EQ(down.GetRoll(), 5.0005f);

  // To where it stands: no way to go, no NaN.
  down.TweenPosition(1.0f, 2.0f, 3.0f, 1.0f, 0, 0);
  down.TweenPosition(1.0f, 2.0f, 3.0f, 1.0f, 5, GameCamera::kEaseOut);
  const float quad[8] = {-100.0f, -50.0f, 100.0f, -50.0f, -100.0f, 50.0f, 100.0f, 50.0f};
  down.TweenScreenQuad(quad, 0, 0);
  down.TweenScreenQuad(quad, 5, GameCamera::kEaseOut);
  down.Update();
  EXPECT_EQ(down.GetPosition()[0], 1.0f);
  EXPECT_EQ(down.GetPosition()[1], 2.0f);
  EXPECT_EQ(down.GetPosition()[2], 3.0f);
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(down.GetScreenQuad()[i], quad[i]) << i;
}

TEST_F(GameCameraTest, APositionTweenKeepsItsLastStepAndItsW) {
  camera->TweenPosition(4.0f, -8.0f, 0.0f, 7.0f, 4, GameCamera::kLinear);
  camera->Update();
  EXPECT_FLOAT_EQ(camera->GetPosition()[0], 1.0f);
  EXPECT_FLOAT_EQ(camera->GetPosition()[1], -2.0f);
  EXPECT_EQ(camera->GetPosition()[3], 1.0f) << "w is not interpolated";
  EXPECT_FLOAT_EQ(camera->GetLastDisplacement()[0], -1.0f);
  EXPECT_FLOAT_EQ(camera->GetLastDisplacement()[1], 2.0f);
  for (int32_t i = 0; i < 3; ++i) camera->Update();
  EXPECT_EQ(camera->GetPosition()[0], 4.0f);
  EXPECT_EQ(camera->GetPosition()[3], 7.0f);
  EXPECT_EQ(camera->GetLastDisplacement()[0], 0.0f);
  // Restarting from where it stands, frames 0 clears the step at once.
  camera->TweenPosition(0.0f, 0.0f, 0.0f, 1.0f, 2, 0);
  camera->Update();
  EXPECT_FLOAT_EQ(camera->GetPosition()[0], 2.0f);
  camera->TweenPosition(9.0f, 0.0f, 0.0f, 1.0f, 0, 0);
  EXPECT_EQ(camera->GetLastDisplacement()[0], 0.0f);
  EXPECT_TRUE(camera->IsTweenFinished());
}

TEST_F(GameCameraTest, AnEndlessShakeHoldsUntilStoppedThenFadesOut) {
  SeedRandom(1234);
  camera->StartShake(0.5f, -1);
  bool moved = false;
  for (int32_t frame = 0; frame < 100; ++frame) {
    camera->Update();
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_LE(std::fabs(camera->GetShakeOffset()[i]), 0.5f);
      moved = moved || std::fabs(camera->GetShakeOffset()[i]) > 0.25f;
    }
  }
  EXPECT_TRUE(moved) << "never near its full amplitude";
  EXPECT_FALSE(camera->IsShakeFinished());
  camera->StopShake(30);
  for (int32_t frame = 1; frame <= 30; ++frame) {
    camera->Update();
    const float bound = 0.5f * static_cast<float>(30 - frame) / 30.0f;
    for (int32_t i = 0; i < 3; ++i) EXPECT_LE(std::fabs(camera->GetShakeOffset()[i]), bound + 1e-6f) << frame;
    EXPECT_EQ(camera->IsShakeFinished(), frame == 30) << frame;
  }
  camera->Update();
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(camera->GetShakeOffset()[i], 0.0f);

  camera->StartShake(0.5f, -1);
  camera->StopShake(0);
  EXPECT_TRUE(camera->IsShakeFinished());
}

TEST_F(GameCameraTest, ADisabledCameraHoldsItsTweensAndResetKeepsWhatItShould) {
  camera->TweenFov(30.0f, 3, GameCamera::kLinear);
  camera->SetEnabled(false);
  camera->Update();
  camera->Update();
  EXPECT_EQ(camera->GetFov(), 60.0f);
  EXPECT_EQ(camera->GetTweenFramesLeft(GameCamera::kFov), 3u);
  camera->SetEnabled(true);
  camera->Update();
  EXPECT_FLOAT_EQ(camera->GetFov(), 50.0f);

  camera->SetNear(1.0f);
  camera->TweenYaw(90.0f, 0, 0);
  camera->SetViewIndex(2);
  camera->Reset();
  EXPECT_EQ(camera->GetFov(), 60.0f);
  EXPECT_EQ(camera->GetYaw(), 0.0f);
  EXPECT_EQ(camera->GetNear(), 0.1f);
  EXPECT_TRUE(camera->IsTweenFinished());
  EXPECT_TRUE(camera->IsEnabled());
  EXPECT_EQ(camera->GetViewIndex(), 2);
  EXPECT_EQ(camera->GetScreenQuad()[1], -544.0f);
}

// The render side hears of a camera only when what it draws with changed.
TEST_F(GameCameraTest, AStillCameraPostsNothingAndAChangedOneOnce) {
  RenderCommandQueue queue;  // no window thread: posts wait in the ring
  HandOverCameraRecords(*cameras, queue);
  const int32_t before = queue.write_index();
  for (int32_t frame = 0; frame < 5; ++frame) {
    cameras->Update();
    HandOverCameraRecords(*cameras, queue);
  }
  EXPECT_EQ(queue.write_index(), before);

  camera->TweenYaw(20.0f, 2, GameCamera::kLinear);
  cameras->Update();
  HandOverCameraRecords(*cameras, queue);
  EXPECT_EQ(queue.write_index(), before + 1);
  EXPECT_EQ(MakeCameraDrawRecord(*camera).angles[1], 10.0f);
  cameras->Update();
  HandOverCameraRecords(*cameras, queue);
  cameras->Update();
  HandOverCameraRecords(*cameras, queue);
  EXPECT_EQ(queue.write_index(), before + 2) << "posted after the tween ended";

  // A disabled camera still hands itself over, disabled.
  camera->SetEnabled(false);
  HandOverCameraRecords(*cameras, queue);
  EXPECT_EQ(queue.write_index(), before + 3);
  EXPECT_EQ(MakeCameraDrawRecord(*camera).enabled, 0);
}

TEST_F(GameCameraTest, TheRecordCarriesTheShakenPosition) {
  camera->TweenPosition(1.0f, 2.0f, 3.0f, 1.0f, 0, 0);
  SeedRandom(99);
  camera->StartShake(0.25f, -1);
  camera->Update();
  const CameraDrawRecord record = MakeCameraDrawRecord(*camera);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(record.position[i], camera->GetPosition()[i] + camera->GetShakeOffset()[i]);
  }
  EXPECT_NE(record.position[0], 1.0f);
  EXPECT_EQ(record.position[3], 1.0f);
}

TEST_F(GameCameraTest, ScreenPointsMapThroughTheQuads) {
  const float point[2] = {123.0f, 456.0f};
  float out[2] = {};
  EXPECT_TRUE(cameras->MapSourceToScreen(out, 5, point));
  EXPECT_EQ(out[0], 123.0f);
  EXPECT_EQ(out[1], 456.0f);
  GameCamera* one = cameras->GetCamera(1);
  EXPECT_TRUE(one->IsEnabled()) << "cameras start enabled";
  one->SetEnabled(false);
  EXPECT_FALSE(cameras->MapSourceToScreen(out, 1, point));

  // Camera 0's picture shrunk into the left half of the screen.
  const float left[8] = {-960.0f, -272.0f, 0.0f, -272.0f, -960.0f, 272.0f, 0.0f, 272.0f};
  camera->TweenScreenQuad(left, 0, 0);
  const float centre[2] = {960.0f, 540.0f};
  EXPECT_TRUE(cameras->MapSourceToScreen(out, 0, centre));
  EXPECT_NEAR(out[0], 480.0f, 1e-3f);
  EXPECT_NEAR(out[1], 540.0f, 1e-3f);

  // Overlapping screen quads: the lowest camera wins.
  one->SetEnabled(true);
  int32_t found = -1;
  const float inside_both[2] = {100.0f, 540.0f};
  ASSERT_TRUE(cameras->FindCameraAtScreenPoint(&found, out, inside_both));
  EXPECT_EQ(found, 0);
  EXPECT_NEAR(out[0], 200.0f, 1e-3f);  // back into camera 0's whole picture
  const float right[2] = {1500.0f, 540.0f};
  ASSERT_TRUE(cameras->FindCameraAtScreenPoint(&found, out, right));
  EXPECT_EQ(found, 1);
  EXPECT_EQ(cameras->GetCamera(-1), nullptr);
  EXPECT_EQ(cameras->GetCamera(10), nullptr);
}

// A pad whose sticks read as given (no dead zone) with the buttons set after.
struct StickPad {
  KtPad pad{0};
  void Set(float lx, float ly, float rx, float ry, uint32_t held = 0, uint32_t trigger = 0) {
    platform::PadPoll poll;
    poll.connected = 1;
    poll.axes[0] = lx, poll.axes[1] = ly, poll.axes[2] = rx, poll.axes[3] = ry;
    pad.SetStickDeadZone(0.0f);
    pad.Update(1, poll);
    pad.SetButtons(held, trigger);
  }
};

TEST_F(GameCameraTest, TheDebugFreeCameraWalksAlongItsHeadingOnlyWhileOn) {
  StickPad stick;
  stick.Set(0.0f, -1.0f, 0.0f, 0.0f);  // left stick pushed forward
  camera->Update(&stick.pad);
  EXPECT_EQ(camera->GetDebugOffset()[2], 0.0f) << "moved while off";
  EXPECT_EQ(MakeCameraDrawRecord(*camera).debug_offset[3], 1.0f);

  camera->SetDebugFreeCamera(true);
  camera->SetEnabled(false);  // the debug camera moves all the same
  camera->Update(&stick.pad);
  EXPECT_NEAR(camera->GetDebugOffset()[0], 0.0f, 1e-6f);
  EXPECT_NEAR(camera->GetDebugOffset()[2], 0.1f, 1e-6f);  // yaw 0 faces +z
  camera->TweenYaw(90.0f, 0, 0);
  camera->Update(&stick.pad);
  EXPECT_NEAR(camera->GetDebugOffset()[0], 0.1f, 1e-6f);  // yaw 90 faces +x
  stick.Set(1.0f, 0.0f, 0.0f, 0.0f, 0x100);  // left stick right, L1 held
  camera->Update(&stick.pad);
  EXPECT_NEAR(camera->GetDebugOffset()[2], 0.0f, 1e-6f) << "sideways is a quarter turn off the heading";
  EXPECT_NEAR(camera->GetDebugOffset()[1], -0.1f, 1e-6f);
  EXPECT_EQ(MakeCameraDrawRecord(*camera).debug_offset[1], camera->GetDebugOffset()[1]);

  // The right stick turns (the yaw wraps, the pitch stops at 90); R3 levels, L3 goes home.
  stick.Set(0.0f, 0.0f, -1.0f, 0.0f);
  for (int32_t frame = 0; frame < 100; ++frame) camera->Update(&stick.pad);
  stick.Set(0.0f, 0.0f, 0.0f, 1.0f);
  for (int32_t frame = 0; frame < 100; ++frame) camera->Update(&stick.pad);
  EXPECT_NEAR(camera->GetDebugAngles()[1], 260.0f, 1e-3f);
  EXPECT_EQ(camera->GetDebugAngles()[0], 90.0f);
  stick.Set(0.0f, 0.0f, 0.0f, 0.0f, 0, 0x200000 | 0x100000);
  camera->Update(&stick.pad);
  EXPECT_EQ(camera->GetDebugAngles()[0], 0.0f);
  EXPECT_EQ(camera->GetDebugAngles()[1], 0.0f);
  EXPECT_EQ(camera->GetDebugOffset()[0], 0.0f);
  EXPECT_EQ(camera->GetDebugOffset()[1], 0.0f);
  EXPECT_EQ(camera->GetDebugOffset()[3], 1.0f);
}

// Tweening the pose aims the look-at the views draw with; aiming the look-at
// directly takes it back.
TEST_F(GameCameraTest, APoseTweenAimsTheLookAtUntilItIsAimedDirectly) {
  camera->GetLookAt()->SetEye(5.0f, 5.0f, 5.0f);
  camera->TweenFov(40.0f, 0, 0);
  camera->Update();
  EXPECT_FALSE(camera->IsPosedByAngles()) << "the field of view is no pose";
  EXPECT_EQ(camera->GetLookAt()->GetEye().x, 5.0f);

  camera->TweenPosition(1.0f, 2.0f, 3.0f, 1.0f, 0, 0);
  camera->TweenPitch(30.0f, 0, 0);
  camera->TweenYaw(450.0f, 0, 0);  // a turn and a quarter: +x
  const KtCameraLookAt& look = *static_cast<const GameCamera*>(camera)->GetLookAt();
  EXPECT_EQ(look.GetEye().x, 1.0f);
  EXPECT_EQ(look.GetEye().z, 3.0f);
  EXPECT_NEAR(look.GetTarget().x, 1.0f + 100.0f * std::cos(30.0f * 3.14159265f / 180.0f), 1e-3f);
  EXPECT_NEAR(look.GetTarget().y, 2.0f - 50.0f, 1e-3f) << "a positive pitch looks down";
  EXPECT_NEAR(look.GetTarget().z, 3.0f, 1e-3f);
  EXPECT_NEAR(look.GetUp().y, std::cos(30.0f * 3.14159265f / 180.0f), 1e-5f);
  EXPECT_NEAR(camera->GetLookAtYaw(), 90.0f, 1e-3f);

  camera->TweenYaw(0.0f, 2, GameCamera::kLinear);
  camera->Update();
  EXPECT_NEAR(camera->GetLookAtYaw(), 45.0f, 1e-3f) << "the look-at follows the tween";

  camera->GetLookAt()->SetEye(9.0f, 9.0f, 9.0f);
  camera->Update();
  EXPECT_FALSE(camera->IsPosedByAngles());
  EXPECT_EQ(camera->GetLookAt()->GetEye().x, 9.0f);
}

}  // namespace
