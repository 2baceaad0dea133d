#include "trial/scrum_debate.h"

#include <cstdio>

#include "kernel/log.h"
#include "media/pad_input_manager.h"
#include "save/save_gauges.h"
#include "trial/scrum_debate_court.h"
#include "trial/statement_board.h"
#include "trial/trial_hud_link.h"
#include "trial/trial_sound_calls.h"

namespace {

// The sequences' camera patterns.
constexpr int32_t kOpeningPattern = 1131;
constexpr int32_t kIntroPatterns[4] = {1084, 1085, 1086, 1087};
constexpr float kIntroWait = 120.0f;
constexpr int32_t kScrumStatementKind = 2;
constexpr int32_t kPlayLook = 2;  // the views' postprocess type of a debate's play look
constexpr int32_t kFastLook = 4;
constexpr const char* kPlayBlock = "scrum_0.ppp";
constexpr const char* kFastBlock = "nonstop_giron_fast.ppp";

}  // namespace

ScrumDebateInput ReadScrumDebateInput(const PadInputManager* input) {
  ScrumDebateInput in;
  if (input == nullptr) return in;
  in.speed = ReadDebateSpeedInput(input);
  in.anyKey = input->IsAnyKeyTrigger();
  // The first match wins, in the prompt's button order.
  const int32_t pushed[4] = {input->IsPushDTrigger(), input->IsPushATrigger(), input->IsPushSTrigger(),
                             input->IsPushWTrigger()};
  for (int32_t b = 0; b < 4; ++b) {
    if (pushed[b] != 0) {
      in.button = b;
      break;
    }
  }
  return in;
}

ScrumDebate::ScrumDebate(const ScrumDebateLinks& links)
    : speed(speedHost_, links.hud, {0, 0, 0}, links.scales),
      hud_(links.hud),
      cutin_(links.cutin),
      sound_(links.sound),
      court_(links.court),
      sprites_(links.sprites),
      boardHost_(links.boardHost),
      speedHost_(*this) {}

ScrumDebate::~ScrumDebate() = default;

void ScrumDebate::SpeedHost::SetMoversSpeed(float factor) {
  if (scrum_.board_) scrum_.board_->SetSpeed(factor);
  scrum_.court_.SetSpeed(factor);
}

void ScrumDebate::SpeedHost::WriteSpeedMode(int32_t mode) {
  if (scrum_.data != nullptr) scrum_.data->speedMode = static_cast<uint8_t>(mode);
}

void ScrumDebate::SpeedHost::SetFastPostprocess(int32_t on) {
  scrum_.court_.SetViewLook(0, kFastLook, on != 0 ? kFastBlock : nullptr);
}

// The concentration view brings the debate's concentration look, and takes it away again.
void ScrumDebate::SpeedHost::EnterConcentrationView() {
  scrum_.court_.EnterConcentrationView();
  scrum_._SetConcentrationPostprocess();
}

void ScrumDebate::SpeedHost::LeaveConcentrationView() {
  scrum_.court_.LeaveConcentrationView();
  scrum_._SetPlayPostprocess();
}

void ScrumDebate::_Goto(int32_t new_state, int32_t new_step, float limit) {
  state = new_state;
  step = new_step;
  stepTimer = 0.0f;
  stepLimit = limit;
}

bool ScrumDebate::_Waited() {
  stepTimer += 1.0f;
  return stepTimer >= stepLimit;
}

void ScrumDebate::_Camera(int32_t pattern, int32_t character) {
  court_.StartCamera(0, pattern, character, kCameraBlend);
}

void ScrumDebate::StartOpening() { _Goto(kOpening, 1); }

int32_t ScrumDebate::Start(ScrumDebateData* scrum_data, int32_t phase_number) {
  if (scrum_data == nullptr) {
    KtLog(KtLogLevel::kWarning, "ScrumDebate: started without its data");
    return 0;
  }
  if (phase_number < 0 || phase_number >= 50) {
    KtLog(KtLogLevel::kWarning, "ScrumDebate: phase %d is not 0-49; its result is not kept", phase_number);
  }
  data = scrum_data;
  phase = phase_number;
  failure_[0] = '\0';
  speed.ReadGauges();
  speed.factor = 1.0f;
  if (!board_) board_ = std::make_unique<StatementBoard>(sprites_, boardHost_);
  _Goto(kIntro, 5);
  dataFlag = data->flag;
  timeLimit = static_cast<float>(data->timeLimit);
  speed.timeLeft = timeLimit;
  gaugeMode = kGaugeStill;
  hoverDown = 0;
  gaugeVelocity = gaugeValue = gaugeTarget = 0.0f;
  gaugeLook = 0;
  active = 1;
  return 1;
}

void ScrumDebate::Resume(int32_t lock) {
  concentrationLock = lock;
  speed.ReadVoice();
  speed.FillConcentration();
  playOn = 1;
}

int32_t ScrumDebate::StartStatement(const ScrumDebateStatement& next, int32_t slot) {
  if (accepting == 0 || !board_) return 0;
  statement = next;
  elapsed = 0.0f;
  statementNumber = next.number;
  length = static_cast<float>(next.length);
  board_->AddScrum(kScrumStatementKind, next.text, next.record, slot);
  if (next.cameraPattern != -1) _Camera(next.cameraPattern, next.cameraCharacter);
  statementSlot = slot;
  state = kPlay;
  statementDone = 0;
  accepting = 0;
  return 1;
}

void ScrumDebate::EndStatement() {
  if (board_) board_->ReleaseAll();
  elapsed = length;
}

void ScrumDebate::EndPlay() {
  SetSpeedMode(kDebateSpeedNormal);
  playOn = 0;
}

