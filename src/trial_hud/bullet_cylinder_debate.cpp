// The debates' cylinder: loading the debate's bullets, the fly-in, turning,
// the explanation window, the shot, and the lie look.
#include <algorithm>
#include <initializer_list>
#include <new>

#include "flash/flash_slots.h"
#include "trial_hud/bullet_cylinder_hud.h"
#include "trial_hud/debate_hud.h"
#include "trial_hud/trial_status_hud.h"

void BulletCylinderHud::_DebateFlow(const TrialHudInput& input) {
  const bool koko = story_->DebateKind() == 3;
  switch (phase_) {
    case 5:
      delete wheel_;
      wheel_ = new (std::nothrow) TruthBulletList(*story_, *draw_);
      for (int32_t p = kDetailImage; p <= kAfterimage; ++p)
        if (p != (mode_ == 2 ? kLoadEffect : kLoadEffectPanic)) players_[p].state = 1;
      players_[kHint].state = 1;
      phase_ = 6;
      input_ready_ = 0;
      break;
    case 6:
      if (wheel_ != nullptr && wheel_->IsReady() && _AllLoaded(kDetailImage, kAfterimage)) _DebateLoaded();
      break;
    case 7:
      if (start_request_ == 0) break;
      start_request_ = 0;
      phase_ = 8;
      if (mode_ == 2) story_->RestoreOffscreenViews();
      _Active(mode_ == 2 ? kLoadEffectPanic : kLoadEffect, 1);
      _Play(mode_ == 2 ? kLoadEffectPanic : kLoadEffect, "fl_in");
      break;
    case 8: {
      const int32_t effect = mode_ == 2 ? kLoadEffectPanic : kLoadEffect;
      if (players_[effect].slot >= 0) flash_->SetPlaySpeed(players_[effect].slot, input.cancel_held ? 4.0f : 1.0f);
      if (players_[effect].slot >= 0 && !flash_->IsPlayEnd(players_[effect].slot)) break;
      if (players_[effect].state != 0) players_[effect].state = kReleasing;
      if (wheel_ != nullptr) wheel_->SetCursor(-1);
      phase_ = 10;
      break;
    }
    case 10:
      debate_flag_ = 1;
      _Play(kCylinder, "fl_l_in");
      if (wheel_ != nullptr) wheel_->SetState(TruthBulletList::kFlyIn);
      phase_ = 11;
      fly_frames_ = 0;
      input_ready_ = 0;
      break;
    case 11:
      _FlyIn(input);
      break;
    case 12:
      _Play(kGun, koko ? "fl_in_koko" : "fl_in");
      _Play(kCylinder, "fl_in");
      if (wheel_ != nullptr) {
        wheel_->SetState(TruthBulletList::kClosed);
        if (bullet_count_ > 0) wheel_->SetRow(9, bullet_ids_[0], 0);
      }
      players_[kGun].state = players_[kCylinder].state = kShown;
      open_percent_ = 0;
      phase_ = 13;
      input_ready_ = 1;
      break;
    case 13:
      _OpenStep();
      break;
    case 14:
      _TurnStep("fl_change");
      break;
    case 16:
      if (players_[kCylinder].slot >= 0 && !flash_->IsPlayEnd(players_[kCylinder].slot)) break;
      if (lie_ != 0) debate_->HideLieFrame();
      _Show("fl_out");
      _ReleaseImages();
      _Active(kAfterimage, 0);
      phase_ = 18;
      _SettleOpen();
      break;
    case 17: {
      float at[3];
      if (wheel_ != nullptr && players_[kAfterimage].slot >= 0 && wheel_->GetRowPosition(cursor_, at)) {
        flash_->SetPosition(players_[kAfterimage].slot, at[0], at[1]);
        flash_->SetRotation(players_[kAfterimage].slot, at[2]);
      }
      if (wheel_ == nullptr || !wheel_->IsScrolling()) {
        _Active(kAfterimage, 0);
        phase_ = 18;
        input_ready_ = 1;
      }
      break;
    }
    case 19:
      _Texts();
      break;
    case 21:
      _ReleaseFlow();
      break;
    default:
      break;
  }
}

void BulletCylinderHud::_DebateLoaded() {
  for (int32_t p = kAfterimage + 1; p < kAfterimage + kAfterimages; ++p) {
    players_[p].slot = flash_->CreateInstance(players_[kAfterimage].slot, "ZANZOU_COPY", -1);
    players_[p].state = kLoaded;
  }
  // The debate's cylinder holds one bullet a wheel row.
  bullet_count_ = std::clamp(story_->DebateBulletCount(), 0, static_cast<int32_t>(kDebateRows));
  visible_count_ = bullet_count_;
  cursor_ = pending_cursor_ = wheel_top_ = list_top_ = lie_ = 0;
  wheel_->SetColourMode(mode_);
  wheel_->SetLieMode(0);
  for (int32_t p = kDetailImage; p <= kLoadEffectPanic; ++p)
    if (players_[p].state >= kLoaded) _Active(p, 1);
  _TakeDebateBullets(bullet_ids_);
}

