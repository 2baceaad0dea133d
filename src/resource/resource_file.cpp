#include "resource/resource_file.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "resource/model_data.h"
#include "resource/pixel_shader.h"
#include "resource/resource_factory.h"
#include "resource/resource_item.h"
#include "resource/resource_name_table.h"
#include "resource/shader.h"
#include "resource/texture.h"
#include "resource/vertex_buffer.h"
#include "kernel/byte_order.h"
#include "kernel/string_hash.h"
#include "kernel/deferred_release.h"
#include "kernel/log.h"
#include "kernel/logical_index.h"

namespace {

using Block = Kt2ResourceBlock;

// The container header's data: the info-area offset at 0 and the header word at 12.
constexpr uint32_t kHeaderDataMinimum = 16;

void TagText(const uint8_t* block, char out[5]) {
  for (int i = 0; i < 4; ++i) out[i] = (block[i] >= 0x20 && block[i] < 0x7F) ? char(block[i]) : '?';
  out[4] = '\0';
}

// Makes the item of one top-level block: the block's own item, or the first item
// found down its first-child chain (never a child's siblings). Null when there is
// none, or when the item's block is malformed (the item is then deleted).
Kt2ResourceItem* CreateItem(Kt2ResourceLoadState* state, uint8_t* block, const uint8_t* end) {
  for (;;) {
    Kt2ResourceItem* item = state->factory->Create(block);
    if (item != nullptr) {
      char tag[5];
      TagText(block, tag);
      const long long offset = static_cast<long long>(block - state->bases.image);
      const int32_t type = item->GetTypeId();
      if (type < 0 || type >= kKt2ResourceTypeLimit) {
        KtLog(KtLogLevel::kWarning, "resource item \"%s\" at %lld: type %d cannot be indexed, skipped", tag, offset,
              type);
        delete item;
        return nullptr;
      }
      if (!item->ReadBlock(block, end, state->bases)) {
        KtLog(KtLogLevel::kWarning, "resource item \"%s\" at %lld: malformed block, skipped", tag, offset);
        delete item;
        return nullptr;
      }
      return item;
    }
    uint8_t* child = Block::GetFirstChild(block);
    if (child == nullptr) return nullptr;
    end = Block::GetChildEnd(block);
    if (!Block::IsValid(child, end)) return nullptr;
    block = child;
  }
}

void DeleteItems(Kt2ResourceItem** items, int32_t count) {
  for (int32_t i = 0; i < count; ++i) delete items[i];
}

}  // namespace

Kt2ResourceFile::Kt2ResourceFile() = default;

Kt2ResourceFile::~Kt2ResourceFile() { Unload(); }

void Kt2ResourceFile::Unload() {
  const bool loaded = loaded_ != 0;
  loaded_ = 0;
  if (!loaded) return;
  // Every item of every list: items that lost their name-table slot to a later
  // one of equal hash are released too.
  for (uint32_t t = 0; t < type_count_; ++t) {
    const int32_t count = GetItemListCountAt(t);
    for (int32_t i = 0; i < count; ++i) KtDeferredDelete(item_lists_[t][i]);
    delete name_tables_[t];
  }
  delete[] table_storage_;
  table_storage_ = nullptr;
  name_tables_ = nullptr;
  item_lists_ = nullptr;
  delete type_index_;
  type_index_ = nullptr;
  type_count_ = 0;
  item_count_ = 0;
}

bool Kt2ResourceFile::BeginLoad(Kt2ResourceLoadState* state, uint8_t* image, size_t imageSize, uint8_t* srdi,
                                size_t srdiSize, uint8_t* srdv, size_t srdvSize, Kt2IResourceFactory* factory) {
  if (state == nullptr) return false;
  *state = Kt2ResourceLoadState();
  if (image == nullptr || factory == nullptr) return false;
  const uint8_t* end = image + imageSize;
  uint8_t* block = image;
  if (!Block::IsValid(block, end)) {
    KtLog(KtLogLevel::kWarning, "resource container: no block at its start");
    return false;
  }
  if (Block::IsFileHeader(block)) block = Block::GetNext(block, end);
  if (block == nullptr || Block::IsTerminator(block) || Block::GetDataSize(block) < kHeaderDataMinimum) {
    KtLog(KtLogLevel::kWarning, "resource container: no header block with data");
    return false;
  }
  uint8_t* next = Block::GetNext(block, end);
  if (next == nullptr) {
    KtLog(KtLogLevel::kWarning, "resource container: its header block runs past the image");
    return false;
  }
  state->bases = {image, imageSize, srdi, srdi ? srdiSize : 0, srdv, srdv ? srdvSize : 0};
  state->factory = factory;
  state->header = block;
  state->next = next;
  return true;
}

