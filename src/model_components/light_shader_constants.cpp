#include "model_components/light_shader_constants.h"

#include "graphics/env.h"
#include "resource/shader_parameter_manager.h"

namespace Op {
namespace Light {

namespace {

// Registry indexes of the constant names, looked up once.
struct Indexes {
  int32_t ambient;
  int32_t directional_color[2], directional_direction[2], directional_intensity[2];
  int32_t point_color[4], point_position[4], point_attenuation[4], point_range[4];

  Indexes() {
    KtShaderParameterManager* names = KtShaderParameterManager::GetInstance();
    ambient = names->GetIndex("ambientLightColor");
    directional_color[0] = names->GetIndex("directionalLightColor");
    directional_color[1] = names->GetIndex("directionalLight1Color");
    directional_direction[0] = names->GetIndex("directionalLightDirection");
    directional_direction[1] = names->GetIndex("directionalLight1Direction");
    directional_intensity[0] = names->GetIndex("directionalLightIntensity");
    directional_intensity[1] = names->GetIndex("directionalLight1Intensity");
    static const char* const kPoint[4][4] = {
        {"pointLight0Color", "pointLight0Position", "pointLight0Attenuation", "pointLight0Range"},
        {"pointLight1Color", "pointLight1Position", "pointLight1Attenuation", "pointLight1Range"},
        {"pointLight2Color", "pointLight2Position", "pointLight2Attenuation", "pointLight2Range"},
        {"pointLight3Color", "pointLight3Position", "pointLight3Attenuation", "pointLight3Range"},
    };
    for (int32_t i = 0; i < 4; ++i) {
      point_color[i] = names->GetIndex(kPoint[i][0]);
      point_position[i] = names->GetIndex(kPoint[i][1]);
      point_attenuation[i] = names->GetIndex(kPoint[i][2]);
      point_range[i] = names->GetIndex(kPoint[i][3]);
    }
  }
};

const Indexes& GetIndexes() {
  static const Indexes indexes;
  return indexes;
}

void Float4(KtEnv* env, int32_t index, const KtVector& v) { env->SetShaderFloat4(index, v.x, v.y, v.z, v.w); }

}  // namespace

void SetAmbientLightConstant(KtEnv* env, const KtVector& color) {
  if (env != nullptr) Float4(env, GetIndexes().ambient, color);
}

void SetDirectionalLightConstants(KtEnv* env, int32_t slot, const DirectionalConstants& c) {
  if (env == nullptr || slot < 0 || slot > 1) return;
  const Indexes& i = GetIndexes();
  Float4(env, i.directional_color[slot], c.color);
  Float4(env, i.directional_direction[slot], c.direction);
  env->SetConstantFloat(i.directional_intensity[slot], c.intensity);
}

void SetPointLightConstants(KtEnv* env, int32_t slot, const PointConstants& c) {
  if (env == nullptr || slot < 0 || slot > 3) return;
  const Indexes& i = GetIndexes();
  Float4(env, i.point_color[slot], c.color);
  Float4(env, i.point_position[slot], c.position);
  Float4(env, i.point_attenuation[slot], c.attenuation);
  env->SetConstantFloat(i.point_range[slot], c.range);
}

void ClearPointLight(KtEnv* env, int32_t slot) { SetPointLightConstants(env, slot, PointConstants{}); }

void SetViewLightConstants(KtEnv* env, const LightConstants& constants) {
  SetAmbientLightConstant(env, constants.ambient);
  SetDirectionalLightConstants(env, 0, constants.directional[0]);
  SetDirectionalLightConstants(env, 1, constants.directional[1]);
}

}  // namespace Light
}  // namespace Op
