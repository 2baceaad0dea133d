#pragma once
// Drawing of one flash quad from its composed draw record: the blend and mask
// state, flat and textured quads in 2D and 3D, the alpha-clear quad, and the
// two masking techniques (destination alpha, or a mask texture handed to the
// objects under the mask). Shapes draw through these; text objects and
// sprites reuse the blend state.
#include <cstdint>

#include "kernel/engine_math.h"

class Kt2Texture;
struct KtEnv;
struct KtPassNode;
struct GameFlashDrawRecord;

// What the masks of one player hand to the objects under them in the
// mask-texture technique. The player clears `texture` at the start of each draw.
struct GxFlashClipMaskState {
  Kt2Texture* texture = nullptr;
  float display_corners[4][2] = {};  // display pixels
  float clip_corners[4][2] = {};     // clip space
};

// One quad of a shape record, as the file stores it.
struct GxFlashPrimQuad {
  int32_t texture_slot;  // negative: flat colour
  uint32_t color;        // 0xRRGGBBAA, each channel byte / 255 x 2
  int32_t left, right, top, bottom;
};

// What a prim takes from its player (and itself) while drawing.
struct GxFlashPrimDrawContext {
  Kt2Texture* const* textures = nullptr;     // the player's texture table
  const int32_t (*sources)[2] = nullptr;     // its texture sources {kind, index}, kind -1 none
  int32_t texture_count = 0;
  uint8_t mask_threshold = 1;
  int32_t clip_mask_mode = 0;
  GxFlashClipMaskState* clip_mask = nullptr;
  int32_t is_3d = 0;
  const KtMatrix* world_matrix = nullptr;    // 3D: the player's world matrix
  int32_t no_camera_transform = 0;
  int32_t view = 0;                          // 3D: the view whose camera planes are used
  uint8_t directive_flags = 0;               // 1 rectangle, 2 scrolling: wrap addressing
};

// Blend, write mask and mask state of a flat or textured quad with these flags.
void GxFlashApplyPrimBlendState(KtEnv* env, uint32_t flags, int32_t clip_mask_mode);
// Records the quad (state pushed and popped around it): a flat quad when the
// record has no texture, else textured; flag 0x10000 draws the alpha clear.
void GxFlashDrawRecordQuad(KtEnv* env, KtPassNode* node, float sort_key, const GameFlashDrawRecord& record,
                           const GxFlashPrimDrawContext& context);
void GxFlashDrawFlatQuad(KtEnv* env, KtPassNode* node, float sort_key, const GameFlashDrawRecord& record,
                         const GxFlashPrimDrawContext& context);
void GxFlashDrawTexturedQuad(KtEnv* env, KtPassNode* node, float sort_key, const GameFlashDrawRecord& record,
                             const GxFlashPrimDrawContext& context);
void GxFlashDrawMaskClear(KtEnv* env, KtPassNode* node, float sort_key, const GameFlashDrawRecord& record);

// The process-wide "right after an alpha clear" flag: set by the clear quad,
// consumed by the next plain mask.
bool GxFlashAlphaClearPending();
void GxFlashSetAlphaClearPending(bool pending);
