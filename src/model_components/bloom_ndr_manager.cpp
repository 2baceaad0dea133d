#include "model_components/bloom_ndr_manager.h"

#include <new>

#include "graphics/render_buffer.h"
#include "graphics/render_target.h"
#include "kernel/log.h"
#include "kernel/window_post_batch.h"

BloomNdrManager::BloomNdrManager(KtTask* parent, int32_t display_width, int32_t display_height)
    : KtTask(parent, "BloomNdrManager") {
  const int32_t width = display_width / 2, height = display_height / 2;
  if (width <= 0 || height <= 0) {
    KtLog(KtLogLevel::kWarning, "bloom: no targets for a display of %dx%d", display_width, display_height);
    return;
  }
  color_buffer_ = new (std::nothrow) Kt2RenderBuffer(Kt2RenderBuffer::kKindColor, uint32_t(width), uint32_t(height),
                                                     1, 0, Kt2RenderBuffer::kMemoryVram);
  depth_buffer_ = new (std::nothrow) Kt2RenderBuffer(Kt2RenderBuffer::kKindDepth, uint32_t(width), uint32_t(height),
                                                     1, 0, Kt2RenderBuffer::kMemoryVram);
  if (color_buffer_ != nullptr)
    color_ = new (std::nothrow) KtRenderTarget(color_buffer_->CreateTargetRecord("BloomNdr Color", 0));
  if (depth_buffer_ != nullptr)
    depth_ = new (std::nothrow) KtRenderTarget(depth_buffer_->CreateTargetRecord("BloomNdr Depth", 0));
  if (color_ == nullptr || depth_ == nullptr)
    KtLog(KtLogLevel::kError, "bloom: no targets of %dx%d", width, height);
}

BloomNdrManager::~BloomNdrManager() {
  KtReleaseRenderTarget(color_);
  KtReleaseRenderTarget(depth_);
  delete color_buffer_;
  delete depth_buffer_;
}

void BloomNdrManager::SetMode(int32_t mode) {
  if (requested_.load() == mode && mode_.load() == mode) return;
  requested_.store(mode);
  PostMode();
}

void BloomNdrManager::SetModeNow(int32_t mode) {
  requested_.store(mode);
  mode_.store(mode);
}

void BloomNdrManager::PostMode() {
  const ModePost post{this, requested_.load()};
  KtWindowPostBatch::Post(&BloomNdrManager::_ApplyMode, &post, sizeof(post));
}

void BloomNdrManager::_ApplyMode(void* payload) {
  const auto* post = static_cast<const ModePost*>(payload);
  post->manager->SetModeNow(post->mode);
}
