// The rebuttal's cylinder over its sword list.
#include "trial_hud/rebuttal_cylinder_hud.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <new>

#include "flash/flash_slots.h"
#include "kernel/string_hash.h"

namespace {

constexpr TrialHudPackage kRebuttalPlayers[RebuttalCylinderHud::kPlayers] = {
    {"flash/trial/t_ktdm_detail_img.ktc", 2010, 0, 0},
    {"flash/trial/t_hr_cylinder.ktc", 1800, 12, 0},
    {"flash/trial/t_kettei.ktc", 2000, 0, 1},
    {"flash/trial/t_ktdm_time.ktc", 2000, 7, 0},
    {"flash/trial/t_ktdm_detail.ktc", 1795, 1, 2},
    {"flash/trial/t_ktdm_detail_g.ktc", 2000, 2, 2},
    {"flash/trial/t_ktdm_sele.ktc", 2000, 0, 0},
    {"flash/trial/t_bullet_in_ef_hr.ktc", 5220, 0, 0},
    {"flash/trial/t_skill_shishinpui_%s.ktc", 5000, 0, 0},
};

constexpr int32_t kFirstOtherId = 200;  // bullets that are no truth bullet's row
// The sword list's commands.
constexpr int32_t kListCollapse = 8, kListSlide = 12, kListHide = 14, kListFan = 16, kListArrive = 19;

}  // namespace

RebuttalCylinderHud::RebuttalCylinderHud(FlashSlots& flash, TrialHudStory& story, BulletPlateHost& plates)
    : BulletCylinderTurn(flash, story, players_, {kCylinder, kDetailImage, kDetailDebate}),
      flash_(&flash),
      plates_(&plates) {
  static_assert(kLoaded == kTurnLoaded && kShown == kTurnShown);
}

RebuttalCylinderHud::~RebuttalCylinderHud() {
  delete list_;
  for (TrialHudElement& el : players_) el.Release(*flash_);
}

void RebuttalCylinderHud::Command(int32_t kind) {
  switch (kind) {
    case 0: phase_ = 5; break;
    case 1: start_request_ = 1; break;
    case 2: phase_ = 12; break;
    case 3: phase_ = 16; break;
    case 4: phase_ = 21; break;
    default: break;
  }
}

void RebuttalCylinderHud::Reopen() {
  if (list_ != nullptr) list_->state = kListCollapse;
  open_percent_ = 0;
  phase_ = 13;
}

int32_t RebuttalCylinderHud::_BulletAtCursor() const {
  return cursor_ >= 0 && cursor_ < bullet_count_ ? bullet_ids_[cursor_] : -1;
}

int32_t RebuttalCylinderHud::GetSelectedValue() const { return _BulletAtCursor(); }

void RebuttalCylinderHud::_Play(int32_t p, const char* label) {
  if (players_[p].slot >= 0) flash_->GotoLabelName(players_[p].slot, label, 1);
}

void RebuttalCylinderHud::_Active(int32_t p, int32_t on) {
  if (players_[p].slot >= 0) flash_->SetActive(players_[p].slot, on);
}

void RebuttalCylinderHud::_Dictionary(int32_t p, const char* key, const char16_t* text) {
  if (players_[p].slot >= 0) flash_->SetDictionaryText(players_[p].slot, KtStringHash(key), text != nullptr ? text : u"");
}

void RebuttalCylinderHud::_StepPlayers() {
  for (int32_t p = 0; p < kPlayers; ++p) {
    TrialHudElement& el = players_[p];
    if (el.state == 1) {
      if (el.slot < 0) el.Load(*flash_, kRebuttalPlayers[p].path, story_->LanguageWord());
      el.state = 2;
    } else if (el.state == 2 && (el.slot < 0 || flash_->IsFailed(el.slot))) {
      el.state = 0;  // a package that cannot load is left out
    } else if (el.state == 2 && el.IsLoaded(*flash_)) {
      el.SetUp(*flash_, kRebuttalPlayers[p]);
      el.state = kLoaded;
      flash_->SetActive(el.slot, 0);
    } else if (el.state == kReleasing) {
      el.Release(*flash_);
    }
  }
}

void RebuttalCylinderHud::Update() {
  _StepPlayers();
  if (list_ != nullptr) list_->Update();
  if (phase_ >= 5) _Flow(story_->ReadInput());
}

