// Glyph colours and quads of a font sprite, and its 2D and 3D draws.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/builtin_vertex_declarations.h"
#include "graphics/camera_block.h"
#include "graphics/env.h"
#include "graphics/screen_units.h"
#include "kernel/dynamic_packet.h"
#include "kernel/error_report.h"
#include "kernel/matrix_functions.h"
#include "resource/builtin_shader.h"
#include "resource/shader_parameter_manager.h"
#include "resource/texture.h"
#include "text/font.h"
#include "text/font_vertex_list.h"
#include "text/game_font_sprite.h"
#include "text/game_font_sprite_cameras.h"
#include "text/game_font_sprite_math.h"
#include "text/game_font_sprite_shader.h"
#include "text/game_font_sprite_style.h"

namespace {

constexpr int32_t kOutlineOrder[8] = {1, 3, 5, 7, 0, 2, 4, 6};  // diagonals first, then the axes
constexpr int32_t kPrimitiveQuadList = 7;
constexpr uint32_t kOpaqueBlack = 0xFF000000u, kOpaqueWhite = 0xFFFFFFFFu;

uint8_t Byte(uint32_t c, int32_t k) { return uint8_t(c >> (8 * k)); }

uint32_t BlendColor(uint32_t s, uint32_t b, float rate) {
  uint32_t out = 0;
  for (int32_t k = 0; k < 4; ++k) {
    const float v = (float(Byte(b, k)) - float(Byte(s, k))) * rate + float(Byte(s, k));
    out |= uint32_t(uint8_t(int32_t(v))) << (8 * k);
  }
  return out;
}

uint32_t WithAlpha(uint32_t c, uint32_t a) { return (c & 0x00FFFFFFu) | (std::min<uint32_t>(a, 255) << 24); }

uint32_t AddColor(uint32_t c, const float* add) {
  for (int32_t k = 0; k < 4; ++k) {
    if (add[k] > 0.0f) {
      const int32_t v = std::min(255, int32_t(add[k] * 255.0f + float(Byte(c, k))));
      c = (c & ~(0xFFu << (8 * k))) | (uint32_t(v) << (8 * k));
    }
  }
  return c;
}

void MakeQuad(FontQuad* q, float cx, float cy, float w, float h, float d, float e, float angle, float z) {
  const float a = font_sprite_math::Rad(angle);
  const float ca = std::cos(a), sa = std::sin(a);
  const float local[4][2] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {-w / 2, h / 2}, {w / 2, h / 2}};
  for (int32_t k = 0; k < 4; ++k) {
    const float p = local[k][0], qq = local[k][1];
    q->p[k][0] = cx + p * d * ca - qq * e * sa;
    q->p[k][1] = cy + p * d * sa + qq * e * ca;
    q->p[k][2] = z;
  }
}

// Each quad's corners in the order top-left, top-right, bottom-right,
// bottom-left, the top colour on the first two.
template <typename V>
void EmitQuad(FontVertexList<V>* list, const FontQuad& q, const uint32_t* colors, const float* uv, bool clip) {
  V* out = list->Reserve(4);
  if (out == nullptr) return;
  static constexpr int32_t kOrder[4] = {0, 1, 3, 2};
  const float us[4] = {uv[0], uv[2], uv[2], uv[0]};
  const float vs[4] = {uv[1], uv[1], uv[3], uv[3]};
  for (int32_t k = 0; k < 4; ++k) {
    V& v = out[k];
    const float* p = q.p[kOrder[k]];
    if constexpr (sizeof(V) == sizeof(FontVertex2D)) {
      if (clip) {
        ScreenToClip(p[0], p[1], &v.x, &v.y);
      } else {
        v.x = p[0];
        v.y = p[1];
      }
    } else {
      v.x = p[0];
      v.y = p[1];
      v.z = p[2];
    }
    v.color = colors[k < 2 ? 0 : 1];
    v.u = us[k];
    v.v = vs[k];
  }
}

}  // namespace

bool GameFontSprite::IsGlyphInClip(int32_t g) const {
  if (clip_enable == 0) return true;
  const FontCharLayout& l = layouts[g];
  const float x = l.cell_pos[0] - block_origin[0], y = l.cell_pos[1] - block_origin[1];
  return x >= clip_position[0] && y >= clip_position[1] && x + l.cell_size[0] <= clip_position[0] + clip_size[0] &&
         y + l.cell_size[1] <= clip_position[1] + clip_size[1];
}

