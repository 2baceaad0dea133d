#include "flash/game_sprite.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "flash/flash_post_batch.h"
#include "flash/game_flash_draw_services.h"
#include "graphics/render_state.h"
#include "kernel/window_command_poster.h"
#include "resource/texture.h"

namespace {

constexpr float kPi = 3.1415927f;

// The one posted command of every setter: bytes stored into a field of the sprite.
struct StoreCommand {
  GameSprite* sprite;
  uint32_t offset;
  uint32_t size;
  uint8_t bytes[64];
};

void RunStore(void* payload) {
  const auto* command = static_cast<const StoreCommand*>(payload);
  std::unique_lock<std::recursive_mutex> hold;
  if (command->sprite->store_lock != nullptr) hold = std::unique_lock<std::recursive_mutex>(*command->sprite->store_lock);
  std::memcpy(reinterpret_cast<uint8_t*>(command->sprite) + command->offset, command->bytes, command->size);
}

struct SpriteCommand {
  GameSprite* sprite;
};

// On the window thread: the size and UVs of the own texture, posted in turn.
void RunFitToTexture(void* payload) {
  GameSprite* sprite = static_cast<const SpriteCommand*>(payload)->sprite;
  if (const Kt2Texture* texture = sprite->own_texture) {
    sprite->SetSize(float(texture->GetWidth()), float(texture->GetHeight()));
    sprite->SetUV(0, 0.0f, 0.0f);
    sprite->SetUV(1, 1.0f, 1.0f);
  } else {
    sprite->SetSize(0.0f, 0.0f);
  }
}

}  // namespace

GameSprite::GameSprite(Kt2Texture* texture, int32_t slot_number, const char* label) : slot(slot_number) {
  std::snprintf(name, sizeof(name), "%s", label != nullptr ? label : "Name Unknown");
  if (texture != nullptr) SetTexture(texture);
}

void GameSprite::_PostStore(void* field, const void* value, uint32_t size) {
  StoreCommand command{this, uint32_t(static_cast<uint8_t*>(field) - reinterpret_cast<uint8_t*>(this)), size, {}};
  if (size > sizeof(command.bytes)) return;
  std::memcpy(command.bytes, value, size);
  FlashPostBatch::Post(&RunStore, &command, sizeof(command));
}

void GameSprite::SetTexture(Kt2Texture* texture) { _PostStore(&own_texture, &texture, sizeof(texture)); }
void GameSprite::FitToTexture() {
  const SpriteCommand command{this};
  FlashPostBatch::Post(&RunFitToTexture, &command, sizeof(command));
}
void GameSprite::SetVisible(int32_t v) { _PostInt(&visible, v); }
void GameSprite::SetAlpha(float a) { _PostFloats(&alpha, &a, 1); }

void GameSprite::SetColor(int32_t corner, float r, float g, float b, float a) {
  if (corner > 3) return;
  const float one[4] = {r, g, b, a};
  if (corner >= 0) {
    _PostFloats(colors[corner], one, 4);
    return;
  }
  float all[4][4];
  for (auto& c : all) std::memcpy(c, one, sizeof(one));
  _PostFloats(&colors[0][0], &all[0][0], 16);
}

void GameSprite::SetColorPacked(int32_t corner, uint32_t rgba) {
  float c[4];
  KtUnpackColor(rgba, c);
  SetColor(corner, c[0], c[1], c[2], c[3]);
}

void GameSprite::SetAddColor(float r, float g, float b, float a) {
  const float c[4] = {r, g, b, a};
  _PostFloats(add_color, c, 4);
}
void GameSprite::SetAddColorPacked(uint32_t rgba) {
  float c[4];
  KtUnpackColor(rgba, c);
  _PostFloats(add_color, c, 4);
}

