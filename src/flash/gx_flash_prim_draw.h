#pragma once
// Drawing of one flash quad from its composed draw record: the blend and mask
// state, flat and textured quads in 2D and 3D, the alpha-clear quad, and the
// two masking techniques (destination alpha, or a mask texture handed to the
// objects under the mask); and the batching of consecutive quads with the
// same state into one draw command. Shapes draw through these; text objects
// and sprites reuse the blend state.
#include <cstdint>

class GxFlashPlayer;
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

// What a prim takes from its player (and itself) while drawing. The texture
// slots come from `player` when set, else from the two tables.
struct GxFlashPrimDrawContext {
  const GxFlashPlayer* player = nullptr;
  Kt2Texture* const* textures = nullptr;     // a texture table
  const int32_t (*sources)[2] = nullptr;     // its texture sources {kind, index}, kind -1 none
  int32_t texture_count = 0;
  uint8_t mask_threshold = 1;
  int32_t clip_mask_mode = 0;
  GxFlashClipMaskState* clip_mask = nullptr;
  int32_t is_3d = 0;
  const float* world_matrix = nullptr;       // 3D: the player's world matrix, 16 floats for row vectors
  int32_t no_camera_transform = 0;
  int32_t view = 0;                          // 3D: the view whose camera values are used
  uint8_t directive_flags = 0;               // 1 rectangle, 2 scrolling: wrap addressing
};

// Draws the quad of the record: a flat quad when the record has no texture,
// else textured; flag 0x10000 draws the alpha clear. The quad's state is set
// between a push and a pop of the env state. Inside a batch scope the flat
// and textured quads wait: consecutive ones that set the same state (shaders,
// textures, blend and mask state, constants, node and sort key) go out as one
// draw command with one vertex stream, in their order.
void GxFlashDrawRecordQuad(KtEnv* env, KtPassNode* node, float sort_key, const GameFlashDrawRecord& record,
                           const GxFlashPrimDrawContext& context);
// Records the waiting quads first, then the alpha clear.
void GxFlashDrawMaskClear(KtEnv* env, KtPassNode* node, float sort_key, const GameFlashDrawRecord& record);

// While a scope is open on the thread, quads are batched; the outermost scope
// records what waits when it closes. Scopes nest. Anything that records other
// commands while a scope is open calls GxFlashFlushQuads first, so that the
// drawing order stays as recorded.
class GxFlashQuadBatchScope {
 public:
  GxFlashQuadBatchScope();
  ~GxFlashQuadBatchScope();
  GxFlashQuadBatchScope(const GxFlashQuadBatchScope&) = delete;
  GxFlashQuadBatchScope& operator=(const GxFlashQuadBatchScope&) = delete;
};
void GxFlashFlushQuads();

// The process-wide "right after an alpha clear" flag: set by the clear quad,
// consumed by the next plain mask.
bool GxFlashAlphaClearPending();
void GxFlashSetAlphaClearPending(bool pending);
