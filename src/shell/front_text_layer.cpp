#include "shell/front_text_layer.h"

#include "graphics/builtin_vertex_declarations.h"
#include "graphics/env.h"
#include "graphics/screen_units.h"
#include "kernel/dynamic_packet.h"
#include "kernel/engine_servers.h"
#include "resource/builtin_shader.h"
#include "shell/game_server.h"
#include "text/text_print.h"

namespace {

constexpr int32_t kDepthTestAlways = 7;
constexpr int32_t kTriangleStrip = 5;
constexpr int32_t kSrcAlpha = 4, kInvSrcAlpha = 5;
// A node draws its commands from the highest sort key down, and the text goes
// out at 0: the rectangles come before it, in call order.
constexpr float kFirstRectSortKey = 1024.0f;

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
  rects_ = 0;
  return true;
}

void FrontTextLayer::FillRect(float left, float top, float right, float bottom, uint32_t rgba) {
  if (env_ == nullptr || node_ == nullptr || env_->packet() == nullptr) return;
  struct Vertex {
    float x, y;
    uint32_t color;
  };
  static_assert(sizeof(Vertex) == 12);
  auto* vertices = static_cast<Vertex*>(env_->packet()->Alloc(4 * sizeof(Vertex)));
  if (vertices == nullptr) return;
  env_->PushState();
  env_->ResetFixedState();
  env_->SetVirtualScreen(1920.0f, 1080.0f);
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  env_->SetRenderTarget(kKtRenderTargetColor0, graphic != nullptr ? graphic->GetRenderColorTarget() : nullptr);
  env_->SetRenderTarget(kKtRenderTargetDepth, graphic != nullptr ? graphic->GetRenderDepthTarget() : nullptr);
  env_->SetDepthTest(0, kDepthTestAlways);
  env_->SetDepthWrite(0);
  env_->SetBlendEnable(0, 1);
  env_->SetBlendFactor(kSrcAlpha, kInvSrcAlpha, kSrcAlpha, kInvSrcAlpha);
  env_->SetBlendOp(0, 0);
  env_->SetColorWriteMask(0, 15);
  env_->SetVertexShader(GetBuiltinVertexShader(1));  // position and colour
  env_->SetPixelShader(GetBuiltinPixelShader(0));    // the vertex colour
  env_->SetVertexDeclaration(GetVertexDeclarationP2C());
  env_->SetDefaultDrawCallback();
  const float corners[4][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
  for (int32_t i = 0; i < 4; ++i) {
    ScreenToClip(corners[i][0], corners[i][1], &vertices[i].x, &vertices[i].y);
    vertices[i].color = rgba;
  }
  env_->SetPrimitive(0, kTriangleStrip, 0, 0);
  env_->SetVertexStream(0, vertices, sizeof(Vertex), 4);
  env_->AddDrawCommand(node_, kFirstRectSortKey - float(rects_++), 0);
  env_->PopState();
}

void FrontTextLayer::End() {
  KtTextFlushTo(node_, 0.0f, kDepthTestAlways);
  KtTextPopState();
  env_->PopState();
}
