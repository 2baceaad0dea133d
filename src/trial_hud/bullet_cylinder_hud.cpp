// The cylinder's players and the two flows: the story's question (phases
// 1-4) and the debates' cylinder (phases 5-21).
#include "trial_hud/bullet_cylinder_hud.h"

#include <algorithm>
#include <initializer_list>
#include <cstdio>
#include <new>

#include "flash/flash_slots.h"
#include "trial_hud/debate_hud.h"
#include "trial_hud/trial_status_hud.h"

namespace {

// A null path: a copy of the afterimage.
constexpr TrialHudPackage kPlayerTable[BulletCylinderHud::kPlayers] = {
    {"flash/trial/t_mondai.ktc", 4200, 0, 1},
    {"flash/trial/t_ktdm_scroll.ktc", 4100, 0, 0},
    {"flash/trial/t_ktdm_img_send.ktc", 2000, 15, 0},
    {"flash/trial/t_ktdm_sele_scr.ktc", 2000, 2, 0},
    {"flash/trial/t_ktdm_detail_scroll.ktc", 2010, 4, 0},
    {"flash/trial/t_ktdm_detail_img.ktc", 2010, 0, 0},
    {"flash/trial/t_gun_cylinder.ktc", 1800, 12, 0},
    {"flash/trial/t_kettei.ktc", 2000, 0, 1},
    {"flash/trial/t_ktdm_time.ktc", 2000, 7, 0},
    {"flash/trial/t_ktdm_detail.ktc", 1795, 1, 2},
    {"flash/trial/t_ktdm_detail_g.ktc", 2000, 2, 2},
    {"flash/trial/t_ktdm_sele.ktc", 2000, 0, 0},
    {"flash/trial/t_gun_%s.ktc", 3000, 34, 0},
    {"flash/trial/t_bullet_in_ef.ktc", 5220, 0, 0},
    {"flash/trial/t_bullet_in_ef_panic.ktc", 5220, 0, 0},
    {"flash/trial/t_bullet_in_zanzou.ktc", 5210, 0, 0},
    {nullptr, 5210, 0, 0}, {nullptr, 5210, 0, 0}, {nullptr, 5210, 0, 0}, {nullptr, 5210, 0, 0},
    {nullptr, 5210, 0, 0}, {nullptr, 5210, 0, 0}, {nullptr, 5210, 0, 0}, {nullptr, 5210, 0, 0},
    {"flash/trial/t_skill_shishinpui_%s.ktc", 5000, 0, 0},
};

constexpr float kColours[11][3] = {{50, 156, 230}, {180, 0, 255},  {255, 0, 0},    {255, 202, 2},
                                   {30, 75, 255},  {140, 30, 255}, {255, 40, 30},  {50, 156, 230},
                                   {220, 255, 255}, {255, 80, 160}, {255, 220, 230}};
constexpr const char* kStripes[7] = {"t_gun_stripe_nonstop.png", "t_gun_stripe_uso.png",     "t_gun_stripe_panic.png",
                                     "t_gun_stripe_nonstop.png", "t_gun_stripe_scram.png",   "t_gun_stripe_nonstop.png",
                                     "t_gun_stripe_nonstop.png"};

}  // namespace

BulletCylinderHud::BulletCylinderHud(FlashSlots& flash, TrialHudStory& story, TruthBulletDraw& draw,
                                     TrialStatusHud& status, DebateHud& debate, TextScrollItem& items)
    : BulletCylinderTurn(flash, story, players_, {kCylinder, kDetailImage, kDetailDebate}),
      flash_(&flash),
      draw_(&draw),
      status_(&status),
      debate_(&debate),
      items_(&items) {
  static_assert(kLoaded == kTurnLoaded && kShown == kTurnShown);
}

BulletCylinderHud::~BulletCylinderHud() {
  delete scroll_box_;
  scroll_box_ = nullptr;
  delete wheel_;
  wheel_ = nullptr;
  // Copies before the afterimage they draw on.
  for (int32_t p = kPlayers - 1; p >= 0; --p) players_[p].Release(*flash_);
}

void BulletCylinderHud::_Play(int32_t p, const char* label) {
  if (players_[p].slot >= 0) flash_->GotoLabelName(players_[p].slot, label, 1);
}

void BulletCylinderHud::_Active(int32_t p, int32_t on) {
  if (players_[p].slot >= 0) flash_->SetActive(players_[p].slot, on);
}

