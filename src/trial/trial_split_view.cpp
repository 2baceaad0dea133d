#include "trial/trial_split_view.h"

#include <algorithm>

#include "kernel/degree_math.h"

namespace {

constexpr float kLeft = -960.0f, kRight = 960.0f, kTop = -544.0f, kBottom = 544.0f;
constexpr TrialPoint kTopLeft{kLeft, kTop}, kTopRight{kRight, kTop}, kBottomLeft{kLeft, kBottom},
    kBottomRight{kRight, kBottom};
constexpr int32_t kResetFrames = 10;

TrialPoint Add(TrialPoint a, TrialPoint b) { return {a.x + b.x, a.y + b.y}; }

float Approach(float v, float t, int32_t n) { return v + (t - v) / static_cast<float>(n); }

TrialQuad Full() { return {{kTopLeft, kTopRight, kBottomLeft, kBottomRight}}; }

// The centre of a view's quad: 0 on an axis the quad spans whole, else the
// midpoint of its wider row (taller column).
TrialPoint QuadCentre(const TrialQuad& q) {
  const TrialPoint* c = q.corner;
  TrialPoint centre;
  const bool full_row = (c[0].x == kLeft && c[1].x == kRight) || (c[2].x == kLeft && c[3].x == kRight);
  if (!full_row) {
    const float top = c[1].x - c[0].x, bottom = c[3].x - c[2].x;
    centre.x = top >= bottom ? (c[0].x + c[1].x) * 0.5f : (c[2].x + c[3].x) * 0.5f;
  }
  const bool full_column = (c[0].y == kTop && c[2].y == kBottom) || (c[1].y == kTop && c[3].y == kBottom);
  if (!full_column) {
    const float left = c[2].y - c[0].y, right = c[3].y - c[1].y;
    centre.y = left >= right ? (c[0].y + c[2].y) * 0.5f : (c[1].y + c[3].y) * 0.5f;
  }
  return centre;
}

}  // namespace

TrialPoint TrialSplitView::Intersect(TrialPoint p1, TrialPoint p2, TrialPoint p3, TrialPoint p4) {
  const float d = (p2.y - p1.y) * (p4.x - p3.x) - (p2.x - p1.x) * (p4.y - p3.y);
  if (d == 0.0f) return {};
  const float f = p3.y * p4.x - p4.y * p3.x;
  const float g = p2.x * p1.y - p1.x * p2.y;
  return {((p2.x - p1.x) * f - (p4.x - p3.x) * g) / d, ((p2.y - p1.y) * f - (p4.y - p3.y) * g) / d};
}

void TrialSplitView::Set(TrialPoint centre, float angle_a, float angle_b, int32_t frames, float width_a, float width_b,
                         int32_t view, float offset_x, float offset_y, int32_t layout, TrialSplitViewCameras& cameras) {
  saved_ = current_;
  target_.centre = centre;
  target_.angle_a = angle_a;
  target_.angle_b = angle_b;
  target_.width_a = width_a;
  target_.width_b = width_b;
  if (view >= 0 && view < kViews) target_.offset[view] = {offset_x, offset_y};
  tween_ = std::max(frames, 1);
  Step(layout, cameras);
}

void TrialSplitView::Reset(int32_t layout, TrialSplitViewCameras& cameras) {
  Set({}, 0.0f, 0.0f, kResetFrames, 0.0f, 0.0f, 0, 0.0f, 0.0f, layout, cameras);
}

void TrialSplitView::ReturnToSaved(int32_t layout, TrialSplitViewCameras& cameras) {
  // Read before the first call overwrites the saved values.
  const Values back = saved_;
  for (int32_t view = 0; view < kViews; ++view) {
    Set(back.centre, back.angle_a, back.angle_b, kResetFrames, back.width_a, back.width_b, view, back.offset[view].x,
        back.offset[view].y, layout, cameras);
  }
}

