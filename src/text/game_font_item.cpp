#include "text/game_font_item.h"

namespace {

// Written as 0xRRGGBBAA for reading; stored with red in the lowest byte.
constexpr uint32_t C(uint32_t rrggbbaa) {
  return (rrggbbaa >> 24) | ((rrggbbaa >> 8) & 0xFF00u) | ((rrggbbaa << 8) & 0xFF0000u) | (rrggbbaa << 24);
}

struct Preset {
  float size;
  float pitch_x, pitch_y;
  int32_t shadow_type;
  uint32_t shadow_color;
  float shadow_x, shadow_y;
  uint32_t top;            // corners 0 and 1
  uint32_t bottom_right;   // corner 2
  uint32_t bottom_left;    // corner 3
  int32_t align;           // -1: unchanged
  float x, y;              // x < 0: position unchanged
};

constexpr Preset P(float size, float pitch_x, float pitch_y, uint32_t shadow, float sx, float sy, uint32_t top,
                   uint32_t bottom, uint32_t bottom_left = 0, int32_t align = -1, float x = -1.0f, float y = 0.0f) {
  return Preset{size, pitch_x, pitch_y, 2,           C(shadow), sx, sy, C(top), C(bottom),
                C(bottom_left != 0 ? bottom_left : bottom),     align, x, y};
}

constexpr Preset kPresets[] = {
    P(0.66f, 1.5f, 15.0f, 0x000000FF, 1.96f, 1.82f, 0xFFFFFFFF, 0xA0A0A0FF),  // 0
    P(0.66f, 1.5f, 15.0f, 0x501E00FF, 1.96f, 1.82f, 0xFAE60FFF, 0xFA960AFF),
    P(0.66f, 1.5f, 15.0f, 0x000000FF, 1.96f, 1.82f, 0x646464FF, 0x646464FF),
    P(0.66f, 1.5f, 5.32f, 0xFFFFFFFF, 1.96f, 1.82f, 0xFF0000FF, 0xFFC800FF, 0xFF0000FF),
    P(0.66f, 0.0f, 5.32f, 0xCC1300FF, 1.9f, 1.7f, 0xFF6702FF, 0xBAFCA8FF),
    P(0.66f, 0.0f, 10.0f, 0x0144A0FF, 0.5f, 0.5f, 0xFFFFFFFF, 0x1F57E5FF, 0, 0),  // 5
    P(0.66f, 0.0f, 5.32f, 0xCC1300FF, 1.9f, 1.7f, 0xFF6702FF, 0xBAFCA8FF),
    P(0.66f, 0.0f, 10.0f, 0x0144A0FF, 0.5f, 0.5f, 0xFFFFFFFF, 0x1F57E5FF, 0, 0),
    P(0.66f, 1.5f, 5.32f, 0x8700D5FF, 1.96f, 1.82f, 0xDB9DFFFF, 0xF9EEFFFF),
    P(0.56f, 1.0f, 10.0f, 0x000000FF, 1.0f, 1.0f, 0xFFFFFFFF, 0x82BEE6FF),
    P(0.6f, 1.0f, 10.0f, 0x000000FF, 1.0f, 1.0f, 0xFFFFFFFF, 0x00FFFFFF, 0x73FFFFFF),  // 10
    P(0.6f, 35.0f, 10.0f, 0x000000FF, 1.0f, 1.0f, 0xFFFFFFFF, 0xFFFFFFFF),
    P(0.6f, 35.0f, 10.0f, 0x000000FF, 1.0f, 1.0f, 0x646464FF, 0x646464FF),
    P(0.66f, 1.0f, 10.0f, 0x000000FF, 1.0f, 1.0f, 0xFAE60FFF, 0xFA960AFF),
    P(0.9f, 1.0f, 10.0f, 0x0014AAFF, 1.0f, 1.0f, 0xFFFFFFFF, 0x82B4FFFF, 0, 0),
    P(0.9f, 1.0f, 10.0f, 0x055A00FF, 1.0f, 1.0f, 0xFFFFFFFF, 0x64E61EFF, 0, 2),  // 15
    P(0.54f, 1.0f, 10.0f, 0x005A78FF, 1.0f, 1.0f, 0xFFFFFFFF, 0x82B4FFFF, 0, 0),
    P(0.54f, 1.0f, 10.0f, 0x007800FF, 1.0f, 1.0f, 0xFFFFFFFF, 0x64E61EFF, 0, 2),
    P(0.56f, 1.0f, 10.0f, 0x000000FF, 1.2f, 1.2f, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0, 340.0f, 610.0f),
    P(0.8f, 1.0f, 10.0f, 0x000000FF, 1.2f, 1.2f, 0xFFFFFFFF, 0xFFFFFFFF, 0, 2, 1150.0f, 640.0f),
};
constexpr int32_t kPresetCount = static_cast<int32_t>(sizeof(kPresets) / sizeof(kPresets[0]));

// Every preset number outside the table.
constexpr Preset kOtherPreset = {1.0f,       0.0f,        5.32f,          1,  C(0x83BEFFFF), 0.0f, 0.0f,
                                 C(0xFFFFFFFF), C(0xFFFFFFFF), C(0xF0FFFFFF), -1, -1.0f,        0.0f};

constexpr uint32_t Pack(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return r | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 | static_cast<uint32_t>(a) << 24;
}

}  // namespace

