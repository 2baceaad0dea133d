#include "trial_hud/bullet_cylinder_turn.h"

#include <algorithm>
#include <initializer_list>

#include "flash/flash_slots.h"

namespace {

constexpr int32_t kFlyFramesPerBullet = 20;
constexpr int32_t kFlyFramesMore = 110;

}  // namespace

void BulletCylinderTurn::_ShowOpen(int32_t percent) {
  if (BulletCylinderRows* rows = _Rows()) rows->SetOpenPercent(percent);
}

void BulletCylinderTurn::_ShowCursor(int32_t cursor) {
  if (BulletCylinderRows* rows = _Rows()) rows->SetCursor(cursor);
}

void BulletCylinderTurn::JoinParagraph(const char16_t* text, char16_t* out, int32_t capacity) {
  int32_t n = 0;
  for (const char16_t* c = text; c != nullptr && *c != 0 && n < capacity - 1; ++c) {
    if (c[0] == u'\r' && c[1] == u'\n') {
      ++c;
      continue;
    }
    out[n++] = *c;
  }
  out[n] = 0;
}

void BulletCylinderTurn::_TakeDebateBullets(int32_t* ids) {
  BulletCylinderRows* rows = _Rows();
  for (int32_t i = 0; i < bullet_count_; ++i) {
    ids[i] = story_->DebateBullet(i);
    if (rows != nullptr) rows->SetRow(i, ids[i], i);
  }
  if (rows != nullptr) {
    rows->SetVisibleCount(visible_count_);
    rows->SetCursor(cursor_);
  }
  phase_ = 7;
  fly_frames_ = 0;
  input_ready_ = 0;
}

bool BulletCylinderTurn::_FlyInDone(const TrialHudInput& input) {
  if (++fly_frames_ < visible_count_ * kFlyFramesPerBullet + kFlyFramesMore && !input.cancel_held) return false;
  fly_frames_ = 0;
  return true;
}

void BulletCylinderTurn::_OpenStep() {
  open_percent_ = std::min(open_percent_ + 10, 100);
  if (open_percent_ >= 100) phase_ = 15, input_ready_ = 1;
  _ShowOpen(open_percent_);
}

void BulletCylinderTurn::_TurnStep(const char* turn_label) {
  open_percent_ = std::max(open_percent_ - 30, 0);
  if (open_percent_ <= 0) {
    cursor_ = pending_cursor_;
    _Texts();
    _TurnPlay(roles_.cylinder, turn_label);
    _ShowCursor(cursor_);
    phase_ = 13;
  }
  _ShowOpen(open_percent_);
}

void BulletCylinderTurn::_RequestTurn(int32_t kind) {
  pending_cursor_ = _Stepped(kind);
  story_->PlaySe("Q7_SE_300", 1.0f);
  phase_ = 14;
}

void BulletCylinderTurn::_OpenAtPending() {
  cursor_ = pending_cursor_;
  _Texts();
  open_percent_ = 100;
  _ShowOpen(100);
  _ShowCursor(cursor_);
}

void BulletCylinderTurn::_SettleOpen() {
  if (cursor_ != pending_cursor_) {
    cursor_ = pending_cursor_;
    _Texts();
    _ShowCursor(cursor_);
  }
  open_percent_ = 100;
  _ShowOpen(100);
}

void BulletCylinderTurn::_StepInExplanation(int32_t kind, const char* label) {
  cursor_ = _Stepped(kind);
  story_->PlaySe("Q7_SE_300", 1.0f);
  pending_cursor_ = cursor_;
  _Texts();
  _TurnPlay(roles_.cylinder, label);
  _ShowCursor(cursor_);
}

void BulletCylinderTurn::_RouteInput(int32_t kind, float speed, const Labels& labels) {
  if (phase_ >= 13 && phase_ <= 15) {
    if ((kind == 3 || kind == 4) && phase_ == 15 && _MayTurn() && visible_count_ >= 2) {
      _RequestTurn(kind);
    } else if (kind == 0 && phase_ == 15) {
      _OpenExplanation(labels.open);
    } else if (kind == 1) {
      _OpenAtPending();
      _Fire(speed);
      phase_ = 17;
      fly_frames_ = 0;
    } else {
      return;
    }
    input_ready_ = 0;
  } else if (phase_ == 19) {
    if ((kind == 3 || kind == 4) && visible_count_ >= 2) {
      _BeforeExplanationStep();
      _StepInExplanation(kind, kind == 3 ? labels.back : labels.on);
    } else if (kind == 2) {
      _CloseExplanation(labels.close);
    }
  }
}

void BulletCylinderTurn::_TurnPlay(int32_t p, const char* label) {
  if (turn_players_[p].slot >= 0) turn_flash_->GotoLabelName(turn_players_[p].slot, label, 1);
}

void BulletCylinderTurn::_OpenExplanation(const char* label) {
  _TurnPlay(roles_.cylinder, label);
  _TurnPlay(roles_.detail_debate, "fl_in");
  _TurnPlay(roles_.detail_image, "fl_in");
  // The picture shows once it has loaded.
  const int32_t picture = turn_players_[roles_.detail_image].slot;
  if (picture >= 0) turn_flash_->SetVisible(picture, 0);
  _ExplanationOpening();
  for (int32_t p : {roles_.cylinder, roles_.detail_debate, roles_.detail_image}) turn_players_[p].state = kTurnShown;
  _Texts();
  phase_ = 19;
  story_->SetDebateMenu(false);
  _FanRows();
}

void BulletCylinderTurn::_CloseExplanation(const char* label) {
  _TurnPlay(roles_.cylinder, label);
  _TurnPlay(roles_.detail_debate, "fl_out");
  _TurnPlay(roles_.detail_image, "fl_stop");
  _ExplanationClosing();
  turn_players_[roles_.cylinder].state = kTurnShown;
  turn_players_[roles_.detail_debate].state = turn_players_[roles_.detail_image].state = kTurnLoaded;
  _ExplanationClosed();
  story_->SetDebateMenu(true);
  _CloseRows();
  _ShowOpen(0);
  open_percent_ = 0;
  phase_ = 13;
}
