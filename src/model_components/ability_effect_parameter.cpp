#include "model_components/ability_effect_parameter.h"

namespace Op {
namespace {

constexpr AbilityEffectTypeNames kNames[kAbilityEffectTypeCount] = {
    {"(Ab-Ice)", "Ice", "Ice", "ice"},
    {"(Ab-IceNR)", "IceNonRef", "Ice(NonRef)", "ice"},
    {"(Ab-Stone)", "Stone", "Stone", "stone"},
    {"(Ab-Sand)", "Sand", "Sand", "sand"},
    {"(Ab-Fire)", "Fire", "Fire", "fire"},
    {"(Ab-Magma)", "Magma", "Magma", "magma"},
};
constexpr const char* kPassSuffixes[5] = {"", "", "(sd)", "(ew)", "(oc)"};
constexpr KtVector kRed{1.0f, 0.0f, 0.0f, 1.0f};

}  // namespace

const AbilityEffectTypeNames* GetAbilityEffectTypeNames(int32_t type) {
  return type >= 0 && type < kAbilityEffectTypeCount ? &kNames[type] : nullptr;
}

const char* GetAbilityEffectPassSuffix(int32_t variant) {
  return variant >= 0 && variant < 5 ? kPassSuffixes[variant] : nullptr;
}

void AbilityEffectParameter::Init() {
  type = kAbilityEffectNone;
  half_extents = KtVector{0.0f, 0.0f, 0.0f, 1.0f};
}

void AbilityEffectDecalMaskParameter::Init() {
  AbilityEffectParameter::Init();
  type = kAbilityEffectMultiDecal;
  corner1 = KtVector{0.0f, 0.0f, 1.0f, 1.0f};
  corner2 = KtVector{0.0f, 0.0f, 0.0f, 1.0f};
  scale = KtVector{1.0f, 1.0f, 1.0f, 1.0f};
  tiling = 1.0f;
  size = 1.0f;
}

void AbilityEffectHoleOpenParameter::Init() {
  AbilityEffectDecalMaskParameter::Init();
  border_colour = kRed;
  border_colour2 = kRed;
  scroll_speed[0] = 0.0f;
  scroll_speed[1] = 0.005f;
  distortion[0] = 1.0f;
  distortion[1] = 1.0f;
}

void AbilityEffectIceParameter::Init() {
  AbilityEffectDecalMaskParameter::Init();
  border_colour = kRed;
  border_colour2 = kRed;
  colour_ratio = KtVector{0.0f, 0.0f, 0.0f, 1.0f};
  rim = KtVector{1.0f, 1.0f, 1.0f, 1.0f};
  ice_b = 1.0f;
  ice_a = 0.5f;
}

void AbilityEffectMagmaParameter::Init() {
  AbilityEffectDecalMaskParameter::Init();
  border_colour = kRed;
  border_colour2 = kRed;
  rim_colour = KtVector{1.0f, 1.0f, 1.0f, 11.0f};
  rim_intensity = 5.0f;
}

}  // namespace Op
