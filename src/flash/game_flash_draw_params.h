#pragma once
// The drawing context handed down a flash display tree, and the own
// parameters every displayed object keeps: its 3 x 3 transform, colour
// transform and the override fields that sprites and the player set. The
// flag word is shared with the per-quad draw record (game_flash_draw_record.h).
#include <cstdint>

#include "kernel/engine_math.h"

class Kt2Texture;

// Flag bits of GameFlashDrawParams::flags and GameFlashDrawRecord::flags.
enum : uint32_t {
  kGameFlashDrawTextureOverride = 0x1,      // the parent's image replaces the quad's texture
  kGameFlashDrawPositionOffset = 0x2,       // the parent's offset is added after its matrix
  kGameFlashDrawTexRectOverride = 0x4,      // the parent's rectangle replaces the quad's
  kGameFlashDrawScaleOverride = 0x8,        // the parent's scale multiplies its matrix diagonal
  kGameFlashDrawColorOverride = 0x10,       // the parent's override colour multiplies both colour terms
  kGameFlashDrawRotationOverride = 0x20,    // the parent's rotation turns the quad about its centre
  kGameFlashDrawBlendAdd = 0x400,           // additive (wins over 0x800 and 0x40000)
  kGameFlashDrawBlendSubtract = 0x800,      // subtract operation
  kGameFlashDrawUnderMask = 0x1000,         // drawn through a mask
  kGameFlashDrawIsMask = 0x2000,            // the object writes a mask
  kGameFlashDrawWriteAlpha = 0x4000,        // colour writes include alpha
  kGameFlashDrawGrayScale = 0x8000,
  kGameFlashDrawAlphaClear = 0x10000,       // the quad clears destination alpha instead of drawing
  kGameFlashDrawPointSample = 0x20000,      // point sampling instead of linear
  kGameFlashDrawBlendAdd2 = 0x40000,        // additive, the same state as 0x400 for shapes
  kGameFlashDrawTextureSource = 0x80000,    // the parent's texture kind selects a screen texture
  kGameFlashDrawFromSource = 0x100000,      // set while drawing: the texture came from a texture source
  kGameFlashDraw3D = 0x200000,              // set while drawing: the player draws in 3D
};

struct GameFlashDrawParams {
  uint32_t flags = 0;
  Kt2Texture* image = nullptr;                    // texture override
  float offset[2] = {0.0f, 0.0f};                 // position offset x, y
  float scale[2] = {0.0f, 0.0f};                  // scale override x, y
  float color_override[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  KtMatrix rotation = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  float tex_rect[4] = {0.0f, 0.0f, 0.0f, 0.0f};   // u0, v0, u1, v1
  // Rows (a, b, 0), (c, d, 0), (tx, ty, 1): x' = x a + y c + tx, y' = x b + y d + ty.
  float transform[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  float color_multiply[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float color_add[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  int32_t ruby = 0;
  float ruby_scale = 0.5f;
  int32_t texture_kind = -1;  // -1 none, 0-4 a screen texture (GameFlashDrawServices)
  int32_t texture_index = 0;

  void Reset() { *this = GameFlashDrawParams(); }
  // Copies a 3 x 3 matrix (9 floats, row by row) and a colour transform
  // (multiply r, g, b, a, then add r, g, b, a); either may be null.
  void SetTransform(const float* matrix9);
  void SetColorTransform(const float* color8);
};
