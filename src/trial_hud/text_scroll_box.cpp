#include "trial_hud/text_scroll_box.h"

#include <algorithm>

namespace {

constexpr float kStickStep = 5.0f;
constexpr float kWheelStep = 7.5f;
constexpr float kMargin = 5.0f;
constexpr int32_t kPriority = 101500;

uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f); }

}  // namespace

TextScrollBox::TextScrollBox(int32_t input_mode, TextScrollItem& items)
    : items_(&items), mode_(input_mode), item_(items.Take()) {}

void TextScrollBox::Release() {
  if (item_ >= 0) items_->Give(item_);
  item_ = -1;
}

void TextScrollBox::SetText(const char16_t* text, float left, float top, float right, float bottom) {
  text_ = text;
  left_ = left;
  top_ = top - kMargin;
  right_ = right;
  bottom_ = bottom + kMargin;
}

void TextScrollBox::SetColor(float r, float g, float b, float a) {
  rgba_[0] = Byte(r);
  rgba_[1] = Byte(g);
  rgba_[2] = Byte(b);
  rgba_[3] = Byte(a);
}

void TextScrollBox::Input(bool up_held, bool down_held) {
  if (mode_ != 0 && mode_ != 1) return;
  const float step = mode_ == 0 ? kStickStep : kWheelStep;
  if (up_held) {
    scroll_ = std::min(scroll_ + step, 0.0f);
    return;
  }
  if (!down_held) return;
  // A text that fits never moves; a longer one stops at its end.
  scroll_ = range_ <= 10.0f ? 0.0f : std::max(scroll_ - step, -range_);
}

void TextScrollBox::Draw() {
  if (text_ == nullptr || item_ < 0) return;
  TextScrollItem::Look look;
  look.text = text_;
  std::copy(rgba_, rgba_ + 4, look.rgba);
  look.scale[0] = scale_[0];
  look.scale[1] = scale_[1];
  look.priority = kPriority;
  look.x = left_;
  look.y = top_ + scroll_;
  look.clip[0] = 0.0f;
  look.clip[1] = top_ - kMargin;
  look.clip[2] = 1920.0f;
  look.clip[3] = bottom_ + kMargin;
  look.wrap = right_ - left_;
  items_->Draw(item_, look);
  range_ = items_->TextHeight(item_) - (bottom_ - top_);
}
