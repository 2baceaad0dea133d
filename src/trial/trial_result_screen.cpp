#include "trial/trial_result_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kernel/string_hash.h"
#include "media/pad_input_manager.h"
#include "save/save_data.h"
#include "tables/chapter_tables.h"
#include "trial/trial_flash_state.h"
#include "trial/trial_result_host.h"

namespace {

constexpr const char* kPackages[TrialResultScreen::kSlotCount] = {
    "flash/trial/t_resultt_bg.ktc",          "flash/trial/t_resultt_img_%s.ktc", "flash/trial/t_resultt_list_%s.ktc",
    "flash/trial/t_resultt_list_scroll.ktc", "flash/trial/t_resultt_ura_%s.ktc", "flash/trial/t_resultt_window_%s.ktc",
    "flash/trial/t_resultt_header_%s.ktc",
};
constexpr int32_t kPriorities[TrialResultScreen::kSlotCount] = {5000, 5001, 5002, 5003, 5004, 5005, 5010};
constexpr const char* kBackgroundFormat = "flash/trial/program/t_resultt_bg_img/t_resultt_bg_%03d_DXT1.ktc";
constexpr float kFadeSpeed = 2.0f;
// The screen's packages load with option 9, a sprite label list of 100 and a
// text dictionary of 12, on layer -1.
constexpr int32_t kLoadGroup = 9;
constexpr int32_t kSpriteLabels = 100;
constexpr int32_t kLayer = -1;
constexpr int32_t kDictionary = 12;

// A record with no phase, for a save that is not there.
const TrialResultBlock& EmptyRecord() {
  static const TrialResultBlock empty = [] {
    TrialResultBlock block{};
    for (TrialPhaseRecord& phase : block.phases) phase.kind = TrialPhaseRecord::kNoPhase;
    return block;
  }();
  return empty;
}

}  // namespace

TrialResultInput ReadTrialResultInput(const PadInputManager* input) {
  TrialResultInput result;
  if (input == nullptr) return result;
  result.decide = input->IsDecideTrigger(0) != 0;
  result.cancel = input->IsCancelTrigger() != 0;
  result.up_fresh = input->IsUpTrigger(1) != 0;
  result.up = result.up_fresh || input->IsUpRepeat(1) != 0;
  result.down_fresh = input->IsDownTrigger(1) != 0;
  result.down = result.down_fresh || input->IsDownRepeat(1) != 0;
  result.left = input->IsLeftRepeat(0) != 0 || input->IsLeftTrigger(0) != 0;
  result.right = input->IsRightRepeat(0) != 0 || input->IsRightTrigger(0) != 0;
  result.details = input->IsButtonXTrigger() != 0;
  return result;
}

TrialResultScreen::TrialResultScreen(TrialResultHost& host, FlashSlots& flash) : host_(host), flash_(flash) {
  std::fill(std::begin(slots_), std::end(slots_), -1);
  std::fill(std::begin(slot_states_), std::end(slot_states_), 0);
  host_.CreateGuide();
  if (!host_.IsGuideReady()) host_.LoadGuide();
}

TrialResultScreen::~TrialResultScreen() {
  _ReleaseAll();
  host_.DestroyGuide();
}

void TrialResultScreen::Start(bool saved_view, const char* chapter) {
  const DataTableRow row = ChapterTable::FindRow(chapter);
  const int32_t save_no = row.IsValid() ? ChapterTable::GetSaveNo(row) : 0;
  uint64_t found = 0;
  for (uint32_t i = 0; i < 32; ++i) found |= uint64_t(SaveData::IsRouteBitSet(chapter, i) != 0 ? 1 : 0) << i;
  const TrialResultRules rules = LoadTrialResultRules(chapter);
  Start(saved_view, save_no, rules, SaveData::GetTrialPhaseResults(), SaveData::GetChapterTrialResults(chapter), found);
  if (saved_view) return;
  for (uint32_t i = 0; i < 32; ++i) {
    if ((rating_.routes_taken >> i & 1u) != 0) SaveData::SetRouteBit(chapter, i);
  }
  SaveData::AddMedals(rating_.medals);
}

void TrialResultScreen::Start(bool saved_view, int32_t save_no, const TrialResultRules& rules,
                              TrialResultBlock* running, TrialResultBlock* best, uint64_t found_routes) {
  saved_view_ = saved_view;
  chapter_index_ = save_no >= 1 && save_no <= SaveImage::kChapterCount ? save_no - 1 : 0;
  const TrialResultBlock* source = saved_view ? best : running;
  RateTrialResult(source != nullptr ? *source : EmptyRecord(), rules, saved_view, found_routes, &rating_);
  if (!saved_view) ApplyTrialResult(rating_, running, best);
  cursor_ = scroll_ = details_ = 0;
  state_ = 1;
}

