#include "model/kt2_model.h"

#include <atomic>
#include <new>
#include <vector>

#include "graphics/env.h"
#include "kernel/log.h"
#include "kernel/string_hash.h"
#include "model/kt2_model_animation.h"
#include "model/kt2_model_item_factory.h"
#include "model/kt2_model_items.h"
#include "model/kt2_model_mesh.h"
#include "model/kt2_model_cloth_manager.h"
#include "model/kt2_model_scene.h"
#include "model/kt2_model_scene_tree.h"
#include "model/kt2_model_skeleton_manager.h"
#include "resource/model_data.h"
#include "resource/resource_file.h"
#include "resource/resource_item.h"
#include "resource/vertex_buffer.h"

namespace {

std::atomic<uint32_t> g_model_serial{0};

struct KindRecord {
  int32_t type;
  uint32_t rebuild;
};
constexpr KindRecord kKinds[kKt2ModelKindCount] = {
    {kKt2TypeTexture, 0},        {kKt2TypeTextureInfo, 0}, {kKt2TypeVertexBuffer, 0}, {kKt2TypeVertexShader, 0},
    {kKt2TypePixelShader, 0},    {kKt2TypeMaterial, 0},    {kKt2TypeMesh, 0},         {kKt2TypeSceneTree, 0x13},
    {kKt2TypeSkeleton, 0x04},    {kKt2TypeCollisionMesh, 0x10}, {kKt2TypeLight, 0},      {kKt2TypeCloth, 0x08},
    {kKt2TypeVolumeTree, 0x10},
};

int32_t KindOfType(int32_t type) {
  for (int32_t k = 0; k < kKt2ModelKindCount; ++k) {
    if (kKinds[k].type == type) return k;
  }
  return -1;
}

// Types that are found or created even when a file is added to reuse items only.
bool AlwaysCreated(int32_t type) {
  return type == kKt2TypeScene || type == kKt2TypeSceneTree || type == kKt2TypeSkeleton ||
         type == kKt2TypeAnimation || type == kKt2TypeCloth || type == kKt2TypeVolumeTree;
}

// Reuse-only files visit scene and volume trees, then meshes, materials,
// texture information and the rest, each bucket in ascending type order.
int32_t ReuseBucket(int32_t type) {
  if (type == kKt2TypeSceneTree || type == kKt2TypeVolumeTree) return 4;
  if (type == kKt2TypeMesh) return 3;
  if (type == kKt2TypeMaterial) return 2;
  if (type == kKt2TypeTextureInfo) return 1;
  return 0;
}

// The file's type numbers in visiting order.
uint32_t GroupOrder(const Kt2ResourceFile& file, int32_t reuse_only, uint32_t order[kKt2ResourceTypeLimit]) {
  const uint32_t count = file.GetTypeCount() < uint32_t(kKt2ResourceTypeLimit) ? file.GetTypeCount()
                                                                                : uint32_t(kKt2ResourceTypeLimit);
  uint32_t n = 0;
  if (reuse_only != 0 && count > 1) {
    for (int32_t bucket = 4; bucket >= 0; --bucket) {
      for (uint32_t t = 0; t < count; ++t) {
        if (ReuseBucket(file.GetTypeIdAt(t)) == bucket) order[n++] = t;
      }
    }
  } else {
    for (uint32_t t = 0; t < count; ++t) order[n++] = t;
  }
  return n;
}

// One iteration position per thread, so iterations on different threads (or
// of different models) do not disturb each other.
struct IterationCursor {
  const Kt2Model* model = nullptr;
  int32_t kind = -1;
  uint32_t next = 0;
};
thread_local IterationCursor t_cursor;

}  // namespace

