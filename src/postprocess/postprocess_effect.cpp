#include "postprocess/postprocess_effect.h"

#include <cstring>

const KtPostprocessParameter* KtPostprocessEffect::FindParameter(const char* label) const {
  if (label == nullptr) return nullptr;
  for (const KtPostprocessParameter& parameter : Parameters()) {
    if (std::strcmp(parameter.label, label) == 0) return &parameter;
  }
  return nullptr;
}

int32_t KtPostprocessEffect::ReadParameter(const char* label, double* values, int32_t capacity) const {
  const KtPostprocessParameter* parameter = FindParameter(label);
  if (parameter == nullptr) return -1;
  const auto* block = static_cast<const uint8_t*>(ParameterBlock()) + parameter->offset;
  for (int32_t i = 0; i < parameter->count && i < capacity; ++i) {
    const uint8_t* at = block + 4 * i;
    switch (parameter->type) {
      case KtPostprocessParameterType::kFloat: {
        float value;
        std::memcpy(&value, at, 4);
        values[i] = value;
        break;
      }
      case KtPostprocessParameterType::kInt: {
        int32_t value;
        std::memcpy(&value, at, 4);
        values[i] = value;
        break;
      }
      case KtPostprocessParameterType::kUint:
      case KtPostprocessParameterType::kColor: {
        uint32_t value;
        std::memcpy(&value, at, 4);
        values[i] = value;
        break;
      }
    }
  }
  return parameter->count;
}

bool KtPostprocessEffect::ReadWords(const char* label, int32_t first, int32_t count, uint32_t* words) const {
  const KtPostprocessParameter* parameter = FindParameter(label);
  if (parameter == nullptr || first < 0 || count < 0) return false;
  const auto covered = [this](uint32_t offset) {
    for (const KtPostprocessParameter& p : Parameters()) {
      if (offset >= p.offset && offset < p.offset + 4u * p.count) return true;
    }
    return false;
  };
  const uint32_t start = parameter->offset + 4u * uint32_t(first);
  for (int32_t i = 0; i < count; ++i) {
    if (!covered(start + 4u * uint32_t(i))) return false;
  }
  std::memcpy(words, static_cast<const uint8_t*>(ParameterBlock()) + start, 4u * uint32_t(count));
  return true;
}

KtDrawCommand* KtPostprocessEffect::Draw(KtEnv*, KtPassNode*, const KtPostprocessDrawInputs&) { return nullptr; }