void BulletCylinderHud::TimeDigits(int32_t t, int32_t out[7]) {
  t = std::max(t, 0);
  const int32_t m = (t / 60 / 60) % 60, s = (t / 60) % 60, f = t % 60;
  const int32_t d[7] = {m / 10, m % 10, s / 10, s % 10, f / 6, f % 10, (2 * t % 60) % 10};
  std::copy(d, d + 7, out);
}

int32_t BulletCylinderHud::_BulletAtCursor() const {
  if (bullet_count_ <= 0 || cursor_ < 0) return -1;
  return bullet_ids_[(list_top_ + cursor_) % bullet_count_];
}

int32_t BulletCylinderHud::GetSelectedValue() const {
  const int32_t id = _BulletAtCursor();
  if (id < 0) return -1;
  return lie_ != 0 ? id + kLieOffset : id;
}

void BulletCylinderHud::StartBulletChoice(int32_t time_limit, const char16_t* question) {
  question_ = question;
  time_limit_ = time_limit > 0 ? time_limit : -1;
  phase_ = 1;
}

void BulletCylinderHud::Command(int32_t kind) {
  switch (kind) {
    case 0: phase_ = 5; break;
    case 1: start_request_ = 1; break;
    case 2: phase_ = 12; break;
    case 3: phase_ = 16; break;
    case 4: phase_ = 21; mode_ = 6; break;
    default: break;
  }
}

void BulletCylinderHud::Reopen() {
  if (wheel_ != nullptr) wheel_->SetState(TruthBulletList::kClosed);
  open_percent_ = 0;
  phase_ = 13;
}

void BulletCylinderHud::_StepPlayers() {
  for (int32_t p = 0; p < kPlayers; ++p) {
    TrialHudElement& el = players_[p];
    if (el.state == 1 && kPlayerTable[p].path != nullptr) {
      if (el.slot < 0) el.Load(*flash_, kPlayerTable[p].path, story_->LanguageWord());
      el.state = 2;
    } else if (el.state == 2 && (el.slot < 0 || flash_->IsFailed(el.slot))) {
      el.state = 0;  // a package that cannot load is left out (its load logged it)
    } else if (el.state == 2 && el.IsLoaded(*flash_)) {
      el.SetUp(*flash_, kPlayerTable[p]);
      el.state = kLoaded;
      flash_->SetActive(el.slot, 0);
    } else if (el.state == kReleasing) {
      el.Release(*flash_);
    }
  }
}

bool BulletCylinderHud::_AllLoaded(int32_t first, int32_t last) const {
  for (int32_t p = first; p <= last; ++p)
    if (players_[p].state == 1 || players_[p].state == 2) return false;
  return true;
}

void BulletCylinderHud::Update() {
  _StepPlayers();
  if (wheel_ != nullptr) wheel_->Update();
  const TrialHudInput input = story_->ReadInput();
  if (phase_ >= 1 && phase_ <= 4) _ScriptFlow(input);
  else if (phase_ >= 5) _DebateFlow(input);
  if (phase_ != 2 && phase_ != 6) {
    _Hint();
    _StockIcons();
    _Images();
  }
}

void BulletCylinderHud::_StockIcons() {
  const int32_t mode = std::clamp(_EffectiveMode(), 0, 6);
  if (wheel_ != nullptr) wheel_->SetColourMode(mode);
  const int32_t cylinder = players_[kCylinder].slot, gun = players_[kGun].slot;
  const bool loaded = players_[kCylinder].state >= kLoaded;
  if (cylinder >= 0 && loaded) {
    const float* c = kColours[mode + 4];
    for (const char* child : {"_a_color_000", "_a_color_001", "_a_color_002", "_a_color_003"})
      flash_->SetChildColor4(cylinder, child, c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f);
  }
  if (gun < 0 || !loaded) return;
  const float* c = kColours[mode];
  for (const char* child : {"_a_t_gun_particle_l_color_000", "_a_t_gun_particle_l_color_001",
                            "_a_t_gun_particle_l_color_002", "p_t_gun_button_base_000"})
    flash_->SetChildColor4(gun, child, c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f);
  // The gun has nine stock icons: a tenth bullet has none.
  const int32_t shown = std::min(visible_count_, kRows);
  const int32_t chambered = cursor_ >= 0 ? visible_count_ - cursor_ - 1 : -1;
  for (int32_t r = 0; r < kRows; ++r) {
    char icon[40], down[40], up[40];
    std::snprintf(icon, sizeof(icon), "p_t_gun_stock_ico_bullet_%03d", r);
    std::snprintf(down, sizeof(down), "p_t_gun_stock_ico_ar_dn_%03d", r);
    std::snprintf(up, sizeof(up), "p_t_gun_stock_ico_ar_up_%03d", r);
    flash_->SetChildVisible(gun, icon, r < shown ? 1 : 0);
    if (r < shown) flash_->SetChildTextureItem(gun, icon, gun, r == chambered ? 18 : 19);
    flash_->SetChildVisible(gun, down, r == chambered ? 1 : 0);
    flash_->SetChildVisible(gun, up, r == chambered ? 1 : 0);
  }
  if (story_->DebateKind() != 3) flash_->SetChildTextureByName(gun, "_a_t_gun_stripe", kStripes[mode]);
}

