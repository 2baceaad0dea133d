#pragma once
// The game cameras: ten slots, each a GameCamera that the story, exploration
// and the trial aim and bind to the views. Made once during start-up, before
// the logic thread runs, and never deleted.
//
// A camera lives on the logic thread: its position, three angles, field of
// view, clip planes and two screen quads, one tween per property and a random
// shake, stepped once a logic frame (CameraManager::Update). What it draws
// with goes to its render-side twin, a CameraTask, as a record posted only
// when it changed (camera_task.h).
#include <atomic>
#include <cstdint>

#include "kernel/camera.h"

class KtPad;

// The heading of a look-at camera in degrees about the vertical axis: 0
// looking along +z, 90 along +x; 0 when it looks straight up or down.
float LookAtYawDegrees(const KtCameraLookAt& look_at);

class GameCamera {
 public:
  static constexpr float kDefaultFieldOfView = 60.0f;  // degrees
  static constexpr float kDefaultNear = 0.1f;
  static constexpr float kDefaultFar = 5000.0f;

  // Quads are four corners (x, y) in the order top-left, top-right,
  // bottom-left, bottom-right on the virtual screen with its origin at the
  // centre, y down; the default covers 1920 x 1088.
  static constexpr int32_t kRectWords = 8;
  static constexpr float kDefaultQuad[kRectWords] = {-960.0f, -544.0f, 960.0f, -544.0f,
                                                     -960.0f, 544.0f,  960.0f, 544.0f};

  // Tween curves: 0 linear, 1 sine ease-in-out, 2 smoothstep, 3 smootherstep,
  // 4 exponential ease-out; any other mode holds the start until the last
  // frame, which lands on the target.
  enum TweenMode : int32_t { kLinear = 0, kSine = 1, kSmoothstep = 2, kSmootherstep = 3, kEaseOut = 4 };
  // The seven tweened properties, in their order.
  enum TweenSlot : int32_t { kPosition, kPitch, kYaw, kRoll, kFov, kSourceQuad, kScreenQuad, kTweenSlots };

  GameCamera() { Reset(); }
  explicit GameCamera(int32_t index) : index_(index) { Reset(); }

  // Field of view 60, position (0, 0, 0, 1), angles, displacement and shake
  // zero, both quads the default, every tween at rest on the current values,
  // clips 0.1 and 5000. Enabled, the view index and the tween modes stay.
  void Reset();

  // Each tween starts from the current value and reaches `target` on update
  // `frames` (frames 0 sets it at once); a new call restarts it from where
  // the value stands. The yaw turns the shorter way round.
  void TweenPosition(float x, float y, float z, float w, uint32_t frames, int32_t mode);
  void TweenPitch(float target, uint32_t frames, int32_t mode);
  void TweenYaw(float target, uint32_t frames, int32_t mode);
  void TweenRoll(float target, uint32_t frames, int32_t mode);
  void TweenFov(float target, uint32_t frames, int32_t mode);
  void TweenSourceQuad(const float (&corners)[kRectWords], uint32_t frames, int32_t mode);
  void TweenScreenQuad(const float (&corners)[kRectWords], uint32_t frames, int32_t mode);
  bool IsTweenFinished() const;
  // Frames the tween of `slot` still runs (0 when it stands).
  uint32_t GetTweenFramesLeft(TweenSlot slot) const {
    return slot >= 0 && slot < kTweenSlots ? tweens_[slot].length - tweens_[slot].counter : 0;
  }

  // A shake of the amplitude over the frames (negative: until stopped), fading
  // linearly to nothing over its frames; StopShake(n > 0) fades it from full
  // amplitude over n frames, StopShake(0) ends it at once.
  void StartShake(float amplitude, int32_t frames);
  void StopShake(int32_t frames);
  bool IsShakeFinished() const { return shake_amplitude_ == 0.0f; }
  float GetShakeAmplitude() const { return shake_amplitude_; }
  int32_t GetShakeFrames() const { return static_cast<int32_t>(shake_length_); }
  // The shake's offset of this frame (x, y, z), added to the position handed over.
  const float* GetShakeOffset() const { return shake_offset_; }

  // One logic frame: while enabled the tweens step, then the shake; then,
  // enabled or not, the debug free camera follows `pad` (the first pad; null
  // leaves it still) while it is on.
  void Update(const KtPad* pad = nullptr);

  // The debug free camera (nothing in the game turns it on): the pad's right
  // stick turns its own angles over the camera's (R3 levels them), the left
  // stick walks its offset along the heading, L1 / R1 lower and raise it, L3
  // puts it back. Handed over with the camera only while on.
  void SetDebugFreeCamera(bool on) { debug_on_ = on; }
  bool IsDebugFreeCamera() const { return debug_on_; }
  void SetDebugSpeeds(float move, float turn) { debug_move_speed_ = move, debug_turn_speed_ = turn; }
  const float* GetDebugOffset() const { return debug_offset_; }
  const float* GetDebugAngles() const { return debug_angles_; }

