#include "flash/flash_font_item_follow.h"

#include "flash/gx_flash_text_object.h"
#include "text/game_font_item.h"

namespace {

// Every follow takes position, the size from the font height, and width,
// hides the field's own text and draws the item with the field.
constexpr uint32_t kFollowCommon = GameFontItem::kFollowPosition | GameFontItem::kFollowWidth |
                                   GameFontItem::kFollowHideText | GameFontItem::kFollowDrawWithText |
                                   GameFontItem::kFollowFontHeight;
constexpr uint32_t kFollowWithColor = kFollowCommon | GameFontItem::kFollowColor;  // 0xF5
constexpr uint32_t kFollowWithAlpha = kFollowCommon | GameFontItem::kFollowAlpha;  // 0xF6
static_assert(kFollowWithColor == 0xF5 && kFollowWithAlpha == 0xF6 && kFollowCommon == 0xF4);

}  // namespace

void FlashFollowTextWithFlags(GameFontItem* item, GxFlashTextObject* object, float size_factor, const float* offset,
                              uint32_t flags) {
  if (item == nullptr || object == nullptr) return;
  const uint32_t link = item->FollowFlashText(object->MakeTextView(), size_factor, offset, flags);
  object->SetFollower(item, link);
}

#define Q7_FLASH_FOLLOW_WRAPPERS(NAME, FLAGS)                                                                   \
  void NAME(GameFontItem* item, GxFlashTextObject* object) {                                                    \
    FlashFollowTextWithFlags(item, object, 1.0f, nullptr, FLAGS);                                               \
  }                                                                                                             \
  void NAME(GameFontItem* item, GxFlashTextObject* object, float size_factor) {                                 \
    FlashFollowTextWithFlags(item, object, size_factor, nullptr, FLAGS);                                        \
  }                                                                                                             \
  void NAME(GameFontItem* item, GxFlashTextObject* object, float offset_x, float offset_y) {                    \
    const float offset[2] = {offset_x, offset_y};                                                               \
    FlashFollowTextWithFlags(item, object, 1.0f, offset, FLAGS);                                                \
  }                                                                                                             \
  void NAME(GameFontItem* item, GxFlashTextObject* object, float offset_x, float offset_y, float size_factor) { \
    const float offset[2] = {offset_x, offset_y};                                                               \
    FlashFollowTextWithFlags(item, object, size_factor, offset, FLAGS);                                         \
  }

Q7_FLASH_FOLLOW_WRAPPERS(FlashFollowTextColor, kFollowWithColor)
Q7_FLASH_FOLLOW_WRAPPERS(FlashFollowTextAlpha, kFollowWithAlpha)
Q7_FLASH_FOLLOW_WRAPPERS(FlashFollowText, kFollowCommon)
#undef Q7_FLASH_FOLLOW_WRAPPERS
