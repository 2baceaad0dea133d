#pragma once
// TrialSplitView: the trial controller's split-screen block. During the
// rebuttal showdown and the panic debate the courtroom is shown through two
// or three camera views separated by slanted dividers; the statements, the
// controller's states and the story set targets, and every frame the step
// moves the current values to them, computes the dividers and hands each
// camera the quad of screen it covers and the quad of its picture shown
// there. Coordinates: the 1920 x 1088 virtual screen centred at 0, angles
// in degrees.
//
// How a camera maps its quads is the cameras' business (TrialSplitViewCameras):
// the screen quad is where the view lands, the view quad the part of the
// camera's own full-screen picture (same coordinates) drawn into it, so a
// view quad equal to its screen quad shows the picture unmoved.
#include <cstdint>

struct TrialPoint {
  float x = 0.0f, y = 0.0f;
};

// Corners in the order top-left, top-right, bottom-left, bottom-right.
struct TrialQuad {
  TrialPoint corner[4];
};

// Where the quads go: camera k of the courtroom. The base drops them.
class TrialSplitViewCameras {
 public:
  virtual ~TrialSplitViewCameras() = default;
  virtual void SetScreenQuad(int32_t /*camera*/, const TrialQuad& /*quad*/) {}
  virtual void SetViewQuad(int32_t /*camera*/, const TrialQuad& /*quad*/) {}
};

class TrialSplitView {
 public:
  static constexpr int32_t kViews = 3;
  static constexpr int32_t kMaxTween = 30;

  // The values that tween; each has a current value, a target and a saved one.
  struct Values {
    TrialPoint centre;
    float angle_a = 0.0f, angle_b = 0.0f;
    float width_a = 0.0f, width_b = 0.0f;
    TrialPoint offset[kViews];
  };
  // The dividers' points, kept from the last step (the HUD places its divider labels on them).
  struct Points {
    TrialPoint x[12];
    TrialPoint mid_top, mid_bottom;
    TrialPoint clip_mid;  // the middle line with the right edge, when the bottom one lies past it
  };

  // New targets (the current values saved first, every view's offsets
  // included), the offsets of `view` (0-2; another view keeps its offsets),
  // a tween of `frames` (at least 1), then one step.
  void Set(TrialPoint centre, float angle_a, float angle_b, int32_t frames, float width_a, float width_b, int32_t view,
           float offset_x, float offset_y, int32_t layout, TrialSplitViewCameras& cameras);
  // Every value 0 over 10 frames.
  void Reset(int32_t layout, TrialSplitViewCameras& cameras);
  // Back to the values saved before the last change, over 10 frames.
  void ReturnToSaved(int32_t layout, TrialSplitViewCameras& cameras);
  // The per-frame step for a layout (0 none, 1 two side by side, 2 two one
  // above the other, 3 one left and two right, 4 two left and one right).
  void Step(int32_t layout, TrialSplitViewCameras& cameras);

  // 1 while the panic debate shows all its lanes in one full-screen view.
  int32_t offscreen_views = 0;
  void SetTween(int32_t frames) { tween_ = frames; }
  int32_t GetTween() const { return tween_; }
  const Values& GetCurrent() const { return current_; }
  const Values& GetTarget() const { return target_; }
  const Points& GetPoints() const { return points_; }

  // A divider label placement: where and at what angle, by layout (3 or 4; false for the others).
  struct LabelPlace {
    TrialPoint position;
    float angle = 0.0f;
  };
  bool PlaceLabels(int32_t layout, LabelPlace* label0, LabelPlace* label1) const;

  // The crossing of the lines (p1, p2) and (p3, p4); (0, 0) when parallel.
  static TrialPoint Intersect(TrialPoint p1, TrialPoint p2, TrialPoint p3, TrialPoint p4);

 private:
  void _Compute();
  Values current_;
  Values target_;
  Values saved_;
  int32_t tween_ = 0;
  Points points_;
  TrialPoint line_a_[2], line_a2_[2], line_b_[2], line_b2_[2];  // A, A', B, B'
};
