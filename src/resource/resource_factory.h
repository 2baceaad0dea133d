#pragma once
// Block tag -> new, empty resource item of the right class.
#include <cstdint>

class Kt2ResourceItem;

class Kt2IResourceFactory {
 public:
  // A new item for the block's tag, or null when the tag names no item. The
  // block's 16-byte header is readable; the item reads the rest itself.
  virtual Kt2ResourceItem* Create(const uint8_t* block) = 0;
  virtual ~Kt2IResourceFactory() = default;
};

// The engine's factory: textures, shaders, vertex buffers and the model data items.
class Kt2ResourceFactory : public Kt2IResourceFactory {
 public:
  static Kt2ResourceFactory* GetInstance();
  Kt2ResourceItem* Create(const uint8_t* block) override;
  // The item class for a tag, without a block (null for any other tag).
  static Kt2ResourceItem* CreateForTag(uint32_t tag);
  // The type id of the tag's item class; -1 for any other tag.
  static int32_t GetTypeForTag(uint32_t tag);
};
