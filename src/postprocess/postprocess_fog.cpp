#include "postprocess/postprocess_fog.h"

#include <algorithm>

namespace {

// An element's parameters when its block starts `base` bytes into the effect's.
#define KT_FOG_ELEMENT(prefix, base)                                                                      \
  KtPostprocessParameter{prefix "Type", KtPostprocessParameterType::kInt, 1,                              \
                         uint16_t(base + offsetof(Element, type))},                                       \
      KtPostprocessParameter{prefix "Start", KtPostprocessParameterType::kFloat, 2,                       \
                             uint16_t(base + offsetof(Element, start))},                                  \
      KtPostprocessParameter{prefix "Center", KtPostprocessParameterType::kFloat, 2,                      \
                             uint16_t(base + offsetof(Element, center))},                                 \
      KtPostprocessParameter{prefix "End", KtPostprocessParameterType::kFloat, 2,                         \
                             uint16_t(base + offsetof(Element, end))},                                    \
      KtPostprocessParameter{prefix "Color Density Low", KtPostprocessParameterType::kColor, 1,           \
                             uint16_t(base + offsetof(Element, color_density_low))},                      \
      KtPostprocessParameter {                                                                            \
    prefix "Color Density High", KtPostprocessParameterType::kColor, 1,                                   \
        uint16_t(base + offsetof(Element, color_density_high))                                            \
  }

using Element = KtPostprocessFogElement::Params;
using Fog = KtPostprocessFog::Params;
static_assert(sizeof(KtPostprocessFogElement) == sizeof(Element), "an element is its parameter block");

constexpr KtPostprocessParameter kElement[] = {KT_FOG_ELEMENT("", 0)};
constexpr KtPostprocessParameter kFog[] = {
    KT_FOG_ELEMENT("ZFog ", offsetof(Fog, z)),
    KT_FOG_ELEMENT("HFog ", offsetof(Fog, h)),
    KT_POSTPROCESS_PARAMETER(Fog, "Fog Type", kUint, 1, fog_type),
};

}  // namespace

void KtPostprocessFogElement::SetStartDistance(float distance) {
  p_.start[0] = distance;
  p_.center[0] = std::max(p_.center[0], distance);
  p_.end[0] = std::max(p_.end[0], distance);
}

void KtPostprocessFogElement::SetCenterDistance(float distance) {
  p_.center[0] = distance;
  p_.start[0] = std::min(p_.start[0], distance);
  p_.end[0] = std::max(p_.end[0], distance);
}

void KtPostprocessFogElement::SetEndDistance(float distance) {
  p_.end[0] = distance;
  p_.start[0] = std::min(p_.start[0], distance);
  p_.center[0] = std::min(p_.center[0], distance);
}

std::span<const KtPostprocessParameter> KtPostprocessFogElementEffect::Parameters() const { return kElement; }
std::span<const KtPostprocessParameter> KtPostprocessFog::Parameters() const { return kFog; }
