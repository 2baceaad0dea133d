// The wheel's rows: filling, scrolling, the states the owner moves it
// through, and each row's plate as drawn.
#include "trial_hud/truth_bullet_list.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDegrees = 3.14159265f / 180.0f;
constexpr float kBlinkStep = 1.0f / 14.0f;
constexpr float kFirst[4][4] = {{220, 255, 255, 255}, {255, 80, 160, 255}, {255, 220, 230, 255}, {240, 205, 26, 255}};
constexpr float kSecond[4][4] = {{0, 210, 255, 255}, {120, 20, 160, 255}, {220, 10, 10, 255}, {255, 202, 2, 255}};
constexpr float kHint[4] = {248, 43, 76, 255};

void SetColour(float out[4], const float bytes[4]) {
  for (int32_t i = 0; i < 4; ++i) out[i] = bytes[i] / 255.0f;
}

}  // namespace

TruthBulletList::TruthBulletList(TrialHudStory& story, TruthBulletDraw& draw) : story_(&story), draw_(&draw) {}

void TruthBulletList::Unload() {
  ClearRows();
  if (requested_) story_->ReleasePackage(kPackage);
  requested_ = false;
  state_ = kUnloaded;
}

void TruthBulletList::ClearRow(int32_t row) {
  if (!_In(row)) return;
  if (rows_[row].name != nullptr) draw_->ReleasePlate(row);
  rows_[row].name = nullptr;
  rows_[row].bullet = -1;
  plates_[row] = TruthBulletPlate{};
}

void TruthBulletList::ClearRows() {
  for (int32_t row = 0; row < kRows; ++row) ClearRow(row);
  visible_count_ = 0;
}

void TruthBulletList::_Name(int32_t row, bool lie) {
  Row& r = rows_[row];
  r.name = story_->Text(lie ? "KotodamaUso" : "Kotodama", r.bullet);
  if (r.name == nullptr) r.name = u"";
  r.full_length = std::max(draw_->NameWidth(r.name) * 0.85f - 68.0f, 17.0f);
  r.length = r.full_length;
}

void TruthBulletList::SetRow(int32_t row, int32_t bullet, int32_t order) {
  if (!_In(row) || bullet < 0 || order < -1 || order > 9 || rows_[row].bullet == bullet) return;
  Row& r = rows_[row];
  if (order == -1 || order == 9) {
    const int32_t step = order == -1 ? 1 : -1;
    r.order = order == -1 ? 255 : 9;
    r.next_order = order == -1 ? 0 : 8;
    for (int32_t k = 1; k < kRows; ++k) {
      Row& other = rows_[(row + k) % kRows];
      other.next_order = _Signed(other.order) + step;
    }
    scroll_x_ = scroll_y_ = 0.0f;
    scroll_counter_ = 0;
    scrolling_ = true;
    state_ = order == -1 ? kScrollUp : kScrollDown;
  } else {
    r.order = r.next_order = order;
  }
  if (r.name != nullptr) draw_->ReleasePlate(row);
  r.bullet = bullet;
  _Name(row, false);
  r.angle = list_angle_;
  r.visible = false;
}

void TruthBulletList::FinishScroll() {
  if (state_ != kScrollUp && state_ != kScrollDown) return;
  const int32_t gone = state_ == kScrollUp ? 9 : 255;
  for (int32_t row = 0; row < kRows; ++row) {
    rows_[row].order = rows_[row].next_order == -1 ? 255 : rows_[row].next_order;
    if (rows_[row].order == gone) ClearRow(row);
  }
  state_ = kColumnShown;
  scrolling_ = false;
  scroll_x_ = scroll_y_ = 0.0f;
}

void TruthBulletList::SetVisibleCount(int32_t n) {
  if (n < 0 || n > kRows) return;
  visible_count_ = n;
  layout_x_ = layout_y_ = 0.0f;
  if (n >= 9) return;
  if (n % 2 == 0) layout_x_ = 25.45f, layout_y_ = 29.75f;
  const int32_t k = (9 - n) / 2;
  layout_x_ += k * 50.9f;
  layout_y_ += k * 59.5f;
}

void TruthBulletList::SetCursor(int32_t cursor) {
  if (cursor < -1 || cursor >= kRows) return;
  cursor_ = cursor;
  for (Row& r : rows_) r.highlighted = cursor == -1 || r.next_order == cursor;
}

