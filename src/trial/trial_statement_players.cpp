// The debates' statement players: each walks its area's statements against
// a timer run down by the runner's speed, hands the next statement to the
// runner when the timer is out and adds the statement's duration. The
// runner draws and judges; the players only feed it in time.
#include "trial/trial_controller.h"
#include "trial/trial_hud_link.h"

namespace {

constexpr int32_t kSpoken = 0, kRecolour = 1, kSectionBreak = 2, kBreak = 3, kCameraCut = 4;
constexpr int32_t kFocusFrames = 20;
constexpr int32_t kSpeakerBlendFrames = 15;
constexpr int32_t kNonstop = TrialDebateRunner::kNonstop;

}  // namespace

void TrialController::StepNonstopStatement() {
  TrialDebateRunner& runner = *runner_;
  TrialDebateArea& a = debates_->nonstop;
  a.timer -= runner.GetSpeed(kNonstop);
  _StepEffectSlotFive(a);
  if (a.timer > 0.0f || !runner.IsRunning(kNonstop)) return;
  if (++a.cursor == 0) a.timer = 0.0f;
  if (a.cursor >= a.count) {
    current_effect_slot_ = -1;
    return;
  }
  const TrialStatementData& s = a.statements[a.cursor];
  if (s.type == kSpoken) {
    _ShowStatementEffect(s);
    a.current_byte = s.position;
    _Story().SetLightingId(s.lighting);
    // A new speaker: the camera blends over 15 frames before the lighting singles anyone out.
    if (s.speaker != debates_->speaker) camera_blend = kSpeakerBlendFrames;
    debates_->speaker = s.speaker;
    a.lane_speaker = s.speaker;
    runner.Present(0, a.cursor, s.position);
    _Hud().SetSpeakerInfo(s.position, s.speaker, s.face);
    a.previous_byte = a.cursor;
  } else if (s.type == kCameraCut) {
    _TakeDownPreviousEffect();
    _Story().SetLightingId(s.lighting);
    debates_->speaker = s.speaker;
    a.lane_speaker = s.speaker;
    runner.CutTo(0, a.cursor);
  }
  a.timer += s.duration;
}

void TrialController::StepRebuttalStatement() {
  TrialDebateRunner& runner = *runner_;
  constexpr int32_t kRunner = TrialDebateRunner::kRebuttal;
  TrialDebateArea& a = debates_->rebuttal;
  a.timer -= runner.GetSpeed(kRunner);
  if (a.timer > 0.0f || !runner.IsRunning(kRunner) || a.count == 0) return;
  if (a.section_count > 0 && a.cursor == a.CurrentSection().Last()) return;
  if (++a.cursor >= a.count) {
    // The list wraps to its first statement and section.
    a.cursor = 0;
    current_effect_slot_ = 0;
    a.section = 0;
  }
  if (a.cursor == 0) a.timer = 0.0f;
  if (a.section_count > 0 && a.cursor == a.CurrentSection().first) {
    _Hud().SetStatementCount(a.CurrentSection().speakers);
  }
  const TrialStatementData& s = a.statements[a.cursor];
  if (s.type == kSpoken || s.type == kSectionBreak) {
    if (s.type == kSpoken && s.answer_bullet == a.right_id && a.right_id >= 0) debates_->mark_reached = 1;
    debates_->speaker = s.speaker;
    runner.Present(0, a.cursor, s.position);
    if (s.type == kSpoken) {
      // The plate counts the section's speakers by its texts, ten to a speaker.
      const int32_t first = a.statements[a.section_count > 0 ? a.CurrentSection().first : 0].text_index;
      _Hud().SetSpeakerInfo((s.text_index - first) / 10, s.speaker, s.face);
    }
    a.previous_byte = a.cursor;
    _Story().SetLightingId(s.lighting);
  } else if (s.type == kCameraCut) {
    debates_->speaker = s.speaker;
    runner.CutTo(0, a.cursor);
  }
  a.timer += s.duration;
}

void TrialController::_BreakLabels(int32_t lane) {
  DebateBlock& d = *debates_;
  // The break's labels go on the two other lanes.
  const int32_t first = lane == 0 ? 1 : 0, second = lane == 2 ? 1 : 2;
  _Hud().SetWordOff(0, first, "fl_in");
  _Hud().SetWordOff(1, second, "fl_in");
  _Story().PlaySe("Q7_SE_343");
  d.break_lane = lane;
  d.break_counter = 0;
}

