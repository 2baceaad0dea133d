#pragma once
// The render side of cameras 0-2: one CameraTask each under the root task,
// fed once a logic frame with what the camera draws with (enabled, the view
// whose picture it shows, its pose, field of view and clips, its screen and
// source quads), posted only when that changed. In task phase 1 an enabled
// task poses its look-at camera from the record, which its view draws with
// while the camera drives it (view_camera_handover.h); camera 0's sets the
// sound listener; and, while view targets are on, each task clears its
// view's scene targets (a view's 3D starts from a clean scene target, as
// views share it). In task phase 2 it draws its view's picture onto the
// screen: the part inside the source quad, stretched over the screen quad,
// at the DIVISION node of its view (opaque, no depth). The screen under the
// views is cleared once a frame before the first of them.
#include <cstdint>

#include "kernel/camera.h"
#include "kernel/task.h"
#include "media/sound_player.h"
#include "resource/render_target_textures.h"

class CameraManager;
class GameCamera;
class RenderCommandQueue;

// What a camera hands its task: quads as four corners (x, y) in the order
// top-left, top-right, bottom-left, bottom-right, centred coordinates (x
// -960..960, y -544..544, y down). Compared bytewise: no padding.
struct CameraDrawRecord {
  int32_t enabled = 0;
  int32_t view_index = -1;  // the DIVISION node the picture goes to; -1 none
  float position[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // with the shake's offset
  float angles[4] = {};  // pitch, yaw, roll, spare (degrees)
  float fov = 60.0f, near_clip = 0.1f, far_clip = 5000.0f;
  float source[8] = {-960.0f, -544.0f, 960.0f, -544.0f, -960.0f, 544.0f, 960.0f, 544.0f};
  float screen[8] = {-960.0f, -544.0f, 960.0f, -544.0f, -960.0f, 544.0f, 960.0f, 544.0f};
  // The debug free camera's offset and angles (neutral while it is off).
  float debug_offset[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float debug_angles[4] = {};
  // A camera aimed directly (exploration, the trial and the story aim its
  // look-at rather than tween its angles) hands over where it looks as it
  // was aimed: its target (with the shake's offset), up and roll (radians),
  // so that its view is the very one it was aimed at; `position` is then its
  // eye and `angles` the heading and tilt of its line of sight.
  int32_t aimed = 0;
  float target[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
  float roll = 0.0f;
};

// The look-at camera a record poses: the eye at its position plus the debug
// offset, looking 100 units along its pitch and yaw plus the debug angles
// (yaw 0 and pitch 0 along +z with +y up, a positive pitch looking down),
// the target without the debug offset, rolled by roll plus debug roll; the
// angles wrapped into [-180, 180) degrees first. An aimed camera's look-at
// is its eye (plus the debug offset), target, up and roll as handed over,
// its debug angles left aside.
void PoseCameraLookAt(const CameraDrawRecord& record, KtCameraLookAt* out);

// Where camera 0 hears from: at the record's position (without the debug
// offset), still, facing 10 units along the line from the posed eye to its
// target (no facing when they meet), the top up.
struct CameraListener {
  KtSoundVector position, velocity, front, top;
};
CameraListener MakeCameraListener(const CameraDrawRecord& record);

// One camera's composite quad: positions in clip space, texture coordinates
// of its view's picture (1920 x 1080, corner (-960, -540) at 0, 0).
struct CameraCompositeVertex {
  float x, y, u, v;
};
// The four vertices of `record` in strip order (its corner order).
void MakeCameraCompositeQuad(const CameraDrawRecord& record, CameraCompositeVertex (&out)[4]);

class CameraTask final : public KtTask {
 public:
  static constexpr int32_t kCameraCount = 3;

  CameraTask(KtTask* parent, int32_t camera);
  ~CameraTask() override;
  CameraTask(const CameraTask&) = delete;
  CameraTask& operator=(const CameraTask&) = delete;

  void PrePhase1() override;
  void PrePhase2() override;

  int32_t camera() const { return camera_; }
  const CameraDrawRecord& record() const { return record_; }
  void SetRecord(const CameraDrawRecord& record) { record_ = record; }
  // The look-at camera phase 1 posed last; null before the first pose.
  KtCameraLookAt* GetPosedLookAt() { return posed_ ? &look_at_ : nullptr; }

  // Camera 0-2's task, null before CreateCameraTasks or once it is gone (window thread).
  static CameraTask* Get(int32_t camera);

 private:
  int32_t camera_;
  CameraDrawRecord record_;
  KtCameraLookAt look_at_;
  bool posed_ = false;
  KtRenderTargetTextures<4> textures_;
};

// Window thread, once: the tasks of cameras 0-2 under `parent` (a second call
// does nothing while they live). The logic side posts every record again.
void CreateCameraTasks(KtTask& parent);

// Logic thread, once a logic frame: each of cameras 0-2's record is posted
// to its task when it differs from the last one posted.
void HandOverCameraRecords(CameraManager& cameras, RenderCommandQueue& queue);

// The record camera `camera` hands over now.
CameraDrawRecord MakeCameraDrawRecord(const GameCamera& camera);
