#include "postprocess/postprocess_filter_effects.h"

#include <algorithm>
#include <cmath>

#include "postprocess/postprocess_screen_pass.h"
#include "postprocess/postprocess_server.h"
#include "postprocess/postprocess_shader_blocks.h"

namespace {

using ColorFilter = KtPostprocessColorFilter::Params;
constexpr KtPostprocessParameter kColorFilter[] = {
    KT_POSTPROCESS_PARAMETER(ColorFilter, "Type", kUint, 1, type),
    KT_POSTPROCESS_PARAMETER(ColorFilter, "Factor    0", kFloat, 4, factor0),
    KT_POSTPROCESS_PARAMETER(ColorFilter, "Factor    1", kFloat, 4, factor1),
    KT_POSTPROCESS_PARAMETER(ColorFilter, "Intensity 0", kFloat, 1, intensity0),
    KT_POSTPROCESS_PARAMETER(ColorFilter, "Intensity 1", kFloat, 1, intensity1),
};

using BlendColorFilter = KtPostprocessBlendColorFilter::Params;
constexpr KtPostprocessParameter kBlendColorFilter[] = {
    KT_POSTPROCESS_PARAMETER(BlendColorFilter, "Mode", kUint, 1, mode),
    KT_POSTPROCESS_PARAMETER(BlendColorFilter, "Factor", kFloat, 4, factors),
};

using BoxFilter = KtPostprocessBoxFilter::Params;
constexpr KtPostprocessParameter kBoxFilter[] = {
    KT_POSTPROCESS_PARAMETER(BoxFilter, "Factor 0 1 2", kFloat, 3, factors[0]),
    KT_POSTPROCESS_PARAMETER(BoxFilter, "Factor 3 4 5", kFloat, 3, factors[3]),
    KT_POSTPROCESS_PARAMETER(BoxFilter, "Factor 6 7 8", kFloat, 3, factors[6]),
};

using ToneMap = KtPostprocessToneMap::Params;
constexpr KtPostprocessParameter kToneMap[] = {
    KT_POSTPROCESS_PARAMETER(ToneMap, "Exposure", kFloat, 1, exposure),
    KT_POSTPROCESS_PARAMETER(ToneMap, "Gamma", kFloat, 1, gamma),
};

using Gradation = GradationYColor::Params;
constexpr KtPostprocessParameter kGradation[] = {
    KT_POSTPROCESS_PARAMETER(Gradation, "mode", kUint, 1, mode),
    KT_POSTPROCESS_PARAMETER(Gradation, "colour 1", kFloat, 4, colors[0]),
    KT_POSTPROCESS_PARAMETER(Gradation, "colour 2", kFloat, 4, colors[1]),
    KT_POSTPROCESS_PARAMETER(Gradation, "colour 3", kFloat, 4, colors[2]),
    KT_POSTPROCESS_PARAMETER(Gradation, "colour 4", kFloat, 4, colors[3]),
    KT_POSTPROCESS_PARAMETER(Gradation, "value 1", kFloat, 1, values[0]),
    KT_POSTPROCESS_PARAMETER(Gradation, "value 2", kFloat, 1, values[1]),
    KT_POSTPROCESS_PARAMETER(Gradation, "value 3", kFloat, 1, values[2]),
    KT_POSTPROCESS_PARAMETER(Gradation, "value 4", kFloat, 1, values[3]),
};

}  // namespace

KtPostprocessColorFilter::KtPostprocessColorFilter() : KtPostprocessEffect("ColorFilter") {}
KtPostprocessColorFilter::~KtPostprocessColorFilter() = default;

std::span<const KtPostprocessParameter> KtPostprocessColorFilter::Parameters() const { return kColorFilter; }

int32_t KtPostprocessColorFilter::PixelShader() const {
  switch (p_.type % 3) {
    case 1: return kPostprocessPsColorFilterMono;
    case 2: return kPostprocessPsColorFilterNegative;
    default: return kPostprocessPsColorFilter;
  }
}

