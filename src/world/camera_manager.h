#pragma once
// The game cameras: ten slots, each a GameCamera that the story, exploration
// and the trial aim and bind to the views. Made once during start-up, before
// the logic thread runs, and never deleted.
#include <cstdint>

#include "kernel/camera.h"

class GameCamera {
 public:
  static constexpr float kDefaultFieldOfView = 60.0f;  // degrees

  // The camera's defaults (so far its field of view).
  void Reset() { field_of_view_ = kDefaultFieldOfView; }

  float GetFieldOfView() const { return field_of_view_; }
  // The heading of the look-at direction in degrees about the vertical axis:
  // 0 looking along +z, 90 along +x (camera-facing quads turn by it).
  float GetYaw() const;
  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  // The look-at camera the views draw with; the camera code aims it.
  KtCameraLookAt* GetLookAt() { return &look_at_; }

  // A shake of the amplitude over the frames (-1 endless); StopShake lets it
  // die down over the frames (0 at once). The views apply it when they draw.
  void StartShake(float amplitude, int32_t frames);
  void StopShake(int32_t frames);
  float GetShakeAmplitude() const { return shake_amplitude_; }
  int32_t GetShakeFrames() const { return shake_frames_; }

 private:
  KtCameraLookAt look_at_;
  float field_of_view_ = kDefaultFieldOfView;
  bool enabled_ = false;
  float shake_amplitude_ = 0.0f;
  int32_t shake_frames_ = 0;
};

class CameraManager {
 public:
  static constexpr int32_t kCameraCount = 10;

  // The singleton: Create makes it unless it exists; GetInstance is null before.
  static CameraManager* Create();
  static CameraManager* GetInstance();
  // Deletes it (the game never does; tests do between cases).
  static void Destroy();

  // Camera 0-9; null outside.
  GameCamera* GetCamera(int32_t slot);
  void SetAllCamerasEnabled(bool enabled);

 private:
  CameraManager() = default;
  GameCamera cameras_[kCameraCount];
};
