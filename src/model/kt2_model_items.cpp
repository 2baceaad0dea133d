#include "model/kt2_model_items.h"

#include <cstring>
#include <new>

#include "kernel/log.h"
#include "kernel/string_hash.h"
#include "model/kt2_model_material.h"
#include "model/kt2_model.h"
#include "model/kt2_model_scene.h"
#include "model/kt2_model_scene_tree.h"
#include "resource/model_data.h"
#include "resource/vertex_buffer.h"

// ---------------------------------------------------------------------------
// Texture information

void Kt2ModelTextureInfo::SetUp(const Kt2ResourceItem* resource, const Kt2ResourceItem*) {
  const auto* data = resource != nullptr && resource->GetTypeId() == kKt2TypeTextureInfo
                         ? static_cast<const Kt2ModelTextureInfoData*>(resource)
                         : nullptr;
  pattern_count_ = single_ != nullptr ? 1 : (data != nullptr ? data->GetTextureNameCount() : 0);
  if (pattern_index_ >= pattern_count_) pattern_index_ = 0;
  // The names may have changed with the block: nothing found is kept.
  found_count_ = single_ == nullptr && data != nullptr ? pattern_count_ : 0;
  found_.reset(found_count_ != 0 ? new (std::nothrow) std::atomic<Kt2ModelTexture*>[found_count_]() : nullptr);
  if (found_ == nullptr) found_count_ = 0;
  found_block_ = found_count_ != 0 ? resource : nullptr;
}

void Kt2ModelTextureInfo::SetSingleTexture(Kt2ModelTexture* texture) {
  single_ = texture;
  pattern_index_ = 0;
  SetUp(GetResource(), nullptr);
  Prepare();
}

Kt2ModelTexture* Kt2ModelTextureInfo::GetPatternTexture(uint32_t pattern) const {
  if (single_ != nullptr) return pattern == 0 ? single_ : nullptr;
  const Kt2ResourceItem* block = GetResource();
  if (block == nullptr || block->GetTypeId() != kKt2TypeTextureInfo || GetModel() == nullptr) return nullptr;
  const bool keeps = block == found_block_ && pattern < found_count_;
  if (keeps) {
    if (Kt2ModelTexture* found = found_[pattern].load(std::memory_order_acquire)) return found;
  }
  const char* name = static_cast<const Kt2ModelTextureInfoData*>(block)->GetTextureName(pattern);
  Kt2ModelTexture* texture = name != nullptr ? GetModel()->FindTexture(KtStringHash(name)) : nullptr;
  if (texture != nullptr && keeps) found_[pattern].store(texture, std::memory_order_release);
  return texture;
}

KtSamplerDesc Kt2ModelTextureInfo::GetSamplerDesc() const {
  KtSamplerDesc desc = Kt2ModelMaterial::GetDefaultSamplerDesc();
  const Kt2ResourceItem* block = GetResource();
  if (block != nullptr && block->GetTypeId() == kKt2TypeTextureInfo) {
    const auto* data = static_cast<const Kt2ModelTextureInfoData*>(block);
    // Clamp and mirror are the stored modes the sampler takes; any other
    // byte samples with wrap. W always clamps.
    auto mode = [](uint8_t stored) { return stored == 2 || stored == 3 ? stored : uint8_t(0); };
    desc.address[0] = mode(data->GetAddressU());
    desc.address[1] = mode(data->GetAddressV());
    desc.address[2] = 2;
    desc.filter[0] = desc.filter[1] = desc.filter[2] = 1;
    desc.lod_bias = data->GetMipLodBias();
    desc.min_lod = 0;
    desc.max_lod = 15;
    desc.anisotropy = data->GetMaxAnisotropy() != 0 ? data->GetMaxAnisotropy() : 1;
  }
  return desc;
}

void Kt2ModelTextureInfo::Prepare() {
  prepared_.assign(pattern_count_, PreparedRecord{});
  const KtSamplerDesc sampler = GetSamplerDesc();
  for (uint32_t p = 0; p < pattern_count_; ++p) {
    PreparedRecord& record = prepared_[p];
    record.sampler = sampler;
    const Kt2ModelTexture* texture = GetPatternTexture(p);
    record.slot.texture = texture != nullptr ? texture->GetResource() : nullptr;
    record.slot.sampler = &record.sampler;
  }
}

void Kt2ModelTextureInfo::SetPatternIndex(int32_t index) {
  // No patterns keep index 0 rather than -1.
  const int32_t last = pattern_count_ != 0 ? int32_t(pattern_count_) - 1 : 0;
  pattern_index_ = uint32_t(index < 0 ? 0 : (index > last ? last : index));
}

// ---------------------------------------------------------------------------
// Vertex buffers and vertex shaders

void Kt2ModelVertexBuffer::SetUp(const Kt2ResourceItem*, const Kt2ResourceItem*) { set_up_ = 1; }