void BulletCylinderHud::_Time() {
  const int32_t slot = players_[kTime].slot;
  if (slot < 0) return;
  int32_t digits[7];
  TimeDigits(time_limit_, digits);
  for (int32_t n = 0; n < 7; ++n) {
    char child[32], image[32];
    std::snprintf(child, sizeof(child), "_a_t_ktdm_time_num_%03d", n);
    std::snprintf(image, sizeof(image), "t_time_num_%03d.png", digits[n]);
    flash_->SetChildTextureByName(slot, child, image);
  }
}

void BulletCylinderHud::_Move(int32_t step) {
  if (bullet_count_ < 2) return;
  if (wheel_ != nullptr && wheel_->IsScrolling()) wheel_->FinishScroll();
  cursor_ += step;
  if (bullet_count_ < 10) {
    cursor_ = (cursor_ + visible_count_) % visible_count_;
  } else if (cursor_ < 0) {
    cursor_ = 0;
    list_top_ = (list_top_ + bullet_count_ - 1) % bullet_count_;
    wheel_top_ = (wheel_top_ + TruthBulletList::kRows - 1) % TruthBulletList::kRows;
    if (wheel_ != nullptr) wheel_->SetRow(wheel_top_, bullet_ids_[list_top_], -1);
  } else if (cursor_ >= visible_count_) {
    cursor_ = visible_count_ - 1;
    list_top_ = (list_top_ + 1) % bullet_count_;
    wheel_top_ = (wheel_top_ + 1) % TruthBulletList::kRows;
    if (wheel_ != nullptr)
      wheel_->SetRow((wheel_top_ + 8) % TruthBulletList::kRows, bullet_ids_[(list_top_ + 8) % bullet_count_], 9);
  }
  if (players_[kCylinder].slot >= 0 && flash_->IsPlayEnd(players_[kCylinder].slot)) _Play(kCylinder, "fl_giron_l_change");
  if (wheel_ != nullptr) wheel_->SetCursor(cursor_);
  story_->PlaySe("Q7_SE_005", 1.0f);
}

void BulletCylinderHud::_ScriptFlow(const TrialHudInput& input) {
  switch (phase_) {
    case 1:
      story_->AllowMenus(false);
      delete wheel_;
      wheel_ = new (std::nothrow) TruthBulletList(*story_, *draw_);
      for (int32_t p = 0; p <= kDetail; ++p) players_[p].state = 1;
      mode_ = 0;
      debate_flag_ = 0;
      story_->SetDebateMenu(false);
      input_ready_ = 0;
      detail_alpha_ = 1.0f;
      phase_ = 2;
      break;
    case 2:
      if (wheel_ == nullptr || !wheel_->IsReady()) break;
      for (int32_t p = 0; p <= kDetail; ++p)
        if (players_[p].state != kLoaded && players_[p].state != 0 && players_[p].slot >= 0) return;
      _ScriptLoaded();
      break;
    case 3:
      if (time_limit_ > 0) {
        --time_limit_;
        _Time();
      }
      if (input.up || input.down) {
        _Move(input.up ? -1 : 1);
        if (scroll_box_ != nullptr) scroll_box_->ResetScroll();
      } else if (story_->Voice() == 0 || time_limit_ == 0) {
        _EndQuestion();
      } else if (input.x) {
        question_shown_ ^= 1;
        _Play(kQuestion, question_shown_ != 0 ? "fl_in" : "fl_out");
        story_->PlaySe("Q7_SE_001", 1.0f);
      } else if (input.y) {
        story_->PlaySe("Q7_SE_001", 1.0f);
        _EndQuestion();
      } else if ((input.lb || input.rb) && image_page_count_ >= 2) {
        _TurnPage(input.lb);
      }
      _Texts();
      _Refresh(input);
      break;
    case 4:
      detail_alpha_ = 0.0f;
      _Refresh(input);
      if (players_[kDetail].slot >= 0 && !flash_->IsPlayEnd(players_[kDetail].slot)) break;
      {
        const bool none = story_->Voice() == 0 || time_limit_ == 0;
        const char* label = story_->Voice() == 0 ? "ChkHeartZero" : none ? "ChkTimeOut" : story_->BulletLabel(_BulletAtCursor());
        // A bullet the story names no label for takes the block's other branch
        // (else its end): the story is never left held.
        story_->JumpToLabel(label != nullptr ? label : "ChkEls");
      }
      _Play(kQuestion, "fl_stop");
      for (int32_t p = kDetailImage; p < kPlayers; ++p) _Active(p, 0);
      _ReleaseImages();
      delete scroll_box_;
      scroll_box_ = nullptr;
      delete wheel_;
      wheel_ = nullptr;
      for (int32_t p = 0; p <= kDetail; ++p)
        if (players_[p].state != 0) players_[p].state = kReleasing;
      story_->ReleaseTrialFonts();
      story_->AllowMenus(true);
      cursor_ = visible_count_ = bullet_count_ = wheel_top_ = list_top_ = 0;
      phase_ = 0;
      break;
    default:
      break;
  }
}