void TrialSplitView::_Compute() {
  const float cx = current_.centre.x, cy = current_.centre.y;
  const float a = current_.angle_a, b = current_.angle_b;
  const TrialPoint p0{cx + SinDeg(a) * 1200.0f, cy - CosDeg(a) * 1200.0f};
  const TrialPoint p1{cx - SinDeg(a) * 1200.0f, cy + CosDeg(a) * 1200.0f};
  const TrialPoint shift_a{SinDeg(a + 90.0f) * current_.width_a, -CosDeg(a + 90.0f) * current_.width_a};
  const TrialPoint p2 = Add(p0, shift_a), p3 = Add(p1, shift_a);
  const TrialPoint half_a{shift_a.x * 0.5f, shift_a.y * 0.5f};
  const TrialPoint m0 = Add(p0, half_a), m1 = Add(p1, half_a);
  const TrialPoint q0{cx - CosDeg(b) * 1500.0f, cy + SinDeg(b) * 1500.0f};
  const TrialPoint q1{cx + CosDeg(b) * 1500.0f, cy - SinDeg(b) * 1500.0f};
  const TrialPoint shift_b{-CosDeg(b + 90.0f) * current_.width_b, SinDeg(b + 90.0f) * current_.width_b};
  const TrialPoint q2 = Add(q0, shift_b), q3 = Add(q1, shift_b);
  line_a_[0] = p0, line_a_[1] = p1, line_a2_[0] = p2, line_a2_[1] = p3;
  line_b_[0] = q0, line_b_[1] = q1, line_b2_[0] = q2, line_b2_[1] = q3;
  TrialPoint* x = points_.x;
  x[0] = Intersect(p0, p1, kTopLeft, kTopRight);
  x[1] = Intersect(p0, p1, kBottomLeft, kBottomRight);
  x[2] = Intersect(p2, p3, kTopLeft, kTopRight);
  x[3] = Intersect(p2, p3, kBottomLeft, kBottomRight);
  x[4] = Intersect(q0, q1, p2, p3);
  x[5] = Intersect(q0, q1, kBottomRight, kTopRight);
  x[6] = Intersect(q2, q3, p2, p3);
  x[7] = Intersect(q2, q3, kBottomRight, kTopRight);
  x[8] = Intersect(q0, q1, kBottomLeft, kTopLeft);
  x[9] = Intersect(q0, q1, p0, p1);
  x[10] = Intersect(q2, q3, kBottomLeft, kTopLeft);
  x[11] = Intersect(q2, q3, p0, p1);
  points_.mid_top = Intersect(m0, m1, kTopLeft, kTopRight);
  points_.mid_bottom = Intersect(m0, m1, kBottomLeft, kBottomRight);
  points_.clip_mid = points_.mid_bottom;
  if (points_.mid_bottom.x > kRight)
    points_.clip_mid = a == 0.0f ? TrialPoint{kRight, 0.0f} : Intersect(m0, m1, kBottomRight, kTopRight);
}