void GameSprite::SetPosition(float x, float y) {
  const float v[2] = {x, y};
  _PostFloats(&position.x, v, 2);
}
void GameSprite::SetPosition3D(float x, float y, float z) {
  const float v[3] = {x, y, z};
  _PostFloats(&position.x, v, 3);
}
void GameSprite::SetPositionVector(const KtVector& v) { _PostFloats(&position.x, &v.x, 4); }
void GameSprite::SetPivot(float x, float y) {
  const float v[2] = {x, y};
  _PostFloats(pivot, v, 2);
}
void GameSprite::SetSize(float width, float height) {
  const float v[2] = {width, height};
  _PostFloats(size, v, 2);
}
void GameSprite::SetRotation(float degrees) { _PostFloats(&rotation.z, &degrees, 1); }
void GameSprite::SetRotationVector(const KtVector& v) { _PostFloats(&rotation.x, &v.x, 4); }
void GameSprite::SetScale(float x, float y) {
  const float v[2] = {x, y};
  _PostFloats(&scale.x, v, 2);
}
void GameSprite::SetScaleVector(const KtVector& v) { _PostFloats(&scale.x, &v.x, 4); }
void GameSprite::SetParentPosition(float x, float y) {
  const float v[2] = {x, y};
  _PostFloats(&parent_position.x, v, 2);
}
void GameSprite::SetParentPosition3D(float x, float y, float z) {
  const float v[3] = {x, y, z};
  _PostFloats(&parent_position.x, v, 3);
}
void GameSprite::SetParentPositionVector(const KtVector& v) { _PostFloats(&parent_position.x, &v.x, 4); }
void GameSprite::SetParentRotation(float degrees) { _PostFloats(&parent_rotation.z, &degrees, 1); }
void GameSprite::SetParentRotation3D(float x, float y, float z) {
  const float v[3] = {x, y, z};
  _PostFloats(&parent_rotation.x, v, 3);
}
void GameSprite::SetParentRotationVector(const KtVector& v) { _PostFloats(&parent_rotation.x, &v.x, 4); }
void GameSprite::SetParentScale(float factor) {
  const float v[2] = {factor, factor};
  _PostFloats(&parent_scale.x, v, 2);
}
void GameSprite::SetParentScale3D(float x, float y, float z) {
  const float v[3] = {x, y, z};
  _PostFloats(&parent_scale.x, v, 3);
}
void GameSprite::SetParentScaleVector(const KtVector& v) { _PostFloats(&parent_scale.x, &v.x, 4); }
void GameSprite::SetUV(int32_t pair, float u, float v) {
  if (pair < 0 || pair > 3) return;
  const float w[2] = {u, v};
  _PostFloats(uv[pair], w, 2);
}
void GameSprite::SetVertexPosition(int32_t vertex, float x, float y) {
  if (vertex < 0 || vertex > 3) return;
  const float w[2] = {x, y};
  _PostFloats(vertices[vertex], w, 2);
}
void GameSprite::SetVertexMode(int32_t v) { _PostInt(&triangle_mode, v); }
void GameSprite::SetQuadMode(int32_t v) { _PostInt(&quad_mode, v); }
void GameSprite::SetMaskGroup(int32_t v) { _PostInt(&mask_group, v); }
void GameSprite::SetLayer(int32_t v) { _PostInt(&layer, v); }
void GameSprite::SetPriority(int32_t v) { _PostInt(&priority, v); }
void GameSprite::SetBlendMode(int32_t v) { _PostInt(&blend_mode, v); }
void GameSprite::SetFlipU(int32_t v) { _PostInt(&flip_u, v); }
void GameSprite::SetFlipV(int32_t v) { _PostInt(&flip_v, v); }
void GameSprite::SetTextureWrap(int32_t v) { _PostInt(&texture_wrap, v); }
void GameSprite::SetStateFlag20000(int32_t v) { _PostInt(&point_filter, v); }
void GameSprite::SetShaderVariant(int32_t v) { _PostInt(&shader_variant, v); }
void GameSprite::SetFontShader(int32_t v) { _PostInt(&font_shader, v); }
void GameSprite::SetScreenFilter(int32_t v) { _PostInt(&screen_filter, v); }
void GameSprite::SetFilterWeight0(float v) { _PostFloats(&filter_weight0, &v, 1); }
void GameSprite::SetFilterWeight1(float v) { _PostFloats(&filter_weight1, &v, 1); }
void GameSprite::SetFilterPower(float v) { _PostFloats(&filter_power, &v, 1); }
void GameSprite::SetFilterBlend(float v) { _PostFloats(&filter_blend, &v, 1); }
void GameSprite::SetFilterTexture(Kt2Texture* texture) { _PostStore(&filter_texture, &texture, sizeof(texture)); }
void GameSprite::Set3D(int32_t v) { _PostInt(&in_3d, v); }
void GameSprite::SetDepthTest(int32_t v) { _PostInt(&depth_test, v); }
void GameSprite::SetViewSpace(int32_t v) { _PostInt(&view_space, v); }
void GameSprite::SetBillboard(int32_t v) { _PostInt(&billboard, v); }
void GameSprite::SetReleaseAfterDraw(int32_t v) {
  _PostInt(&release_after_draw, v);
  _PostInt(&drawn_once, 0);
}

