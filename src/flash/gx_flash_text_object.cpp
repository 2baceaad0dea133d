#include "flash/gx_flash_text_object.h"

#include <cmath>
#include <cstring>

#include "kernel/byte_order.h"
#include "flash/game_flash_data.h"
#include "flash/game_flash_database.h"
#include "flash/game_flash_draw_params.h"
#include "flash/game_flash_resource.h"
#include "flash/gx_flash_player.h"
#include "flash/gx_flash_text_repository.h"

namespace {

constexpr int32_t kDefaultScrollSpeed = 4;
constexpr int32_t kDefaultScrollWait = 150;
constexpr int32_t kDefaultScrollGap = 300;
constexpr int32_t kMaxDirectiveValue = 127;

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

// Signed decimal; reading stops at the first other character (empty: 0).
int32_t ReadNumber(const char* value) {
  const char* p = value;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  int64_t n = 0;
  for (; *p >= '0' && *p <= '9'; ++p)
    if (n <= 0x7FFFFFFF) n = n * 10 + (*p - '0');
  if (n > 0x7FFFFFFF) n = 0x7FFFFFFF;
  return int32_t(negative ? -n : n);
}

int32_t HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;  // not a digit: counts as 0
}

// RGB, RGBA (each digit doubled), RRGGBB or RRGGBBAA; a missing alpha is FF;
// any other length gives white. Packed bytes red, green, blue, alpha.
uint32_t ReadShadowColor(const char* value) {
  const size_t length = std::strlen(value);
  uint8_t bytes[4] = {0, 0, 0, 0xFF};
  if (length == 3 || length == 4) {
    for (size_t i = 0; i < length; ++i) bytes[i] = uint8_t(HexDigit(value[i]) * 0x11);
  } else if (length == 6 || length == 8) {
    for (size_t i = 0; i < length / 2; ++i)
      bytes[i] = uint8_t(HexDigit(value[2 * i]) * 16 + HexDigit(value[2 * i + 1]));
  } else {
    return 0xFFFFFFFFu;
  }
  return ReadLe32(bytes);
}

int32_t ReadShadowType(const char* value, int32_t current) {
  struct Word {
    const char* word;
    int32_t type;
  } static constexpr kWords[] = {{"F", 2}, {"FRAME", 2}, {"FL", 3}, {"FRAMELITE", 3},
                                 {"O", 1}, {"ONE", 1},   {"N", 0},  {"NONE", 0}};
  for (const Word& w : kWords)
    if (std::strcmp(value, w.word) == 0) return w.type;
  return current;
}

// Calls `pair`(letter, value) for each letter-value pair after the first
// occurrence of `marker`, up to the next '_' or the end of the name. False
// when the marker is absent.
template <typename Pair>
bool ForEachPair(const char* name, const char* marker, Pair&& pair) {
  const char* found = std::strstr(name, marker);
  if (found == nullptr) return false;
  const char* p = found + std::strlen(marker);
  while (*p != '\0' && *p != '_') {
    const char letter = *p++;
    char value[kMaxDirectiveValue + 1];
    int32_t length = 0;
    while (*p != '\0' && *p != '_' && !IsLower(*p)) {
      if (length < kMaxDirectiveValue) value[length++] = *p;
      ++p;
    }
    value[length] = '\0';
    pair(letter, value);
  }
  return true;
}

}  // namespace

GxFlashTextObject::GxFlashTextObject(GxFlashPlayer* player, GxFlashTextRepository* repository)
    : player_(player), repository_(repository) {}

GxFlashTextObject::~GxFlashTextObject() = default;

GxFlashTextField GxFlashTextField::FromData(const GameFlashTextData& data) {
  GxFlashTextField field;
  field.color = data.GetColor();
  field.left = data.GetLeft();
  field.top = data.GetTop();
  field.width = data.GetWidth();
  field.height = data.GetHeight();
  field.align = data.GetAlignment();
  field.font_height = data.GetFontHeightTwips();
  field.line_spacing = data.GetLineSpacingRaw();
  field.initial_text = data.GetInitialText();
  return field;
}

