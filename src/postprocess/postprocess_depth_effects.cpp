#include "postprocess/postprocess_depth_effects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/render_target.h"
#include "postprocess/postprocess_screen_pass.h"
#include "postprocess/postprocess_shader_blocks.h"

namespace {

using DepthEdge = KtPostprocessDepthEdge::Params;
constexpr KtPostprocessParameter kDepthEdge[] = {
    KT_POSTPROCESS_PARAMETER(DepthEdge, "Type", kUint, 1, type),
    KT_POSTPROCESS_PARAMETER(DepthEdge, "Offset", kFloat, 1, offset),
    KT_POSTPROCESS_PARAMETER(DepthEdge, "Length", kFloat, 1, length),
    KT_POSTPROCESS_PARAMETER(DepthEdge, "Alpha", kFloat, 1, alpha),
    KT_POSTPROCESS_PARAMETER(DepthEdge, "Color", kColor, 1, color),
};

using DepthAA = KtPostprocessDepthAA::Params;
constexpr KtPostprocessParameter kDepthAA[] = {
    KT_POSTPROCESS_PARAMETER(DepthAA, "Type", kUint, 1, type),
    KT_POSTPROCESS_PARAMETER(DepthAA, "Intensity", kFloat, 1, intensity),
    KT_POSTPROCESS_PARAMETER(DepthAA, "Length", kFloat, 1, length),
};

using DOF = KtPostprocessDOF::Params;
constexpr KtPostprocessParameter kDOF[] = {
    KT_POSTPROCESS_PARAMETER(DOF, "DOF Type", kUint, 1, dof_type),
    KT_POSTPROCESS_PARAMETER(DOF, "Blur Offset", kFloat, 1, blur_offset),
    KT_POSTPROCESS_PARAMETER(DOF, "Blur Dispersion", kFloat, 1, blur_dispersion),
    KT_POSTPROCESS_PARAMETER(DOF, "Small Blur Ratio", kFloat, 1, blur_ratio[0]),
    KT_POSTPROCESS_PARAMETER(DOF, "Medium Blur Ratio", kFloat, 1, blur_ratio[1]),
    KT_POSTPROCESS_PARAMETER(DOF, "Large Blur Ratio", kFloat, 1, blur_ratio[2]),
    KT_POSTPROCESS_PARAMETER(DOF, "Aperture", kFloat, 1, aperture),
    KT_POSTPROCESS_PARAMETER(DOF, "Plane In Focus", kFloat, 1, plane_in_focus),
    KT_POSTPROCESS_PARAMETER(DOF, "Focal Length", kFloat, 1, focal_length),
    KT_POSTPROCESS_PARAMETER(DOF, "Near Blur Degree", kFloat, 1, near_blur_degree),
    KT_POSTPROCESS_PARAMETER(DOF, "Near Start Distance", kFloat, 1, near_start_distance),
    KT_POSTPROCESS_PARAMETER(DOF, "Near End Distance", kFloat, 1, near_end_distance),
    KT_POSTPROCESS_PARAMETER(DOF, "Far Blur Degree", kFloat, 1, far_blur_degree),
    KT_POSTPROCESS_PARAMETER(DOF, "Far Start Distance", kFloat, 1, far_start_distance),
    KT_POSTPROCESS_PARAMETER(DOF, "Far End Distance", kFloat, 1, far_end_distance),
};

}  // namespace

std::span<const KtPostprocessParameter> KtPostprocessDepthEdge::Parameters() const { return kDepthEdge; }
std::span<const KtPostprocessParameter> KtPostprocessDepthAA::Parameters() const { return kDepthAA; }
std::span<const KtPostprocessParameter> KtPostprocessDOF::Parameters() const { return kDOF; }

KtPostprocessDOF::KtPostprocessDOF() : KtPostprocessEffect("DOF") {}
KtPostprocessDOF::~KtPostprocessDOF() = default;

bool KtPostprocessDOF::ReadParameterData(const uint8_t* data, size_t size) {
  static_assert(sizeof(Params) == 60);
  if (data == nullptr || size < sizeof(Params)) return false;
  std::memcpy(&p_, data, sizeof(Params));
  return true;
}

namespace {

constexpr uint32_t kLensType = 2;
// The frame's width (m) and the share of it a circle of full blur covers.
constexpr float kFrameWidth = 0.036f;
constexpr float kFullBlurShare = 0.01f;

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// A ramp k x z + m that is 0 at `zero` and 1 at `one`; none (k = m = 0) when they meet.
void Ramp(float zero, float one, float* k, float* m) {
  zero = Finite(zero);
  one = Finite(one);
  if (zero == one) {
    *k = *m = 0.0f;
    return;
  }
  *k = 1.0f / (one - zero);
  *m = -zero * *k;
}

// The lens's factor: the circle of confusion at z is k x |z - plane| / z.
float LensFactor(const KtPostprocessDOF::Params& p) {
  const float focal = Finite(p.focal_length), f_number = Finite(p.aperture), plane = Finite(p.plane_in_focus);
  if (focal <= 0.0f || f_number <= 0.0f || plane <= focal) return 0.0f;
  return (focal / f_number) * focal / (plane - focal) / (kFrameWidth * kFullBlurShare);
}

// A range's ramp: the near one rises towards the camera, the far one away from it.
struct RangeRamp {
  float k = 0.0f, m = 0.0f, degree = 0.0f;
};
RangeRamp NearRamp(const KtPostprocessDOF::Params& p) {
  RangeRamp r;
  if (!(p.near_end_distance > p.near_start_distance)) return r;
  Ramp(p.near_end_distance, p.near_start_distance, &r.k, &r.m);
  r.degree = Finite(p.near_blur_degree);
  return r;
}
RangeRamp FarRamp(const KtPostprocessDOF::Params& p) {
  RangeRamp r;
  if (!(p.far_end_distance > p.far_start_distance)) return r;
  Ramp(p.far_start_distance, p.far_end_distance, &r.k, &r.m);
  r.degree = Finite(p.far_blur_degree);
  return r;
}

}  // namespace

