#include "postprocess/postprocess_heat_shimmer.h"

#include <cmath>

namespace {

using HeatShimmer = KtPostprocessHeatShimmer::Params;
constexpr KtPostprocessParameter kHeatShimmer[] = {
    KT_POSTPROCESS_PARAMETER(HeatShimmer, "Streangth", kFloat, 1, strength),
    KT_POSTPROCESS_PARAMETER(HeatShimmer, "Uv Sacle Tex1", kFloat, 2, uv_scale_tex1),
    KT_POSTPROCESS_PARAMETER(HeatShimmer, "Uv Sacle Tex2", kFloat, 2, uv_scale_tex2),
    KT_POSTPROCESS_PARAMETER(HeatShimmer, "Uv Speed Tex1", kFloat, 2, uv_speed_tex1),
    KT_POSTPROCESS_PARAMETER(HeatShimmer, "Uv Speed Tex2", kFloat, 2, uv_speed_tex2),
    KT_POSTPROCESS_PARAMETER(HeatShimmer, "Turbulence Scale", kFloat, 2, turbulence_scale),
    KT_POSTPROCESS_PARAMETER(HeatShimmer, "Turbulence Detail", kFloat, 1, turbulence_detail),
    KT_POSTPROCESS_PARAMETER(HeatShimmer, "Turbulence Cycle", kUint, 1, turbulence_cycle),
};

// Texture coordinates repeat, so only the fraction of a scroll matters; keeping
// it small keeps its precision.
float Scroll(float at, float speed) {
  const float next = at + speed;
  return next - std::floor(next);
}

}  // namespace

std::span<const KtPostprocessParameter> KtPostprocessHeatShimmer::Parameters() const { return kHeatShimmer; }

void KtPostprocessHeatShimmer::Step() {
  for (int i = 0; i < 2; ++i) {
    scroll_tex1_[i] = Scroll(scroll_tex1_[i], p_.uv_speed_tex1[i]);
    scroll_tex2_[i] = Scroll(scroll_tex2_[i], p_.uv_speed_tex2[i]);
  }
  turbulence_frame_ = p_.turbulence_cycle == 0 ? 0 : (turbulence_frame_ + 1) % p_.turbulence_cycle;
}
