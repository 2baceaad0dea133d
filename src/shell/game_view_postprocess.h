#pragma once
// Running a view's postprocess chains on the window thread, and the posted
// edits that change them (the GameServer methods SetViewPostprocess,
// SetViewPostChain, SetViewFillPostprocess, ResetViewPostprocess,
// ApplyView3DChain and ApplyViewPostChain are defined in the .cpp).
//
// The 3D chain runs at the view's 3DPP node on the freshly drawn scene and
// ends in the view's output target; without a 3D chain the scene is copied
// there plainly. The post chain runs at the view's POST node on that output.
#include <cstddef>
#include <cstdint>

#include "shell/game_view_postprocess_chain.h"
#include "shell/game_views.h"

struct KtEnv;
struct KtPassNode;
struct KtRenderTarget;

// The check word of a posted edit; a command without it changes nothing.
constexpr uint32_t kViewPostprocessCheckWord = 0x12345678u;

// The payload of a posted edit.
struct ViewPostprocessEdit {
  class GameServer* server;
  const void* block;  // null: remove the priority's nodes only
  uint32_t size;      // bytes of the block
  int32_t view;
  int32_t priority;
  float weight;
  uint32_t check;
  int32_t post;  // 0 the 3D chain, 1 the post chain
};

// The command of a posted edit (runs on the window thread).
void ApplyViewPostprocessEdit(void* payload);

// The targets one run of a chain works with.
struct ViewPostprocessTargets {
  KtRenderTarget* scene_color = nullptr;
  KtRenderTarget* scene_depth = nullptr;
  KtRenderTarget* output_color = nullptr;
  KtRenderTarget* output_depth = nullptr;
  // The other destination, before the output start and after it.
  KtRenderTarget* scratch = nullptr;
  // The view's region (3D chain) or null: the passes' stencil test.
  const ViewRegion* region = nullptr;
  // The view's clip distances this frame (the scene depth's), for the
  // effects that read distances from the depth; 0 unknown.
  float near_clip = 0.0f;
  float far_clip = 0.0f;
};

// Records every node of `chain` at `node`: two targets alternate as
// destinations (the scene colour and the scratch target, from the
// output-start node on the output colour and the scratch target); each
// node writes from the current source into its destination, which becomes
// the next source; the depth-stencil target is the scene depth, from the
// output start on the output depth. `clear_output_depth`: the 3D chain
// prepares the output's depth and stencil at the output start.
// `logic_frames`: how often the animated effects step.
//
// Each effect gets the targets its kind reads (KtPostprocessDrawInputs): the
// depth target (the depth linearisation reads it instead of the source; the
// depth of field with the view's clip distances), the
// postprocess server's luminance targets (the high- and average-luminance
// kinds write there instead), work buffers like the scene colour (three at a
// quarter for the depth of field, a half to a sixteenth for the NDR bloom,
// given back after the draw), the heat shimmer's texture from the resident
// data and the touch filter's current target. Around its draw the pass
// defaults carry the region's stencil test (equal to its reference, else
// always), with the depth-stencil target for most kinds. An effect that
// records nothing yet passes the picture on with a copy. Returns the number
// of nodes that recorded a pass.
int32_t RunViewPostprocessChain(KtEnv* env, const ViewPostprocessChain& chain, KtPassNode* node,
                                const ViewPostprocessTargets& targets, bool clear_output_depth,
                                int32_t logic_frames);
