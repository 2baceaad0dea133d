#pragma once
// The simple model items: textures, texture information, vertex buffers,
// shaders, skeletons, collision meshes, lights, cloth and volume trees, and
// the collision holder of a model. Each is fed by one kind of resource block
// (its type number beside the class) and rebuilt by SetUp.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "collision/world/collision_tree_node.h"
#include "graphics/render_state.h"
#include "kernel/engine_math.h"
#include "model/kt2_model_cloth.h"
#include "model/kt2_model_collision_mesh.h"
#include "model/kt2_model_item.h"

struct Kt2ModelSceneTreeNode;
class Kt2ModelSkeletonManager;
struct SkeletonBone;

// Type 2. The resource item itself is what draws use.
class Kt2ModelTexture : public Kt2ModelItem {};

// Type 10. Texture patterns and scrolling: the animation picks a pattern (one
// of the data's texture names) and moves the UV offset.
class Kt2ModelTextureInfo : public Kt2ModelItem {
 public:
  // Per pattern: the texture block and its sampler, made at the rebuild so a
  // draw points a texture slot at it instead of writing texture and sampler.
  struct PreparedRecord {
    KtTextureSlot slot;
    KtSamplerDesc sampler;
  };

  void SetUp(const Kt2ResourceItem* resource, const Kt2ResourceItem* previous) override;
  // The finishing step of a model rebuild: the prepared records.
  void Finish() { Prepare(); }
  // The pattern list replaced by one texture (a material's SetTexture):
  // pattern count 1, current pattern 0. Null goes back to the block's list.
  void SetSingleTexture(Kt2ModelTexture* texture);
  // The texture item of a pattern (null when it names none the model has).
  Kt2ModelTexture* GetPatternTexture(uint32_t pattern) const;
  // The sampler the block asks for (the material's default without a block).
  KtSamplerDesc GetSamplerDesc() const;
  // The prepared record of a pattern; null when the pattern has no texture
  // with a block (the draw binds the dummy then).
  const KtTextureSlot* GetPreparedRecord(uint32_t pattern) const {
    return pattern < prepared_.size() && prepared_[pattern].slot.texture != nullptr ? &prepared_[pattern].slot : nullptr;
  }
  void Prepare();
  uint32_t GetPatternCount() const { return pattern_count_; }
  uint32_t GetPatternIndex() const { return pattern_index_; }
  // Clamped to 0 .. pattern count - 1 (0 when there are no patterns).
  void SetPatternIndex(int32_t index);
  void SetUvOffset(float u, float v) {
    uv_offset_[0] = u;
    uv_offset_[1] = v;
  }
  const float* GetUvOffset() const { return uv_offset_; }

 private:
  uint32_t pattern_count_ = 0;
  uint32_t pattern_index_ = 0;
  float uv_offset_[2] = {0.0f, 0.0f};
  Kt2ModelTexture* single_ = nullptr;
  std::vector<PreparedRecord> prepared_;
  // The texture item each pattern's name found, kept until the block changes
  // (SetUp): a draw asks for it every frame, and the search hashes the name.
  // Items are deleted only with the model, so a found one stays right; a
  // name not found yet is searched again. Atomic: draw jobs read it at once.
  std::unique_ptr<std::atomic<Kt2ModelTexture*>[]> found_;
  uint32_t found_count_ = 0;
  const Kt2ResourceItem* found_block_ = nullptr;  // the block whose names they are
};

// Type 3. The set-up flag tells the meshes built on the buffer to rebuild
// their vertex declarations; the model clears it at the end of a rebuild.
class Kt2ModelVertexBuffer : public Kt2ModelItem {
 public:
  void SetUp(const Kt2ResourceItem* resource, const Kt2ResourceItem* previous) override;
  uint32_t IsSetUp() const { return set_up_; }
  void ClearSetUp() { set_up_ = 0; }
  // The largest index count of the buffer's index lists (0 without a block).
  uint32_t GetLargestIndexCount() const;

 private:
  uint32_t set_up_ = 0;
};

// Type 4; the set-up flag as for vertex buffers.
class Kt2ModelVertexShader : public Kt2ModelItem {
 public:
  void SetUp(const Kt2ResourceItem* resource, const Kt2ResourceItem* previous) override;
  uint32_t IsSetUp() const { return set_up_; }
  void ClearSetUp() { set_up_ = 0; }

 private:
  uint32_t set_up_ = 0;
};

// Type 5.
class Kt2ModelPixelShader : public Kt2ModelItem {};

