#include "postprocess/postprocess_light_effects.h"

namespace {

using Bloom = KtPostprocessBloom::Params;
constexpr KtPostprocessParameter kBloom[] = {
    KT_POSTPROCESS_PARAMETER(Bloom, "Pass1 Offset", kFloat, 1, pass_offset[0]),
    KT_POSTPROCESS_PARAMETER(Bloom, "Pass2 Offset", kFloat, 1, pass_offset[1]),
    KT_POSTPROCESS_PARAMETER(Bloom, "Pass3 Offset", kFloat, 1, pass_offset[2]),
    KT_POSTPROCESS_PARAMETER(Bloom, "Mix   Offset", kFloat, 1, mix_offset),
    KT_POSTPROCESS_PARAMETER(Bloom, "Pass1 Intensity", kFloat, 1, pass_intensity[0]),
    KT_POSTPROCESS_PARAMETER(Bloom, "Pass2 Intensity", kFloat, 1, pass_intensity[1]),
    KT_POSTPROCESS_PARAMETER(Bloom, "Pass3 Intensity", kFloat, 1, pass_intensity[2]),
    KT_POSTPROCESS_PARAMETER(Bloom, "Mix   Intensity", kFloat, 1, mix_intensity),
    KT_POSTPROCESS_PARAMETER(Bloom, "DownsizeLevel", kUint, 1, downsize_level),
};

using Glare = KtPostprocessGlare::Params;
constexpr KtPostprocessParameter kGlare[] = {
    KT_POSTPROCESS_PARAMETER(Glare, "Type", kUint, 1, type),
    KT_POSTPROCESS_PARAMETER(Glare, "Angle", kFloat, 1, angle),
    KT_POSTPROCESS_PARAMETER(Glare, "Angle Interspoke", kFloat, 1, angle_interspoke),
    KT_POSTPROCESS_PARAMETER(Glare, "Pass1 Offset", kFloat, 1, pass_offset[0]),
    KT_POSTPROCESS_PARAMETER(Glare, "Pass2 Offset", kFloat, 1, pass_offset[1]),
    KT_POSTPROCESS_PARAMETER(Glare, "Pass3 Offset", kFloat, 1, pass_offset[2]),
    KT_POSTPROCESS_PARAMETER(Glare, "Intensity", kFloat, 1, intensity),
    KT_POSTPROCESS_PARAMETER(Glare, "DownsizeLevel", kUint, 1, downsize_level),
};

using Godray = KtPostprocessLensGodray::Params;
constexpr KtPostprocessParameter kGodray[] = {
    KT_POSTPROCESS_PARAMETER(Godray, "Position Centre", kFloat, 4, position_centre),
    KT_POSTPROCESS_PARAMETER(Godray, "Color", kColor, 1, color),
    KT_POSTPROCESS_PARAMETER(Godray, "Blend", kFloat, 1, blend),
    KT_POSTPROCESS_PARAMETER(Godray, "Power", kFloat, 1, power),
    KT_POSTPROCESS_PARAMETER(Godray, "Intensity", kFloat, 1, intensity),
    KT_POSTPROCESS_PARAMETER(Godray, "Fade Start", kFloat, 1, fade_start),
    KT_POSTPROCESS_PARAMETER(Godray, "Fade End", kFloat, 1, fade_end),
    KT_POSTPROCESS_PARAMETER(Godray, "Fade Power", kFloat, 1, fade_power),
    KT_POSTPROCESS_PARAMETER(Godray, "Type", kUint, 1, type),
    KT_POSTPROCESS_PARAMETER(Godray, "Normalize Length", kInt, 1, normalize_length),
    KT_POSTPROCESS_PARAMETER(Godray, "Pass1 Offset", kFloat, 1, pass_offset[0]),
    KT_POSTPROCESS_PARAMETER(Godray, "Pass2 Offset", kFloat, 1, pass_offset[1]),
    KT_POSTPROCESS_PARAMETER(Godray, "Pass3 Offset", kFloat, 1, pass_offset[2]),
    KT_POSTPROCESS_PARAMETER(Godray, "Dispersion", kFloat, 1, dispersion),
    KT_POSTPROCESS_PARAMETER(Godray, "DownsizeLevel", kUint, 1, downsize_level),
};

}  // namespace

std::span<const KtPostprocessParameter> KtPostprocessBloom::Parameters() const { return kBloom; }
std::span<const KtPostprocessParameter> KtPostprocessGlare::Parameters() const { return kGlare; }
std::span<const KtPostprocessParameter> KtPostprocessLensGodray::Parameters() const { return kGodray; }