void GameFontSprite::BuildCharStyle(int32_t g) {
  const FontCharLayout& l = layouts[g];
  FontCharDraw& d = draws[g];
  const KtFont* font = KtTextGetFont(l.font);
  d.texture = (font != nullptr) ? font->texture : nullptr;
  // A texture without a size would put infinities into the coordinates.
  const float tw = d.texture != nullptr && d.texture->GetWidth() > 0 ? float(d.texture->GetWidth()) : 1.0f;
  const float th = d.texture != nullptr && d.texture->GetHeight() > 0 ? float(d.texture->GetHeight()) : 1.0f;
  float y = float(l.glyph.y);
  if (l.glyph.height >= 80) {
    y -= 1.5f;
    if (l.c == u'\u8AB0') y -= 1.0f;
    y = std::max(y, 0.0f);
  }
  d.uv[0] = float(l.glyph.x) / tw;
  d.uv[2] = float(l.glyph.x + l.glyph.width) / tw;
  d.uv[1] = y / th;
  d.uv[3] = (y + float(l.glyph.height)) / th;

  const FontSpriteStyle& s = GetFontSpriteStyle(l.color_style);
  const bool has_blend = l.blend_style != 255 && blend_rate != 0.0f;
  const FontSpriteStyle& b = GetFontSpriteStyle(l.blend_style == 255 ? 0 : l.blend_style);
  auto pair = [&](uint32_t s_top, uint32_t s_bottom, uint32_t b_top, uint32_t b_bottom, uint32_t* out) {
    if (!has_blend) {
      out[0] = s_top;
      out[1] = s_bottom;
    } else if (blend_rate == 1.0f) {
      out[0] = b_top;
      out[1] = b_bottom;
    } else {
      out[0] = BlendColor(s_top, b_top, blend_rate);
      out[1] = BlendColor(s_bottom, b_bottom, blend_rate);
    }
  };
  const float ca = float(l.alpha);
  d.highlight_on = (l.highlight != 0 && l.alpha != 0) ? 1 : 0;
  if (color_override != 0) {
    d.colors[0] = d.colors[1] = override_color;
  } else if (d.highlight_on != 0) {
    const bool light = Byte(s.text_top, 0) >= 64 || Byte(s.text_top, 1) >= 64 || Byte(s.text_top, 2) >= 64;
    d.colors[0] = d.colors[1] = light ? kOpaqueBlack : kOpaqueWhite;
  } else {
    pair(s.text_top, s.text_bottom, b.text_top, b.text_bottom, d.colors);
  }
  for (uint32_t& c : d.colors) c = AddColor(WithAlpha(c, uint32_t(ca / 255.0f * float(Byte(c, 3)))), color_add);

  auto copy_alpha = [&](uint32_t* colors) {
    for (int32_t k = 0; k < 2; ++k) {
      const uint8_t a = Byte(colors[k], 3);
      const float value = a == 0 ? ca * edge_alpha : ca / 255.0f * edge_alpha * float(a);
      colors[k] = AddColor(WithAlpha(colors[k], uint32_t(value)), color_add);
    }
  };
  d.outline_on = (edge_enable != 0 || s.outline != 0) && d.highlight_on == 0 ? 1 : 0;
  d.outline_count = d.outline_on != 0 ? 8 : 0;
  d.outline_additive = (edge_additive != 0 || s.outline_additive != 0) ? 1 : 0;
  pair(s.outline_top, s.outline_bottom, b.outline_top, b.outline_bottom, d.outline_colors);
  copy_alpha(d.outline_colors);
  d.extrude_on = extrude_enable;
  d.extrude_count = extrude_count_in_use;
  d.extrude_additive = (edge_additive != 0 || s.extrude_additive != 0) ? 1 : 0;
  pair(s.extrude_top, s.extrude_bottom, b.extrude_top, b.extrude_bottom, d.extrude_colors);
  copy_alpha(d.extrude_colors);
  d.trail_on = (trail_enable != 0 && trail_count > 0 && d.highlight_on == 0) ? 1 : 0;
  d.trail_additive = trail_additive;
  d.trail_count = trail_count;
  for (int32_t k = 0; k < 2; ++k) {
    d.trail_colors[k] = WithAlpha(d.colors[k], uint32_t(float(Byte(d.colors[k], 3)) * trail_alpha));
  }
  d.highlight_color = WithAlpha(s.text_top, uint32_t(ca / 255.0f * float(Byte(s.text_top, 3))));
}

