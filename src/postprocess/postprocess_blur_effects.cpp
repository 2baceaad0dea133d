#include "postprocess/postprocess_blur_effects.h"

namespace {

using SquareBlur = KtPostprocessSquareBlur::Params;
constexpr KtPostprocessParameter kSquareBlur[] = {
    KT_POSTPROCESS_PARAMETER(SquareBlur, "Type", kUint, 1, type),
    KT_POSTPROCESS_PARAMETER(SquareBlur, "Offset", kFloat, 1, offset),
};

using GaussBlur = KtPostprocessGaussBlur::Params;
constexpr KtPostprocessParameter kGaussBlur[] = {
    KT_POSTPROCESS_PARAMETER(GaussBlur, "Type", kUint, 1, type),
    KT_POSTPROCESS_PARAMETER(GaussBlur, "Offset", kFloat, 1, offset),
    KT_POSTPROCESS_PARAMETER(GaussBlur, "Dispersion", kFloat, 1, dispersion),
    KT_POSTPROCESS_PARAMETER(GaussBlur, "Intensity", kFloat, 1, intensity),
    KT_POSTPROCESS_PARAMETER(GaussBlur, "DownsizeLevel", kUint, 1, downsize_level),
};

using RadialBlur = KtPostprocessRadialBlur::Params;
constexpr KtPostprocessParameter kRadialBlur[] = {
    KT_POSTPROCESS_PARAMETER(RadialBlur, "Type", kUint, 1, type),
    KT_POSTPROCESS_PARAMETER(RadialBlur, "Normalize Length", kInt, 1, normalize_length),
    KT_POSTPROCESS_PARAMETER(RadialBlur, "Screen Position", kFloat, 2, screen_position),
    KT_POSTPROCESS_PARAMETER(RadialBlur, "Pass1 Offset", kFloat, 1, pass_offset[0]),
    KT_POSTPROCESS_PARAMETER(RadialBlur, "Pass2 Offset", kFloat, 1, pass_offset[1]),
    KT_POSTPROCESS_PARAMETER(RadialBlur, "Pass3 Offset", kFloat, 1, pass_offset[2]),
    KT_POSTPROCESS_PARAMETER(RadialBlur, "Dispersion", kFloat, 1, dispersion),
    KT_POSTPROCESS_PARAMETER(RadialBlur, "Intensity", kFloat, 1, intensity),
    KT_POSTPROCESS_PARAMETER(RadialBlur, "Alpha", kFloat, 1, alpha),
    KT_POSTPROCESS_PARAMETER(RadialBlur, "Alpha Width", kFloat, 1, alpha_width),
    KT_POSTPROCESS_PARAMETER(RadialBlur, "Alpha Lerp Width", kFloat, 1, alpha_lerp_width),
    KT_POSTPROCESS_PARAMETER(RadialBlur, "DownsizeLevel", kUint, 1, downsize_level),
};

}  // namespace

std::span<const KtPostprocessParameter> KtPostprocessSquareBlur::Parameters() const { return kSquareBlur; }
std::span<const KtPostprocessParameter> KtPostprocessGaussBlur::Parameters() const { return kGaussBlur; }
std::span<const KtPostprocessParameter> KtPostprocessRadialBlur::Parameters() const { return kRadialBlur; }
