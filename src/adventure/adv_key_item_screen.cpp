#include "adventure/adv_key_item_screen.h"

#include <cstdarg>
#include <cstdio>

#include "adventure/adv_pictures.h"
#include "adventure/adv_report.h"
#include "adventure/adv_ui_sound.h"
#include "flash/flash_slots.h"
#include "kernel/log.h"
#include "kernel/string_hash.h"

namespace {

constexpr const char* kFlashPath = "flash/adv/adv_item.ktc";
constexpr uint32_t kGuideKey = KtStringHash("item_guide");
constexpr const char* kOpeningLabels[AdvKeyItemScreen::kMaxItems] = {"fl_use_in_single", "fl_use_in2",
                                                                     "fl_use_in_tri", "fl_use_in"};
constexpr const char* kItemParts[AdvKeyItemScreen::kMaxItems] = {"p_item_000", "p_item_001", "p_item_002",
                                                                 "p_item_003"};
constexpr const char* kIconParts[AdvKeyItemScreen::kMaxItems] = {"p_itemicon_000", "p_itemicon_001",
                                                                 "p_itemicon_002", "p_itemicon_003"};
// Texture slots 3, 6, 9 and 10 take these entries of the list by window look.
constexpr int32_t kLookSlots[4] = {3, 6, 9, 10};
constexpr int32_t kLookTextures[3][4] = {{2, 5, 11, 12}, {1, 4, 9, 10}, {3, 6, 13, 14}};

int32_t Clamped(int32_t count) { return count > AdvKeyItemScreen::kMaxItems ? AdvKeyItemScreen::kMaxItems : count; }

// One row of the cursor table: the new cursor when the direction is pressed
// (up and down only without the wheel), or when the wheel turns up or down
// at the given cursors (-1: never).
struct CursorRow {
  int32_t count;
  enum Direction { kNone, kLeft, kRight, kUp, kDown } direction;
  int32_t wheel_up_at, wheel_down_at, target;
};
constexpr CursorRow kCursorRows[] = {
    {2, CursorRow::kLeft, 0, 0, 1},   {2, CursorRow::kRight, 1, 1, 0},  {3, CursorRow::kUp, 1, 0, 2},
    {3, CursorRow::kLeft, 0, 2, 1},   {3, CursorRow::kRight, 2, 1, 0},  {4, CursorRow::kUp, 1, 2, 3},
    {4, CursorRow::kDown, 2, 1, 0},   {4, CursorRow::kLeft, 0, 3, 1},   {4, CursorRow::kRight, 3, 0, 2},
};

bool RowMatches(const CursorRow& row, const AdvInput& input, int32_t cursor) {
  switch (row.direction) {
    case CursorRow::kLeft:
      if (input.left) return true;
      break;
    case CursorRow::kRight:
      if (input.right) return true;
      break;
    case CursorRow::kUp:
      if (input.up && input.wheel == 0) return true;
      break;
    case CursorRow::kDown:
      if (input.down && input.wheel == 0) return true;
      break;
    case CursorRow::kNone:
      break;
  }
  return (input.wheel > 0 && cursor == row.wheel_up_at) || (input.wheel < 0 && cursor == row.wheel_down_at);
}

// A line scripted input waits for.
__attribute__((format(printf, 1, 2))) void Report(const char* format, ...) {
  char event[96];
  va_list args;
  va_start(args, format);
  std::vsnprintf(event, sizeof(event), format, args);
  va_end(args);
  AdvReport(event);
}

}  // namespace

