#include "trial/nonstop_debate.h"

#include <algorithm>

#include "kernel/log.h"
#include "save/save_gauges.h"
#include "trial/saiban_manager.h"
#include "trial/trial_cutin_link.h"
#include "trial/trial_hud_link.h"
#include "trial/trial_skills.h"
#include "trial/trial_sound_calls.h"

namespace {

// The controller's start cut-in of each kind; a code is slot x 3 + action.
constexpr int32_t kCutinOfKind[3] = {0, 1, 3};
constexpr int32_t kCutinLoad = 0, kCutinPlay = 1, kCutinRelease = 2;
constexpr int32_t kCutinLoaded = 0, kCutinEnded = 1;

}  // namespace

NonstopDebate::NonstopDebate(const NonstopDebateLinks& links) : speed(*this, links.hud), links_(links) {}

NonstopDebate::~NonstopDebate() { ReleaseIfActive(); }

bool NonstopDebate::Start(int32_t debate_kind, NonstopDebateData* nonstop, MassPanicData* panic, int32_t trial_phase) {
  const bool panic_kind = debate_kind == kMassPanic;
  if (debate_kind < kNonstop || debate_kind > kKokovekto || (panic_kind ? panic == nullptr : nonstop == nullptr)) {
    KtLog(KtLogLevel::kWarning, "NonstopDebate: kind %d without its debate data; not started", debate_kind);
    return false;
  }
  if (trial_phase < 0 || trial_phase >= 50) {
    KtLog(KtLogLevel::kWarning, "NonstopDebate: phase %d outside 0-49; its result is not kept", trial_phase);
    trial_phase = -1;
  }
  kind = debate_kind;
  phase = trial_phase;
  stepTimer = stepLimit = 0.0f;
  noiseAdded = 0;
  lieCharge = lieActive = lieCost = silencerCharge = 0;
  strictBullets = hitsNeeded = 1;
  speed.ReadGauges();
  for (int32_t lane = 0; lane < kLanes; ++lane) currentStatement[lane] = statementCount[lane] = 0;
  speed.factor = 1.0f;
  speed.SetScales({SaibanManager::kFastForwardTimeScale, SaibanManager::kConcentrationTimeScale});
  agreed = shoutBroken = 0;
  hitInfo = HitInfo{};
  bulletId = aimView = -1;
  if (cursor_ == nullptr) cursor_ = std::make_unique<SaibanAimCursor>(links_.hud, 1);
  if (board_ == nullptr) board_ = std::make_unique<StatementBoard>(links_.sprites, links_.host);
  if (silencers_ == nullptr) silencers_ = std::make_unique<HitReactions>();
  if (markers_ == nullptr) markers_ = std::make_unique<WeakSpotMarkers>(board_.get());
  std::fill(std::begin(slotData_), std::end(slotData_), nullptr);
  if (!panic_kind) {
    laneCount = 1;
    state = kIntro;
    step = 1;
    nonstopData = nonstop;
    panicData = nullptr;
    statementCount[0] = nonstop->statementCount;
    silencerAllowed = nonstop->silencerAllowed;
    lieAllowed = nonstop->lieAllowed;
    timeLimit = nonstop->timeLimit;
    if (kind == kKokovekto) strictBullets = 0;
  } else {
    laneCount = kLanes;
    state = kPanicIntro;
    step = 8;
    nonstopData = nullptr;
    panicData = panic;
    for (int32_t lane = 0; lane < kLanes; ++lane) statementCount[lane] = panic->lanes[lane].statementCount;
    silencerAllowed = panic->silencerAllowed;
    lieAllowed = 0;
    hitsNeeded = panic->hitsNeeded;
    timeLimit = panic->timeLimit;
    if (hitsNeeded > 1) strictBullets = 0;
  }
  grenade = HasGrenadeSkill();
  silencerCharge = 0;
  speed.timeLeft = timeLimit;
  active = 1;
  return true;
}

void NonstopDebate::Update() {
  if (state == kIdle) return;
  aimView = -1;
  if (cursor_ != nullptr) cursor_->Update(links_.input);
  if (board_ != nullptr) board_->Update();
  if (shot_ != nullptr) shot_->Update();
  if (silencers_ != nullptr) silencers_->Update(links_.hud, links_.sounds);
  if (markers_ != nullptr) markers_->Update();
  switch (state) {
    case kIntro:
    case kPanicIntro:
      _Intro();
      break;
    case kPlay:
      _Play();
      break;
    case kRefute:
    case kPanicRefute:
      _Refute();
      break;
    case kLieRefute:
      _LieRefute();
      break;
    case kWrongBullet:
      _WrongBullet();
      break;
    case kTimeUp:
      _TimeUpSequence();
      break;
    case kVoiceGone:
      _VoiceGoneSequence();
      break;
    default:
      break;  // the odd states wait for the controller
  }
}

