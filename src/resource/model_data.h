#pragma once
// The model data items of a resource container: texture information, materials,
// meshes, scenes, scene trees, skeletons, animations, collision meshes, lights,
// cloth and volume trees. Each reads its block into a small index of counts,
// pointers into the block data and a few arrays of records; the model renderer
// gives the values their meaning. Block data is never copied, so the image must
// outlive the item.
//
// Every reader checks the counts, offsets and indices it takes from its block
// against the block's data and fails the item (ReadBlock returns false) when
// anything lies outside it; names must end inside the data.
#include <cstddef>
#include <cstdint>

#include "resource/resource_item.h"
#include "kernel/animation_track.h"
#include "kernel/engine_math.h"

class Kt2ModelSceneTreeData;
class Kt2ModelSkeletonData;

// Two names read together: (texture-information name, sampler name) of a material,
// (texture name, texture-coordinate set name) of a mesh.
struct ModelNamePair {
  const char* first;
  const char* second;
};

// Texture information ("$TXI"): the texture names and the sampler settings.
class Kt2ModelTextureInfoData : public Kt2ResourceItem {
 public:
  // Address modes that stay; every other code reads as wrap (0).
  enum : uint8_t { kAddressWrap = 0, kAddressClamp = 2, kAddressMirror = 3 };

  Kt2ModelTextureInfoData();
  ~Kt2ModelTextureInfoData() override;
  bool ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) override;

  uint32_t GetTextureNameCount() const { return name_count_; }
  const char* GetTextureName(uint32_t index) const { return index < name_count_ ? names_[index] : nullptr; }
  const char* const* GetTextureNames() const { return names_; }
  uint8_t GetAddressU() const { return address_u_; }
  uint8_t GetAddressV() const { return address_v_; }
  float GetMipLodBias() const { return mip_lod_bias_; }
  uint8_t GetMaxAnisotropy() const { return max_anisotropy_; }

 private:
  void _Clear();

  const char** names_ = nullptr;
  uint32_t name_count_ = 0;
  uint8_t address_u_ = 0;
  uint8_t address_v_ = 0;
  uint8_t max_anisotropy_ = 1;  // 0 in the block reads as 1
  float mip_lod_bias_ = 0.0f;
};

// Material ("$MAT"): three header words, the shader names and the texture pairs.
class Kt2ModelMaterialData : public Kt2ResourceItem {
 public:
  Kt2ModelMaterialData();
  ~Kt2ModelMaterialData() override;
  bool ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) override;

  uint32_t GetHeaderWord(int32_t index) const { return index >= 0 && index < 3 ? header_words_[index] : 0; }
  const char* GetVertexShaderName() const { return vertex_shader_name_; }
  const char* GetPixelShaderName() const { return pixel_shader_name_; }
  // (texture-information name, sampler name)
  uint32_t GetTexturePairCount() const { return pair_count_; }
  const ModelNamePair* GetTexturePairs() const { return pairs_; }
  const ModelNamePair* GetTexturePair(uint32_t index) const { return index < pair_count_ ? &pairs_[index] : nullptr; }

 private:
  void _Clear();

  uint32_t header_words_[3] = {0, 0, 0};
  const char* vertex_shader_name_ = nullptr;
  const char* pixel_shader_name_ = nullptr;
  uint32_t pair_count_ = 0;
  ModelNamePair* pairs_ = nullptr;
};

// Mesh ("$MSH"): the names of its vertex buffer, material and mask group, two name
// lists and the (texture, texture-coordinate set) pairs.
class Kt2ModelMeshData : public Kt2ResourceItem {
 public:
  enum : uint8_t { kFlagDoubleSided = 1 };

  Kt2ModelMeshData();
  ~Kt2ModelMeshData() override;
  bool ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) override;

  const char* GetVertexBufferName() const { return vertex_buffer_name_; }
  const char* GetMaterialName() const { return material_name_; }
  const char* GetMaskGroupName() const { return mask_group_name_; }
  uint8_t GetTextureNameCount() const { return count_a_; }
  const char* const* GetTextureNames() const { return list_a_; }
  uint8_t GetSecondNameCount() const { return count_b_; }
  const char* const* GetSecondNames() const { return list_b_; }
  uint8_t GetTexturePairCount() const { return count_c_; }
  const ModelNamePair* GetTexturePairs() const { return list_c_; }
  uint8_t GetFlags() const { return flags_; }
  bool IsDoubleSided() const { return (flags_ & kFlagDoubleSided) != 0; }

 private:
  void _Clear();

  const char** pointers_ = nullptr;  // one block: list A, list B, list C (two per entry)
  const char** list_a_ = nullptr;
  const char** list_b_ = nullptr;
  ModelNamePair* list_c_ = nullptr;
  const char* vertex_buffer_name_ = nullptr;
  const char* material_name_ = nullptr;
  const char* mask_group_name_ = nullptr;
  uint8_t count_a_ = 0;
  uint8_t count_b_ = 0;
  uint8_t count_c_ = 0;
  uint8_t flags_ = 0;
};

