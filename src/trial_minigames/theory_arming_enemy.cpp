#include "trial_minigames/theory_arming_enemy.h"

#include <cmath>
#include <cstdio>

#include "trial_minigames/theory_arming_host.h"
#include "trial_minigames/theory_arming_status.h"
#include "trial_minigames/theory_arming_tables.h"

namespace {

constexpr const char* kBreakVoices[6] = {"vic_Ostra_99_099", "vic_Meir__99_074", "vic_Voska_31_200",
                                         "vic_Rastv_99_095", "vic_Quens_99_095", "vic_Dummy_Voice"};
constexpr const char* kFinishingVoices[6] = {
    "", "vic_Meir__99_052", "vic_Voska_99_093", "vic_Rastv_99_098", "vic_Quens_99_068", ""};
constexpr TheoryArmingFlashSet::File kMwFiles[] = {{"flash/trial/t_riron_msg.ktc", 40010}};
// The cover's bounds and speed.
constexpr float kMinX = 0.0f, kMinY = 150.0f, kMaxX = 1920.0f, kMaxY = 950.0f;
constexpr float kSpeed = 10.0f;
constexpr float kCoverScale = 2.0f;

int32_t StageIndex(int32_t s) { return s >= 0 && s < 6 ? s : 0; }

}  // namespace

TheoryArmingEnemy::TheoryArmingEnemy(TheoryArmingHost& host, TheoryArmingFlash& flash) : host_(host), flash_(flash) {}

TheoryArmingEnemy::~TheoryArmingEnemy() { delete set_; }

void TheoryArmingEnemy::Load(int32_t stage_index) {
  stage_index_ = StageIndex(stage_index);
  std::snprintf(paths_[0], sizeof(paths_[0]), "flash/trial/t_riron_chara%d.ktc", stage_index_ + 1);
  std::snprintf(paths_[1], sizeof(paths_[1]), "flash/trial/t_riron_chara%d_emblem.ktc", stage_index_ + 1);
  files_[0] = {paths_[0], 101};
  files_[1] = {paths_[1], 100};
  files_[2] = {"flash/trial/t_riron_hakai.ktc", 102};
  files_[3] = {"flash/trial/t_riron_chara_zahyo.ktc", 99};
  files_[4] = {"flash/trial/t_riron_chara_size.ktc", 99};
  delete set_;
  set_ = new TheoryArmingFlashSet(flash_, files_, 5, stage_index_ == 5 ? -1 : 10);
  set_->Load(host_.GetLanguageWord());
}

void TheoryArmingEnemy::Start() {
  if (set_ == nullptr) return;
  set_->Show();
}

bool TheoryArmingEnemy::IsIdle() {
  if (set_ == nullptr || set_->GetState() <= TheoryArmingFlashSet::kReady) return true;
  for (int32_t i = 0; i < 5; ++i) {
    const int32_t f = set_->GetFlash(i);
    if (f >= 0 && !flash_.IsPlayEnd(f)) return false;
  }
  return true;
}

void TheoryArmingEnemy::StartMove(const TheoryMovePatternTable& moves, int32_t move) {
  char label[16];
  std::snprintf(label, sizeof(label), "MOVE%03d", move);
  const DataTableRow row = moves.FindRow(label);
  step_count_ = 0;
  step_ = 0;
  step_frame_ = 0;
  if (!row.IsValid()) return;
  const int16_t kind = TheoryMovePatternTable::GetKind(row);
  for (int32_t i = 0; i < kSteps; ++i) {
    if (!TheoryMovePatternTable::IsStepUsed(row, i)) continue;
    Step& s = steps_[step_count_++];
    s = Step();
    s.frames = TheoryMovePatternTable::GetStepTime(row, i);
    s.from_x = s.to_x = x_;
    s.from_y = s.to_y = y_;
    s.from_sx = s.to_sx = scale_x_;
    s.from_sy = s.to_sy = scale_y_;
    const float vx = TheoryMovePatternTable::GetStepX(row, i);
    const float vy = TheoryMovePatternTable::GetStepY(row, i);
    if (kind == 1) {
      s.to_x = vx - 448.0f;
      s.to_y = vy - 32.0f;
    } else if (kind == 2) {
      s.to_sx = vx;
      s.to_sy = vy;
    } else if (kind == 0) {
      s.to_x = s.to_y = 0.0f;
      s.to_sx = s.to_sy = 1.0f;
    }
  }
}