void TruthBulletList::SetLieMode(int32_t on) {
  lie_ = on;
  if (on != 0) {
    pop_ = 1;
    for (int32_t row = 0; row < kPopRow; ++row)
      if (rows_[row].bullet >= 0) _Name(row, true);
    // The pop row carries the cursor row's bullet out under its own name.
    if (_In(cursor_) && rows_[cursor_].bullet >= 0) {
      rows_[kPopRow].bullet = rows_[cursor_].bullet;
      _Name(kPopRow, false);
    }
  } else {
    for (int32_t row = 0; row < kRows; ++row)
      if (rows_[row].bullet >= 0) _Name(row, false);
    if (pop_ != 0) pop_ = 4;
  }
}

bool TruthBulletList::GetRowPosition(int32_t row, float out[3]) const {
  if (!_In(row) || rows_[row].bullet < 0) return false;
  const Row& r = rows_[row];
  out[0] = r.x + std::cos(r.angle * kDegrees) * r.distance;
  out[1] = r.y + std::sin(r.angle * kDegrees) * r.distance;
  out[2] = r.angle;
  return true;
}

int32_t TruthBulletList::GetFlyPosition(int32_t row, float out[3]) const {
  if (!_In(row) || rows_[row].bullet < 0 || rows_[row].fly < 1) return 0;
  GetRowPosition(row, out);
  return rows_[row].fly;
}

bool TruthBulletList::GetHintPosition(int32_t bullet, float out[2]) {
  hint_bullet_ = bullet;
  bool found = false;
  for (int32_t row = 0; row < kRows; ++row) {
    Row& r = rows_[row];
    r.hint = row < visible_count_ && r.bullet == bullet && bullet >= 0;
    if (!r.hint) continue;
    out[0] = r.x + std::cos(r.angle * kDegrees) * 200.0f;
    out[1] = r.y + std::sin(r.angle * kDegrees) * 200.0f;
    found = true;
  }
  return found;
}

void TruthBulletList::Update() {
  switch (state_) {
    case kUnloaded:
      if (!requested_) story_->RequestPackage(kPackage);
      requested_ = true;
      state_ = kLoading;
      break;
    case kLoading:
      if (story_->IsPackageLoaded(kPackage)) state_ = kIdle;
      break;
    case kColumn:
    case kColumnShown:
      if (state_ == kColumn) list_angle_ = 0.0f;
      for (Row& r : rows_) {
        r.visible = true;
        r.pop = false;
        r.angle = list_angle_;
        r.x = 93.0f;
        r.y = _Signed(r.order) * 76.0f + 210.0f + layout_y_;
      }
      state_ = kColumnShown;
      break;
    case kScrollUp:
    case kScrollDown: {
      const float sign = state_ == kScrollUp ? 1.0f : -1.0f;
      scroll_x_ += sign * 3.18125f;
      scroll_y_ += sign * 3.71875f;
      for (Row& r : rows_) {
        r.x = 93.0f;
        r.y = _Signed(r.order) * 76.0f + 210.0f + scroll_y_ + layout_y_;
      }
      scroll_counter_ += 2;
      scroll_progress_ = scroll_counter_ / 16.0f;
      if (scroll_counter_ >= 16) FinishScroll();
      break;
    }
    case kHide:
      for (Row& r : rows_) r.visible = false;
      state_ = kIdle;
      break;
    case kClosed:
      list_angle_ = -5.0f;
      for (int32_t row = 0; row < visible_count_; ++row) {
        Row& r = rows_[row];
        r.visible = row == cursor_;
        r.x = 172.06f;
        r.y = 919.69f;
        r.angle = -5.0f;
      }
      shot_active_ = false;
      break;
    case kFire:
      scrolling_ = shot_active_ = true;
      shot_glow_ = 0.0f;
      if (pop_ != 0) pop_ = 3;
      state_ = kFiring;
      break;
    case kFiring:
      if (shot_active_) break;
      scrolling_ = false;
      [[fallthrough]];
    case kShotHidden:
      state_ = kHidden;
      for (Row& r : rows_) r.visible = false;
      break;
    case kFan:
      _Tilt(36.0f, 200.0f, 455.0f, false);
      state_ = kFanned;
      break;
    case kFlyIn:
      _Tilt(50.9f, 140.0f, 500.0f, true);
      state_ = kFlying;
      break;
    default:
      break;
  }
  for (int32_t row = 0; row < kRows; ++row) _Draw(row);
  if (!scrolling_) {
    blink_ += blink_dir_ * kBlinkStep;
    if (blink_ >= 1.0f) blink_ = 1.0f, blink_dir_ = -1;
    if (blink_ < 0.0f) blink_dir_ = 1;
  }
  _Pop();
}

