#include "model/kt2_model_scene.h"

#include <cfloat>
#include <cstring>
#include <new>

#include "kernel/log.h"
#include "kernel/matrix_functions.h"
#include "kernel/string_hash.h"
#include "model/kt2_model.h"
#include "model/kt2_model_cloth_manager.h"
#include "model/kt2_model_skeleton_manager.h"
#include "model/kt2_model_items.h"
#include "model/kt2_model_scene_tree.h"
#include "resource/resource_item.h"

Kt2ModelScene::Kt2ModelScene() {
  MatrixIdentity(&world_);
}

Kt2ModelScene::~Kt2ModelScene() {
  // The volume trees' cells outlive the scene by a moment (the model deletes
  // its items after it): they must not point at the root any more.
  for (int32_t i = 0; i < volume_root_.count; ++i) {
    KtCollisionTreeNode* child = volume_root_.entries[i].Cell();
    if (volume_root_.entries[i].kind == kKtCollisionEntryCell && child->parent == &volume_root_) child->parent = nullptr;
  }
  delete[] cull_views_;
  delete cloth_manager_;
  delete skeleton_manager_;
}

void Kt2ModelScene::AddSceneTree(Kt2ModelSceneTree* tree) {
  if (tree == nullptr) return;
  tree->SetNextTree(first_tree_);
  first_tree_ = tree;
}

void Kt2ModelScene::AddSkeleton(Kt2ModelSkeleton* skeleton) {
  if (skeleton == nullptr) return;
  skeleton->SetNext(first_skeleton_);
  first_skeleton_ = skeleton;
  if (skeleton_manager_ == nullptr) skeleton_manager_ = new (std::nothrow) Kt2ModelSkeletonManager();
  if (skeleton_manager_ != nullptr) skeleton_manager_->AddSkeleton(skeleton);
}

void Kt2ModelScene::AddCloth(Kt2ModelCloth* cloth) {
  if (cloth == nullptr) return;
  if (skeleton_manager_ == nullptr) skeleton_manager_ = new (std::nothrow) Kt2ModelSkeletonManager();
  if (cloth_manager_ == nullptr && skeleton_manager_ != nullptr) {
    cloth_manager_ = new (std::nothrow) Kt2ModelClothManager(skeleton_manager_);
  }
  if (cloth_manager_ != nullptr) cloth_manager_->AddCloth(cloth);
}

void Kt2ModelScene::AddVolumeTree(Kt2ModelVolumeTree* tree) {
  if (tree == nullptr) return;
  tree->SetNext(first_volume_);
  first_volume_ = tree;
}

int32_t Kt2ModelScene::RegisterMaskGroup(const char* name) {
  const uint32_t hash = KtStringHash(name);
  int32_t group = -1;
  if (mask_groups_.Find(hash, &group)) return group;
  if (mask_groups_.Insert(hash, int32_t(mask_group_count_), false) < 0) {
    KtLog(KtLogLevel::kWarning, "model: mask group \"%s\" refused: a scene holds %u groups", name != nullptr ? name : "",
          kMaxMaskGroups);
    return -1;
  }
  return int32_t(mask_group_count_++);
}

int32_t Kt2ModelScene::FindNode(const char* name, int32_t* found) const {
  int32_t group = -1;
  const bool ok = mask_groups_.Find(KtStringHash(name), &group);
  if (found != nullptr) *found = ok ? 1 : 0;
  return ok ? group : -1;
}

int32_t Kt2ModelScene::SetNodeMask(uint32_t bit, uint32_t word, int32_t on) {
  if (word >= 2) return int32_t(word);
  if (on != 0) {
    mask_words_[word] |= 1u << (bit & 31);
  } else {
    mask_words_[word] &= ~(1u << (bit & 31));
  }
  return int32_t(word);
}

void Kt2ModelScene::SetMaskWord(uint32_t word, uint32_t value) {
  if (word < 2) mask_words_[word] = value;
}

