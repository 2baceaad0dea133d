#pragma once
// What an ability effect is started with: its type, and the parameter blocks
// of each effect class (the projection box, tiling, colours). A block is
// handed over by address with the size of its class; an effect takes only the
// fields of the classes the block really is.
#include <cstdint>

#include "kernel/engine_math.h"

namespace Op {

enum AbilityEffectType : int32_t {
  kAbilityEffectNone = -1,
  kAbilityEffectMultiDecal = -2,
  kAbilityEffectIce = 0,
  kAbilityEffectIceNoReflection = 1,
  kAbilityEffectStone = 2,
  kAbilityEffectSand = 3,
  kAbilityEffectFire = 4,
  kAbilityEffectMagma = 5,
};
constexpr int32_t kAbilityEffectTypeCount = 6;

// The names of a type: material suffix "(Ab-Ice)", identifier "Ice", display
// name "Ice", lower-case name "ice". Null outside 0-5.
struct AbilityEffectTypeNames {
  const char* material_suffix;
  const char* identifier;
  const char* display;
  const char* lower;
};
const AbilityEffectTypeNames* GetAbilityEffectTypeNames(int32_t type);
// The pass suffix of a material variant: "" for 0 and 1, "(sd)", "(ew)", "(oc)" for 2-4; null past them.
const char* GetAbilityEffectPassSuffix(int32_t variant);

class AbilityEffectParameter {
 public:
  AbilityEffectParameter() { AbilityEffectParameter::Init(); }
  virtual ~AbilityEffectParameter() = default;
  virtual void Init();

  int32_t type;
  KtVector half_extents;
};

class AbilityEffectDecalMaskParameter : public AbilityEffectParameter {
 public:
  AbilityEffectDecalMaskParameter() { AbilityEffectDecalMaskParameter::Init(); }
  void Init() override;

  KtVector corner1;  // the projection looks from here
  KtVector corner2;  // at this corner
  KtVector scale;    // x, y: projection width and height; x, y, z: the extents' factors
  float tiling;
  float size;
};

class AbilityEffectStoneParameter : public AbilityEffectDecalMaskParameter {};

class AbilityEffectHoleOpenParameter : public AbilityEffectDecalMaskParameter {
 public:
  AbilityEffectHoleOpenParameter() { AbilityEffectHoleOpenParameter::Init(); }
  void Init() override;

  KtVector border_colour;
  KtVector border_colour2;
  float scroll_speed[2];
  float distortion[2];  // the third and fourth distortion values
};

class AbilityEffectFireParameter : public AbilityEffectHoleOpenParameter {};
class AbilityEffectSandParameter : public AbilityEffectHoleOpenParameter {};

class AbilityEffectIceParameter : public AbilityEffectDecalMaskParameter {
 public:
  AbilityEffectIceParameter() { AbilityEffectIceParameter::Init(); }
  void Init() override;

  KtVector border_colour;
  KtVector border_colour2;
  KtVector colour_ratio;
  KtVector rim;
  float ice_b;
  float ice_a;
};

class AbilityEffectMagmaParameter : public AbilityEffectDecalMaskParameter {
 public:
  AbilityEffectMagmaParameter() { AbilityEffectMagmaParameter::Init(); }
  void Init() override;

  KtVector border_colour;
  KtVector border_colour2;
  KtVector rim_colour;
  float rim_intensity;
};

// `block` as class T when it is one and `size` covers T; else null.
template <typename T>
const T* AbilityEffectParameterAs(const AbilityEffectParameter* block, uint32_t size) {
  if (block == nullptr || size < sizeof(T)) return nullptr;
  return dynamic_cast<const T*>(block);
}

}  // namespace Op