// Scene ("$SCN"): two lists of pointers into the block data.
class Kt2ModelSceneData : public Kt2ResourceItem {
 public:
  Kt2ModelSceneData();
  ~Kt2ModelSceneData() override;
  bool ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) override;

  uint32_t GetFirstCount() const { return first_count_; }
  const uint8_t* const* GetFirstList() const { return first_list_; }
  uint32_t GetSecondCount() const { return second_count_; }
  const uint8_t* const* GetSecondList() const { return second_list_; }

 private:
  void _Clear();

  const uint8_t** pointers_ = nullptr;  // one zeroed block: first list, then second list
  const uint8_t** first_list_ = nullptr;
  uint32_t first_count_ = 0;
  const uint8_t** second_list_ = nullptr;
  uint32_t second_count_ = 0;
};

// Attachment of a scene-tree node: the name of a mesh (kind 1), collision mesh (2) or light (3).
struct SceneTreeLink {
  enum : int32_t { kNone = 0, kMesh = 1, kCollisionMesh = 2, kLight = 3 };
  const char* target;
  int32_t kind;  // 1 to 3 as stored, any other code 0
};

struct SceneTreeNode {
  enum : uint8_t { kFlagVisible = 1, kFlagStaticLocal = 2, kFlagSharedWorld = 4, kFlagMask = 7 };
  uint32_t index;
  const char* name;
  uint32_t name_hash;
  const SceneTreeLink* links;  // this node's first link in the item's link array
  uint8_t link_count;
  uint8_t depth;
  int8_t depth_step;  // depth of this node minus depth of the next
  uint8_t flags;
  const Kt2ModelSceneTreeData* owner;
  const float* matrix;  // 16 floats, rows; inside the block data, not aligned
};

// Scene tree ("$TRE"): the node hierarchy in depth-first order with its attachments.
class Kt2ModelSceneTreeData : public Kt2ResourceItem {
 public:
  Kt2ModelSceneTreeData();
  ~Kt2ModelSceneTreeData() override;
  bool ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) override;

  uint32_t GetNodeCount() const { return node_count_; }
  const SceneTreeNode* GetNodes() const { return nodes_; }
  const SceneTreeNode* GetNode(uint32_t index) const { return index < node_count_ ? &nodes_[index] : nullptr; }
  uint32_t GetDeepestLevel() const { return deepest_level_; }
  // Every node's links, consecutive in node order.
  uint32_t GetLinkTotal() const { return link_total_; }
  const SceneTreeLink* GetLinks() const { return links_; }
  uint32_t GetMeshLinkCount() const { return mesh_link_count_; }
  uint32_t GetLightLinkCount() const { return light_link_count_; }
  uint32_t GetStaticNodeCount() const { return static_node_count_; }
  uint32_t GetStaticSharedNodeCount() const { return static_shared_node_count_; }

 private:
  void _Clear();

  SceneTreeNode* nodes_ = nullptr;
  uint32_t node_count_ = 0;
  uint32_t deepest_level_ = 0;
  SceneTreeLink* links_ = nullptr;
  uint32_t link_total_ = 0;
  uint32_t mesh_link_count_ = 0;
  uint32_t light_link_count_ = 0;
  uint32_t static_node_count_ = 0;
  uint32_t static_shared_node_count_ = 0;
};

struct SkeletonBone {
  enum : int32_t { kKindNone = 0, kKindMax = 5 };
  uint32_t index;
  const char* name;
  uint8_t depth;  // 0 = root
  uint8_t branch_end;
  int32_t kind;  // 1 to 5 as stored, any other code 0
  const Kt2ModelSkeletonData* owner;
  SkeletonBone* parent;
  SkeletonBone* first_child;
  SkeletonBone* next_sibling;
  const float* bind_local;       // 4x3 floats
  const float* inverse_bind;     // 4x3 floats
  const float* rotation_limits;  // minimum x, y, z, maximum x, y, z
};

