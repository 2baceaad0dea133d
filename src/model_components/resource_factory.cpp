#include "model_components/resource_factory.h"

#include <new>

#include "kernel/resource_block.h"
#include "model_components/model_volume_tree_data.h"

namespace Op {

Kt2ResourceItem* ResourceFactory::Create(const uint8_t* block) {
  if (block == nullptr) return nullptr;
  if (Kt2ResourceBlock::HasTag(block, kKt2TagRendererVolumeTree)) return new (std::nothrow) ModelVolumeTreeData;
  return Kt2ResourceFactory::GetInstance()->Create(block);
}

ResourceFactory* ResourceFactory::GetInstance() {
  static ResourceFactory instance;
  return &instance;
}

}  // namespace Op