bool Kt2ModelScene::SetCullViewCount(uint32_t count) {
  if (count > kMaxCullViews) {
    KtLog(KtLogLevel::kWarning, "model: %u cull views refused (at most %u)", count, kMaxCullViews);
    return false;
  }
  WaitJobs();
  // A second table replaces the first rather than leaking it.
  delete[] cull_views_;
  cull_views_ = nullptr;
  cull_view_count_ = 0;
  if (count == 0) return true;
  cull_views_ = new (std::nothrow) Kt2ModelCullView[count];
  if (cull_views_ == nullptr) return false;
  std::memset(static_cast<void*>(cull_views_), 0, sizeof(Kt2ModelCullView) * count);
  cull_view_count_ = count;
  return true;
}

int32_t Kt2ModelScene::SetCullViewMatrices(uint32_t index, const KtMatrix* a, const KtMatrix* b) {
  if (index >= cull_view_count_) return -1;
  if (a != nullptr) {
    cull_views_[index].a = *a;
  } else {
    MatrixIdentity(&cull_views_[index].a);
  }
  if (b != nullptr) {
    cull_views_[index].b = *b;
  } else {
    MatrixIdentity(&cull_views_[index].b);
  }
  return int32_t(index);
}

int32_t Kt2ModelScene::SetCullViewFrustum(uint32_t index, const KtFrustum& frustum) {
  if (index >= cull_view_count_) return -1;
  cull_views_[index].test = frustum;
  cull_views_[index].mode = Kt2ModelCullView::kFrustum;
  return int32_t(index);
}

int32_t Kt2ModelScene::SetCullViewPlanes(uint32_t index, const KtFrustum& planes) {
  if (index >= cull_view_count_) return -1;
  cull_views_[index].test = planes;
  cull_views_[index].mode = Kt2ModelCullView::kPlanes;
  return int32_t(index);
}

int32_t Kt2ModelScene::DisableCullView(uint32_t index) {
  if (index >= cull_view_count_) return -1;
  cull_views_[index].mode = Kt2ModelCullView::kOff;
  return int32_t(index);
}

void Kt2ModelScene::PostCullJobs() {
  if (cull_views_ == nullptr) return;
  for (Kt2ModelSceneTree* tree = first_tree_; tree != nullptr; tree = tree->GetNextTree()) {
    tree->ClearCullBits();
    for (uint32_t i = 0; i < cull_view_count_; ++i) {
      if (cull_views_[i].mode != Kt2ModelCullView::kOff) tree->PostCull(cull_views_[i], i);
    }
  }
}

Kt2ModelSceneTree* Kt2ModelScene::GetNextSceneTree(const Kt2ModelSceneTree* tree) const {
  return tree != nullptr ? tree->GetNextTree() : nullptr;
}

void Kt2ModelScene::Draw(KtEnv* env, int32_t mask_set, const KtMatrix* extra, const uint8_t* user_data,
                         int32_t user_data_size) {
  for (Kt2ModelSceneTree* tree = first_tree_; tree != nullptr; tree = tree->GetNextTree()) {
    tree->Draw(env, mask_set, extra, user_data, user_data_size);
  }
}

void Kt2ModelScene::DrawLights(const KtMatrix* matrix) {
  for (Kt2ModelSceneTree* tree = first_tree_; tree != nullptr; tree = tree->GetNextTree()) tree->DrawLights(matrix);
}

Kt2ModelSceneTreeNode* Kt2ModelScene::FindTreeNode(const char* name) const {
  return FindTreeNode(KtStringHash(name));
}

Kt2ModelSceneTreeNode* Kt2ModelScene::FindTreeNode(uint32_t name_hash) const {
  for (Kt2ModelSceneTree* tree = first_tree_; tree != nullptr; tree = tree->GetNextTree()) {
    if (Kt2ModelSceneTreeNode* node = tree->FindNode(name_hash)) return node;
  }
  return nullptr;
}