void TruthBulletList::_Tilt(float step_x, float x0, float y0, bool fly) {
  list_angle_ = -12.0f;
  for (int32_t row = 0; row < visible_count_; ++row) {
    Row& r = rows_[row];
    r.visible = true;
    r.x = _Signed(r.order) * step_x + x0 + layout_x_;
    r.y = _Signed(r.order) * 59.5f + y0 + layout_y_;
    r.angle = -12.0f;
    if (!fly) continue;
    // Row i starts 2000 further out and 20 frames later than the one before.
    r.distance = -2010.0f - 2000.0f * row;
    r.fly = -14 - 20 * row;
  }
}

void TruthBulletList::_Pop() {
  Row& r = rows_[kPopRow];
  if (pop_ == 1) {
    float at[3] = {};
    if (_In(cursor_) && GetRowPosition(cursor_, at)) r.x = at[0], r.y = at[1];
    r.visible = r.highlighted = r.pop = true;
    r.angle = -5.0f;
    pop_ = 2;
  } else if (pop_ == 2) {
    if (r.angle < 20.0f) r.angle += 4.0f;
  } else if (pop_ == 3) {
    r.y += 10.0f;
    r.angle += 4.0f;
  } else if (pop_ == 4) {
    r.visible = r.pop = false;
    pop_ = 0;
  }
}

void TruthBulletList::_Draw(int32_t row) {
  Row& r = rows_[row];
  const bool edge = r.order == 255 || r.order == 9;
  if (r.name == nullptr || (edge && scroll_progress_ <= 0.1f)) return;
  TruthBulletPlate& p = plates_[row];
  p.bullet = r.bullet;
  p.name = r.name;
  SetColour(p.colours[0], kFirst[0]);
  for (float& c : p.colours[0]) c = 1.0f;
  SetColour(p.colours[1], kFirst[colour_mode_]);
  SetColour(p.colours[2], kSecond[colour_mode_]);
  p.alpha[0] = p.alpha[1] = p.alpha[2] = 1.0f;
  float offset = 0.0f;
  if (r.pop) {
    SetColour(p.colours[1], kFirst[0]);
    SetColour(p.colours[2], kSecond[0]);
    r.distance = 0.0f;
  } else if (r.highlighted) {
    p.alpha[1] = blink_;
    if (colour_mode_ == 1) {
      const float dark[4] = {51, 51, 51, 255};
      SetColour(p.colours[1], dark);
      SetColour(p.colours[2], kFirst[1]);
    } else if (r.hint) {
      SetColour(p.colours[2], kHint);
    }
    if (r.angle == -5.0f) {
      if (shot_active_) {
        r.distance += shot_speed_;
        if (r.distance >= 2000.0f) {
          r.distance = 0.0f;
          shot_active_ = false;
          open_percent_ = 0;
        }
        shot_glow_ = std::min(shot_glow_ + 0.2f, 1.0f);
        for (int32_t layer = 1; layer <= 2; ++layer)
          for (int32_t c = 0; c < 3; ++c) p.colours[layer][c] = std::min(p.colours[layer][c] + shot_glow_, 1.0f);
        offset = r.distance;
      } else {
        r.distance = 0.0f;
      }
    } else if (state_ < kFlyIn) {
      r.distance = 40.0f;
      offset = 40.0f;
    }
    r.length = open_percent_ != 100 ? (r.full_length + 128.0f) * open_percent_ / 100.0f - 128.0f : r.full_length;
  } else {
    const float black[4] = {0, 0, 0, 255};
    SetColour(p.colours[1], black);
    p.alpha[1] = r.hint ? blink_ : 0.0f;
    if (r.hint) SetColour(p.colours[2], kHint);
    r.length = r.full_length;
  }
  if (state_ >= kFlyIn && state_ <= kFlying + 1) {
    if (r.distance >= 1.0f) {
      r.distance -= 1.0f;
      if (r.distance == 1.0f) r.arrived = true;
    } else if (r.distance < 0.0f) {
      r.distance += 100.0f;
      if (++r.fly == 0) story_->PlaySe("Q7_SE_303", 1.0f);
      if (r.fly >= 0) r.distance = 6.0f;
    }
    offset = r.distance;
  }
  const float a = r.angle * kDegrees;
  p.x = r.x + std::cos(a) * offset;
  p.y = r.y + std::sin(a) * offset;
  p.angle = r.angle;
  p.length = r.length;
  p.full_length = r.full_length;
  p.visible = r.visible;
  p.highlighted = r.highlighted;
  p.pop = r.pop;
  if (edge) p.alpha[0] = p.alpha[1] = p.alpha[2] = scroll_progress_;
  p.name_style = r.pop && r.highlighted ? 17 : r.highlighted ? (shot_active_ ? 0 : colour_mode_ == 1 ? 19 : 17) : 18 + colour_mode_;
  draw_->DrawPlate(row, p);
}
