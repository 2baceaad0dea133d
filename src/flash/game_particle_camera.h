#pragma once
// What the particle roots' draw needs of the game cameras, which live in the
// 3D world far above this layer: the yaw of a camera, so that the quads face
// it. The application installs an implementation at start-up; without one
// every camera looks along +z (yaw 0).
#include <cstdint>

class GameParticleCamera {
 public:
  virtual ~GameParticleCamera() = default;
  // The yaw in degrees of game camera `camera` (0-9), as the camera manager keeps it.
  virtual float GetYaw(int32_t camera) = 0;
};

void SetGameParticleCamera(GameParticleCamera* camera);  // null: none
GameParticleCamera* GetGameParticleCamera();
// The installed camera's yaw, 0 without one.
float GameParticleCameraYaw(int32_t camera);
