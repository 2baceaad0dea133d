// The courtroom kept alive between and during the debates: the five
// mascots' idle-pose programs, the statement lighting with the focused
// lane's speaker, the lane speakers the camera command keeps, character 7's
// glide, the nico statements looping over a scene (the sub-event) and the
// courtroom ring shown and hidden at the story's request.
#include "kernel/log.h"
#include "media/media_install.h"
#include "trial/trial_controller.h"

namespace {

constexpr int32_t kLightingBuilt = 1, kLightingOn = 2, kLightingEnding = 3;
constexpr int32_t kBlockValues = 18;
constexpr int32_t kEntries = 6;
constexpr int32_t kSubEventNumber = 8800, kFirstStatement = 8801, kLastStatement = 8802;
constexpr int32_t kFontAsked = 1, kFontReady = 4, kFontRelease = 5;
constexpr int32_t kRecolourByte = 30;

// The lighting ids' colours; a negative id is black.
constexpr float kLighting[3][4] = {{1.0f, 1.0f, 1.0f, 1.0f}, {0.6f, 0.8f, 1.0f, 1.0f}, {1.0f, 1.0f, 0.525f, 1.0f}};

TrialAmbienceStory& NoAmbience() {
  static TrialAmbienceStory none;
  return none;
}

}  // namespace

TrialAmbienceStory& TrialController::_Ambience() { return ambience_ != nullptr ? *ambience_ : NoAmbience(); }

void TrialController::StepIdlePoses() {
  TrialAmbienceStory& story = _Ambience();
  if (story.IsSceneHeld() || story.GetSplitCount() > 0) return;
  const int32_t program = story.GetIdleProgram();
  const int16_t* row = program >= 0 ? story.GetIdlePoseRow(program) : nullptr;
  if (program >= 0 && row == nullptr) {
    // A program past the table's rows: the poses stop (once) rather than reading past it.
    bool running = false;
    for (int32_t i = 0; i < kIdleCharas; ++i) running = running || idle_timers_[i] != 0 || idle_steps_[i] != 0;
    if (running) KtLog(KtLogLevel::kWarning, "trial: the idle-pose table has no program %d", program);
  }
  if (row == nullptr) {
    for (int32_t i = 0; i < kIdleCharas; ++i) {
      if (idle_timers_[i] == 0 && idle_steps_[i] == 0) continue;
      const int32_t chara = kFirstIdleChara + i;
      if (story.IsCharaPresent(chara)) {
        story.RequestFace(chara, 0);
        story.ResetMotion(chara);
      }
      idle_timers_[i] = idle_steps_[i] = 0;
    }
    return;
  }
  for (int32_t i = 0; i < kIdleCharas; ++i) {
    const int32_t chara = kFirstIdleChara + i;
    if (!story.IsCharaPresent(chara)) continue;
    const int16_t* faces = row + i * kBlockValues;
    const int16_t* motions = faces + kEntries;
    const int16_t* durations = motions + kEntries;
    int32_t& timer = idle_timers_[i];
    int32_t& step = idle_steps_[i];
    if (timer == 0) {
      step = 0;
      timer = durations[0];
      continue;
    }
    if (--timer != 0) continue;
    story.RequestFace(chara, faces[step]);
    if (motions[step] >= 0) story.PlayMotion(chara, motions[step]);
    step = (step + 1) % kEntries;
    timer = durations[step];
  }
}

void TrialController::StepLighting() {
  if (talk_state == kLightingBuilt) {
    talk_state = kLightingOn;
    return;
  }
  if (talk_state == kLightingEnding) {
    talk_state = 0;
    return;
  }
  if (talk_state != kLightingOn) return;
  TrialAmbienceStory& story = _Ambience();
  const int32_t id = story.GetLightingId();
  if (id < 0) {
    story.SetCharaLight(-1, 0, {0.0f, 0.0f, 0.0f, 1.0f}, 0);
    return;
  }
  const float(&c)[4] = kLighting[id < 3 ? id : 0];
  if (camera_blend > 0) {
    // The camera still swings to the new speaker: nobody is singled out yet.
    --camera_blend;
    story.SetCharaLight(-1, 0, c, 0);
    return;
  }
  camera_blend = 0;
  story.SetCharaLight(-1, 0, c, 0);
  const int32_t lane = debates_->focus_lane;
  if (lane >= 0 && lane < 3) story.SetCharaLight(lane_speakers_[lane], 1, c, lane);
}

void TrialController::SetLaneSpeaker(int32_t view) {
  if (talk_state != kLightingOn) return;
  TrialAmbienceStory& story = _Ambience();
  if (story.GetSplitCount() != 0) {
    if (view < 0 || view >= 3) return;
    lane_speakers_[view] = story.GetCameraCharacter(view);
    debates_->focus_lane = view;
  } else {
    debates_->focus_lane = 0;
    lane_speakers_[0] = story.GetCameraCharacter(0);
  }
}