void TheoryArmingEnemy::Update() {
  if (set_ == nullptr) return;
  const int32_t before = set_->GetState();
  const bool shown = set_->Step();
  if (before == TheoryArmingFlashSet::kShow) {
    set_->Play(kEmblem, "fl_in");
    set_->Play(kMarker, "fl_default");
    set_->Play(kSize, "fl_default");
  }
  if (step_ < step_count_) {
    const Step& s = steps_[step_];
    const float t = s.frames > 0.0f ? std::fmin(1.0f, step_frame_ / s.frames) : 1.0f;
    x_ = s.from_x + (s.to_x - s.from_x) * t;
    y_ = s.from_y + (s.to_y - s.from_y) * t;
    scale_x_ = s.from_sx + (s.to_sx - s.from_sx) * t;
    scale_y_ = s.from_sy + (s.to_sy - s.from_sy) * t;
    if (t >= 1.0f) {
      ++step_;
      step_frame_ = 0;
    } else {
      ++step_frame_;
    }
  }
  if (!shown) return;
  // Scaling keeps the character anchored.
  const float fx = x_ + 1024.0f - std::trunc(scale_x_ * 1024.0f);
  const float fy = (1024.0f - std::trunc(scale_y_ * 1024.0f)) * 0.5625f + y_;
  flash_.SetPartVisible(set_->GetFlash(kMarker), "p_chara_zahyo", false);
  flash_.SetPartVisible(set_->GetFlash(kSize), "p_chara_size", false);
  flash_.Place(set_->GetFlash(kChara), fx, fy, scale_x_, scale_y_);
  flash_.Place(set_->GetFlash(kEmblem), fx, fy, scale_x_, scale_y_);
}

void TheoryArmingEnemy::Break(const TheoryArmingStatus& status) {
  if (set_ == nullptr) return;
  static constexpr const char* kBreaks[4] = {"fl_hakai1", "fl_hakai2", "fl_hakai3", "fl_hakai4"};
  static constexpr const char* kPoints[4] = {"p_bui_1", "p_bui_2", "p_bui_3", "p_bui_4"};
  const int32_t section = status.section >= 0 && status.section < 4 ? status.section : 3;
  const bool after_break = status.broken_once != 0;
  set_->Play(kChara, "fl_stop");
  set_->Play(kChara, after_break ? "fl_damage4" : kBreaks[section]);
  float px, py;
  flash_.GetPartPosition(set_->GetFlash(kChara), kPoints[after_break ? 3 : section], &px, &py);
  flash_.Place(set_->GetFlash(kBreak), px, py, 1.0f, 1.0f);
  set_->Play(kBreak, "fl_in");
  host_.Vibrate("Riron_Break");
  host_.PlaySe("Q7_SE_377");
  host_.PlayVoice(kBreakVoices[stage_index_]);
  busy_ = 1;
}

void TheoryArmingEnemy::HitReaction(const TheoryArmingStatus& status) {
  if (set_ == nullptr) return;
  if (busy_ != 0) {
    // The break runs on: a hit does not restart the character.
    const int32_t f = set_->GetFlash(kChara);
    if (f < 0 || flash_.IsPlayEnd(f)) busy_ = 0;
    return;
  }
  static constexpr const char* kDamages[3] = {"fl_damage1", "fl_damage2", "fl_damage3"};
  const bool last = status.section >= 3 || status.section < 0 || status.broken_once != 0;
  set_->Play(kChara, last ? "fl_damage4" : kDamages[status.section]);
}

