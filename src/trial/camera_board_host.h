#pragma once
// The statement boards' views in the game: the game cameras' screen and
// display rectangles (the split views place them). A point belongs to the
// first enabled camera 0-2 whose screen rectangle holds it, and maps into the
// part of that camera's picture shown there. Without the camera manager, or
// with camera 0 switched off (a minigame has the screen), the one full-screen
// view 0 of the default host stands.
#include "trial/debate_board_host.h"

class CameraManager;

class CameraBoardHost : public DebateBoardHost {
 public:
  // `cameras` null: the camera manager of the game (looked up at each call).
  explicit CameraBoardHost(CameraManager* cameras = nullptr) : cameras_(cameras) {}

  int32_t GetViewAt(const float* point) override;
  bool ScreenToView(int32_t camera, const float* point, float* out) override;

 private:
  CameraManager* _Cameras() const;
  CameraManager* cameras_;
};
