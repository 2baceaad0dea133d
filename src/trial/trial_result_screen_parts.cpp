// The result screen's parts, refreshed every frame from state 4 on: numbers
// as digit pictures, icons and marks by texture, the selected phase's texts.
#include <algorithm>
#include <cstdio>

#include "flash/flash_slots.h"
#include "text/game_font_manager.h"
#include "trial/trial_result_host.h"
#include "trial/trial_result_screen.h"

namespace {

constexpr const char* kKindIcons[9] = {
    "icon_giron_%s.png", "icon_hanron_%s.png", "icon_diver_%s.png",  "icon_ana_%s.png",   "icon_hakkutu_%s.png",
    "icon_riron_%s.png", "icon_scrum_%s.png",  "icon_climax_%s.png", "icon_panic_%s.png",
};
// The scroll bar's height at scale 1 in the list scroll package: the track.
constexpr float kScrollHeight = 720.0f;

// The largest number `parts` digits hold.
int64_t MaxOf(int32_t parts) {
  int64_t max = 9;
  for (int32_t i = 1; i < parts; ++i) max = max * 10 + 9;
  return max;
}

// The name of part k of a sequence: "%03d" (k), or "%03d_%03d" (row, k).
const char* PartName(char* out, size_t size, const char* format, int32_t row, int32_t k) {
  if (row < 0) {
    std::snprintf(out, size, format, k);
  } else {
    std::snprintf(out, size, format, row, k);
  }
  return out;
}

}  // namespace

// Hides the parts (or, with `zero_fill`, shows them all as zeros), then gives
// the digits of `value` from the lowest one to the parts in order; a number
// wider than the parts shows as all nines.
void TrialResultScreen::_Digits(int32_t slot, const char* format, int32_t row, int32_t parts, int32_t base,
                                int64_t value, bool zero_fill) {
  char name[64];
  value = std::clamp<int64_t>(value, 0, MaxOf(parts));
  for (int32_t k = 0; k < parts; ++k) {
    PartName(name, sizeof(name), format, row, k);
    if (zero_fill) flash_.SetChildTextureItem(slot, name, slot, base);
    _Visible(slot, name, zero_fill);
  }
  int32_t k = 0;
  do {
    PartName(name, sizeof(name), format, row, k);
    flash_.SetChildTextureItem(slot, name, slot, base - static_cast<int32_t>(value % 10));
    _Visible(slot, name, true);
    value /= 10;
    ++k;
  } while (value > 0 && k < parts);
}

void TrialResultScreen::_RefreshParts() {
  flash_.SetChildPackageTexture(slots_[kBackground], "p_t_resultt_bg", background_, 0);
  flash_.SetChildTextureItem(slots_[kHeader], "p_t_resultt_header_case_tx", slots_[kHeader], 10 - chapter_index_);
  _RefreshImage();
  _RefreshList();
  _RefreshWindow();
  _RefreshRoutes();
  const int32_t scroll_slot = slots_[kListScroll];
  const int32_t count = rating_.phase_count;
  _Visible(scroll_slot, "p_scroll_color", count > kRows);
  // Scaled to a page of the list, the bar moves by its own height per page.
  const float scale = static_cast<float>(kRows) / static_cast<float>(count);
  flash_.SetChildPosition(scroll_slot, "p_scroll_color", 0.0f,
                          static_cast<float>(scroll_) * kScrollHeight * scale / kRows);
  flash_.SetChildScale(scroll_slot, "p_scroll_color", 1.0f, scale);
  _RefreshSelected();
}

void TrialResultScreen::_RefreshImage() {
  const int32_t slot = slots_[kImage];
  flash_.SetChildTextureItem(slot, "p_img_case_tx", slot, 41 - chapter_index_);
  flash_.SetChildTextureItem(slot, "p_img_rank_ico_tx", slot, 32 + rating_.total_rank);
  const bool final_values = saved_view_;
  _Digits(slot, "p_img_num_results_%03d", -1, 9, 29, final_values ? rating_.total : shown_total_, false);
  _Digits(slot, "p_img_num_medal_%03d", -1, 9, 29, final_values ? rating_.medals : shown_medals_, false);
  _Visible(slot, "p_img_skill_tx", rating_.financing != 0);
}

void TrialResultScreen::_RefreshList() {
  const int32_t slot = slots_[kList];
  char name[64], icon[64];
  for (int32_t r = 0; r < kRows; ++r) {
    const int32_t e = scroll_ + r;
    const bool listed = e < rating_.phase_count;
    const TrialResultEntry empty;
    const TrialResultEntry& entry = listed ? rating_.entries[e] : empty;
    _Digits(slot, "p_rank_num_%03d_%03d", r, 2, 19, e + 1, true);
    PartName(name, sizeof(name), "p_type_icon_%03d", -1, r);
    if (entry.kind >= 0 && entry.kind < 9) {
      std::snprintf(icon, sizeof(icon), kKindIcons[entry.kind], host_.GetLanguageWord());
      flash_.SetChildTextureByName(slot, name, icon);
    }
    _Visible(slot, name, entry.kind >= 0 && entry.kind < 9);
    _Digits(slot, "p_score_num_%03d_%03d", r, 6, 9, listed ? GetShownScore(e) : 0, false);
    PartName(name, sizeof(name), "p_rank_ico_tx_%03d", -1, r);
    flash_.SetChildTextureItem(slot, name, slot, 26 + entry.rank);
    _Visible(slot, name, listed);
    _Visible(slot, PartName(name, sizeof(name), "p_ura_ico_tx_%03d", -1, r), entry.hidden_route != 0);
    if (listed) continue;
    // Rows past the last phase stay empty.
    for (int32_t k = 0; k < 2; ++k) _Visible(slot, PartName(name, sizeof(name), "p_rank_num_%03d_%03d", r, k), false);
    for (int32_t k = 0; k < 6; ++k) _Visible(slot, PartName(name, sizeof(name), "p_score_num_%03d_%03d", r, k), false);
  }
}