int32_t NonstopDebate::GetResult() const {
  switch (state) {
    case kLoopEnded:
      return kLoopEnd;
    case kRefuted:
      return kRefutation;
    case kAfterWrongBullet:
      return kWrong;
    case kTimedOut:
      return kTimeOver;
    case kVoiceOut:
      return kNoVoice;
    default:
      return kNoResult;
  }
}

void NonstopDebate::_SetStep(int32_t next, float limit) {
  step = next;
  stepTimer = 0.0f;
  stepLimit = limit;
}

// Cut-in waits and sequence timers count plain frames.
bool NonstopDebate::_Waited() {
  stepTimer += 1.0f;
  return stepTimer >= stepLimit;
}

int32_t NonstopDebate::_IntroTarget() const {
  if (kind == kKokovekto) return links_.court.GetFirstCharacterId();
  return nonstopData != nullptr ? nonstopData->introTarget : 0;
}

int32_t NonstopDebate::_LanePattern(int32_t lane, int32_t which) const {
  static constexpr int32_t kDefaults[3] = {kIntroPattern, kReadyPattern, kRefutePattern};
  int32_t value = 0;
  if (panicData != nullptr) {
    const MassPanicLaneData& l = panicData->lanes[lane >= 0 && lane < kLanes ? lane : 0];
    value = which == 0 ? l.introPattern : which == 1 ? l.readyPattern : l.refutePattern;
  } else if (nonstopData != nullptr) {
    value = which == 0 ? nonstopData->introPattern : which == 1 ? nonstopData->readyPattern : nonstopData->refutePattern;
  }
  return _Pattern(value, kDefaults[which]);
}

// Mass panic runs the same intro as steps 8 to 13.
void NonstopDebate::_Intro() {
  const int32_t base = state == kPanicIntro ? 7 : 0;
  const int32_t cutin = kCutinOfKind[kind] * 3;
  TrialCutinLink& cutins = links_.cutins;
  switch (step - base) {
    case 1:
      if (nonstopData == nullptr || nonstopData->performance == 0) links_.court.StartStandPerformance(2);
      cursor_->ResetPosition();
      cursor_->swayOn = 1;
      links_.court.StartFade(0, 1.0f);
      links_.court.StartCamera(0, _IntroTarget(), _LanePattern(0, 0), 15);
      SetPlayPostprocess();
      cutins.StartCutinCommand(cutin + kCutinLoad);
      _SetStep(step + 1);
      break;
    case 2:
      if (links_.court.IsFadeBusy() == 0 && cutins.IsStartCutinState(kCutinLoaded) != 0) {
        cutins.StartCutinCommand(cutin + kCutinPlay);
        _SetStep(step + 1);
      }
      break;
    case 3:
      if (cutins.IsStartCutinState(kCutinEnded) != 0) {
        cutins.StartCutinCommand(cutin + kCutinRelease);
        _SetStep(step + 1);
      }
      break;
    case 4:
      links_.hud.CylinderCommand(1);
      links_.court.StartCamera(0, _IntroTarget(), _LanePattern(0, 1), 15);
      _SetStep(step + 1);
      break;
    case 5:
      if (links_.hud.IsCylinderReady() != 0) _SetStep(step + 1);
      break;
    default:
      resume = accepting = 1;
      state = kReady;
      break;
  }
}

bool NonstopDebate::_LoopEnded() const {
  for (int32_t lane = 0; lane < laneCount; ++lane) {
    if (currentStatement[lane] != statementCount[lane] - 1) return false;
  }
  return board_->AllFinished();
}

void NonstopDebate::_Play() {
  if (resume != 0) {
    _SetStep(kAimStep);
    speed.FillConcentration();
    _ShowPlayHud();
    resume = hits = 0;
  }
  if (StepSpeedAndTime() != 0) {
    state = kTimeUp;
    _SetStep(56);
    accepting = 0;
    return;
  }
  if (_LoopEnded()) {
    _ApplyLieCost();
    _ResetPostprocess();
    SetSpeedMode(kDebateSpeedNormal);
    _HidePlayHud();
    resume = 1;
    state = kLoopEnded;
    _SetStep(0);
    return;
  }
  const int32_t result = _ShotSteps();
  if (result == kShotHit || result == kShotPerfect) ++hits;
  if (result == kShotWrong || (result != kShotNone && hits >= hitsNeeded)) {
    perfect = result == kShotPerfect ? 1 : 0;
    if (result == kShotWrong) {
      state = kWrongBullet;
      _SetStep(52);
    } else if (lieActive != 0) {
      state = kLieRefute;
      _SetStep(36);
    } else if (kind == kMassPanic) {
      state = kPanicRefute;
      _SetStep(43);
    } else {
      state = kRefute;
      _SetStep(27);
    }
    accepting = 0;
    return;
  }
  _StepSilencers();
  speed.voice = SaveGauges::GetVoice();
  if (speed.voice == 0) {
    state = kVoiceGone;
    _SetStep(60);
    accepting = 0;
  }
}