void ScrumDebate::StartClimax() {
  if (data == nullptr) {
    KtLog(KtLogLevel::kWarning, "ScrumDebate: a climax asked for before the debate started");
    return;
  }
  _Goto(kClimax, 12);
}

int32_t ScrumDebate::GetResult() const {
  switch (state) {
    case kPlay:
      return statementDone != 0 ? kResultStatementDone : kResultNone;
    case kClimaxLost:
      return kResultLost;
    case kWon:
      return kResultWon;
    case kTimeUp:
      return kResultTimeUp;
    case kVoiceGone:
      return kResultVoiceGone;
    case kFailed:
      return kResultFailed;
    default:
      return kResultNone;
  }
}

void ScrumDebate::Release() {
  if (board_) {
    board_->ReleasePlates();
    board_.reset();
  }
  court_.SetViewLook(0, kPlayLook, nullptr);
  postprocessKind = 0;
  active = 0;
}

void ScrumDebate::ReleaseIfActive() {
  if (active != 0) Release();
}

int32_t ScrumDebate::StepSpeedAndTime(const DebateSpeedInput& input) {
  const int32_t ran_out = speed.Step(input, {1, concentrationLock == 0 ? 1 : 0, timerRunning});
  elapsed += speed.factor;
  return ran_out;
}

void ScrumDebate::_Fail(const char* what) {
  std::snprintf(failure_, sizeof(failure_), "ScrumDebate: %s", what);
  KtLog(KtLogLevel::kError, "%s", failure_);
  SetSpeedMode(kDebateSpeedNormal);
  Release();
  accepting = 0;
  _Goto(kFailed, 0);
}

void ScrumDebate::_SetPlayPostprocess() {
  if (postprocessKind == 1) return;
  postprocessKind = 1;
  court_.SetViewLook(0, kPlayLook, kPlayBlock);
  court_.SetCharacterShading(1.0f, 1.0f, 1.0f, 1.0f);
}

void ScrumDebate::_SetConcentrationPostprocess() {
  if (postprocessKind == 2) return;
  postprocessKind = 2;
  court_.SetViewLook(0, kPlayLook, nullptr);
  court_.SetCharacterShading(1.0f, 2.0f, 1.0f, 1.0f);
}

void ScrumDebate::Update() { Update(ReadScrumDebateInput(PadInputManager::GetInstance())); }

void ScrumDebate::Update(const ScrumDebateInput& input) {
  if (state == kIdle) return;
  if (board_) board_->Update();
  switch (state) {
    case kOpening:
      _Opening();
      break;
    case kIntro:
      _Intro(input);
      break;
    case kPlay:
      _Play(input);
      break;
    case kClimax:
      _Climax(input);
      break;
    case kWinning:
      _Win();
      break;
    case kTimingOut:
      _TimeUp();
      break;
    case kLosingVoice:
      _VoiceGone();
      break;
    default:
      break;
  }
  if (state != kIdle && state != kFailed) _StepGauge();
}

void ScrumDebate::_Opening() {
  switch (step) {
    case 1:
      court_.StartStandPerformance(0);
      court_.FadeIn(4.0f);
      _Camera(kOpeningPattern, kJudge);
      _Goto(kOpening, 2, 360.0f);
      break;
    case 2:
      if (!_Waited()) break;
      court_.StartStandPerformance(3);
      _Goto(kOpening, 3, 510.0f);
      break;
    case 3:
      if (!_Waited()) break;
      court_.FadeOut(2.0f);
      _Goto(kOpening, 4);
      break;
    case 4:
      if (court_.IsFading() != 0) break;
      court_.StartStandPerformance(0);
      _Goto(kOpeningDone, 0);
      break;
    default:
      break;
  }
}

void ScrumDebate::_Intro(const ScrumDebateInput& input) {
  switch (step) {
    case 5:
      court_.FadeIn(1.0f);
      if (board_) board_->RequestPlates();
      _SetPlayPostprocess();
      hud_.ScrumCommand(2);
      _Camera(kIntroPatterns[0], kJudge);
      court_.StartStandPerformance(4);
      sound_.PlaySe("Q7_SE_363");
      _Goto(kIntro, 6, kIntroWait);
      break;
    case 6:
    case 7:
    case 8: {
      // Any key skips the pages' waits.
      if (!_Waited() && input.anyKey == 0) break;
      const int32_t page = step - 6 + 1;  // the next page, 1-3
      hud_.ScrumCommand(2 + page);
      _Camera(kIntroPatterns[page], kJudge);
      if (step == 8) {
        court_.StartStandPerformance(5);
        sound_.PlaySe("Q7_SE_365");
        sound_.PlaySe("Q7_SE_356");
      } else {
        sound_.PlaySe("Q7_SE_364");
      }
      _Goto(kIntro, step + 1, kIntroWait);
      break;
    }
    case 9:
      if (_Waited()) _Goto(kIntro, 10);
      break;
    case 10:
      sound_.PlaySe("Q7_SE_359");
      accepting = 1;
      _Goto(kReady, 0);
      break;
    default:
      break;
  }
}

void ScrumDebate::_Play(const ScrumDebateInput& input) {
  if (playOn == 0) return;
  if (statementDone == 0 && elapsed >= length && board_ && board_->AllFinished()) {
    statementDone = 1;
    accepting = 1;
  }
  if (StepSpeedAndTime(input.speed) != 0) {
    accepting = 0;
    _Goto(kTimingOut, 28);
    return;
  }
  speed.voice = SaveGauges::GetVoice();
  if (speed.voice == 0) {
    accepting = 0;
    _Goto(kLosingVoice, 32);
  }
}
