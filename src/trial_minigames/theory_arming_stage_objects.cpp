#include "trial_minigames/theory_arming_stage_objects.h"

#include <cstdio>
#include <cstring>

#include "trial_minigames/theory_arming_host.h"
#include "trial_minigames/theory_arming_status.h"

namespace {

constexpr TheoryArmingFlashSet::File kBgFiles[] = {
    {"flash/trial/t_riron_stage.ktc", 50},
    {"flash/trial/t_riron_stage_fever.ktc", 51},
    {"flash/trial/t_riron_stage_shadow.ktc", 52},
};
constexpr TheoryArmingFlashSet::File kRhythmFiles[] = {
    {"flash/trial/t_riron_rythm_frame.ktc", 70},
    {"flash/trial/t_riron_rythm_frame_onpu.ktc", 71},
};
constexpr int32_t kCutinPriorities[6] = {50010, 50010, 50000, 50010, 50010, 50010};
constexpr int32_t kCrack = 3;
constexpr int32_t kBreakFlash = 2;
constexpr float kScreenCentreX = 960.0f;
constexpr float kScreenCentreY = 540.0f;

}  // namespace

TheoryArmingBg::TheoryArmingBg(TheoryArmingHost& host, TheoryArmingFlash& flash)
    : host_(host), set_(flash, kBgFiles, 3, 10) {}

void TheoryArmingBg::Load() { set_.Load(host_.GetLanguageWord()); }

void TheoryArmingBg::_SetTextures(const TheoryArmingStatus& status) {
  // The stage package's pictures of walls, floor, ceiling and end: "_000" in
  // the corridor, "_001" in the fever corridor.
  static constexpr const char* kSurfaces[4] = {"wall", "floor", "ceiling", "end"};
  static constexpr const char* kParts[4][6] = {
      {"p_wall_l_000", "p_wall_l_001", "p_wall_l_002", "p_wall_r_000", "p_wall_r_001", "p_wall_r_002"},
      {"p_floor_000", "p_floor_001", "p_floor_002", nullptr, nullptr, nullptr},
      {"p_ceiling_000", "p_ceiling_001", "p_ceiling_002", nullptr, nullptr, nullptr},
      {"p_end", nullptr, nullptr, nullptr, nullptr, nullptr}};
  const int32_t number = (status.stage_index >= 0 && status.stage_index < 6 ? status.stage_index : 0) + 1;
  char package[80];
  std::snprintf(package, sizeof(package), "flash/trial/program/riron_stage%d/riron_stage%d.ktc", number, number);
  TheoryArmingFlash& flash = set_.GetPlayer();
  for (int32_t variant = 0; variant < 2; ++variant) {
    const int32_t slot = set_.GetFlash(variant == 0 ? kCorridor : kFever);
    if (slot < 0) continue;
    for (int32_t s = 0; s < 4; ++s) {
      char texture[48];
      std::snprintf(texture, sizeof(texture), "t_riron_stage%d_%s_%03d.png", number, kSurfaces[s], variant);
      for (const char* part : kParts[s]) {
        if (part != nullptr) flash.SetPartPackageTexture(slot, part, package, texture);
      }
    }
  }
}

void TheoryArmingBg::Update(const TheoryArmingStatus& status) {
  const int32_t before = set_.GetState();
  const bool shown = set_.Step();
  if (before == TheoryArmingFlashSet::kShow) set_.Play(kShadow, "fl_in");
  if (!shown) return;
  _SetTextures(status);
  if (status.fever != 0 && fever_shown_ == 0) {
    set_.Play(kFever, end_shown_ != 0 ? "fl_end_in" : "fl_in");
    fever_shown_ = 1;
  } else if (status.fever == 0 && fever_shown_ != 0) {
    set_.Play(kFever, end_shown_ != 0 ? "fl_end_out" : "fl_out");
    fever_shown_ = 0;
  }
}

void TheoryArmingBg::Advance(const TheoryArmingStatus& status) {
  if (end_shown_ != 0) return;
  const char* label = "fl_attack";
  // The next section is the last one: the end of the corridor comes into view.
  if (status.section_count == status.section + 2) {
    label = "fl_end";
    end_shown_ = 1;
  }
  set_.Play(kCorridor, label);
  set_.Play(kShadow, label);
  if (status.fever != 0) {
    set_.Play(kFever, label);
    fever_shown_ = 1;
  }
}

void TheoryArmingBg::Beat() {
  if (fever_shown_ != 0) set_.Play(kFever, end_shown_ != 0 ? "fl_end_rythm" : "fl_rythm");
}

TheoryArmingCutin::TheoryArmingCutin(TheoryArmingHost& host, TheoryArmingFlash& flash) : host_(host), flash_(flash) {}

TheoryArmingCutin::~TheoryArmingCutin() { delete set_; }

