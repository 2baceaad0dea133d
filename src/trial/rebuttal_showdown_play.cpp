// The showdown's play frame: the speed step, the player's strokes (slashes,
// the thrust of a truth blade, the blade list), the gauge's pushes and the
// round's loop end.
#include <algorithm>

#include "kernel/degree_math.h"
#include "trial/rebuttal_host.h"
#include "trial/rebuttal_showdown.h"
#include "trial/trial_skills.h"
#include "trial/trial_hud_link.h"

namespace {

constexpr float kLoopEndFrames = 10.0f;
constexpr float kFeedBoostFrames = 60.0f;
constexpr float kBoostedCountdown = 40.0f;
constexpr float kListFrames = 60.0f, kThrustFrames = 180.0f;
constexpr float kPushFrames = 20.0f;
constexpr int32_t kBonusSeconds = 2;
constexpr float kLineOffset = 8.0f, kWideLineOffset = 32.0f;
constexpr float kPerfectRadius = 32.0f;

// HUD effects.
constexpr int32_t kEffectNoiseHit = 13, kEffectPerfectRefute = 15, kEffectCut = 23, kEffectCutThrough = 24,
                  kEffectWrongBlade = 25, kEffectBladeHit = 26;

}  // namespace

void RebuttalShowdown::_Play() {
  RebuttalHost& host = parts_.host;
  if (resume != 0) {
    step = 8;
    if (roundData != nullptr) {
      gauge->SetTarget(float(roundData->gauge_start), 15.0f);
      gauge->upperMark = float(roundData->gauge_threshold);
    }
    speed.FillConcentration();
    _ShowPlayHud();
    resume = 0;
  }
  if (StepSpeedAndTime(true, true) != 0) {
    _SetState(kTimeUp, 38);
    accepting = 0;
    return;
  }
  _Strokes();
  if (state != kPlay) return;
  speed.ReadVoice();
  if (speed.voice == 0) {
    _SetState(kVoiceGone, 42);
    accepting = 0;
    return;
  }
  _Push(float(board->GetEndSum()), 1);
  if (locked == 0 && gauge->value == 0.0f) {
    host.PlaySe("Q7_SE_317");
    cursor->SetShown(0);
    board->StopAll();
    locked = 1;
    accepting = 0;
  }

  const bool loop_over = (currentNumber == lastNumber || locked != 0) && !gauge->IsMoving() && board->AllFinished();
  loopEndWait = loop_over ? loopEndWait + speed.factor : 0.0f;
  if (loopEndWait < kLoopEndFrames) {
    _ProcessSlash();
    feedBoostTimer -= speed.factor;
    if (feedBoostTimer <= 0.0f) {
      // The controller's next statement comes sooner while the board is empty.
      if (board->AllFinished() && data != nullptr) {
        data->next_statement_countdown = std::min(data->next_statement_countdown, kBoostedCountdown);
      }
      feedBoostTimer = kFeedBoostFrames;
    }
    return;
  }

  loopEndWait = 0.0f;
  SetSpeedMode(kDebateSpeedNormal);
  resume = 1;
  _HidePlayHud();
  const float v = gauge->value;
  const float t = roundData != nullptr ? float(roundData->gauge_threshold) : 0.0f;
  const bool lock_on_win = roundData != nullptr && roundData->lock_on_win != 0;
  if ((v >= t && lock_on_win) || (v < t && v >= t - 10.0f)) {
    _SetState(kSwordLock, 19);
    accepting = 0;
  } else if (v >= t) {
    _SetState(kRoundWon, 0);
  } else if (v <= 0.0f) {
    gauge->SetTarget(50.0f, 15.0f);
    accepting = 1;
    _SetState(kRoundEmptied, 0);
  } else {
    gauge->SetTarget(50.0f, 15.0f);
    _SetState(kRoundRepeat, 0);
  }
}

void RebuttalShowdown::_Shake(int32_t view, int32_t frames, float amplitude) {
  parts_.host.ShakeCamera(view, frames, amplitude);
}

void RebuttalShowdown::_Push(float push, int32_t with_sound) {
  if (push == 0.0f) return;
  gauge->AddTarget(push, kPushFrames);
  if (push < 0.0f && with_sound != 0) {
    parts_.host.PlaySe("Q7_SE_315");
    parts_.host.Vibrate("Hanron_Miss");
  }
  _Shake(push < 0.0f ? 1 : 0, 20, 0.1f);
}