void GameFontSprite::BuildCharQuads(int32_t g) {
  const FontCharLayout& l = layouts[g];
  FontCharDraw& d = draws[g];
  const float w = float(l.glyph.width) * l.char_scale * l.font_factor;
  const float h = float(l.glyph.height) * l.char_scale * l.font_factor;
  float sd = l.scale[0], se = l.scale[1];
  if (vertical != 0 && l.vertical_rotated == 0) std::swap(sd, se);
  const float angle = l.rotation;
  MakeQuad(&d.main, l.center[0], l.center[1], w, h, sd, se, angle, 0.0f);
  if (d.outline_on != 0) {
    const float width = edge_scale * GetFontSpriteStyle(l.color_style).outline_width;
    for (int32_t i = 0; i < std::min(d.outline_count, kFontQuadCopies); ++i) {
      const float b = font_sprite_math::Rad(GameFontSpriteWrapAngle(float(kOutlineOrder[i]) * 45.0f + angle));
      const float cx = l.center[0] + width * se * std::cos(b) - width * sd * std::sin(b);
      const float cy = l.center[1] + width * sd * std::sin(b) + width * se * std::cos(b);
      MakeQuad(&d.outline[i], cx, cy, w, h, sd, se, angle, 0.0f);
    }
  }
  if (d.extrude_on != 0) {
    const float depth = (scale[0] + scale[1]) / 2 * extrude_depth;
    const int32_t count = std::min(d.extrude_count, kFontQuadCopies);
    for (int32_t i = 0; i < count; ++i) {
      MakeQuad(&d.extrude[i], l.center[0], l.center[1], w, h, sd, se, angle, float(i + 1) * depth / float(count));
    }
  }
  if (d.trail_on != 0) {
    const float t = font_sprite_math::Rad(trail_angle);
    for (int32_t m = 1; m <= std::min(d.trail_count, kFontQuadCopies); ++m) {
      const float cx = l.center[0] + float(m) * trail_step * (se * std::cos(t) - sd * std::sin(t));
      const float cy = l.center[1] + float(m) * trail_step * (sd * std::sin(t) + se * std::cos(t));
      MakeQuad(&d.trail[m - 1], cx, cy, w, h, sd, se, angle, 0.0f);
    }
  }
  if (d.highlight_on != 0) {
    MakeQuad(&d.highlight, l.box_center[0], l.box_center[1], l.box_size[0], l.box_size[1], sd, se, angle, 0.0f);
  }
}

void GameFontSprite::_MeasureIfChanged() {
  if (vertical != vertical_at_layout || line_spacing != spacing_at_layout) {
    Measure(text, fonts, char_scales, text_length * 2, false);
    vertical_at_layout = vertical;
    spacing_at_layout = line_spacing;
  }
}

void GameFontSprite::Prepare2D() {
  if (text == nullptr || color_styles == nullptr || blend_styles == nullptr || layouts == nullptr) return;
  _MeasureIfChanged();
  if (path_mode != 0) {
    PlaceOnPath();
  } else {
    Place();
    for (int32_t g = 0; g < glyph_count; ++g) {
      BuildCharStyle(g);
      BuildCharQuads(g);
    }
  }
  HandOverDrawn();
}

