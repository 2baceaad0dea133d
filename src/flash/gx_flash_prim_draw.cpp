#include "flash/gx_flash_prim_draw.h"

#include "flash/game_flash_draw_record.h"

namespace {
bool g_alpha_clear_pending = false;
}  // namespace

void GxFlashApplyPrimBlendState(KtEnv*, uint32_t, int32_t) {}
void GxFlashDrawRecordQuad(KtEnv*, KtPassNode*, float, const GameFlashDrawRecord&, const GxFlashPrimDrawContext&) {}
void GxFlashDrawFlatQuad(KtEnv*, KtPassNode*, float, const GameFlashDrawRecord&, const GxFlashPrimDrawContext&) {}
void GxFlashDrawTexturedQuad(KtEnv*, KtPassNode*, float, const GameFlashDrawRecord&, const GxFlashPrimDrawContext&) {}
void GxFlashDrawMaskClear(KtEnv*, KtPassNode*, float, const GameFlashDrawRecord&) {}
bool GxFlashAlphaClearPending() { return g_alpha_clear_pending; }
void GxFlashSetAlphaClearPending(bool pending) { g_alpha_clear_pending = pending; }
