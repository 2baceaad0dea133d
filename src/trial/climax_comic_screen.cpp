// The closing-argument comic's screen: its 27 slots with their load states,
// the opening labels and the displays the game refreshes every frame
// (hearts, timer, page numbers and marks, the current piece, the shelf and
// the texts).
#include <algorithm>
#include <cstdio>

#include "trial/climax_comic_game.h"

namespace {

// Load states of a slot.
constexpr int32_t kNone = 0, kAsked = 1, kLoading = 2, kWaitingForSource = 3, kReady = 4;
constexpr int32_t kFirstPageSlot = 16, kLastPageSlot = 19;
constexpr int32_t kReplaySlot = 20, kPageAnimSlot = 25, kPageCopySlot = 26;
constexpr int32_t kPriorities[ClimaxComicGame::kSlots] = {1000, 1250, 1200, 1210, 1300, 1310, 1500,  1400,  1000,
                                                          1200, 1200, 1300, 1550, 1550, 1600, 1400, 1130,  1120,
                                                          1110, 1100, 1100, 1600, 100200, 100060, 1600, 1400, 1400};
constexpr float kPageMarkerX[ClimaxData::kMaxPages] = {-1934, -1734, -1524, -1304, -1094, -894, -674, -464,
                                                       -254,  -54,   166,   376,   586,   796,   1006};
const char* const kQuestionParts[5] = {"p_hatena_ef", "p_hatena_ef1", "p_hatena_ef2", "p_hatena_ef3", "p_page_01_01"};
const char* const kFilledParts[5] = {"p_koma_01", "p_koma_02", "p_koma_03", "p_koma_04", "p_koma_05"};

bool Is3D(int32_t slot) { return slot <= 5 || (slot >= kFirstPageSlot && slot <= kLastPageSlot) || slot >= kPageAnimSlot; }
bool IsClipped(int32_t slot) { return slot == 2 || slot == kReplaySlot || slot == 21; }
bool IsPageSlot(int32_t slot) { return slot >= kFirstPageSlot && slot <= kLastPageSlot; }

// "base" with two digits of n.
void Part(char* out, size_t size, const char* base, int32_t n) { std::snprintf(out, size, "%s%02d", base, n); }
void Digit(ClimaxComicFlash& flash, int32_t slot, const char* part, const char* picture, int32_t digit) {
  char name[32];
  std::snprintf(name, sizeof(name), picture, digit);
  flash.SetPartPicture(slot, part, name);
}

}  // namespace

void ClimaxComicGame::_Request(int32_t first, int32_t last) {
  for (int32_t s = first; s <= last; ++s) load_[s] = kAsked;
}

bool ClimaxComicGame::_SlotPackage(int32_t slot, char* out, int32_t capacity) const {
  const size_t size = static_cast<size_t>(capacity);
  const int32_t chapter = host_.ChapterNumber();
  const char* word = host_.LanguageWord();
  static const char* const kPlain[] = {
      "flash/climax/climax_bg_%02d.ktc",        "flash/climax/climax_title_%s.ktc",
      "flash/climax/climax_koma_base.ktc",      "flash/climax/climax_koma_choise_%s.ktc",
      "flash/climax/climax_page_base_%s.ktc",   "flash/climax/climax_page_%02d.ktc",
      "flash/climax/climax_time_%s.ktc",        "flash/climax/climax_page_%s.ktc",
      "flash/climax/climax_koma_act_%s.ktc",    "flash/climax/climax_hukidasi.ktc",
      "flash/climax/climax_hint.ktc",           "flash/climax/climax_cursor.ktc",
      "flash/climax/climax_cutin_ok.ktc",       "flash/climax/climax_cutin_ng.ktc",
      "flash/climax/climax_tama.ktc"};
  if (slot == 0 || slot == 5) {
    std::snprintf(out, size, kPlain[slot], chapter);
  } else if (slot < 15) {
    std::snprintf(out, size, kPlain[slot], word);
  } else if (slot == 15) {
    static const char* const kHearts[3] = {"ht5", "ht7", "ht10"};
    std::snprintf(out, size, "flash/climax/climax_status_%s.ktc", kHearts[heart_look_]);
  } else if (IsPageSlot(slot)) {
    const int32_t page = slot_page_[slot - kFirstPageSlot];
    // A comic of fewer than four pages leaves the other page slots empty.
    if (data_loaded_ != 2 || page >= data_.header.page_count) return false;
    if ((chapter == 4 && page == 4) || (chapter == 5 && page == 6)) {
      std::snprintf(out, size, "flash/climax/climax_%02d_%02d_%s.ktc", chapter, page, word);
    } else {
      std::snprintf(out, size, "flash/climax/climax_%02d_%02d.ktc", chapter, page);
    }
  } else if (slot == kReplaySlot) {
    std::snprintf(out, size, "flash/climax/climax_anime_%02d_%02d_%s.ktc", chapter, replay_loaded_, word);
  } else {
    static const char* const kRest[] = {"flash/event/t_climax_break.ktc", "flash/event/t_minigame_crack.ktc",
                                        "flash/event/t_minigame_break_%s.ktc", "flash/event/t_timeup_%s.ktc",
                                        "flash/climax/climax_anime_page.ktc"};
    std::snprintf(out, size, kRest[slot - 21], word);
  }
  return true;
}