Kt2Model::Kt2Model(Kt2IModelItemFactory* factory, uint32_t extra_kinds)
    : factory_(factory != nullptr ? factory : Kt2ModelItemFactory::GetDefault()), extra_kinds_(extra_kinds) {
  serial_ = g_model_serial.fetch_add(1) & 0x3FFFFFFF;
  tables_ = new (std::nothrow) KtBTreeBase[kKt2ModelKindCount + extra_kinds];
  if (tables_ == nullptr) {
    KtLog(KtLogLevel::kError, "model: no memory for the item tables");
  } else {
    for (uint32_t k = 0; k < kKt2ModelKindCount + extra_kinds; ++k) tables_[k].Init();
  }
  scene_ = factory_->CreateScene();
  if (scene_ == nullptr) {
    KtLog(KtLogLevel::kError, "model: the item factory made no scene");
  } else {
    scene_->SetModel(this);
  }
}

Kt2Model::~Kt2Model() {
  if (scene_ != nullptr) scene_->WaitJobs();
  if (mesh_drawer_ != nullptr) mesh_drawer_->ForgetModel(*this);
  delete collision_;
  delete own_animation_;
  delete scene_;
  scene_ = nullptr;
  if (tables_ != nullptr) {
    for (int32_t k = kKt2ModelKindCount - 1; k >= 0; --k) {
      const uint32_t count = tables_[k].size();
      for (uint32_t i = 0; i < count; ++i) {
        int32_t found = 0;
        void** slot = tables_[k].At(i, &found);
        if (found) delete static_cast<Kt2ModelItem*>(*slot);
      }
      tables_[k].Clear();
    }
    for (uint32_t k = kKt2ModelKindCount; k < kKt2ModelKindCount + extra_kinds_; ++k) tables_[k].Clear();
    delete[] tables_;
  }
}

KtBTreeBase* Kt2Model::GetTable(int32_t kind) const {
  if (tables_ == nullptr || kind < 0 || uint32_t(kind) >= kKt2ModelKindCount + extra_kinds_) return nullptr;
  return &tables_[kind];
}

Kt2ModelItem* Kt2Model::GetItem(int32_t kind, uint32_t index) const {
  KtBTreeBase* table = GetTable(kind);
  if (table == nullptr) return nullptr;
  int32_t found = 0;
  void** slot = table->At(index, &found);
  return found ? static_cast<Kt2ModelItem*>(*slot) : nullptr;
}

Kt2ModelItem* Kt2Model::FindItem(int32_t kind, uint32_t id) const {
  KtBTreeBase* table = GetTable(kind);
  if (table == nullptr) return nullptr;
  int32_t found = 0;
  void** slot = table->Find(&id, &found);
  return found ? static_cast<Kt2ModelItem*>(*slot) : nullptr;
}

uint32_t Kt2Model::GetItemCount(int32_t kind) const {
  KtBTreeBase* table = GetTable(kind);
  return table != nullptr ? table->size() : 0;
}

Kt2ModelItem* Kt2Model::_First(int32_t kind) const {
  t_cursor = IterationCursor{this, kind, 1};
  return GetItem(kind, 0);
}

Kt2ModelItem* Kt2Model::_Next(int32_t kind) const {
  if (t_cursor.model != this || t_cursor.kind != kind) return nullptr;
  return GetItem(kind, t_cursor.next++);
}

