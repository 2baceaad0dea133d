#include "model_components/model_scene_tree.h"

#include <cstring>
#include <new>

#include "kernel/byte_order.h"
#include "kernel/log.h"
#include "resource/resource_item.h"

namespace Op {
namespace {

static_assert(sizeof(ModelNodeRecord) <= ModelSceneTree::kUserDataSize);

constexpr uint32_t kAlways = Kt2ModelSceneTreeNode::kAlwaysDrawn;
constexpr uint32_t kNever = Kt2ModelSceneTreeNode::kNeverDrawn;

// One attribute array of a tree: one word per node. An array shorter than
// the node count would be read past its end: it counts as absent.
class NodeArray {
 public:
  NodeArray(const Kt2ResourceItem* item, const char* name, uint32_t nodes) {
    const Kt2ResourceAttribute* a = item != nullptr ? item->FindAttribute(name) : nullptr;
    if (a == nullptr) return;
    if (uint64_t(a->value_size) < uint64_t(nodes) * 4) {
      KtLog(KtLogLevel::kWarning, "model: tree \"%s\": \"%s\" holds %u bytes for %u nodes; taken as absent",
            item->GetName(), name, a->value_size, nodes);
      return;
    }
    value_ = a->value;
  }
  bool present() const { return value_ != nullptr; }
  int32_t at(uint32_t i, int32_t absent) const { return value_ != nullptr ? ReadLe<int32_t>(value_ + size_t(i) * 4) : absent; }