// Skeleton ("$SKL"): the bones in depth-first order, linked into their hierarchy.
class Kt2ModelSkeletonData : public Kt2ResourceItem {
 public:
  Kt2ModelSkeletonData();
  ~Kt2ModelSkeletonData() override;
  bool ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) override;

  uint32_t GetBoneCount() const { return bone_count_; }
  const SkeletonBone* GetBones() const { return bones_; }
  const SkeletonBone* GetBone(uint32_t index) const { return index < bone_count_ ? &bones_[index] : nullptr; }
  uint32_t GetMaxDepth() const { return max_depth_; }
  const char* GetAttachName() const { return attach_name_; }

 private:
  void _Clear();

  SkeletonBone* bones_ = nullptr;
  uint32_t bone_count_ = 0;
  uint32_t max_depth_ = 0;
  const char* attach_name_ = nullptr;
};

// A value track of an animation.
struct AnimationEvent {
  const char* name;
  uint32_t name_hash;
  uint32_t key;
  int32_t kind;  // the value group: codes 0 to 4 as stored, larger codes minus 59
  uint32_t key_count;
  const float* times;
  const float* values;
  float default_value;
};

// Animation ("$ANM", also ".san" files): node tracks of four kinds and value tracks.
class Kt2ModelAnimationData : public Kt2ResourceItem {
 public:
  static constexpr int32_t kKindCount = 4;

  Kt2ModelAnimationData();
  ~Kt2ModelAnimationData() override;
  bool ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) override;
  // A ".san" file as a package entry holds it: "$CFH" (optional), the
  // "$ANM" item, "$CT0". False for anything else, GetReadError naming what
  // is wrong.
  bool SetupFile(uint8_t* image, size_t size);
  // Why the last read failed ("" after a good one).
  const char* GetReadError() const { return read_error_; }

  // Name hash continued over the code's four bytes, lowest first.
  static uint32_t MakeTrackKey(const char* name, uint32_t code);

  float GetDuration() const { return duration_; }
  // Every node track, in block order: kinds 0, 1, 3, 2.
  uint32_t GetTrackCount() const { return track_count_; }
  const AnimationTrack* GetAllTracks() const { return tracks_; }
  // The tracks of one kind (0-3); null when it has none.
  uint32_t GetTrackCount(int32_t kind) const;
  const AnimationTrack* GetTracks(int32_t kind) const;
  uint32_t GetEventCount() const { return event_count_; }
  const AnimationEvent* GetEvents() const { return event_count_ != 0 ? events_ : nullptr; }
  // The events' key data as one contiguous array, in event order (what the animation job reads).
  const AnimationFloatTrack* GetFloatTracks() const { return event_count_ != 0 ? float_tracks_ : nullptr; }

 private:
  void _Clear();

  bool _Fail(const char* reason) {
    read_error_ = reason;
    return false;
  }

  const char* read_error_ = "";
  float duration_ = 0.0f;
  uint32_t track_count_ = 0;
  uint32_t kind_counts_[kKindCount] = {0, 0, 0, 0};
  uint32_t event_count_ = 0;
  void* storage_ = nullptr;  // tracks, events, float tracks
  AnimationTrack* tracks_ = nullptr;
  AnimationTrack* kind_tracks_[kKindCount] = {nullptr, nullptr, nullptr, nullptr};
  AnimationEvent* events_ = nullptr;
  AnimationFloatTrack* float_tracks_ = nullptr;
};

// Mesh of a collision shape: a strip index list (0xFFFF restarts) over a point array.
struct CollisionMeshRecord {
  const uint16_t* indices;
  uint32_t index_count;
  const KtVector* points;  // x, y, z, w; inside the block data, not aligned
  uint32_t point_count;
};

struct CollisionMeshShape {
  const float* minimum;  // x, y, z
  const float* maximum;  // x, y, z
  int32_t value;
  int32_t depth_step;               // signed
  const CollisionMeshRecord* mesh;  // null when the shape has none
};

// Collision mesh ("$COL"): shapes in depth-first order, some with a mesh.
class Kt2ModelCollisionMeshData : public Kt2ResourceItem {
 public:
  Kt2ModelCollisionMeshData();
  ~Kt2ModelCollisionMeshData() override;
  bool ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) override;

  int32_t GetKind() const { return kind_; }
  uint32_t GetValueA() const { return value_a_; }
  uint32_t GetValueB() const { return value_b_; }
  uint32_t GetShapeCount() const { return shape_count_; }
  const CollisionMeshShape* GetShapes() const { return shapes_; }
  const CollisionMeshShape* GetShape(uint32_t index) const { return index < shape_count_ ? &shapes_[index] : nullptr; }
  uint32_t GetMeshRecordCount() const { return mesh_count_; }
  const CollisionMeshRecord* GetMeshRecords() const { return meshes_; }

 private:
  void _Clear();

  int32_t kind_ = 0;
  uint32_t value_a_ = 0;
  uint32_t value_b_ = 0;
  CollisionMeshShape* shapes_ = nullptr;
  uint32_t shape_count_ = 0;
  CollisionMeshRecord* meshes_ = nullptr;
  uint32_t mesh_count_ = 0;
};