void TheoryArmingCutin::Load(int32_t stage_index) {
  stage_index_ = stage_index;
  const bool first = stage_index == 0;
  const bool sixth = stage_index == 5;
  const char* paths[6] = {
      first ? "flash/trial/t_riron_todome_cutin_boushi_%s.ktc" : "flash/trial/t_riron_todome_cutin_%s.ktc",
      first   ? "flash/event/t_kai_cutin_boushi_%s.ktc"
      : sixth ? "flash/event/t_vekto_cutin_final_%s.ktc"
              : "flash/event/t_kai_cutin_%s.ktc",
      "flash/event/t_vekto_break_%s.ktc",
      "flash/event/t_minigame_crack.ktc",
      "flash/event/t_timeup_%s.ktc",
      "flash/event/t_gameover_%s.ktc",
  };
  for (int32_t i = 0; i < 6; ++i) files_[i] = {paths[i], kCutinPriorities[i]};
  delete set_;
  set_ = new TheoryArmingFlashSet(flash_, files_, 6, -1);
  set_->Load(host_.GetLanguageWord());
  state_ = 1;
}

void TheoryArmingCutin::Play(int32_t kind) {
  if (set_ == nullptr || state_ < 2) return;
  switch (kind) {
    case kFinishing:
      host_.PlaySe("Q7_SE_026");
      slot_ = 0;
      label_ = "fl_in";
      break;
    case kFinal:
      host_.PlaySe("Q7_SE_329");
      slot_ = 1;
      label_ = stage_index_ == 5 && host_.GetTextLanguage() != 1 ? "fl_in_lang" : "fl_in";
      break;
    case kBreak:
      state_ = 7;
      return;
    case kTimeUp:
      host_.PlaySe("Q7_SE_328");
      slot_ = 4;
      label_ = "fl_in";
      break;
    case kGameOver:
      host_.PlaySe("Q7_SE_324");
      slot_ = 5;
      label_ = "fl_in";
      break;
    default:
      return;
  }
  state_ = 3;
}

void TheoryArmingCutin::Update() {
  if (set_ == nullptr) return;
  auto ended = [this](int32_t slot) {
    const int32_t f = set_->GetFlash(slot);
    return f < 0 || flash_.IsPlayEnd(f);
  };
  switch (state_) {
    case 1:
      set_->Step();
      if (set_->IsReady()) state_ = 2;
      break;
    case 3:
      set_->Play(slot_, label_);
      state_ = 4;
      break;
    case 4:
      if (ended(slot_)) state_ = 2;
      break;
    case 7:
      host_.PlaySe("Q7_SE_327");
      set_->Play(kCrack, "fl_in");
      state_ = 8;
      break;
    case 8:
      if (ended(kCrack)) {
        set_->Play(kCrack, "fl_stop");
        state_ = 5;
      }
      break;
    case 5:
      host_.ClearShatter();
      state_ = 6;
      break;
    case 6:
      if (host_.IsShatterReady()) state_ = 9;
      break;
    case 9:
      host_.StartShatter(kScreenCentreX, kScreenCentreY);
      set_->Play(kBreakFlash, "fl_in");
      state_ = 10;
      break;
    case 10:
      if (ended(kCrack) && host_.IsShatterDone()) state_ = 2;
      break;
    default:
      break;
  }
}

TheoryArmingRhythmFrame::TheoryArmingRhythmFrame(TheoryArmingHost& host, TheoryArmingFlash& flash)
    : host_(host), set_(flash, kRhythmFiles, 2, 10) {}

void TheoryArmingRhythmFrame::Load() { set_.Load(host_.GetLanguageWord()); }

void TheoryArmingRhythmFrame::Colours(const TheoryArmingStatus& status, int32_t* set, int32_t* frame) {
  if (status.fever != 0) {
    *set = 1;
    *frame = 1;
  } else if (status.voice > 2000) {
    *set = 7;
    *frame = 2;
  } else {
    *set = 4;
    *frame = 3;
  }
}

void TheoryArmingRhythmFrame::Update(TheoryArmingStatus& status) {
  if (!set_.Step()) return;
  if (status.beat_pulse != 0) {
    set_.Play(1, "fl_in");
    status.beat_pulse = 0;
  }
  int32_t a, f;
  Colours(status, &a, &f);
  TheoryArmingFlash& flash = set_.GetPlayer();
  flash.SetPartFrame(set_.GetFlash(0), "_a_t_riron_rythm_ef_l", f);
  flash.SetPartFrame(set_.GetFlash(0), "_a_t_riron_rythm_ef_r", f);
  char part[40];
  for (int32_t row = 0; row < 3; ++row) {
    for (int32_t i = 0; i < 12; ++i) {
      std::snprintf(part, sizeof(part), "_a_t_riron_rythm_onpu_%03d_%03d", row, i);
      flash.SetPartFrame(set_.GetFlash(1), part, a + 1 - row);
    }
  }
}