void GameSprite::Update() {
  if (released) ++frames_since_release;
  switch (texture_source_mode) {
    case -1:
      record.texture = own_texture;
      break;
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
      record.texture = GameGetFlashSourceTexture(texture_source_mode, texture_source_id);
      break;
    default:
      break;  // an unknown source keeps the texture it had
  }
  std::memcpy(record.pivot, pivot, sizeof(pivot));
  std::memcpy(record.uv, uv, sizeof(uv));
  std::memcpy(record.vertices, vertices, sizeof(vertices));
  float* m = record.transform;
  if (in_3d) {
    m[0] = m[3] = 1.0f;
    m[1] = m[2] = m[4] = m[5] = 0.0f;
  } else {
    // Turning about x or y only narrows the sprite along the other axis.
    const float ex = std::cos(rotation.x * kPi / 180.0f), ey = std::cos(rotation.y * kPi / 180.0f);
    const float t = rotation.z * kPi / 180.0f, c = std::cos(t), s = std::sin(t);
    m[0] = c * scale.x * ex;
    m[1] = s * scale.x * ex;
    m[2] = -s * scale.y * ey;
    m[3] = c * scale.y * ey;
    m[4] = position.x;
    m[5] = position.y;
  }
  for (int32_t i = 0; i < 4; ++i) {
    std::memcpy(record.colors[i], colors[i], 3 * sizeof(float));
    record.colors[i][3] = colors[i][3] * alpha;
  }
  uint32_t flags = kGameSpriteWriteAlpha;
  if (flip_u) flags |= kGameSpriteFlipU;
  if (flip_v) flags |= kGameSpriteFlipV;
  if (blend_mode == 1) flags |= kGameSpriteAdditive;
  if (blend_mode == 2) flags |= kGameSpriteSubtractive;
  if (shader_variant) flags |= kGameSpriteShaderVariant;
  if (font_shader) flags |= kGameSpriteFontShader;
  if (point_filter) flags |= kGameSpritePointFilter;
  if (texture_source_mode != -1) flags |= kGameSpriteTextureSource;
  if (screen_filter) flags |= kGameSpriteScreenFilter;
  record.flags = flags;
}

bool GameSprite::CanDraw() const {
  if (!visible || released || alpha == 0.0f || scale.x == 0.0f || scale.y == 0.0f) return false;
  if (!triangle_mode && !quad_mode && (size[0] == 0.0f || size[1] == 0.0f)) return false;
  return true;
}

void GameSprite::TransformedVertex(int32_t i, float* x, float* y) const {
  const float* m = record.transform;
  const float px = record.vertices[i][0] - record.pivot[0], py = record.vertices[i][1] - record.pivot[1];
  *x = px * m[0] + py * m[2] + m[4];
  *y = px * m[1] + py * m[3] + m[5];
}
