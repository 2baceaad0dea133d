// The 2D draw of a flash text field: the engine text printer, into the
// flash pass, with the field's layout, ruby, shadow and marquee.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernel/byte_order.h"
#include "flash/game_flash_draw_params.h"
#include "flash/game_flash_draw_record.h"
#include "flash/game_flash_text_filter.h"
#include "flash/gx_flash_player.h"
#include "flash/gx_flash_prim_draw.h"
#include "flash/gx_flash_text_object.h"
#include "text/text_print.h"

namespace {

constexpr int32_t kDefaultScrollGap = 300;
constexpr int32_t kDepthTestCode = 7;  // always: flash text draws over what its pass drew before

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
  if (text == nullptr) return;
  const int32_t left = int32_t(input.corners[0][0]);
  const int32_t width = int32_t(input.corners[1][0] - float(left));
  const int32_t top = int32_t(input.corners[0][1]);
  const float height = input.corners[2][1] - float(top);
  int32_t pen_x = left;
  if (field_.align == 1) pen_x = left + width;
  if (field_.align == 2) pen_x = left + width / 2;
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
  KtTextSetPitch(0.0f, float(field_.line_spacing) * 0.4f);
  KtTextSetCharHeight(float(int32_t(float(field_.font_height) * 0.05f)));
  KtTextSetAlign(PrinterAlign(field_.align));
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

bool GxFlashTextObject::PrepareDraw(const GameFlashDrawParams* parent, GxFlashTextPrintInput* input,
                                    char16_t* text) {
  GameFlashDrawRecord record;
  record.flags = OwnParams().flags;
  const float left = float(field_.left), top = float(field_.top);
  const float right = left + float(field_.width), bottom = top + float(field_.height);
  const float corners[4][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
  std::memcpy(record.corners, corners, sizeof(corners));
  const uint32_t color = field_.color;  // 0xRRGGBBAA
  const uint32_t channels[4] = {color >> 24, (color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF};
  for (int32_t i = 0; i < 4; ++i) record.color_multiply[i] = float(channels[i]) / 255.0f;
  record.mask_threshold = uint8_t(player_ != nullptr ? player_->mask_threshold & 0xFF : 1);
  ComposeDrawRecord(&record, OwnParams(), parent);

  const float a = std::clamp(record.color_multiply[3], 0.0f, 1.0f);
  for (int32_t i = 0; i < 3; ++i) {
    composed_corners_[i][0] = record.corners[i][0];
    composed_corners_[i][1] = record.corners[i][1];
  }
  composed_alpha_ = a;
  composed_ = true;
  const uint32_t alpha = uint32_t(a * 255.0f);
  if (alpha == 0) return false;
  std::memcpy(input->corners, record.corners, sizeof(input->corners));
  // Colour transforms reach only the alpha of flash text: the field's red,
  // green and blue bytes with the composed alpha, red first in memory.
  uint8_t bytes[4];
  WriteBe32(bytes, color);
  bytes[3] = uint8_t(alpha);
  input->color = ReadLe32(bytes);
  input->flags = record.flags;
  input->parent_ruby = parent != nullptr ? parent->ruby : 0;
  input->parent_ruby_scale = parent != nullptr ? parent->ruby_scale : 0.5f;
  text[0] = 0;
  GetCurrentTextFilter()->Filter(text, kTextCapacity, field_.initial_text);
  return true;
}

void GxFlashTextObject::Draw(KtPassNode* node, const GameFlashDrawParams* parent, float sort_key) {
  GxFlashTextPrintInput input;
  char16_t text[kTextCapacity];
  if (!PrepareDraw(parent, &input, text)) return;
  GxFlashFlushQuads();  // the shapes before the text keep their place in the order
  if ((follow_flags_ & GameFontItem::kFollowHideText) != 0) {
    _ReleaseFontSprites();  // a following item shows the text instead
  } else if ((player_ != nullptr && player_->draw_3d != 0) || (input.flags & kGameFlashDraw3D) != 0) {
    _DrawFontSprites(input, text);
  } else {
    _ReleaseFontSprites();
    KtTextPushState();
    QueuePrint(input, text);
    KtTextFlushTo(node, sort_key, kDepthTestCode);
    KtTextPopState();
  }
  if (follower_ != nullptr && (follow_flags_ & GameFontItem::kFollowDrawWithText) != 0) follower_->DrawImmediate(node);
}

void GxFlashTextObject::SetFollower(GameFontItem* item, uint32_t flags) {
  follower_ = item;
  follow_flags_ = item != nullptr ? flags : 0;
}

GameFlashTextView GxFlashTextObject::MakeTextView() const {
  const uint32_t color = field_.color;  // 0xRRGGBBAA
  GameFlashTextView view{};
  view.color[0] = float(color >> 24) / 255.0f;
  view.color[1] = float((color >> 16) & 0xFF) / 255.0f;
  view.color[2] = float((color >> 8) & 0xFF) / 255.0f;
  view.color[3] = composed_ ? composed_alpha_ : float(color & 0xFF) / 255.0f;
  view.font_height = float(field_.font_height) * 0.05f;
  view.scale_x = view.scale_y = 1.0f;
  view.width = float(field_.width);
  if (!composed_) {
    view.x = float(field_.left);
    view.y = float(field_.top);
    return view;
  }
  view.x = composed_corners_[0][0];
  view.y = composed_corners_[0][1];
  const float width = std::hypot(composed_corners_[1][0] - view.x, composed_corners_[1][1] - view.y);
  const float height = std::hypot(composed_corners_[2][0] - view.x, composed_corners_[2][1] - view.y);
  if (field_.width > 0) view.scale_x = width / float(field_.width);
  if (field_.height > 0) view.scale_y = height / float(field_.height);
  view.width = width;
  return view;
}
