#include "model_components/model_vertex_animation.h"

#include <algorithm>
#include <cmath>

#include "collision/world/collision_tree_node.h"
#include "collision/world/tree_query.h"
#include "kernel/matrix_functions.h"
#include "kernel/random.h"

namespace Op {
namespace {

constexpr float kPi = 3.14159265f;

KtVector Load4(const float* w) { return KtVector{w[0], w[1], w[2], w[3]}; }
void Store4(float* w, const KtVector& v) {
  w[0] = v.x;
  w[1] = v.y;
  w[2] = v.z;
  w[3] = v.w;
}
bool Animated(const VertexAnimationNode* n) {
  const uint32_t both = VertexAnimationNode::kFlagExtraRecord | VertexAnimationNode::kFlagVertexAnimation;
  return n != nullptr && (n->record_flags & both) == both;
}

}  // namespace

VertexAnimationNode::VertexAnimationNode() {
  std::fill(extra, extra + 32, 0.0f);
  for (int32_t w : {9, 10, 11, 14, 23, 27}) extra[w] = 1.0f;
  extra[kPushSpeed] = 0.3f;
}

ModelVertexAnimation::ModelVertexAnimation(VertexAnimationNodes& nodes) : nodes_(nodes) {
  for (KtVector& p : pushers_) p = KtVector{0.0f, 0.0f, 0.0f, 1.0f};
}

int32_t ModelVertexAnimation::CountAnimatedNodes() {
  int32_t count = 0;
  for (int32_t i = 0; i < nodes_.GetNodeCount(); ++i) count += Animated(nodes_.GetNode(i));
  return count;
}

bool ModelVertexAnimation::BuildGrid(const KtVector& minimum, const KtVector& maximum, int32_t nx, int32_t ny,
                                     int32_t nz) {
  grid_.reset();
  for (int32_t i = 0; i < nodes_.GetNodeCount(); ++i) {
    if (VertexAnimationNode* n = nodes_.GetNode(i)) n->cell = nullptr;
  }
  if (CountAnimatedNodes() <= 0) return false;
  grid_ = std::make_unique<KtCollisionTree>();
  grid_minimum_ = minimum;
  grid_maximum_ = maximum;
  // Every animated node fits: a chain of overflow cells holds 15 nodes a cell.
  const KtAabb bounds{minimum, maximum};
  if (!grid_->Init(&bounds, nx < 1 ? 1 : nx, ny < 1 ? 1 : ny, nz < 1 ? 1 : nz, CountAnimatedNodes() / 15 + 1,
                   nullptr)) {
    grid_.reset();
    return false;
  }
  for (int32_t i = 0; i < nodes_.GetNodeCount(); ++i) {
    VertexAnimationNode* n = nodes_.GetNode(i);
    if (!Animated(n)) continue;
    float lo[3] = {1e30f, 1e30f, 1e30f};
    float hi[3] = {-1e30f, -1e30f, -1e30f};
    for (int32_t k = 0; k < 8; ++k) {
      const KtVector corner{(k & 1) ? n->box_maximum.x : n->box_minimum.x, (k & 2) ? n->box_maximum.y : n->box_minimum.y,
                            (k & 4) ? n->box_maximum.z : n->box_minimum.z, 1.0f};
      KtVector p;
      Vec4Transform(&p, &corner, &n->world);
      const float inverse_w = p.w != 0.0f ? 1.0f / p.w : 1.0f;
      const float v[3] = {p.x * inverse_w, p.y * inverse_w, p.z * inverse_w};
      for (int32_t a = 0; a < 3; ++a) {
        lo[a] = std::min(lo[a], v[a]);
        hi[a] = std::max(hi[a], v[a]);
      }
    }
    Store4(n->extra + VertexAnimationNode::kWorldMinimum, KtVector{lo[0], lo[1], lo[2], 1.0f});
    Store4(n->extra + VertexAnimationNode::kWorldMaximum, KtVector{hi[0], hi[1], hi[2], 1.0f});
    // The grid files spheres: the box's circumscribed one, tested exactly on a push.
    const float half[3] = {(hi[0] - lo[0]) * 0.5f, (hi[1] - lo[1]) * 0.5f, (hi[2] - lo[2]) * 0.5f};
    n->sphere.centre = KtVector{lo[0] + half[0], lo[1] + half[1], lo[2] + half[2], 1.0f};
    n->sphere.radius = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
    n->cell = grid_->AddSphere(&n->sphere, uint64_t(uint32_t(i))) ? grid_->FindCellForSphere(&n->sphere) : nullptr;
  }
  return true;
}

void ModelVertexAnimation::Push(int32_t slot, const KtVector& minimum, const KtVector& maximum) {
  if (!grid_ || slot < 0 || slot >= kPusherCount) return;
  const KtVector centre{minimum.x + (maximum.x - minimum.x) * 0.5f, minimum.y + (maximum.y - minimum.y) * 0.5f,
                        minimum.z + (maximum.z - minimum.z) * 0.5f, maximum.w};
  KtVector moved{pushers_[slot].x - centre.x, pushers_[slot].y - centre.y, pushers_[slot].z - centre.z, 0.0f};
  if (moved.x * moved.x + moved.y * moved.y + moved.z * moved.z < 0.001f) return;
  pushers_[slot] = centre;
  Vec3Normalize(&moved, &moved);

  struct Visitor : KtTreeQueryCallback {
    VertexAnimationNodes* nodes;
    KtVector minimum, maximum, centre, moved;
    int32_t OnEntry(const KtTreeQueryShape&, KtCollisionTreeNode* cell, int32_t index, int32_t) override {
      VertexAnimationNode* n = nodes->GetNode(int32_t(cell->entries[index].value));
      if (!Animated(n) || (n->record_flags & VertexAnimationNode::kFlagPushed)) return 0;
      const float* lo = n->extra + VertexAnimationNode::kWorldMinimum;
      const float* hi = n->extra + VertexAnimationNode::kWorldMaximum;
      if (lo[0] > maximum.x || hi[0] < minimum.x || lo[1] > maximum.y || hi[1] < minimum.y || lo[2] > maximum.z ||
          hi[2] < minimum.z) {
        return 0;
      }
      KtVector away{n->world.m[3][0] - centre.x, n->world.m[3][1] - centre.y, n->world.m[3][2] - centre.z, 0.0f};
      Vec3Normalize(&away, &away);
      KtVector direction{away.x - moved.x, away.y - moved.y, away.z - moved.z, 0.0f};
      Vec3Normalize(&direction, &direction);
      if (direction.y >= 0.01f) direction.y = -direction.y;
      Store4(n->extra + VertexAnimationNode::kPushDirection, direction);
      n->record_flags |= VertexAnimationNode::kFlagPushed;
      n->extra[VertexAnimationNode::kPushTime] = 0.0f;
      n->extra[VertexAnimationNode::kPushGain] = 1.0f;
      return 0;
    }
  } visitor;
  visitor.nodes = &nodes_;
  visitor.minimum = minimum;
  visitor.maximum = maximum;
  visitor.centre = centre;
  visitor.moved = moved;
  const KtAabb box{minimum, maximum};
  QueryTreeAabb(&box, grid_->GetRoot(), &visitor);
}

void ModelVertexAnimation::Update() {
  const VertexAnimationParameters& p = parameters_;
  KtVector wind = p.wind;
  wind.w = 0.0f;
  Vec3Normalize(&wind, &wind);
  const float reach = p.wind_scale * std::sin(p.wind_strength * kPi * 0.5f);
  const KtVector blown{wind.x * reach, wind.y * reach, wind.z * reach, 0.0f};
  for (int32_t i = 0; i < nodes_.GetNodeCount(); ++i) {
    VertexAnimationNode* n = nodes_.GetNode(i);
    if (n == nullptr || !(n->record_flags & VertexAnimationNode::kFlagExtraRecord)) continue;
    float* r = n->extra;
    float d, speed_factor, amplitude;
    KtVector f, direction;
    if (n->record_flags & VertexAnimationNode::kFlagPushed) {
      const float t = r[VertexAnimationNode::kPushTime];
      const float g = std::sin(t) * r[VertexAnimationNode::kPushGain] * p.wind_scale;
      direction = Load4(r + VertexAnimationNode::kPushDirection);
      const float swing = std::sin(g * kPi * 0.5f);
      f = KtVector{direction.x * swing, direction.y * swing, direction.z * swing, direction.w};
      if (t >= kPi) {
        n->record_flags &= ~VertexAnimationNode::kFlagPushed;
        r[VertexAnimationNode::kPushTime] = 0.0f;
      }
      r[VertexAnimationNode::kPushTime] += r[VertexAnimationNode::kPushSpeed];
      d = g;
      speed_factor = 0.0f;
      amplitude = 0.0f;
    } else {
      d = p.wind_strength;
      f = blown;
      speed_factor = p.speed_scale;
      direction = wind;
      amplitude = p.sway_amplitude;
    }
    const float gain = r[VertexAnimationNode::kGain];
    for (int32_t a = 0; a < 3; ++a) {
      r[VertexAnimationNode::kOffset + a] = r[VertexAnimationNode::kOffset + a] * p.damping + (&f.x)[a] * gain;
    }
    const float before = r[VertexAnimationNode::kPhase];
    float phase = before + d * r[VertexAnimationNode::kPhaseSpeed];
    phase -= 2.0f * kPi * std::floor(phase / (2.0f * kPi) + 0.5f);
    r[VertexAnimationNode::kPhase] = phase;
    if (before < 0.0f && phase >= 0.0f) {
      r[VertexAnimationNode::kPhaseSpeed] = RandomFloatRange(p.speed_minimum, 1.0f) * speed_factor;
      r[VertexAnimationNode::kGain] = RandomFloatRange(p.gain_minimum, 1.0f);
    } else if (r[VertexAnimationNode::kPhaseSpeed] <= 0.0f) {
      r[VertexAnimationNode::kPhaseSpeed] = RandomFloatRange(p.speed_minimum, 1.0f) * speed_factor;
    }
    const float sway = std::sin(phase) * ((1.0f - d) + 0.05f) * amplitude;
    Store4(r + VertexAnimationNode::kSway,
           KtVector{direction.x * sway, direction.y * sway, direction.z * sway, r[VertexAnimationNode::kSway + 3]});
  }
}

bool ModelVertexAnimation::SetWindConstant(int32_t vertex_animation_type, const KtMatrix& node_matrix,
                                           const VertexAnimationNode& node, KtVector* wind_power) const {
  if (vertex_animation_type != 0) return false;
  KtMatrix inverse;
  // A node squashed flat has no local space to carry the displacement into.
  if (!MatrixInverse(&inverse, &node_matrix, true)) return false;
  const float* r = node.extra;
  const KtVector v{r[0] + r[4], r[1] + r[5], r[2] + r[6], r[3]};
  KtVector local;
  Vec4Transform(&local, &v, &inverse);
  if (!Float4Differs(&local, wind_power)) return false;
  *wind_power = local;
  return true;
}

}  // namespace Op
