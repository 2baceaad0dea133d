#include "model_components/model_items.h"

#include <cstring>
#include <new>

#include "kernel/byte_order.h"
#include "kernel/log.h"
#include "kernel/string_hash.h"
#include "model_components/model_scene_tree.h"
#include "resource/resource_item.h"

namespace Op {
namespace {

// The attribute's value when it holds at least `size` bytes, else null.
const uint8_t* Value(const Kt2ResourceItem* item, const char* name, uint32_t size, uint32_t* value_size = nullptr) {
  const Kt2ResourceAttribute* a = item->FindAttribute(name);
  if (a == nullptr || a->value_size < size) return nullptr;
  if (value_size != nullptr) *value_size = a->value_size;
  return a->value;
}

uint32_t NameHash(const char* text) { return text != nullptr ? KtStringHash(text) : 0; }

}  // namespace

const char* AttributeText(const Kt2ResourceItem* item, const uint8_t* word) {
  uint64_t pointer;
  std::memcpy(&pointer, word, 8);
  if (pointer == 0 || item == nullptr || item->GetInfoData() == nullptr) return nullptr;
  const uintptr_t begin = reinterpret_cast<uintptr_t>(item->GetInfoData());
  const uintptr_t end = begin + item->GetInfoDataSize();
  if (pointer < begin || pointer >= end) return nullptr;
  const char* text = reinterpret_cast<const char*>(uintptr_t(pointer));
  return std::memchr(text, 0, size_t(end - uintptr_t(pointer))) != nullptr ? text : nullptr;
}

void ModelMaterial::_Reset() {
  flags_ = 0;
  for (int k = 0; k < 2; ++k) {
    const float black[4] = {0, 0, 0, 1};
    std::memcpy(rim_[k], black, sizeof(black));
    std::memcpy(default_rim_[k], black, sizeof(black));
    rim_intensity_[k] = default_rim_intensity_[k] = 1.0f;
  }
  default_specular_[0] = 2.0f;
  default_specular_[1] = 1.0f;
  specular_[0] = default_specular_[0];
  specular_[1] = default_specular_[1];
  point_lights_ = 0;
  third_enable_ = 0;
  for (AbilityEffect& r : ability_) r = AbilityEffect{};
  for (int32_t& c : ability_config_) c = -1;
  for (uint32_t j = 0; j < kShaderPairs; ++j) {
    vertex_names_[j] = pixel_names_[j] = nullptr;
    vertex_hashes_[j] = pixel_hashes_[j] = 0;
  }
  influence_id_ = 0;
  influence_mask_ = 0;
  binary_threshold_ = 0.5f;
  vertex_animation_type_ = -1;
  edge_compute_type_ = 0;
}

void ModelMaterial::SetUp(const Kt2ResourceItem* resource, const Kt2ResourceItem* previous) {
  Kt2ModelMaterial::SetUp(resource, previous);
  _Reset();
  if (resource == nullptr) return;

  uint32_t size = 0;
  if (const uint8_t* info = Value(resource, "OpShaderInfo", 0, &size)) {
    const uint32_t pairs = size / 16 < kShaderPairs ? size / 16 : kShaderPairs;
    for (uint32_t j = 0; j < pairs; ++j) {
      vertex_names_[j] = AttributeText(resource, info + j * 16);
      pixel_names_[j] = AttributeText(resource, info + j * 16 + 8);
      vertex_hashes_[j] = NameHash(vertex_names_[j]);
      pixel_hashes_[j] = NameHash(pixel_names_[j]);
    }
  }
  const struct {
    const char* colour;
    const char* intensity;
    uint32_t flag;
  } rims[2] = {{"OpRimLightInfo", "RimLightIntensity", kRimLight}, {"RimLight2Info", "RimLight2Intensity", kRimLight2}};
  for (int k = 0; k < 2; ++k) {
    if (const uint8_t* c = Value(resource, rims[k].colour, 16)) {
      flags_ |= rims[k].flag;
      for (int i = 0; i < 4; ++i) rim_[k][i] = default_rim_[k][i] = ReadLeF32(c + i * 4);
    }
    const uint8_t* intensity = Value(resource, rims[k].intensity, 4);
    rim_intensity_[k] = default_rim_intensity_[k] = intensity != nullptr ? ReadLeF32(intensity) : 1.0f;
  }
  SetFlag(kAoColor, resource->FindAttribute("AOColor") != nullptr);
  const uint8_t* threshold = Value(resource, "OpBinaryThreshold", 4);
  binary_threshold_ = threshold != nullptr ? ReadLeF32(threshold) : 0.5f;
  SetFlag(kToon, resource->FindAttribute("ToonRendering") != nullptr);
  SetFlag(kToonHatching, resource->FindAttribute("ToonHatchingRendering") != nullptr);

  if (const uint8_t* config = Value(resource, "Op2AbilityEffectConfig", 16)) {
    for (int i = 0; i < 4; ++i) ability_config_[i] = ReadLe<int32_t>(config + i * 4);
  }
  _ReadAbilityEffects(resource);
  if (const uint8_t* id = Value(resource, "Op2MaterialEikyouId", 4)) {
    influence_id_ = ReadLe<int32_t>(id);
    // The id modulo 32 as a bit number: a negative id still names one of the 32 bits.
    influence_mask_ = 1u << (uint32_t(influence_id_) & 31u);
  }
  const uint8_t* type = Value(resource, "VertexAnimationType", 4);
  vertex_animation_type_ = type != nullptr ? ReadLe<int32_t>(type) : -1;
  const uint8_t* edge = Value(resource, "EdgeComputeType", 4);
  edge_compute_type_ = edge != nullptr ? ReadLe<int32_t>(edge) : 0;

  if (const uint8_t* enable = Value(resource, "OpEnableFlag", 12)) {
    flags_ |= uint32_t(ReadLe<int32_t>(enable));
    point_lights_ = ReadLe<int32_t>(enable + 4);
    third_enable_ = ReadLe<int32_t>(enable + 8);
    // The draw hooks keep four point-light slots.
    if (point_lights_ < 0 || point_lights_ > 4) {
      KtLog(KtLogLevel::kWarning, "model: material \"%s\" asks for %d point lights; kept to 0-4",
            resource->GetName(), point_lights_);
      point_lights_ = point_lights_ < 0 ? 0 : 4;
    }
  } else {
    flags_ |= kDefaultEnable;
    point_lights_ = 4;
    third_enable_ = 8;
  }
}

// Entries {id, kind, n first names, n second names} with n 5 for a non-zero
// kind and 2 for kind 0, up to four, ended by id -1. An entry that does not
// fit in what is left of the attribute ends the reading.
void ModelMaterial::_ReadAbilityEffects(const Kt2ResourceItem* resource) {
  uint32_t size = 0;
  const uint8_t* data = Value(resource, "Op2ShaderAbilityEffect", 0, &size);
  if (data == nullptr) return;
  uint32_t at = 0;
  for (uint32_t r = 0; r < kAbilityRecords; ++r) {
    if (uint64_t(at) + 4 > size) break;
    const int32_t id = ReadLe<int32_t>(data + at);
    if (id == -1) break;
    if (uint64_t(at) + 8 > size) break;
    const int32_t kind = ReadLe<int32_t>(data + at + 4);
    const uint32_t n = kind != 0 ? 5 : 2;
    const uint32_t entry = 8 + n * 16;
    if (uint64_t(at) + entry > size) {
      KtLog(KtLogLevel::kWarning, "model: material \"%s\": \"Op2ShaderAbilityEffect\" entry %u runs past its %u bytes",
            resource->GetName(), r, size);
      break;
    }
    AbilityEffect& e = ability_[r];
    e.id = id;
    e.kind = kind;
    for (uint32_t k = 0; k < n; ++k) {
      e.first[k] = AttributeText(resource, data + at + 8 + k * 8);
      e.second[k] = AttributeText(resource, data + at + 8 + n * 8 + k * 8);
      e.first_hash[k] = NameHash(e.first[k]);
      e.second_hash[k] = NameHash(e.second[k]);
    }
    at += entry;
  }
}

void ModelMaterial::SetRimColour(int32_t which, const float (&colour)[4]) {
  std::memcpy(rim_[which == 0 ? 0 : 1], colour, sizeof(colour));
}

void ModelMaterial::ResetRimColour(int32_t which) {
  std::memcpy(rim_[which == 0 ? 0 : 1], default_rim_[which == 0 ? 0 : 1], sizeof(rim_[0]));
}

void ModelMaterial::ResetAnimatedValues() {
  for (int k = 0; k < 2; ++k) {
    std::memcpy(rim_[k], default_rim_[k], sizeof(rim_[k]));
    rim_intensity_[k] = default_rim_intensity_[k];
  }
  for (float& c : first_colour_) c = 1.0f;
  for (float& c : second_colour_) c = 1.0f;
}

ModelMaterial* ModelMaterial::Duplicate(ModelMaterial* source, const char* name) {
  if (source == nullptr) return nullptr;
  auto* copy = dynamic_cast<ModelMaterial*>(source->Kt2ModelMaterial::Duplicate(name));
  if (copy == nullptr) return nullptr;
  copy->draw_slot_link_ = source->draw_slot_link_;
  copy->base_material_ = source;
  return copy;
}

template <typename F>
void ModelMaterial::_Propagate(F&& set) {
  set(*this);
  if (shadow_copy_ != nullptr && shadow_copy_ != this) set(*shadow_copy_);
  if (draw_slot_link_ == nullptr) return;
  for (uint32_t k = 0; k < draw_slot_link_->GetCount(); ++k) {
    ModelMaterial* copy = draw_slot_link_->Get(k);
    if (copy != nullptr && copy != this) set(*copy);
  }
}

void ModelMaterial::SetToonTextureSelect(int32_t select) {
  _Propagate([select](ModelMaterial& m) { m.toon_select_ = select; });
}
void ModelMaterial::SetFirstToonTexture(const Kt2ModelTexture* texture) {
  _Propagate([texture](ModelMaterial& m) { m.toon_[0] = texture; });
}
void ModelMaterial::SetSecondToonTexture(const Kt2ModelTexture* texture) {
  _Propagate([texture](ModelMaterial& m) { m.toon_[1] = texture; });
}
void ModelMaterial::SetThirdTexture(const Kt2ModelTexture* texture) {
  _Propagate([texture](ModelMaterial& m) { m.third_texture_ = texture; });
}

void ModelScene::SetUp(const Kt2ResourceItem* resource, const Kt2ResourceItem* previous) {
  Kt2ModelScene::SetUp(resource, previous);
  if (resource == nullptr) {
    version_ = 0;
    return;
  }
  const uint8_t* version = Value(resource, "OpMdlVersion", 4);
  version_ = version != nullptr ? ReadLe<int32_t>(version) : 1;
}

void ModelCollisionMesh::SetUp(const Kt2ResourceItem* resource, const Kt2ResourceItem* previous) {
  ReleaseCells();
  Kt2ModelCollisionMesh::SetUp(resource, previous);
  const uint8_t* parameter = resource != nullptr ? Value(resource, "Op2MapCollisionParameter", 4) : nullptr;
  map_collision_parameter_ = parameter != nullptr ? ReadLe<int32_t>(parameter) : 0;
}

void ModelCollisionMesh::ReleaseCells() {
  for (uint32_t l = 0; l < level_count_; ++l) {
    delete[] levels_[l];
    levels_[l] = nullptr;
    level_sizes_[l] = 0;
  }
  level_count_ = 0;
  delete root_;
  root_ = nullptr;
}

void ModelCollisionMesh::SetGroup(int32_t g) {
  applied_group_ = g;
  if (root_ == nullptr) return;
  root_->user = uint64_t(uint32_t(g));
  root_->MarkDirty();
}

void ModelCollisionMesh::ApplyGroup() { SetGroup(group_); }

// Leaves: the mesh entries of the engine's cells in depth-first order. Over
// 4,096 of them the two levels of sixteen the root takes would overfill it:
// further levels are added until the root holds sixteen cells or fewer.
KtCollisionTreeNode* ModelCollisionMesh::BuildCells() {
  ReleaseCells();
  KtCollisionTreeNode* first = GetFirstCell();
  if (first == nullptr) return nullptr;
  uint32_t leaves = 0;
  KtCollisionTreeNode* stack[64];
  uint32_t depth = 0;
  const auto walk = [&](auto&& visit) {
    depth = 0;
    stack[depth++] = first;
    while (depth > 0) {
      KtCollisionTreeNode* cell = stack[--depth];
      for (int32_t e = cell->count; e-- > 0;) {
        const KtCollisionTreeEntry& entry = cell->entries[e];
        if (entry.kind == kKtCollisionEntryCell && entry.pointer != nullptr && depth < 64) stack[depth++] = entry.Cell();
      }
      for (int32_t e = 0; e < cell->count; ++e) {
        if (cell->entries[e].kind == kKtCollisionEntryStripMesh) visit(cell->entries[e]);
      }
    }
  };
  walk([&](const KtCollisionTreeEntry&) { ++leaves; });
  if (leaves == 0) return nullptr;

  uint32_t count = (leaves + 15) / 16;
  for (;;) {
    if (level_count_ == kMaxLevels) {
      ReleaseCells();
      return nullptr;
    }
    levels_[level_count_] = new (std::nothrow) KtCollisionTreeNode[count];
    if (levels_[level_count_] == nullptr) {
      KtLog(KtLogLevel::kError, "model: no memory for %u collision cells", count);
      ReleaseCells();
      return nullptr;
    }
    for (uint32_t i = 0; i < count; ++i) levels_[level_count_][i].Initialize();
    level_sizes_[level_count_++] = count;
    if (count <= KtCollisionTreeNode::kMaxEntries) break;
    count = (count + 15) / 16;
  }
  root_ = new (std::nothrow) KtCollisionTreeNode;
  if (root_ == nullptr) {
    ReleaseCells();
    return nullptr;
  }
  root_->Initialize();

  uint32_t leaf = 0;
  walk([&](const KtCollisionTreeEntry& entry) {
    KtCollisionTreeNode& cell = levels_[0][leaf / 16];
    cell.AppendStripMesh(entry.StripMesh(), leaf);
    ++leaf;
  });
  for (uint32_t l = 0; l < level_count_; ++l) {
    for (uint32_t i = 0; i < level_sizes_[l]; ++i) {
      KtCollisionTreeNode* parent = l + 1 < level_count_ ? &levels_[l + 1][i / 16] : root_;
      parent->AttachChild(&levels_[l][i], 0);
    }
  }
  root_->user = uint64_t(uint32_t(group_));
  applied_group_ = group_;
  root_->MarkDirty();
  return root_;
}

ModelItemFactory* ModelItemFactory::GetInstance() {
  static ModelItemFactory factory;
  return &factory;
}

Kt2ModelTextureInfo* ModelItemFactory::CreateTextureInfo() { return new (std::nothrow) ModelTextureInfo(); }
Kt2ModelScene* ModelItemFactory::CreateScene() { return new (std::nothrow) ModelScene(); }
Kt2ModelMaterial* ModelItemFactory::CreateMaterial() { return new (std::nothrow) ModelMaterial(); }
Kt2ModelSceneTree* ModelItemFactory::CreateSceneTree() { return new (std::nothrow) ModelSceneTree(); }
Kt2ModelCollisionMesh* ModelItemFactory::CreateCollisionMesh() { return new (std::nothrow) ModelCollisionMesh(); }

}  // namespace Op