 private:
  const uint8_t* value_ = nullptr;
};

// "OpbbLighMapData": a word per node and a second word after each non-zero one.
const uint8_t* LightMapWords(const Kt2ResourceItem* item, uint32_t nodes) {
  const Kt2ResourceAttribute* a = item != nullptr ? item->FindAttribute("OpbbLighMapData") : nullptr;
  if (a == nullptr) return nullptr;
  uint64_t at = 0;
  for (uint32_t i = 0; i < nodes; ++i) {
    if (at + 4 > a->value_size) break;
    at += ReadLe<int32_t>(a->value + at) != 0 ? 8 : 4;
    if (at > a->value_size) break;
    if (i + 1 == nodes) return a->value;
  }
  if (nodes == 0) return a->value;
  KtLog(KtLogLevel::kWarning, "model: tree \"%s\": \"OpbbLighMapData\" ends before its %u nodes; taken as absent",
        item->GetName(), nodes);
  return nullptr;
}

void SetBits(uint32_t* flags, uint32_t bits, bool on) { *flags = on ? (*flags | bits) : (*flags & ~bits); }

}  // namespace

ModelSceneTree::ModelSceneTree() : Kt2ModelSceneTree(kUserDataSize) {}

ModelSceneTree::~ModelSceneTree() { _Clear(); }

ModelNodeRecord* ModelSceneTree::GetRecord(uint32_t index) const {
  const Kt2ModelSceneTreeNode* node = GetNode(index);
  return node != nullptr && node->user_data != nullptr ? reinterpret_cast<ModelNodeRecord*>(node->user_data) : nullptr;
}

void ModelSceneTree::_Clear() {
  vertex_animation_count_ = 0;
  for (uint32_t i = 0; i < GetNodeCount(); ++i) {
    if (ModelNodeRecord* r = GetRecord(i)) {
      delete[] r->extra;
      r->extra = nullptr;
      r->silhouette = nullptr;
    }
  }
  lod_[0] = 30.0f;
  lod_[1] = 60.0f;
  lod_[2] = 0.0f;
  lod_[3] = 100.0f;
  lod_read_ = 0;
  delete[] display_states_;
  delete[] edge_change_nodes_;
  display_states_ = nullptr;
  edge_change_nodes_ = nullptr;
  edge_change_count_ = 0;
  while (silhouettes_ != nullptr) {
    ModelSilhouetteNode* next = silhouettes_->next;
    delete silhouettes_;
    silhouettes_ = next;
  }
}

void ModelSceneTree::ResetNodeRecord(uint32_t index) {
  ModelNodeRecord* r = GetRecord(index);
  if (r == nullptr) return;
  delete[] r->extra;
  *r = ModelNodeRecord{};
  r->owner = this;
  for (float& c : r->colour_scale) c = 1.0f;
  r->alpha_reference = 127;
  r->edge_change_type = -1;
}

void ModelSceneTree::SetUp(const Kt2ResourceItem* resource, const Kt2ResourceItem* previous) {
  _Clear();
  Kt2ModelSceneTree::SetUp(resource, previous);
  const uint32_t n = GetNodeCount();
  if (resource == nullptr || n == 0) return;

  const NodeArray receiver(resource, "OpbbShadowReceiver", n), caster(resource, "OpbbShadowCaster", n),
      alpha(resource, "OpbbShadowReceiverAlphaTest", n), edge(resource, "Op2EdgeWriting", n),
      blend(resource, "OpbbBlendMode", n), no_depth(resource, "OpbbNotDrawDepth", n),
      edge_change(resource, "Op2EdgeChangeType", n), silhouette(resource, "SilhouetteParts", n),
      vertex_animation(resource, "VertexAnimationAction", n), screen(resource, "MultiScreenDisplay", n),
      bloom(resource, "Q7BloomNDR", n), concentration(resource, "Q7ConcentrationVisible", n),
      touch(resource, "Q7TouchFilterVisible", n), sea(resource, "Op2SeaReflection", n);
  const uint8_t* light_map = LightMapWords(resource, n);
  size_t light_map_at = 0;

  for (uint32_t i = 0; i < n; ++i) {
    Kt2ModelSceneTreeNode& node = *GetNode(i);
    ResetNodeRecord(i);
    ModelNodeRecord& r = *GetRecord(i);
    uint32_t& f = node.draw_flags;
    f |= kNodeDrawMask0 | kNodeDrawMask1;

    SetBits(&r.flags, ModelNodeRecord::kShadowReceiver, receiver.at(i, 0) != 0);
    r.shadow_caster = caster.at(i, 0);
    r.alpha_reference = uint8_t(alpha.at(i, 127) & 0xFF);
    r.edge_writing = edge.at(i, 0);

    r.light_map_slot = nullptr;
    if (light_map != nullptr) {
      const int32_t word = ReadLe<int32_t>(light_map + light_map_at);
      if (word != 0) r.flags |= ModelNodeRecord::kLightMapData;
      if (word != 0 || (r.flags & ModelNodeRecord::kLightMapData) != 0) {
        r.light_map_data = ReadLe<int32_t>(light_map + light_map_at + 4);
        light_map_at += 8;
      } else {
        r.light_map_data = 0;
        light_map_at += 4;
      }
    } else {
      r.flags &= ~ModelNodeRecord::kLightMapData;
      r.light_map_data = 0;
    }

    r.blend_mode = blend.at(i, 0);
    SetBits(&r.flags, ModelNodeRecord::kNoDepth, no_depth.at(i, 0) != 0);
    r.edge_change_type = edge_change.at(i, -1);
    if (r.edge_change_type != -1) ++edge_change_count_;

    if (!silhouette.present()) {
      f &= ~(kNodeSilhouette0 | kNodeSilhouette1);
    } else {
      const int32_t g = silhouette.at(i, 0);
      r.silhouette_group = g;
      SetBits(&f, kNodeSilhouette0 | kNodeSilhouette1, r.pass_only == 0 && g != 0);
      if (g >= 2) {
        ModelSilhouetteNode** at = &silhouettes_;
        while (*at != nullptr && (*at)->group != g) at = &(*at)->next;
        if (*at == nullptr) *at = new (std::nothrow) ModelSilhouetteNode{g, 0, nullptr, {}};
        if (*at != nullptr) ++(*at)->node_count;
        r.silhouette = *at;
      }
    }

    r.flags &= ~ModelNodeRecord::kVertexAnimation;
    if (vertex_animation.at(i, 0) != 0) {
      r.flags |= ModelNodeRecord::kVertexAnimation;
      ++vertex_animation_count_;
    }
    if (screen.present()) r.screen = uint8_t(screen.at(i, 0));
    r.bloom_ndr = bloom.at(i, 0);

    f |= kNodeConcentration;
    SetBits(&f, kNodeConcentrationMask, node.attachment_count == 0);
    if (concentration.at(i, 0) != 0 || caster.at(i, 0) == 2) {
      r.flags |= ModelNodeRecord::kConcentrationVisible;
      f &= ~kNodeConcentration;
    }
    f |= kNodeOffscreen | kNodeProjectionMap;
    if (touch.at(i, 0) != 0) {
      r.flags |= ModelNodeRecord::kTouchFilterVisible;
      f &= ~kNodeProjectionMap;
    } else if (caster.at(i, 0) == 2) {
      f &= ~kNodeProjectionMap;
    }

    if (sea.present()) {
      r.sea_reflection = sea.at(i, 0);
      if (r.sea_reflection == 1) {
        f |= kNodeAllNodes;
      } else if (r.sea_reflection == 2) {
        f = (f & ~(kNodeDrawMask0 | kNodeDrawMask1)) | kNodeAllNodes;
        r.pass_only = 1;
      } else {
        f &= ~kNodeAllNodes;
      }
    }
    // The caster and edge values: 0 off, 2 only in that pass, others on.
    const auto pass = [&](int32_t value, uint32_t bit) {
      if (value == 0) {
        f &= ~bit;
      } else if (value == 2) {
        f = (f & ~(kNodeDrawMask0 | kNodeDrawMask1)) | bit;
        r.pass_only = 1;
      } else {
        f |= bit;
      }
    };
    pass(r.shadow_caster, kNodeShadowDepth);
    pass(r.edge_writing, kNodeEdge);
  }

  if (edge_change_count_ != 0) {
    edge_change_nodes_ = new (std::nothrow) uint32_t[edge_change_count_];
    display_states_ = new (std::nothrow) DisplayState[edge_change_count_];
    if (edge_change_nodes_ == nullptr || display_states_ == nullptr) {
      KtLog(KtLogLevel::kError, "model: no memory for the edge-change nodes of tree \"%s\"", resource->GetName());
      delete[] edge_change_nodes_;
      delete[] display_states_;
      edge_change_nodes_ = nullptr;
      display_states_ = nullptr;
      edge_change_count_ = 0;
      return;
    }
    uint32_t k = 0;
    for (uint32_t i = 0; i < n; ++i) {
      if (!IsEdgeChangeNode(i)) continue;
      edge_change_nodes_[k] = i;
      display_states_[k] = {i, 0};
      ++k;
    }
  }
}

bool ModelSceneTree::IsEdgeChangeNode(uint32_t index) const {
  const ModelNodeRecord* r = GetRecord(index);
  return r != nullptr && r->edge_change_type != -1;
}

void ModelSceneTree::ApplyVisibilityMask(Kt2ModelSceneTreeNode& node, uint32_t mask) {
  node.draw_flags &= ~(kAlways | kNever);
  if ((node.state & mask) != 0) node.draw_flags |= kNever;
}

uint32_t ModelSceneTree::SaveDisplayStates() {
  for (uint32_t k = 0; k < edge_change_count_; ++k) {
    uint32_t& f = GetNode(display_states_[k].node)->draw_flags;
    display_states_[k].saved = (f & kAlways) != 0 ? 1 : (f & kNever) != 0 ? 2 : 0;
    f = (f & ~(kAlways | kNever)) | kAlways;
  }
  return edge_change_count_;
}

void ModelSceneTree::RestoreDisplayStates() {
  for (uint32_t k = 0; k < edge_change_count_; ++k) {
    uint32_t& f = GetNode(display_states_[k].node)->draw_flags;
    f &= ~(kAlways | kNever);
    if (display_states_[k].saved == 1) f |= kAlways;
    if (display_states_[k].saved == 2) f |= kNever;
  }
}

void ModelSceneTree::SetEdgeChangeMask(uint32_t mask) {
  edge_change_mask_ = mask;
  for (uint32_t k = 0; k < edge_change_count_; ++k) {
    Kt2ModelSceneTreeNode& node = *GetNode(edge_change_nodes_[k]);
    // The type taken modulo 32 as an unsigned bit number: a negative type
    // other than -1 names a bit too, never a negative shift.
    const uint32_t bit = 1u << (uint32_t(GetRecord(node.index)->edge_change_type) & 31u);
    SetBits(&node.draw_flags, Kt2ModelSceneTreeNode::kVisible, (mask & bit) == 0);
  }
}

void ModelSceneTree::SetEdgeChangeType(int32_t type, bool enable) {
  const uint32_t bit = 1u << (uint32_t(type) & 31u);
  SetEdgeChangeMask(enable ? edge_change_mask_ & ~bit : edge_change_mask_ | bit);
}

void ModelSceneTree::SetAllEdgeChangeTypes(bool enable) {
  SetEdgeChangeMask(enable ? edge_change_mask_ & ~0xFFu : edge_change_mask_ | 0xFFu);
}

void ModelSceneTree::SetScreenFilter(uint32_t screen) {
  for (uint32_t i = 0; i < GetNodeCount(); ++i) {
    Kt2ModelSceneTreeNode& node = *GetNode(i);
    const uint32_t own = GetRecord(i)->screen;
    SetBits(&node.state, kScreenFilterBit, screen != 0 && own != 0 && own != screen);
    ApplyVisibilityMask(node, kScreenBit | kScreenFilterBit);
  }
}

uint32_t ModelSceneTree::GetSilhouetteNodeCount() const {
  uint32_t count = 0;
  for (const ModelSilhouetteNode* s = silhouettes_; s != nullptr; s = s->next) ++count;
  return count;
}

void ModelTextureInfo::SetUp(const Kt2ResourceItem* resource, const Kt2ResourceItem* previous) {
  Kt2ModelTextureInfo::SetUp(resource, previous);
  uv_offset_present_ = resource != nullptr && resource->FindAttribute("OpUVOffset") != nullptr ? 1 : 0;
}

ModelSilhouetteNode* ModelSceneTree::FindSilhouetteNode(int32_t group) const {
  for (ModelSilhouetteNode* s = silhouettes_; s != nullptr; s = s->next) {
    if (s->group == group) return s;
  }
  return nullptr;
}

bool ModelSceneTree::SetSilhouetteMode(int32_t group, int32_t k, int32_t mode) {
  ModelSilhouetteNode* silhouette = FindSilhouetteNode(group);
  if (silhouette == nullptr || k < 0 || k > 1) return false;
  silhouette->entries[k].mode = mode;
  const uint32_t drawn = k == 0 ? kNodeDrawMask0 : kNodeDrawMask1;
  const uint32_t shown = k == 0 ? kNodeSilhouette0 : kNodeSilhouette1;
  for (uint32_t i = 0; i < GetNodeCount(); ++i) {
    const ModelNodeRecord* r = GetRecord(i);
    // A node drawn in one pass only keeps its bits: the mode is only stored.
    if (r == nullptr || r->silhouette != silhouette || r->pass_only != 0) continue;
    uint32_t& f = GetNode(i)->draw_flags;
    f = mode == 0 ? (f | drawn) & ~shown : (f | shown) & ~drawn;
  }
  return true;
}

}  // namespace Op