void RebuttalShowdown::_Strokes() {
  RebuttalHost& host = parts_.host;
  TrialHudLink& hud = parts_.hud;
  switch (step) {
    case 8:
      if (host.IsDecideButtonTrigger() != 0) {
        if (locked == 0 && slashes->Add(cursor->angle) >= 0) {
          cut = 0;
          slashStamp = speed.timeLeft;
          combo = 0;
        }
      } else if (host.IsThrustTrigger() != 0) {
        if (locked == 0 && slashes->IsIdle()) {
          bladeAngle = cursor->angle;
          cut = 0;
          slashStamp = speed.timeLeft;
          combo = 0;
          step = 9;
        }
      } else if (host.IsPrevRepeat() != 0) {
        hud.RebuttalCylinderInput(3, kListFrames);
      } else if (host.IsNextRepeat() != 0) {
        hud.RebuttalCylinderInput(4, kListFrames);
      } else if (host.IsBladeListHeld() != 0) {
        host.PlaySe("Q7_SE_302");
        hud.RebuttalCylinderInput(0, kListFrames);
        cursor->SetShown(0);
        step = 12;
      }
      break;
    case 9:
      host.PlaySe("Q7_SE_374");
      bladeId = hud.GetSelectedRebuttalBullet();
      hud.RebuttalCylinderInput(1, kThrustFrames);
      cursor->SetShown(0);
      blade = std::make_unique<WordBlade>(parts_.font_sprites, parts_.texts, hud);
      blade->Start(bladeAngle, bladeId);
      step = 10;
      break;
    case 10:
      if (cut == 0 && blade != nullptr && blade->finished == 0) _BladeCuts();
      if (state != kPlay) return;
      if (blade == nullptr || blade->finished != 0) {
        blade.reset();
        step = 11;
        stepTimer = 0.0f;
        stepLimit = HasTriggerHappySkill() != 0 ? 0.0f : 60.0f;
      }
      break;
    case 11:
      if (stepTimer >= stepLimit) {
        hud.ReopenRebuttalCylinder();
        cursor->SetShown(1);
        bladeId = -1;
        step = 8;
      }
      stepTimer += 1.0f;
      break;
    case 12:
      if (hud.IsRebuttalCylinderReady() != 0) step = 13;
      break;
    case 13:
      if (host.IsBladeListPrevRepeat() != 0) hud.RebuttalCylinderInput(3, kListFrames);
      if (host.IsBladeListNextRepeat() != 0) hud.RebuttalCylinderInput(4, kListFrames);
      if (host.IsBladeListHeld() == 0) {
        host.PlaySe("Q7_SE_302");
        hud.RebuttalCylinderInput(2, kListFrames);
        step = 14;
      }
      break;
    case 14:
      if (hud.IsRebuttalCylinderReady() != 0) {
        cursor->SetShown(1);
        step = 8;
      }
      break;
    default:
      break;
  }
}

int32_t RebuttalShowdown::HitStroke(const float* from, const float* to, int32_t* slots, int32_t* characters,
                                    uint8_t* tags, float (*points)[2]) {
  // The stroke's line and one on each side of it, across its direction.
  const float dx = to[0] - from[0], dy = to[1] - from[1];
  const float length = Length2D(dx, dy);
  const float offset = HasDoutanukiSkill() != 0 ? kWideLineOffset : kLineOffset;
  const float nx = length > 0.0f ? -dy / length * offset : 0.0f;
  const float ny = length > 0.0f ? dx / length * offset : 0.0f;
  int32_t count = 0;
  for (const float side : {0.0f, 1.0f, -1.0f}) {
    const float a[2] = {from[0] + side * nx, from[1] + side * ny};
    const float b[2] = {to[0] + side * nx, to[1] + side * ny};
    int32_t found_slots[kMaxHits], found_characters[kMaxHits];
    uint8_t found_tags[kMaxHits];
    float found_points[kMaxHits][2];
    const int32_t n = std::min(board->HitSegment(found_slots, found_characters, found_tags, found_points, a, b,
                                                 slashStamp),
                               kMaxHits);
    for (int32_t i = 0; i < n && count < kMaxHits; ++i) {
      if (std::find(slots, slots + count, found_slots[i]) != slots + count) continue;
      slots[count] = found_slots[i];
      characters[count] = found_characters[i];
      tags[count] = found_tags[i];
      points[count][0] = found_points[i][0];
      points[count][1] = found_points[i][1];
      ++count;
    }
  }
  return count;
}

