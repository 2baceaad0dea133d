#pragma once
// A font item that shows the text of a flash text field: the item takes the
// field's colour (or only its alpha, or neither), its position (plus an
// offset), its font height (times a size factor) and its width,
// the field stops printing its own text and draws the item in its place
// whenever it draws. Logic thread; call again whenever the field may have
// moved. The item must outlive the link (SetFollower(nullptr, 0) undoes it).
#include <cstdint>

class GameFontItem;
class GxFlashTextObject;

// Colour, position, size from the font height, and width; the field hides its text
// and draws the item.
void FlashFollowTextColor(GameFontItem* item, GxFlashTextObject* object);
void FlashFollowTextColor(GameFontItem* item, GxFlashTextObject* object, float size_factor);
void FlashFollowTextColor(GameFontItem* item, GxFlashTextObject* object, float offset_x, float offset_y);
void FlashFollowTextColor(GameFontItem* item, GxFlashTextObject* object, float offset_x, float offset_y,
                          float size_factor);
// The same, taking only the field's alpha (the item keeps its own colour).
void FlashFollowTextAlpha(GameFontItem* item, GxFlashTextObject* object);
void FlashFollowTextAlpha(GameFontItem* item, GxFlashTextObject* object, float size_factor);
void FlashFollowTextAlpha(GameFontItem* item, GxFlashTextObject* object, float offset_x, float offset_y);
void FlashFollowTextAlpha(GameFontItem* item, GxFlashTextObject* object, float offset_x, float offset_y,
                          float size_factor);
// The same, leaving the item's colour and alpha alone.
void FlashFollowText(GameFontItem* item, GxFlashTextObject* object);
void FlashFollowText(GameFontItem* item, GxFlashTextObject* object, float size_factor);
void FlashFollowText(GameFontItem* item, GxFlashTextObject* object, float offset_x, float offset_y);
void FlashFollowText(GameFontItem* item, GxFlashTextObject* object, float offset_x, float offset_y, float size_factor);

// What the wrappers share: FollowFlashText with the field's view, then the
// field's link to the item with the flags it hands back.
void FlashFollowTextWithFlags(GameFontItem* item, GxFlashTextObject* object, float size_factor, const float* offset,
                              uint32_t flags);
