#include "trial_minigames/catch_cursor_holder.h"

#include "flash/flash_slots.h"
#include "kernel/string_hash.h"

namespace {

constexpr uint32_t kLabelIn = KtStringHash("fl_in");
constexpr uint32_t kLabelMove = KtStringHash("fl_move");
constexpr uint32_t kLabelMoveAct = KtStringHash("fl_move_act");
constexpr uint32_t kLabelAct = KtStringHash("fl_act");
constexpr uint32_t kLabelActOut = KtStringHash("fl_act_out");
constexpr uint32_t kLabelOut = KtStringHash("fl_out");
constexpr uint32_t kLabelHit = KtStringHash("fl_hit");
constexpr uint32_t kLabelStop = KtStringHash("fl_stop");

}  // namespace

CatchCursorHolder::CatchCursorHolder() : cursor_(no_hud_, 0) { _Reset(); }

void CatchCursorHolder::_Reset() {
  cursor_.ResetPosition();
  cursor_.SetActive(0);
}

void CatchCursorHolder::Request() {
  load_state_ = kLoadRequested;
  anim_state_ = kStopped;
  _Reset();
}

void CatchCursorHolder::Load(FlashSlots& flash, const void* data, size_t size, Kt2ResourceFile* textures) {
  load_state_ = kLoading;
  slot_ = flash.LoadFromMemory(data, size, textures, nullptr, 0, nullptr, -1);
}

void CatchCursorHolder::Step(FlashSlots& flash) {
  switch (load_state_) {
    case kLoadRequested:
      load_state_ = kSettling;
      break;
    case kSettling:
      load_state_ = kLoadIdle;
      break;
    case kLoading:
      if (slot_ == -1 || flash.IsFailed(slot_)) {
        load_state_ = kLoaded;  // no cursor to show; the game goes on without it
      } else if (flash.IsLoaded(slot_)) {
        flash.SetLayer(slot_, -1);
        flash.SetPriority(slot_, 100);
        load_state_ = kLoaded;
      }
      break;
    case kReleaseRequested:
      if (slot_ != -1) flash.Release(slot_);
      slot_ = -1;
      load_state_ = kLoadIdle;
      break;
    default:
      break;
  }
}

void CatchCursorHolder::_Goto(FlashSlots& flash, uint32_t label) {
  if (slot_ != -1) flash.GotoLabel(slot_, label, 1);
}

void CatchCursorHolder::Appear(FlashSlots& flash) {
  _Goto(flash, kLabelIn);
  anim_state_ = kAppearing;
}

void CatchCursorHolder::Update(FlashSlots& flash, const PadInputManager& input, int32_t kind) {
  const int32_t before = anim_state_;
  const bool ended = slot_ == -1 || flash.IsPlayEnd(slot_);
  auto go = [&](int32_t active, uint32_t label, int32_t next) {
    if (active >= 0) cursor_.SetActive(active);
    _Goto(flash, label);
    anim_state_ = next;
  };
  switch (anim_state_) {
    case kAppearing:
      if (ended && kind != kNoControl) go(1, kLabelMove, kMoving);
      break;
    case kMoving:
      if (kind == kOverCatchable) go(-1, kLabelMoveAct, kHighlighted);
      else if (kind == kNoControl) go(0, kLabelOut, kHidden);
      break;
    case kHighlighted:
      if (kind == kOverNothing) go(-1, kLabelMove, kMoving);
      else if (kind == kNoControl) go(0, kLabelActOut, kHidden);
      break;
    case kHidden:
      if (kind == kOverNothing) go(1, kLabelMove, kMoving);
      else if (kind == kOverCatchable) go(1, kLabelAct, kHighlighted);
      break;
    case kHit:
      if (ended) go(1, kLabelMove, kMoving);
      break;
    case kLeaving:
      if (ended) go(-1, kLabelStop, kStopped);
      break;
    default:
      return;  // stopped: not even the position moves
  }
  if (before == kStopped) return;
  cursor_.Update(input);
  if (slot_ != -1) flash.SetPosition(slot_, cursor_.shownX, cursor_.shownY);
}

void CatchCursorHolder::Hit(FlashSlots& flash) {
  cursor_.SetActive(0);
  _Goto(flash, kLabelHit);
  anim_state_ = kHit;
}

void CatchCursorHolder::Finish(FlashSlots& flash) {
  switch (anim_state_) {
    case kAppearing:
    case kMoving:
      _Goto(flash, kLabelOut);
      anim_state_ = kLeaving;
      break;
    case kHighlighted:
      _Goto(flash, kLabelActOut);
      anim_state_ = kLeaving;
      break;
    case kHidden:
      anim_state_ = kStopped;
      break;
    case kHit:
      anim_state_ = kLeaving;  // the hit plays out, then "fl_stop"
      break;
    default:
      break;
  }
  cursor_.SetActive(0);
}

void CatchCursorHolder::Release() {
  load_state_ = kReleaseRequested;
  anim_state_ = kStopped;
}

void CatchCursorHolder::Destroy(FlashSlots& flash) {
  if (slot_ != -1) flash.Release(slot_);
  slot_ = -1;
}
