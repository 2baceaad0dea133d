#include "graphics/render_state.h"

// There is no device behind the engine's callbacks yet: playing a command back
// has nothing to draw into, so they only mark where the device work will go.
void KtEngineDefaultDrawCallback(const KtDrawCommand* /*command*/) {}
void KtEngineClearColorCallback(const KtDrawCommand* /*command*/) {}
void KtEngineClearDepthCallback(const KtDrawCommand* /*command*/) {}
void KtEngineClearColorDepthCallback(const KtDrawCommand* /*command*/) {}
