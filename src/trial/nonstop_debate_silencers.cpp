// The nonstop debate's silencer: shots at the cursor (plain, machine gun,
// shotgun, grenade) that break noise and shout statements when they land,
// the time bonus they earn, and the zero-distance shot.
#include <algorithm>

#include "media/pad_input_manager.h"
#include "save/save_currencies.h"
#include "trial/nonstop_debate.h"
#include "trial/trial_hud_link.h"
#include "trial/trial_skills.h"
#include "trial/trial_sound_calls.h"

namespace {

constexpr int32_t kGrenadeShot = 3, kShotgunShot = 2;
constexpr float kShotgunRange = 300.0f;
constexpr int32_t kBlocked = 12, kNoiseHit = 13;

}  // namespace

bool NonstopDebate::_FireSilencer(int32_t shot_kind) {
  const float point[2] = {cursor_->shownX, cursor_->shownY};
  return silencers_->Add(shot_kind, point) >= 0;
}

void NonstopDebate::_StepSilencers() {
  silencerCooldown = std::max(0.0f, silencerCooldown - 1.0f);
  float point[2];
  const int32_t landed = silencers_->FirstDone(point);
  if (landed < 0) {
    const bool firing = step == kAimStep && HasMachineGunSkill() != 0 && links_.input.IsSilencerInput() != 0;
    if (links_.sounds.IsSePlaying("Q7_SE_351") && !firing) links_.sounds.StopSe("Q7_SE_351");
    return;
  }
  HitReaction* shot = silencers_->Get(landed);
  shot->active = 0;
  if (kind == kMassPanic) {
    const int32_t panic_view = links_.court.GetPanicView();
    const int32_t view = links_.host.GetViewAt(point);
    if (panic_view != -1 && view != panic_view) {
      aimView = view;
      links_.sounds.PlaySe("Q7_SE_307");
      links_.hud.PlayDebateEffect(kBlocked, point, kDebateTagMarked);
      return;
    }
  }
  int32_t slots[StatementBoard::kListCapacity];
  uint8_t tags[StatementBoard::kListCapacity];
  float points[StatementBoard::kListCapacity][2];
  if (shot->kind == kGrenadeShot) {
    const int32_t n = std::min(board_->ListTargets(slots, points), StatementBoard::kListCapacity);
    for (int32_t i = 0; i < n; ++i) _SilencerHit(slots[i], kDebateTagMarked, points[i]);
  } else if (shot->kind == kShotgunShot) {
    int32_t characters[StatementBoard::kListCapacity];
    const int32_t n = std::min(board_->HitNearest(slots, characters, tags, points, point, kShotgunRange, -1.0f),
                               StatementBoard::kListCapacity);
    for (int32_t i = 0; i < n; ++i) _SilencerHit(slots[i], tags[i], points[i]);
  } else {
    StatementBoard::Pick pick;
    if (board_->PickAt(point, -1.0f, &pick)) _SilencerHit(pick.slot, pick.tag, point);
  }
}

void NonstopDebate::_SilencerHit(int32_t slot, uint8_t tag, const float* point) {
  DebateStatement* statement = board_->Get(slot);
  if (statement == nullptr || !_Counts(slot)) return;
  TrialHudLink& hud = links_.hud;
  TrialSoundCalls& sounds = links_.sounds;
  if (tag == kDebateTagMarked) {
    sounds.PlaySe("Q7_SE_307");
    hud.PlayDebateEffect(kNoiseHit, point, 0);
    statement->Crumble(point, 1);
    if (statement->state == DebateStatement::kExitShatter) {
      _TimeBonus(GetStatementData(slot), point);
      links_.court.Vibrate("Gaya");
    }
  } else if (tag == kDebateTagShout) {
    hud.PlayDebateEffect(kNoiseHit, point, 0);
    if (board_->DamageShout(slot, point, 1) != 0) {
      _TimeBonus(GetStatementData(slot), point);
      SetShoutBroken(1);
    } else {
      sounds.PlaySe("Q7_SE_339");
    }
  } else {
    sounds.PlaySe("Q7_SE_307");
    hud.PlayDebateEffect(kBlocked, point, tag);
    board_->Flash(slot);
  }
}

void NonstopDebate::_TimeBonus(const NonstopStatementData* data, const float* position) {
  const int32_t seconds = data != nullptr ? data->timeBonus : 0;
  if (position != nullptr) links_.hud.ShowHitNumber(position, seconds);
  speed.timeLeft = std::min(speed.timeLeft + float(seconds) * 60.0f, timeLimit);
  SaveCurrencies::IncGayaBreakCount();
}

void NonstopDebate::_ZeroDistanceShot() {
  DebateStatement* oldest = board_->ShatterOldest();
  if (oldest == nullptr) return;
  float centre[2];
  const bool has_centre = oldest->GetTargetCentre(centre);
  _TimeBonus(GetStatementData(oldest->slot), has_centre ? centre : nullptr);
  if (has_centre) links_.hud.PlayDebateEffect(kNoiseHit, centre, 0);
  links_.court.Vibrate("Gaya");
  links_.sounds.PlaySe("Q7_SE_307");
}
