// The Gauss blur's pass: two directions through a downsized work buffer, or
// one straight into the destination.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/render_target.h"
#include "postprocess/postprocess_blur_effects.h"
#include "postprocess/postprocess_screen_pass.h"
#include "postprocess/postprocess_server.h"
#include "postprocess/postprocess_shader_blocks.h"

int32_t KtGaussBlurKernel(float dispersion, float weights[kKtGaussBlurMaxRadius + 1]) {
  for (int32_t i = 0; i <= kKtGaussBlurMaxRadius; ++i) weights[i] = 0.0f;
  weights[0] = 1.0f;
  if (!(dispersion > 0.0f)) return 0;
  const int32_t radius =
      std::min(static_cast<int32_t>(std::ceil(std::min(3.0f * dispersion, 1000.0f))), kKtGaussBlurMaxRadius);
  const float falloff = -1.0f / (2.0f * dispersion * dispersion);
  float total = 1.0f;
  for (int32_t i = 1; i <= radius; ++i) {
    weights[i] = std::exp(float(i * i) * falloff);
    total += 2.0f * weights[i];
  }
  for (int32_t i = 0; i <= radius; ++i) weights[i] /= total;
  return radius;
}

KtPostprocessGaussBlur::KtPostprocessGaussBlur() : KtPostprocessEffect("GaussBlur") {}
KtPostprocessGaussBlur::~KtPostprocessGaussBlur() = default;

bool KtPostprocessGaussBlur::ReadParameterData(const uint8_t* data, size_t size) {
  static_assert(sizeof(Params) == 20);
  if (data == nullptr || size < sizeof(Params)) return false;
  std::memcpy(&p_, data, sizeof(Params));
  return true;
}

namespace {

// A work buffer like `source` at `level`, else the next smaller, else the next larger.
KtRenderTarget* AcquireBlurBuffer(KtPostprocessServer* postprocess, KtRenderTarget* source, int32_t level) {
  for (int32_t shift = level; shift <= int32_t(KtPostprocessGaussBlur::kMaxDownsizeLevel); ++shift)
    if (KtRenderTarget* buffer = postprocess->AcquireWorkBufferLike(source, shift)) return buffer;
  for (int32_t shift = level - 1; shift >= 0; --shift)
    if (KtRenderTarget* buffer = postprocess->AcquireWorkBufferLike(source, shift)) return buffer;
  return nullptr;
}

float Pixels(int32_t size, int32_t shift) { return float(std::max(size >> shift, 1)); }

}  // namespace

KtDrawCommand* KtPostprocessGaussBlur::Draw(KtEnv* env, KtPassNode* node, const KtPostprocessDrawInputs& inputs) {
  KtRenderTarget* source = inputs.source;
  KtRenderTarget* destination = inputs.destination;
  if (env == nullptr || node == nullptr || source == nullptr || destination == nullptr || source == destination)
    return nullptr;
  if (pass_ == nullptr)
    pass_ = std::make_unique<KtPostprocessScreenPass>(kPostprocessPsGaussBlur, "postprocess: the Gauss blur pixel shader");
  const float offset = std::isfinite(p_.offset) ? p_.offset : 0.0f;
  const float dispersion = std::isfinite(p_.dispersion) ? p_.dispersion : 0.0f;
  const float intensity = std::isfinite(p_.intensity) ? std::clamp(p_.intensity, 0.0f, 1.0f) : 1.0f;
  const int32_t level = int32_t(std::min(p_.downsize_level, kMaxDownsizeLevel));
  if (p_.type == kHorizontal || p_.type == kVertical) {
    const bool across = p_.type == kHorizontal;
    const float values[4] = {across ? offset / Pixels(source->width, level) : 0.0f,
                             across ? 0.0f : offset / Pixels(source->height, level), dispersion, intensity};
    return pass_->Record(env, node, source, source, destination, values);
  }
  KtPostprocessServer* postprocess = KtPostprocessServer::GetInstance();
  KtRenderTarget* work = postprocess != nullptr ? AcquireBlurBuffer(postprocess, source, level) : nullptr;
  if (work == nullptr) return nullptr;
  const float first[4] = {offset / float(std::max(work->width, 1)), 0.0f, dispersion, 1.0f};
  const float second[4] = {0.0f, offset / float(std::max(work->height, 1)), dispersion, intensity};
  KtDrawCommand* command = pass_->Record(env, node, source, source, work, first);
  if (command != nullptr) command = pass_->Record(env, node, work, source, destination, second);
  // Recorded passes run in order at the node: a later borrower of the buffer writes after these read it.
  postprocess->ReleaseWorkBufferOf(work, 0);
  return command;
}
