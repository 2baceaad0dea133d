// The aimed shot of the nonstop debate's play state (steps 15 to 26): the
// free-aim frame, firing, the bullet's flight and what it hits, the reload
// and the bullet list.
#include <algorithm>
#include <cmath>

#include "media/pad_input_manager.h"
#include "save/save_skills.h"
#include "trial/nonstop_debate.h"
#include "trial/trial_hud_link.h"
#include "trial/trial_skills.h"
#include "trial/trial_sound_calls.h"

namespace {

constexpr float kListFrames = 60.0f;
constexpr float kPerfectRadius = 32.0f;
constexpr float kRobotEyeRange = 96.0f;
// The HUD's effects.
constexpr int32_t kImpact = 5, kMiss = 11, kBlocked = 12, kNoiseHit = 13;
constexpr int32_t kPerfectRefute = 15, kAgree = 16, kRefuteOrLie = 17, kPerfectAgree = 18, kPerfectLie = 19;

bool LaserBeam() { return SaveSkills::IsSkillEquipped("LASER_BEAM") != 0; }

}  // namespace

int32_t NonstopDebate::_ShotSteps() {
  TrialHudLink& hud = links_.hud;
  switch (step) {
    case kAimStep:
      return _AimFrame();
    case kFireStep:
      links_.sounds.PlaySe("Q7_SE_305");
      bulletId = hud.GetSelectedBulletValue();
      hud.CylinderInput(1, LaserBeam() ? 360.0f : 180.0f);
      cursor_->SetActive(0);
      _SetStep(17);
      break;
    case 17:
      if (hud.IsCylinderReady() != 0) _SetStep(18);
      break;
    case 18:
      shot_ = links_.court.MakeBulletShot();
      if (shot_ != nullptr) {
        shot_->speed = LaserBeam() ? 40.0f : 20.0f;
        shot_->Fire(shotPoint, lieActive != 0 ? BulletShot::kLie : BulletShot::kTruth, bulletId);
      }
      _SetStep(19);
      break;
    case 19:
      if (shot_ == nullptr || shot_->arrived != 0) _SetStep(kFlightStep);
      break;
    case kFlightStep:
      return _Flight();
    case kReloadStep:
      if (_Waited()) {
        hud.ReopenCylinder();
        hud.SetLieMode(0);
        hud.SetLieGauge(0.0f);
        _ApplyLieCost();
        _ResetPostprocess();
        cursor_->SetActive(1);
        bulletId = -1;
        _SetStep(kAimStep);
      }
      break;
    case kListStep:
    case 23:
    case 24:
      _BulletList();
      break;
    case kLieStep:
      _StartLie();
      break;
    case kLieHeldStep:
      _LieHeld();
      break;
    default:
      break;
  }
  return kShotNone;
}

int32_t NonstopDebate::_AimFrame() {
  const PadInputManager& input = links_.input;
  TrialHudLink& hud = links_.hud;
  _LieCharge();
  if (step != kAimStep) {
    _ClearCharges();
    return kShotNone;
  }
  if (grenade != 0 && silencerAllowed != 0) {
    if (input.IsSilencerInput() != 0 && silencers_->NoneActive() && silencerCooldown <= 0.0f && lieCharge == 0) {
      silencerCharge = std::min(silencerCharge + 1, kSilencerChargeFrames);
      if (silencerCharge > 30) hud.SetGrenadeCharge(float(silencerCharge - 30) / 30.0f * 100.0f);
    } else if (silencerCharge > 0) {
      _FireSilencer(silencerCharge >= kSilencerChargeFrames ? 3 : 0);
      silencerCharge = 0;
      hud.SetGrenadeCharge(0.0f);
      silencerCooldown = 10.0f;
      return kShotNone;
    }
  }
  _AutoAim();
  _Hover();
  if (input.IsDebateSkillTrigger() != 0 && HasZeroDistanceSkill() != 0) {
    _ZeroDistanceShot();
  } else if (input.IsFireRelease() != 0) {
    shotPoint[0] = cursor_->shownX;
    shotPoint[1] = cursor_->shownY;
    shotResolved = 0;
    _SetStep(kFireStep);
  } else if (input.IsDebatePrevRepeat() != 0) {
    if (lieCharge == 0) hud.CylinderInput(3, kListFrames);
  } else if (input.IsDebateNextRepeat() != 0) {
    hud.CylinderInput(4, kListFrames);
  } else if (input.IsBulletListHeld() != 0 && kind != kKokovekto && lieCharge == 0) {
    links_.sounds.PlaySe("Q7_SE_302");
    hud.CylinderInput(0, kListFrames);
    cursor_->SetActive(0);
    _SetStep(kListStep);
  } else if (input.IsSilencerInput() != 0 && silencerAllowed != 0 && silencerCooldown <= 0.0f && grenade == 0) {
    const int32_t shot_kind = HasShotgunSkill() != 0 ? 2 : HasMachineGunSkill() != 0 ? 1 : 0;
    if (_FireSilencer(shot_kind)) silencerCooldown = shot_kind == 1 ? 5.0f : 10.0f;
  }
  if (step != kAimStep) _ClearCharges();
  return kShotNone;
}

