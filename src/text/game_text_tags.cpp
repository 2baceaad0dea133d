#include "text/game_text_tags.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "graphics/builtin_vertex_declarations.h"
#include "graphics/env.h"
#include "graphics/screen_units.h"
#include "kernel/dynamic_packet.h"
#include "resource/builtin_shader.h"
#include "resource/shader_parameter_manager.h"
#include "text/game_font_manager.h"
#include "text/game_pad_icon.h"
#include "text/text_color_style.h"
#include "text/text_entry.h"
#include "text/text_state.h"

namespace {

struct ColorTagName {
  const char* name;
  int32_t styles[kGameColorTagColumnCount];
};

constexpr ColorTagName kColorTagNames[kGameColorTagNameCount] = {
    {"cltNORMAL", {4, 10, 24}}, {"cltSTRONG", {5, 11, 25}}, {"cltMIND", {6, 12, 26}}, {"cltSYSTEM", {7, 13, 27}},
    {"cltWEAK", {7, 28, 28}},   {"cltAGREE", {7, 29, 29}},  {"cltGAYA", {7, 30, 30}}, {"cltBIG", {7, 31, 31}},
    {"cltHATTEN", {7, 33, 33}}, {"cltKTDM", {14, 14, 14}},
};

const KtTextTag kTags[] = {
    {u"PAD", 3, &GameFontManager::PadTagHandler, 1},
    {u"CLT", 3, &GameFontManager::ColorTagHandler, 0},
    {nullptr, 0, nullptr, 0},
};

std::atomic<int32_t> g_color_tag_column{0};

// Clamped, linearly filtered: icons are scaled and must not pick up their neighbours' edges.
constexpr KtSamplerDesc kPadIconSampler = {0.0f, 0, 15, {2, 2, 2}, {1, 1, 1}, 1, 0, 0, 1};

constexpr uint32_t Rgb(uint32_t color) { return color & 0x00FFFFFFu; }
constexpr uint32_t Alpha(uint32_t color) { return color >> 24; }

}  // namespace

void GameSetColorTagColumn(int32_t column) { g_color_tag_column.store(column, std::memory_order_relaxed); }

int32_t GameGetColorTagColumn() {
  const int32_t column = g_color_tag_column.load(std::memory_order_relaxed);
  return column >= 0 && column < kGameColorTagColumnCount ? column : 0;
}

const char* GameGetColorTagName(int32_t index) {
  return index >= 0 && index < kGameColorTagNameCount ? kColorTagNames[index].name : nullptr;
}

int32_t GameGetColorTagStyle(int32_t index, int32_t column) {
  if (index < 0 || index >= kGameColorTagNameCount) return 0;
  if (column < 0 || column >= kGameColorTagColumnCount) column = 0;
  return kColorTagNames[index].styles[column];
}

int32_t GameParseColorTagArgument(const char16_t** position, int32_t column) {
  const char16_t* p = *position;
  if (*p >= u'0' && *p <= u'9') {
    int32_t style = *p++ - u'0';
    if (*p >= u'0' && *p <= u'9') style = style * 10 + (*p++ - u'0');
    *position = p;
    return style;
  }
  // The name is kept in a 15-unit buffer; a longer argument is skipped to its
  // end and matches nothing, so it can neither overrun the buffer nor leave
  // the tag half read.
  char name[kGameColorTagNameCapacity + 1];
  int32_t length = 0;
  bool usable = true;
  for (; *p != 0 && *p != u'>'; ++p) {
    if (length == kGameColorTagNameCapacity || *p > 0x7F) {
      usable = false;
      continue;
    }
    name[length++] = static_cast<char>(*p);
  }
  name[length] = 0;
  *position = p;
  if (!usable) return 0;
  for (int32_t i = 0; i < kGameColorTagNameCount; ++i)
    if (std::strcmp(name, kColorTagNames[i].name) == 0) return GameGetColorTagStyle(i, column);
  return 0;
}

void GameApplyColorStyle(KtTextEntry* entry, const TextColorStyle& style) {
  for (int32_t corner = 0; corner < 4; ++corner) {
    const uint32_t text = corner < 2 ? style.text_top : style.text_bottom;
    entry->corner_colors[corner] = (entry->corner_colors[corner] & 0xFF000000u) | Rgb(text);
  }
  entry->shadow_type = style.outline;
  entry->shadow_offset_x = style.outline_width;
  entry->shadow_offset_y = style.outline_width;
  uint32_t shadow = (entry->shadow_color & 0xFF000000u) | Rgb(style.outline_top);
  const uint32_t alpha = Alpha(entry->corner_colors[0]);
  if (alpha < 255) shadow = (shadow & 0x00FFFFFFu) | (alpha << 24);
  entry->shadow_color = shadow;
}

const KtTextTag* GameGetTextTags() { return kTags; }

