#pragma once
// Ids of the model attributes the renderer looks up among a model item's
// attributes by name hash (Kt2ResourceItem::FindAttributeByHash). Computed by
// the compiler, so they exist before any code runs.
#include <cstdint>

#include "kernel/string_hash.h"

namespace KtModelAttributeId {

inline constexpr uint32_t kAlpha = KtStringHash("alpha");
inline constexpr uint32_t kAOColor = KtStringHash("AOColor");
inline constexpr uint32_t kBinaryThreshold = KtStringHash("OpBinaryThreshold");
inline constexpr uint32_t kEdgeComputeType = KtStringHash("EdgeComputeType");
inline constexpr uint32_t kEnableFlag = KtStringHash("OpEnableFlag");
inline constexpr uint32_t kModelEdge = KtStringHash("OpModelEdge");
inline constexpr uint32_t kRimLight2Info = KtStringHash("RimLight2Info");
inline constexpr uint32_t kRimLight2Intensity = KtStringHash("RimLight2Intensity");
inline constexpr uint32_t kRimLightInfo = KtStringHash("OpRimLightInfo");
inline constexpr uint32_t kRimLightIntensity = KtStringHash("RimLightIntensity");
inline constexpr uint32_t kShaderInfo = KtStringHash("OpShaderInfo");
inline constexpr uint32_t kToonHatchingRendering = KtStringHash("ToonHatchingRendering");
inline constexpr uint32_t kToonRendering = KtStringHash("ToonRendering");
inline constexpr uint32_t kVertexAnimationType = KtStringHash("VertexAnimationType");

}  // namespace KtModelAttributeId
