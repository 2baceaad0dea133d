#pragma once
// The base of every resource item: one object read from one item block of a
// resource container (textures, shaders, vertex buffers, model data). It holds
// the type id, the name and a tree of named attributes, all read from the
// item's "$RSI" block; subclasses read their own block data on top.
#include <cstddef>
#include <cstdint>

#include "kernel/resource_block.h"

// One entry of an item's attribute table. Names and values point into the "$RSI" data.
struct Kt2ResourceAttribute {
  const char* name;
  uint32_t name_hash;
  uint8_t* value;
  uint32_t value_size;
  Kt2ResourceAttribute* first_child;
  Kt2ResourceAttribute* next;
};

class Kt2ResourceFile;

class Kt2ResourceItem {
 public:
  explicit Kt2ResourceItem(int32_t typeId);
  virtual ~Kt2ResourceItem();

  Kt2ResourceItem(const Kt2ResourceItem&) = delete;
  Kt2ResourceItem& operator=(const Kt2ResourceItem&) = delete;

  // Reads the item from its block; `end` bounds the region the block lies in. The base class reads a "$RSI"
  // block (given the "$RSI" block or a block whose first-child chain leads to it). Subclasses first call the
  // base with Kt2ResourceBlock::GetFirstChild(block) and GetChildEnd(block), then read their own data.
  // False when the block is malformed: the loader then drops the item.
  virtual bool ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases);

  // For an item outside a container (embedded data, a ".san" file): skips a
  // leading "$CFH" and reads the block that follows.
  bool Setup(uint8_t* image, size_t imageSize, uint8_t* srdi = nullptr, size_t srdiSize = 0, uint8_t* srdv = nullptr,
             size_t srdvSize = 0);

  // Gives the item an owned copy of `name` (items made at run time); null is ignored.
  void SetName(const char* name);
  const char* GetName() const { return name_; }
  uint32_t GetNameHash() const { return name_hash_; }
  int32_t GetTypeId() const { return type_id_; }
  Kt2ResourceFile* GetOwner() const { return owner_; }
  void SetOwner(Kt2ResourceFile* owner) { owner_ = owner; }

  // Top-level attributes only; children hang off their parent's first_child.
  const Kt2ResourceAttribute* FindAttribute(const char* name) const;
  const Kt2ResourceAttribute* FindAttributeByHash(uint32_t hash) const;
  int32_t GetAttributeCount() const;
  const Kt2ResourceAttribute* GetAttribute(int32_t index) const;

  // The "$RSI" data of the item (for subclasses resolving their data locations).
  uint8_t* GetInfoData() const { return info_data_; }
  uint32_t GetInfoDataSize() const { return info_data_size_; }
  // Data-location entry `index` of this item's "$RSI", checked against its base; null when absent or invalid.
  uint8_t* ResolveDataLocation(int32_t index, const Kt2ResourceBases& bases, uint32_t* sizeOut = nullptr) const;

 protected:
  // Frees what the base owns and marks the item destroyed (type 0xDEAD). The
  // destructor calls it; calling it earlier is harmless.
  void _ReleaseItem();

 private:
  bool _ReadAttributes(uint8_t* data, uint32_t dataSize);

  int32_t type_id_;
  const char* name_ = nullptr;
  char* owned_name_ = nullptr;
  uint32_t name_hash_ = 0;
  Kt2ResourceAttribute* attributes_ = nullptr;  // the whole array; entry 0 heads the top-level list
  Kt2ResourceFile* owner_ = nullptr;
  uint8_t* info_data_ = nullptr;
  uint32_t info_data_size_ = 0;
};

enum : int32_t {
  kKt2TypeTexture = 2,
  kKt2TypeVertexBuffer = 3,
  kKt2TypeVertexShader = 4,
  kKt2TypePixelShader = 5,
  kKt2TypeComputeShader = 6,
  kKt2TypeTextureInfo = 10,
  kKt2TypeMaterial = 11,
  kKt2TypeMesh = 12,
  kKt2TypeScene = 13,
  kKt2TypeSceneTree = 14,
  kKt2TypeSkeleton = 15,
  kKt2TypeAnimation = 16,
  kKt2TypeCollisionMesh = 17,
  kKt2TypeLight = 18,
  kKt2TypeCloth = 19,
  kKt2TypeVolumeTree = 20,
  kKt2TypeOpVolumeTree = 24,
  kKt2TypeDestroyed = 0xDEAD,
};