void BulletCylinderHud::_FlyIn(const TrialHudInput& input) {
  // Afterimages exist for nine bullets; a tenth flies in without one.
  const int32_t trails = std::min(visible_count_, kAfterimages);
  for (int32_t i = 0; i < visible_count_ && wheel_ != nullptr; ++i) {
    if (wheel_->IsRowArrived(i)) {
      _Play(kCylinder, "fl_giron_l_change");
      wheel_->SetRowArrived(i, false);
    }
    float at[3];
    const int32_t fly = wheel_->GetFlyPosition(i, at);
    if (i >= trails || fly <= 0) continue;
    const int32_t p = kAfterimage + i;
    if (players_[p].slot < 0) continue;
    if (fly == 1) {
      flash_->SetActive(players_[p].slot, 1);
      flash_->GotoLabelName(players_[p].slot, "fl_in", 1);
      flash_->SetPriority(players_[p].slot, 5210);
    }
    flash_->SetPosition(players_[p].slot, at[0], at[1]);
    flash_->SetRotation(players_[p].slot, at[2]);
  }
  if (!_FlyInDone(input)) return;
  if (wheel_ != nullptr) {
    wheel_->SetCursor(cursor_);
    wheel_->SetState(TruthBulletList::kClosed);
  }
  _Play(kCylinder, "fl_shrink");
  _Play(kGun, story_->DebateKind() == 3 ? "fl_in_koko" : "fl_in");
  players_[kCylinder].state = players_[kGun].state = kShown;
  input_ready_ = 1;
  for (int32_t p = kAfterimage + 1; p < kAfterimage + kAfterimages; ++p)
    if (players_[p].state != 0) players_[p].state = kReleasing;
  phase_ = 9;
}

void BulletCylinderHud::Input(int32_t kind, float speed) {
  _RouteInput(kind, speed, {"fl_giron_grow", "fl_shrink", "fl_giron_l_change", "fl_giron_l_change"});
}

void BulletCylinderHud::_FanRows() {
  if (wheel_ != nullptr) wheel_->SetState(TruthBulletList::kFan);
}

void BulletCylinderHud::_CloseRows() {
  if (wheel_ != nullptr) wheel_->SetState(TruthBulletList::kClosed);
}

void BulletCylinderHud::_Fire(float speed) {
  _Play(kCylinder, lie_ != 0 ? "fl_shot_uso" : "fl_shot");
  _Play(kGun, lie_ != 0 ? "fl_uso_shot" : story_->DebateKind() == 3 ? "fl_shot_koko" : "fl_shot");
  story_->SetFiredBullet(_BulletAtCursor());
  if (wheel_ != nullptr) {
    wheel_->SetState(TruthBulletList::kFire);
    wheel_->SetShotSpeed(speed);
  }
  _Active(kAfterimage, 1);
  _Play(kAfterimage, "fl_in_shot");
  float at[3];
  if (wheel_ != nullptr && players_[kAfterimage].slot >= 0 && wheel_->GetRowPosition(cursor_, at))
    flash_->SetPosition(players_[kAfterimage].slot, at[0], at[1]);
}

void BulletCylinderHud::_BeforeExplanationStep() {
  if (wheel_ != nullptr && wheel_->IsScrolling()) wheel_->FinishScroll();
}

void BulletCylinderHud::_ExplanationClosing() {
  _Play(kGun, story_->DebateKind() == 3 ? "fl_in_koko" : "fl_in");
  players_[kGun].state = kShown;
}

void BulletCylinderHud::SetLieMode(int32_t on) {
  if (on == lie_) return;
  lie_ = on;
  if (wheel_ != nullptr) wheel_->SetLieMode(on);
  story_->SetDebateMenu(on == 0);
  story_->AllowHelp(on == 0);
  if (on != 0) {
    _Play(kCylinder, "fl_change_uso");
    _Play(kGun, "fl_uso_in");
    status_->SetLieMode(1);
  } else {
    if (players_[kCylinder].state == kShown) _Play(kCylinder, "fl_change");
    if (players_[kGun].state == kShown) _Play(kGun, "fl_uso_out");
    status_->SetLieMode(0);
    _Active(kAfterimage, 0);
  }
}

void BulletCylinderHud::_ReleaseFlow() {
  if (lie_ != 0) debate_->HideLieFrame();
  _ReleaseImages();
  delete wheel_;
  wheel_ = nullptr;
  for (int32_t p : {5, 6, 7, 8, 9, 10, 11, 12, 15, 24})
    if (players_[p].state != 0) players_[p].state = kReleasing;
  cursor_ = visible_count_ = bullet_count_ = wheel_top_ = list_top_ = 0;
  phase_ = 0;
}
