#include "postprocess/postprocess_filter_effects.h"

namespace {

using ColorFilter = KtPostprocessColorFilter::Params;
constexpr KtPostprocessParameter kColorFilter[] = {
    KT_POSTPROCESS_PARAMETER(ColorFilter, "Type", kUint, 1, type),
    KT_POSTPROCESS_PARAMETER(ColorFilter, "Factor    0", kFloat, 4, factor0),
    KT_POSTPROCESS_PARAMETER(ColorFilter, "Factor    1", kFloat, 4, factor1),
    KT_POSTPROCESS_PARAMETER(ColorFilter, "Intensity 0", kFloat, 1, intensity0),
    KT_POSTPROCESS_PARAMETER(ColorFilter, "Intensity 1", kFloat, 1, intensity1),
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

std::span<const KtPostprocessParameter> KtPostprocessColorFilter::Parameters() const { return kColorFilter; }
std::span<const KtPostprocessParameter> KtPostprocessBoxFilter::Parameters() const { return kBoxFilter; }
std::span<const KtPostprocessParameter> KtPostprocessToneMap::Parameters() const { return kToneMap; }
std::span<const KtPostprocessParameter> GradationYColor::Parameters() const { return kGradation; }
