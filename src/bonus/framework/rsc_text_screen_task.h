#pragma once
// The least screen of a bonus mode: a title and a few lines of text in the
// middle of the screen, left with decide or cancel. The main tasks of the
// modes whose screens are not built yet are this screen, so each mode runs
// from the title to its end and back.
#include <cstdint>
#include <vector>

#include "bonus/framework/rsc_task_base.h"

// Decide or cancel pressed this frame, as PadInputManager reads them (the
// kept pad's buttons, the keys of return_button and of cancel, a click).
bool RscIsDecideOrCancelTriggered();

class RscTextScreenTask : public RscTaskBase {
 public:
  static constexpr int32_t kMaxLines = 4;
  static constexpr int32_t kLineBytes = 96;
  static constexpr float kTitleY = 400.0f;
  static constexpr float kTitleHeight = 56.0f;
  static constexpr float kLineY = 500.0f;
  static constexpr float kLinePitch = 44.0f;
  static constexpr float kLineHeight = 32.0f;

  struct Line {
    const char* text;
    float y;
    float size;
    uint32_t color;
  };

  // `title`: a static ASCII text.
  explicit RscTextScreenTask(const char* title) : title_(title) {}

  // Line `i` (0-3) below the title; null or "" clears it. ASCII, cut to kLineBytes - 1 bytes.
  void SetLine(int32_t i, const char* text);
  // What the screen shows now, top to bottom (the drawing and the tests read it).
  std::vector<Line> Lines() const;

  // Reads decide and cancel; either finishes the screen.
  void Update() override;
  void Draw() override;
  int32_t IsFinished() const override { return finished_ ? 1 : 0; }

 private:
  const char* title_;
  char lines_[kMaxLines][kLineBytes] = {};
  bool finished_ = false;
};