void KtPostprocessColorFilter::PassValues(float out[4]) const {
  const auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
  for (int32_t i = 0; i < 3; ++i) out[i] = finite(p_.factor0[i] * p_.factor1[i] * p_.intensity0);
  out[3] = std::clamp(finite(p_.intensity1), 0.0f, 1.0f);
}

namespace {

// One screen pass from `source` into `destination`; in place the picture
// goes through a work buffer first (a pass cannot read what it writes).
KtDrawCommand* RecordFilterPass(KtPostprocessScreenPass& pass, KtEnv* env, KtPassNode* node, KtRenderTarget* source,
                                KtRenderTarget* destination, const float values[4]) {
  // The shaders read one picture; the pass's second slot takes it again.
  if (source != destination) return pass.Record(env, node, source, source, destination, values);
  KtPostprocessServer* postprocess = KtPostprocessServer::GetInstance();
  KtRenderTarget* work = postprocess != nullptr ? postprocess->AcquireWorkBufferLike(source, 0) : nullptr;
  if (work == nullptr) return nullptr;
  KtDrawCommand* command = nullptr;
  if (KtPostprocessServer::CopyTargetAt(env, node, source, work)) command = pass.Record(env, node, work, work, destination, values);
  postprocess->ReleaseWorkBufferOf(work, 0);
  return command;
}

}  // namespace

KtDrawCommand* KtPostprocessColorFilter::Draw(KtEnv* env, KtPassNode* node, const KtPostprocessDrawInputs& inputs) {
  KtRenderTarget* source = inputs.source;
  KtRenderTarget* destination = inputs.destination;
  if (env == nullptr || node == nullptr || source == nullptr || destination == nullptr) return nullptr;
  const int32_t shader = PixelShader();
  std::unique_ptr<KtPostprocessScreenPass>& pass = passes_[shader - kPostprocessPsColorFilter];
  if (pass == nullptr) pass = std::make_unique<KtPostprocessScreenPass>(shader, "postprocess: the colour filter pixel shader");
  float values[4];
  PassValues(values);
  return RecordFilterPass(*pass, env, node, source, destination, values);
}

KtPostprocessBlendColorFilter::KtPostprocessBlendColorFilter() : KtPostprocessEffect("BlendColorFilter") {}
KtPostprocessBlendColorFilter::~KtPostprocessBlendColorFilter() = default;

std::span<const KtPostprocessParameter> KtPostprocessBlendColorFilter::Parameters() const { return kBlendColorFilter; }

int32_t KtPostprocessBlendColorFilter::PixelShader() const {
  switch (p_.mode) {
    case 1: return kPostprocessPsBlendColorFilterMono;
    case 2: return kPostprocessPsBlendColorFilterNegative;
    default: return kPostprocessPsBlendColorFilter;
  }
}

void KtPostprocessBlendColorFilter::PassValues(float out[4]) const {
  const auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
  for (int32_t i = 0; i < 3; ++i) out[i] = finite(p_.factors[i]);
  out[3] = std::clamp(finite(p_.factors[3]), 0.0f, 1.0f);
}

KtDrawCommand* KtPostprocessBlendColorFilter::Draw(KtEnv* env, KtPassNode* node, const KtPostprocessDrawInputs& inputs) {
  KtRenderTarget* source = inputs.source;
  KtRenderTarget* destination = inputs.destination;
  if (env == nullptr || node == nullptr || source == nullptr || destination == nullptr) return nullptr;
  const int32_t shader = PixelShader();
  std::unique_ptr<KtPostprocessScreenPass>& pass = passes_[shader - kPostprocessPsBlendColorFilter];
  if (pass == nullptr)
    pass = std::make_unique<KtPostprocessScreenPass>(shader, "postprocess: the blend colour filter pixel shader");
  float values[4];
  PassValues(values);
  return RecordFilterPass(*pass, env, node, source, destination, values);
}

std::span<const KtPostprocessParameter> KtPostprocessBoxFilter::Parameters() const { return kBoxFilter; }
std::span<const KtPostprocessParameter> KtPostprocessToneMap::Parameters() const { return kToneMap; }
std::span<const KtPostprocessParameter> GradationYColor::Parameters() const { return kGradation; }