void TheoryArmingEnemy::FinalBlow() {
  if (set_ == nullptr) return;
  set_->Play(kChara, "fl_todome");
  host_.Vibrate("Riron_Break");
  host_.PlaySe("Q7_SE_330");
  if (kFinishingVoices[stage_index_][0] != '\0') host_.PlayVoice(kFinishingVoices[stage_index_]);
}

void TheoryArmingEnemy::Last() {
  if (set_ != nullptr) set_->Play(kChara, "fl_last");
}

TheoryArmingSpAttack::TheoryArmingSpAttack(TheoryArmingHost& host, TheoryArmingFlash& flash)
    : host_(host), flash_(flash) {}

TheoryArmingSpAttack::~TheoryArmingSpAttack() { delete set_; }

void TheoryArmingSpAttack::Load(int32_t stage_index) {
  std::snprintf(path_, sizeof(path_), "flash/trial/t_riron_kakusi%d.ktc", StageIndex(stage_index) + 1);
  file_ = {path_, 10000};
  delete set_;
  set_ = new TheoryArmingFlashSet(flash_, &file_, 1, -1);
  set_->Load(host_.GetLanguageWord());
}

void TheoryArmingSpAttack::Show() {
  if (set_ != nullptr) set_->Show();
  shown_ = true;
}

void TheoryArmingSpAttack::Update(const TheoryArmingStatus& status) {
  if (set_ == nullptr) return;
  set_->Step();
  if (!shown_) return;
  x_ += vx_ * kSpeed;
  y_ += vy_ * kSpeed;
  float w, h;
  const int32_t f = set_->GetFlash(0);
  flash_.GetPartSize(f, "p_atari", &w, &h);
  if (x_ - w / 2 <= kMinX || x_ + w / 2 >= kMaxX) vx_ = -vx_;
  if (y_ - h / 2 <= kMinY || y_ + h / 2 >= kMaxY) vy_ = -vy_;
  flash_.Place(f, x_, y_, kCoverScale, kCoverScale);
  const bool open = status.attack_active != 0 && status.current_attack >= 0 &&
                    status.current_attack < TheoryArmingStatus::kAttacks &&
                    status.attack_pattern[status.current_attack] == 1;
  visible_ = open && status.fever == 0 ? 1 : 0;
  flash_.SetVisible(f, visible_ != 0);
}

TheoryArmingMw::TheoryArmingMw(TheoryArmingHost& host, TheoryArmingFlash& flash)
    : host_(host), set_(flash, kMwFiles, 1, -1) {}

void TheoryArmingMw::Load() {
  set_.Load(host_.GetLanguageWord());
  state_ = 1;
}

void TheoryArmingMw::Show(const char16_t* text) {
  // A second message takes the window's text at once.
  text_ = text;
  set_.GetPlayer().SetText(set_.GetFlash(0), "p_font", text);
  state_ = 3;
}

void TheoryArmingMw::Update() {
  const int32_t f = set_.GetFlash(0);
  auto ended = [&] { return f < 0 || set_.GetPlayer().IsPlayEnd(f); };
  switch (state_) {
    case 1:
      set_.Step();
      if (set_.IsReady()) state_ = 2;
      break;
    case 3:
      host_.PlaySe("Q7_SE_405");
      set_.Play(0, "fl_in");
      shown_frames_ = 0;
      state_ = 4;
      break;
    case 4:
      if (ended()) state_ = 5;
      break;
    case 5:
      if (++shown_frames_ >= kHoldFrames) {
        set_.Play(0, "fl_out");
        state_ = 6;
      }
      break;
    case 6:
      if (ended()) {
        set_.GetPlayer().SetText(f, "p_font", nullptr);
        state_ = 2;
      }
      break;
    default:
      break;
  }
}
