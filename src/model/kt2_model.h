#pragma once
// Kt2Model: the engine's model object, assembled from the model blocks of one
// or more resource files. Each block is bound to a model item made by the
// item factory and kept in one table per kind, keyed by the block's name
// hash; a later file may add items or attach further blocks to existing ones,
// and removing it lets those items fall back. The model owns one scene
// (scene trees, mask groups, cull views, volume trees, world matrix).
//
//   Kt2Model model(Kt2ModelItemFactory::GetDefault(), 0);
//   model.AddResourceFile(&file, nullptr, 0);
//   model.Rebuild();               // attach names, managers, finishing steps, world matrices
//   model.PostCullJobs();          // when cull views are set
//   model.DrawMaskSet1(nullptr, nullptr, 0);
#include <cstdint>
#include <vector>

#include "kernel/btree.h"
#include "model/kt2_model_item.h"
#include "model/kt2_model_node_drawer.h"

class Kt2IModelItemFactory;
class Kt2ModelAnimation;
class Kt2ModelAnimationData;
class Kt2ModelCollision;
class Kt2ModelScene;
class Kt2ResourceFile;
class Kt2ResourceItem;
class Kt2ModelTexture;
class Kt2ModelTextureInfo;
class Kt2ModelVertexBuffer;
class Kt2ModelVertexShader;
class Kt2ModelPixelShader;
class Kt2ModelMaterial;
class Kt2ModelMesh;
class Kt2ModelSceneTree;
class Kt2ModelSkeleton;
class Kt2ModelCollisionMesh;
class Kt2ModelLight;
class Kt2ModelCloth;
class Kt2ModelVolumeTree;

enum Kt2ModelKind : int32_t {
  kKt2ModelKindTexture = 0,
  kKt2ModelKindTextureInfo = 1,
  kKt2ModelKindVertexBuffer = 2,
  kKt2ModelKindVertexShader = 3,
  kKt2ModelKindPixelShader = 4,
  kKt2ModelKindMaterial = 5,
  kKt2ModelKindMesh = 6,
  kKt2ModelKindSceneTree = 7,
  kKt2ModelKindSkeleton = 8,
  kKt2ModelKindCollisionMesh = 9,
  kKt2ModelKindLight = 10,
  kKt2ModelKindCloth = 11,
  kKt2ModelKindVolumeTree = 12,
  kKt2ModelKindCount = 13,
};

// Decides per block whether a file's block is taken (0: skipped).
class Kt2IModelBlockFilter {
 public:
  virtual ~Kt2IModelBlockFilter() = default;
  virtual int32_t Accept(const class Kt2Model& model, const Kt2ResourceFile& file, const Kt2ResourceItem& block) = 0;
};

// The five accessors and three builders of one kind.
#define KT2_MODEL_KIND_ACCESSORS(Class, Name)                                   \
  Class* Get##Name(uint32_t index) const;                                       \
  Class* Find##Name(uint32_t id) const;                                         \
  uint32_t Get##Name##Count() const;                                            \
  Class* GetFirst##Name() const;                                                \
  Class* GetNext##Name() const;                                                 \
  Class* Add##Name(const Kt2ResourceItem* block, int32_t reuse_only);           \
  Class* FindOrCreate##Name(const char* name, uint32_t id);                     \
  void Remove##Name##Resource(const Kt2ResourceItem* block);

class Kt2Model {
 public:
  enum : uint32_t {
    kRebuildAttach = 0x01,
    kRebuildTrees = 0x02,
    kRebuildSkeletons = 0x04,
    kRebuildCloth = 0x08,
    kRebuildVolumes = 0x10,
  };
  enum : uint32_t {
    kOptionDrawJobs = 0x4,
    kOptionKeepUnanimatedBones = 0x100,
    kOptionKeepUnanimatedRoot = 0x200,
  };

  // `factory` is not owned; `extra_kinds` tables are kept for a derived model.
  Kt2Model(Kt2IModelItemFactory* factory, uint32_t extra_kinds);
  virtual ~Kt2Model();
  Kt2Model(const Kt2Model&) = delete;
  Kt2Model& operator=(const Kt2Model&) = delete;

  // 1 when the file was taken, 0 when it is already in the model.
  int32_t AddResourceFile(const Kt2ResourceFile* file, Kt2IModelBlockFilter* filter, int32_t reuse_only);
  // 1, or 0 when the file is not in the model. Items are never deleted.
  int32_t RemoveResourceFile(const Kt2ResourceFile* file);

