#include "postprocess/postprocess_server.h"

#include <cstring>

#include "graphics/env.h"
#include "graphics/render_target.h"

KtPostprocessServer::KtPostprocessServer(const KtPostprocessTargetDesc* table, int32_t count)
    : table_(table), count_(count > 0 ? count : 0) {
  RefreshTargetSizes();
}

KtPostprocessServer::~KtPostprocessServer() {
  KtEngineServers& servers = KtGetEngineServers();
  if (servers.postprocess == this) servers.postprocess = nullptr;
}

void KtPostprocessServer::RefreshTargetSizes() {
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  if (graphic == nullptr) return;
  target_width_ = graphic->GetDisplayWidth();
  target_height_ = graphic->GetDisplayHeight();
}

void KtPostprocessServer::CopyTarget(KtEnv* env, KtRenderTarget* source, KtRenderTarget* destination) {
  if (env == nullptr) return;
  CopyTargetAt(env, env->GetPassNode(kKtPassSystemTerm), source, destination);
}

bool KtPostprocessServer::CopyTargetAt(KtEnv* env, KtPassNode* node, KtRenderTarget* source,
                                       KtRenderTarget* destination, float sort_key) {
  if (env == nullptr || node == nullptr || source == nullptr || destination == nullptr || source == destination) return false;
  env->PushState();
  env->SetDrawCallback(&CopyCallback);
  KtDrawCommand* command = env->AddDrawCommand(node, sort_key, sizeof(KtPostprocessCopy));
  if (command != nullptr) {
    const KtPostprocessCopy copy{source, destination};
    std::memcpy(command->payload(), &copy, sizeof(copy));
  }
  env->PopState();
  return command != nullptr;
}

int32_t KtPostprocessServer::CopyCallback(const KtDrawCommand* command, const KtRenderPipeline*, void*) {
  if (command == nullptr || command->payload_size < sizeof(KtPostprocessCopy)) return 0;
  KtPostprocessCopy copy;
  std::memcpy(&copy, command->payload(), sizeof(copy));
  // Played back on the video thread: the copy goes into the deferred context.
  if (KtIGraphicServer* graphic = KtGetEngineServers().graphic) graphic->CopyTarget(copy.destination, copy.source);
  return 1;
}

KtRenderTarget* KtPostprocessServer::GetFinalTarget() {
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  return graphic != nullptr ? graphic->GetFrameTarget() : nullptr;
}

KtRenderTarget* KtPostprocessServer::GetCaptureTexture(int32_t index) {
  const int32_t slot = ((index % kKtPostprocessCaptureCount) + kKtPostprocessCaptureCount) % kKtPostprocessCaptureCount;
  return captures_[slot];
}

KtRenderTarget* KtPostprocessServer::AcquireWorkBufferLike(KtRenderTarget* target, int32_t shift) {
  // Full-size requests take any free buffer (the pool's buffers have the
  // display size); a shifted request only a buffer of the shifted size.
  if (target == nullptr || shift < 0 || shift > 15) return nullptr;
  for (int32_t i = 0; i < kWorkBufferCount; ++i) {
    const KtRenderTarget* buffer = work_buffers_[i];
    if (buffer != nullptr && shift != 0 &&
        (buffer->width != target->width >> shift || buffer->height != target->height >> shift))
      continue;
    if (work_buffers_[i] != nullptr && !work_buffer_busy_[i] && work_buffers_[i] != target) {
      work_buffer_busy_[i] = 1;
      return work_buffers_[i];
    }
  }
  return nullptr;
}

void KtPostprocessServer::ReleaseWorkBufferOf(KtRenderTarget* buffer, int32_t /*flags*/) {
  for (int32_t i = 0; i < kWorkBufferCount; ++i)
    if (buffer != nullptr && work_buffers_[i] == buffer) work_buffer_busy_[i] = 0;
}

bool KtPostprocessServer::AddWorkBuffer(KtRenderTarget* buffer) {
  for (int32_t i = 0; i < kWorkBufferCount; ++i) {
    if (work_buffers_[i] == nullptr) {
      work_buffers_[i] = buffer;
      work_buffer_busy_[i] = 0;
      return true;
    }
  }
  return false;
}

int32_t KtPostprocessServer::busy_work_buffers() const {
  int32_t busy = 0;
  for (int32_t flag : work_buffer_busy_) busy += flag;
  return busy;
}
