#include "shell/window_shape_region.h"

#include <algorithm>

namespace {

bool IsEmpty(const WindowShapeRect& rect) {
  return rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0;
}

}  // namespace

void FlashShapeRegion(const WindowShapeTable& table, int32_t frame, int32_t view, float quad[kQuadFloatCount]) {
  std::fill(quad, quad + kQuadFloatCount, 0.0f);
  if (table.rows == nullptr || frame < 0 || frame >= table.count || view < 0 || view >= kGameFrameViewCount) return;
  const WindowShapeRow& row = table.rows[frame];
  const int32_t frames[3] = {frame, row.next, row.previous};
  int32_t left = kWindowShapeCanvasWidth, top = kWindowShapeCanvasHeight, right = 0, bottom = 0;
  for (int32_t linked : frames) {
    if (linked >= table.count) return;  // a link out of the table: the table is broken
    const WindowShapeRect& rect = table.rows[linked].rects[view];
    if (IsEmpty(rect)) continue;
    left = std::min<int32_t>(left, rect.left);
    top = std::min<int32_t>(top, rect.top);
    right = std::max<int32_t>(right, rect.right);
    bottom = std::max<int32_t>(bottom, rect.bottom);
  }
  if (left >= right || top >= bottom) return;
  const float l = static_cast<float>(left - 960), r = static_cast<float>(right - 960);
  const float t = static_cast<float>(top - 540), b = static_cast<float>(bottom - 540);
  const float corners[kQuadFloatCount] = {l, t, r, t, l, b, r, b};
  std::copy(corners, corners + kQuadFloatCount, quad);
}

int32_t FollowShapeFrame(const WindowShapeTable& table, int32_t frame, int32_t steps) {
  if (table.rows == nullptr || frame < 0 || frame >= table.count) return -1;
  for (int32_t i = 0; i < steps; ++i) {
    frame = table.rows[frame].next;
    if (frame >= table.count) return -1;
  }
  return frame;
}

bool ShapeRegionForView(const WindowShapeTable& table, int32_t frame, int32_t logic_frames, int32_t view,
                        bool capture_pending, float quad[kQuadFloatCount]) {
  const int32_t shown = FollowShapeFrame(table, frame, logic_frames);
  if (shown < 2 || capture_pending) return false;
  FlashShapeRegion(table, shown, view, quad);
  return true;
}
