#include "text/game_font_sprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/window_post_batch.h"

namespace {

// A posted change: the sprite, what to do with it and up to four values.
struct Command {
  GameFontSprite* sprite;
  void (*apply)(GameFontSprite& sprite, const Command& command);
  int32_t i[2];
  alignas(16) float f[4];
};

void Run(void* payload) {
  const Command& command = *static_cast<const Command*>(payload);
  command.apply(*command.sprite, command);
}

void PostCommand(GameFontSprite* sprite, void (*apply)(GameFontSprite&, const Command&), int32_t i0, int32_t i1,
                 float f0 = 0, float f1 = 0, float f2 = 0, float f3 = 0) {
  Command command{sprite, apply, {i0, i1}, {f0, f1, f2, f3}};
  KtWindowPostBatch::Post(&Run, &command, sizeof(command));
}

void PostInt(GameFontSprite* sprite, void (*apply)(GameFontSprite&, const Command&), int32_t v) {
  PostCommand(sprite, apply, v, 0);
}

void PostFloats(GameFontSprite* sprite, void (*apply)(GameFontSprite&, const Command&), float a, float b = 0,
                float c = 0, float d = 0) {
  PostCommand(sprite, apply, 0, 0, a, b, c, d);
}

void PostVector(GameFontSprite* sprite, void (*apply)(GameFontSprite&, const Command&), const float* v) {
  if (v != nullptr) PostCommand(sprite, apply, 0, 0, v[0], v[1], v[2], v[3]);
}

// A posted copy of one style per character: the header, then the bytes.
struct StyleBytes {
  GameFontSprite* sprite;
  uint8_t* GameFontSprite::*field;
  int32_t count;
};

void RunStyleBytes(void* payload) {
  StyleBytes head;
  std::memcpy(&head, payload, sizeof(head));
  GameFontSprite& s = *head.sprite;
  uint8_t* styles = s.*head.field;
  if (styles == nullptr) return;
  // The text may have changed since: as much as both have.
  const int32_t n = std::min(head.count, s.text_length);
  std::memcpy(styles, static_cast<const uint8_t*>(payload) + sizeof(head), size_t(std::max(n, 0)));
}

// Without values every character gets `fill`.
void PostStyleBytes(GameFontSprite* sprite, uint8_t* GameFontSprite::*field, const uint8_t* values, int32_t count,
                    uint8_t fill) {
  if (count <= 0) return;
  std::vector<uint8_t> bytes(sizeof(StyleBytes) + size_t(count), fill);
  const StyleBytes head{sprite, field, count};
  std::memcpy(bytes.data(), &head, sizeof(head));
  if (values != nullptr) std::memcpy(bytes.data() + sizeof(head), values, size_t(count));
  KtWindowPostBatch::Post(&RunStyleBytes, bytes.data(), bytes.size());
}

// A posted copy of the characters' alphas, highlights and offsets: the
// header, then count alphas, count highlights and count offsets.
struct CharState {
  GameFontSprite* sprite;
  int32_t count;
};

void RunCharState(void* payload) {
  CharState head;
  std::memcpy(&head, payload, sizeof(head));
  GameFontSprite& s = *head.sprite;
  if (s.draw_alphas == nullptr || s.draw_highlights == nullptr || s.draw_offsets == nullptr) return;
  const uint8_t* bytes = static_cast<const uint8_t*>(payload) + sizeof(head);
  const size_t count = size_t(head.count);
  // The text may have changed since: as much as both have.
  const size_t n = size_t(std::max(std::min(head.count, s.text_length), 0));
  std::memcpy(s.draw_alphas, bytes, n);
  std::memcpy(s.draw_highlights, bytes + count, n);
  std::memcpy(s.draw_offsets, bytes + 2 * count, n * sizeof(FontCharOffset));
}

template <typename T>
T* NewArray(int32_t n) {
  return new T[size_t(n)];
}

}  // namespace

float GameFontSpriteWrapAngle(float degrees) {
  if (!std::isfinite(degrees)) return degrees;  // the loops would never end
  while (degrees < 0.0f) degrees += 360.0f;
  while (degrees >= 360.0f) degrees -= 360.0f;
  return degrees;
}

GameFontSprite::GameFontSprite(int32_t slot_number, const char* label) : slot(slot_number) {
  for (uint32_t& color : progress_colors) color = 0xFFFFFFFFu;
  for (uint32_t& color : bar_colors) color = 0xFFFFFFFFu;
  if (label == nullptr) {
    std::strcpy(name, "Name Unknown");
  } else {
    std::strncpy(name, label, kNameSize);
    name[kNameSize] = '\0';
  }
}

