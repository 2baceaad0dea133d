// A camera's task poses the look-at its view draws with from the record it
// was handed, not from the camera itself: a camera the game aims directly
// hands over the view it was aimed at (with the heading and tilt of its line
// of sight); a camera posed by its angles hands those over; the debug free
// camera's offset moves the eye alone. Camera 0's task also sets
// the sound listener where the camera stands, facing where it looks.
#include "world/characters/camera_task.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "kernel/camera.h"
#include "world/characters/camera_manager.h"

namespace {

KtMatrix ViewMatrixOf(KtCameraLookAt& look_at) {
  look_at.Refresh();
  return look_at.GetViewMatrix();
}

TEST(CameraTaskPoseTest, AnAimedCameraHandsOverTheViewItWasAimedAt) {
  struct Case {
    const char* what;
    float eye[3], target[3];
    float roll;            // radians
    float pitch, yaw;      // the line of sight's, degrees
  };
  const Case cases[] = {
      {"along +z", {0, 1, 0}, {0, 1, 5}, 0.0f, 0.0f, 0.0f},
      {"along +x, looking down 45", {3, 8, -12}, {5, 6, -12}, 0.0f, 45.0f, 90.0f},
      {"up and behind", {-2, -1, 4}, {-2, 9, -6}, 0.0f, -45.0f, 180.0f},
      {"rolled", {1, 2, 3}, {4, 2, -1}, 0.4f, 0.0f, 143.1301f},
      {"straight down", {0, 10, 0}, {0, 0, 0}, 0.0f, 90.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameCamera camera(0);
    KtCameraLookAt* aimed = camera.GetLookAt();
    aimed->SetEye(c.eye[0], c.eye[1], c.eye[2]);
    aimed->SetTarget(c.target[0], c.target[1], c.target[2]);
    aimed->SetRoll(c.roll);
    const CameraDrawRecord record = MakeCameraDrawRecord(camera);
    EXPECT_EQ(record.aimed, 1);
    EXPECT_EQ(record.position[0], c.eye[0]);
    EXPECT_EQ(record.position[2], c.eye[2]);
    EXPECT_NEAR(record.angles[0], c.pitch, 1e-3f);
    EXPECT_NEAR(std::fmod(record.angles[1] + 360.0f, 360.0f), c.yaw, 1e-3f);
    EXPECT_NEAR(record.angles[2], c.roll * 57.29578f, 1e-3f);
    // The very view it was aimed at, to the bit (a picture must not move).
    KtCameraLookAt posed;
    PoseCameraLookAt(record, &posed);
    const KtMatrix want = ViewMatrixOf(*aimed), got = ViewMatrixOf(posed);
    EXPECT_EQ(std::memcmp(&want, &got, sizeof(KtMatrix)), 0);
  }
}

TEST(CameraTaskPoseTest, TheRecordsPoseFollowsTheAnglesAndTheDebugOffsetMovesTheEyeAlone) {
  struct Case {
    const char* what;
    float pitch, yaw, roll;
    float debug_offset[3];
    float eye[3], target[3];  // posed from (1, 2, 3)
  };
  const Case cases[] = {
      {"yaw 0 pitch 0 along +z", 0, 0, 0, {0, 0, 0}, {1, 2, 3}, {1, 2, 103}},
      {"yaw 90 along +x", 0, 90, 0, {0, 0, 0}, {1, 2, 3}, {101, 2, 3}},
      {"yaw 450 is yaw 90", 0, 450, 0, {0, 0, 0}, {1, 2, 3}, {101, 2, 3}},
      {"pitch 90 looks down", 90, 0, 0, {0, 0, 0}, {1, 2, 3}, {1, -98, 3}},
      {"the debug offset moves the eye", 0, 0, 0, {5, 0, 0}, {6, 2, 3}, {1, 2, 103}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CameraDrawRecord record;
    record.position[0] = 1, record.position[1] = 2, record.position[2] = 3;
    record.angles[0] = c.pitch, record.angles[1] = c.yaw, record.angles[2] = c.roll;
    for (int32_t i = 0; i < 3; ++i) record.debug_offset[i] = c.debug_offset[i];
    KtCameraLookAt posed;
    PoseCameraLookAt(record, &posed);
    EXPECT_NEAR(posed.GetEye().x, c.eye[0], 1e-3f);
    EXPECT_NEAR(posed.GetEye().y, c.eye[1], 1e-3f);
    EXPECT_NEAR(posed.GetEye().z, c.eye[2], 1e-3f);
    EXPECT_NEAR(posed.GetTarget().x, c.target[0], 1e-3f);
    EXPECT_NEAR(posed.GetTarget().y, c.target[1], 1e-3f);
    EXPECT_NEAR(posed.GetTarget().z, c.target[2], 1e-3f);
  }

  // A camera posed by its tweened angles hands them over, and its task sees
  // what its own look-at shows.
  GameCamera camera(0);
  camera.TweenPosition(4.0f, 5.0f, 6.0f, 1.0f, 0, GameCamera::kLinear);
  camera.TweenYaw(30.0f, 0, GameCamera::kLinear);
  camera.TweenPitch(-20.0f, 0, GameCamera::kLinear);
  camera.Update();
  ASSERT_TRUE(camera.IsPosedByAngles());
  const CameraDrawRecord record = MakeCameraDrawRecord(camera);
  EXPECT_FLOAT_EQ(record.angles[1], 30.0f);
  EXPECT_FLOAT_EQ(record.angles[0], -20.0f);
  KtCameraLookAt posed;
  PoseCameraLookAt(record, &posed);
  const GameCamera& still = camera;  // the const look-at: taking it to aim would end the pose
  KtCameraLookAt own = *still.GetLookAt();
  const KtMatrix want = ViewMatrixOf(own), got = ViewMatrixOf(posed);
  EXPECT_EQ(std::memcmp(&want, &got, sizeof(KtMatrix)), 0) << "the view its own pose gives, to the bit";
}

TEST(CameraTaskPoseTest, TheListenerStandsAtThePositionFacingAlongTheLineOfSight) {
  struct Case {
    const char* what;
    float yaw, pitch;
    float debug_offset[3];
    float front[3];
  };
  const Case cases[] = {
      {"along +z", 0, 0, {0, 0, 0}, {0, 0, 10}},
      {"along +x", 90, 0, {0, 0, 0}, {10, 0, 0}},
      {"down", 0, 90, {0, 0, 0}, {0, -10, 0}},
      // The eye moved 100 back along z: the line of sight is 200 long, still along +z.
      {"the debug eye behind", 0, 0, {0, 0, -100}, {0, 0, 10}},
      // The debug eye on the target: no facing.
      {"the eye on the target", 0, 0, {0, 0, 100}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CameraDrawRecord record;
    record.position[0] = -3, record.position[1] = 1.5f, record.position[2] = 7;
    record.angles[0] = c.pitch, record.angles[1] = c.yaw;
    for (int32_t i = 0; i < 3; ++i) record.debug_offset[i] = c.debug_offset[i];
    const CameraListener listener = MakeCameraListener(record);
    EXPECT_FLOAT_EQ(listener.position.x, -3.0f) << "without the debug offset";
    EXPECT_FLOAT_EQ(listener.position.z, 7.0f);
    EXPECT_EQ(listener.velocity.x, 0.0f);
    EXPECT_NEAR(listener.front.x, c.front[0], 1e-4f);
    EXPECT_NEAR(listener.front.y, c.front[1], 1e-4f);
    EXPECT_NEAR(listener.front.z, c.front[2], 1e-4f);
    EXPECT_EQ(listener.top.y, 1.0f);
  }
}

}  // namespace