Kt2ModelItem* Kt2Model::_FindOrCreate(int32_t kind, const char* name, uint32_t id) {
  if (id == 0) id = KtStringHash(name);
  if (Kt2ModelItem* item = FindItem(kind, id)) return item;
  KtBTreeBase* table = GetTable(kind);
  if (table == nullptr || kind >= kKt2ModelKindCount) return nullptr;
  Kt2ModelItem* item = nullptr;
  switch (kind) {
    case kKt2ModelKindTexture: item = factory_->CreateTexture(); break;
    case kKt2ModelKindTextureInfo: item = factory_->CreateTextureInfo(); break;
    case kKt2ModelKindVertexBuffer: item = factory_->CreateVertexBuffer(); break;
    case kKt2ModelKindVertexShader: item = factory_->CreateVertexShader(); break;
    case kKt2ModelKindPixelShader: item = factory_->CreatePixelShader(); break;
    case kKt2ModelKindMaterial: item = factory_->CreateMaterial(); break;
    case kKt2ModelKindMesh: item = factory_->CreateMesh(); break;
    case kKt2ModelKindSceneTree: item = factory_->CreateSceneTree(); break;
    case kKt2ModelKindSkeleton: item = factory_->CreateSkeleton(); break;
    case kKt2ModelKindCollisionMesh: item = factory_->CreateCollisionMesh(); break;
    case kKt2ModelKindLight: item = factory_->CreateLight(); break;
    case kKt2ModelKindCloth: item = factory_->CreateCloth(); break;
    case kKt2ModelKindVolumeTree: item = factory_->CreateVolumeTree(); break;
    default: break;
  }
  // A factory out of memory gives no item: the block is skipped, never used as one.
  if (item == nullptr) {
    KtLog(KtLogLevel::kError, "model: the item factory made no item of kind %d for \"%s\"", kind,
          name != nullptr ? name : "");
    return nullptr;
  }
  void* value = item;
  if (table->Insert(&id, &value) < 0) {
    KtLog(KtLogLevel::kError, "model: no memory to keep the item \"%s\"", name != nullptr ? name : "");
    delete item;
    return nullptr;
  }
  item->SetModel(this);
  switch (kind) {
    case kKt2ModelKindMesh: static_cast<Kt2ModelMesh*>(item)->SetSlotCount(draw_words_[3]); break;
    case kKt2ModelKindSceneTree:
      if (scene_ != nullptr) scene_->AddSceneTree(static_cast<Kt2ModelSceneTree*>(item));
      break;
    case kKt2ModelKindSkeleton:
      if (scene_ != nullptr) scene_->AddSkeleton(static_cast<Kt2ModelSkeleton*>(item));
      break;
    case kKt2ModelKindCloth:
      if (scene_ != nullptr) scene_->AddCloth(static_cast<Kt2ModelCloth*>(item));
      break;
    case kKt2ModelKindCollisionMesh:
      if (collision_ == nullptr) collision_ = new (std::nothrow) Kt2ModelCollision();
      if (collision_ != nullptr) collision_->AddCollisionMesh(static_cast<Kt2ModelCollisionMesh*>(item));
      break;
    case kKt2ModelKindVolumeTree:
      if (scene_ != nullptr) scene_->AddVolumeTree(static_cast<Kt2ModelVolumeTree*>(item));
      break;
    default: break;
  }
  return item;
}

Kt2ModelItem* Kt2Model::_Add(int32_t kind, const Kt2ResourceItem* block, int32_t reuse_only) {
  if (block == nullptr || kind < 0 || kind >= kKt2ModelKindCount || block->GetTypeId() != kKinds[kind].type) {
    return nullptr;
  }
  Kt2ModelItem* item = reuse_only != 0 ? FindItem(kind, block->GetNameHash())
                                       : _FindOrCreate(kind, block->GetName(), block->GetNameHash());
  if (item == nullptr) return nullptr;
  const Kt2ResourceItem* previous = item->GetResource();
  if (!item->AttachResource(block)) return nullptr;
  item->SetUp(block, previous);
  return item;
}

void Kt2Model::_RemoveResource(int32_t kind, const Kt2ResourceItem* block) {
  if (block == nullptr || kind < 0 || kind >= kKt2ModelKindCount || block->GetTypeId() != kKinds[kind].type) return;
  Kt2ModelItem* item = FindItem(kind, block->GetNameHash());
  if (item == nullptr) return;
  const Kt2ResourceItem* current = item->GetResource();
  if (item->DetachResource(block) != 0 && current == block) item->SetUp(item->GetResource(), block);
}