namespace {

// Records one batch's lists, one command per chunk: extrude, trail, outline,
// then main; the copies additive when the batch's last glyph says so.
template <typename V>
void DrawBatch(KtEnv* env, KtPassNode* node, float sort_key, const Kt2Texture* texture, FontVertexList<V>* lists,
               const bool* additive) {
  FontSpriteSetTexture(env, texture);
  env->SetPrimitive(0, kPrimitiveQuadList, 0, 0);
  for (int32_t kind = 0; kind < 4; ++kind) {
    const FontVertexList<V>& list = lists[kind];
    if (list.chunk_count() == 0) continue;
    if (kind < 3 && additive[kind]) {
      env->SetBlendFactor(4, 1, 1, 0);
    } else {
      env->SetBlendFactor(4, 5, 4, 5);
    }
    for (int32_t c = 0; c < list.chunk_count(); ++c) {
      const auto& chunk = list.chunk(c);
      if (chunk.used == 0) continue;
      env->SetVertexStream(0, chunk.vertices, sizeof(V), chunk.used);
      env->AddDrawCommand(node, sort_key, 0);
    }
  }
}

// A batch ends where the next glyph's texture or outline-additive flag
// differs (in 3D also its extrude- or trail-additive flag).
template <typename V>
void RecordGlyphs(GameFontSprite& sprite, KtEnv* env, KtPassNode* node, float sort_key, bool in_2d) {
  KtDynamicPacket* packet = env->packet();
  if (packet == nullptr) return;
  const int32_t n = sprite.glyph_count;
  int32_t g = 0;
  while (g < n) {
    const FontCharDraw& head = sprite.draws[g];
    int32_t last = g;
    while (last + 1 < n) {
      const FontCharDraw& next = sprite.draws[last + 1];
      if (next.texture != head.texture || next.outline_additive != head.outline_additive) break;
      if (!in_2d && (next.extrude_additive != head.extrude_additive || next.trail_additive != head.trail_additive))
        break;
      ++last;
    }
    FontVertexList<V> lists[4] = {FontVertexList<V>(packet), FontVertexList<V>(packet), FontVertexList<V>(packet),
                                  FontVertexList<V>(packet)};  // extrude, trail, outline, main
    int32_t emitted = 0;
    for (int32_t k = g; k <= last; ++k) {
      const FontCharDraw& d = sprite.draws[k];
      if (sprite.layouts[k].alpha == 0 || !sprite.IsGlyphInClip(k)) continue;
      ++emitted;
      if (d.extrude_on != 0 && (!in_2d || sprite.path_mode != 0)) {
        for (int32_t i = 0; i < std::min(d.extrude_count, kFontQuadCopies); ++i)
          EmitQuad(&lists[0], d.extrude[i], d.extrude_colors, d.uv, in_2d);
      }
      if (d.trail_on != 0) {
        for (int32_t i = 0; i < std::min(d.trail_count, kFontQuadCopies); ++i)
          EmitQuad(&lists[1], d.trail[i], d.trail_colors, d.uv, in_2d);
      }
      if (d.outline_on != 0) {
        for (int32_t i = 0; i < std::min(d.outline_count, kFontQuadCopies); ++i)
          EmitQuad(&lists[2], d.outline[i], d.outline_colors, d.uv, in_2d);
      }
      EmitQuad(&lists[3], d.main, d.colors, d.uv, in_2d);
    }
    if (head.texture != nullptr && emitted > 0) {
      const FontCharDraw& tail = sprite.draws[last];
      const bool additive[3] = {tail.extrude_additive != 0, tail.trail_additive != 0, tail.outline_additive != 0};
      DrawBatch(env, node, sort_key, head.texture, lists, additive);
    }
    g = last + 1;
  }
}

}  // namespace

void GameFontSprite::SetDecorationState(KtEnv* env, const void* vertex_shader, const void* pixel_shader,
                                        float shader_alpha) {
  env->ResetFixedState();
  env->SetVirtualScreen(1920.0f, 1080.0f);
  env->SetAlphaBlend();
  env->SetDepthTest(0, 7);
  env->SetDepthWrite(0);
  env->SetBlendFactor(4, 5, 4, 5);
  env->SetBlendOp(0, 0);
  env->SetVertexShader(vertex_shader);
  env->SetPixelShader(pixel_shader);
  FontSpriteSetAlpha(env, shader_alpha);
  env->SetDefaultDrawCallback();
  env->SetTextureAddress(0, 2);
  env->SetTextureFilter(0, 1);
  env->SetBlendEnableTarget0(1);
  env->SetColorWriteMask(0, 15);
}

void GameFontSprite::DrawHighlights(KtEnv* env, KtPassNode* node, float sort_key) {
  if (any_highlight == 0 || highlight_count <= 0 || env->packet() == nullptr) return;
  struct Vertex {
    float x, y;
    uint32_t color;
  };
  static_assert(sizeof(Vertex) == 12);
  auto* vertices = static_cast<Vertex*>(env->packet()->Alloc(uint64_t(highlight_count) * 4 * sizeof(Vertex)));
  if (vertices == nullptr) return;
  env->PushState();
  SetDecorationState(env, GetBuiltinVertexShader(1), GetBuiltinPixelShader(0), alpha);
  int32_t n = 0;
  for (int32_t g = 0; g < glyph_count && n < highlight_count * 4; ++g) {
    const FontCharDraw& d = draws[g];
    if (d.highlight_on == 0) continue;
    static constexpr int32_t kOrder[4] = {0, 1, 3, 2};
    for (int32_t k = 0; k < 4; ++k) {
      const float* p = d.highlight.p[kOrder[k]];
      ScreenToClip(p[0], p[1], &vertices[n].x, &vertices[n].y);
      vertices[n++].color = d.highlight_color;
    }
  }
  if (n > 0) {
    env->SetVertexDeclaration(GetVertexDeclarationP2C());
    env->SetPrimitive(0, kPrimitiveQuadList, 0, 0);
    env->SetVertexStream(0, vertices, sizeof(Vertex), uint32_t(n));
    env->AddDrawCommand(node, sort_key, 0);
  }
  env->PopState();
}