void NonstopDebate::_ClearCharges() {
  if (lieCharge > 0) links_.hud.SetLieGauge(0.0f);
  if (silencerCharge > 0) links_.hud.SetGrenadeCharge(0.0f);
  lieCharge = silencerCharge = 0;
}

void NonstopDebate::_AutoAim() {
  float x = 0.0f, y = 0.0f;
  if (speed.factor != speed.GetScales().concentration || links_.input.GetCursorMove(&x, &y) != 0) return;
  int32_t slots[StatementBoard::kListCapacity];
  float positions[StatementBoard::kListCapacity][2];
  if (HasParanormalSkill() != 0 && kind != kMassPanic && board_->ListLineCentres(slots, positions) > 0) {
    cursor_->aimX = positions[0][0];
    cursor_->aimY = positions[0][1];
  }
  if (HasRobotEyeSkill() != 0) {
    const int32_t n = std::min(board_->ListWeakSpots(slots, positions), StatementBoard::kListCapacity);
    float best = kRobotEyeRange;
    for (int32_t i = 0; i < n; ++i) {
      const float d = std::hypot(positions[i][0] - cursor_->aimX, positions[i][1] - cursor_->aimY);
      if (d < best) {
        best = d;
        cursor_->aimX = positions[i][0];
        cursor_->aimY = positions[i][1];
      }
    }
  }
}

void NonstopDebate::_Hover() {
  const float point[2] = {cursor_->shownX, cursor_->shownY};
  StatementBoard::Pick pick;
  cursor_->alternate = board_->PickAt(point, -1.0f, &pick) && _Counts(pick.slot) ? 1 : 0;
}

// While a shout is on the board only the statements of its view count (and
// those without a view).
bool NonstopDebate::_Counts(int32_t slot) const {
  const DebateStatement* statement = board_->Get(slot);
  if (statement == nullptr || kind != kMassPanic) return true;
  const int32_t shout_view = board_->ShoutCamera();
  return shout_view == -1 || statement->camera < 0 || statement->camera == shout_view;
}

int32_t NonstopDebate::_Flight() {
  int32_t result = kShotNone;
  if (shotResolved == 0) {
    StatementBoard::Pick pick;
    if (board_->PickAt(shotPoint, -1.0f, &pick) && _Counts(pick.slot)) {
      result = _HitSpot(pick.slot, pick.character, pick.tag);
    } else if (kind == kMassPanic) {
      const int32_t panic_view = links_.court.GetPanicView();
      const int32_t view = links_.host.GetViewAt(shotPoint);
      if (panic_view != -1 && view != panic_view) {
        aimView = view;
        _EndShot();
      }
    }
  }
  if (_ShotEnded()) {
    shot_.reset();
    _SetStep(kReloadStep, HasTriggerHappySkill() != 0 ? 0.0f : 60.0f);
  }
  return result;
}

// The shot stops where it is: it crumbles, with the miss effect.
void NonstopDebate::_EndShot() {
  shotResolved = 1;
  if (shot_ != nullptr) shot_->crumbling = 1;
  links_.sounds.PlaySe("Q7_SE_311");
  links_.hud.PlayDebateEffect(kMiss, shotPoint, 0);
}