uint32_t Kt2ModelVertexBuffer::GetLargestIndexCount() const {
  const Kt2ResourceItem* resource = GetResource();
  if (resource == nullptr || resource->GetTypeId() != kKt2TypeVertexBuffer) return 0;
  const auto* buffer = static_cast<const Kt2VertexBuffer*>(resource);
  uint32_t largest = 0;
  for (int32_t i = 0; i < buffer->GetIndexRecordCount(); ++i) {
    const Kt2VertexBufferIndexRecord& record = buffer->GetIndexRecords()[i];
    for (uint32_t count : record.count) largest = count > largest ? count : largest;
  }
  return largest;
}

void Kt2ModelVertexShader::SetUp(const Kt2ResourceItem*, const Kt2ResourceItem*) { set_up_ = 1; }

// ---------------------------------------------------------------------------
// Skeleton

Kt2ModelSkeleton::~Kt2ModelSkeleton() { delete[] joints_; }

void Kt2ModelSkeleton::SetUp(const Kt2ResourceItem* resource, const Kt2ResourceItem*) {
  delete[] joints_;
  joints_ = nullptr;
  joint_count_ = 0;
  attach_name_ = nullptr;
  if (resource == nullptr || resource->GetTypeId() != kKt2TypeSkeleton) return;
  const auto* data = static_cast<const Kt2ModelSkeletonData*>(resource);
  const char* attach = data->GetAttachName();
  attach_name_ = attach != nullptr && attach[0] != '\0' ? attach : nullptr;
  const uint32_t count = data->GetBoneCount();
  if (count == 0) return;
  joints_ = new (std::nothrow) Joint[count];
  if (joints_ == nullptr) {
    KtLog(KtLogLevel::kError, "model: no memory for the %u joints of skeleton \"%s\"", count,
          resource->GetName() != nullptr ? resource->GetName() : "");
    return;
  }
  for (uint32_t i = 0; i < count; ++i) joints_[i] = Joint{i, manager_, data->GetBone(i)};
  joint_count_ = count;
}

// ---------------------------------------------------------------------------
// Light

void Kt2ModelLight::SetUp(const Kt2ResourceItem* resource, const Kt2ResourceItem*) {
  if (resource == nullptr || resource->GetTypeId() != kKt2TypeLight) {
    delete light_;
    light_ = nullptr;
    return;
  }
  const auto* data = static_cast<const Kt2ModelLightData*>(resource);
  // A light of another kind than the one made before is made again, so its
  // kind's parameters are never laid over another kind's.
  if (light_ == nullptr || light_->kind != data->GetKind()) {
    delete light_;
    light_ = nullptr;
    if (data->GetKind() < Kt2ModelLightData::kKindAmbient || data->GetKind() > Kt2ModelLightData::kKindSpot) return;
    light_ = new (std::nothrow) Kt2ModelLightState{};
    if (light_ == nullptr) return;
    light_->kind = data->GetKind();
    light_->position = KtVector{0, 0, 0, 1};
    light_->direction = KtVector{0, 0, 1, 0};
  }
  const uint32_t color = data->GetColor();
  for (int32_t i = 0; i < 4; ++i) light_->color[i] = float((color >> (8 * i)) & 0xFF) / 255.0f;
  light_->intensity = data->GetIntensity();
  if (light_->kind == Kt2ModelLightData::kKindPoint || light_->kind == Kt2ModelLightData::kKindSpot) {
    for (int32_t i = 0; i < 4; ++i) light_->attenuation[i] = data->GetAttenuation(i);
    light_->cutoff = 0.1f;
  }
  if (light_->kind == Kt2ModelLightData::kKindSpot) {
    light_->angle = data->GetConeAngle() * 0.5f;
    light_->dispersion = 0.0f;
  }
}

void Kt2ModelLight::Apply(const KtMatrix& node_world, const KtMatrix* parent) {
  if (light_ == nullptr) return;
  KtMatrix placement = node_world;
  if (parent != nullptr) {
    for (int32_t r = 0; r < 4; ++r) {
      for (int32_t c = 0; c < 4; ++c) {
        placement.m[r][c] = node_world.m[r][0] * parent->m[0][c] + node_world.m[r][1] * parent->m[1][c] +
                            node_world.m[r][2] * parent->m[2][c] + node_world.m[r][3] * parent->m[3][c];
      }
    }
  }
  if (light_->kind == Kt2ModelLightData::kKindDirectional || light_->kind == Kt2ModelLightData::kKindSpot) {
    light_->direction.x = -placement.m[2][0];
    light_->direction.y = -placement.m[2][1];
    light_->direction.z = -placement.m[2][2];
  }
  if (light_->kind == Kt2ModelLightData::kKindPoint || light_->kind == Kt2ModelLightData::kKindSpot) {
    light_->position = KtVector{placement.m[3][0], placement.m[3][1], placement.m[3][2], placement.m[3][3]};
  }
}