void TrialController::StepPanicStatement(int32_t lane) {
  if (lane < 0 || lane >= kPanicLanes) return;
  TrialDebateRunner& runner = *runner_;
  DebateBlock& d = *debates_;
  TrialDebateArea& a = d.panic[lane];
  a.timer -= runner.GetSpeed(kNonstop);
  if (a.timer > 0.0f || !runner.IsRunning(kNonstop)) return;
  if (++a.cursor == 0) a.timer = 0.0f;
  if (a.cursor >= a.count) return;
  const TrialStatementData& s = a.statements[a.cursor];
  if (s.type == kSpoken || s.type == kBreak) {
    a.current_byte = s.position;
    if (lane == d.focus_lane) _Hud().SetSpeakerInfo(s.position, s.speaker, s.face);
    a.voice_delay = s.voice_delay;
    if (s.lane_camera != -1) _Story().SetLaneCameraPattern(lane, s.lane_camera);
    if (s.type == kBreak) {
      if (s.voice_delay == 0.0f && d.break_lane == -1) _BreakLabels(lane);
    } else if (lane == d.break_lane) {
      _Hud().SetWordOff(0, 1, "fl_out");
      _Hud().SetWordOff(1, 2, "fl_out");
      d.break_lane = -1;
    }
    a.lane_speaker = s.speaker;
    debates_->speaker = s.speaker;
    runner.Present(lane, a.cursor, s.position);
    if (s.voice_delay == 0.0f && s.split_switch != 0) _SetLaneSplit(s);
    _Story().SetLightingId(2);
  } else if (s.type == kCameraCut) {
    a.lane_speaker = s.speaker;
    runner.CutTo(lane, a.cursor);
  }
  a.voice_mark = 1.0f;
  a.timer += s.duration;
}

void TrialController::StepPanicVoices() {
  TrialDebateRunner& runner = *runner_;
  DebateBlock& d = *debates_;
  d.focus_candidate = d.break_lane != -1 ? d.break_lane : runner.GetAimLane();
  for (int32_t lane = 0; lane < kPanicLanes; ++lane) {
    TrialDebateArea& a = d.panic[lane];
    if (a.voice_delay <= 0.0f) continue;
    a.voice_delay -= runner.GetSpeed(kNonstop);
    if (a.voice_delay > 0.0f) continue;
    a.voice_delay = 0.0f;
    if (a.cursor < 0 || a.cursor >= a.count) continue;
    const TrialStatementData& s = a.statements[a.cursor];
    if (s.split_switch != 0) _SetLaneSplit(s);
    if (s.type == kBreak) _BreakLabels(lane);
  }
  if (d.focus_candidate == -1 || d.focus_candidate == d.focus_lane) {
    d.focus_counter = 0;
    return;
  }
  if (++d.focus_counter < kFocusFrames) return;
  d.focus_lane = d.focus_candidate;
  d.focus_counter = 0;
  const TrialDebateArea& a = d.panic[d.focus_lane];
  if (a.cursor >= 0 && a.cursor < a.count) {
    const TrialStatementData& s = a.statements[a.cursor];
    _Hud().SetSpeakerInfo(s.position, s.speaker, s.face);
  }
}

void TrialController::_SetLaneSplit(const TrialStatementData& s) {
  SetSplitView({s.split[0], s.split[1]}, s.split[2], s.split[3], static_cast<int32_t>(s.split_tween), 0.0f, 0.0f, 0,
               0.0f, 0.0f);
}

void TrialController::StepScrumStatement() {
  TrialDebateRunner& runner = *runner_;
  constexpr int32_t kRunner = TrialDebateRunner::kScrum;
  TrialDebateArea& a = debates_->scrum;
  a.timer -= runner.GetSpeed(kRunner);
  if (a.timer > 0.0f) return;
  if (_Hud().IsScrumIdle() == 0 || !runner.IsRunning(kRunner)) return;
  // Odd statements answer the claim before them (cursor -1 and odd: the next one; even: the next claim).
  a.cursor += a.cursor == -1 || (a.cursor & 1) != 0 ? 1 : 2;
  if (a.cursor == 0) a.timer = 0.0f;
  if (a.cursor >= a.count) {
    _Hud().ScrumCommand(20);
    _Hud().ScrumCommand(22);
    _Hud().ScrumCommand(24);
    return;
  }
  const TrialStatementData& s = a.statements[a.cursor];
  debates_->speaker = s.speaker;
  runner.Present((a.cursor & 1) == 0 ? 1 : 0, a.cursor, s.position);
  a.previous_byte = a.cursor;
  a.timer += s.duration;
}
