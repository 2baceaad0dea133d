#pragma once
// The record every flash object fills for one quad (or text field) before it
// draws: where its corners land, which texture and rectangle it samples, and
// the colour terms, after the object's own parameters and its parent's have
// been composed into it.
#include <cstdint>

class Kt2Texture;
struct GameFlashDrawParams;

struct GameFlashDrawRecord {
  uint32_t flags = 0;
  Kt2Texture* texture = nullptr;
  // 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right; pixels of the
  // virtual screen (2D) or of the player's plane (3D).
  float corners[4][2] = {};
  float tex_rect[4] = {};                 // left, top, right, bottom
  float color_multiply[4] = {};           // kept in 0..2
  float color_add[4] = {};                // kept in 0..1
  uint8_t mask_threshold = 0;
};

// Moves the record through the object's own parameters `own` and, when given,
// its parent's: the parent's rotation override about the quad's centre, own
// matrix, own colour transform, then the parent's flags, matrix (with its
// scale override and position offset), colour transform, colour override,
// rectangle, image and screen-texture source.
void ComposeDrawRecord(GameFlashDrawRecord* record, const GameFlashDrawParams& own, const GameFlashDrawParams* parent);

// corner 3 = corner 1 + corner 2 - corner 0 (the quad stays a parallelogram).
void CompleteDrawRecordCorners(GameFlashDrawRecord* record);
