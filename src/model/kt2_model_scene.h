#pragma once
// Kt2ModelScene: the hub of a model's per-frame work. It holds the model's
// world matrix, its scene trees and volume trees (newest first), the mask
// groups of its meshes with the two mask words that pick which groups a draw
// shows, the cull views, and the volume root every volume tree hangs under.
#include <cstdint>

#include "collision/tests/shape_records.h"
#include "collision/world/collision_tree_node.h"
#include "kernel/engine_math.h"
#include "model/kt2_model_item.h"
#include "model/kt2_model_name_map.h"

class KtEnv;
class Kt2ModelSceneTree;
class Kt2ModelSkeleton;
class Kt2ModelCloth;
class Kt2ModelSkeletonManager;
class Kt2ModelClothManager;
class Kt2ModelVolumeTree;
struct Kt2ModelSceneTreeNode;

// One cull view: two matrices and either a frustum (mode 1) or a plane set (mode 2).
struct alignas(16) Kt2ModelCullView {
  enum : uint32_t { kOff = 0, kFrustum = 1, kPlanes = 2 };
  KtMatrix a;
  KtMatrix b;
  KtFrustum test;  // the frustum, or the 14 vectors a plane set is built from
  uint32_t mode;
};

class Kt2ModelScene : public Kt2ModelItem {
 public:
  static constexpr uint32_t kMaxMaskGroups = 16;
  static constexpr uint32_t kMaxCullViews = 8;

  Kt2ModelScene();
  ~Kt2ModelScene() override;

  // Registration by the model's find-or-create.
  void AddSceneTree(Kt2ModelSceneTree* tree);
  void AddSkeleton(Kt2ModelSkeleton* skeleton);
  void AddVolumeTree(Kt2ModelVolumeTree* tree);
  // The skeleton manager is made with the first skeleton, the cloth manager
  // with the first cloth; both are built by RebuildManagers.
  void AddCloth(Kt2ModelCloth* cloth);
  Kt2ModelSkeletonManager* GetSkeletonManager() const { return skeleton_manager_; }
  Kt2ModelClothManager* GetClothManager() const { return cloth_manager_; }

  // The group number of a mask-group name, registering it when new; -1 (with
  // a log line) for a name past the 16 a scene holds.
  int32_t RegisterMaskGroup(const char* name);
  // The group registered for the name, or -1 with *found = 0.
  int32_t FindNode(const char* name, int32_t* found) const;
  uint32_t GetMaskGroupCount() const { return mask_group_count_; }
  // Mask words 0 and 1; other word indexes are refused (0 / nothing).
  int32_t SetNodeMask(uint32_t bit, uint32_t word, int32_t on);
  void SetMaskWord(uint32_t word, uint32_t value);
  uint32_t GetMaskWord(uint32_t word) const { return word < 2 ? mask_words_[word] : 0; }
  uint32_t GetNodeMask(uint32_t bit, uint32_t word) const { return (GetMaskWord(word) >> (bit & 31)) & 1; }

  // Cull views: at most 8; a second count frees the first table. Indexes past
  // the table are refused (the setters return -1).
  bool SetCullViewCount(uint32_t count);
  uint32_t GetCullViewCount() const { return cull_view_count_; }
  const Kt2ModelCullView* GetCullView(uint32_t index) const {
    return index < cull_view_count_ ? &cull_views_[index] : nullptr;
  }
  int32_t SetCullViewMatrices(uint32_t index, const KtMatrix* a, const KtMatrix* b);
  int32_t SetCullViewFrustum(uint32_t index, const KtFrustum& frustum);
  int32_t SetCullViewPlanes(uint32_t index, const KtFrustum& planes);
  int32_t DisableCullView(uint32_t index);
  // Clears every tree's cull bits, then posts one cull job per active view.
  void PostCullJobs();

  Kt2ModelSceneTree* GetFirstSceneTree() const { return first_tree_; }
  Kt2ModelSceneTree* GetNextSceneTree(const Kt2ModelSceneTree* tree) const;
  Kt2ModelVolumeTree* GetFirstVolumeTree() const { return first_volume_; }
  Kt2ModelSkeleton* GetFirstSkeleton() const { return first_skeleton_; }

  void Draw(KtEnv* env, int32_t mask_set, const KtMatrix* extra, const uint8_t* user_data, int32_t user_data_size);
  void DrawLights(const KtMatrix* matrix);
  // The first node of that name in any tree, trees in list order.
  Kt2ModelSceneTreeNode* FindTreeNode(const char* name) const;
  Kt2ModelSceneTreeNode* FindTreeNode(uint32_t name_hash) const;
  void SetCulling(uint32_t on);
  void SetCullMode(uint32_t mode);
  void SetCullViewIndex(uint32_t index);
  void SetNodeFilter(uint32_t filter);
  void SetVisibilityFlag(uint32_t flag);
  void SetDrawSlot(uint32_t slot);
  void SetIndexLevel(uint32_t level);
  void ResolveAttachments();
  // Unattached trees under the world matrix, then attached ones under their nodes; 1.
  int32_t UpdateWorldMatrices();
  void RebuildManagers();
  void WaitJobs();

  KtCollisionTreeNode* GetVolumeRoot() { return &volume_root_; }
  const KtMatrix& GetWorldMatrix() const { return world_; }
  void SetWorldMatrix(const KtMatrix& world) { world_ = world; }

  // User pointer 0: the plane data of cull mode 2; user pointer 1: the view
  // adjustment of cull mode 1. Not owned.
  const KtFrustum* GetUserPointer0() const { return plane_data_; }
  const KtMatrix* GetUserPointer1() const { return view_adjust_; }
  void SetUserPointer0(const KtFrustum* planes) { plane_data_ = planes; }
  void SetUserPointer1(const KtMatrix* matrix) { view_adjust_ = matrix; }
  // Draw words: constant slots of the world, world-view and world-view-projection
  // matrices; the depth value (a float) and whether it is the sort key.
  uint32_t GetDrawWord(int32_t index) const { return index >= 0 && index < 5 ? draw_words_[index] : 0; }
  void SetDrawWord(int32_t index, uint32_t value) {
    if (index >= 0 && index < 5) draw_words_[index] = value;
  }

 private:
  KtMatrix world_;
  Kt2ModelSceneTree* first_tree_ = nullptr;
  Kt2ModelVolumeTree* first_volume_ = nullptr;
  Kt2ModelSkeleton* first_skeleton_ = nullptr;
  Kt2ModelNameMap<int32_t> mask_groups_{kMaxMaskGroups};
  uint32_t mask_group_count_ = 0;
  uint32_t mask_words_[2] = {0, 0xFFFFFFFFu};
  Kt2ModelCullView* cull_views_ = nullptr;
  uint32_t cull_view_count_ = 0;
  const KtFrustum* plane_data_ = nullptr;
  const KtMatrix* view_adjust_ = nullptr;
  KtCollisionTreeNode volume_root_;
  uint32_t draw_words_[5] = {0, 0, 0, 0, 0};
  Kt2ModelSkeletonManager* skeleton_manager_ = nullptr;
  Kt2ModelClothManager* cloth_manager_ = nullptr;
};