void ClimaxComicGame::_SetUpSlot(int32_t slot) {
  const int32_t priority = IsPageSlot(slot) ? page_priority_[slot - kFirstPageSlot] : kPriorities[slot];
  flash_.SetUp(slot, priority, Is3D(slot) ? 1 : 0, IsClipped(slot) ? 1 : 0);
  if (IsPageSlot(slot)) flash_.Play3D(slot, "Start");
}

bool ClimaxComicGame::_LoadFlash() {
  bool finished = true;
  for (int32_t s = 0; s < kSlots && state_ != 0; ++s) {
    switch (load_[s]) {
      case kAsked:
      case kWaitingForSource:
        if (s == kPageCopySlot) {
          if (load_[kPageAnimSlot] != kReady) {
            load_[s] = kWaitingForSource;
            break;
          }
          flash_.CreateCopy(s, kPageAnimSlot, "eFLASH_ANIM_PAGE1_COPY");
          load_[s] = kLoading;
          break;
        }
        if (char package[96]; _SlotPackage(s, package, sizeof(package))) {
          flash_.Load(s, package);
          load_[s] = kLoading;
        } else if (!IsPageSlot(s) || data_loaded_ == 2) {
          load_[s] = kNone;
        }
        break;
      case kLoading:
        if (flash_.IsFailed(s) != 0) {
          char line[160];
          std::snprintf(line, sizeof(line), "climax comic: the flash of slot %d did not load", s);
          _Fail(line);
          return false;
        }
        if (flash_.IsLoaded(s) != 0) {
          _SetUpSlot(s);
          load_[s] = kReady;
        }
        break;
      case kReady:
        if (IsPageSlot(s) && slot_want_[s - kFirstPageSlot] != slot_page_[s - kFirstPageSlot]) {
          flash_.Release(s);
          slot_page_[s - kFirstPageSlot] = slot_want_[s - kFirstPageSlot];
          load_[s] = kAsked;
        } else if (s == kReplaySlot && replay_wanted_ != replay_loaded_) {
          flash_.Release(s);
          replay_loaded_ = replay_wanted_;
          load_[s] = kAsked;
        }
        break;
      default:
        break;
    }
    finished = finished && (load_[s] == kNone || load_[s] == kReady);
  }
  return finished && state_ != 0;
}

void ClimaxComicGame::_Opening() {
  for (int32_t s : {1, 2, 3, 4, 5, 6, 7, 8, 15}) flash_.Play(s, "fl_in");
  flash_.Play(2, "fl_in_s");
  flash_.Play(3, "fl_in_s");
  flash_.Play(10, "fl_in");
  flash_.Play(11, "fl_in");
  for (int32_t s = 1; s <= 5; ++s) flash_.Play3D(s, "Init");
  _Timer();
  _Hearts();
  flash_.SetPosition(11, cursor_[0], cursor_[1]);
  flash_.Play(kFirstPageSlot, "fl_in");
  flash_.Play(kFirstPageSlot + 1, "fl_in_l");
}