void TrialResultScreen::_RefreshWindow() {
  const int32_t slot = slots_[kWindow];
  const struct {
    int32_t penalty;
    const char* digits;
    const char* perfect;
  } lines[2] = {{rating_.gaffe_penalty, "p_score_num_gaffe_%03d", "_a_t_resultt_perfect_tx_000"},
                {rating_.retry_penalty, "p_score_num_retrial_%03d", "_a_t_resultt_perfect_tx_001"}};
  char name[64];
  for (const auto& line : lines) {
    _Visible(slot, line.perfect, line.penalty == 0);
    if (line.penalty == 0) {
      for (int32_t k = 0; k < 5; ++k) _Visible(slot, PartName(name, sizeof(name), line.digits, -1, k), false);
      continue;
    }
    _Digits(slot, line.digits, -1, 4, 14, line.penalty, false);
    _Visible(slot, PartName(name, sizeof(name), line.digits, -1, 4), false);
    // The minus sign after the last digit.
    int32_t used = 1;
    for (int32_t v = line.penalty; v >= 10; v /= 10) ++used;
    PartName(name, sizeof(name), line.digits, -1, used);
    flash_.SetChildTextureItem(slot, name, slot, 2);
    _Visible(slot, name, true);
  }
}

void TrialResultScreen::_RefreshRoutes() {
  const int32_t slot = slots_[kRoutes];
  char name[64];
  for (int32_t r = 0; r < TrialResultRating::kMaxRoutes; ++r) {
    _Visible(slot, PartName(name, sizeof(name), "p_ura_ico_grp_on_%03d", -1, r), false);
    _Visible(slot, PartName(name, sizeof(name), "p_ura_ico_off_%03d", -1, r), false);
    for (int32_t k = 0; k < 2; ++k) {
      _Visible(slot, PartName(name, sizeof(name), "p_ura_ico_num_%03d_%03d", r, k), false);
    }
  }
  for (int32_t r = 0; r < rating_.route_count; ++r) {
    const TrialResultRoute& route = rating_.routes[r];
    if (route.found == 0) {
      _Visible(slot, PartName(name, sizeof(name), "p_ura_ico_off_%03d", -1, r), true);
      continue;
    }
    _Visible(slot, PartName(name, sizeof(name), "p_ura_ico_grp_on_%03d", -1, r), true);
    _Digits(slot, "p_ura_ico_num_%03d_%03d", r, 2, 15, route.phase, true);
  }
}

void TrialResultScreen::_RefreshSelected() {
  const int32_t slot = slots_[kImage];
  const int32_t e = std::min(scroll_ + cursor_, rating_.phase_count - 1);
  const TrialResultEntry& entry = rating_.entries[e];
  _Digits(slot, "p_rank_num_%03d", -1, 2, 10, e + 1, true);
  flash_.SetChildTextureItem(slot, "p_rank_ico_tx_000", slots_[kList], 26 + entry.rank);
  const struct {
    const char* key;
    int32_t line;
  } texts[] = {{"title", 100 + entry.kind},
               {"score", 0},
               {"time", 1},
               {"infer", 2},
               {"action", 3},
               {"lv_01", 6 + entry.first_difficulty},
               {"lv_02", 6 + entry.second_difficulty},
               {"i_num", 50 + entry.first_difficulty},
               {"a_num", 53 + entry.second_difficulty}};
  for (const auto& text : texts) {
    const char16_t* line = host_.GetText(text.line);
    _Text(slot, text.key, line != nullptr ? line : u"");
  }
  const char16_t* number = host_.GetText(4);
  const char16_t* time = host_.GetText(5);
  const int32_t points[1] = {entry.points};
  const int32_t score[1] = {entry.score};
  const int32_t frames = std::max(entry.time, 0);
  const int32_t clock[3] = {frames / 3600 % 100, frames / 60 % 60, frames % 60 * 1000 / 60};
  const int32_t widths[3] = {0, 2, 3};
  GameFontManager::ReplaceDigitTags(score_text_, kTextSize, number != nullptr ? number : u"", points, 1, -1);
  GameFontManager::ReplaceDigitTagsPadded(time_text_, kTextSize, time != nullptr ? time : u"", clock, 3, widths);
  GameFontManager::ReplaceDigitTags(total_text_, kTextSize, number != nullptr ? number : u"", score, 1, -1);
  _Text(slot, "s_num", score_text_);
  _Text(slot, "t_num", time_text_);
  _Text(slot, "total", total_text_);
}
