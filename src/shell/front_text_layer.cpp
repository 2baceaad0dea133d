#include "shell/front_text_layer.h"

#include "graphics/env.h"
#include "kernel/engine_servers.h"
#include "shell/game_server.h"
#include "text/text_print.h"

namespace {

constexpr int32_t kDepthTestAlways = 7;

}  // namespace

bool FrontTextLayer::Begin() {
  GameServer* server = GameServer::GetInstance();
  env_ = server != nullptr ? server->main_env() : nullptr;
  node_ = server != nullptr ? server->views().GetFront2DCamera() : nullptr;
  if (env_ == nullptr || node_ == nullptr) return false;
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  env_->PushState();
  env_->SetRenderTarget(kKtRenderTargetColor0, graphic != nullptr ? graphic->GetRenderColorTarget() : nullptr);
  env_->SetRenderTarget(kKtRenderTargetDepth, graphic != nullptr ? graphic->GetRenderDepthTarget() : nullptr);
  KtTextPushState();
  KtTextSetUserQueue(1);
  KtTextSetAlign(1);
  KtTextSetSingleLine(1);
  return true;
}

void FrontTextLayer::End() {
  KtTextFlushTo(node_, 0.0f, kDepthTestAlways);
  KtTextPopState();
  env_->PopState();
}
