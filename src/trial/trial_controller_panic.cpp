// The panic debate's states (37-42): three lanes, one speaker each, their
// break labels on the split views' dividers, and the split views themselves
// as the controller keeps them.
#include "kernel/log.h"
#include "trial/trial_controller.h"
#include "trial/trial_hud_link.h"

namespace {

constexpr int32_t kFontReady = 4;
constexpr int32_t kFontRelease = 5;
constexpr int32_t kBreakFrames = 40;
constexpr int32_t kRunner = TrialDebateRunner::kNonstop;

}  // namespace

void TrialController::SetSplitView(TrialPoint centre, float angle_a, float angle_b, int32_t frames, float width_a,
                                   float width_b, int32_t view, float offset_x, float offset_y) {
  split_view_.Set(centre, angle_a, angle_b, frames, width_a, width_b, view, offset_x, offset_y,
                  _Story().GetSplitCount(), _Cameras());
}

void TrialController::SetOffscreenViews(int32_t flag) {
  split_view_.offscreen_views = flag != 0 ? 1 : 0;
  _Story().SetViewTarget(1, flag != 0 ? 0 : 1);
  _Story().SetViewTarget(2, flag != 0 ? 0 : 1);
  split_view_.SetTween(1);
}

void TrialController::PlaceLaneLabels(const char* label) {
  TrialSplitView::LabelPlace first, second;
  if (!split_view_.PlaceLabels(_Story().GetSplitCount(), &first, &second)) return;
  const float at0[2] = {first.position.x, first.position.y};
  const float at1[2] = {second.position.x, second.position.y};
  _Hud().SetPanicLine(0, at0, first.angle, label);
  _Hud().SetPanicLine(1, at1, second.angle, label);
}

void TrialController::_StepPanicLanes() {
  for (int32_t lane = 0; lane < kPanicLanes; ++lane) {
    TrialDebateArea& a = debates_->panic[lane];
    if (a.cursor >= a.count) continue;
    do {
      StepPanicStatement(lane);
    } while (runner_->IsRunning(kRunner) && a.timer <= 0.0f && a.cursor < a.count);
  }
}

void TrialController::_PanicBreakClosed() {
  _Hud().SetWordOff(0, 1, "fl_out");
  _Hud().SetWordOff(1, 2, "fl_out");
}

void TrialController::_PanicViewsOff() {
  _Story().SetSplitCount(0);
  _Story().EnableViewTargets(0);
  _Story().SetViewTarget(0, 1);
  _Story().SetViewTarget(1, 0);
  _Story().SetViewTarget(2, 0);
}