  const float* GetPosition() const { return position_; }
  // Position before the latest tween step minus after it (zero at rest).
  const float* GetLastDisplacement() const { return displacement_; }
  float GetPitch() const { return pitch_; }
  float GetYaw() const { return yaw_; }
  float GetRoll() const { return roll_; }
  float GetFov() const { return fov_; }
  float GetNear() const { return near_; }
  void SetNear(float distance) { near_ = distance; }
  float GetFar() const { return far_; }
  void SetFar(float distance) { far_ = distance; }
  const float* GetSourceQuad() const { return source_; }
  const float* GetScreenQuad() const { return screen_; }
  int32_t GetIndex() const { return index_; }

  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }

  // The look-at camera the views draw with, and its heading (camera-facing
  // quads turn by it). Exploration, the trial and the story aim it directly;
  // a tween of the position or an angle poses it from them instead (eye at
  // the position, looking 100 units ahead along pitch and yaw, with the
  // roll), each frame, until someone takes the look-at to aim it again.
  KtCameraLookAt* GetLookAt() {
    posed_by_angles_ = false;
    return &look_at_;
  }
  bool IsPosedByAngles() const { return posed_by_angles_; }
  const KtCameraLookAt* GetLookAt() const { return &look_at_; }
  float GetLookAtYaw() const { return LookAtYawDegrees(look_at_); }

  // The view (0-2) the camera renders, -1 none. Cameras 0-2 start on their
  // own view; the cut-in screen moves them while its panels show. The logic
  // thread sets it and the window thread's camera step reads it alone, so it
  // is one atomic word (read it once per use).
  static constexpr int32_t kViewCount = 3;
  void SetViewIndex(int32_t view) {
    view_index_.store(view >= 0 && view < kViewCount ? view : -1, std::memory_order_relaxed);
  }
  int32_t GetViewIndex() const { return view_index_.load(std::memory_order_relaxed); }

 private:
  friend class CameraManager;
  // Every tweened value, as the current, start and target sets hold them.
  struct Values {
    float position[4];
    float pitch, yaw, roll, spare;
    float fov;
    float source[kRectWords];
    float screen[kRectWords];
  };
  struct Tween {
    uint32_t length = 0, counter = 0;
    int32_t mode = kLinear;
  };
  Values _Current() const;
  void _Start(TweenSlot slot, uint32_t frames, int32_t mode);
  void _StepTweens();
  void _StepShake();
  void _StepDebug(const KtPad& pad);
  void _Pose();

  int32_t index_ = 0;
  bool enabled_ = true;
  float near_ = kDefaultNear, far_ = kDefaultFar;
  float position_[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float displacement_[4] = {};
  float pitch_ = 0.0f, yaw_ = 0.0f, roll_ = 0.0f, spare_ = 0.0f;
  float fov_ = kDefaultFieldOfView;
  float source_[kRectWords] = {};
  float screen_[kRectWords] = {};
  Values start_ = {}, target_ = {};
  Tween tweens_[kTweenSlots];
  float shake_offset_[4] = {};
  float shake_amplitude_ = 0.0f, shake_counter_ = 0.0f, shake_length_ = 0.0f;
  bool debug_on_ = false;
  float debug_move_speed_ = 0.1f, debug_turn_speed_ = 1.0f;
  float debug_offset_[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float debug_angles_[4] = {};  // pitch, yaw, roll, spare

  KtCameraLookAt look_at_;
  bool posed_by_angles_ = false;
  std::atomic<int32_t> view_index_{-1};
};

class CameraManager {
 public:
  static constexpr int32_t kCameraCount = 10;

  // The singleton: Create makes it unless it exists; GetInstance is null before.
  static CameraManager* Create();
  static CameraManager* GetInstance();
  // Deletes it (the game never does; tests do between cases).
  static void Destroy();

  // Camera 0-9 (the index taken unsigned); null outside.
  GameCamera* GetCamera(int32_t slot);
  const GameCamera* GetCamera(int32_t slot) const;
  void SetAllCamerasEnabled(bool enabled);
  // One logic frame of every camera, in slot order (the world managers'
  // frame, late in it, not while the world is paused); `pad` drives the
  // debug free cameras.
  void Update(const KtPad* pad = nullptr);

  // Screen-point mappings. Points are on the 1920 x 1080 virtual screen
  // (top-left origin); a quad contains a point inside either of its
  // triangles (top-left, top-right, bottom-left) and (bottom-left, top-right,
  // bottom-right).
  // A point of camera `camera`'s picture mapped onto the screen: for a camera
  // above 2 the point itself and true; false for a missing or disabled
  // camera; else whether its source quad holds the point.
  bool MapSourceToScreen(float* out_point, int32_t camera, const float* point);
  // The first of cameras 0, 1, 2 (enabled ones only) whose screen quad holds
  // `point`: its index and the point mapped into its source quad (the part of
  // its picture shown there), true; false when none holds it.
  bool FindCameraAtScreenPoint(int32_t* out_camera, float* out_point, const float* point);
  // The same mapping for camera 0-9 without the containment test; false for
  // a missing or disabled camera.
  bool MapScreenToSource(float* out_point, int32_t camera, const float* point);

 private:
  CameraManager() {
    for (int32_t c = 0; c < kCameraCount; ++c) cameras_[c].index_ = c;
    for (int32_t v = 0; v < GameCamera::kViewCount; ++v) cameras_[v].SetViewIndex(v);
  }
  GameCamera cameras_[kCameraCount];
};
