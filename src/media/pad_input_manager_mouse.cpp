// Mouse mode, the cursor, the wheel streak and the wheel gates: the per-frame
// half of the input actions that lets the mouse act as a game controller.
#include "kernel/timer.h"
#include "media/pad.h"
#include "media/pad_input_manager.h"

namespace {

constexpr int32_t kActionMouseMode = 33;
constexpr uint32_t kEnterButtons = kGameMouseLeft | kGameMouseRight | kGameMouseMiddle;
// Notches of a streak must come within this many frames of each other.
constexpr float kStreakFrames = 5.0f;
constexpr int32_t kStreakLength = 3;
// A frame time outside (0, kMaxFrameSeconds] says nothing of the frame rate.
constexpr double kMaxFrameSeconds = 0.25;

// The glyph kind of pad 0's device: no device shows the keyboard's glyphs,
// the pad with the touch pad its own, any other pad the common ones.
int32_t GlyphKindOfPad(const KtPad& pad) {
  switch (pad.GetKind()) {
    case 0: return 3;
    case 3: return 2;
    default: return 1;
  }
}

// One gate: its countdown runs down, and a wheel step on an open frame closes
// it for the next frames.
void StepGate(int32_t* countdown, int32_t* gate, bool wheel, int32_t frames) {
  if (*countdown > 0) --*countdown;
  if (*countdown != 0) {
    *gate = 0;
    return;
  }
  *gate = 1;
  if (wheel) *countdown = frames;
}

}  // namespace

void PadInputManager::UpdateMouse() { UpdateMouse(time_source_->NowMicroseconds()); }

void PadInputManager::UpdateMouse(uint64_t now_us) {
  // The first call, two calls in one microsecond and a long stall all give 1:
  // dividing by them would freeze or fling the mouse.
  const double seconds = last_frame_time_ != 0 && now_us > last_frame_time_
                             ? static_cast<double>(now_us - last_frame_time_) / 1e6
                             : 0.0;
  frame_rate_ratio_ = seconds > 0.0 && seconds <= kMaxFrameSeconds ? static_cast<float>(1.0 / (60.0 * seconds)) : 1.0f;
  last_frame_time_ = now_us;

  if (options().GetPadKind() == 0) {
    if (const KtPad* pad = this->pad()) options().SetPadKind(GlyphKindOfPad(*pad));
  }
  if (mouse_->Exists() == 0) {
    _LeaveMouseMode();
    return;
  }
  mouse_->SetDrawCursor(0);
  if (mouse_mode_ != 0) {
    if (!IsInputAllowed() || IsKeyActionTrigger(kActionMouseMode) != 0) _LeaveMouseMode();
  } else {
    _ShowCursor(1);
    if (IsInputAllowed() && IsCursorInWindow() != 0 && (mouse_->GetPressed() & kEnterButtons) != 0) {
      mouse_mode_ = 1;
      mouse_delta_[0] = mouse_delta_[1] = 0.0f;
      mouse_stick_[0] = mouse_stick_[1] = 0.0f;
      drag_stick_[0] = drag_stick_[1] = 0.0f;
      _ShowCursor(0);
      CentreCursor();
    }
  }
  if (mouse_mode_ == 0) return;
  cursor_[0] = mouse_->GetX();
  cursor_[1] = mouse_->GetY();
  const float delta[2] = {mouse_->GetDeltaX(), mouse_->GetDeltaY()};
  for (int32_t i = 0; i < 2; ++i) {
    mouse_delta_[i] = delta[i] * frame_rate_ratio_;
    mouse_stick_[i] = delta[i] * mouseSpeed * mouseStickFactor * frame_rate_ratio_;
  }
  // A platform that holds the cursor (relative mode) keeps it in the window
  // without it: it is centred once, when it is first held.
  const bool held = mouse_->IsCursorHeld() != 0;
  _ShowCursor(0);
  if (!held) CentreCursor();
}

void PadInputManager::_LeaveMouseMode() {
  mouse_mode_ = 0;
  for (int32_t i = 0; i < 2; ++i) mouse_delta_[i] = mouse_stick_[i] = drag_stick_[i] = 0.0f;
  _ShowCursor(1);
}

void PadInputManager::_ShowCursor(int32_t show) {
  if (cursor_shown_ == show) return;
  mouse_->SetCursorVisible(show);
  cursor_shown_ = show;
}

int32_t PadInputManager::GetCursorScreenX() const {
  const int32_t width = mouse_->GetAreaWidth();
  return width > 0 ? int32_t(int64_t(cursor_[0]) * 1920 / width) : cursor_[0];
}

int32_t PadInputManager::GetCursorScreenY() const {
  const int32_t height = mouse_->GetAreaHeight();
  return height > 0 ? int32_t(int64_t(cursor_[1]) * 1080 / height) : cursor_[1];
}

int32_t PadInputManager::IsCursorInWindow() const {
  const GameInputRect rect = mouse_->GetClientRect();
  int32_t x = 0, y = 0;
  mouse_->GetCursorClientPosition(&x, &y);
  return rect.left <= x && x < rect.right && rect.top <= y && y < rect.bottom ? 1 : 0;
}

void PadInputManager::CentreCursor() {
  const GameInputRect rect = mouse_->GetClientRect();
  const int32_t target_x = (rect.right - rect.left) / 2 + rect.left;
  const int32_t target_y = (rect.bottom - rect.top) / 2 + rect.top;
  int32_t x = 0, y = 0;
  mouse_->GetCursorClientPosition(&x, &y);
  if (x != target_x || y != target_y) mouse_->SetCursorPosition(target_x, target_y);
}

void PadInputManager::UpdateWheel() {
  if (streak_count_ >= kStreakLength) {
    streak_direction_ = 0;
    streak_countdown_ = 0.0f;
    streak_count_ = 0;
  }
  const bool usable = IsMouseUsable();
  const int32_t wheel = usable ? mouse_->GetWheel() : 0;
  if (wheel != 0) {
    const int32_t direction = wheel > 0 ? 1 : 2;
    streak_count_ = direction == streak_direction_ ? streak_count_ + 1 : 1;
    streak_direction_ = direction;
    streak_countdown_ = kStreakFrames;
  } else if (streak_countdown_ > 0.0f) {
    streak_countdown_ -= 1.0f;
    if (streak_countdown_ <= 0.0f) {
      streak_direction_ = 0;
      streak_countdown_ = 0.0f;
      streak_count_ = 0;
    }
  }
  StepGate(&gate4_countdown_, &gate4_, wheel != 0, 4);
  StepGate(&gate15_countdown_, &gate15_, wheel != 0, 15);
}