// ---------------------------------------------------------------------------
// Volume tree

Kt2ModelVolumeTree::~Kt2ModelVolumeTree() { _Free(); }

void Kt2ModelVolumeTree::_Free() {
  // Cells hung under cells of others (the volume root) are taken off first.
  for (uint32_t i = 0; i < cell_count_; ++i) {
    if (cells_[i].parent != nullptr && (cells_[i].parent < cells_ || cells_[i].parent >= cells_ + cell_count_)) {
      cells_[i].parent->RemoveEntry(&cells_[i]);
    }
    for (int32_t k = 0; k < cells_[i].count; ++k) {
      KtCollisionTreeNode* child = cells_[i].entries[k].Cell();
      if (cells_[i].entries[k].kind == kKtCollisionEntryCell && (child < cells_ || child >= cells_ + cell_count_)) {
        child->parent = nullptr;
      }
    }
  }
  delete[] cells_;
  delete[] boxes_;
  delete[] links_;
  cells_ = nullptr;
  boxes_ = nullptr;
  links_ = nullptr;
  cell_count_ = link_count_ = link_capacity_ = 0;
}

void Kt2ModelVolumeTree::SetUp(const Kt2ResourceItem* resource, const Kt2ResourceItem*) {
  _Free();
  if (resource == nullptr || resource->GetTypeId() != kKt2TypeVolumeTree) return;
  const auto* data = static_cast<const Kt2ModelVolumeTreeData*>(resource);
  const uint32_t count = data->GetNodeCount();
  if (count == 0) return;
  cells_ = new (std::nothrow) KtCollisionTreeNode[count];
  boxes_ = new (std::nothrow) KtAabb[count];
  link_capacity_ = data->GetLinkCount();
  links_ = link_capacity_ != 0 ? new (std::nothrow) Link[link_capacity_] : nullptr;
  // The depths (at most count - 1) index this stack.
  KtCollisionTreeNode** stack = new (std::nothrow) KtCollisionTreeNode*[count]();
  if (cells_ == nullptr || boxes_ == nullptr || (link_capacity_ != 0 && links_ == nullptr) || stack == nullptr) {
    KtLog(KtLogLevel::kError, "model: no memory for volume tree \"%s\"", resource->GetName());
    delete[] stack;
    _Free();
    return;
  }
  cell_count_ = count;
  int32_t depth = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const VolumeTreeNode* entry = data->GetNode(i);
    KtCollisionTreeNode& cell = cells_[i];
    // The entry's volume is the cell's first entry: the refit bounds the cell
    // by it and by the cells hung below.
    cell.Initialize();
    boxes_[i] = KtAabb{entry->minimum, entry->maximum};
    cell.AppendBox(&boxes_[i], 0);
    if (entry->collision_mesh_name != nullptr && GetModel() != nullptr) {
      Kt2ModelCollisionMesh* mesh = GetModel()->FindOrCreateCollisionMesh(entry->collision_mesh_name, 0);
      // The reader checked that the stored link count covers every named mesh.
      if (link_count_ < link_capacity_) {
        links_[link_count_++] = Link{&cell, entry->scene_node_name, entry->collision_mesh_name, mesh, nullptr};
      }
    }
    // The reader checked the steps: every depth lies in 0 .. i.
    if (depth > 0 && depth <= int32_t(i) && stack[depth - 1] != nullptr) {
      if (!stack[depth - 1]->AttachChild(&cell, 0)) {
        KtLog(KtLogLevel::kWarning, "model: volume tree \"%s\": cell %u is full (its volume and 15 children); entry %u left out",
              resource->GetName(), uint32_t(stack[depth - 1] - cells_), i);
      }
    }
    if (depth >= 0 && depth < int32_t(count)) stack[depth] = &cell;
    depth -= entry->depth_step;
    if (depth < 0 || depth >= int32_t(count)) depth = 0;
  }
  delete[] stack;
}

void Kt2ModelVolumeTree::LinkSceneNodes() {
  Kt2Model* model = GetModel();
  if (model == nullptr) return;
  for (uint32_t i = 0; i < link_count_; ++i) {
    Link& link = links_[i];
    if (link.scene_node_name != nullptr) {
      Kt2ModelSceneTreeNode* node = model->GetModelScene()->FindTreeNode(link.scene_node_name);
      if (node != nullptr) link.scene_node = node;
    }
    Kt2ModelCollisionMesh* mesh = link.mesh;
    KtCollisionTreeNode* mesh_cell = mesh != nullptr ? mesh->GetFirstCell() : nullptr;
    if (mesh_cell != nullptr && mesh_cell->parent != link.cell && !link.cell->AttachChild(mesh_cell, 0)) {
      KtLog(KtLogLevel::kWarning, "model: volume cell of \"%s\" is full; its collision mesh is left out",
            link.collision_mesh_name);
    }
  }
}