void GxFlashTextObject::Setup(GameFlashTimeline* parent, const char* instance_name, uint16_t character_id,
                              const GameFlashMatrix* matrix, const GameFlashColorTransform* color_transform,
                              bool is_mask) {
  parent_ = parent;
  in_use_ = 1;
  if (matrix != nullptr) SetOwnMatrix(*matrix);
  if (color_transform != nullptr) SetOwnColorTransform(*color_transform);
  if (is_mask) OwnParams().flags |= kGameFlashDrawIsMask;
  instance_name_ = instance_name;
  character_id_ = character_id;
  directives_ = 0;
  field_ = GxFlashTextField{};
  const GameFlashResource* data = player_ != nullptr ? player_->GetData() : nullptr;
  const GameFlashTextDatabase* texts = data != nullptr ? data->GetTextDatabase() : nullptr;
  if (texts != nullptr && character_id < texts->GetCount()) {
    if (const GameFlashTextData* text = texts->GetText(character_id)) field_ = GxFlashTextField::FromData(*text);
  }
  ReadDirectives(instance_name);
}

void GxFlashTextObject::ReadDirectives(const char* name) {
  if (name == nullptr) return;
  if (ForEachPair(name, "_scroll_", [this](char letter, const char* value) {
        switch (letter) {
          case 'c': forced_scroll_ = 1; break;
          case 'i': scroll_wait_ = ReadNumber(value); break;
          case 's': scroll_speed_ = ReadNumber(value); break;
          case 'w': scroll_gap_ = ReadNumber(value); break;
          case 'x':
            scroll_start_ = ReadNumber(value);
            scroll_position_ = float(scroll_start_);
            break;
          default: break;
        }
      })) {
    directives_ |= kDirectiveScroll;
    wait_counter_ = scroll_wait_ < 0 ? kDefaultScrollWait : scroll_wait_;
  }
  if (ForEachPair(name, "_rubi_", [this](char letter, const char* value) {
        if (letter == 's') ruby_scale_ = float(ReadNumber(value)) / 100.0f;
      })) {
    directives_ |= kDirectiveRuby;
  }
  if (ForEachPair(name, "_shadow_", [this](char letter, const char* value) {
        switch (letter) {
          case 't': shadow_type_ = ReadShadowType(value, shadow_type_); break;
          case 'x': shadow_offset_x_ = float(ReadNumber(value)) / 100.0f; break;
          case 'y': shadow_offset_y_ = float(ReadNumber(value)) / 100.0f; break;
          case 'c': shadow_color_ = ReadShadowColor(value); break;
          default: break;
        }
      })) {
    directives_ |= kDirectiveShadow;
  }
}

void GxFlashTextObject::Reset() {
  GameFlashLayerObject::Reset();
  directives_ = 0;
  instance_name_ = nullptr;
  character_id_ = 0;
  SetFollower(nullptr, 0);
  composed_ = false;
  if (repository_ != nullptr) repository_->Release(this);
}

void GxFlashTextObject::Update() {
  if ((directives_ & kDirectiveScroll) == 0) return;
  if (wait_counter_ > 0) {
    --wait_counter_;
    return;
  }
  scroll_position_ -= float(scroll_speed_ < 0 ? kDefaultScrollSpeed : scroll_speed_);
  if (text_width_ > 0.0f) {
    // Two copies one period apart fill the field; keep the position in (-p, 0].
    const float period = float(scroll_gap_ < 0 ? kDefaultScrollGap : scroll_gap_) + text_width_;
    scroll_position_ -= std::floor(scroll_position_ / (2.0f * period) + 0.5f) * 2.0f * period;
    if (scroll_position_ > 0.0f) scroll_position_ -= period;
  }
}

void GxFlashTextObject::GetSize(float* size_xy, bool) {
  if (size_xy == nullptr) return;
  const GameFlashDrawParams& own = OwnParams();
  float width = std::fmax(size_xy[0], float(field_.width)) * own.transform[0][0];
  float height = std::fmax(size_xy[1], float(field_.height)) * own.transform[1][1];
  if ((own.flags & kGameFlashDrawScaleOverride) != 0) {
    width *= own.scale[0];
    height *= own.scale[1];
  }
  size_xy[0] = width;
  size_xy[1] = height;
}

void GxFlashTextObject::RestartText() {
  scroll_position_ = float(scroll_start_);
  wait_counter_ = scroll_wait_ < 0 ? kDefaultScrollWait : scroll_wait_;
}
