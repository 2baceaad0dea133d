#include "model_components/model_vertex_animation_nodes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kernel/matrix_functions.h"
#include "model/kt2_model_scene_tree.h"
#include "model_components/model.h"
#include "model_components/model_component_env.h"
#include "model_components/model_scene_tree.h"

namespace Op {

ModelVertexAnimationNodes::ModelVertexAnimationNodes(Model& model) : model_(model), animation_(*this) { Collect(); }

int32_t ModelVertexAnimationNodes::Collect() {
  nodes_.clear();
  sources_.clear();
  for (uint32_t t = 0; t < model_.GetSceneTreeCount(); ++t) {
    auto* tree = dynamic_cast<ModelSceneTree*>(model_.GetSceneTree(t));
    if (tree == nullptr) continue;
    for (uint32_t i = 0; i < tree->GetNodeCount(); ++i) {
      ModelNodeRecord* record = tree->GetRecord(i);
      if (record == nullptr || (record->flags & ModelNodeRecord::kVertexAnimation) == 0) continue;
      // The node's state lives here; the record says it has it.
      record->flags |= ModelNodeRecord::kExtraRecord;
      nodes_.emplace_back();
      sources_.push_back(tree->GetNode(i));
    }
  }
  Refresh();
  return int32_t(nodes_.size());
}

void ModelVertexAnimationNodes::Refresh() {
  for (size_t i = 0; i < nodes_.size(); ++i) {
    const Kt2ModelSceneTreeNode* source = sources_[i];
    VertexAnimationNode& n = nodes_[i];
    if (source == nullptr || source->world == nullptr) continue;
    n.world = *source->world;
    // The engine keeps the node's box in world space; the animation wants it in the node's.
    KtMatrix inverse;
    if (!MatrixInverse(&inverse, &n.world, true)) continue;
    KtVector lo{1e30f, 1e30f, 1e30f, 1.0f}, hi{-1e30f, -1e30f, -1e30f, 1.0f};
    for (int32_t k = 0; k < 8; ++k) {
      const KtVector corner{(k & 1) ? source->box_maximum.x : source->box_minimum.x,
                            (k & 2) ? source->box_maximum.y : source->box_minimum.y,
                            (k & 4) ? source->box_maximum.z : source->box_minimum.z, 1.0f};
      KtVector p;
      Vec4Transform(&p, &corner, &inverse);
      lo = KtVector{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z), 1.0f};
      hi = KtVector{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z), 1.0f};
    }
    n.box_minimum = lo;
    n.box_maximum = hi;
  }
}

bool ModelVertexAnimationNodes::BuildGrid(int32_t nx, int32_t ny, int32_t nz) {
  Refresh();
  KtVector lo, hi;
  model_.GetBounds(&lo, &hi);
  lo = KtVector{lo.x - 1.0f, lo.y - 1.0f, lo.z - 1.0f, 1.0f};
  hi = KtVector{hi.x + 1.0f, hi.y + 1.0f, hi.z + 1.0f, 1.0f};
  return animation_.BuildGrid(lo, hi, nx, ny, nz);
}

void ModelVertexAnimationNodes::Update() {
  Refresh();
  animation_.Update();
}

const VertexAnimationNode* ModelVertexAnimationNodes::FindNode(const Kt2ModelSceneTreeNode* node) const {
  for (size_t i = 0; i < sources_.size(); ++i) {
    if (sources_[i] == node) return &nodes_[i];
  }
  return nullptr;
}

bool ModelVertexAnimationNodes::SetWindConstant(KtEnv* env, int32_t vertex_animation_type,
                                                const Kt2ModelSceneTreeNode& node, const KtMatrix& world) const {
  const VertexAnimationNode* n = FindNode(&node);
  if (n == nullptr) return false;
  // The env keeps a value it already holds; start from one nothing equals.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  KtVector wind{nan, nan, nan, nan};
  if (!animation_.SetWindConstant(vertex_animation_type, world, *n, &wind)) return false;
  const float v[4] = {wind.x, wind.y, wind.z, wind.w};
  static const int32_t kWindPower = ConstantId("windPower");
  SetConstantFloat4(env, kWindPower, v);
  return true;
}

}  // namespace Op