void Kt2Model::_SetUpScene(const Kt2ResourceItem* block, bool attach) {
  if (scene_ == nullptr) return;
  const Kt2ResourceItem* current = scene_->GetResource();
  if (attach) {
    if (scene_->AttachResource(block)) scene_->SetUp(block, current);
  } else if (scene_->DetachResource(block) != 0 && current == block) {
    scene_->SetUp(scene_->GetResource(), block);
  }
}

int32_t Kt2Model::AddResourceFile(const Kt2ResourceFile* file, Kt2IModelBlockFilter* filter, int32_t reuse_only) {
  if (file == nullptr || files_.Contains(file)) return 0;
  uint32_t order[kKt2ResourceTypeLimit];
  const uint32_t groups = GroupOrder(*file, reuse_only, order);
  for (uint32_t g = 0; g < groups; ++g) {
    const int32_t type = file->GetTypeIdAt(order[g]);
    const int32_t count = file->GetItemListCountAt(order[g]);
    Kt2ResourceItem* const* blocks = file->GetItemListAt(order[g]);
    const int32_t kind = KindOfType(type);
    for (int32_t j = 0; j < count && blocks != nullptr; ++j) {
      const Kt2ResourceItem* block = blocks[j];
      if (block == nullptr) continue;
      if (filter != nullptr && filter->Accept(*this, *file, *block) == 0) continue;
      const int32_t reuse = AlwaysCreated(type) ? 0 : reuse_only;
      if (type == kKt2TypeScene) {
        _SetUpScene(block, true);
      } else if (kind >= 0) {
        _Add(kind, block, reuse);
        rebuild_flags_ |= kKinds[kind].rebuild;
      }
    }
  }
  if (!files_.Append(file)) {
    KtLog(KtLogLevel::kError, "model: no memory to list a resource file");
  }
  return 1;
}

int32_t Kt2Model::RemoveResourceFile(const Kt2ResourceFile* file) {
  if (file == nullptr || files_.Remove(file) == 0) return 0;
  uint32_t order[kKt2ResourceTypeLimit];
  const uint32_t groups = GroupOrder(*file, 0, order);
  for (uint32_t g = 0; g < groups; ++g) {
    const int32_t type = file->GetTypeIdAt(order[g]);
    const int32_t count = file->GetItemListCountAt(order[g]);
    Kt2ResourceItem* const* blocks = file->GetItemListAt(order[g]);
    const int32_t kind = KindOfType(type);
    for (int32_t j = 0; j < count && blocks != nullptr; ++j) {
      if (blocks[j] == nullptr) continue;
      if (type == kKt2TypeScene) {
        _SetUpScene(blocks[j], false);
      } else if (kind >= 0) {
        _RemoveResource(kind, blocks[j]);
        rebuild_flags_ |= kKinds[kind].rebuild;
      }
    }
  }
  return 1;
}

const Kt2ResourceFile* Kt2Model::GetResourceFile(uint32_t index) const {
  const auto* node = files_.GetFirst();
  for (uint32_t i = 0; node != nullptr && i < index; ++i) node = node->next;
  return node != nullptr ? node->value : nullptr;
}

uint32_t Kt2Model::GetLargestIndexCount() const {
  uint32_t largest = 0;
  for (uint32_t i = 0; i < GetVertexBufferCount(); ++i) {
    const uint32_t count = GetVertexBuffer(i)->GetLargestIndexCount();
    largest = count > largest ? count : largest;
  }
  return largest;
}