GameFontSprite::~GameFontSprite() { _FreeText(); }

void GameFontSprite::_FreeText() {
  delete[] text;
  delete[] color_styles;
  delete[] blend_styles;
  delete[] fonts;
  delete[] char_scales;
  delete[] char_alphas;
  delete[] highlights;
  delete[] offsets;
  delete[] draw_alphas;
  delete[] draw_highlights;
  delete[] draw_offsets;
  delete[] layouts;
  delete[] draws;
  text = nullptr;
  color_styles = blend_styles = fonts = char_alphas = highlights = nullptr;
  draw_alphas = draw_highlights = nullptr;
  char_scales = nullptr;
  offsets = draw_offsets = nullptr;
  layouts = nullptr;
  draws = nullptr;
}

void GameFontSprite::SetText(const char16_t* source, const uint8_t* styles, const uint8_t* font_array,
                             const float* scales, int32_t length_bytes) {
  _FreeText();
  {
    // What was handed over belongs to the old text.
    const std::lock_guard<std::mutex> hold(drawn_lock_);
    drawn_.glyphs.clear();
  }
  text_length = glyph_count = max_chars_per_line = line_count = 0;
  if (source == nullptr) return;
  Measure(source, nullptr, nullptr, length_bytes, true);
  vertical_at_layout = vertical;
  spacing_at_layout = line_spacing;
  if (glyph_count == 0 || text_length == 0) return;
  const int32_t n = text_length;
  text = NewArray<char16_t>(n);
  std::memcpy(text, source, size_t(n) * sizeof(char16_t));
  color_styles = NewArray<uint8_t>(n);
  blend_styles = NewArray<uint8_t>(n);
  fonts = NewArray<uint8_t>(n);
  char_scales = NewArray<float>(n);
  char_alphas = NewArray<uint8_t>(n);
  highlights = NewArray<uint8_t>(n);
  offsets = NewArray<FontCharOffset>(n);
  draw_alphas = NewArray<uint8_t>(n);
  draw_highlights = NewArray<uint8_t>(n);
  draw_offsets = NewArray<FontCharOffset>(n);
  for (int32_t i = 0; i < n; ++i) {
    color_styles[i] = styles != nullptr ? styles[i] : 0;
    blend_styles[i] = 255;
    fonts[i] = font_array != nullptr ? font_array[i] : 0;
    char_scales[i] = scales != nullptr ? scales[i] : 1.0f;
    char_alphas[i] = draw_alphas[i] = 255;
    highlights[i] = draw_highlights[i] = 0;
  }
  // The glyphs and their sizes depend on the fonts and scales now known.
  Measure(text, fonts, char_scales, n * 2, true);
  if (glyph_count <= 0) return;
  layouts = new FontCharLayout[size_t(glyph_count)]();
  draws = new FontCharDraw[size_t(glyph_count)]();
}

// ------------------------------------------------------- per-character attributes

void GameFontSprite::SetFont(uint8_t font) {
  if (fonts == nullptr) return;
  std::memset(fonts, font, size_t(text_length));
  _Relayout();
}

void GameFontSprite::SetFontArray(const uint8_t* values) {
  if (fonts == nullptr) return;
  for (int32_t i = 0; i < text_length; ++i) fonts[i] = values != nullptr ? values[i] : 0;
  _Relayout();
}

void GameFontSprite::SetColorStyle(uint8_t style) {
  PostInt(this, [](GameFontSprite& s, const Command& c) {
    if (s.color_styles != nullptr) std::memset(s.color_styles, c.i[0], size_t(s.text_length));
  }, style);
}

void GameFontSprite::SetColorStyleArray(const uint8_t* values) {
  // The text is the caller's (set on its thread): its length says how much to copy.
  if (color_styles == nullptr) return;
  PostStyleBytes(this, &GameFontSprite::color_styles, values, text_length, 0);
}

void GameFontSprite::ReplaceColorStyle(uint8_t from, uint8_t to) {
  PostCommand(this, [](GameFontSprite& s, const Command& c) {
    if (s.color_styles == nullptr) return;
    for (int32_t i = 0; i < s.text_length; ++i) {
      if (s.color_styles[i] == uint8_t(c.i[0])) s.color_styles[i] = uint8_t(c.i[1]);
    }
  }, from, to);
}

