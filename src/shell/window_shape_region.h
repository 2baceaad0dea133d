#pragma once
// The screen region of a view bounded by the message window's shape: each
// frame of the window's flash animation has one rectangle per view, and the
// region covers a frame's rectangle together with its neighbours' so that a
// moving window never uncovers the view between logic frames.
#include <cstdint>

#include "shell/game_views.h"

constexpr int32_t kWindowShapeCanvasWidth = 1920;
constexpr int32_t kWindowShapeCanvasHeight = 1088;

// A rectangle in canvas pixels; all zero means none.
struct WindowShapeRect {
  uint16_t left, top, right, bottom;
};

// One frame of the window animation. The frames form runs of consecutive
// numbers: `next` is the following frame except at the end of a run (the
// frame itself), `previous` the preceding one except at the start of a run.
struct WindowShapeRow {
  WindowShapeRect rects[kGameFrameViewCount];
  uint16_t next;
  uint16_t previous;
};

struct WindowShapeTable {
  const WindowShapeRow* rows = nullptr;
  int32_t count = 0;
};

// The quad (kQuadFloatCount floats, centred coordinates) bounding the
// rectangles of `frame`, its next and its previous frame for `view`, empty
// rectangles ignored. All corners 0 when nothing is left, or when the frame,
// a link or the view lies outside the table.
void FlashShapeRegion(const WindowShapeTable& table, int32_t frame, int32_t view, float quad[kQuadFloatCount]);

// The window's frame `steps` logic frames after `frame` (the next link taken
// once per step); -1 when a frame lies outside the table.
int32_t FollowShapeFrame(const WindowShapeTable& table, int32_t frame, int32_t steps);

// The shape half of a view's region set-up: the window's current `frame`
// advanced by the logic frames that ran in this window frame; from frame 2 on,
// and unless the view has a capture pending, `quad` becomes that frame's
// region and the result is true. Otherwise `quad` is left alone.
bool ShapeRegionForView(const WindowShapeTable& table, int32_t frame, int32_t logic_frames, int32_t view,
                        bool capture_pending, float quad[kQuadFloatCount]);
