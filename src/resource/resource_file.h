#pragma once
// The loaded view of one resource container (".srd" with its ".srdi" and ".srdv"
// companions): one item per item block, made by a factory and read in place,
// indexed by item type, by position within the type (block order) and by name
// hash. Items point into the images, which must outlive the file.
//
// Container: optional "$CFH", the container header block (data: uint32 offset of
// the info area at 0, header word at 12), the top-level item blocks (an item
// block, or an unknown block whose first-child chain leads to one), "$CT0".
#include <cstddef>
#include <cstdint>

#include "kernel/resource_block.h"

class KtLogicalIndex;
class Kt2IResourceFactory;
class Kt2ResourceItem;
class Kt2ResourceNameTable;
class Kt2Texture;
class Kt2VertexBuffer;
class Kt2VertexShader;
class Kt2PixelShader;
class Kt2ModelTextureInfoData;
class Kt2ModelMaterialData;
class Kt2ModelMeshData;
class Kt2ModelSceneData;
class Kt2ModelSceneTreeData;
class Kt2ModelSkeletonData;
class Kt2ModelAnimationData;
class Kt2ModelCollisionMeshData;
class Kt2ModelLightData;
class Kt2ModelClothData;
class Kt2ModelVolumeTreeData;

// The state of a load spread over several LoadStep calls.
struct Kt2ResourceLoadState {
  Kt2ResourceBases bases;  // the images, serving as the base array
  Kt2IResourceFactory* factory = nullptr;
  Kt2ResourceItem** items = nullptr;  // owned until the tables are built
  uint8_t* header = nullptr;          // the container header block
  uint8_t* next = nullptr;            // next top-level block to process
  int32_t total = 0;                  // top-level item blocks, counted by the first step
  int32_t created = 0;                // items made so far
  int32_t counted = 0;                // the first step has counted (and checked) the blocks
};

// The number of item types a file can index (type ids 0 to 31).
constexpr int32_t kKt2ResourceTypeLimit = 32;

#define KT2_RESOURCE_LOOKUPS(Class, Name)         \
  Class* Get##Name(int32_t index) const;          \
  Class* Find##Name(const char* name) const;      \
  Class* Find##Name##ByHash(uint32_t hash) const; \
  int32_t Get##Name##Count() const;

class Kt2ResourceFile {
 public:
  Kt2ResourceFile();
  virtual ~Kt2ResourceFile();
  Kt2ResourceFile(const Kt2ResourceFile&) = delete;
  Kt2ResourceFile& operator=(const Kt2ResourceFile&) = delete;

  // The whole load in one call. False, with nothing built and nothing kept, when
  // the container structure is malformed (no header block with data, a block
  // running past the image, no "$CT0") or memory runs out; the file is then
  // unloaded. Malformed item blocks only drop their item (with a warning).
  // Companions may be null. A file loads once.
  static bool Load(Kt2ResourceFile* file, uint8_t* image, size_t imageSize, uint8_t* srdi, size_t srdiSize,
                   uint8_t* srdv, size_t srdvSize, Kt2IResourceFactory* factory);
  // The same load spread over calls: BeginLoad checks the header and fills the
  // state; each LoadStep makes at most `maxItems` top-level blocks' items (0: all
  // that remain) and returns 1 once the tables are built, 0 while work remains
  // and -1 when the load failed (the state is then cleaned up).
  static bool BeginLoad(Kt2ResourceLoadState* state, uint8_t* image, size_t imageSize, uint8_t* srdi, size_t srdiSize,
                        uint8_t* srdv, size_t srdvSize, Kt2IResourceFactory* factory);
  static int32_t LoadStep(Kt2ResourceFile* file, Kt2ResourceLoadState* state, int32_t maxItems);
  // Gives up a load begun with BeginLoad: deletes the items made so far.
  static void CancelLoad(Kt2ResourceLoadState* state);

  // Gives every item to the deferred release and frees the tables; the file is
  // then empty. Does nothing for a file that is not loaded (never loaded, or
  // already unloaded). The destructor calls it.
  void Unload();