int32_t NonstopDebate::_HitSpot(int32_t slot, int32_t character, uint8_t tag) {
  TrialHudLink& hud = links_.hud;
  TrialSoundCalls& sounds = links_.sounds;
  DebateStatement* statement = board_->Get(slot);
  const NonstopStatementData* data = GetStatementData(slot);
  if (tag == kDebateTagMarked) {
    sounds.PlaySe("Q7_SE_308");
    hud.PlayDebateEffect(kNoiseHit, shotPoint, 0);
    board_->ExitShatter(slot, shotPoint);
    _TimeBonus(data, shotPoint);
    shotResolved = HasMurderSmashSkill() != 0 ? 0 : 1;
    return kShotNone;
  }
  if (!IsDebateWeakTag(tag)) {
    _EndShot();
    board_->Flash(slot);
    return kShotNone;
  }
  shotResolved = 1;
  const bool agreement = tag == kDebateTagWeakSecond;
  int32_t answer = -1;
  if (data != nullptr) {
    hitInfo = HitInfo{bulletId, -1, data->view, data->number};
    for (int32_t i = 0; i < 2 && answer < 0; ++i) {
      if (data->bullets[i] >= 0 && data->bullets[i] == bulletId) answer = i;
    }
    hitInfo.answer = answer;
  }
  if (data == nullptr || statement == nullptr || (answer < 0 && strictBullets != 0)) {
    if (shot_ != nullptr) shot_->crumbling = 1;
    sounds.PlaySe("Q7_SE_311");
    hud.PlayDebateEffect(kMiss, shotPoint, 0);
    board_->ExitRed(slot);
    if (lieActive != 0) {
      _ApplyLieCost();
      _ResetPostprocess();
    }
    return kShotWrong;
  }
  links_.court.Achieve(lieActive != 0 ? 19 : 17);
  hitSpeaker = data->speaker;
  hitLane = kind == kMassPanic ? data->view : 0;
  agreed = agreement ? 1 : 0;
  if (statement->WeakSpotNearPoint(character, shotPoint, kPerfectRadius)) {
    links_.court.Achieve(20);
    float position[2] = {shotPoint[0], shotPoint[1]};
    statement->GetWeakSpotPosition(position);
    sounds.PlaySe("Q7_SE_337");
    hud.PlayDebateEffect(kImpact, shotPoint, 0);
    hud.PlayDebateEffect(lieActive != 0 ? kPerfectLie : agreement ? kPerfectAgree : kPerfectRefute, position, 0);
    if (agreement) {
      board_->ExitFade(slot);
    } else {
      board_->ExitShatterSpotsSecond(slot, shotPoint);
    }
    links_.court.Vibrate("V_Vekto");
    return kShotPerfect;
  }
  if (agreement) {
    sounds.PlaySe("Q7_SE_310");
    hud.PlayDebateEffect(kImpact, shotPoint, 0);
    hud.PlayDebateEffect(lieActive != 0 ? kRefuteOrLie : kAgree, shotPoint, 0);
    board_->ExitFade(slot);
  } else {
    links_.court.Vibrate("Vekto");
    sounds.PlaySe("Q7_SE_309");
    hud.PlayDebateEffect(kImpact, shotPoint, 0);
    if (lieActive != 0) hud.PlayDebateEffect(kRefuteOrLie, shotPoint, 0);
    board_->ExitShatterSpots(slot, shotPoint);
  }
  links_.court.Vibrate("Vekto");
  return kShotHit;
}

void NonstopDebate::_BulletList() {
  const PadInputManager& input = links_.input;
  TrialHudLink& hud = links_.hud;
  if (step == kListStep) {
    if (hud.IsCylinderReady() != 0) _SetStep(23);
  } else if (step == 23) {
    if (input.IsBulletListHeld() != 0) {
      if (input.IsBulletListPrevRepeat() != 0) hud.CylinderInput(3, kListFrames);
      if (input.IsBulletListNextRepeat() != 0) hud.CylinderInput(4, kListFrames);
    } else {
      links_.sounds.PlaySe("Q7_SE_302");
      hud.CylinderInput(2, kListFrames);
      _SetStep(24);
    }
  } else if (hud.IsCylinderReady() != 0) {
    cursor_->SetActive(1);
    _SetStep(kAimStep);
  }
}