void Kt2ResourceFile::CancelLoad(Kt2ResourceLoadState* state) {
  if (state == nullptr) return;
  DeleteItems(state->items, state->created);
  delete[] state->items;
  *state = Kt2ResourceLoadState();
}

int32_t Kt2ResourceFile::LoadStep(Kt2ResourceFile* file, Kt2ResourceLoadState* state, int32_t maxItems) {
  if (state == nullptr) return -1;
  if (file == nullptr || file->loaded_ || state->header == nullptr || state->factory == nullptr) {
    CancelLoad(state);
    return -1;
  }
  const uint8_t* end = state->bases.image + state->bases.image_size;
  if (!state->counted) {
    // The whole top-level chain is checked before any item is made: a broken
    // container then fails without side effects on the image.
    int64_t count = 0;
    const uint8_t* block = state->next;
    while (block != nullptr && !Block::IsTerminator(block)) {
      ++count;
      block = Block::GetNext(block, end);
    }
    if (block == nullptr || count > INT32_MAX) {
      KtLog(KtLogLevel::kWarning, "resource container: a block runs past the image or \"$CT0\" is missing");
      CancelLoad(state);
      return -1;
    }
    if (count > 0) {
      state->items = new (std::nothrow) Kt2ResourceItem*[size_t(count)];
      if (state->items == nullptr) {
        KtLog(KtLogLevel::kError, "resource container: no memory for %lld items", static_cast<long long>(count));
        CancelLoad(state);
        return -1;
      }
    }
    state->total = int32_t(count);
    state->counted = 1;
  }
  int32_t budget = maxItems <= 0 ? INT32_MAX : maxItems;
  while (budget > 0 && !Block::IsTerminator(state->next)) {
    Kt2ResourceItem* item = CreateItem(state, state->next, end);
    if (item != nullptr) {
      item->SetOwner(file);
      state->items[state->created++] = item;
    }
    state->next = Block::GetNext(state->next, end);
    if (state->next == nullptr) {  // checked by the count; only a changed image gets here
      CancelLoad(state);
      return -1;
    }
    --budget;
  }
  if (!Block::IsTerminator(state->next)) return 0;
  if (!file->_BuildTables(state)) {
    KtLog(KtLogLevel::kError, "resource container: no memory for its tables");
    CancelLoad(state);
    return -1;
  }
  delete[] state->items;
  *state = Kt2ResourceLoadState();
  return 1;
}

bool Kt2ResourceFile::Load(Kt2ResourceFile* file, uint8_t* image, size_t imageSize, uint8_t* srdi, size_t srdiSize,
                           uint8_t* srdv, size_t srdvSize, Kt2IResourceFactory* factory) {
  if (file == nullptr || file->loaded_) return false;
  Kt2ResourceLoadState state;
  if (!BeginLoad(&state, image, imageSize, srdi, srdiSize, srdv, srdvSize, factory)) return false;
  return LoadStep(file, &state, 0) == 1;
}

