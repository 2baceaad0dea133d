#include "postprocess/postprocess_depth_effects.h"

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