int32_t Kt2Model::Rebuild() {
  if (scene_ == nullptr) return 0;
  scene_->WaitJobs();
  if (rebuild_flags_ & kRebuildAttach) scene_->ResolveAttachments();
  int32_t skinning_rebuild = 0;
  if (rebuild_flags_ & (kRebuildTrees | kRebuildSkeletons | kRebuildCloth)) {
    scene_->RebuildManagers();
    skinning_rebuild = 1;
  }
  for (uint32_t i = 0; i < GetTextureInfoCount(); ++i) GetTextureInfo(i)->Finish();
  for (uint32_t i = 0; i < GetMaterialCount(); ++i) GetMaterial(i)->Finish();
  for (uint32_t i = 0; i < GetMeshCount(); ++i) GetMesh(i)->Finish(skinning_rebuild);
  for (uint32_t i = 0; i < GetSceneTreeCount(); ++i) GetSceneTree(i)->Finish();
  if (rebuild_flags_ & kRebuildVolumes) {
    for (uint32_t i = 0; i < GetVolumeTreeCount(); ++i) GetVolumeTree(i)->Finish();
  }
  for (uint32_t i = 0; i < GetVertexBufferCount(); ++i) GetVertexBuffer(i)->ClearSetUp();
  return UpdateWorldMatrices();
}

int32_t Kt2Model::UpdateWorldMatrices() { return scene_ != nullptr ? scene_->UpdateWorldMatrices() : 0; }

void Kt2Model::Draw(int32_t mask_set, const KtMatrix* extra, const uint8_t* user_data, int32_t user_data_size) {
  if (scene_ == nullptr) return;
  KtEnv* env = KtEnv::GetCurrent();
  if (env != nullptr) env->PushState();
  scene_->Draw(env, mask_set, extra, user_data, user_data_size);
  if (env != nullptr) env->PopState();
}

void Kt2Model::SetCullViewCount(uint32_t count) {
  if (scene_ != nullptr) scene_->SetCullViewCount(count);
}
void Kt2Model::SetCullViewMatrices(uint32_t index, const KtMatrix* a, const KtMatrix* b) {
  if (scene_ != nullptr) scene_->SetCullViewMatrices(index, a, b);
}
void Kt2Model::SetCullViewFrustum(uint32_t index, const KtFrustum& frustum) {
  if (scene_ != nullptr) scene_->SetCullViewFrustum(index, frustum);
}
void Kt2Model::SetCullViewPlanes(uint32_t index, const KtFrustum& planes) {
  if (scene_ != nullptr) scene_->SetCullViewPlanes(index, planes);
}
void Kt2Model::DisableCullView(uint32_t index) {
  if (scene_ != nullptr) scene_->DisableCullView(index);
}
void Kt2Model::PostCullJobs() {
  if (scene_ != nullptr) scene_->PostCullJobs();
}
void Kt2Model::SetCulling(uint32_t on) {
  if (scene_ != nullptr) scene_->SetCulling(on);
}
void Kt2Model::SetCullMode(uint32_t mode) {
  if (scene_ != nullptr) scene_->SetCullMode(mode);
}
void Kt2Model::SetCullViewIndex(uint32_t index) {
  if (scene_ != nullptr) scene_->SetCullViewIndex(index);
}
void Kt2Model::SetNodeMaskFilter(uint32_t filter) {
  if (scene_ != nullptr) scene_->SetNodeFilter(filter);
}
void Kt2Model::SetVisibilityFlag(uint32_t flag) {
  if (scene_ != nullptr) scene_->SetVisibilityFlag(flag);
}
void Kt2Model::SetDrawSlot(uint32_t slot) {
  if (scene_ != nullptr) scene_->SetDrawSlot(slot);
}
void Kt2Model::SetIndexLevel(uint32_t level) {
  if (scene_ != nullptr) scene_->SetIndexLevel(level);
}
void Kt2Model::WaitJobs() {
  if (scene_ != nullptr) scene_->WaitJobs();
}

