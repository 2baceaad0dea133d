// The backlog's screen: slide in, four rows from the ring with the cursor and
// the scroll bar, scrolling by row and by page, a voice replayed, slide out.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "adventure/adv_backlog.h"
#include "adventure/adv_loaded_flash.h"
#include "adventure/adv_report.h"
#include "adventure/adv_ui_sound.h"
#include "flash/flash_slots.h"
#include "kernel/log.h"
#include "kernel/string_hash.h"

namespace {

constexpr int32_t kRows = AdvBacklog::kRows;
constexpr const char* kIconParts[kRows] = {"p_chara_000", "p_chara_001", "p_chara_002", "p_chara_003"};
constexpr const char* kNameParts[kRows] = {"p_chara_name_000", "p_chara_name_001", "p_chara_name_002",
                                           "p_chara_name_003"};
constexpr const char* kNameBaseParts[kRows] = {"p_name_base_off_000", "p_name_base_off_001", "p_name_base_off_002",
                                               "p_name_base_off_003"};
constexpr const char* kVoiceParts[kRows] = {"p_vol_000", "p_vol_001", "p_vol_002", "p_vol_003"};
constexpr uint32_t kTextKeys[kRows] = {KtStringHash("backlog_text000"), KtStringHash("backlog_text001"),
                                       KtStringHash("backlog_text002"), KtStringHash("backlog_text003")};
constexpr const char* kMoveSound = "Q7_SE_005";
constexpr const char* kTintedParts[] = {"p_base_act", "p_name_base_on", "p_scroll"};

// The face picture of a speaker: speakers 100-199 have none (false).
bool IconPicture(const AdvBacklogEntry& entry, int32_t cosplay, char (&out)[32]) {
  if (entry.speaker >= 100 && entry.speaker <= 199) return false;
  int32_t icon = entry.icon;
  if (icon == 12 && entry.speaker >= 267 && entry.speaker <= 399 && cosplay >= 0) icon = cosplay;
  if (icon == 0) {
    const bool first = (entry.speaker >= 300 && entry.speaker <= 399) || entry.speaker == 404;
    std::snprintf(out, sizeof(out), "chara_icon_000_%s.png", first ? "00" : "01");
  } else {
    std::snprintf(out, sizeof(out), "chara_icon_%03d.png", icon);
  }
  return true;
}

}  // namespace

void AdvBacklogScreen::_ReportCursor(const char* what) {
  char event[64];
  std::snprintf(event, sizeof(event), "backlog: %s line %d of %d", what, cursor_ >= 0 ? top_ + cursor_ : -1, count_);
  AdvReport(event);
}

bool AdvBacklogScreen::Update(const AdvInput& input) {
  switch (step_) {
    case 1: {
      count_ = std::max(0, story_.GetEntryCount());
      char path[64];
      std::snprintf(path, sizeof(path), "flash/common/common_backlog_%s.ktc", story_.GetLanguageSuffix());
      slot_ = flash_.Load(path, kLoadGroup, -1);
      package_ = 2;
      if (count_ > 3) {
        cursor_ = 3;
        top_ = count_ - kRows;
      } else {
        top_ = 0;
        cursor_ = count_ - 1;  // -1: an empty ring has no cursor
      }
      story_.ShowLoading(1);
      step_ = 2;
      break;
    }
    case 2:
      if (slot_ < 0 || flash_.IsFailed(slot_)) {
        // Without its flash the backlog closes rather than hold the story.
        KtLog(KtLogLevel::kError, "backlog: its flash cannot be loaded");
        story_.ShowLoading(0);
        Release();
        step_ = 0;
        return true;
      }
      if (!flash_.IsLoaded(slot_)) break;
      AdvSetUpLoadedFlash(flash_, slot_, 30, -2, kPriority, 4);
      package_ = 3;
      story_.ShowLoading(0);
      step_ = 3;
      break;
    case 3:
      sound_.PlaySe("Q7_SE_015", 1.0f);
      _Play("fl_in");
      step_ = 4;
      break;
    case 4:
      if (!flash_.IsPlayEnd(slot_)) break;
      _PlayCursor();
      step_ = 5;
      _ReportCursor("open on");
      break;
    case 5:
      _Input(input);
      break;
    case 6:
      step_ = 7;
      break;
    case 7:
      if (!flash_.IsPlayEnd(slot_)) break;
      Release();
      step_ = 0;
      AdvReport("backlog: closed");
      return true;
    default:
      return step_ == 0;
  }
  if (step_ >= 3) _Draw();
  return false;
}

void AdvBacklogScreen::_Input(const AdvInput& input) {
  const int32_t m = std::min(count_, kRows);
  if (input.cancel || input.backlog) {
    if (voice_ != 0) story_.StopVoice(voice_);
    voice_ = 0;
    _Play("fl_out");
    sound_.PlaySe("Q7_SE_016", 1.0f);
    step_ = 6;
    return;
  }
  if (input.up_repeat) {
    if (m < 2) return;
    if (cursor_ > 0) {
      --cursor_;
      _PlayCursor();
    } else if (top_ > 0) {
      --top_;
    } else {
      return;
    }
    sound_.PlaySe(kMoveSound, 1.0f);
    _ReportCursor("cursor on");
    return;
  }
  if (input.down_repeat) {
    if (m < 2) return;
    if (cursor_ < m - 1) {
      ++cursor_;
      _PlayCursor();
    } else if (top_ < count_ - m) {
      ++top_;
    } else {
      return;
    }
    sound_.PlaySe(kMoveSound, 1.0f);
    _ReportCursor("cursor on");
    return;
  }
  if (input.left_repeat || input.right_repeat) {
    if (m == 0) return;
    const bool up = input.left_repeat;
    const int32_t page_top = up ? std::max(0, top_ - m) : std::min(count_ - m, top_ + m);
    if (page_top != top_) {
      top_ = page_top;
      sound_.PlaySe(kMoveSound, 1.0f);
      _ReportCursor("cursor on");
      return;
    }
    const int32_t jump = up ? 0 : m - 1;
    if (cursor_ == jump) return;
    cursor_ = jump;
    sound_.PlaySe(kMoveSound, 1.0f);
    _PlayCursor();
    _ReportCursor("cursor on");
    return;
  }
  if (input.menu_decide && cursor_ >= 0 && entries_[cursor_].voice_length > 0) {
    if (voice_ != 0) story_.StopVoice(voice_);
    voice_ = story_.PlayVoice(voices_[cursor_]);
    char event[AdvBacklogEntry::kVoiceBytes + 32];
    std::snprintf(event, sizeof(event), "backlog: voice %s replayed", voices_[cursor_]);
    AdvReport(event);
  }
}

