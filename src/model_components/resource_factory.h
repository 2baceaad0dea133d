#pragma once
// The model renderer's resource factory: its own volume-tree item for "$OVT",
// every other tag as the engine's factory makes it.
#include <cstdint>

#include "resource/resource_factory.h"

namespace Op {

class ResourceFactory : public Kt2IResourceFactory {
 public:
  Kt2ResourceItem* Create(const uint8_t* block) override;
  // The one the game loads its resource files with (made at the first call).
  static ResourceFactory* GetInstance();
};

}  // namespace Op