GameFontItem::GameFontItem(int32_t slot) : slot_(slot) { ApplyPreset(0); }

GameFontItem::~GameFontItem() = default;

void GameFontItem::ApplyPreset(int32_t preset) {
  const Preset& p = preset >= 0 && preset < kPresetCount ? kPresets[preset] : kOtherPreset;
  size_ = p.size;
  pitch_x_ = p.pitch_x;
  pitch_y_ = p.pitch_y;
  shadow_type_ = p.shadow_type;
  shadow_color_ = p.shadow_color;
  shadow_offset_x_ = p.shadow_x;
  shadow_offset_y_ = p.shadow_y;
  corner_colors_[0] = corner_colors_[1] = p.top;
  corner_colors_[2] = p.bottom_right;
  corner_colors_[3] = p.bottom_left;
  if (p.align >= 0) align_ = p.align;
  if (p.x >= 0.0f) x_ = p.x, y_ = p.y;
}

void GameFontItem::SetText(const char16_t* text) { text_ = text, kind_ = kText; }
void GameFontItem::SetNarrowText(const char* text) { text_ = text, kind_ = kNarrowText; }
void GameFontItem::SetPadText(const char16_t* text) { text_ = text, kind_ = kPadText; }

void GameFontItem::SetDigitText(const char16_t* text, int32_t number, int32_t min_digits) {
  text_ = text, kind_ = kDigitText;
  first_number_ = number, first_min_digits_ = min_digits;
}

void GameFontItem::SetTwoNumberText(const char16_t* text, int32_t first, int32_t second, int32_t first_min_digits,
                                    int32_t second_min_digits) {
  text_ = text, kind_ = kTwoNumberText;
  first_number_ = first, second_number_ = second;
  first_min_digits_ = first_min_digits, second_min_digits_ = second_min_digits;
}

void GameFontItem::SetKanjiNumberText(const char16_t* text, int32_t number) {
  text_ = text, kind_ = kKanjiNumberText;
  first_number_ = number;
}

void GameFontItem::SetNumber(int32_t number, int32_t min_digits) {
  text_ = nullptr, kind_ = kNumber;
  first_number_ = number, first_min_digits_ = min_digits;
}

void GameFontItem::SetColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  for (uint32_t& color : corner_colors_) color = Pack(r, g, b, a);
}

void GameFontItem::SetCornerColor(int32_t corner, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  corner_colors_[corner & 3] = Pack(r, g, b, a);
}

void GameFontItem::SetCornerColorPacked(int32_t corner, uint32_t rgba) { corner_colors_[corner & 3] = rgba; }

void GameFontItem::SetAlpha(uint8_t a) {
  for (int32_t corner = 0; corner < 4; ++corner) SetCornerAlpha(corner, a);
}

void GameFontItem::SetCornerAlpha(int32_t corner, uint8_t a) {
  uint32_t& color = corner_colors_[corner & 3];
  color = (color & 0x00FFFFFFu) | static_cast<uint32_t>(a) << 24;
}

void GameFontItem::SetShadowColor(uint8_t r, uint8_t g, uint8_t b) {
  shadow_color_ = (shadow_color_ & 0xFF000000u) | Pack(r, g, b, 0);
}

void GameFontItem::SetShadowColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { shadow_color_ = Pack(r, g, b, a); }

void GameFontItem::SetShadowAlpha(uint8_t a) {
  shadow_color_ = (shadow_color_ & 0x00FFFFFFu) | static_cast<uint32_t>(a) << 24;
}

void GameFontItem::SetClipRect(float left, float top, float right, float bottom) {
  clip_left_ = left, clip_top_ = top, clip_right_ = right, clip_bottom_ = bottom;
  clip_enable_ = 1;
}

void GameFontItem::GetClipRect(float* left, float* top, float* right, float* bottom) const {
  *left = clip_left_, *top = clip_top_, *right = clip_right_, *bottom = clip_bottom_;
}

uint32_t GameFontItem::FollowFlashText(const GameFlashTextView& object, float size_factor, const float* offset,
                                       uint32_t flags) {
  auto byte = [](float v) {
    const float scaled = v * 255.0f;
    return static_cast<uint8_t>(scaled <= 0.0f ? 0.0f : scaled >= 255.0f ? 255.0f : scaled);
  };
  if ((flags & kFollowColor) != 0) {
    SetColor(byte(object.color[0]), byte(object.color[1]), byte(object.color[2]), byte(object.color[3]));
    SetShadowAlpha(byte(object.color[3]));
  } else if ((flags & kFollowAlpha) != 0) {
    SetAlpha(byte(object.color[3]));
    SetShadowAlpha(byte(object.color[3]));
  }
  if ((flags & kFollowPosition) != 0) {
    const float dx = offset != nullptr ? offset[0] : 0.0f;
    const float dy = offset != nullptr ? offset[1] : 0.0f;
    SetPosition(object.x + dx, object.y + dy - 5.0f);
  }
  if ((flags & (kFollowScale | kFollowFontHeight)) != 0) {
    float size = size_factor;
    if ((flags & kFollowScale) != 0) size *= (object.scale_x + object.scale_y) * 0.5f;
    if ((flags & kFollowFontHeight) != 0) size *= object.font_height / 28.0f;
    size_ = size;
  }
  if ((flags & kFollowWidth) != 0) fit_width_ = object.width;
  return flags & (kFollowHideText | kFollowDrawWithText);
}