void AdvBacklogScreen::_PlayCursor() {
  if (cursor_ < 0) return;
  char label[24];
  std::snprintf(label, sizeof(label), "fl_wait_%d", cursor_ + 1);
  _Play(label);
}

void AdvBacklogScreen::_Play(const char* label) {
  if (slot_ >= 0) flash_.GotoLabelName(slot_, label, 1);
}

void AdvBacklogScreen::_Fill() {
  for (int32_t row = 0; row < kRows; ++row) {
    const int32_t n = top_ + row;
    const int32_t entry = n < count_ ? n : -1;
    if (filled_[row] == entry) continue;
    filled_[row] = entry;
    AdvBacklog::RowTexts& t = texts_;
    char16_t* text = t.text[row][t.next[row]];
    t.next[row] = (t.next[row] + 1) % AdvBacklog::kTextCopies;
    text[0] = 0;
    voices_[row][0] = '\0';
    entries_[row] = AdvBacklogEntry{};
    if (entry >= 0 && !story_.GetEntry(entry, &entries_[row], text, voices_[row])) {
      text[0] = 0;
      voices_[row][0] = '\0';
      entries_[row] = AdvBacklogEntry{};
    }
    text[AdvBacklogEntry::kTextUnits - 1] = 0;
    voices_[row][AdvBacklogEntry::kVoiceBytes - 1] = '\0';
    flash_.SetDictionaryText(slot_, kTextKeys[row], text);
  }
}

void AdvBacklogScreen::_Draw() {
  _Fill();
  // The panel, the lit name base and the scroll bar take the worn costume's
  // colour (white, untinted, without one).
  const uint32_t color = story_.GetCostumeColor();
  const float r = static_cast<float>((color >> 16) & 0xffu) / 255.0f;
  const float g = static_cast<float>((color >> 8) & 0xffu) / 255.0f;
  const float b = static_cast<float>(color & 0xffu) / 255.0f;
  for (const char* part : kTintedParts) flash_.SetChildColor4(slot_, part, r, g, b, 1.0f);
  for (int32_t row = 0; row < kRows; ++row) _DrawRow(row);
  if (count_ <= kRows) {
    flash_.SetChildVisible(slot_, "p_scroll", 0);
    flash_.SetChildVisible(slot_, "i_white_000", 0);
    flash_.SetChildVisible(slot_, "i_black", 0);
    return;
  }
  flash_.SetChildVisible(slot_, "p_scroll", 1);
  flash_.SetChildVisible(slot_, "i_white_000", 1);
  flash_.SetChildVisible(slot_, "i_black", 1);
  // A part's position is not scaled with it: scaled to a page of the ring,
  // the bar moves by its own height per page, so the last page ends it at
  // the track's end (by h / 4 a line it ran past the track).
  flash_.SetChildPosition(slot_, "p_scroll", 0.0f,
                          static_cast<float>(top_) * story_.GetScrollHeight() / static_cast<float>(count_));
  flash_.SetChildScale(slot_, "p_scroll", 1.0f, 4.0f / static_cast<float>(count_));
}

void AdvBacklogScreen::_DrawRow(int32_t row) {
  if (top_ + row >= count_) {
    flash_.SetChildVisible(slot_, kIconParts[row], 0);
    flash_.SetChildVisible(slot_, kNameParts[row], 0);
    flash_.SetChildVisible(slot_, kNameBaseParts[row], 0);
    flash_.SetChildVisible(slot_, kVoiceParts[row], 0);
    return;
  }
  const AdvBacklogEntry& entry = entries_[row];
  char picture[32];
  const bool icon = IconPicture(entry, story_.GetCosplayIcon(entry.speaker), picture) && entry.show_icon;
  if (icon) flash_.SetChildTextureByName(slot_, kIconParts[row], picture);
  flash_.SetChildVisible(slot_, kIconParts[row], icon ? 1 : 0);
  char name[40];
  std::snprintf(name, sizeof(name), "chara_name_%03d_%s.png", entry.icon, story_.GetLanguageSuffix());
  flash_.SetChildTextureByName(slot_, kNameParts[row], name);
  flash_.SetChildVisible(slot_, kNameParts[row], 1);
  flash_.SetChildVisible(slot_, kNameBaseParts[row], 1);
  flash_.SetChildVisible(slot_, kVoiceParts[row], entry.voice_length > 0 ? 1 : 0);
  if (row == cursor_) flash_.SetChildVisible(slot_, "p_vol_on", entry.voice_length > 0 ? 1 : 0);
}

void AdvBacklogScreen::Release() {
  if (slot_ >= 0) flash_.Release(slot_);
  slot_ = -1;
  package_ = 0;
}