float KtPostprocessDOF::BlurAt(float z) const {
  float blur = 0.0f;
  if (p_.dof_type == kLensType) {
    // Infinitely far: the circle of confusion's limit, the factor itself.
    const float share = !(z > 0.0f) ? 1.0f : std::isfinite(z) ? std::fabs(z - Finite(p_.plane_in_focus)) / z : 1.0f;
    blur = z > 0.0f ? LensFactor(p_) * share : 1.0f;
  } else {
    const RangeRamp near = NearRamp(p_), far = FarRamp(p_);
    blur = std::max(near.degree * std::clamp(near.k * z + near.m, 0.0f, 1.0f),
                    far.degree * std::clamp(far.k * z + far.m, 0.0f, 1.0f));
  }
  return std::clamp(Finite(blur), 0.0f, 1.0f);
}

void KtPostprocessDOF::LevelRadii(float out[3]) const {
  const float step = std::max(Finite(p_.blur_offset) * Finite(p_.blur_dispersion), 0.0f);
  out[0] = 0.0f;
  out[1] = 2.0f * step;
  out[2] = 4.0f * step;
}

void KtPostprocessDOF::_PassValues(const KtPostprocessDrawInputs& inputs, float out[16]) const {
  for (int32_t i = 0; i < 16; ++i) out[i] = 0.0f;
  const float near_clip = inputs.near_clip, far_clip = inputs.far_clip;
  out[0] = p_.dof_type == kLensType ? 2.0f : 0.0f;
  out[1] = near_clip * far_clip / (far_clip - near_clip);
  out[2] = far_clip / (far_clip - near_clip);
  if (p_.dof_type == kLensType) {
    out[4] = Finite(p_.plane_in_focus);
    out[5] = LensFactor(p_);
  } else {
    const RangeRamp near = NearRamp(p_), far = FarRamp(p_);
    out[4] = near.k;
    out[5] = near.m;
    out[6] = near.degree;
    out[8] = far.k;
    out[9] = far.m;
    out[10] = far.degree;
  }
  // The ratios increase, each above 0 (the shader divides by their steps).
  constexpr float kStep = 1e-3f;
  out[12] = std::max(Finite(p_.blur_ratio[0]), kStep);
  out[13] = std::max(Finite(p_.blur_ratio[1]), out[12] + kStep);
  out[14] = std::max(Finite(p_.blur_ratio[2]), out[13] + kStep);
}

KtDrawCommand* KtPostprocessDOF::Draw(KtEnv* env, KtPassNode* node, const KtPostprocessDrawInputs& inputs) {
  KtRenderTarget* source = inputs.source;
  KtRenderTarget* destination = inputs.destination;
  if (env == nullptr || node == nullptr || source == nullptr || destination == nullptr || source == destination ||
      inputs.depth == nullptr || inputs.work_count < 3)
    return nullptr;
  if (!(inputs.near_clip > 0.0f) || !(inputs.far_clip > inputs.near_clip) || !std::isfinite(inputs.far_clip))
    return nullptr;
  KtRenderTarget* levels[3] = {inputs.work[0], inputs.work[1], inputs.work[2]};
  for (KtRenderTarget* level : levels)
    if (level == nullptr || level->GetWidth() <= 0 || level->GetHeight() <= 0) return nullptr;
  if (blur_ == nullptr)
    blur_ = std::make_unique<KtPostprocessScreenPass>(kPostprocessPsDofBlur, "postprocess: the depth of field's blur pixel shader");
  if (mix_ == nullptr)
    mix_ = std::make_unique<KtPostprocessScreenPass>(kPostprocessPsDof, "postprocess: the depth of field pixel shader", true);
  float radii[3];
  LevelRadii(radii);
  // Down into the first level: a ring of one source pixel gathers the
  // pixels a quarter-size one covers.
  const float down[4] = {1.0f / float(std::max(source->GetWidth(), 1)), 1.0f / float(std::max(source->GetHeight(), 1)),
                         0.0f, 0.0f};
  if (blur_->Record(env, node, source, source, levels[0], down) == nullptr) return nullptr;
  for (int32_t level = 1; level < 3; ++level) {
    const float radius[4] = {radii[level] / float(levels[level - 1]->GetWidth()),
                             radii[level] / float(levels[level - 1]->GetHeight()), 0.0f, 0.0f};
    if (blur_->Record(env, node, levels[level - 1], levels[level - 1], levels[level], radius) == nullptr) return nullptr;
  }
  float values[16];
  _PassValues(inputs, values);
  KtRenderTarget* const sources[5] = {source, inputs.depth, levels[0], levels[1], levels[2]};
  return mix_->Record(env, node, sources, destination, values, /*point_slots=*/1u << 1);
}
