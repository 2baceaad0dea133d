#include "flash/game_flash_draw_record.h"

#include <algorithm>

#include "flash/game_flash_draw_params.h"
#include "flash/game_flash_draw_services.h"

namespace {

// Corners 0-2 through rows (a, b, 0), (c, d, 0), (tx, ty, 1) with the diagonal
// scaled; corner 3 follows.
void Transform(GameFlashDrawRecord* record, const float (&m)[3][3], float scale_x, float scale_y) {
  for (int32_t i = 0; i < 3; ++i) {
    const float x = record->corners[i][0], y = record->corners[i][1];
    record->corners[i][0] = x * m[0][0] * scale_x + y * m[1][0] + m[2][0];
    record->corners[i][1] = x * m[0][1] + y * m[1][1] * scale_y + m[2][1];
  }
  CompleteDrawRecordCorners(record);
}

void ApplyColor(GameFlashDrawRecord* record, const float* multiply, const float* add) {
  for (int32_t c = 0; c < 4; ++c) {
    record->color_multiply[c] = std::clamp(record->color_multiply[c] * multiply[c], 0.0f, 2.0f);
    record->color_add[c] = std::clamp(record->color_add[c] + add[c], 0.0f, 1.0f);
  }
}

void Rotate(GameFlashDrawRecord* record, const KtMatrix& r) {
  float (&c)[4][2] = record->corners;
  const float h = c[0][0] == -c[3][0] ? 0.0f : (c[3][0] - c[0][0]) * 0.5f;
  const float k = c[0][1] == -c[3][1] ? 0.0f : (c[3][1] - c[0][1]) * 0.5f;
  for (int32_t i = 0; i < 3; ++i) {
    const float x = c[i][0] - h, y = c[i][1] - k;
    c[i][0] = x * r.m[0][0] + y * r.m[1][0] + h;
    c[i][1] = x * r.m[0][1] + y * r.m[1][1] + k;
  }
  CompleteDrawRecordCorners(record);
}

}  // namespace

void CompleteDrawRecordCorners(GameFlashDrawRecord* record) {
  for (int32_t a = 0; a < 2; ++a)
    record->corners[3][a] = record->corners[1][a] + record->corners[2][a] - record->corners[0][a];
}

void ComposeDrawRecord(GameFlashDrawRecord* record, const GameFlashDrawParams& own, const GameFlashDrawParams* parent) {
  if (parent != nullptr && (parent->flags & kGameFlashDrawRotationOverride)) Rotate(record, parent->rotation);
  Transform(record, own.transform, 1.0f, 1.0f);
  ApplyColor(record, own.color_multiply, own.color_add);
  if (parent == nullptr) return;

  const uint32_t p = parent->flags;
  record->flags |= p;
  const bool scaled = (p & kGameFlashDrawScaleOverride) != 0;
  Transform(record, parent->transform, scaled ? parent->scale[0] : 1.0f, scaled ? parent->scale[1] : 1.0f);
  if (p & kGameFlashDrawPositionOffset) {
    for (float(&corner)[2] : record->corners) {
      corner[0] += parent->offset[0];
      corner[1] += parent->offset[1];
    }
  }
  ApplyColor(record, parent->color_multiply, parent->color_add);
  if (p & kGameFlashDrawColorOverride) {
    for (int32_t c = 0; c < 4; ++c) {
      record->color_multiply[c] = std::clamp(record->color_multiply[c] * parent->color_override[c], 0.0f, 2.0f);
      record->color_add[c] = std::clamp(record->color_add[c] * parent->color_override[c], 0.0f, 1.0f);
    }
  }
  if (p & kGameFlashDrawTexRectOverride) {
    for (int32_t i = 0; i < 4; ++i) record->tex_rect[i] = parent->tex_rect[i];
  }
  if (p & kGameFlashDrawTextureOverride) record->texture = parent->image;
  if (p & kGameFlashDrawTextureSource) {
    if (Kt2Texture* texture = GameGetFlashSourceTexture(parent->texture_kind, parent->texture_index))
      record->texture = texture;
  }
}
