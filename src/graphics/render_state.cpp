#include "graphics/render_state.h"

#include "graphics/draw_command.h"
#include "graphics/graphic_server.h"

// The clear callbacks record into the graphic server's deferred context while
// the video thread plays a frame back. Without a graphic server (tests of the
// environment alone) they have nothing to draw into and do nothing.

namespace {

// Colour targets of slots 0-3 of the captured state, cleared with its colour.
void ClearColorTargets(const KtRenderState* state) {
  KtGraphicServer* server = KtGraphicServer::GetInstance();
  if (server == nullptr || state == nullptr) return;
  for (int32_t slot = kKtRenderTargetColor0; slot < kKtRenderTargetDepth; ++slot) {
    if (state->render_targets[slot] != nullptr)
      server->ClearTarget(static_cast<KtRenderTarget*>(state->render_targets[slot]), state->clear_color);
  }
}

void ClearDepthTarget(const KtRenderState* state) {
  KtGraphicServer* server = KtGraphicServer::GetInstance();
  if (server == nullptr || state == nullptr || state->render_targets[kKtRenderTargetDepth] == nullptr) return;
  server->ClearDepthTarget(static_cast<KtRenderTarget*>(state->render_targets[kKtRenderTargetDepth]), 1.0f, 0);
}

}  // namespace

// Draws come with the graphics pipeline; a plain command has nothing to draw yet.
void KtEngineDefaultDrawCallback(const KtDrawCommand* /*command*/) {}

void KtEngineClearColorCallback(const KtDrawCommand* command) {
  if (command != nullptr) ClearColorTargets(command->state);
}

void KtEngineClearDepthCallback(const KtDrawCommand* command) {
  if (command != nullptr) ClearDepthTarget(command->state);
}

void KtEngineClearColorDepthCallback(const KtDrawCommand* command) {
  if (command == nullptr) return;
  ClearColorTargets(command->state);
  ClearDepthTarget(command->state);
}