  bool IsLoaded() const { return loaded_ != 0; }
  uint32_t GetHeaderWord() const { return header_word_; }
  // Null when the header's offset points outside the image.
  uint8_t* GetInfoArea() const { return info_area_; }
  uint32_t GetTypeCount() const { return type_count_; }
  int32_t GetTotalItemCount() const { return item_count_; }
  const Kt2ResourceBases& GetBases() const { return bases_; }
  const KtLogicalIndex* GetTypeIndex() const { return type_index_; }

  // By type id. GetItem: the index-th item of the type in block order (null
  // when absent or out of range); GetItemCount: entries of the type's name
  // table (items of equal name hash count once); GetItemListCount: all items
  // of the type.
  Kt2ResourceItem* GetItem(int32_t type, int32_t index) const;
  Kt2ResourceItem* FindItem(int32_t type, const char* name) const;
  Kt2ResourceItem* FindItemByHash(int32_t type, uint32_t hash) const;
  int32_t GetItemCount(int32_t type) const;
  int32_t GetItemListCount(int32_t type) const;

  // By type number 0..GetTypeCount()-1 (ascending type id), for walking every item.
  int32_t GetTypeIdAt(uint32_t typeNumber) const;
  const Kt2ResourceNameTable* GetNameTableAt(uint32_t typeNumber) const;
  int32_t GetItemListCountAt(uint32_t typeNumber) const;
  Kt2ResourceItem* const* GetItemListAt(uint32_t typeNumber) const;

  KT2_RESOURCE_LOOKUPS(Kt2ModelAnimationData, ModelAnimation)
  KT2_RESOURCE_LOOKUPS(Kt2ModelClothData, ModelCloth)
  KT2_RESOURCE_LOOKUPS(Kt2ModelCollisionMeshData, ModelCollisionMesh)
  KT2_RESOURCE_LOOKUPS(Kt2ModelLightData, ModelLight)
  KT2_RESOURCE_LOOKUPS(Kt2ModelMaterialData, ModelMaterial)
  KT2_RESOURCE_LOOKUPS(Kt2ModelMeshData, ModelMesh)
  KT2_RESOURCE_LOOKUPS(Kt2ModelSceneData, ModelScene)
  KT2_RESOURCE_LOOKUPS(Kt2ModelSceneTreeData, ModelSceneTree)
  KT2_RESOURCE_LOOKUPS(Kt2ModelSkeletonData, ModelSkeleton)
  KT2_RESOURCE_LOOKUPS(Kt2ModelTextureInfoData, ModelTextureInfo)
  KT2_RESOURCE_LOOKUPS(Kt2ModelVolumeTreeData, ModelVolumeTree)
  KT2_RESOURCE_LOOKUPS(Kt2PixelShader, PixelShader)
  KT2_RESOURCE_LOOKUPS(Kt2Texture, Texture)
  KT2_RESOURCE_LOOKUPS(Kt2VertexBuffer, VertexBuffer)
  KT2_RESOURCE_LOOKUPS(Kt2VertexShader, VertexShader)

 private:
  // The type's number (rank in the type index), or -1 when absent or out of range.
  int32_t _GetTypeNumber(int32_t type) const;
  // Builds the tables from the state's items; false (nothing kept) when memory runs out.
  bool _BuildTables(Kt2ResourceLoadState* state);

  int32_t loaded_ = 0;
  uint32_t header_word_ = 0;
  uint8_t* info_area_ = nullptr;
  KtLogicalIndex* type_index_ = nullptr;
  Kt2ResourceNameTable** name_tables_ = nullptr;  // one per present type
  Kt2ResourceItem*** item_lists_ = nullptr;       // one per present type, into the slots
  uint32_t type_count_ = 0;
  int32_t item_count_ = 0;
  Kt2ResourceBases bases_;
  void** table_storage_ = nullptr;                   // name-table pointers, item-list pointers, item slots
  int32_t type_ids_[kKt2ResourceTypeLimit] = {};     // type id of each type number
  int32_t list_counts_[kKt2ResourceTypeLimit] = {};  // items of each type number
};

#undef KT2_RESOURCE_LOOKUPS
