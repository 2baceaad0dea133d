#pragma once
// The clears of the frame's targets: a view's targets at its INIT pass, and
// the display targets under the screen passes when the views do not cover
// them. Clears take the largest sort key, so they come first in their node.
#include <cstdint>

#include "shell/game_views.h"

struct KtDrawCommand;

// The clear colour's bytes, lowest first, as red, green, blue, alpha in 0..1.
void ClearColorToFloats(uint32_t clear_color, float rgba[4]);

// Records at `node` a clear of `depth` (depth and stencil) and, with
// `clear_colour`, of `color` in `clear_color`. The environment's current state
// is left as it was. Null when nothing could be recorded.
KtDrawCommand* RecordTargetClear(KtEnv* env, KtPassNode* node, KtRenderTarget* color, KtRenderTarget* depth,
                                 uint32_t clear_color, bool clear_colour);

// A view without a region: its whole render-size targets cleared at its INIT
// node (the colour only with `clear_flag` 1). Null when the view has no node
// this frame.
KtDrawCommand* ClearViewTargetFull(const GameViews& views, int32_t view, KtEnv* env, KtRenderTarget* color,
                                   KtRenderTarget* depth, uint32_t clear_color, int32_t clear_flag);

// The root task's phase-3 clear: the display targets cleared at `screen_root`
// when the views do not cover them; otherwise nothing (null).
KtDrawCommand* RecordDisplayClear(const GameViews& views, KtEnv* env, KtPassNode* screen_root, KtRenderTarget* color,
                                  KtRenderTarget* depth, uint32_t clear_color);
