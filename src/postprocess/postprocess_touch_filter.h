#pragma once
// `TouchFilterTextures`: the holder of the touch filter, a "touch" image laid
// over the stage by a transform. The stage's scene pass draws into the
// holder's target while the filter is on and a postprocess step reads it.
// For the stage the holder takes the filter's settings from the stage's
// record when a stage is set up, switches the filter on and off in step
// with the window thread (the switch is posted, so the stage model's flag and
// the applied value change between frames), and every logic frame hands the
// transform and parameters to the stage model. Setters and the update run on
// the logic thread; the current target is the window thread's.
#include <atomic>
#include <cstdint>
#include <functional>

class Kt2RenderBuffer;
struct KtRenderTarget;

// The stage's touch-filter record (part of the stage settings), in its order.
struct TouchFilterRecord {
  int32_t enabled = 0;
  int32_t texture = 0;
  float offset_x = 0.0f, offset_y = 0.0f;
  float angle_x = 0.0f, angle_y = 0.0f, angle_z = 0.0f;  // degrees
  float scale_x = 1.0f, scale_y = 1.0f;
  float strength = 1.0f;
};

// The stage model's touch-filter fields the holder writes.
struct TouchFilterModelFields {
  float transform[4][4] = {};  // rows: a point is scaled, rotated, then offset
  float strength = 1.0f;
  float second = 0.5f;
  int32_t texture = 0;  // the resident image "touch_%02d.srd" of this number
  int32_t mode = 0;     // 0 with the holder's first flag, else 2
  int32_t second_flag = 1;
};

// What the holder works on besides itself: the window thread and the stage
// model. The base runs the switch at once and has no stage model.
class TouchFilterLinks {
 public:
  virtual ~TouchFilterLinks() = default;
  // Runs `work` on the window thread between two frames.
  virtual void PostToWindowThread(std::function<void()> work) { work(); }
  // Whether the stage model has its model object (the fields go nowhere else).
  virtual bool HasStageModel() const { return false; }
  // The model's touch-filter flag set with the fields, or cleared.
  virtual void SetStageFilter(const TouchFilterModelFields& /*fields*/) {}
  virtual void ClearStageFilterFlag() {}
  // Window thread, with the switch: the postprocess step that reads the
  // target joins the views' chains (1) or leaves them (0).
  virtual void SetPostprocessStep(int32_t /*on*/) {}
};

class TouchFilterTextures {
 public:
  static TouchFilterTextures* GetInstance();

  KtRenderTarget* GetCurrentTarget() const { return current_; }
  void SetCurrentTarget(KtRenderTarget* target) { current_ = target; }

  // What the holder works on (must outlive it; the base's answers until set).
  void SetLinks(TouchFilterLinks& links) { links_ = &links; }
  // A stage has been set up: its record (null: none) switches the filter on
  // with its settings, or off. Only a change of the switch is posted.
  void SetupFromStage(const TouchFilterRecord* record);
  // The stage was released (0) or the filter is switched: nothing when
  // enabled and applied both already equal `on`; else posted.
  void SetEnabled(int32_t on);
  // One logic frame: while enabled, the transform to the stage model.
  void Update();
  // The texture becomes the resident image "touch_%02d.srd" of number n.
  void SelectTexture(int32_t n) { texture_ = n; }
  // The transform of the current settings (rows; scale, rotation, offset).
  void ComputeTransform(float out[4][4]) const;
  // Back to the state of a new holder (the world's set-up).
  void Reset();
  // Window thread: the display-size colour target "TouchFilter" (its own
  // render buffer, kind 1, one target) becomes the current target; false,
  // keeping none, without a graphic server or when the target has no texture.
  // A second call keeps the target it has. ReleaseTarget gives it up.
  bool CreateTarget();
  void ReleaseTarget();

  int32_t IsEnabled() const { return enabled_.load(); }
  int32_t IsApplied() const { return applied_.load(); }
  int32_t GetTexture() const { return texture_; }
  // Window thread: whether the stage's TOUCH pass draws this frame (the
  // switch applied on and a target to draw into).
  bool IsActive() const { return applied_.load() != 0 && current_ != nullptr; }
  float GetStrength() const { return strength_; }
  float GetSecond() const { return second_; }

 private:
  TouchFilterTextures() = default;
  void _PostSwitch(int32_t on);

  KtRenderTarget* current_ = nullptr;
  Kt2RenderBuffer* buffer_ = nullptr;
  TouchFilterLinks default_links_;
  TouchFilterLinks* links_ = &default_links_;
  // The window thread's switch writes both while the logic thread reads them.
  std::atomic<int32_t> enabled_{0};  // logic side
  std::atomic<int32_t> applied_{0};  // window side
  int32_t texture_ = 0;
  float strength_ = 1.0f;
  float second_ = 0.5f;
  int32_t flags_[2] = {1, 1};
  float offset_[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float angles_[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // degrees
  float scale_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};
