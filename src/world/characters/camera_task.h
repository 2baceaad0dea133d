#pragma once
// The render side of cameras 0-2: one CameraTask each under the root task,
// fed once a logic frame with what the camera draws with (enabled, the view
// whose picture it shows, its screen and source quads), posted only when that
// changed. While view targets are on, each task clears its view's scene
// targets in task phase 1 (a view's 3D starts from a clean scene target, as
// views share it), and in task phase 2 draws its view's picture onto the
// screen: the part inside the source quad, stretched over the screen quad,
// at the DIVISION node of its view (opaque, no depth). The screen under the
// views is cleared once a frame before the first of them.
#include <cstdint>

#include "kernel/task.h"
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
};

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

  // Camera 0-2's task, null before CreateCameraTasks or once it is gone (window thread).
  static CameraTask* Get(int32_t camera);

 private:
  int32_t camera_;
  CameraDrawRecord record_;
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
