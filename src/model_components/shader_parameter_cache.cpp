#include "model_components/shader_parameter_cache.h"

#include "kernel/log.h"

namespace Op {
namespace Shader {

ParameterCache::ParameterCache(uint32_t slot_count) {
  if (!slots_.Allocate(slot_count)) {
    KtLog(KtLogLevel::kError, "shader parameter cache: no memory for %u slots", slot_count);
    return;
  }
  for (uint32_t i = 0; i < slots_.capacity(); ++i) slots_.data[i] = nullptr;
}

ParameterCache::~ParameterCache() {
  slots_.Clear();
  count_ = 0;
}

bool ParameterCache::SetSlot(uint32_t index, void* value) {
  if (index >= slots_.capacity()) return false;
  slots_.data[index] = value;
  return true;
}

}  // namespace Shader
}  // namespace Op
