#include "app/particle_camera.h"

#include "flash/game_particle_camera.h"
#include "world/camera_manager.h"

namespace {

class CameraManagerParticleCamera final : public GameParticleCamera {
 public:
  // 0 for a camera outside 0-9 or before the camera manager exists.
  float GetYaw(int32_t camera) override {
    CameraManager* cameras = CameraManager::GetInstance();
    const GameCamera* game_camera = cameras != nullptr ? cameras->GetCamera(camera) : nullptr;
    return game_camera != nullptr ? game_camera->GetYaw() : 0.0f;
  }
};

}  // namespace

void InstallParticleCamera() {
  static CameraManagerParticleCamera camera;
  SetGameParticleCamera(&camera);
}
