#include "postprocess/postprocess_fxaa.h"

#include <cstring>

#include "graphics/env.h"
#include "kernel/engine_servers.h"

KtDrawCommand* KtPostprocessFXAA::Draw(KtEnv* env, KtPassNode* node, KtRenderTarget* source,
                                       KtRenderTarget* destination) {
  if (env == nullptr || node == nullptr || source == nullptr || destination == nullptr || source == destination)
    return nullptr;
  env->PushState();
  env->SetRenderTarget(kKtRenderTargetColor0, destination);
  env->SetDrawCallback(&DrawCallback);
  KtDrawCommand* command = env->AddDrawCommand(node, 0.0f, sizeof(KtPostprocessFXAADraw));
  if (command != nullptr) {
    const KtPostprocessFXAADraw draw{source, destination, 1.0f, 0};
    std::memcpy(command->payload(), &draw, sizeof(draw));
  }
  env->PopState();
  return command;
}

int32_t KtPostprocessFXAA::DrawCallback(const KtDrawCommand* command, const KtRenderPipeline*, void*) {
  if (command == nullptr || command->payload_size < sizeof(KtPostprocessFXAADraw)) return 0;
  KtPostprocessFXAADraw draw;
  std::memcpy(&draw, command->payload(), sizeof(draw));
  if (KtIGraphicServer* graphic = KtGetEngineServers().graphic) graphic->CopyTarget(draw.destination, draw.source);
  return 1;
}
