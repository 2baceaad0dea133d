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
// The values of a point slot without a light.
void ClearPointLight(KtEnv* env, int32_t slot);
// Ambient and both directional slots.
void SetViewLightConstants(KtEnv* env, const LightConstants& constants);

}  // namespace Light
}  // namespace Op
