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

  // The courtroom as the story's world commands set it (trial_controller_stage.cpp):
  // the stage, the seats and their mode, the criminal's voice, the three trial cameras' shakes.
  struct Stage {
    int32_t stage = 0, seat_mode = 0, seat_resets = 0, seat_models = 1;
    char criminal_voice[64] = {};
    float shake_amplitude[3] = {};
    int32_t shake_frames[3] = {};
  };
  void SetStage(int32_t on) { stage_.stage = on; }
  void ResetSeats() { ++stage_.seat_resets; }
  void SetSeatMode(int32_t mode) { stage_.seat_mode = mode; }
  void ClearSeatModels() { stage_.seat_models = 0; }
  void SetCriminalVoice(const char* name);
  void StartCameraShake(int32_t camera, int32_t frames, float amplitude);
  void StopCameraShake(int32_t camera, int32_t frames);
  const Stage& GetStage() const { return stage_; }

 private:
  int32_t figure_move_frames_ = 0;
  Stage stage_;
  float move_target_[3] = {};
};