void GameFontSprite::Draw(KtEnv* env, KtPassNode* node, float sort_key) {
  if (draw_3d != 0 || visible == 0 || !(alpha > 0.0f) || scale[0] == 0.0f || scale[1] == 0.0f || glyph_count < 1 ||
      text == nullptr || env == nullptr) {
    return;
  }
  ProfileScopeBegin("GameFontSprite::Draw", 0xFFFF00FFu, 0);
  Prepare2D();
  DrawHighlights(env, node, sort_key);
  BuildBars();
  DrawBars(env, node, sort_key);
  env->PushState();
  SetDecorationState(env, GetBuiltinVertexShader(3), GetFontSpritePixelShader(), alpha);
  env->SetVertexDeclaration(GetVertexDeclarationP2CT());
  RecordGlyphs<FontVertex2D>(*this, env, node, sort_key, true);
  env->PopState();
  BuildProgressLine();
  DrawProgressLine(env, node, sort_key);
  ProfileScopeEnd();
  last_hit_glyph = -1;
}

void GameFontSprite::Draw3D(KtEnv* env, KtPassNode* node, float sort_key) {
  if (draw_3d == 0 || visible == 0 || alpha == 0.0f || scale[0] == 0.0f || scale[1] == 0.0f || glyph_count < 1 ||
      text == nullptr || env == nullptr || layouts == nullptr) {
    return;
  }
  ProfileScopeBegin("GameFontSprite::Draw", 0xFFFF00FFu, 0);
  env->PushState();
  env->ResetFixedState();
  const KtCameraBlock* camera_block = env->camera();
  BuildWorldMatrix(camera_block != nullptr ? &camera_block->matrices[kKtCameraView].m[0][0] : nullptr);
  if (extrude_enable != 0) extrude_count_in_use = extrude_count;
  _MeasureIfChanged();
  Place();
  env->SetAlphaBlend();
  env->SetDepthTest(depth_test != 0 ? 1 : 0, depth_test != 0 ? 3 : 7);
  env->SetDepthWrite(0);
  env->SetBlendFactor(4, 5, 4, 5);
  env->SetBlendOp(0, 0);
  env->SetVertexShader(GetBuiltinVertexShader(13));
  env->SetPixelShader(GetFontSpritePixelShader());
  env->SetDefaultDrawCallback();
  // The view's projection: in view space a fixed 60 degrees and no view matrix.
  float field_of_view = 60.0f, near_z = 0.1f, far_z = 1000.0f;
  FontSpriteViewClips(DrawView(), &field_of_view, &near_z, &far_z);
  KtMatrix wvp;
  std::memcpy(&wvp, world, sizeof(wvp));
  if (view_space != 0) {
    env->SetProjection(60.0f, near_z, far_z, 1.0f, 1.0f);
    env->UpdateProjection();
    if (env->camera() != nullptr) MatrixMultiply(&wvp, &wvp, &env->camera()->matrices[kKtCameraProjection]);
  } else {
    env->SetProjection(field_of_view, near_z, far_z, 1.0f, 1.0f);
    env->UpdateViewProjection();
    if (env->camera() != nullptr) MatrixMultiply(&wvp, &wvp, &env->camera()->matrices[kKtCameraViewProjection]);
  }
  static const int32_t wvp_index =
      KtShaderParameterManager::GetInstance()->GetIndex("_kt_world_view_projection_matrix");
  if (KtRenderState* state = env->current_state()) state->SetConstantMatrix(wvp_index, wvp);
  FontSpriteSetAlpha(env, alpha);
  env->SetTextureAddress(0, 2);
  env->SetTextureFilter(0, 1);
  env->SetBlendEnableTarget0(1);
  env->SetColorWriteMask(0, 15);
  env->SetVertexDeclaration(GetVertexDeclarationP3CT());
  for (int32_t g = 0; g < glyph_count; ++g) {
    BuildCharStyle(g);
    BuildCharQuads(g);
  }
  HandOverDrawn();
  RecordGlyphs<FontVertex3D>(*this, env, node, sort_key, false);
  env->PopState();
  ProfileScopeEnd();
  last_hit_glyph = -1;
}
