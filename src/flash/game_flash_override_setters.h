#pragma once
// The override setters shared by placed sprites and per-name override records:
// each sets its flag bit and fields in a set of draw parameters.
#include <cstdint>

#include "flash/game_flash_draw_params.h"

namespace flash_overrides {

void SetColor(GameFlashDrawParams* p, float r, float g, float b, float a);
void SetAlpha(GameFlashDrawParams* p, float a);
void SetPosition(GameFlashDrawParams* p, float x, float y);
void SetScale(GameFlashDrawParams* p, float x, float y);
void SetRotation(GameFlashDrawParams* p, float radians);
void SetTexture(GameFlashDrawParams* p, Kt2Texture* texture);
void SetTextureSource(GameFlashDrawParams* p, int32_t kind, int32_t index);
void SetTexCoords(GameFlashDrawParams* p, float u0, float v0, float u1, float v1);
void SetBlendType(GameFlashDrawParams* p, int32_t type);  // 0-3; others change nothing
void SetFlag(GameFlashDrawParams* p, uint32_t bit, bool on);

// Copies what a record overrides into a sprite's own parameters: the fields of
// each override bit the record has set, and its blend and drawing bits (bits the
// record has cleared clear nothing).
void ApplyRecord(GameFlashDrawParams* sprite, const GameFlashDrawParams& record);

}  // namespace flash_overrides