void TrialController::SetGlideTarget(const float (&position)[3], int32_t frames) {
  // A glide starts from where the last one ended; the first one jumps there.
  const bool glided = glide_current_[0] != 0.0f;
  for (int32_t i = 0; i < 3; ++i) glide_current_[i] = glided ? glide_target_[i] : position[i];
  for (int32_t i = 0; i < 3; ++i) glide_target_[i] = position[i];
  figure_move_frames_ = frames;
}

void TrialController::StepGlide() {
  if (figure_move_frames_ > 0) {
    const float n = static_cast<float>(figure_move_frames_);
    for (int32_t i = 0; i < 3; ++i) glide_current_[i] += (glide_target_[i] - glide_current_[i]) / n;
    --figure_move_frames_;
  }
  _Ambience().SetGlidePosition(glide_current_);
}

int32_t TrialController::SetSubEventMode(int32_t mode) {
  switch (mode) {
    case 6:
      sub_mode_ = 6;
      return 1;
    case 3:
      sub_mode_ = 3;
      return debate_state == kFontReady ? 1 : 0;
    case 4:
      sub_mode_ = 2;
      debate_state = kFontAsked;
      return 0;
    default:
      if (debate_state == 0) debate_state = kFontAsked;
      if (debate_state != kFontReady) return 0;
      sub_mode_ = mode;
      return 1;
  }
}

void TrialController::StepSubEvent() {
  TrialAmbienceStory& story = _Ambience();
  switch (sub_mode_) {
    case 1:
      if (sub_started_ == 0 && debate_state == 0) debate_state = kFontAsked;
      sub_mode_ = 2;
      break;
    case 2:
      if (sub_started_ == 0) {
        if (debate_state != kFontReady) break;
        story.StartStatementStream();
        sub_started_ = 1;
        KtMediaReport("trial: murmurs begin");
      }
      debates_->nico.timer = -1.0f;
      sub_mode_ = 5;
      break;
    case 5:
      if (debate_state == kFontReady) StepNicoStatement();
      break;
    case 6:
      if (sub_started_ != 0) {
        story.StopStatementStream();
        sub_mode_ = 7;
        sub_started_ = 0;
      } else {
        sub_mode_ = 0;
      }
      break;
    case 7:
      if (!story.IsStatementStreamStopped()) break;
      sub_mode_ = 0;
      story.SetScriptInt(kSubEventNumber, 0);
      debate_state = kFontRelease;
      KtMediaReport("trial: murmurs end");
      break;
    default:
      break;
  }
}

void TrialController::StepNicoStatement() {
  TrialDebateArea& nico = debates_->nico;
  TrialAmbienceStory& story = _Ambience();
  nico.timer -= 1.0f;
  if (nico.timer > 0.0f) return;
  // The statements first to last in a loop, both held to the ones the file has.
  const int32_t last_known = nico.count > 0 ? nico.count - 1 : 0;
  int32_t first = story.GetScriptInt(kFirstStatement);
  int32_t last = story.GetScriptInt(kLastStatement);
  first = first < 0 ? 0 : first > last_known ? last_known : first;
  last = last < first ? first : last > last_known ? last_known : last;
  ++nico.cursor;
  if (nico.cursor < first || nico.cursor > last) nico.cursor = first;
  if (nico.cursor == 0) nico.timer = 0.0f;
  if (nico.count == 0) return;
  TrialStatementData& s = nico.statements[nico.cursor];
  if (s.type == 0) {
    nico.current_byte = s.position & 0xFF;
    s.speaker = story.GetCameraCharacter(0);
    story.PresentStatement(nico.cursor, s, 0);
    nico.previous_byte = nico.cursor & 0xFF;
  } else if (s.type == 1) {
    story.PresentStatement(nico.cursor, s, kRecolourByte);
  }
  nico.timer += s.duration;
}

int32_t TrialController::SetRingWanted(int32_t wanted) {
  if (wanted == 1) {
    if (ring_state_ == 0) {
      ring_state_ = 1;
      return 1;
    }
    return ring_state_ <= 3 ? 1 : 0;
  }
  if (ring_state_ != 0) ring_state_ = 4;
  return 1;
}

void TrialController::StepRing() {
  TrialAmbienceStory& story = _Ambience();
  switch (ring_state_) {
    case 1:
      story.ShowRing();
      ring_state_ = 2;
      break;
    case 2:
      if (story.IsRingShown()) ring_state_ = 3;
      break;
    case 4:
      story.HideRing();
      ring_state_ = 5;
      break;
    case 5:
      if (story.IsRingHidden()) ring_state_ = 0;
      break;
    default:
      break;
  }
}