bool AdvKeyItemScreen::DoRequest(int32_t request, int32_t value) {
  if (story_->GetMode() == 0 || story_->GetCount() == 0 || !story_->IsEnabled()) return false;
  switch (request) {
    case kPrepare: {
      if (load_[0] >= kIdle) {
        _Play("fl_in");
        break;
      }
      const int32_t chapter = story_->GetChapter();
      if (load_[0] != kNone || chapter < 2 || chapter > 6) break;
      load_[0] = kWanted;
      load_[chapter - 1] = kWanted;
      chapter_ = chapter;
      break;
    }
    case kClose:
      _Play("fl_out");
      break;
    case kCloseInMode1:
      if (story_->GetMode() == 1) _Play("fl_out");
      break;
    case kChoose: {
      const int32_t count = Clamped(story_->GetCount());
      bool held = false;
      for (int32_t i = 0; i < count; ++i) held = held || story_->GetItem(i) == value;
      if (!held) {
        char line[96];
        std::snprintf(line, sizeof(line), "key-item use expects item %d, which the player does not hold", value);
        story_->FailStory(line);
        return false;
      }
      if (absent_) return false;
      if (load_[0] < kIdle) {
        // Chosen before the screen stands (or was never prepared): the
        // flash comes first, the choice once it has loaded. Never prepared,
        // the chapter's pictures are wanted too, as the preparing would have.
        if (load_[0] == kNone) {
          load_[0] = kWanted;
          const int32_t chapter = story_->GetChapter();
          if (chapter >= 2 && chapter <= 6 && load_[chapter - 1] == kNone) {
            load_[chapter - 1] = kWanted;
            chapter_ = chapter;
          }
        }
        pending_choose_ = true;
        pending_value_ = value;
        return true;
      }
      load_[0] = kChoosing;
      expected_ = value;
      item_count_ = count;
      if (count >= 1) _Play(kOpeningLabels[count - 1]);
      cursor_ = 0;
      // What scripted input waits for.
      Report("key-item screen: choosing among %d items, the cursor on item %d", count, story_->GetItem(0));
      return true;
    }
    default:
      break;
  }
  return false;
}

void AdvKeyItemScreen::Update(const AdvInput& input) {
  _Load();
  if (load_[0] == kChoosing && !story_->IsMenuOpen()) _Choose(input);
  if (load_[0] == kAccepted && flash_.IsPlayEnd(slot_)) {
    story_->RemoveItem(expected_);
    Report("key-item screen: item %d used", expected_);
    item_count_ = Clamped(story_->GetCount());
    story_->ClearWait();
    load_[0] = kIdle;
  }
  if (load_[0] >= kIdle) {
    _Draw();
    _ApplyLook();
  }
}

void AdvKeyItemScreen::_Load() {
  switch (load_[0]) {
    case kWanted:
      slot_ = flash_.Load(kFlashPath, kLoadGroup, -1);
      load_[0] = kLoading;
      if (slot_ >= 0) break;
      // No flash manager (tools, tests of other layers): nothing is shown
      // and a waiting choice lets the story go.
      KtLog(KtLogLevel::kWarning, "key-item screen: no flash slot for %s", kFlashPath);
      absent_ = true;
      load_[0] = kNone;
      if (pending_choose_) story_->ClearWait();
      pending_choose_ = false;
      break;
    case kLoading:
      if (flash_.IsFailed(slot_)) {
        load_[0] = kNone;
        pending_choose_ = false;
        story_->FailStory("key-item screen: flash/adv/adv_item.ktc cannot be loaded");
      } else if (flash_.IsLoaded(slot_)) {
        flash_.CreateTextDictionary(slot_, 1);
        flash_.SetPriority(slot_, kPriority);
        flash_.GotoLabelName(slot_, "fl_in", 1);
        flash_.ReserveSpriteLabels(slot_, 8);
        load_[0] = kIdle;
        if (pending_choose_) {
          pending_choose_ = false;
          DoRequest(kChoose, pending_value_);
        }
      }
      break;
    default:
      break;
  }
  for (int32_t i = 1; i < kResources; ++i) {
    if (load_[i] == kWanted) {
      char path[64];
      std::snprintf(path, sizeof(path), "flash/adv/ktcpack/key_%02d.ktc", i + 1);
      packages_[i] = pictures_.Request(path);
      load_[i] = kPackageRequested;
    } else if (load_[i] == kPackageRequested) {
      const int32_t state = pictures_.GetState(packages_[i]);
      if (state == AdvPictures::kLoaded) load_[i] = kPackageLoaded;
      if (state == AdvPictures::kMissing) {
        // The items still work without their pictures.
        KtLog(KtLogLevel::kWarning, "key-item screen: the pictures of chapter %d are missing", i + 1);
        pictures_.Release(packages_[i]);
        packages_[i] = -1;
        load_[i] = kNone;
      }
    }
  }
}