bool Kt2ResourceFile::_BuildTables(Kt2ResourceLoadState* state) {
  const int32_t n = state->created;
  int32_t counts[kKt2ResourceTypeLimit] = {};
  for (int32_t i = 0; i < n; ++i) ++counts[state->items[i]->GetTypeId()];
  uint32_t types = 0;
  int32_t ids[kKt2ResourceTypeLimit] = {};
  for (int32_t t = 0; t < kKt2ResourceTypeLimit; ++t) {
    if (counts[t] > 0) ids[types++] = t;
  }

  auto* index = new (std::nothrow) KtLogicalIndex(kKt2ResourceTypeLimit);
  if (index == nullptr || index->position_count() != uint32_t(kKt2ResourceTypeLimit)) {
    delete index;
    return false;
  }
  const size_t storage_size = size_t(types) * 2 + size_t(n);
  void** storage = nullptr;
  uint64_t* keys = nullptr;
  if (storage_size > 0) {
    storage = new (std::nothrow) void*[storage_size];
    keys = n > 0 ? new (std::nothrow) uint64_t[size_t(n)] : nullptr;
    if (storage == nullptr || (n > 0 && keys == nullptr)) {
      delete[] storage;
      delete[] keys;
      delete index;
      return false;
    }
    std::memset(storage, 0, storage_size * sizeof(void*));
  }
  auto** tables = reinterpret_cast<Kt2ResourceNameTable**>(storage);
  auto*** lists = reinterpret_cast<Kt2ResourceItem***>(storage + types);
  auto** slots = reinterpret_cast<Kt2ResourceItem**>(storage + types * 2);

  // Item lists, in block order.
  int32_t number_of_type[kKt2ResourceTypeLimit];
  int32_t filled[kKt2ResourceTypeLimit] = {};
  for (uint32_t t = 0, offset = 0; t < types; ++t) {
    number_of_type[ids[t]] = int32_t(t);
    lists[t] = slots + offset;
    offset += uint32_t(counts[ids[t]]);
  }
  for (int32_t i = 0; i < n; ++i) {
    const int32_t t = number_of_type[state->items[i]->GetTypeId()];
    lists[t][filled[t]++] = state->items[i];
  }

  // Name tables: each type's (hash, position) keys sorted, then inserted in
  // ascending order, a later item of equal hash replacing the earlier one.
  bool ok = true;
  for (uint32_t t = 0; t < types && ok; ++t) {
    const int32_t count = counts[ids[t]];
    auto* table = new (std::nothrow) Kt2ResourceNameTable;
    if (table == nullptr || !table->Reserve(uint32_t(count))) {
      delete table;
      ok = false;
      break;
    }
    tables[t] = table;
    for (int32_t i = 0; i < count; ++i) keys[i] = (uint64_t(lists[t][i]->GetNameHash()) << 32) | uint32_t(i);
    std::sort(keys, keys + count);
    for (int32_t i = 0; i < count; ++i) table->Insert(uint32_t(keys[i] >> 32), lists[t][uint32_t(keys[i])], true);
  }
  delete[] keys;
  if (!ok) {
    for (uint32_t t = 0; t < types; ++t) delete tables[t];
    delete[] storage;
    delete index;
    return false;
  }
  for (uint32_t t = 0; t < types; ++t) index->Set(uint32_t(ids[t]));

  uint8_t* header_data = Block::GetData(state->header);
  const uint32_t info_offset = ReadLe32(header_data);
  const uint8_t* end = state->bases.image + state->bases.image_size;
  header_word_ = ReadLe32(header_data + 12);
  info_area_ = info_offset < uint64_t(end - header_data) ? header_data + info_offset : nullptr;
  type_index_ = index;
  name_tables_ = tables;
  item_lists_ = lists;
  table_storage_ = storage;
  type_count_ = types;
  item_count_ = n;
  for (uint32_t t = 0; t < types; ++t) {
    type_ids_[t] = ids[t];
    list_counts_[t] = counts[ids[t]];
  }
  bases_ = state->bases;
  loaded_ = 1;
  return true;
}

int32_t Kt2ResourceFile::_GetTypeNumber(int32_t type) const {
  if (type < 0 || type >= kKt2ResourceTypeLimit || type_index_ == nullptr) return -1;
  bool found = false;
  const uint32_t rank = type_index_->GetRank(uint32_t(type), &found);
  return found && rank < type_count_ ? int32_t(rank) : -1;
}

Kt2ResourceItem* Kt2ResourceFile::GetItem(int32_t type, int32_t index) const {
  const int32_t t = _GetTypeNumber(type);
  if (t < 0 || index < 0 || index >= list_counts_[t]) return nullptr;
  return item_lists_[t][index];
}

Kt2ResourceItem* Kt2ResourceFile::FindItem(int32_t type, const char* name) const {
  if (name == nullptr) return nullptr;
  return FindItemByHash(type, KtStringHash(name));
}

Kt2ResourceItem* Kt2ResourceFile::FindItemByHash(int32_t type, uint32_t hash) const {
  const int32_t t = _GetTypeNumber(type);
  return t < 0 ? nullptr : name_tables_[t]->Find(hash);
}