void GameFontSprite::PostCharColorStyle(int32_t character, uint8_t style) {
  PostCommand(this, [](GameFontSprite& s, const Command& c) {
    // The text may have changed since: an index past it changes nothing.
    if (s.color_styles != nullptr && c.i[0] >= 0 && c.i[0] < s.text_length) s.color_styles[c.i[0]] = uint8_t(c.i[1]);
  }, character, style);
}

void GameFontSprite::ReplaceColorStyleBefore(int32_t count, const uint8_t* from, const uint8_t* to) {
  // The four styles travel packed in the second value: from 0, to 0, from 1, to 1.
  const uint32_t packed = uint32_t(from[0]) | uint32_t(to[0]) << 8 | uint32_t(from[1]) << 16 | uint32_t(to[1]) << 24;
  PostCommand(this, [](GameFontSprite& s, const Command& c) {
    if (s.color_styles == nullptr) return;
    const uint32_t p = uint32_t(c.i[1]);
    const uint8_t from_0 = uint8_t(p), to_0 = uint8_t(p >> 8), from_1 = uint8_t(p >> 16), to_1 = uint8_t(p >> 24);
    const int32_t n = std::min(c.i[0], s.text_length);
    for (int32_t i = 0; i < n; ++i) {
      const uint8_t style = s.color_styles[i];
      if (from_0 != 255 && style == from_0) {
        s.color_styles[i] = to_0;
      } else if (from_1 != 255 && style == from_1) {
        s.color_styles[i] = to_1;
      }
    }
  }, count, int32_t(packed));
}

int32_t GameFontSprite::UsesColorStyle(uint8_t style) const {
  if (color_styles == nullptr) return 0;
  for (int32_t i = 0; i < text_length; ++i) {
    if (color_styles[i] == style) return 1;
  }
  return 0;
}

void GameFontSprite::SetBlendStyle(uint8_t style) {
  PostInt(this, [](GameFontSprite& s, const Command& c) {
    if (s.blend_styles != nullptr) std::memset(s.blend_styles, c.i[0], size_t(s.text_length));
  }, style);
}

void GameFontSprite::SetBlendStyleArray(const uint8_t* values) {
  if (blend_styles == nullptr) return;
  PostStyleBytes(this, &GameFontSprite::blend_styles, values, text_length, 0);
}

void GameFontSprite::SetCharScale(float value) {
  if (char_scales == nullptr) return;
  for (int32_t i = 0; i < text_length; ++i) char_scales[i] = value;
  _Relayout();
}

void GameFontSprite::PostCharScale(float value) {
  PostFloats(this, [](GameFontSprite& s, const Command& c) { s.SetCharScale(c.f[0]); }, value);
}

void GameFontSprite::SetCharScaleArray(const float* values) {
  if (char_scales == nullptr) return;
  for (int32_t i = 0; i < text_length; ++i) char_scales[i] = values != nullptr ? values[i] : 1.0f;
  _Relayout();
}

void GameFontSprite::SetCharAlpha(uint8_t value) {
  if (char_alphas == nullptr) return;
  std::memset(char_alphas, value, size_t(text_length));
  PostCharState();
}

void GameFontSprite::SetCharAlphaArray(const uint8_t* values) {
  if (char_alphas == nullptr) return;
  for (int32_t i = 0; i < text_length; ++i) char_alphas[i] = values != nullptr ? values[i] : 255;
  PostCharState();
}

void GameFontSprite::SetCharHighlight(uint8_t value) {
  if (highlights == nullptr) return;
  std::memset(highlights, value, size_t(text_length));
  PostCharState();
}

void GameFontSprite::SetCharHighlightArray(const uint8_t* values) {
  if (highlights == nullptr) return;
  for (int32_t i = 0; i < text_length; ++i) highlights[i] = values != nullptr ? values[i] : 0;
  PostCharState();
}

void GameFontSprite::ResetCharOffsets() {
  if (offsets == nullptr) return;
  for (int32_t i = 0; i < text_length; ++i) offsets[i] = FontCharOffset{};
  PostCharState();
}

void GameFontSprite::PostCharAlpha(int32_t character, uint8_t value) {
  if (char_alphas == nullptr || character < 0 || character >= text_length) return;
  char_alphas[character] = value;
  PostCharState();
}