void RebuttalShowdown::_CountCut(const float* point) {
  ++combo;
  if (combo < 2) return;
  comboDisplay->Show(combo);
  parts_.hud.ShowHitNumber(point, kBonusSeconds);
  speed.timeLeft = std::min(speed.timeLeft + float(kBonusSeconds * 60), timeLimit);
}

void RebuttalShowdown::_CutStatement(int32_t slot, const float* point) {
  const RebuttalStatementData* record = SlotData(slot);
  if (board->CrumbleScrum(slot, point, 1) != 0) {
    if (record != nullptr && record->gauge_push != 0 && gauge->value > 0.0f) _Push(float(record->gauge_push), 0);
    parts_.hud.PlayDebateEffect(kEffectCutThrough, point, 0);
  } else {
    parts_.hud.PlayDebateEffect(kEffectCut, point, 0);
  }
}

void RebuttalShowdown::_ProcessSlash() {
  float from[2], to[2];
  if (!slashes->GetSegment(0, 1, from) || !slashes->GetSegment(0, 0, to)) return;
  int32_t slots[kMaxHits], characters[kMaxHits];
  uint8_t tags[kMaxHits];
  float points[kMaxHits][2];
  const int32_t n = HitStroke(from, to, slots, characters, tags, points);
  for (int32_t i = 0; i < n; ++i) {
    if (combo == 0) {
      parts_.host.PlaySe("Q7_SE_375");
      parts_.host.Vibrate("Hanron_Hit");
    }
    _CutStatement(slots[i], points[i]);
    _CountCut(points[i]);
  }
}

void RebuttalShowdown::_BladeCuts() {
  RebuttalHost& host = parts_.host;
  TrialHudLink& hud = parts_.hud;
  int32_t slots[kMaxHits], characters[kMaxHits];
  uint8_t tags[kMaxHits];
  float points[kMaxHits][2];
  const int32_t n = HitStroke(blade->previous, blade->current, slots, characters, tags, points);
  if (n == 0) return;
  cut = 1;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t slot = slots[i];
    const float* point = points[i];
    const RebuttalStatementData* record = SlotData(slot);
    if (tags[i] == kDebateTagWeak) {
      const bool right = record != nullptr && (bladeId == record->expected[0] || kind == 1);
      if (right) {
        hit = {bladeId, record->number};
        host.UnlockAchievement(17);
        hitSpeaker = record->speaker;
        hitLane = record->view;
        host.Vibrate("Hanron_Finish");
        float a[2], b[2];
        blade->GetLine(a, b);
        const DebateStatement* statement = board->Get(slot);
        if (statement != nullptr && statement->WeakSpotOnSegment(characters[i], a, b, kPerfectRadius)) {
          host.UnlockAchievement(20);
          host.PlaySe("Q7_SE_338");
          hud.PlayDebateEffect(kEffectBladeHit, point, 0);
          float spot[2] = {point[0], point[1]};
          if (!statement->GetWeakSpotPosition(spot)) {
            spot[0] = point[0];
            spot[1] = point[1];
          }
          hud.PlayDebateEffect(kEffectPerfectRefute, spot, 0);
          board->ExitShatterSpotsSecond(slot, point);
          perfect = 1;
        } else {
          host.PlaySe("Q7_SE_376");
          hud.PlayDebateEffect(kEffectBladeHit, point, 0);
          board->ExitShatterSpots(slot, point);
          perfect = 0;
        }
        _SetState(kRefuting, 25);
      } else {
        if (record != nullptr) hit = {bladeId, record->number};
        blade->hit = 1;
        host.PlaySe("Q7_SE_377");
        hud.PlayDebateEffect(kEffectWrongBlade, point, tags[i]);
        board->ExitRed(slot);
        _SetState(kWrongBlade, 34);
      }
      accepting = 0;
      return;
    }
    if (tags[i] == kDebateTagMarked) {
      host.PlaySe("Q7_SE_375");
      hud.PlayDebateEffect(kEffectNoiseHit, point, 0);
      board->ExitShatter(slot, point);
      continue;
    }
    if (combo == 0) host.PlaySe("Q7_SE_375");
    _CutStatement(slot, point);
    cut = 0;
    _CountCut(point);
  }
}
