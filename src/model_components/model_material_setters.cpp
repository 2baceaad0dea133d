// Op::Model's material-wide setters: one value onto every material of the
// model, the pass copies included (they are materials of the model too).
#include "model_components/model.h"

namespace Op {

template <typename F>
void Model::_ForEachMaterial(F&& f) const {
  for (uint32_t i = 0; i < GetMaterialCount(); ++i) {
    if (auto* material = dynamic_cast<ModelMaterial*>(GetMaterial(i))) f(*material);
  }
}

void Model::ResetMaterials() {
  _ForEachMaterial([](ModelMaterial& m) { m.ResetAnimatedValues(); });
}

void Model::SetMaterialColor(const KtVector& colour) {
  const float c[4] = {colour.x, colour.y, colour.z, colour.w};
  _ForEachMaterial([&c](ModelMaterial& m) {
    for (uint32_t k = 0; k < 4; ++k) m.SetFirstColour(k, c[k]);
  });
}

void Model::SetFirstColor(float r, float g, float b) {
  _ForEachMaterial([=](ModelMaterial& m) {
    m.SetFirstColour(0, r);
    m.SetFirstColour(1, g);
    m.SetFirstColour(2, b);
  });
}

void Model::SetFirstColorComponent(uint32_t component, float value) {
  _ForEachMaterial([=](ModelMaterial& m) { m.SetFirstColour(component, value); });
}

void Model::SetSecondColor(float r, float g, float b) {
  _ForEachMaterial([=](ModelMaterial& m) {
    m.SetSecondColour(0, r);
    m.SetSecondColour(1, g);
    m.SetSecondColour(2, b);
  });
}

void Model::SetSecondColorComponent(uint32_t component, float value) {
  _ForEachMaterial([=](ModelMaterial& m) { m.SetSecondColour(component, value); });
}

void Model::ResetFirstColor() { SetFirstColor(1.0f, 1.0f, 1.0f); }
void Model::ResetSecondColor() { SetSecondColor(1.0f, 1.0f, 1.0f); }

void Model::SetRimLightColor(int32_t which, const KtVector& colour) {
  const float c[4] = {colour.x, colour.y, colour.z, colour.w};
  _ForEachMaterial([&](ModelMaterial& m) { m.SetRimColour(which, c); });
}

void Model::SetRimLightColorComponent(int32_t which, uint32_t component, float value) {
  _ForEachMaterial([=](ModelMaterial& m) { m.SetRimColour(which, component, value); });
}

void Model::SetRimLightIntensity(int32_t which, float value) {
  _ForEachMaterial([=](ModelMaterial& m) { m.SetRimIntensity(which, value); });
}

void Model::ResetRimLightColor(int32_t which) {
  _ForEachMaterial([=](ModelMaterial& m) { m.ResetRimColour(which); });
}

void Model::ResetRimLightIntensity(int32_t which) {
  _ForEachMaterial([=](ModelMaterial& m) { m.ResetRimIntensity(which); });
}

void Model::SetBinaryThreshold(float value) {
  _ForEachMaterial([=](ModelMaterial& m) { m.SetBinaryThreshold(value); });
}

void Model::SetBinaryFadeThreshold(float value) {
  _ForEachMaterial([=](ModelMaterial& m) { m.SetBinaryFadeThreshold(value); });
}

void Model::SetTransparencyFadeAlpha(float value) {
  _ForEachMaterial([=](ModelMaterial& m) { m.SetTransparencyFadeAlpha(value); });
}

void Model::SetLightAnimationValues(float first, float second) {
  _ForEachMaterial([=](ModelMaterial& m) { m.SetLightAnimationValues(first, second); });
}

void Model::SetSpecularPower(float value) {
  _ForEachMaterial([=](ModelMaterial& m) { m.SetSpecular(0, value); });
}

void Model::SetSpecularIntensity(float value) {
  _ForEachMaterial([=](ModelMaterial& m) { m.SetSpecular(1, value); });
}

void Model::SetToonTextureSelect(int32_t value) {
  _ForEachMaterial([=](ModelMaterial& m) { m.SetToonTextureSelect(value); });
}

int32_t Model::HasAnyToonHatchingMaterial() const {
  int32_t any = 0;
  _ForEachMaterial([&any](ModelMaterial& m) { any |= m.HasFlag(ModelMaterial::kToonHatching) ? 1 : 0; });
  return any;
}

int32_t Model::HasAnyToonMaterial() const {
  int32_t any = 0;
  _ForEachMaterial([&any](ModelMaterial& m) { any |= m.HasFlag(ModelMaterial::kToon) ? 1 : 0; });
  return any;
}

}  // namespace Op
