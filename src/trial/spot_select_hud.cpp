// Spot selection's four flash parts: their load, show, active and close
// states, the question's guide line and the cursor's animation.
#include "flash/flash_slots.h"
#include "kernel/string_hash.h"
#include "trial/spot_select.h"
#include "trial/spot_select_world.h"
#include "trial/trial_hud_link.h"

namespace {

constexpr uint32_t kIn = KtStringHash("fl_in");
constexpr uint32_t kOut = KtStringHash("fl_out");
constexpr uint32_t kOpenLabel = KtStringHash("fl_open");
constexpr uint32_t kCloseLabel = KtStringHash("fl_close");
// These four end in one blank, as the screens name them.
constexpr uint32_t kOpenOut = KtStringHash("fl_open_out ");
constexpr uint32_t kLockIn = KtStringHash("fl_lock_in ");
constexpr uint32_t kOutBlank = KtStringHash("fl_out ");
constexpr uint32_t kLockOut = KtStringHash("fl_lock_out ");
constexpr uint32_t kLock = KtStringHash("fl_lock");
constexpr uint32_t kUnlock = KtStringHash("fl_unlock");
// The background's child that shows the spot set's picture.
constexpr const char* kPictureChild = "p_spot_bg";

const char16_t* Line(SpotSelectWorld& world, int32_t line) {
  const char16_t* text = world.GetAdventureLine(line);
  return text != nullptr ? text : u"";
}

}  // namespace

SpotSelectHud::SpotSelectHud(FlashSlots& flash, SpotSelectWorld& world, TrialHudLink& hud, const char16_t* question)
    : flash_(flash), world_(world), hud_(hud), question_(question) {
  for (auto& part : parts_) part = std::make_unique<TrialFlashPanel>(flash);
}

void SpotSelectHud::SetState(int32_t state) {
  if (done_ == 0) return;
  state_ = state;
  step_ = 1;
  done_ = 0;
}

bool SpotSelectHud::_AllReady() const {
  for (const auto& part : parts_) {
    if (!part->IsReady()) return false;
  }
  return true;
}

void SpotSelectHud::Update() {
  if (done_ == 0) {
    switch (state_) {
      case kOpen:
        _Open();
        break;
      case kShow:
        _Show();
        break;
      case kActive:
        _Active();
        break;
      case kClose:
        _Close();
        break;
      default:
        done_ = 1;
        break;
    }
  }
  _AnimateCursor();
  for (auto& part : parts_) part->Update();
}

void SpotSelectHud::_Open() {
  if (step_ == 1) {
    for (int32_t i = 0; i < kParts; ++i) {
      const PartFile& f = kPartFiles[i];
      parts_[i]->Load(f.name, f.priority, f.with_language ? world_.GetLanguageWord() : nullptr);
    }
    step_ = 2;
  } else if (step_ == 2 && _AllReady()) {
    parts_[kQuestion]->SetQuestion(question_ != nullptr ? question_ : u"", Line(world_, kGuideClosedLine));
    parts_[kTitle]->SetTitleArt(0, world_.GetChapterSaveNumber());
    const int32_t slot = parts_[kBackground]->GetSlot();
    if (slot >= 0 && background_ != nullptr) flash_.SetChildPackageTexture(slot, kPictureChild, background_, 0);
    done_ = 1;
  }
}

void SpotSelectHud::_Show() {
  if (step_ == 1) {
    for (int32_t i : {kBackground, kQuestion, kTitle}) parts_[i]->GotoLabel(kIn, 1);
    hud_.ShowTimer(static_cast<int32_t>(remaining_time));
    step_ = 3;
  } else if (step_ == 3) {
    for (int32_t i : {kBackground, kQuestion, kTitle}) {
      if (!parts_[i]->IsPlayEnd()) return;
    }
    done_ = 1;
  }
}

void SpotSelectHud::_Active() {
  // Never done by itself: the controller ends it with the close.
  hud_.SetTimerValue(static_cast<int32_t>(remaining_time));
  cursor_visible_ = 1;
}

void SpotSelectHud::_Close() {
  if (step_ == 1) {
    parts_[kBackground]->GotoLabel(kOut, 1);
    parts_[kTitle]->GotoLabel(kOut, 1);
    parts_[kQuestion]->GotoLabel(hint_shown_ != 0 ? kOpenOut : kOut, 1);
    cursor_visible_ = 0;
    hud_.HideTimer();
    step_ = 4;
  } else if (step_ == 4) {
    for (const auto& part : parts_) {
      if (!part->IsPlayEnd()) return;
    }
    for (auto& part : parts_) part->Release();
    done_ = 1;
  }
}

void SpotSelectHud::ToggleHint() {
  hint_shown_ = hint_shown_ != 0 ? 0 : 1;
  TrialFlashPanel& question = *parts_[kQuestion];
  question.SetGuide(hint_shown_, Line(world_, hint_shown_ != 0 ? kGuideOpenLine : kGuideClosedLine));
  question.GotoLabel(hint_shown_ != 0 ? kOpenLabel : kCloseLabel, 1);
}

void SpotSelectHud::_AnimateCursor() {
  TrialFlashPanel& cursor = *parts_[kCursor];
  if (!cursor.IsReady()) return;
  if (cursor.GetSlot() >= 0) flash_.SetPosition(cursor.GetSlot(), cursor_x, cursor_y);
  const bool visible = cursor_visible_ != 0, spot = on_spot != 0;
  const bool ended = cursor.IsPlayEnd();
  uint32_t label = 0;
  int32_t next = cursor_anim_;
  switch (cursor_anim_) {
    case kHidden:
      if (visible) {
        label = spot ? kLockIn : kIn;
        next = spot ? kLocked : kShown;
      }
      break;
    case kShown:
      if (ended && visible && spot) {
        label = kLock;
        next = kLocked;
      } else if (ended && !visible) {
        label = kOutBlank;
        next = kHiding;
      }
      break;
    case kLocked:
      if (ended && visible && !spot) {
        label = kUnlock;
        next = kShown;
      } else if (ended && !visible) {
        label = kLockOut;
        next = kHiding;
      }
      break;
    case kHiding:
      if (ended) next = kHidden;
      break;
    default:
      break;
  }
  if (label != 0) cursor.GotoLabel(label, 1);
  cursor_anim_ = next;
}
