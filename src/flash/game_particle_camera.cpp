#include "flash/game_particle_camera.h"

#include <atomic>

namespace {

// Installed once on the start-up thread, read by the window thread's draws.
std::atomic<GameParticleCamera*> g_camera{nullptr};

}  // namespace

void SetGameParticleCamera(GameParticleCamera* camera) { g_camera.store(camera); }
GameParticleCamera* GetGameParticleCamera() { return g_camera.load(); }

float GameParticleCameraYaw(int32_t camera) {
  GameParticleCamera* installed = g_camera.load();
  return installed != nullptr ? installed->GetYaw(camera) : 0.0f;
}
