#include "flash/game_flash_override_setters.h"

#include <cmath>
#include <cstring>

namespace flash_overrides {

void SetColor(GameFlashDrawParams* p, float r, float g, float b, float a) {
  p->flags |= kGameFlashDrawColorOverride;
  p->color_override[0] = r;
  p->color_override[1] = g;
  p->color_override[2] = b;
  p->color_override[3] = a;
}

void SetAlpha(GameFlashDrawParams* p, float a) {
  p->flags |= kGameFlashDrawColorOverride;
  p->color_override[3] = a;
}

void SetPosition(GameFlashDrawParams* p, float x, float y) {
  p->flags |= kGameFlashDrawPositionOffset;
  p->offset[0] = x;
  p->offset[1] = y;
}

void SetScale(GameFlashDrawParams* p, float x, float y) {
  p->flags |= kGameFlashDrawScaleOverride;
  p->scale[0] = x;
  p->scale[1] = y;
}

void SetRotation(GameFlashDrawParams* p, float radians) {
  p->flags |= kGameFlashDrawRotationOverride;
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  p->rotation = KtMatrix{{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

void SetTexture(GameFlashDrawParams* p, Kt2Texture* texture) {
  p->flags |= kGameFlashDrawTextureOverride;
  p->image = texture;
}

void SetTextureSource(GameFlashDrawParams* p, int32_t kind, int32_t index) {
  p->flags |= kGameFlashDrawTextureSource;
  p->texture_kind = kind;
  p->texture_index = index;
}

void SetTexCoords(GameFlashDrawParams* p, float u0, float v0, float u1, float v1) {
  p->flags |= kGameFlashDrawTexRectOverride;
  p->tex_rect[0] = u0;
  p->tex_rect[1] = v0;
  p->tex_rect[2] = u1;
  p->tex_rect[3] = v1;
}

void SetBlendType(GameFlashDrawParams* p, int32_t type) {
  static const uint32_t kBits[4] = {0, kGameFlashDrawBlendAdd, kGameFlashDrawBlendSubtract, kGameFlashDrawBlendAdd2};
  if (type < 0 || type > 3) return;
  p->flags = (p->flags & ~(kGameFlashDrawBlendAdd | kGameFlashDrawBlendSubtract | kGameFlashDrawBlendAdd2)) | kBits[type];
}

void SetFlag(GameFlashDrawParams* p, uint32_t bit, bool on) { p->flags = on ? (p->flags | bit) : (p->flags & ~bit); }

void ApplyRecord(GameFlashDrawParams* sprite, const GameFlashDrawParams& record) {
  const uint32_t set = record.flags;
  if (set & kGameFlashDrawPositionOffset) SetPosition(sprite, record.offset[0], record.offset[1]);
  if (set & kGameFlashDrawScaleOverride) SetScale(sprite, record.scale[0], record.scale[1]);
  if (set & kGameFlashDrawRotationOverride) {
    sprite->flags |= kGameFlashDrawRotationOverride;
    sprite->rotation = record.rotation;
  }
  if (set & kGameFlashDrawColorOverride) {
    const float* c = record.color_override;
    SetColor(sprite, c[0], c[1], c[2], c[3]);
  }
  if (set & kGameFlashDrawTexRectOverride) {
    const float* t = record.tex_rect;
    SetTexCoords(sprite, t[0], t[1], t[2], t[3]);
  }
  if (set & kGameFlashDrawTextureOverride) SetTexture(sprite, record.image);
  if (set & kGameFlashDrawTextureSource) SetTextureSource(sprite, record.texture_kind, record.texture_index);
  sprite->flags |= set & (kGameFlashDrawBlendAdd | kGameFlashDrawBlendSubtract | kGameFlashDrawBlendAdd2 |
                          kGameFlashDrawWriteAlpha | kGameFlashDrawGrayScale | kGameFlashDrawPointSample);
}

}  // namespace flash_overrides