void GameFontSprite::PostCharState() {
  if (char_alphas == nullptr || highlights == nullptr || offsets == nullptr || text_length <= 0) return;
  // The window thread lays the characters out from its copy while the caller
  // goes on writing its own: the whole state travels, so the last copy run
  // is the caller's state at that post.
  const size_t count = size_t(text_length);
  std::vector<uint8_t> bytes(sizeof(CharState) + count * (2 + sizeof(FontCharOffset)));
  const CharState head{this, text_length};
  std::memcpy(bytes.data(), &head, sizeof(head));
  uint8_t* at = bytes.data() + sizeof(head);
  std::memcpy(at, char_alphas, count);
  std::memcpy(at + count, highlights, count);
  std::memcpy(at + 2 * count, offsets, count * sizeof(FontCharOffset));
  KtWindowPostBatch::Post(&RunCharState, bytes.data(), bytes.size());
}

// ------------------------------------------------------------------ release

void GameFontSprite::BeginRelease() {
  if (release_requested != 0) return;
  release_requested = 1;
  frames_since_release = 0;
}

bool GameFontSprite::ReleasePass() {
  if (release_requested != 0 && frames_since_release >= 5) return true;
  ++frames_since_release;
  return false;
}

// ---------------------------------------------------------- posted setters

#define FS_INT(Name, field) \
  void GameFontSprite::Name(int32_t v) { \
    PostInt(this, [](GameFontSprite& s, const Command& c) { s.field = c.i[0]; }, v); \
  }
#define FS_FLOAT(Name, field) \
  void GameFontSprite::Name(float v) { \
    PostFloats(this, [](GameFontSprite& s, const Command& c) { s.field = c.f[0]; }, v); \
  }
#define FS_PAIR(Name, field) \
  void GameFontSprite::Name(float x, float y) { \
    PostFloats(this, [](GameFontSprite& s, const Command& c) { s.field[0] = c.f[0]; s.field[1] = c.f[1]; }, x, y); \
  }
#define FS_TRIPLE(Name, field) \
  void GameFontSprite::Name(float x, float y, float z) { \
    PostFloats(this, [](GameFontSprite& s, const Command& c) { std::memcpy(s.field, c.f, 12); }, x, y, z); \
  }
#define FS_VECTOR(Name, field) \
  void GameFontSprite::Name(const float* v) { \
    PostVector(this, [](GameFontSprite& s, const Command& c) { std::memcpy(s.field, c.f, 16); }, v); \
  }

FS_INT(SetVisible, visible)
FS_INT(SetHitTestEnable, hit_test_enable)
FS_INT(SetDraw3D, draw_3d)
FS_INT(SetDepthTest, depth_test)
FS_INT(SetViewSpace, view_space)
FS_INT(SetBillboard, billboard)
FS_FLOAT(SetAlpha, alpha)
FS_INT(SetPriority, priority)
FS_INT(SetCamera, camera)
FS_FLOAT(SetBlendRate, blend_rate)
FS_INT(SetEdgeEnable, edge_enable)
FS_INT(SetEdgeAdditive, edge_additive)
FS_FLOAT(SetEdgeAlpha, edge_alpha)
FS_FLOAT(SetEdgeScale, edge_scale)
FS_FLOAT(SetLineSpacing, line_spacing)
FS_INT(SetLineAlign, line_align)
FS_INT(SetAnchor, anchor)
FS_INT(SetVertical, vertical)
FS_PAIR(SetBlockOffset, block_offset)
FS_INT(SetClip, clip_enable)
FS_PAIR(SetClipPosition, clip_position)
FS_PAIR(SetClipSize, clip_size)
FS_PAIR(SetPosition, position)
FS_TRIPLE(SetPosition3, position)
FS_VECTOR(SetPosition4, position)
FS_PAIR(SetPivotPosition, pivot_position)
FS_TRIPLE(SetPivotPosition3, pivot_position)
FS_VECTOR(SetPivotPosition4, pivot_position)
FS_TRIPLE(SetPivotRotation3, pivot_rotation)
FS_VECTOR(SetPivotRotation4, pivot_rotation)
FS_TRIPLE(SetPivotScale3, pivot_scale)
FS_VECTOR(SetPivotScale4, pivot_scale)
FS_TRIPLE(SetScale3, scale)
FS_VECTOR(SetScale4, scale)
FS_VECTOR(SetColorAdd, color_add)
FS_INT(SetHighlightAll, highlight_all)
FS_INT(SetExtrude, extrude_enable)
FS_FLOAT(SetExtrudeDepth, extrude_depth)
FS_INT(SetExtrudeCount, extrude_count)
FS_INT(SetTrail, trail_enable)
FS_INT(SetTrailAdditive, trail_additive)
FS_INT(SetTrailCount, trail_count)
FS_FLOAT(SetTrailAlpha, trail_alpha)
FS_FLOAT(SetTrailStep, trail_step)
FS_FLOAT(SetTrailAngle, trail_angle)
FS_INT(SetPathMode, path_mode)
FS_FLOAT(SetPathOffset, path_offset)
FS_INT(SetBar, bar_enable)
FS_FLOAT(SetBarAlpha, bar_alpha)
FS_INT(SetProgressLine, progress_enable)
FS_FLOAT(SetProgress, progress)