bool TrialResultScreen::Update(const TrialResultInput& input) {
  if (state_ == 0 || state_ == kEndState) return state_ == kEndState;
  _Step(input);
  if (state_ >= 4 && state_ != kEndState) {
    _RefreshParts();
    host_.UpdateGuide();
  }
  return state_ == kEndState;
}

int32_t TrialResultScreen::GetShownScore(int32_t entry) const {
  if (entry < 0 || entry >= rating_.phase_count) return 0;
  return saved_view_ || state_ >= 8 ? rating_.entries[entry].score : shown_scores_[entry];
}

float TrialResultScreen::_Progress(int32_t frames) const { return std::min(static_cast<float>(frame_) / frames, 1.0f); }

void TrialResultScreen::_Step(const TrialResultInput& input) {
  switch (state_) {
    case 1:
      std::fill(std::begin(slot_states_), std::end(slot_states_), 1);
      host_.ShowLoading();
      frame_ = wait_ = shown_total_ = shown_medals_ = 0;
      std::fill(std::begin(shown_scores_), std::end(shown_scores_), 0);
      state_ = 2;
      break;
    case 2:
      if (!background_requested_) {
        std::snprintf(background_, sizeof(background_), kBackgroundFormat, chapter_index_);
        host_.RequestPackage(background_);
        background_requested_ = true;
      }
      // A background that cannot be had leaves the screen without it.
      if (host_.GetPackageState(background_) != TrialResultHost::kLoading) state_ = 3;
      break;
    case 3:
      _LoadSlots();
      break;
    case 4:
      if (host_.IsGuideReady()) _PlayIn();
      break;
    case 5:
      if (flash_.IsPlayEnd(slots_[kList]) && !host_.IsFading()) state_ = saved_view_ ? 15 : 6;
      break;
    case 6:
    case 8:
      if (++wait_ >= kWaitFrames) {
        wait_ = 0;
        frame_ = 0;
        host_.PlaySe("Q7_SE_321");
        ++state_;
      }
      break;
    case 7: {
      const float t = _Progress(kCountUpFrames);
      for (int32_t i = 0; i < rating_.phase_count; ++i) {
        shown_scores_[i] = static_cast<int32_t>(static_cast<double>(rating_.entries[i].score) * t);
      }
      if (t >= 1.0f) {
        host_.StopAllSe();
        state_ = 8;
      }
      ++frame_;
      break;
    }
    case 9: {
      const float t = _Progress(kCountUpFrames);
      shown_total_ = static_cast<int32_t>(static_cast<double>(rating_.total) * t);
      if (t >= 1.0f) {
        host_.StopAllSe();
        state_ = 10;
      }
      ++frame_;
      break;
    }
    case 10:
      host_.PlaySe("Q7_SE_320");
      _Play(slots_[kImage], "fl_stamp");
      state_ = 11;
      break;
    case 11:
    case 13:
      if (flash_.IsPlayEnd(slots_[kImage])) {
        host_.PlaySe("Q7_SE_322");
        frame_ = 0;
        ++state_;
      }
      break;
    case 12:
    case 14: {
      const float t = _Progress(kMedalFrames);
      const double from = state_ == 12 ? 0.0 : rating_.base_medals;
      const double step = state_ == 12 ? rating_.base_medals : rating_.bonus_medals;
      shown_medals_ = static_cast<int32_t>(std::clamp(from + step * t, 0.0, double{TrialResultRating::kMaxMedals}));
      ++frame_;
      if (t < 1.0f) break;
      host_.StopAllSe();
      if (state_ == 12 && rating_.financing != 0) {
        _Play(slots_[kImage], "fl_skill");
        host_.PlaySe("Q7_SE_052");
        state_ = 13;
      } else {
        state_ = 15;
      }
      break;
    }
    case 15: {
      host_.ShowGuide(saved_view_ ? 17 : 16);
      _Select();
      state_ = 16;
      char event[192];
      const TrialResultEntry& first = rating_.entries[0];
      std::snprintf(event, sizeof(event),
                    "trial result: %s, %d phases, phase 1 kind %d score %d rank %d, total %d rank %d, medals %d",
                    saved_view_ ? "saved" : "live", rating_.phase_count, first.kind, first.score, first.rank,
                    rating_.total, rating_.total_rank, rating_.medals);
      host_.Report(event);
      break;
    }
    case 16:
      _Input(input);
      break;
    case 17:
      if (host_.IsFading()) break;
      for (int32_t slot : slots_) _Play(slot, "fl_stop");
      state_ = 18;
      break;
    case 18:
      if (!host_.IsGuideIdle()) break;
      _ReleaseAll();
      state_ = kEndState;
      break;
    default:
      break;
  }
}