Kt2ModelAnimation* Kt2Model::CreateAnimation(int32_t track_count, int32_t node_capacity, int32_t value_capacity) {
  if (own_animation_ == nullptr) {
    own_animation_ = new (std::nothrow) Kt2ModelAnimation(track_count, node_capacity, value_capacity, 0);
    if (own_animation_ == nullptr) return nullptr;
  }
  animation_ = own_animation_;
  const Kt2ModelAnimationData* data = nullptr;
  for (const auto* node = files_.GetFirst(); node != nullptr; node = node->next) {
    if (node->value->GetModelAnimationCount() > 0) data = node->value->GetModelAnimation(0);
  }
  if (data != nullptr && own_animation_->SetData(0, data, 1)) {
    own_animation_->GetTrack(0)->play_mode = Kt2ModelAnimation::kLoop;
    own_animation_->GetTrack(0)->playing = true;
  }
  return own_animation_;
}

void Kt2Model::DeleteAnimation() {
  if (animation_ == own_animation_) animation_ = nullptr;
  delete own_animation_;
  own_animation_ = nullptr;
}

void Kt2Model::UpdateAnimation() {
  if (animation_ != nullptr) animation_->Update();
}

bool Kt2Model::PlayAnimation(const Kt2ModelAnimationData* data, int32_t play_mode, float start_frame) {
  Kt2ModelAnimation::Track* track = animation_ != nullptr ? animation_->GetTrack(0) : nullptr;
  if (track == nullptr || data == nullptr || !animation_->SetData(0, data, 1)) return false;
  track->play_mode = play_mode;
  track->time = start_frame < 0.0f ? 0.0f : start_frame;
  track->weight = 1.0f;
  track->playing = true;
  return true;
}

bool Kt2Model::SetAnimationFrame(float frame) {
  Kt2ModelAnimation::Track* track = animation_ != nullptr ? animation_->GetTrack(0) : nullptr;
  if (track == nullptr || track->motion == nullptr || !track->playing) return false;
  track->time = frame;
  return true;
}

void Kt2Model::StopAnimation() {
  Kt2ModelAnimation::Track* track = animation_ != nullptr ? animation_->GetTrack(0) : nullptr;
  if (track == nullptr) return;
  animation_->SetData(0, nullptr, 1);
  track->playing = false;
}

float Kt2Model::GetAnimationFrame() const {
  const Kt2ModelAnimation::Track* track = animation_ != nullptr ? animation_->GetTrack(0) : nullptr;
  return track != nullptr && track->motion != nullptr && track->playing ? track->time : 0.0f;
}

void Kt2Model::StartAnimation() {
  if (animation_ != nullptr) animation_->Calc();
}

void Kt2Model::ApplyAnimation(int32_t) {
  if (animation_ == nullptr || scene_ == nullptr) return;
  Kt2ModelAnimation& a = *animation_;
  a.Wait();
  // Texture patterns (group 2) and UV offsets (groups 3 and 4).
  for (uint32_t i = 0; i < a.GetValueCount(2); ++i) {
    if (Kt2ModelTextureInfo* info = FindTextureInfo(a.GetValueHash(2, i))) info->SetPatternIndex(a.GetValueInt(2, i));
  }
  for (uint32_t i = 0; i < a.GetValueCount(3); ++i) {
    if (Kt2ModelTextureInfo* info = FindTextureInfo(a.GetValueHash(3, i))) {
      info->SetUvOffset(a.GetValue(3, i), a.GetValue(4, i));
    }
  }
  // Scene nodes (kind 1): their poses, and their visibility from group 0 of the same position.
  for (uint32_t i = 0; i < a.GetKindNodeCount(1); ++i) {
    Kt2ModelSceneTreeNode* node = scene_->FindTreeNode(a.GetKindNodeHash(1, i));
    if (node == nullptr) continue;
    if ((node->state & Kt2ModelSceneTreeNode::kOwnsLocal) != 0 && a.IsKindNodeAnimated(1, i)) {
      *node->local = *a.GetKindNodeMatrix(1, i);
      node->state |= Kt2ModelSceneTreeNode::kLocalChanged;
      node->MarkChanged();
    }
  }
  for (uint32_t i = 0; i < a.GetValueCount(0); ++i) {
    Kt2ModelSceneTreeNode* node = scene_->FindTreeNode(a.GetValueHash(0, i));
    if (node == nullptr || (node->state & Kt2ModelSceneTreeNode::kOwnerVisibility) != 0) continue;
    if (a.IsValueAnimated(0, i)) {
      if (a.GetValueBool(0, i)) {
        node->draw_flags |= Kt2ModelSceneTreeNode::kVisible;
      } else {
        node->draw_flags &= ~uint32_t(Kt2ModelSceneTreeNode::kVisible);
      }
    } else if (node->draw_flags & Kt2ModelSceneTreeNode::kDefaultVisible) {
      node->draw_flags |= Kt2ModelSceneTreeNode::kVisible;
    } else {
      node->draw_flags &= ~uint32_t(Kt2ModelSceneTreeNode::kVisible);
    }
  }
  // Joints (kind 0): their channels are poses relative to the bind pose, and
  // a joint without one keeps the bind pose (the identity).
  if (Kt2ModelSkeletonManager* skeletons = scene_->GetSkeletonManager()) {
    for (uint32_t i = 0; i < a.GetKindNodeCount(0); ++i) {
      const int32_t joint = skeletons->FindJoint(a.GetKindNodeHash(0, i));
      if (joint < 0) continue;
      *skeletons->GetMatrix(uint32_t(joint), Kt2ModelSkeletonManager::kPose) = *a.GetKindNodeMatrix(0, i);
      skeletons->SetJointFlagByIndex(uint32_t(joint), 1);
    }
  }
}

