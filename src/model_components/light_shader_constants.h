#pragma once
// The forward-lighting constants of the model shaders written into a render
// state: "ambientLightColor", the two directional slots and the four point
// slots (see light_manager.h for how they are chosen). Each constant is
// written only when its value changes (the render state's own rule).
#include <cstdint>

#include "model_components/light_manager.h"

struct KtEnv;

namespace Op {
namespace Light {

void SetAmbientLightConstant(KtEnv* env, const KtVector& color);
void SetDirectionalLightConstants(KtEnv* env, int32_t slot, const DirectionalConstants& constants);
// Slots 0-3; any other slot writes nothing.
void SetPointLightConstants(KtEnv* env, int32_t slot, const PointConstants& constants);
// Slots 0 .. count-1 (at most 4) from `slots`, as SetPointLightConstants
// slot by slot. A thread that writes the same values again while its env's
// table still holds the records it wrote (or found) last time writes nothing,
// as the render state's own rule would, without comparing each record.
void SetPointLightSlots(KtEnv* env, const PointConstants* slots, int32_t count);
// The values of a point slot without a light.
void ClearPointLight(KtEnv* env, int32_t slot);
// Ambient and both directional slots.
void SetViewLightConstants(KtEnv* env, const LightConstants& constants);

}  // namespace Light
}  // namespace Op