// Light ("$LGT").
class Kt2ModelLightData : public Kt2ResourceItem {
 public:
  enum : int32_t { kKindNone = 0, kKindAmbient = 1, kKindDirectional = 2, kKindPoint = 3, kKindSpot = 4 };

  Kt2ModelLightData();
  ~Kt2ModelLightData() override;
  bool ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) override;

  int32_t GetKind() const { return kind_; }
  // Bytes 0, 1, 2 in the low three bytes, alpha 255 on top.
  uint32_t GetColor() const { return color_; }
  float GetIntensity() const { return intensity_; }
  // The four attenuation values in block order (index 0-3).
  float GetAttenuation(int32_t index) const { return index >= 0 && index < 4 ? attenuation_[index] : 0.0f; }
  // Spot lights only; 0 for the other kinds.
  float GetConeAngle() const { return cone_angle_; }

 private:
  int32_t kind_ = 0;
  uint32_t color_ = 0;
  float intensity_ = 0.0f;
  float attenuation_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float cone_angle_ = 0.0f;
};

// One particle of the cloth grid: the bone it follows and two floats.
struct ClothParticleData {
  const char* bone_name;
  float mobility;
  float max_distance;
};

// One collision capsule between two bones.
struct ClothCollisionData {
  const char* bone_a;
  const char* bone_b;
  float radius;
  float extension_a;
  float extension_b;
  uint32_t pad;
};

// Cloth ("$CLT"): a grid of columns x rows particles, collision capsules and parameters.
class Kt2ModelClothData : public Kt2ResourceItem {
 public:
  enum : uint8_t { kFlagRing = 1, kFlagSecond = 2 };

  Kt2ModelClothData();
  ~Kt2ModelClothData() override;
  bool ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) override;

  uint32_t GetColumns() const { return columns_; }
  uint32_t GetRows() const { return rows_; }
  uint32_t GetParticleCount() const { return columns_ * rows_; }
  const ClothParticleData* GetParticles() const { return particles_; }
  uint32_t GetCollisionCount() const { return collision_count_; }
  const ClothCollisionData* GetCollisions() const { return collisions_; }
  // d1 to d6 (index 0-5).
  float GetParameter(int32_t index) const { return index >= 0 && index < 6 ? params_d_[index] : 0.0f; }
  const char* GetRootBoneName() const { return root_bone_name_; }
  // The two box corners: x, y, z of the first, then of the second (index 0-5).
  float GetBoxValue(int32_t index) const { return index >= 0 && index < 6 ? box_[index] : 0.0f; }
  // e1 to e3 (index 0-2); e2 is 1.0 until a block is read.
  float GetExtraParameter(int32_t index) const { return index >= 0 && index < 3 ? params_e_[index] : 0.0f; }
  const char* GetAttachName() const { return attach_name_; }
  uint8_t GetFlags() const { return flags_; }

 private:
  void _Clear();

  void* storage_ = nullptr;  // particles, then collisions, in 16-byte units
  ClothParticleData* particles_ = nullptr;
  ClothCollisionData* collisions_ = nullptr;
  uint32_t columns_ = 0;
  uint32_t rows_ = 0;
  uint32_t collision_count_ = 0;
  float params_d_[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  const char* root_bone_name_ = nullptr;
  float box_[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  float params_e_[3] = {0.0f, 1.0f, 0.0f};
  const char* attach_name_ = nullptr;
  uint8_t flags_ = 0;
};

struct alignas(16) VolumeTreeNode {
  KtVector minimum;                 // w = 1
  KtVector maximum;                 // w = 1
  const char* scene_node_name;      // null when none
  const char* collision_mesh_name;  // null when none
  int32_t value;
  int32_t depth_step;  // signed
};

// Volume tree ("$VTR"): bounding volumes in depth-first order, naming scene nodes and collision meshes.
class Kt2ModelVolumeTreeData : public Kt2ResourceItem {
 public:
  Kt2ModelVolumeTreeData();
  ~Kt2ModelVolumeTreeData() override;
  bool ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) override;

  uint32_t GetNodeCount() const { return node_count_; }
  const VolumeTreeNode* GetNodes() const { return nodes_; }
  const VolumeTreeNode* GetNode(uint32_t index) const { return index < node_count_ ? &nodes_[index] : nullptr; }
  // The number of nodes that name a collision mesh, as stored.
  uint32_t GetLinkCount() const { return link_count_; }

 private:
  void _Clear();

  VolumeTreeNode* nodes_ = nullptr;
  uint32_t node_count_ = 0;
  uint32_t link_count_ = 0;
};
