// The particles' quads turn with the game camera of the view they draw in:
// the installed camera answers with the camera manager's yaw.
#include "app/particle_camera.h"

#include <gtest/gtest.h>

#include "flash/game_particle_camera.h"
#include "world/camera_manager.h"

namespace {

TEST(ParticleCameraTest, TheYawIsTheHeadingOfTheCamerasLookAt) {
  InstallParticleCamera();
  EXPECT_EQ(GameParticleCameraYaw(0), 0.0f);  // no camera manager yet
  CameraManager* cameras = CameraManager::Create();
  struct Case {
    float target_x, target_z, yaw;
  };
  const Case cases[] = {{0, 1, 0}, {1, 1, 45}, {1, 0, 90}, {0, -1, 180}, {-1, 0, -90}, {0, 0, 0}};
  for (const Case& c : cases) {
    KtCameraLookAt* look_at = cameras->GetCamera(3)->GetLookAt();
    look_at->SetEye(2.0f, 5.0f, 2.0f);
    look_at->SetTarget(2.0f + c.target_x, 1.0f, 2.0f + c.target_z);
    EXPECT_NEAR(GameParticleCameraYaw(3), c.yaw, 1e-4f) << c.target_x << ", " << c.target_z;
  }
  EXPECT_EQ(GameParticleCameraYaw(10), 0.0f);
  CameraManager::Destroy();
  SetGameParticleCamera(nullptr);
}

}  // namespace
