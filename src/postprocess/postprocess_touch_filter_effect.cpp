#include "postprocess/postprocess_touch_filter_effect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "postprocess/postprocess_screen_pass.h"
#include "postprocess/postprocess_server.h"
#include "postprocess/postprocess_shader_blocks.h"

PostprocessTouchFilter::PostprocessTouchFilter() : KtPostprocessEffect("PostprocessTouchFilter") {}
PostprocessTouchFilter::~PostprocessTouchFilter() = default;

std::span<const KtPostprocessParameter> PostprocessTouchFilter::Parameters() const {
  static const KtPostprocessParameter kList[] = {
      KT_POSTPROCESS_PARAMETER(Params, "Intensity", kFloat, 1, intensity),
  };
  return kList;
}

bool PostprocessTouchFilter::ReadParameterData(const uint8_t* data, size_t size) {
  if (data == nullptr || size < sizeof(Params)) return false;
  std::memcpy(&p_, data, sizeof(Params));
  return true;
}

KtDrawCommand* PostprocessTouchFilter::Draw(KtEnv* env, KtPassNode* node, const KtPostprocessDrawInputs& inputs) {
  KtRenderTarget* source = inputs.source;
  KtRenderTarget* destination = inputs.destination;
  if (env == nullptr || node == nullptr || source == nullptr || destination == nullptr ||
      inputs.touch_target == nullptr || inputs.touch_target == destination)
    return nullptr;
  if (pass_ == nullptr)
    pass_ = std::make_unique<KtPostprocessScreenPass>(kPostprocessPsTouchFilter,
                                                      "postprocess: the touch filter pixel shader");
  const float intensity = std::isfinite(p_.intensity) ? std::clamp(p_.intensity, 0.0f, 1.0f) : 1.0f;
  const float values[4] = {intensity, 0.0f, 0.0f, 0.0f};
  if (source != destination) return pass_->Record(env, node, source, inputs.touch_target, destination, values);
  // In place (a chain of this step alone writes where it reads): the picture
  // goes through a work buffer first.
  KtPostprocessServer* postprocess = KtPostprocessServer::GetInstance();
  KtRenderTarget* work = postprocess != nullptr ? postprocess->AcquireWorkBufferLike(source, 0) : nullptr;
  if (work == nullptr) return nullptr;
  KtDrawCommand* command = nullptr;
  if (KtPostprocessServer::CopyTargetAt(env, node, source, work))
    command = pass_->Record(env, node, work, inputs.touch_target, destination, values);
  // Recorded passes run in order at the node: a later borrower writes after these read it.
  postprocess->ReleaseWorkBufferOf(work, 0);
  return command;
}