void TrialController::_StepPanic() {
  TrialDebateRunner& runner = *runner_;
  DebateBlock& d = *debates_;
  switch (phase) {
    case 37:
      _Story().AllowHandbookAndPause(0);
      _Story().SetLightingId(-1);
      d.focus_lane = -1;
      d.focus_candidate = 0;
      _Hud().SetCylinderMode(2);
      _Hud().CylinderCommand(0);
      _Hud().DebateControl(0);
      _Hud().SetStatementCount(d.panic[0].speakers);
      runner.Start(kRunner, 1);
      _Story().HideLoadingScreen();
      d.break_counter = d.break_armed = 0;
      d.break_lane = -1;
      for (TrialDebateArea& lane : d.panic) lane.cursor = -1;
      split_view_.offscreen_views = 1;
      _Story().SetViewTarget(1, 0);
      _Story().SetViewTarget(2, 0);
      split_view_.SetTween(1);
      phase = 38;
      return;
    case 38:
      if (_FontState() != kFontReady || _Hud().IsDebateHudReady() == 0) return;
      PlaceLaneLabels("fl_in_start");
      phase = 39;
      return;
    case 39:
      if (!runner.IsReady(kRunner)) return;
      for (TrialDebateArea& lane : d.panic) lane.ResetStatements();
      _Story().SetDebateMenu(1);
      _Story().SetVoiceSpeed(1.0f);
      d.panic[0].voice_mark = 1.0f;
      phase = 40;
      return;
    case 42:
      if (_Story().GetVoice() > 0) {
        for (int32_t lane = 0; lane < kPanicLanes; ++lane) d.panic[lane].ResetStatements();
        _StepPanicLanes();
        ++d.panic[0].restarts;
        phase = 40;
        return;
      }
      PlaceLaneLabels("fl_out");
      _Story().SetLightingId(-1);
      _PanicBreakClosed();
      _Label("ChkHeartZero");
      runner.End(kRunner);
      _PanicViewsOff();
      split_view_.Reset(0, _Cameras());
      _Hud().DebateControl(1);
      debate_state = kFontRelease;
      _Hud().CylinderCommand(4);
      phase = 1;
      return;
    case 40:
      break;
    default:
      return;  // 41 waits for the story's "ChkEnd"
  }
  if (_Story().IsMenuOpen()) return;
  PlaceLaneLabels("fl_in");
  if (d.break_lane != -1 && d.break_counter < kBreakFrames) ++d.break_counter;
  if (runner.TakeBreakSignal() || d.break_armed == 1) {
    d.break_armed = 1;
    if (d.break_counter >= kBreakFrames && d.break_lane != -1) {
      split_view_.ReturnToSaved(_Story().GetSplitCount(), _Cameras());
      _Hud().SetWordOff(0, 1, "fl_out_break");
      _Hud().SetWordOff(1, 2, "fl_out_break");
      d.break_lane = -1;
      d.break_counter = 0;
      d.break_armed = 0;
      _Story().PlaySe("Q7_SE_344");
    }
  }
  const int32_t f = runner.GetFocusLane();
  if (f != -1) {
    const int32_t b = d.break_lane;
    // The two lanes other than the break lane (lanes 0 and 1 when none breaks).
    const int32_t first = b == 0 ? 1 : 0, second = b == 0 || b == 1 ? 2 : 1;
    if (f == first) _Hud().SetWordOff(0, first, "fl_reflect");
    if (f == second) _Hud().SetWordOff(1, second, "fl_reflect");
  }
  const TrialRunnerRecord r = runner.GetRecord(kRunner);
  switch (runner.Result(kRunner)) {
    case 0:
      StepPanicVoices();
      _SyncVoiceSpeed(d.panic[0], runner.GetSpeed(kRunner));
      _StepPanicLanes();
      return;
    case 1:
      if (d.break_lane != -1) {
        _PanicBreakClosed();
        d.break_lane = -1;
      }
      PlaceLaneLabels("fl_out");
      _Jump(40000);
      _Hud().CylinderCommand(3);
      _Story().SetLightingId(-1);
      phase = 41;
      return;
    case 2:
      PlaceLaneLabels("fl_out");
      _PanicBreakClosed();
      _Jump((r.lane + 10) * 1000 + r.label);
      _Hud().DebateControl(1);
      debate_state = kFontRelease;
      _Hud().CylinderCommand(4);
      ++cleared_phases_;
      phase = 1;
      return;
    case 3:
      _Story().SetLightingId(-1);
      PlaceLaneLabels("fl_out");
      if (r.lane != 0) {
        _Story().PlayCourtCamera(0, d.panic[r.lane >= 0 && r.lane < kPanicLanes ? r.lane : 0].lane_speaker,
                                 _Story().GetLaneCameraPattern(r.lane), 0.0f);
        // The views collapse onto lane 0's over one frame: the divider leaves by the right edge.
        split_view_.Set({1200.0f, 0.0f}, 0.0f, 0.0f, 1, 0.0f, 0.0f, 0, 0.0f, 0.0f, _Story().GetSplitCount(),
                        _Cameras());
      }
      _Jump(r.lane * 1000 + r.label);
      phase = 41;
      return;
    case 4:
      PlaceLaneLabels("fl_out");
      _PanicViewsOff();
      _Story().SetLightingId(-1);
      _Label("ChkTimeOut");
      _Hud().DebateControl(1);
      debate_state = kFontRelease;
      _Hud().CylinderCommand(4);
      phase = 1;
      return;
    default:
      return;
  }
}