void Kt2Model::UpdateSkeleton(int32_t mode) {
  if (scene_ != nullptr && scene_->GetSkeletonManager() != nullptr) scene_->GetSkeletonManager()->StartCalc(mode);
}

void Kt2Model::FinishSkeleton() {
  if (scene_ != nullptr && scene_->GetSkeletonManager() != nullptr) scene_->GetSkeletonManager()->WaitCalc();
}

void Kt2Model::UpdateCloth(float rate, uint32_t steps) {
  if (scene_ != nullptr && scene_->GetClothManager() != nullptr) {
    scene_->GetClothManager()->Update(rate, scene_->GetWorldMatrix(), steps);
  }
}

void Kt2Model::FinishCloth() {
  if (scene_ != nullptr && scene_->GetClothManager() != nullptr) scene_->GetClothManager()->Apply();
}

void Kt2Model::FlipSkeletonBuffers() {
  if (scene_ != nullptr && scene_->GetSkeletonManager() != nullptr) {
    scene_->GetSkeletonManager()->WaitCalc();
    scene_->GetSkeletonManager()->FlipParity();
  }
}

void Kt2Model::FinishSkinning() {
  Kt2ModelSkeletonManager* skeletons = scene_ != nullptr ? scene_->GetSkeletonManager() : nullptr;
  if (skeletons == nullptr || skeletons->GetJointCount() == 0) return;
  skeletons->WaitCalc();
  const uint32_t meshes = GetMeshCount();
  if (skin_joints_.size() < meshes) skin_joints_.resize(meshes);
  for (uint32_t i = 0; i < meshes; ++i) {
    Kt2ModelMesh* mesh = GetMesh(i);
    if (mesh == nullptr || !mesh->IsSkinned() || mesh->GetVertexBuffer() == nullptr) continue;
    const Kt2ResourceItem* block = mesh->GetVertexBuffer()->GetResource();
    if (block == nullptr || block->GetTypeId() != kKt2TypeVertexBuffer) continue;
    const auto* buffer = static_cast<const Kt2VertexBuffer*>(block);
    const int32_t count = buffer->GetNameCount();
    if (count <= 0) continue;
    _SkinJoints& known = skin_joints_[i];
    if (known.buffer != buffer || known.first_name != buffer->GetNameAt(0) ||
        known.skeleton_layout != skeletons->GetLayoutSerial() || known.joints.size() != size_t(count)) {
      known.buffer = buffer;
      known.first_name = buffer->GetNameAt(0);
      known.skeleton_layout = skeletons->GetLayoutSerial();
      known.joints.resize(size_t(count));
      for (int32_t b = 0; b < count; ++b) {
        const char* name = buffer->GetNameAt(b);
        known.joints[size_t(b)] = name != nullptr ? skeletons->FindJoint(name) : -1;
      }
    }
    skin_bones_.resize(size_t(count));
    for (int32_t b = 0; b < count; ++b) {
      const int32_t joint = known.joints[size_t(b)];
      skin_bones_[size_t(b)] =
          *skeletons->GetMatrix(joint >= 0 ? uint32_t(joint) : 0u, Kt2ModelSkeletonManager::kSkinning);
    }
    mesh_drawer_->SetBoneMatrices(mesh, skin_bones_.data(), uint32_t(count));
  }
}