void RebuttalCylinderHud::_Flow(const TrialHudInput& input) {
  switch (phase_) {
    case 5:
      delete list_;
      list_ = new (std::nothrow) BulletPlateList(*plates_);
      for (TrialHudElement& el : players_) el.state = 1;
      phase_ = 6;
      input_ready_ = 0;
      break;
    case 6: {
      bool loading = false;
      for (const TrialHudElement& el : players_) loading = loading || el.state == 1 || el.state == 2;
      if (list_ != nullptr && list_->IsReady() && !loading) _Loaded();
      break;
    }
    case 7:
      if (start_request_ == 0) break;
      start_request_ = 0;
      phase_ = 8;
      _Active(kLoadEffect, 1);
      _Play(kLoadEffect, "fl_in");
      break;
    case 8:
      if (players_[kLoadEffect].slot >= 0) {
        flash_->SetPlaySpeed(players_[kLoadEffect].slot, input.cancel_held ? 4.0f : 1.0f);
        if (!flash_->IsPlayEnd(players_[kLoadEffect].slot)) break;
      }
      if (players_[kLoadEffect].state != 0) players_[kLoadEffect].state = kReleasing;
      if (list_ != nullptr) list_->SetHighlight(-1);
      phase_ = 10;
      break;
    case 10:
      _Play(kCylinder, "fl_in2");
      if (list_ != nullptr) list_->state = kListArrive;
      phase_ = 11;
      fly_frames_ = 0;
      input_ready_ = 0;
      break;
    case 11: _FlyIn(input); break;
    case 12:
      _Play(kCylinder, "fl_in");
      // The first sword's copy flies from entry 9, which a tenth sword holds itself.
      if (list_ != nullptr && bullet_count_ > 0 && bullet_count_ < kBullets) list_->SetEntry(9, bullet_ids_[0], 0);
      players_[kCylinder].state = kShown;
      open_percent_ = 0;
      phase_ = 13;
      input_ready_ = 1;
      break;
    case 13: _OpenStep(); break;
    case 14: _TurnStep("fl_switch"); break;
    case 16:
      if (players_[kCylinder].slot >= 0 && !flash_->IsPlayEnd(players_[kCylinder].slot)) break;
      for (int32_t p = kDetailImage; p <= kSelect; ++p)
        if (players_[p].state == kShown) _Play(p, "fl_out");
      if (list_ != nullptr) list_->state = kListHide;
      phase_ = 18;
      _SettleOpen();
      break;
    case 17:
      if (list_ == nullptr || !list_->IsMoving()) {
        phase_ = 18;
        input_ready_ = 1;
      }
      break;
    case 19: _Texts(); break;
    case 21: _ReleaseFlow(); break;
    default: break;
  }
}

void RebuttalCylinderHud::_Loaded() {
  // The list has ten swords; a debate with more bullets shows its first ten.
  bullet_count_ = std::clamp(story_->DebateBulletCount(), 0, static_cast<int32_t>(kBullets));
  visible_count_ = bullet_count_;
  cursor_ = pending_cursor_ = 0;
  for (int32_t p = kDetailImage; p <= kLoadEffect; ++p)
    if (players_[p].state >= kLoaded) _Active(p, 1);
  _TakeDebateBullets(bullet_ids_);
}

void RebuttalCylinderHud::_FlyIn(const TrialHudInput& input) {
  for (int32_t i = 0; i < visible_count_ && list_ != nullptr; ++i) {
    if (!list_->IsArrived(i)) continue;
    _Play(kCylinder, "fl_sele_dn");
    list_->ClearArrived(i);
  }
  if (!_FlyInDone(input)) return;
  if (list_ != nullptr) {
    list_->SetHighlight(cursor_);
    list_->state = kListCollapse;
  }
  _Play(kCylinder, "fl_switch_close");
  players_[kCylinder].state = kShown;
  input_ready_ = 1;
  phase_ = 9;
}

void RebuttalCylinderHud::Input(int32_t kind, float speed) {
  _RouteInput(kind, speed, {"fl_switch_open", "fl_switch_close", "fl_sele_dn", "fl_sele_up"});
}

void RebuttalCylinderHud::_FanRows() {
  if (list_ != nullptr) list_->state = kListFan;
}

void RebuttalCylinderHud::_CloseRows() {
  if (list_ != nullptr) list_->state = kListCollapse;
}

void RebuttalCylinderHud::_Fire(float speed) {
  _Play(kCylinder, "fl_ok");
  if (list_ != nullptr) {
    list_->slide_speed = speed;
    list_->state = kListSlide;
  }
}

void RebuttalCylinderHud::_Texts() {
  const int32_t id = _BulletAtCursor();
  if (id < 0) {
    _Dictionary(kDetail, "t_ktdm_detail_title", u"");
    _Dictionary(kDetail, "t_ktdm_detail", u"");
    return;
  }
  char table[24];
  std::snprintf(table, sizeof(table), "KotodamaSetumei%d", id >= kFirstOtherId ? 1 : story_->BulletUpgrade(id) % 10 + 1);
  const char16_t* text = story_->Text(table, id);
  JoinParagraph(text, detail_text_, kDetailCapacity);
  if (players_[kDetailDebate].slot >= 0) flash_->RestartText(players_[kDetailDebate].slot, "p_ktdm_detail");
  _Dictionary(kDetailDebate, "t_ktdm_detail", detail_text_);
}

void RebuttalCylinderHud::_ReleaseFlow() {
  story_->SetDebateMenuPage(-1);
  delete list_;
  list_ = nullptr;
  for (int32_t p : {kDetail, kDetailDebate})
    if (players_[p].slot >= 0) flash_->DeleteTextDictionary(players_[p].slot);
  for (TrialHudElement& el : players_) el.Release(*flash_);
  cursor_ = pending_cursor_ = visible_count_ = bullet_count_ = open_percent_ = fly_frames_ = 0;
  input_ready_ = start_request_ = 0;
  detail_text_[0] = 0;
  phase_ = 0;
}
