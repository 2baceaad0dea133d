// The 2D draw of a flash text field: the engine text printer, into the
// flash pass, with the field's layout, ruby, shadow and marquee.
#include "flash/gx_flash_text_object.h"
#include "text/text_print.h"

namespace {

constexpr int32_t kDefaultScrollGap = 300;

// The field's alignment byte (0 left, 1 right, 2 centre) as the printer's
// alignment code (0 left, 1 centre, 2 right).
int32_t PrinterAlign(uint8_t align) {
  switch (align) {
    case 1: return 2;
    case 2: return 1;
    default: return 0;
  }
}

}  // namespace

void GxFlashTextObject::QueuePrint(const GxFlashTextPrintInput& input, const char16_t* text) {
  if (field_ == nullptr || text == nullptr) return;
  const int32_t left = int32_t(input.corners[0][0]);
  const int32_t width = int32_t(input.corners[1][0] - float(left));
  const int32_t top = int32_t(input.corners[0][1]);
  const float height = input.corners[2][1] - float(top);
  int32_t pen_x = left;
  if (field_->align == 1) pen_x = left + width;
  if (field_->align == 2) pen_x = left + width / 2;
  const uint32_t alpha = input.color >> 24;

  KtTextSetUserQueue(1);
  KtTextSetFont(font_);
  if ((directives_ & kDirectiveRuby) != 0) {
    KtTextSetRubySpace(1);
    KtTextSetRubyScale(ruby_scale_);
  } else if ((directives_ & kDirectiveShadow) != 0) {
    uint32_t shadow = shadow_color_;
    // A fading text takes its shadow along: the shadow's alpha meets the text's halfway.
    if (alpha < 255) shadow = (shadow & 0x00FFFFFFu) | ((((shadow >> 24) + alpha) / 2) << 24);
    KtTextSetShadowType(shadow_type_);
    KtTextSetShadowOffset(shadow_offset_x_, shadow_offset_y_);
    KtTextSetShadowColor(shadow);
  }
  KtTextSetPitch(0.0f, float(field_->line_spacing) * 0.4f);
  KtTextSetCharHeight(float(int32_t(float(field_->font_height) * 0.05f)));
  KtTextSetAlign(PrinterAlign(field_->align));
  KtTextSetColor(input.color);
  if (input.parent_ruby != 0) {
    KtTextSetRubySpace(1);
    KtTextSetRubyScale(input.parent_ruby_scale);
  }

  if ((directives_ & kDirectiveScroll) == 0) {
    KtTextPrintFit(float(pen_x + scroll_start_), float(top), text, float(width), 1, 0);
    return;
  }
  const float text_width = KtTextMeasureWidth(text, 0);
  text_width_ = text_width;
  if (float(width) >= float(scroll_start_) + text_width && (forced_scroll_ == 0 || fit_only_ != 0)) {
    KtTextPrintFit(float(pen_x + scroll_start_), float(top), text, float(width), 1, 0);
    return;
  }
  const float gap = float(scroll_gap_ < 0 ? kDefaultScrollGap : scroll_gap_);
  KtTextSetAlign(0);
  KtTextSetClipRect(float(left), float(top), float(left + width), float(top) + height);
  if (scroll_position_ + text_width >= 0.0f) KtTextPrint(float(left) + scroll_position_, float(top), text);
  const float second = float(left) + scroll_position_ + text_width + gap;
  if (float(left + width) > second) KtTextPrint(second, float(top), text);
}

void GxFlashTextObject::Draw(KtPassNode*, const GameFlashDrawParams*, float) {}
