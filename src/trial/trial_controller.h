#pragma once
// TrialController: the class trial's one large object, made by the script
// manager when a scene of the trial kind starts and deleted when it ends. The
// story drives it through its words (mode, phase, request, debate state,
// talk state) and a few calls; so far it holds those words with the rules the
// story relies on, and the trial phases behind them come with their own work.
#include <cstdint>

class TrialController {
 public:
  // Phases in which the controller drives character 7's model (the figure move counts down).
  static constexpr int32_t kFirstFigurePhase = 107;
  static constexpr int32_t kLastFigurePhase = 109;

  // Mode -1, every story word 0, the controller's own indexes -1; the font
  // list's entries after the first are left for the debate parser.
  TrialController();

  // One frame: the talk state moves from 1 to 2 (and from 3 back to 0); the
  // figure move counts down in the figure phases.
  void Frame();

  // 1 when no figure move is pending.
  int32_t IsIdle() const { return figure_move_frames_ == 0 ? 1 : 0; }
  // Asks for a phase: 6 is taken at once; 3 sets phase 3; 4 sets phase 2 and
  // the debate state 1; another request sets the debate state 1 when it is 0.
  // Apart from 6 the request is taken (phase := n, result 1) only while the
  // debate state is 4; else the result is 0.
  int32_t Request(int32_t n);
  // A move of character 7's model over the frames (the counter IsIdle reads).
  void RequestCharaMove(float x, float y, float z, int32_t frames);
  // Below 2 unchanged; 2 or 3 for entries 1 or 2 of the font list; else -1.
  int32_t GetFontSlot(int32_t font) const;

  // The words the story reads and writes directly.
  int32_t mode = -1;  // trial kind 0-4, 5 while a question or spot selection is set up
  int32_t phase = 0;
  int32_t request = 0;
  int32_t debate_state = 0;
  int32_t talk_state = 0;
  int32_t font_list[3] = {1, 0, 0};
  int32_t current_index = -1;

  int32_t GetFigureMoveFrames() const { return figure_move_frames_; }

  // ===== Courtroom camera (trial_controller_camera.cpp)
  // The courtroom camera pattern: a point pair, two values, the frames (0 or
  // less taken as 1), two more values and the pair of one view (0-2; another
  // view is refused, nothing changed). The twelve words hold, as floats, the
  // pair, the two values, the two more values, then the pair of each view.
  static constexpr int32_t kCameraViews = 3;
  static constexpr int32_t kPatternWords = 12;
  bool SetCameraPattern(float x, float y, float a, float b, int32_t frames, float c, float d, int32_t view, float e,
                        float f);
  const float* GetCameraPattern() const { return camera_pattern_; }
  int32_t GetCameraPatternFrames() const { return camera_pattern_frames_; }
  // CAM aimed the courtroom camera of view 0-2 at a speaker: the view whose
  // seat the trial's talk follows (the last one and a count are kept).
  void SetSeatTarget(int32_t view);
  int32_t GetSeatTargetView() const { return seat_target_view_; }
  int32_t GetSeatTargetCount() const { return seat_target_count_; }
  // ===== end courtroom camera

 private:
  int32_t figure_move_frames_ = 0;
  float camera_pattern_[kPatternWords] = {};
  int32_t camera_pattern_frames_ = 0;
  int32_t seat_target_view_ = -1;
  int32_t seat_target_count_ = 0;
  float move_target_[3] = {};
};
