#include "trial_minigames/dig_game_cursor.h"

#include "flash/flash_slots.h"
#include "trial_minigames/dig_kit_host.h"

namespace {

constexpr uint32_t kLabelIn = KtStringHash("fl_in");
constexpr uint32_t kLabelOut = KtStringHash("fl_out");
constexpr uint32_t kLabelStop = KtStringHash("fl_stop");
constexpr uint32_t kLabelMove = KtStringHash("fl_move");
constexpr uint32_t kLabelAim = KtStringHash("fl_aim");
constexpr uint32_t kLabelButton = KtStringHash("fl_bt");
constexpr uint32_t kLabelHit = KtStringHash("fl_hit");

}  // namespace

DigGameCursor::DigGameCursor() : cursor_(no_hud_, 0) {
  cursor_.ResetPosition();
  cursor_.SetActive(0);
}

void DigGameCursor::Reset() {
  state_ = kResetting;
  cursor_.ResetPosition();
  cursor_.SetActive(0);
  still_ = 0;
}

void DigGameCursor::Load(FlashSlots& flash, const void* data, size_t size, Kt2ResourceFile* textures) {
  state_ = kLoading;
  slot_ = flash.LoadFromMemory(data, size, textures, nullptr, 0, nullptr, -1);
}

void DigGameCursor::Step(FlashSlots& flash) {
  switch (state_) {
    case kResetting:
      state_ = kSettling;
      break;
    case kSettling:
      state_ = kIdle;
      break;
    case kLoading:
      // A refused or failed load leaves no cursor to show; the game goes on without it.
      if (slot_ == -1 || flash.IsFailed(slot_)) {
        state_ = kLoaded;
      } else if (flash.IsLoaded(slot_)) {
        flash.SetLayer(slot_, -1);
        flash.SetPriority(slot_, 100);
        state_ = kLoaded;
      }
      break;
    case kUnloading:
      if (slot_ != -1) flash.Release(slot_);
      slot_ = -1;
      state_ = kIdle;
      break;
    default:
      break;
  }
}

void DigGameCursor::_Play(FlashSlots& flash, uint32_t label) {
  if (slot_ != -1) flash.GotoLabel(slot_, label, 1);
}

void DigGameCursor::Show(FlashSlots& flash) {
  look_ = kEntering;
  last_x_ = cursor_.shownX;
  last_y_ = cursor_.shownY;
  cursor_.SetActive(1);
  if (slot_ != -1) flash.SetPosition(slot_, cursor_.shownX, cursor_.shownY);
  _Play(flash, kLabelIn);
}

void DigGameCursor::Hit(FlashSlots& flash) {
  look_ = kHit;
  cursor_.SetActive(0);
  _Play(flash, kLabelHit);
}

void DigGameCursor::Leave(FlashSlots& flash) {
  look_ = kLeaving;
  cursor_.SetActive(0);
  _Play(flash, kLabelOut);
}

void DigGameCursor::Update(FlashSlots& flash, DigKitHost& host, const PadInputManager& input, int32_t mode) {
  if (look_ == kOff) return;
  cursor_.Update(input);
  if (slot_ != -1) flash.SetPosition(slot_, cursor_.shownX, cursor_.shownY);
  // Against where the last update left it: nothing else moves the cursor between frames.
  const bool moved = cursor_.shownX != last_x_ || cursor_.shownY != last_y_;
  last_x_ = cursor_.shownX;
  last_y_ = cursor_.shownY;
  const bool ended = slot_ == -1 || flash.IsPlayEnd(slot_);
  switch (look_) {
    case kEntering:
      if (ended) {
        _Play(flash, kLabelMove);
        still_ = 0;
        look_ = kMoving;
      }
      break;
    case kMoving:
      still_ = moved ? 0 : still_ + 1;
      if (still_ >= 1 && (mode == kOverPiece || mode == kOverRemovable)) {
        _Play(flash, kLabelAim);
        look_ = kAiming;
      } else if (still_ >= 1 && mode == kOverUncovered) {
        _Play(flash, kLabelButton);
        look_ = kButton;
      }
      break;
    case kAiming:
    case kButton:
      if (moved) {
        still_ = 0;
        _Play(flash, kLabelMove);
        look_ = kMoving;
      }
      break;
    case kHit:
      if (ended) {
        cursor_.SetActive(1);
        _Play(flash, kLabelMove);
        still_ = 0;
        look_ = kMoving;
      }
      break;
    case kLeaving:
      if (ended) {
        _Play(flash, kLabelStop);
        look_ = kOff;
      }
      break;
    default:
      break;
  }
  if (slot_ != -1) host.ShowPadButton(slot_, kButtonChild);
}

void DigGameCursor::Destroy(FlashSlots& flash) {
  if (slot_ != -1) flash.Release(slot_);
  slot_ = -1;
}