void ClimaxComicGame::_Hearts() {
  // One heart is 2000 of the gauge: 100 fill points of 20 each, drained from the first.
  int32_t v = host_.GetVoice() / 20;
  for (int32_t k = heart_count_ - 1; k >= 0; --k) {
    heart_fill_[k] = std::min(v, 100);
    v -= heart_fill_[k];
  }
  if (load_[15] != kReady) return;
  char full[24], partial[24];
  for (int32_t k = 0; k < 10; ++k) {
    Part(full, sizeof(full), "p_heart_", k);
    Part(partial, sizeof(partial), "p_heart_act_", k);
    const int32_t fill = k < heart_count_ ? heart_fill_[k] : 0;
    flash_.ShowPart(15, full, fill == 100 ? 1 : 0);
    flash_.ShowPart(15, partial, fill != 100 && fill != 0 ? 1 : 0);
  }
}

void ClimaxComicGame::_Timer() {
  const int32_t f = remaining_;
  const int32_t seconds = (f / 60) % 60, minutes = (f / 3600) % 60;
  const int32_t digits[7] = {((2 * f) % 60) % 10, (f % 60) % 10, (f % 60) / 6, seconds % 10,
                             seconds / 10,        minutes % 10,   minutes / 10};
  char part[16];
  for (int32_t i = 0; i < 7; ++i) {
    std::snprintf(part, sizeof(part), "p_time_no_%d", i);
    Digit(flash_, 6, part, "time_no_%01d.png", digits[i]);
  }
}

void ClimaxComicGame::_PageDisplay() {
  const int32_t pages = data_.header.page_count;
  Digit(flash_, 7, "p_act_no_0", "act_no_%01d.png", (page_ + 1) % 10);
  Digit(flash_, 7, "p_act_no_1", "act_no_%01d.png", (page_ + 1) / 10);
  Digit(flash_, 7, "p_no_base_0", "no_%01d.png", pages % 10);
  Digit(flash_, 7, "p_no_base_1", "no_%01d.png", pages / 10);
  Digit(flash_, 7, "p_act_no_3", "act_no_%01d.png", (previous_page_ + 1) % 10);
  Digit(flash_, 7, "p_act_no_2", "act_no_%01d.png", (previous_page_ + 1) / 10);
  flash_.SetPartPosition(5, "p_page", kPageMarkerX[page_], 0.0f);
  for (const char* part : {"p_yazirusi_r_00", "p_yazirusi_r_01"}) flash_.ShowPart(5, part, page_ != 0 ? 1 : 0);
  for (const char* part : {"p_yazirusi_l_00", "p_yazirusi_l_01"}) flash_.ShowPart(5, part, page_ != pages - 1 ? 1 : 0);
  flash_.SetPartGlyph(5, "p_l1", 6);
  flash_.SetPartGlyph(5, "p_r1", 9);
  char part[24];
  for (int32_t s = 0; s < 16; ++s) {
    Part(part, sizeof(part), "p_page_answer_", s);
    flash_.ShowPart(5, part, s < data_.header.slot_count && filled_[s] != 0 ? 1 : 0);
  }
  for (int32_t k = 0; k < 4; ++k) {
    const int32_t slot = kFirstPageSlot + k;
    if (load_[slot] != kReady) continue;
    for (int32_t s = 0; s < data_.header.slot_count; ++s) {
      const ClimaxSlotRecord& record = data_.slots[s];
      // Marks above 4 have no parts of their own.
      if (record.page != slot_page_[k] || record.mark < 0 || record.mark > 4) continue;
      flash_.ShowPart(slot, kQuestionParts[record.mark], filled_[s] != 0 ? 0 : 1);
      flash_.ShowPart(slot, kFilledParts[record.mark], filled_[s] != 0 ? 1 : 0);
    }
  }
}

int32_t ClimaxComicGame::_LocksLeft(int32_t piece) const { return std::max(lock_[piece] - placed_count_, 0); }