void AdvKeyItemScreen::_Choose(const AdvInput& input) {
  if (item_count_ >= 2) {
    for (const CursorRow& row : kCursorRows) {
      if (row.count != item_count_ || !RowMatches(row, input, cursor_)) continue;
      cursor_ = row.target;
      sound_->PlaySe("Q7_SE_005", 1.0f);
      _PlayCursorLabel("wait");
      Report("key-item screen: the cursor on item %d", story_->GetItem(cursor_));
      break;
    }
  }
  if (input.menu_decide) _Decide();
}

void AdvKeyItemScreen::_Decide() {
  if (item_count_ == 1) {
    _Play("fl_use_ok_single");
    sound_->PlaySe("Q7_SE_001", 1.0f);
    load_[0] = kAccepted;
    return;
  }
  if (item_count_ < 2 || cursor_ < 0) return;
  if (story_->GetItem(cursor_) != expected_) {
    sound_->PlaySe("Q7_SE_014", 1.0f);
    _PlayCursorLabel("ng");
    Report("key-item screen: item %d refused", story_->GetItem(cursor_));
    return;
  }
  sound_->PlaySe("Q7_SE_001", 1.0f);
  _PlayCursorLabel("ok");
  load_[0] = kAccepted;
}

void AdvKeyItemScreen::_PlayCursorLabel(const char* group) {
  char label[32];
  if (item_count_ == 2) std::snprintf(label, sizeof(label), "fl_use_%s_2_%03d", group, cursor_);
  else if (item_count_ == 3) std::snprintf(label, sizeof(label), "fl_use_%s_tri_%03d", group, cursor_);
  else std::snprintf(label, sizeof(label), "fl_use_%s_%03d", group, cursor_);
  _Play(label);
}

void AdvKeyItemScreen::_Play(const char* label) {
  if (slot_ >= 0) flash_.GotoLabelName(slot_, label, 1);
}

void AdvKeyItemScreen::_Draw() {
  const int32_t count = Clamped(story_->GetCount());
  const int32_t pictures = chapter_ >= 2 && chapter_ <= 6 && load_[chapter_ - 1] == kPackageLoaded ? packages_[chapter_ - 1] : -1;
  for (int32_t i = 0; i < kMaxItems; ++i) {
    flash_.SetChildVisible(slot_, kItemParts[i], i < count ? 1 : 0);
    if (i >= count || pictures < 0) continue;
    char entry[32];
    std::snprintf(entry, sizeof(entry), "key_%01d_%01d.srd", chapter_, story_->GetItem(i) % 4);
    pictures_.ShowOnChild(pictures, entry, slot_, kIconParts[i]);
  }
  if (cursor_ < 0) return;
  const char16_t* guide = story_->GetGuideText(story_->GetItem(cursor_));
  flash_.SetDictionaryText(slot_, kGuideKey, guide != nullptr ? guide : u"");
}

void AdvKeyItemScreen::_ApplyLook() {
  const int32_t look = story_->GetWindowLook();
  if (look == applied_look_) return;
  applied_look_ = look;
  for (int32_t k = 0; k < 4; ++k)
    flash_.SetTextureItem(slot_, kLookSlots[k], look >= 0 && look <= 2 ? kLookTextures[look][k] : 0);
}

void AdvKeyItemScreen::Release() {
  if (slot_ >= 0) flash_.Release(slot_);
  slot_ = -1;
  for (int32_t i = 1; i < kResources; ++i) {
    if (packages_[i] >= 0) pictures_.Release(packages_[i]);
    packages_[i] = -1;
    load_[i] = kNone;
  }
  load_[0] = kNone;
  pending_choose_ = false;
}

bool AdvKeyItemScreen::IsLoaded() const {
  if (load_[0] != kNone && load_[0] < kIdle) return false;
  for (int32_t i = 1; i < kResources; ++i)
    if (load_[i] != kNone && load_[i] < kPackageLoaded) return false;
  return true;
}
