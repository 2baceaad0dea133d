#pragma once
// The game cameras: ten slots, each a GameCamera that the story, exploration
// and the trial aim and bind to the views. Made once during start-up, before
// the logic thread runs, and never deleted.
#include <atomic>
#include <cstdint>

#include "kernel/camera.h"

// The heading of a look-at camera in degrees about the vertical axis: 0
// looking along +z, 90 along +x; 0 when it looks straight up or down.
float LookAtYawDegrees(const KtCameraLookAt& look_at);

class GameCamera {
 public:
  static constexpr float kDefaultFieldOfView = 60.0f;  // degrees

  // The camera's defaults (so far its field of view).
  void Reset() { field_of_view_ = kDefaultFieldOfView; }

  float GetFieldOfView() const { return field_of_view_; }
  void SetFieldOfView(float degrees) { field_of_view_ = degrees; }
  // The heading of the look-at direction in degrees about the vertical axis:
  // 0 looking along +z, 90 along +x (camera-facing quads turn by it).
  float GetYaw() const;
  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  // The look-at camera the views draw with; the camera code aims it.
  KtCameraLookAt* GetLookAt() { return &look_at_; }
  const KtCameraLookAt* GetLookAt() const { return &look_at_; }
  // The view (0-2) the camera renders, -1 none. Cameras 0-2 start on their
  // own view; the cut-in screen moves them while its panels show. The logic
  // thread sets it and the window thread's camera step reads it alone, so it
  // is one atomic word (read it once per use).
  static constexpr int32_t kViewCount = 3;
  void SetViewIndex(int32_t view) {
    view_index_.store(view >= 0 && view < kViewCount ? view : -1, std::memory_order_relaxed);
  }
  int32_t GetViewIndex() const { return view_index_.load(std::memory_order_relaxed); }

  // A shake of the amplitude over the frames (-1 endless); StopShake lets it
  // die down over the frames (0 at once). The views apply it when they draw.
  void StartShake(float amplitude, int32_t frames);
  void StopShake(int32_t frames);
  float GetShakeAmplitude() const { return shake_amplitude_; }
  int32_t GetShakeFrames() const { return shake_frames_; }

  // --- The screen and display rectangles (game_camera_targets.cpp): four
  // corner points each, in the views' centred coordinates (x0, y0 ... x3,
  // y3). A target moves each point in a straight line from where it stands,
  // evenly over the frames: after frame i of n it is i / n of the way, after
  // frame n at the target; frames 0 (or less) sets the points at once.
  // Easing 0 is linear (the only one the story asks for).
  static constexpr int32_t kRectWords = 8;
  void SetScreenTarget(const float (&points)[kRectWords], int32_t frames, int32_t easing);
  void SetDisplayTarget(const float (&points)[kRectWords], int32_t frames, int32_t easing);
  const float* GetScreenRect() const { return screen_.now; }
  const float* GetDisplayRect() const { return display_.now; }
  // Frames a rectangle still moves (0 when it stands).
  int32_t GetScreenFramesLeft() const { return screen_.frames - screen_.frame; }
  int32_t GetDisplayFramesLeft() const { return display_.frames - display_.frame; }
  // One frame of both moves (CameraManager::UpdateTargets steps every camera).
  void UpdateTargets();

 private:
  struct RectMove {
    float start[kRectWords], target[kRectWords], now[kRectWords];
    int32_t frames = 0, frame = 0;
  };
  static void _StartMove(RectMove* move, const float (&points)[kRectWords], int32_t frames);
  static void _StepMove(RectMove* move);
  RectMove screen_ = {{-960.0f, -540.0f, 960.0f, -540.0f, -960.0f, 540.0f, 960.0f, 540.0f},
                      {-960.0f, -540.0f, 960.0f, -540.0f, -960.0f, 540.0f, 960.0f, 540.0f},
                      {-960.0f, -540.0f, 960.0f, -540.0f, -960.0f, 540.0f, 960.0f, 540.0f}};
  RectMove display_ = screen_;

  KtCameraLookAt look_at_;
  std::atomic<int32_t> view_index_{-1};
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
  const GameCamera* GetCamera(int32_t slot) const;
  void SetAllCamerasEnabled(bool enabled);
  // One frame of every camera's rectangle moves (the world managers' frame).
  void UpdateTargets();

  // Picking on split screens. Points are on the 1920 x 1080 virtual screen
  // (top-left origin); a quad contains a point inside either of its
  // triangles (top-left, top-right, bottom-left) and (bottom-left, top-right,
  // bottom-right). The first of cameras 0, 1, 2 (enabled ones only) whose
  // screen rectangle holds `point`: its index and the point mapped into its
  // display rectangle (the part of its picture shown there), true; false
  // when none holds it.
  bool FindCameraAtScreenPoint(int32_t* out_camera, float* out_point, const float* point);
  // The same mapping for camera 0-9 without the containment test; false for
  // a missing or disabled camera.
  bool MapScreenToSource(float* out_point, int32_t camera, const float* point);

 private:
  CameraManager() {
    for (int32_t v = 0; v < GameCamera::kViewCount; ++v) cameras_[v].SetViewIndex(v);
  }
  GameCamera cameras_[kCameraCount];
};