void TrialResultScreen::_LoadSlots() {
  bool all = true;
  for (int32_t n = 0; n < kSlotCount; ++n) {
    if (slot_states_[n] == 1) {
      char path[128];
      std::snprintf(path, sizeof(path), kPackages[n], host_.GetLanguageWord());
      slots_[n] = flash_.Load(path, kLoadGroup, -1);
      slot_states_[n] = 3;
    }
    if (slot_states_[n] == 3) {
      const int32_t state = slots_[n] < 0 ? TrialResultHost::kFailed : TrialFlashLoadState(flash_, slots_[n]);
      if (state == TrialResultHost::kReady) {
        _SetUp(slots_[n], kPriorities[n]);
        slot_states_[n] = 2;
      } else if (state == TrialResultHost::kFailed) {
        // A package that never comes leaves the screen without it.
        if (slots_[n] >= 0) flash_.Release(slots_[n]);
        slots_[n] = -1;
        slot_states_[n] = 2;
      }
    }
    all = all && slot_states_[n] == 2;
  }
  if (!all) return;
  host_.HideLoading();
  state_ = 4;
}

void TrialResultScreen::_SetUp(int32_t slot, int32_t priority) {
  flash_.ReserveSpriteLabels(slot, kSpriteLabels);
  flash_.SetLayer(slot, kLayer);
  flash_.SetPriority(slot, priority);
  flash_.CreateTextDictionary(slot, kDictionary);
}

void TrialResultScreen::_Play(int32_t slot, const char* label) { flash_.GotoLabelName(slot, label, 0); }

void TrialResultScreen::_Visible(int32_t slot, const char* part, bool visible) {
  flash_.SetChildVisible(slot, part, visible ? 1 : 0);
}

void TrialResultScreen::_Text(int32_t slot, const char* key, const char16_t* text) {
  flash_.SetDictionaryText(slot, KtStringHash(key), text);
}

void TrialResultScreen::_PlayIn() {
  for (int32_t n : {kBackground, kHeader, kList, kListScroll, kRoutes, kWindow}) _Play(slots_[n], "fl_in");
  _Play(slots_[kImage], saved_view_ ? "fl_in_02" : "fl_in");
  host_.StartFade(0, kFadeSpeed);
  state_ = 5;
}

void TrialResultScreen::_Input(const TrialResultInput& input) {
  const int32_t count = rating_.phase_count;
  const int32_t rows = std::min(count, kRows);
  if (saved_view_ ? input.cancel : input.decide) {
    host_.PlaySe(saved_view_ ? "Q7_SE_004" : "Q7_SE_001");
    _Leave();
    return;
  }
  const int32_t cursor = cursor_, scroll = scroll_;
  if (input.up && rows >= 2 && (cursor_ > 0 || scroll_ > 0 || input.up_fresh)) {
    if (cursor_ > 0) {
      --cursor_;
    } else if (scroll_ > 0) {
      --scroll_;
    } else {
      cursor_ = rows - 1;
      scroll_ = count - rows;
    }
    host_.PlaySe("Q7_SE_005");
  } else if (input.down && rows >= 2 && (cursor_ < rows - 1 || scroll_ < count - rows || input.down_fresh)) {
    if (cursor_ < rows - 1) {
      ++cursor_;
    } else if (scroll_ < count - rows) {
      ++scroll_;
    } else {
      cursor_ = scroll_ = 0;
    }
    host_.PlaySe("Q7_SE_005");
  } else if (input.right && count >= kRows) {
    if (scroll_ >= count - kRows) {
      cursor_ = kRows - 1;
    } else {
      scroll_ = std::min(scroll_ + kRows, count - kRows);
    }
    if (cursor_ != cursor || scroll_ != scroll) host_.PlaySe("Q7_SE_005");
  } else if (input.left && count >= kRows) {
    if (scroll_ == 0) {
      cursor_ = 0;
    } else {
      scroll_ = std::max(scroll_ - kRows, 0);
    }
    if (cursor_ != cursor || scroll_ != scroll) host_.PlaySe("Q7_SE_005");
  } else if (input.details) {
    host_.PlaySe("Q7_SE_001");
    details_ ^= 1;
    _Play(slots_[kImage], details_ != 0 ? "fl_in_details" : "fl_out_details");
  }
  if (cursor_ != cursor || scroll_ != scroll) _Select();
}

void TrialResultScreen::_Leave() {
  state_ = 17;
  host_.StartFade(1, kFadeSpeed);
  host_.SlideOutGuide();
}

void TrialResultScreen::_Select() {
  char label[32];
  std::snprintf(label, sizeof(label), "fl_select_%03d", cursor_);
  _Play(slots_[kList], label);
}

void TrialResultScreen::_ReleaseAll() {
  for (int32_t& slot : slots_) {
    if (slot >= 0) flash_.Release(slot);
    slot = -1;
  }
  if (background_requested_) host_.ReleasePackage(background_);
  background_requested_ = false;
}