void NonstopDebate::_ShowPlayHud() {
  TrialHudLink& hud = links_.hud;
  hud.CylinderCommand(2);
  hud.SetLieMode(0);
  hud.ShowStatus(1);
  hud.ShowSpeakerPlate();
  hud.ShowTimer(int32_t(speed.timeLeft));
  cursor_->SetActive(1);
}

void NonstopDebate::_HidePlayHud() {
  TrialHudLink& hud = links_.hud;
  links_.sounds.StopSe("Q7_SE_342");
  links_.sounds.StopSe("Q7_SE_351");
  hud.CylinderCommand(3);
  hud.HideStatus(1);
  hud.HideSpeakerPlate();
  hud.HideTimer();
  cursor_->SetActive(0);
}

int32_t NonstopDebate::_Lane(const NonstopStatementData* data) const {
  if (data == nullptr) return -1;
  const int32_t lane = kind == kMassPanic ? data->view : 0;
  return lane >= 0 && lane < laneCount ? lane : -1;
}

void NonstopDebate::_TakeStatement(const NonstopStatementData& data, int32_t lane) {
  currentData = &data;
  currentStatement[lane] = data.number;
  if (data.standMove != 0) {
    links_.court.MoveStand(data.speaker, data.standRadius, data.standHeight, data.standDuration);
    if (data.standMove == 2) links_.court.ScheduleStandReturn(data.speaker, 30.0f, float(data.displayLength));
  }
  if (lane < kLanes && data.cameraPattern >= 0) {
    links_.court.StartCamera(lane, data.speaker, data.cameraPattern, data.cameraBlend);
  }
  if (resume != 0) {
    speed.ReadVoice();
  }
  state = kPlay;
}

int32_t NonstopDebate::_RefuseLane(const NonstopStatementData* data) const {
  KtLog(KtLogLevel::kWarning, "NonstopDebate: statement %d names lane %d of %d; refused",
        data != nullptr ? data->number : -1, data != nullptr ? data->view : -1, laneCount);
  return 0;
}

int32_t NonstopDebate::StartStatement(const DebateStatementText* text, const DebateStatementRecord* sprite,
                                      const NonstopStatementData* data) {
  if (accepting == 0) return 0;
  const int32_t lane = _Lane(data);
  if (lane < 0) return _RefuseLane(data);
  const int32_t slot = board_->Add(0, text, sprite);
  if (slot < 0) return 0;
  slotData_[slot] = data;
  _TakeStatement(*data, lane);
  return 1;
}

int32_t NonstopDebate::SetCurrentStatement(const NonstopStatementData* data) {
  if (accepting == 0) return 0;
  const int32_t lane = _Lane(data);
  if (lane < 0) return _RefuseLane(data);
  _TakeStatement(*data, lane);
  return 1;
}

int32_t NonstopDebate::AddNoise(const DebateStatementText* text, const DebateStatementRecord* sprite,
                                const NonstopStatementData* data) {
  if (accepting == 0) return 0;
  const int32_t slot = board_->Add(1, text, sprite);
  if (slot < 0) return 0;
  slotData_[slot] = data;
  ++noiseAdded;
  return 1;
}

int32_t NonstopDebate::TakeShoutBroken() {
  const int32_t flag = shoutBroken;
  shoutBroken = 0;
  return flag;
}

void NonstopDebate::SetShoutBroken(int32_t flag) {
  if (flag != 0 && shoutBroken == 0) {
    links_.sounds.PlaySe("Q7_SE_345");
    links_.court.Vibrate("Panic_OgoeBreak");
  }
  shoutBroken = flag;
}

void NonstopDebate::Release() {
  links_.sounds.StopAllSe();
  markers_.reset();
  silencers_.reset();
  if (board_ != nullptr) board_->ReleaseAll();
  board_.reset();
  cursor_.reset();
  shot_.reset();
  std::fill(std::begin(slotData_), std::end(slotData_), nullptr);
  for (int32_t view = 0; view < laneCount; ++view) links_.court.SetViewLook(view, 2, nullptr);
  links_.court.SetStageVisible(1);
  postprocessKind = 0;
  active = 0;
}