  KT2_MODEL_KIND_ACCESSORS(Kt2ModelTexture, Texture)
  KT2_MODEL_KIND_ACCESSORS(Kt2ModelTextureInfo, TextureInfo)
  KT2_MODEL_KIND_ACCESSORS(Kt2ModelVertexBuffer, VertexBuffer)
  KT2_MODEL_KIND_ACCESSORS(Kt2ModelVertexShader, VertexShader)
  KT2_MODEL_KIND_ACCESSORS(Kt2ModelPixelShader, PixelShader)
  KT2_MODEL_KIND_ACCESSORS(Kt2ModelMaterial, Material)
  KT2_MODEL_KIND_ACCESSORS(Kt2ModelMesh, Mesh)
  KT2_MODEL_KIND_ACCESSORS(Kt2ModelSceneTree, SceneTree)
  KT2_MODEL_KIND_ACCESSORS(Kt2ModelSkeleton, Skeleton)
  KT2_MODEL_KIND_ACCESSORS(Kt2ModelCollisionMesh, CollisionMesh)
  KT2_MODEL_KIND_ACCESSORS(Kt2ModelLight, Light)
  KT2_MODEL_KIND_ACCESSORS(Kt2ModelCloth, Cloth)
  KT2_MODEL_KIND_ACCESSORS(Kt2ModelVolumeTree, VolumeTree)

  // Any kind, by table number (extra kinds included); null outside or when absent.
  Kt2ModelItem* GetItem(int32_t kind, uint32_t index) const;
  Kt2ModelItem* FindItem(int32_t kind, uint32_t id) const;
  uint32_t GetItemCount(int32_t kind) const;
  KtBTreeBase* GetTable(int32_t kind) const;

  Kt2ModelScene* GetModelScene() const { return scene_; }
  const _ktListM<const Kt2ResourceFile*>& GetResourceFiles() const { return files_; }
  const Kt2ResourceFile* GetResourceFile(uint32_t index) const;
  uint32_t GetResourceFileCount() const { return files_.GetCount(); }
  bool HasResourceFile(const Kt2ResourceFile* file) const { return files_.Contains(file); }
  uint32_t GetLargestIndexCount() const;

  uint32_t GetRebuildFlags() const { return rebuild_flags_; }
  uint32_t GetOptions() const { return options_; }
  void SetOptions(uint32_t options) { options_ = options; }
  uint32_t GetSerial() const { return serial_; }
  uint32_t GetExtraKindCount() const { return extra_kinds_; }
  // Draw words: heap and flags of skinned buffers, face culling, mesh slot
  // count, and two words copied into every draw record.
  uint32_t GetDrawWord(int32_t index) const { return index >= 0 && index < 6 ? draw_words_[index] : 0; }
  void SetDrawWord(int32_t index, uint32_t value) {
    if (index >= 0 && index < 6) draw_words_[index] = value;
  }

  // The drawer the scene trees hand their meshes to; never null.
  Kt2IModelMeshDrawer& GetMeshDrawer() const { return *mesh_drawer_; }
  // Null puts back the do-nothing drawer. Not while draws are pending.
  void SetMeshDrawer(Kt2IModelMeshDrawer* drawer) {
    Kt2IModelMeshDrawer* next = drawer != nullptr ? drawer : &Kt2GetNullMeshDrawer();
    if (next != mesh_drawer_) mesh_drawer_->ForgetModel(*this);
    mesh_drawer_ = next;
  }

  // Forwarded to the scene and its trees.
  void SetCullViewCount(uint32_t count);
  void SetCullViewMatrices(uint32_t index, const KtMatrix* a, const KtMatrix* b);
  void SetCullViewFrustum(uint32_t index, const struct KtFrustum& frustum);
  void SetCullViewPlanes(uint32_t index, const struct KtFrustum& planes);
  void DisableCullView(uint32_t index);
  void PostCullJobs();
  void SetCulling(uint32_t on);
  void SetCullMode(uint32_t mode);
  void SetCullViewIndex(uint32_t index);
  void SetNodeMaskFilter(uint32_t filter);
  void SetVisibilityFlag(uint32_t flag);
  void SetDrawSlot(uint32_t slot);
  void SetIndexLevel(uint32_t level);
  // Waits for every cull and draw job the trees posted.
  void WaitJobs();

  // Virtual operations.
  // After files were added or removed; returns UpdateWorldMatrices' result.
  virtual int32_t Rebuild();
  // Draws every scene tree with the mask set (0 or 1), an extra matrix, and
  // user data handed to the meshes.
  virtual void Draw(int32_t mask_set, const KtMatrix* extra, const uint8_t* user_data, int32_t user_data_size);
  virtual void DrawMaskSet0(const KtMatrix* extra, const uint8_t* user_data, int32_t user_data_size) {
    Draw(0, extra, user_data, user_data_size);
  }
  virtual void DrawMaskSet1(const KtMatrix* extra, const uint8_t* user_data, int32_t user_data_size) {
    Draw(1, extra, user_data, user_data_size);
  }
  virtual int32_t UpdateWorldMatrices();

