#include "postprocess/postprocess_fade_cover.h"

#include "graphics/render_target.h"
#include "postprocess/postprocess_screen_pass.h"
#include "postprocess/postprocess_server.h"
#include "postprocess/postprocess_shader_blocks.h"

KtPostprocessFadeCover::KtPostprocessFadeCover() = default;

KtPostprocessFadeCover::~KtPostprocessFadeCover() { ReleaseWorkBuffer(); }

void KtPostprocessFadeCover::ShaderValues(const FadeScreenCover& cover, float values[4]) {
  for (int32_t i = 0; i < 3; ++i) values[i] = cover.color[i];
  const float coverage = cover.coverage < 0.0f ? 0.0f : cover.coverage > 1.0f ? 1.0f : cover.coverage;
  values[3] = cover.still != 0 ? -coverage : coverage;
}

void KtPostprocessFadeCover::ReleaseWorkBuffer() {
  if (work_ == nullptr) return;
  if (KtPostprocessServer* postprocess = KtPostprocessServer::GetInstance()) postprocess->ReleaseWorkBufferOf(work_, 0);
  work_ = nullptr;
}

bool KtPostprocessFadeCover::Record(KtEnv* env, KtPassNode* node, KtRenderTarget* frame, KtRenderTarget* still,
                                    const FadeScreenCover& cover, float sort_key) {
  KtPostprocessServer* postprocess = KtPostprocessServer::GetInstance();
  if (cover.coverage <= 0.0f || (cover.still != 0 && still == nullptr)) {
    ReleaseWorkBuffer();
    return false;
  }
  if (env == nullptr || node == nullptr || frame == nullptr || postprocess == nullptr || still == frame) return false;
  // Kept from frame to frame while the cover shows: a buffer given back at
  // once could be lent again within the frame and overwritten at this node.
  if (work_ != nullptr && (work_->width != frame->width || work_->height != frame->height)) ReleaseWorkBuffer();
  if (work_ == nullptr) work_ = postprocess->AcquireWorkBufferLike(frame, 0);
  if (work_ == nullptr) return false;
  if (pass_ == nullptr)
    pass_ = std::make_unique<KtPostprocessScreenPass>(kPostprocessPsFade, "postprocess: the fade pixel shader");
  if (!KtPostprocessServer::CopyTargetAt(env, node, frame, work_, sort_key)) return false;
  float values[4];
  ShaderValues(cover, values);
  // The plain fades read the picture again in the second slot.
  return pass_->Record(env, node, work_, still != nullptr ? still : work_, frame, values, sort_key) != nullptr;
}