void ClimaxComicGame::_CurrentPiece() {
  const int32_t p = order_[shelf_];
  bool locked = lock_[p] - placed_count_ > 0;
  if (!locked && lock_state_[p] == 1) {
    unlock_hold_ = 1;
    host_.PlaySe("Q7_SE_464");
    flash_.Play(8, "fl_rock");
    flash_.Play(10, "fl_out");
    lock_state_[p] = 2;
    locked = true;
  } else if (!locked && lock_state_[p] == 2) {
    if (flash_.IsPlayEnd(8) != 0) {
      unlock_hold_ = 0;
      lock_state_[p] = 0;
      flash_.Play(8, "fl_in");
      flash_.Play(10, "fl_in");
    }
    locked = true;
  }
  flash_.ShowPart(8, "p_rock_00", locked ? 1 : 0);
  flash_.SetPartPiece(8, "p_koma_act", locked ? -1 : p);
  flash_.ShowPart(8, "p_ok", placed_[p]);
}

void ClimaxComicGame::_ShelfDisplay() {
  const int32_t n = data_.header.piece_count;
  char part[24], picture[24];
  // A position's parts are drawn beside its frame, not inside it, so a
  // position past the pieces hides each of them with the frame.
  static const char* const kPositionParts[] = {"p_",      "p_koma_",  "p_rock_", "p_ok_",
                                               "p_act_", "p_act_l_", "p_up_",   "p_down_"};
  for (int32_t k = 0; k < ClimaxData::kMaxPieces; ++k) {
    if (k >= n) {
      for (const char* base : kPositionParts) {
        Part(part, sizeof(part), base, k);
        flash_.ShowPart(3, part, 0);
      }
      continue;
    }
    const int32_t q = order_[k];
    Part(part, sizeof(part), "p_rock_", k);
    char koma[24];
    Part(koma, sizeof(koma), "p_koma_", k);
    if (lock_state_[q] != 0) {
      std::snprintf(picture, sizeof(picture), "lock_no_%01d.png", _LocksLeft(q) % 10);
      flash_.SetPartPicture(3, part, picture);
      flash_.ShowPart(3, part, 1);
      flash_.SetPartPiece(3, koma, -1);
    } else {
      flash_.SetPartPiece(3, koma, q);
      flash_.ShowPart(3, part, 0);
    }
    Part(part, sizeof(part), "p_ok_", k);
    flash_.ShowPart(3, part, placed_[q]);
    // At the shelf index: the enlarged or the plain frame, and both arrows.
    const bool current = k == shelf_;
    const struct {
      const char* base;
      bool shown;
    } marks[4] = {{"p_act_", current && enlarged_ == 0},
                  {"p_act_l_", current && enlarged_ != 0},
                  {"p_up_", current},
                  {"p_down_", current}};
    for (const auto& mark : marks) {
      Part(part, sizeof(part), mark.base, k);
      flash_.ShowPart(3, part, mark.shown ? 1 : 0);
    }
  }
  const float j = static_cast<float>(shelf_ / 2);
  flash_.SetPosition(3, enlarged_ != 0 ? -11.11f + j * 0.68f : -11.11f, enlarged_ != 0 ? 5.256f - j * 1.25f : 5.256f);
}

const char16_t* ClimaxComicGame::_PieceName(int32_t piece) const {
  const int32_t names = text_2000_ >= 0 ? text_2000_ : text_count_;
  return piece < names && texts_ != nullptr && texts_[piece] != nullptr ? texts_[piece] : u"";
}

const char16_t* ClimaxComicGame::_SlotText(int32_t slot) const {
  if (slot < 0 || text_2000_ < 0 || text_2000_ + slot >= text_count_ || texts_ == nullptr) return nullptr;
  return texts_[text_2000_ + slot];
}

void ClimaxComicGame::_Texts() {
  const int32_t p = order_[shelf_];
  if (lock_state_[p] != 0) {
    if (_LocksLeft(p) != last_lock_number_) {
      last_lock_number_ = _LocksLeft(p);
      host_.LockText(last_lock_number_, hint_text_, kTextCapacity);
    }
  } else {
    last_lock_number_ = -1;
    const char16_t* name = _PieceName(p);
    int32_t i = 0;
    for (; i < kTextCapacity - 1 && name[i] != u'\0'; ++i) hint_text_[i] = name[i];
    hint_text_[i] = u'\0';
  }
  flash_.SetText(10, "climax_koma", hint_text_);
  flash_.SetText(9, "climax_hukidasi", _SlotText(focused_));
}