void TrialSplitView::Step(int32_t layout, TrialSplitViewCameras& cameras) {
  tween_ = std::clamp(tween_, tween_ < 0 ? 1 : 0, kMaxTween);
  if (tween_ == 0) return;
  const int32_t n = tween_;
  current_.centre = {Approach(current_.centre.x, target_.centre.x, n),
                     Approach(current_.centre.y, target_.centre.y, n)};
  current_.angle_a = Approach(current_.angle_a, target_.angle_a, n);
  current_.angle_b = Approach(current_.angle_b, target_.angle_b, n);
  current_.width_a = Approach(current_.width_a, target_.width_a, n);
  current_.width_b = Approach(current_.width_b, target_.width_b, n);
  for (int32_t v = 0; v < kViews; ++v) {
    current_.offset[v] = {Approach(current_.offset[v].x, target_.offset[v].x, n),
                          Approach(current_.offset[v].y, target_.offset[v].y, n)};
  }
  --tween_;
  _Compute();

  const float a = current_.angle_a, b = current_.angle_b;
  const TrialPoint* x = points_.x;
  // The clip points, for the corners a divider would put off screen.
  auto s1 = [&] {
    return a == 0.0f ? TrialPoint{kLeft, 0.0f} : Intersect(line_a_[0], line_a_[1], kBottomLeft, kTopLeft);
  };
  auto s2 = [&] {
    return a == 0.0f ? TrialPoint{kRight, 0.0f} : Intersect(line_a2_[0], line_a2_[1], kBottomRight, kTopRight);
  };
  auto s5 = [&] { return b == 0.0f ? TrialPoint{0.0f, kTop} : Intersect(line_b_[0], line_b_[1], kTopLeft, kTopRight); };
  auto s10 = [&] {
    return b == 0.0f ? TrialPoint{0.0f, kBottom} : Intersect(line_b2_[0], line_b2_[1], kBottomLeft, kBottomRight);
  };

  TrialQuad quads[kViews];
  int32_t views = 0;
  const bool single = (layout == 3 || layout == 4) && offscreen_views != 0;
  if (layout == 1) {
    quads[0] = {{kTopLeft, x[0], kBottomLeft, x[1]}};
    if (x[1].x < kLeft) quads[0].corner[2] = quads[0].corner[3] = s1();
    quads[1] = {{x[2], kTopRight, x[3], kBottomRight}};
    if (x[2].x > kRight) quads[1].corner[0] = quads[1].corner[1] = s2();
    views = 2;
  } else if (layout == 2) {
    quads[0] = {{kTopLeft, kTopRight, x[8], x[5]}};
    if (x[5].y < kTop) quads[0].corner[1] = quads[0].corner[3] = s5();
    quads[1] = {{x[10], x[7], kBottomLeft, kBottomRight}};
    if (x[10].y > kBottom) quads[1].corner[0] = quads[1].corner[2] = s10();
    views = 2;
  } else if (layout == 3 && !single) {
    quads[0] = {{kTopLeft, x[0], kBottomLeft, x[1]}};
    if (x[1].x < kLeft) quads[0].corner[2] = quads[0].corner[3] = s1();
    quads[1] = {{x[2], kTopRight, x[4], x[5]}};
    if (x[2].x > kRight) quads[1].corner[0] = quads[1].corner[1] = s2();
    quads[2] = {{x[6], x[7], x[3], kBottomRight}};
    views = 3;
  } else if (layout == 4 && !single) {
    quads[0] = {{x[2], kTopRight, x[3], kBottomRight}};
    if (x[2].x > kRight) quads[0].corner[0] = quads[0].corner[1] = s2();
    quads[1] = {{kTopLeft, x[0], x[8], x[9]}};
    quads[2] = {{x[10], x[11], kBottomLeft, x[1]}};
    if (x[1].x < kLeft) quads[2].corner[2] = quads[2].corner[3] = s1();
    views = 3;
  }
  if (views == 0) {
    // No split (or the panic's single view): the full screen, unmoved.
    const int32_t cameras_shown = single ? 1 : kViews;
    for (int32_t k = 0; k < cameras_shown; ++k) {
      cameras.SetScreenQuad(k, Full());
      cameras.SetViewQuad(k, Full());
    }
    return;
  }
  for (int32_t k = 0; k < views; ++k) {
    TrialQuad screen = quads[k];
    for (TrialPoint& c : screen.corner) {
      c.x = std::clamp(c.x, kLeft, kRight);
      c.y = std::clamp(c.y, kTop, kBottom);
    }
    const TrialPoint centre = QuadCentre(screen);
    TrialQuad view = quads[k];
    for (TrialPoint& c : view.corner) {
      c.x = c.x - centre.x + current_.offset[k].x;
      c.y = c.y - centre.y + current_.offset[k].y;
    }
    cameras.SetScreenQuad(k, screen);
    cameras.SetViewQuad(k, view);
  }
}

bool TrialSplitView::PlaceLabels(int32_t layout, LabelPlace* label0, LabelPlace* label1) const {
  if (layout != 3 && layout != 4) return false;
  const float a = current_.angle_a, b = current_.angle_b;
  if (layout == 3) {
    *label0 = {points_.mid_bottom, a};
    *label1 = {points_.x[3], 90.0f - b};
  } else {
    *label0 = {points_.mid_bottom.x <= 960.0f ? points_.mid_bottom : points_.clip_mid, a};
    *label1 = {points_.x[3], 90.0f - b + 180.0f};
  }
  return true;
}
