#pragma once
// GameModelFrameViews: the game's answers to what a game model object asks of
// the frame's views: the view the game server draws, the view-projection of
// the environment current on the drawing thread, and the yaw of the camera
// that renders a view. The model manager hands it to the objects.
#include "world/managers/game_model_object.h"

class GameModelFrameViews : public GameModelViews {
 public:
  // The game server's current view (0 without a server).
  int32_t GetCurrentView() override;
  // Through the current state's view-projection; the point as it is (w 1)
  // without an environment.
  KtVector ProjectToCurrentView(const KtVector& point) override;
  // The first enabled game camera bound to the view; 0 without one.
  float GetCameraYaw(int32_t view) override;

  static GameModelFrameViews* GetInstance();
};