#undef FS_INT
#undef FS_FLOAT
#undef FS_PAIR
#undef FS_TRIPLE
#undef FS_VECTOR

void GameFontSprite::SetRotation(float z) {
  PostFloats(this, [](GameFontSprite& s, const Command& c) { s.rotation[2] = GameFontSpriteWrapAngle(c.f[0]); }, z);
}

void GameFontSprite::SetRotation3(float x, float y, float z) {
  PostFloats(this, [](GameFontSprite& s, const Command& c) {
    for (int32_t k = 0; k < 3; ++k) s.rotation[k] = GameFontSpriteWrapAngle(c.f[k]);
  }, x, y, z);
}

void GameFontSprite::SetRotation4(const float* v) {
  PostVector(this, [](GameFontSprite& s, const Command& c) {
    for (int32_t k = 0; k < 3; ++k) s.rotation[k] = GameFontSpriteWrapAngle(c.f[k]);
    s.rotation[3] = c.f[3];
  }, v);
}

void GameFontSprite::SetScale(float v) {
  PostFloats(this, [](GameFontSprite& s, const Command& c) { s.scale[0] = s.scale[1] = c.f[0]; }, v);
}

void GameFontSprite::SetPivotScale(float v) {
  PostFloats(this, [](GameFontSprite& s, const Command& c) { s.pivot_scale[0] = s.pivot_scale[1] = c.f[0]; }, v);
}

void GameFontSprite::SetPivotRotationZ(float z) {
  PostFloats(this, [](GameFontSprite& s, const Command& c) { s.pivot_rotation[2] = c.f[0]; }, z);
}

void GameFontSprite::SetColorOverride(uint32_t color) {
  PostInt(this, [](GameFontSprite& s, const Command& c) {
    s.color_override = 1;
    s.override_color = uint32_t(c.i[0]);
  }, int32_t(color));
}

void GameFontSprite::ClearColorOverride() {
  PostInt(this, [](GameFontSprite& s, const Command&) { s.color_override = 0; }, 0);
}

void GameFontSprite::SetPathStart(int32_t rail, float x, float y) {
  PostCommand(this, [](GameFontSprite& s, const Command& c) {
    if (uint32_t(c.i[0]) > 1u) return;  // two rails
    s.rail_start[c.i[0]][0] = c.f[0];
    s.rail_start[c.i[0]][1] = c.f[1];
  }, rail, 0, x, y);
}

void GameFontSprite::SetPathEnd(int32_t rail, float x, float y) {
  PostCommand(this, [](GameFontSprite& s, const Command& c) {
    if (uint32_t(c.i[0]) > 1u) return;  // two rails
    s.rail_end[c.i[0]][0] = c.f[0];
    s.rail_end[c.i[0]][1] = c.f[1];
  }, rail, 0, x, y);
}

void GameFontSprite::SetPathExtrude(float scale_value, float fraction) {
  PostFloats(this, [](GameFontSprite& s, const Command& c) {
    s.path_extrude_scale = c.f[0];
    s.path_extrude_fraction = c.f[1];
  }, scale_value, fraction);
}

void GameFontSprite::SetBarColor(int32_t line, uint32_t color) {
  PostCommand(this, [](GameFontSprite& s, const Command& c) {
    if (c.i[0] >= 0 && c.i[0] < kMaxLines) s.bar_colors[c.i[0]] = uint32_t(c.i[1]);
  }, line, int32_t(color));
}

void GameFontSprite::SetProgressLineColor(int32_t segment, uint32_t color) {
  PostCommand(this, [](GameFontSprite& s, const Command& c) {
    if (c.i[0] >= 0 && c.i[0] <= kMaxLines) s.progress_colors[c.i[0]] = uint32_t(c.i[1]);
  }, segment, int32_t(color));
}
