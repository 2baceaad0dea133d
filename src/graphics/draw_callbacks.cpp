// The engine's draw callbacks: each runs on the video thread through the
// engine executor (draw_execution.h); unbound (no graphic server, no test
// context) they do nothing and still count as run.
#include "graphics/draw_execution.h"
#include "graphics/render_state.h"

namespace {

KtDrawExecutor& Executor(const KtRenderPipeline* pipeline) {
  KtDrawExecutor& executor = KtDrawGetExecutor();
  executor.Apply(pipeline);
  return executor;
}

}  // namespace

int32_t KtEngineDefaultDrawCallback(const KtDrawCommand*, const KtRenderPipeline* pipeline, void*) {
  Executor(pipeline).Draw(pipeline);
  return 1;
}

int32_t KtEngineApplyOnlyCallback(const KtDrawCommand*, const KtRenderPipeline* pipeline, void*) {
  Executor(pipeline);
  return 1;
}

int32_t KtEngineFullApplyCallback(const KtDrawCommand*, const KtRenderPipeline* pipeline, void*) {
  KtDrawGetExecutor().ForgetLastPipeline();
  Executor(pipeline);
  return 1;
}

int32_t KtEngineClearColorCallback(const KtDrawCommand*, const KtRenderPipeline* pipeline, void*) {
  Executor(pipeline).ClearColor(pipeline);
  return 1;
}

int32_t KtEngineClearDepthCallback(const KtDrawCommand*, const KtRenderPipeline* pipeline, void*) {
  Executor(pipeline).ClearDepthStencil(pipeline, platform::kGpuClearDepth);
  return 1;
}

int32_t KtEngineClearDepthStencilCallback(const KtDrawCommand*, const KtRenderPipeline* pipeline, void*) {
  Executor(pipeline).ClearDepthStencil(pipeline, platform::kGpuClearDepth | platform::kGpuClearStencil);
  return 1;
}

int32_t KtEngineClearStencilCallback(const KtDrawCommand*, const KtRenderPipeline* pipeline, void*) {
  Executor(pipeline).ClearDepthStencil(pipeline, platform::kGpuClearStencil);
  return 1;
}

int32_t KtEngineClearColorDepthCallback(const KtDrawCommand*, const KtRenderPipeline* pipeline, void*) {
  KtDrawExecutor& executor = Executor(pipeline);
  executor.ClearColor(pipeline);
  executor.ClearDepthStencil(pipeline, platform::kGpuClearDepth | platform::kGpuClearStencil);
  return 1;
}

bool KtDrawIsEngineCallback(KtDrawCallback callback) {
  return callback == &KtEngineDefaultDrawCallback || callback == &KtEngineApplyOnlyCallback ||
         callback == &KtEngineFullApplyCallback || callback == &KtEngineClearColorCallback ||
         callback == &KtEngineClearDepthCallback || callback == &KtEngineClearDepthStencilCallback ||
         callback == &KtEngineClearStencilCallback || callback == &KtEngineClearColorDepthCallback;
}