#define KT2_SCENE_FOR_TREES(Call)                                                                       \
  for (Kt2ModelSceneTree* tree = first_tree_; tree != nullptr; tree = tree->GetNextTree()) tree->Call

void Kt2ModelScene::SetCulling(uint32_t on) { KT2_SCENE_FOR_TREES(SetCulling(on)); }
void Kt2ModelScene::SetCullMode(uint32_t mode) { KT2_SCENE_FOR_TREES(SetCullMode(mode)); }
void Kt2ModelScene::SetCullViewIndex(uint32_t index) { KT2_SCENE_FOR_TREES(SetCullViewIndex(index)); }
void Kt2ModelScene::SetNodeFilter(uint32_t filter) { KT2_SCENE_FOR_TREES(SetNodeFilter(filter & 0xFFFFFF)); }
void Kt2ModelScene::SetVisibilityFlag(uint32_t flag) { KT2_SCENE_FOR_TREES(SetVisibilityFlag(flag)); }
void Kt2ModelScene::SetDrawSlot(uint32_t slot) { KT2_SCENE_FOR_TREES(SetDrawSlot(slot)); }
void Kt2ModelScene::SetIndexLevel(uint32_t level) { KT2_SCENE_FOR_TREES(SetIndexLevel(level)); }
void Kt2ModelScene::WaitJobs() { KT2_SCENE_FOR_TREES(WaitJobs()); }

void Kt2ModelScene::ResolveAttachments() {
  for (Kt2ModelSceneTree* tree = first_tree_; tree != nullptr; tree = tree->GetNextTree()) {
    if (tree->GetAttachNode() != nullptr) tree->ResolveAttach();
  }
}

int32_t Kt2ModelScene::UpdateWorldMatrices() {
  for (Kt2ModelSceneTree* tree = first_tree_; tree != nullptr; tree = tree->GetNextTree()) {
    if (tree->GetAttachNode() == nullptr) tree->UpdateWorldMatrices(world_);
  }
  KtMatrix identity;
  MatrixIdentity(&identity);
  for (Kt2ModelSceneTree* tree = first_tree_; tree != nullptr; tree = tree->GetNextTree()) {
    Kt2ModelSceneTreeNode* attach = tree->GetAttachNode();
    if (attach == nullptr) continue;
    const KtMatrix* root = tree->GetRootLocalMatrix();
    if (root != nullptr && std::memcmp(root, attach->world, sizeof(KtMatrix)) != 0) {
      tree->SetRootLocalMatrix(*attach->world);
    }
    tree->UpdateWorldMatrices(identity);
  }
  return 1;
}

void Kt2ModelScene::RebuildManagers() {
  for (int32_t i = 0; i < volume_root_.count; ++i) {
    KtCollisionTreeNode* child = volume_root_.entries[i].Cell();
    if (volume_root_.entries[i].kind == kKtCollisionEntryCell && child->parent == &volume_root_) child->parent = nullptr;
  }
  volume_root_.Initialize();
  for (Kt2ModelVolumeTree* tree = first_volume_; tree != nullptr; tree = tree->GetNext()) {
    KtCollisionTreeNode* cell = tree->GetFirstCell();
    if (cell == nullptr) continue;
    if (!volume_root_.AttachChild(cell, 0)) {
      KtLog(KtLogLevel::kWarning, "model: the volume root holds %d trees; \"%s\" is left out",
            KtCollisionTreeNode::kMaxEntries, tree->GetResource() != nullptr ? tree->GetResource()->GetName() : "");
      continue;
    }
  }
  // Dirty since Initialize: the next refit bounds the root by its trees.
  MatrixIdentity(&world_);
  if (skeleton_manager_ != nullptr) skeleton_manager_->Build();
  if (cloth_manager_ != nullptr) cloth_manager_->Build();
}