const char16_t* GameFontManager::GetPadTagName() { return u"PAD"; }

void GameFontManager::ColorTagHandler(const KtTextTag* /*tag*/, void* /*user_data*/, KtTextEntry* entry,
                                      float* /*pen_x*/, float* /*pen_y*/, const char16_t** position, int32_t draw) {
  const int32_t style = GameParseColorTagArgument(position, GameGetColorTagColumn());
  if (draw != 0) GameApplyColorStyle(entry, GetColorStyle(static_cast<uint32_t>(style)));
}

void GameFontManager::PadTagHandler(const KtTextTag* /*tag*/, void* /*user_data*/, KtTextEntry* entry, float* pen_x,
                                    float* pen_y, const char16_t** position, int32_t draw) {
  const float scale_x = std::min(kGamePadIconScaleLimit, kGamePadIconScaleLimit * entry->size * entry->aspect_x);
  const float scale_y = std::min(kGamePadIconScaleLimit, kGamePadIconScaleLimit * entry->size * entry->aspect_y);
  const float raise = kGamePadIconRaise * kGamePadIconScaleLimit * entry->size * entry->aspect_y;
  for (;;) {
    const int32_t id = GameFindPadIcon(position);
    if (id < 0) return;  // the printer expects ">" here
    const GamePadIcon* icon = GameGetPadIcon(id);
    const float width = scale_x * icon->width;
    const float height = scale_y * icon->height;
    if (draw != 0) {
      uint32_t alpha_sum = 0;
      for (const uint32_t color : entry->corner_colors) alpha_sum += Alpha(color);
      const float color[4] = {1.0f, 1.0f, 1.0f, static_cast<float>(alpha_sum >> 2) / 255.0f};
      float clip[4] = {entry->clip_left, entry->clip_top, entry->clip_right, entry->clip_bottom};
      if (clip[0] == 0.0f && clip[1] == 0.0f && clip[2] == 0.0f && clip[3] == 0.0f) {
        clip[2] = 1920.0f;
        clip[3] = 1080.0f;
      }
      if (KtEnv* env = KtEnv::GetCurrent(); env != nullptr && env->current_state() != nullptr) {
        env->PushState();
        env->SetBlendEnable(0, 1);
        env->SetBlendFactor(4, 5, 4, 5);  // source alpha, inverse source alpha
        env->SetBlendOp(0, 0);
        env->SetScissor(VirtualToRealX(clip[0]), VirtualToRealY(clip[1]), VirtualToRealX(clip[2]),
                        VirtualToRealY(clip[3]));
        const float top = *pen_y - raise;
        DrawPadIconQuad(*pen_x, top, *pen_x + width, top + height, color, icon->u0, icon->v0, icon->u1, icon->v1,
                        GetFontTexture(id), env->current_state()->pass_node);
        env->PopState();
      }
    }
    *pen_x += width;
  }
}

void GameFontManager::DrawPadIconQuad(float x0, float y0, float x1, float y1, const float color[4], float u0,
                                      float v0, float u1, float v1, Kt2Texture* texture, KtPassNode* node) {
  KtEnv* env = KtEnv::GetCurrent();
  if (env == nullptr || env->packet() == nullptr) return;
  env->SetPassNode(node);
  env->SetVertexShader(GetBuiltinVertexShader(5));  // position and texture in, the constant colour out
  env->SetPixelShader(GetBuiltinPixelShader(3));    // texture x colour
  env->SetDefaultDrawCallback();
  env->SetTexture(0, texture);
  env->SetSampler(0, kPadIconSampler);
  env->SetTextureFilter(0, 1);
  env->SetDepthWrite(0);
  env->SetDepthTest(0, 7);

  auto* vertices = static_cast<float*>(env->packet()->Alloc(16 * 4));
  if (vertices == nullptr) return;
  const float corners[4][4] = {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x0, y1, u0, v1}, {x1, y1, u1, v1}};
  for (int32_t i = 0; i < 4; ++i) {
    ScreenToClip(corners[i][0], corners[i][1], &vertices[i * 4 + 0], &vertices[i * 4 + 1]);
    vertices[i * 4 + 2] = corners[i][2];
    vertices[i * 4 + 3] = corners[i][3];
  }
  static const int32_t color_index = KtShaderParameterManager::GetInstance()->GetIndex("_kt_color");
  env->SetShaderFloat4(color_index, color[0], color[1], color[2], color[3]);
  env->SetVertexDeclaration(GetVertexDeclarationP2T());
  env->SetVertexStream(0, vertices, 16, 4);
  env->SetPrimitive(0, 5, 0, 4);  // triangle strip
  // The icons sort with the text they sit in: the flush that draws it has set the state's key.
  const KtTextState* text = KtTextGetCurrentState();
  env->AddDrawCommand(node, text != nullptr ? text->sort_key : 0.0f, 0);
}
