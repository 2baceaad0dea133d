// GameFontItem's drawing and measuring, through the engine text printer on
// the calling thread's text state.
#include "text/game_font_item.h"
#include "text/game_font_manager.h"
#include "text/text_print.h"
#include "text/text_wrap.h"

void GameFontItem::Draw() {
  if (!HasContent()) return;
  if (ruby_space_ == 1) {
    KtTextSetRubySpace(1);
    KtTextSetRubyScale(0.5f);
  }
  KtTextSetSize(size_);
  KtTextSetPitch(pitch_x_, pitch_y_);
  KtTextSetAlign(align_);
  KtTextSetShadowType(shadow_type_);
  KtTextSetShadowOffset(shadow_offset_x_, shadow_offset_y_);
  if (clip_enable_ != 0) KtTextSetClipRect(clip_left_, clip_top_, clip_right_, clip_bottom_);
  uint32_t shadow = shadow_color_;
  for (int32_t corner = 0; corner < 4; ++corner) {
    uint32_t color = corner_colors_[corner];
    // A corner fading out below the threshold vanishes at once, and the whole
    // shadow with it, so a fading line leaves no dark ghost behind.
    if ((color >> 24) < alpha_threshold_) {
      color &= 0x00FFFFFFu;
      shadow &= 0x00FFFFFFu;
    }
    KtTextSetCornerColor(color, corner);
  }
  KtTextSetShadowColor(shadow);

  // Printed and measured with the item's own font; an item that is not
  // visible prints nothing and keeps its last measurement.
  if ((visible_flags_ & 1) != 0) {
    KtTextPushState();
    KtTextSetFont(font_);
    // The spacing widens the gap between lines by a share of the line height
    // of the item's own font and size.
    if (line_spacing_ != 1.0f) KtTextSetPitch(pitch_x_, pitch_y_ + KtTextGetLineHeight() * (line_spacing_ - 1.0f));
    if (const void* printed = PrintByKind()) {
      const int32_t narrow = kind_ == kNarrowText ? 1 : 0;
      KtTextMeasureSize(printed, narrow, &measured_width_, &measured_height_);
    }
    KtTextPopState();
  }
  if (ruby_space_ == 1) KtTextSetRubySpace(0);
}

const void* GameFontItem::PrintByKind() {
  const float* fit = fit_width_ != 0.0f ? &fit_width_ : nullptr;
  const auto* text = static_cast<const char16_t*>(text_);
  GameFontManager* fonts = GameFontManager::GetInstance();
  switch (kind_) {
    case kText:
      // Wrapped on the state the text prints with, so the lines fit as printed.
      if (wrap_width_ > 0.0f && text != nullptr) {
        KtTextWrap(text, wrap_width_, &wrapped_);
        text = wrapped_.c_str();
      }
      if (fit != nullptr) {
        KtTextPrintFit(x_, y_, text, fit_width_, 1);
      } else {
        KtTextPrint(x_, y_, text);
      }
      return text;
    case kNarrowText: {
      const auto* narrow = static_cast<const char*>(text_);
      if (fit != nullptr) {
        KtTextPrintNarrowFit(x_, y_, narrow, fit_width_, 1);
      } else {
        KtTextPrintNarrow(x_, y_, narrow);
      }
      return narrow;
    }
    default:
      break;
  }
  if (fonts == nullptr) return nullptr;
  switch (kind_) {
    case kDigitText:
      return fonts->PrintDigitText(x_, y_, text, first_number_, first_min_digits_, fit);
    case kTwoNumberText:
      return fonts->PrintTwoNumberText(x_, y_, text, first_number_, second_number_, fit, first_min_digits_,
                                       second_min_digits_);
    case kKanjiNumberText:
      return fonts->PrintKanjiNumberText(x_, y_, text, first_number_);
    case kPadText:
      return fonts->PrintPadText(x_, y_, text, fit);
    case kNumber:
      return fonts->PrintNumber(x_, y_, first_number_, fit, first_min_digits_);
    default:
      return nullptr;
  }
}

void GameFontItem::BeginBatch() {
  KtTextPushState();
  KtTextSetUserQueue(1);
}

void GameFontItem::EndBatch() { KtTextPopState(); }

int32_t GameFontItem::GetLineCount() const {
  return text_ != nullptr ? KtTextCountLines(text_, kind_ == kNarrowText ? 1 : 0) : 0;
}

void GameFontItem::Measure() {
  if (text_ == nullptr) return;
  const int32_t narrow = kind_ == kNarrowText ? 1 : 0;
  KtTextPushState();
  KtTextSetSize(size_);
  KtTextSetPitch(pitch_x_, pitch_y_);
  KtTextSetFont(font_);
  KtTextMeasureSize(text_, narrow, &measured_width_, &measured_height_);
  KtTextPopState();
}

void GameFontItem::FitAspect() {
  float scale = 1.0f;
  if (fit_width_ != 0.0f && text_ != nullptr) {
    KtTextPushState();
    KtTextSetSize(size_);
    KtTextSetPitch(pitch_x_, pitch_y_);
    KtTextSetFont(font_);
    KtTextSetAspect(1.0f, 1.0f);
    scale = KtTextFitScale(text_, fit_width_, 1, kind_ == kNarrowText ? 1 : 0);
    KtTextPopState();
  }
  KtTextSetAspect(scale, 1.0f);
}