int32_t Kt2ResourceFile::GetItemCount(int32_t type) const {
  const int32_t t = _GetTypeNumber(type);
  return t < 0 ? 0 : name_tables_[t]->GetCount();
}

int32_t Kt2ResourceFile::GetItemListCount(int32_t type) const {
  const int32_t t = _GetTypeNumber(type);
  return t < 0 ? 0 : list_counts_[t];
}

int32_t Kt2ResourceFile::GetTypeIdAt(uint32_t typeNumber) const {
  return typeNumber < type_count_ ? type_ids_[typeNumber] : -1;
}

const Kt2ResourceNameTable* Kt2ResourceFile::GetNameTableAt(uint32_t typeNumber) const {
  return typeNumber < type_count_ ? name_tables_[typeNumber] : nullptr;
}

int32_t Kt2ResourceFile::GetItemListCountAt(uint32_t typeNumber) const {
  return typeNumber < type_count_ ? list_counts_[typeNumber] : 0;
}

Kt2ResourceItem* const* Kt2ResourceFile::GetItemListAt(uint32_t typeNumber) const {
  return typeNumber < type_count_ ? item_lists_[typeNumber] : nullptr;
}

// Items of a type id are of its class: the factory makes them by tag.
#define KT2_DEFINE_RESOURCE_LOOKUPS(Class, Name, Type)                                                             \
  Class* Kt2ResourceFile::Get##Name(int32_t index) const { return static_cast<Class*>(GetItem(Type, index)); }     \
  Class* Kt2ResourceFile::Find##Name(const char* name) const { return static_cast<Class*>(FindItem(Type, name)); } \
  Class* Kt2ResourceFile::Find##Name##ByHash(uint32_t hash) const {                                                \
    return static_cast<Class*>(FindItemByHash(Type, hash));                                                        \
  }                                                                                                                \
  int32_t Kt2ResourceFile::Get##Name##Count() const { return GetItemCount(Type); }

KT2_DEFINE_RESOURCE_LOOKUPS(Kt2ModelAnimationData, ModelAnimation, kKt2TypeAnimation)
KT2_DEFINE_RESOURCE_LOOKUPS(Kt2ModelClothData, ModelCloth, kKt2TypeCloth)
KT2_DEFINE_RESOURCE_LOOKUPS(Kt2ModelCollisionMeshData, ModelCollisionMesh, kKt2TypeCollisionMesh)
KT2_DEFINE_RESOURCE_LOOKUPS(Kt2ModelLightData, ModelLight, kKt2TypeLight)
KT2_DEFINE_RESOURCE_LOOKUPS(Kt2ModelMaterialData, ModelMaterial, kKt2TypeMaterial)
KT2_DEFINE_RESOURCE_LOOKUPS(Kt2ModelMeshData, ModelMesh, kKt2TypeMesh)
KT2_DEFINE_RESOURCE_LOOKUPS(Kt2ModelSceneData, ModelScene, kKt2TypeScene)
KT2_DEFINE_RESOURCE_LOOKUPS(Kt2ModelSceneTreeData, ModelSceneTree, kKt2TypeSceneTree)
KT2_DEFINE_RESOURCE_LOOKUPS(Kt2ModelSkeletonData, ModelSkeleton, kKt2TypeSkeleton)
KT2_DEFINE_RESOURCE_LOOKUPS(Kt2ModelTextureInfoData, ModelTextureInfo, kKt2TypeTextureInfo)
KT2_DEFINE_RESOURCE_LOOKUPS(Kt2ModelVolumeTreeData, ModelVolumeTree, kKt2TypeVolumeTree)
KT2_DEFINE_RESOURCE_LOOKUPS(Kt2PixelShader, PixelShader, kKt2TypePixelShader)
KT2_DEFINE_RESOURCE_LOOKUPS(Kt2Texture, Texture, kKt2TypeTexture)
KT2_DEFINE_RESOURCE_LOOKUPS(Kt2VertexBuffer, VertexBuffer, kKt2TypeVertexBuffer)
KT2_DEFINE_RESOURCE_LOOKUPS(Kt2VertexShader, VertexShader, kKt2TypeVertexShader)