  // The model's own animation (made on first call with the capacities given
  // then), made current, with the first animation block of the last file that
  // has one bound to track 0 in loop mode. Null when memory runs out.
  Kt2ModelAnimation* CreateAnimation(int32_t track_count, int32_t node_capacity, int32_t value_capacity);
  Kt2ModelAnimation* GetAnimation() const { return animation_; }
  void SetAnimation(Kt2ModelAnimation* animation) { animation_ = animation; }
  void DeleteAnimation();
  // Per frame: Update, then StartAnimation (the job), then ApplyAnimation
  // (waits, then hands texture patterns, UV offsets and node poses and
  // visibility to the items and scene-tree nodes).
  void UpdateAnimation();
  // Commands on the first track of the model's animation, for a holder that
  // drives the frame itself (a stage object: the logic thread keeps the
  // frame, the window thread hands it over): PlayAnimation binds `data` in
  // `play_mode` (Kt2ModelAnimation's kOnce, kLoop...) at `start_frame` (a
  // negative one: the first frame) with full weight; SetAnimationFrame moves
  // a playing track; StopAnimation unbinds it (the nodes keep the pose last
  // applied). False without an animation (or, for SetAnimationFrame, with
  // nothing playing).
  bool PlayAnimation(const Kt2ModelAnimationData* data, int32_t play_mode, float start_frame);
  bool SetAnimationFrame(float frame);
  void StopAnimation();
  // The first track's frame; 0 when nothing plays.
  float GetAnimationFrame() const;
  virtual void StartAnimation();
  virtual void ApplyAnimation(int32_t flip);

  // Skeleton and cloth, per frame after ApplyAnimation: UpdateSkeleton (the
  // skeleton job), FinishSkeleton (waits), UpdateCloth (the cloth job, after
  // the skeleton), FinishCloth (lays the cloth onto its joints). Nothing
  // without a skeleton or cloth. FlipSkeletonBuffers between frames.
  void UpdateSkeleton(int32_t mode = 0);
  void FinishSkeleton();
  // steps: the frames of `rate` the cloth goes on by (see the cloth manager).
  virtual void UpdateCloth(float rate, uint32_t steps = 1);
  virtual void FinishCloth();
  void FlipSkeletonBuffers();
  // After the skeleton (and the cloth laid onto it): waits for the skeleton
  // job, then hands each skinned mesh its bone matrices, the skinning
  // matrices of the joints its vertex buffer names (joint 0 for a name the
  // skeleton lacks), to the mesh drawer. Nothing without a skeleton.
  virtual void FinishSkinning();

 private:
  Kt2ModelItem* _Add(int32_t kind, const Kt2ResourceItem* block, int32_t reuse_only);
  Kt2ModelItem* _FindOrCreate(int32_t kind, const char* name, uint32_t id);
  void _RemoveResource(int32_t kind, const Kt2ResourceItem* block);
  Kt2ModelItem* _First(int32_t kind) const;
  Kt2ModelItem* _Next(int32_t kind) const;
  void _SetUpScene(const Kt2ResourceItem* block, bool attach);

  Kt2IModelItemFactory* factory_;
  _ktListM<const Kt2ResourceFile*> files_;
  KtBTreeBase* tables_ = nullptr;
  Kt2ModelScene* scene_ = nullptr;
  uint32_t rebuild_flags_ = 0;
  uint32_t options_ = kOptionDrawJobs;
  Kt2ModelCollision* collision_ = nullptr;
  Kt2ModelAnimation* animation_ = nullptr;
  Kt2ModelAnimation* own_animation_ = nullptr;
  uint32_t extra_kinds_ = 0;
  uint32_t serial_ = 0;
  uint32_t draw_words_[6] = {2, 1, 0, 4, 0, 0};
  Kt2IModelMeshDrawer* mesh_drawer_ = &Kt2GetNullMeshDrawer();
  // FinishSkinning's joint of each name of a skinned mesh's vertex buffer,
  // by mesh index: found by name once, not every frame, and found again when
  // the buffer or the skeleton's joints change.
  struct _SkinJoints {
    const void* buffer = nullptr;
    const char* first_name = nullptr;
    uint64_t skeleton_layout = 0;
    std::vector<int32_t> joints;
  };
  std::vector<_SkinJoints> skin_joints_;
  std::vector<KtMatrix> skin_bones_;
};

#undef KT2_MODEL_KIND_ACCESSORS