#define KT2_MODEL_KIND_BODIES(Class, Name, Kind)                                                           \
  Class* Kt2Model::Get##Name(uint32_t index) const { return static_cast<Class*>(GetItem(Kind, index)); } \
  Class* Kt2Model::Find##Name(uint32_t id) const { return static_cast<Class*>(FindItem(Kind, id)); }     \
  uint32_t Kt2Model::Get##Name##Count() const { return GetItemCount(Kind); }                             \
  Class* Kt2Model::GetFirst##Name() const { return static_cast<Class*>(_First(Kind)); }                  \
  Class* Kt2Model::GetNext##Name() const { return static_cast<Class*>(_Next(Kind)); }                    \
  Class* Kt2Model::Add##Name(const Kt2ResourceItem* block, int32_t reuse_only) {                        \
    return static_cast<Class*>(_Add(Kind, block, reuse_only));                                           \
  }                                                                                                      \
  Class* Kt2Model::FindOrCreate##Name(const char* name, uint32_t id) {                                  \
    return static_cast<Class*>(_FindOrCreate(Kind, name, id));                                           \
  }                                                                                                      \
  void Kt2Model::Remove##Name##Resource(const Kt2ResourceItem* block) { _RemoveResource(Kind, block); }

KT2_MODEL_KIND_BODIES(Kt2ModelTexture, Texture, kKt2ModelKindTexture)
KT2_MODEL_KIND_BODIES(Kt2ModelTextureInfo, TextureInfo, kKt2ModelKindTextureInfo)
KT2_MODEL_KIND_BODIES(Kt2ModelVertexBuffer, VertexBuffer, kKt2ModelKindVertexBuffer)
KT2_MODEL_KIND_BODIES(Kt2ModelVertexShader, VertexShader, kKt2ModelKindVertexShader)
KT2_MODEL_KIND_BODIES(Kt2ModelPixelShader, PixelShader, kKt2ModelKindPixelShader)
KT2_MODEL_KIND_BODIES(Kt2ModelMaterial, Material, kKt2ModelKindMaterial)
KT2_MODEL_KIND_BODIES(Kt2ModelMesh, Mesh, kKt2ModelKindMesh)
KT2_MODEL_KIND_BODIES(Kt2ModelSceneTree, SceneTree, kKt2ModelKindSceneTree)
KT2_MODEL_KIND_BODIES(Kt2ModelSkeleton, Skeleton, kKt2ModelKindSkeleton)
KT2_MODEL_KIND_BODIES(Kt2ModelCollisionMesh, CollisionMesh, kKt2ModelKindCollisionMesh)
KT2_MODEL_KIND_BODIES(Kt2ModelLight, Light, kKt2ModelKindLight)
KT2_MODEL_KIND_BODIES(Kt2ModelCloth, Cloth, kKt2ModelKindCloth)
KT2_MODEL_KIND_BODIES(Kt2ModelVolumeTree, VolumeTree, kKt2ModelKindVolumeTree)
