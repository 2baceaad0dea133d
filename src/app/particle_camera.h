#pragma once
// The particles' window onto the game cameras (flash/game_particle_camera.h):
// the yaw of the camera manager's cameras. Installed once at start-up.
void InstallParticleCamera();
