#pragma once
// Op::ModelVertexAnimationNodes: the swaying nodes of a game model as the
// vertex animation steps them. It lists the nodes of the model's scene trees
// whose "VertexAnimationAction" is set (marking their records as carrying
// the extra record), keeps their state, refreshes their world matrices and
// boxes from the model, owns the Op::ModelVertexAnimation that steps them, and
// gives a node's draw its "windPower". An owner (the stage) makes one for a
// model after its set-up and hands it to the model, whose draw hooks ask it.
//
//   Op::ModelVertexAnimationNodes sway(model);
//   sway.BuildGrid(8, 2, 8);
//   model.SetVertexAnimation(&sway);
//   ... sway.GetAnimation().Push(slot, box); sway.Update(); once a frame ...
#include <cstdint>
#include <vector>

#include "kernel/engine_math.h"
#include "model_components/model_vertex_animation.h"

class KtEnv;
struct Kt2ModelSceneTreeNode;

namespace Op {

class Model;

class ModelVertexAnimationNodes : public VertexAnimationNodes {
 public:
  explicit ModelVertexAnimationNodes(Model& model);
  ~ModelVertexAnimationNodes() override = default;
  ModelVertexAnimationNodes(const ModelVertexAnimationNodes&) = delete;
  ModelVertexAnimationNodes& operator=(const ModelVertexAnimationNodes&) = delete;

  // The animated nodes listed again (after the model was rebuilt); their count.
  int32_t Collect();
  // World matrices and boxes from the model's nodes (after its world matrices).
  void Refresh();
  // The grid over the model's bounds (widened by a unit); false without animated nodes.
  bool BuildGrid(int32_t nx, int32_t ny, int32_t nz);
  // Refresh, then the animation's step.
  void Update();
  // "windPower" for a draw of `node` with a material of that vertex-animation
  // type; false (nothing written) for another type or a node that does not sway.
  bool SetWindConstant(KtEnv* env, int32_t vertex_animation_type, const Kt2ModelSceneTreeNode& node,
                       const KtMatrix& world) const;

  ModelVertexAnimation& GetAnimation() { return animation_; }
  const VertexAnimationNode* FindNode(const Kt2ModelSceneTreeNode* node) const;

  int32_t GetNodeCount() override { return int32_t(nodes_.size()); }
  VertexAnimationNode* GetNode(int32_t index) override {
    return index >= 0 && index < int32_t(nodes_.size()) ? &nodes_[size_t(index)] : nullptr;
  }

 private:
  Model& model_;
  std::vector<VertexAnimationNode> nodes_;
  std::vector<const Kt2ModelSceneTreeNode*> sources_;
  ModelVertexAnimation animation_;
};

}  // namespace Op
