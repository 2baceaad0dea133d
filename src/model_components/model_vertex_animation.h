#pragma once
// Swaying nodes (plants, cloth strips): every animated node sways with the
// wind on a phase of its own with random speed and gain, and nodes an object
// passes through are pushed away and swing back. The result per node is the
// "windPower" displacement its shaders get in the node's local space. An owner
// makes one for a model, builds its grid once, reports pushers and steps it
// once a frame.
#include <cstdint>
#include <memory>
#include <vector>

#include "collision/world/collision_tree.h"
#include "kernel/engine_math.h"

namespace Op {

// One node of the model as the component sees it: its game record's flags,
// its extra record of 32 words, its local box and world matrix.
struct VertexAnimationNode {
  static constexpr uint32_t kFlagExtraRecord = 1u << 3;
  static constexpr uint32_t kFlagVertexAnimation = 1u << 4;
  static constexpr uint32_t kFlagPushed = 1u << 5;
  // Extra record words.
  enum : int32_t {
    kOffset = 0,      // float4
    kSway = 4,        // float4
    kPhase = 8,       // radians
    kPhaseSpeed = 9,
    kGain = 10,
    kPushGain = 11,
    kPushDirection = 12,  // float4
    kPushTime = 16,
    kPushSpeed = 17,
    kWorldMinimum = 20,  // float4
    kWorldMaximum = 24,  // float4
  };

  VertexAnimationNode();

  uint32_t record_flags = kFlagExtraRecord | kFlagVertexAnimation;
  float extra[32];
  KtVector box_minimum{0.0f, 0.0f, 0.0f, 1.0f};
  KtVector box_maximum{0.0f, 0.0f, 0.0f, 1.0f};
  KtMatrix world{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  // Where the grid filed it (null when not filed).
  KtSphere sphere{};
  KtCollisionTreeNode* cell = nullptr;
};

// The model's nodes, in its scene trees' order.
class VertexAnimationNodes {
 public:
  virtual ~VertexAnimationNodes() = default;
  virtual int32_t GetNodeCount() { return 0; }
  virtual VertexAnimationNode* GetNode(int32_t /*index*/) { return nullptr; }
};

struct VertexAnimationParameters {
  KtVector wind{0.0f, 0.0f, 1.0f, 0.0f};
  float wind_strength = 0.0f;  // 0 to 1
  float wind_scale = 0.1f;
  float damping = 0.9f;
  float speed_scale = 1.0f;
  float sway_amplitude = 0.1f;
  float speed_minimum = 0.7f;
  float gain_minimum = 0.5f;
};

class ModelVertexAnimation {
 public:
  static constexpr int32_t kPusherCount = 32;

  explicit ModelVertexAnimation(VertexAnimationNodes& nodes);
  virtual ~ModelVertexAnimation() = default;
  ModelVertexAnimation(const ModelVertexAnimation&) = delete;
  ModelVertexAnimation& operator=(const ModelVertexAnimation&) = delete;

  VertexAnimationParameters& Parameters() { return parameters_; }
  void ResetParameters() { parameters_ = VertexAnimationParameters{}; }

  // Nodes with an extra record and vertex animation.
  int32_t CountAnimatedNodes();
  // Files the animated nodes' world boxes in a grid over `bounds`; no grid
  // without animated nodes. False then.
  bool BuildGrid(const KtVector& minimum, const KtVector& maximum, int32_t nx, int32_t ny, int32_t nz);
  bool HasGrid() const { return grid_ != nullptr; }
  // A pusher's box (slot 0-31; others are ignored): the nodes it overlaps,
  // when it moved since its last push, are pushed away from it.
  void Push(int32_t slot, const KtVector& minimum, const KtVector& maximum);
  // Once a frame.
  void Update();
  // The node's offset and sway in its local space, for materials of vertex
  // animation type 0. Written to `wind_power` only when it differs; false
  // (nothing written) for other types or a node matrix without an inverse.
  bool SetWindConstant(int32_t vertex_animation_type, const KtMatrix& node_matrix, const VertexAnimationNode& node,
                       KtVector* wind_power) const;
  const KtVector& GetPusherPosition(int32_t slot) const { return pushers_[slot]; }

 private:
  VertexAnimationNodes& nodes_;
  VertexAnimationParameters parameters_;
  KtVector grid_minimum_{0.0f, 0.0f, 0.0f, 1.0f};
  KtVector grid_maximum_{0.0f, 0.0f, 0.0f, 1.0f};
  std::unique_ptr<KtCollisionTree> grid_;
  KtVector pushers_[kPusherCount];
};

}  // namespace Op