void BulletCylinderHud::_ScriptLoaded() {
  wheel_->ClearRows();
  wheel_->SetColourMode(mode_);
  bullet_count_ = 0;
  for (int32_t i = 0; i < story_->HeldBulletCount() && bullet_count_ < kMostBullets; ++i) {
    const int32_t id = story_->HeldBullet(i);
    if (id < 0) continue;
    if (bullet_count_ < kRows) wheel_->SetRow(bullet_count_, id, bullet_count_);
    bullet_ids_[bullet_count_++] = id;
  }
  visible_count_ = std::min(bullet_count_, kRows);
  wheel_->SetVisibleCount(visible_count_);
  cursor_ = pending_cursor_ = wheel_top_ = list_top_ = 0;
  wheel_->SetCursor(0);
  wheel_->SetState(TruthBulletList::kColumn);
  delete scroll_box_;
  scroll_box_ = new (std::nothrow) TextScrollBox(0, *items_);
  if (scroll_box_ != nullptr) scroll_box_->Clear();
  if (bullet_count_ > 9) _Play(kScrollMarks, "fl_in");
  for (int32_t p = kPages; p <= kDetail; ++p)
    if (p != kCylinder && !(p == kTime && time_limit_ < 0)) _Play(p, "fl_in");
  _Play(kCylinder, "fl_l_in");
  question_shown_ = 0;
  players_[kQuestion].state = players_[kCylinder].state = kShown;
  _Texts();
  for (int32_t p = 0; p <= kDetail; ++p) _Active(p, 1);
  if (players_[kDetailScroll].slot >= 0) flash_->SetVisible(players_[kDetailScroll].slot, 0);
  phase_ = 3;
}

void BulletCylinderHud::_EndQuestion() {
  if (wheel_ != nullptr && wheel_->IsScrolling()) wheel_->FinishScroll();
  phase_ = 4;
  _Show("fl_out");
  if (wheel_ != nullptr) wheel_->SetState(TruthBulletList::kHide);
}

void BulletCylinderHud::_Show(const char* label) {
  const bool out = label[3] == 'o';
  if (debate_flag_ == 0) {
    if (bullet_count_ > 9) _Play(kScrollMarks, label);
    for (int32_t p = kPages; p <= kDetail; ++p)
      if (p != kCylinder && !(p == kTime && time_limit_ < 0)) _Play(p, label);
    _Play(kCylinder, out ? "fl_l_out" : "fl_l_in");
    if (out && question_shown_ != 0) _Play(kQuestion, "fl_out");
    return;
  }
  for (int32_t p = kDetailImage; p <= kGun; ++p) {
    if (players_[p].state < kLoaded) continue;
    if (out && players_[p].state == kShown) {
      _Play(p, p == kCylinder && lie_ != 0 ? "fl_out_uso" : p == kGun && story_->DebateKind() == 3 ? "fl_out_koko" : "fl_out");
    }
    players_[p].state = kLoaded;
  }
  if (out && wheel_ != nullptr) wheel_->SetState(TruthBulletList::kShotHidden);
}
