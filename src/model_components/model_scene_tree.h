#pragma once
// Op::ModelSceneTree: the game's scene tree. Every node carries a game record
// (in the engine node's user data) and draw bits derived from the named
// per-node attributes the modelling tools export with each tree: which passes
// draw it (ordinary, shadow depth, edge, sea reflection, silhouette,
// concentration, offscreen, projection map), which screen shows it, which
// nodes change their edge with the viewing direction.
#include <cstdint>

#include "model/kt2_model_items.h"
#include "model/kt2_model_scene_tree.h"

class Kt2Texture;

namespace Op {

class ModelSceneTree;

// The nodes of one silhouette group (2 and up) of a tree.
struct ModelSilhouetteNode {
  int32_t group = 0;
  uint32_t node_count = 0;
  ModelSilhouetteNode* next = nullptr;
  // Per mask set: the group's value and mode (0: drawn as itself, other:
  // drawn as silhouette).
  struct Entry {
    float value = 0.5f;
    int32_t mode = 0;
  };
  Entry entries[2];
};

// The game record of a node (inside the node's 96 bytes of user data).
struct ModelNodeRecord {
  enum : uint32_t {
    kShadowReceiver = 0x1,
    kLightMapData = 0x2,
    kNoDepth = 0x4,
    kExtraRecord = 0x8,
    kVertexAnimation = 0x10,
    kConcentrationVisible = 0x400,
    kTouchFilterVisible = 0x1000,
  };
  ModelSceneTree* owner;
  const Kt2Texture* light_map_slot;
  ModelSilhouetteNode* silhouette;
  float* extra;  // owned; 32 words
  uint32_t flags;
  int32_t blend_mode;
  int32_t shadow_caster;
  int32_t bloom_ndr;
  float colour_scale[4];
  uint8_t alpha_reference;
  uint8_t screen;
  uint8_t reserved;
  int32_t light_map_data;
  int32_t edge_writing;
  int32_t edge_change_type;
  int32_t pass_only;
  int32_t sea_reflection;
  int32_t silhouette_group;  // the "SilhouetteParts" value as read
};

// The node draw-flag bits of the game's passes.
enum : uint32_t {
  kNodeDrawMask0 = 0x1,
  kNodeDrawMask1 = 0x2,
  kNodeShadowDepth = 0x4,
  kNodeEdge = 0x8,
  kNodeAllNodes = 0x10,
  kNodeSilhouette0 = 0x20,
  kNodeSilhouette1 = 0x40,
  kNodeConcentration = 0x80,
  kNodeConcentrationMask = 0x100,
  kNodeOffscreen = 0x200,
  kNodeProjectionMap = 0x400,
};

// Final: the draw hooks tell one by its exact type.
class ModelSceneTree final : public Kt2ModelSceneTree {
 public:
  static constexpr uint32_t kUserDataSize = 96;
  static constexpr uint32_t kScreenBit = 0x10000;
  static constexpr uint32_t kScreenFilterBit = 0x20000;

  ModelSceneTree();
  ~ModelSceneTree() override;

  void SetUp(const Kt2ResourceItem* resource, const Kt2ResourceItem* previous) override;

  bool IsEdgeChangeNode(uint32_t index) const;
  void ApplyVisibilityMask(Kt2ModelSceneTreeNode& node, uint32_t mask);
  void ResetNodeRecord(uint32_t index);
  // The edge-change nodes forced to always drawn (around skinning); the entry count.
  uint32_t SaveDisplayStates();
  void RestoreDisplayStates();
  void SetEdgeChangeMask(uint32_t mask);
  void SetEdgeChangeType(int32_t type, bool enable);
  void SetAllEdgeChangeTypes(bool enable);
  void SetScreenFilter(uint32_t screen);

  // Null outside the tree.
  ModelNodeRecord* GetRecord(uint32_t index) const;
  // The silhouette group `group` (2 and up) in mask set k (0 or 1): stores
  // the mode; each of its nodes not drawn in one pass only is drawn as itself
  // in mask set k (mode 0) or as silhouette there (any other mode). False for
  // an unknown group or a mask set outside 0-1.
  bool SetSilhouetteMode(int32_t group, int32_t k, int32_t mode);
  // The group's node, null for none.
  ModelSilhouetteNode* FindSilhouetteNode(int32_t group) const;
  uint32_t GetEdgeChangeMask() const { return edge_change_mask_; }
  uint32_t GetEdgeChangeCount() const { return edge_change_count_; }
  uint32_t GetEdgeChangeNode(uint32_t i) const { return i < edge_change_count_ ? edge_change_nodes_[i] : 0; }
  uint32_t GetSilhouetteNodeCount() const;
  uint32_t GetVertexAnimationCount() const { return vertex_animation_count_; }

 private:
  struct DisplayState {
    uint32_t node;
    int32_t saved;
  };
  void _Clear();

  float lod_[4] = {30.0f, 60.0f, 0.0f, 100.0f};
  int32_t lod_read_ = 0;
  DisplayState* display_states_ = nullptr;
  uint32_t* edge_change_nodes_ = nullptr;
  uint32_t edge_change_count_ = 0;
  uint32_t edge_change_mask_ = 0;
  ModelSilhouetteNode* silhouettes_ = nullptr;
  uint32_t vertex_animation_count_ = 0;
};

// The game's texture information: the engine's, and whether the block has a UV offset.
class ModelTextureInfo : public Kt2ModelTextureInfo {
 public:
  void SetUp(const Kt2ResourceItem* resource, const Kt2ResourceItem* previous) override;
  int32_t HasUvOffset() const { return uv_offset_present_; }

 private:
  int32_t uv_offset_present_ = 0;
};

}  // namespace Op