// Type 15. One entry per joint of the skeleton data.
class Kt2ModelSkeleton : public Kt2ModelItem {
 public:
  struct Joint {
    uint32_t index;
    Kt2ModelSkeletonManager* manager;
    const SkeletonBone* record;
  };

  ~Kt2ModelSkeleton() override;
  void SetUp(const Kt2ResourceItem* resource, const Kt2ResourceItem* previous) override;

  uint32_t GetJointCount() const { return joint_count_; }
  const Joint* GetJoint(uint32_t index) const { return index < joint_count_ ? &joints_[index] : nullptr; }
  // The skeleton manager's build: where the joint landed in the combined order.
  void SetJointIndex(uint32_t joint, uint32_t index, Kt2ModelSkeletonManager* manager) {
    if (joint < joint_count_) joints_[joint] = Joint{index, manager, joints_[joint].record};
    manager_ = manager;
  }
  // The data's attach-joint name; null when it is empty.
  const char* GetAttachName() const { return attach_name_; }
  Kt2ModelSkeleton* GetNext() const { return next_; }
  void SetNext(Kt2ModelSkeleton* next) { next_ = next; }

 private:
  Kt2ModelSkeletonManager* manager_ = nullptr;
  Joint* joints_ = nullptr;
  uint32_t joint_count_ = 0;
  Kt2ModelSkeleton* next_ = nullptr;
  const char* attach_name_ = nullptr;
};

// Type 17: model/kt2_model_collision_mesh.h.

// The engine light a light item keeps: what the light data gives, and where
// the scene node holding it put it.
struct Kt2ModelLightState {
  int32_t kind;  // 1 ambient, 2 directional, 3 point, 4 spot
  float color[4];
  float intensity;
  float attenuation[4];
  float cutoff;
  float angle;
  float dispersion;
  KtVector position;
  KtVector direction;
};

// Type 18.
class Kt2ModelLight : public Kt2ModelItem {
 public:
  ~Kt2ModelLight() override { delete light_; }
  void SetUp(const Kt2ResourceItem* resource, const Kt2ResourceItem* previous) override;
  // Places the light by a node's world matrix (times `parent` when given).
  void Apply(const KtMatrix& node_world, const KtMatrix* parent);
  // Null without light data or for a kind outside 1-4.
  const Kt2ModelLightState* GetLight() const { return light_; }

 private:
  Kt2ModelLightState* light_ = nullptr;
};

// Type 19: model/kt2_model_cloth.h.

// Type 20. One collision cell per entry of the volume-tree data, linked into
// a hierarchy by their depths; entries that name a collision mesh hang its
// cell under theirs once the scene is built.
class Kt2ModelVolumeTree : public Kt2ModelItem {
 public:
  struct Link {
    KtCollisionTreeNode* cell;
    const char* scene_node_name;
    const char* collision_mesh_name;
    Kt2ModelCollisionMesh* mesh;        // the named collision mesh, hung under the cell
    Kt2ModelSceneTreeNode* scene_node;  // set by LinkSceneNodes
  };

  ~Kt2ModelVolumeTree() override;
  void SetUp(const Kt2ResourceItem* resource, const Kt2ResourceItem* previous) override;
  // After the scene trees are built: links each cell to its scene node and
  // hangs the named collision mesh's cell under it.
  void LinkSceneNodes();
  // The finishing step of a model rebuild.
  void Finish() { LinkSceneNodes(); }

  KtCollisionTreeNode* GetFirstCell() { return cell_count_ != 0 ? &cells_[0] : nullptr; }
  uint32_t GetCellCount() const { return cell_count_; }
  KtCollisionTreeNode* GetCell(uint32_t index) { return index < cell_count_ ? &cells_[index] : nullptr; }
  uint32_t GetLinkCount() const { return link_count_; }
  Kt2ModelVolumeTree* GetNext() const { return next_; }
  void SetNext(Kt2ModelVolumeTree* next) { next_ = next; }

 private:
  void _Free();

  KtCollisionTreeNode* cells_ = nullptr;
  KtAabb* boxes_ = nullptr;  // each cell's volume
  uint32_t cell_count_ = 0;
  Link* links_ = nullptr;
  uint32_t link_count_ = 0;
  uint32_t link_capacity_ = 0;
  Kt2ModelVolumeTree* next_ = nullptr;
};

// One per model, made with its first collision mesh.
class Kt2ModelCollision {
 public:
  virtual ~Kt2ModelCollision() = default;
  virtual void AddCollisionMesh(Kt2ModelCollisionMesh*) {}
};
