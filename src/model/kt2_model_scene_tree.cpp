// Set-up, attachment, finishing and world matrices of the scene trees; the
// cull and draw walks are in kt2_model_scene_tree_draw.cpp.
#include "model/kt2_model_scene_tree.h"

#include <cfloat>
#include <cstring>
#include <new>

#include "collision/tests/shape_records.h"
#include "kernel/log.h"
#include "kernel/matrix_functions.h"
#include "kernel/string_hash.h"
#include "model/kt2_model.h"
#include "model/kt2_model_items.h"
#include "model/kt2_model_mesh.h"
#include "model/kt2_model_scene.h"
#include "model/kt2_model_scene_tree_jobs.h"
#include "resource/model_data.h"

namespace {

// Marks the nodes a world-matrix update rebuilt, until it closes them.
constexpr uint32_t kVisitedMark = 0x1;

KtMatrix g_identity_world = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

const KtMatrix kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

void ResetBox(Kt2ModelSceneTreeNode& node) {
  node.box_minimum = KtVector{FLT_MAX, FLT_MAX, FLT_MAX, 1.0f};
  node.box_maximum = KtVector{-FLT_MAX, -FLT_MAX, -FLT_MAX, 1.0f};
}

void GrowBox(Kt2ModelSceneTreeNode& node, const KtVector& lo, const KtVector& hi) {
  if (lo.x < node.box_minimum.x) node.box_minimum.x = lo.x;
  if (lo.y < node.box_minimum.y) node.box_minimum.y = lo.y;
  if (lo.z < node.box_minimum.z) node.box_minimum.z = lo.z;
  if (hi.x > node.box_maximum.x) node.box_maximum.x = hi.x;
  if (hi.y > node.box_maximum.y) node.box_maximum.y = hi.y;
  if (hi.z > node.box_maximum.z) node.box_maximum.z = hi.z;
}

const Kt2ModelSceneTreeData* TreeData(const Kt2ResourceItem* resource) {
  return resource != nullptr && resource->GetTypeId() == kKt2TypeSceneTree
             ? static_cast<const Kt2ModelSceneTreeData*>(resource)
             : nullptr;
}

}  // namespace

void Kt2ModelSceneTreeNode::MarkChanged() {
  for (Kt2ModelSceneTreeNode* node = this; node != nullptr; node = node->parent) {
    if (node != this && (node->state & kDescendantChanged) != 0) break;
    node->state |= kDescendantChanged;
  }
}

Kt2ModelSceneTree::Kt2ModelSceneTree(uint32_t user_data_size) : user_data_size_(user_data_size) {
  cull_jobs_ = new (std::nothrow) CullJob[kMaxCullViews];
}

Kt2ModelSceneTree::~Kt2ModelSceneTree() {
  WaitJobs();
  _Free();
  delete[] attach_name_;
  delete[] cull_jobs_;
}

int32_t Kt2ModelSceneTree::_Step(uint32_t i) const {
  return nodes_[i].source != nullptr ? nodes_[i].source->depth_step : 0;
}

uint32_t Kt2ModelSceneTree::_SubtreeEnd(uint32_t index) const {
  // Skip links point into this tree's own array: the index is the distance,
  // with no read of the skipped-to node (a cache miss a subtree away, which
  // the draw walks paid at every culled subtree).
  const Kt2ModelSceneTreeNode* skip = nodes_[index].skip;
  return skip != nullptr ? static_cast<uint32_t>(skip - nodes_) : node_count_;
}

void Kt2ModelSceneTree::_Free() {
  delete[] nodes_;
  delete[] attachments_;
  delete[] matrices_;
  delete[] user_data_;
  delete[] done_bits_;
  delete[] culled_bits_;
  delete names_;
  nodes_ = nullptr;
  attachments_ = nullptr;
  matrices_ = nullptr;
  user_data_ = nullptr;
  done_bits_ = nullptr;
  culled_bits_ = nullptr;
  names_ = nullptr;
  node_count_ = attachment_count_ = skinned_mesh_count_ = row_bytes_ = 0;
}

void Kt2ModelSceneTree::SetUp(const Kt2ResourceItem* resource, const Kt2ResourceItem* previous) {
  // Draw and cull jobs read the nodes this frees.
  WaitJobs();
  _Free();
  Kt2Model* model = GetModel();
  if (const Kt2ModelSceneTreeData* old = TreeData(previous); old != nullptr && model != nullptr) {
    for (uint32_t i = 0; i < old->GetLinkTotal(); ++i) {
      const SceneTreeLink& link = old->GetLinks()[i];
      if (link.kind == SceneTreeLink::kMesh) {
        if (Kt2ModelMesh* mesh = model->FindMesh(KtStringHash(link.target))) mesh->SetNode(nullptr);
      } else if (link.kind == SceneTreeLink::kCollisionMesh) {
        if (auto* mesh = model->FindCollisionMesh(KtStringHash(link.target))) mesh->SetNodeReference(nullptr);
      }
    }
  }
  const Kt2ModelSceneTreeData* data = TreeData(resource);
  if (data == nullptr || data->GetNodeCount() == 0) return;
  const uint32_t n = data->GetNodeCount();
  const uint32_t m = data->GetLinkTotal();
  const uint32_t row_bytes = (n + 7) / 8;
  nodes_ = new (std::nothrow) Kt2ModelSceneTreeNode[n]();
  attachments_ = m != 0 ? new (std::nothrow) Kt2ModelSceneTreeAttachment[m]() : nullptr;
  matrices_ = new (std::nothrow) KtMatrix[size_t(n) * 2];
  user_data_ = user_data_size_ != 0 ? new (std::nothrow) uint8_t[size_t(n) * user_data_size_]() : nullptr;
  done_bits_ = new (std::nothrow) std::atomic<uint8_t>[size_t(row_bytes) * kMaxCullViews];
  culled_bits_ = new (std::nothrow) std::atomic<uint8_t>[size_t(row_bytes) * kMaxCullViews];
  names_ = new (std::nothrow) Kt2ModelNameMap<Kt2ModelSceneTreeNode*>(n);
  Kt2ModelSceneTreeNode** stack = new (std::nothrow) Kt2ModelSceneTreeNode*[size_t(n) + 1]();
  if (nodes_ == nullptr || (m != 0 && attachments_ == nullptr) || matrices_ == nullptr ||
      (user_data_size_ != 0 && user_data_ == nullptr) || done_bits_ == nullptr || culled_bits_ == nullptr ||
      names_ == nullptr || names_->GetCapacity() != n || stack == nullptr) {
    KtLog(KtLogLevel::kError, "model: no memory for scene tree \"%s\" (%u nodes)", resource->GetName(), n);
    delete[] stack;
    _Free();
    return;
  }
  node_count_ = n;
  attachment_count_ = m;
  row_bytes_ = row_bytes;
  for (uint32_t i = 0; i < row_bytes * kMaxCullViews; ++i) {
    done_bits_[i].store(0xFF, std::memory_order_relaxed);
    culled_bits_[i].store(0, std::memory_order_relaxed);
  }
  // No cull yet: every node counts as marked and shown.
  for (uint32_t r = 0; r < kMaxCullViews; ++r) {
    row_posted_[r].store(0, std::memory_order_relaxed);
    row_warned_[r].store(0, std::memory_order_relaxed);
    row_claimed_[r].store(0, std::memory_order_relaxed);
    row_finished_[r].store(1, std::memory_order_release);
    row_marked_[r].store(1, std::memory_order_relaxed);  // every done bit set: the first clear clears them
  }

  uint32_t next_attachment = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const SceneTreeNode* source = data->GetNode(i);
    Kt2ModelSceneTreeNode& node = nodes_[i];
    // The reader checked that depths start at 0 and never jump a level, so
    // the stack entry above the parent's always exists.
    const uint32_t d = source->depth;
    node.index = i;
    node.depth = d;
    node.source = source;
    if (d > 0) {
      node.parent = stack[d - 1];
      if (node.parent != nullptr && node.parent->first_child == nullptr) node.parent->first_child = &node;
    }
    if (stack[d] != nullptr) stack[d]->next_sibling = &node;
    stack[d] = &node;
    stack[d + 1] = nullptr;
    node.state = Kt2ModelSceneTreeNode::kLocalChanged;
    node.draw_flags = 1;
    if (source->flags & SceneTreeNode::kFlagVisible) {
      node.draw_flags |= Kt2ModelSceneTreeNode::kDefaultVisible | Kt2ModelSceneTreeNode::kVisible;
    }
    // Block matrices are unaligned inside the data: every node keeps an aligned copy.
    node.local = &matrices_[size_t(i) * 2];
    std::memcpy(node.local, source->matrix, sizeof(KtMatrix));
    if ((source->flags & SceneTreeNode::kFlagStaticLocal) == 0) {
      node.state |= Kt2ModelSceneTreeNode::kOwnsLocal | Kt2ModelSceneTreeNode::kLocalChanged;
      node.MarkChanged();
    }
    const uint8_t shared = SceneTreeNode::kFlagStaticLocal | SceneTreeNode::kFlagSharedWorld;
    if ((source->flags & shared) == shared) {
      node.world = node.parent != nullptr ? node.parent->world : &g_identity_world;
    } else {
      node.state |= Kt2ModelSceneTreeNode::kOwnsWorld;
      node.world = &matrices_[size_t(i) * 2 + 1];
      *node.world = kIdentity;
    }
    ResetBox(node);
    names_->Insert(source->name_hash, &node, true);
    node.attachments = attachments_ != nullptr ? attachments_ + next_attachment : nullptr;
    node.attachment_count = source->link_count;
    for (uint32_t k = 0; k < source->link_count; ++k) {
      const SceneTreeLink& link = source->links[k];
      Kt2ModelSceneTreeAttachment& attachment = attachments_[next_attachment++];
      attachment.kind = uint32_t(link.kind);
      if (model == nullptr) continue;
      const uint32_t hash = KtStringHash(link.target);
      if (link.kind == SceneTreeLink::kMesh) {
        Kt2ModelMesh* mesh = model->FindOrCreateMesh(link.target, hash);
        if (mesh != nullptr) mesh->SetNode(&node);
        attachment.item = mesh;
      } else if (link.kind == SceneTreeLink::kCollisionMesh) {
        Kt2ModelCollisionMesh* mesh = model->FindOrCreateCollisionMesh(link.target, hash);
        if (mesh != nullptr) mesh->SetNodeReference(&node);
        attachment.item = mesh;
      } else if (link.kind == SceneTreeLink::kLight) {
        attachment.item = model->FindOrCreateLight(link.target, hash);
      }
      // An item the factory could not make leaves the attachment empty.
      if (attachment.item == nullptr) attachment.kind = Kt2ModelSceneTreeAttachment::kNone;
    }
    node.user_data = user_data_ != nullptr ? user_data_ + size_t(i) * user_data_size_ : nullptr;
  }

  // Skip links: a node's skip is the first later node no deeper than itself.
  uint32_t open = 0;
  for (uint32_t i = 0; i < n; ++i) {
    while (open > 0 && stack[open - 1]->depth >= nodes_[i].depth) stack[--open]->skip = &nodes_[i];
    stack[open++] = &nodes_[i];
  }
  delete[] stack;

  // Attachment kinds of each node and all its descendants (children follow their parent).
  for (uint32_t i = n; i-- > 0;) {
    Kt2ModelSceneTreeNode& node = nodes_[i];
    for (uint32_t k = 0; k < node.attachment_count; ++k) {
      const uint32_t kind = node.attachments[k].kind;
      if (kind == Kt2ModelSceneTreeAttachment::kMesh) node.kinds |= Kt2ModelSceneTreeNode::kKindMesh;
      if (kind == Kt2ModelSceneTreeAttachment::kCollisionMesh) node.kinds |= Kt2ModelSceneTreeNode::kKindCollisionMesh;
      if (kind == Kt2ModelSceneTreeAttachment::kLight) node.kinds |= Kt2ModelSceneTreeNode::kKindLight;
    }
    if (node.parent != nullptr) node.parent->kinds |= node.kinds;
  }
}

void Kt2ModelSceneTree::Finish() {
  skinned_mesh_count_ = 0;
  if (node_count_ == 0) return;
  const uint32_t end = _SubtreeEnd(0);
  for (uint32_t i = end; i-- > 0;) {
    Kt2ModelSceneTreeNode& node = nodes_[i];
    for (uint32_t k = 0; k < node.attachment_count; ++k) {
      const Kt2ModelSceneTreeAttachment& attachment = node.attachments[k];
      if (attachment.kind == Kt2ModelSceneTreeAttachment::kMesh) {
        const auto* mesh = static_cast<const Kt2ModelMesh*>(attachment.item);
        if (mesh->IsSkinned()) ++skinned_mesh_count_;
        // A mesh whose group was refused answers to no mask bit.
        if (mesh->GetGroup() >= 0) node.mask_bits |= 1u << (uint32_t(mesh->GetGroup()) & 31);
      } else if (attachment.kind != Kt2ModelSceneTreeAttachment::kNone) {
        node.mask_bits = 0xFFFFFFFFu;
      }
    }
    if (node.parent != nullptr) node.parent->mask_bits |= node.mask_bits;
  }
}

Kt2ModelSceneTreeNode* Kt2ModelSceneTree::FindNode(uint32_t name_hash) const {
  Kt2ModelSceneTreeNode* node = nullptr;
  return names_ != nullptr && names_->Find(name_hash, &node) ? node : nullptr;
}

Kt2ModelSceneTreeNode* Kt2ModelSceneTree::FindNode(const char* name) const { return FindNode(KtStringHash(name)); }

Kt2ModelSceneTreeNode* Kt2ModelSceneTree::SetAttachName(const char* name) {
  delete[] attach_name_;
  attach_name_ = nullptr;
  attach_node_ = nullptr;
  if (name == nullptr || name[0] == '\0' || GetModel() == nullptr) return nullptr;
  const char* bar = std::strchr(name + 1, '|');
  const size_t length = std::strlen(name);
  const size_t prefix = bar != nullptr ? size_t(bar - name) : length;
  if (prefix > kMaxAttachPrefix) {
    KtLog(KtLogLevel::kWarning, "model: attach name refused: its tree name is %zu bytes (at most %u)", prefix,
          kMaxAttachPrefix);
    return nullptr;
  }
  Kt2ModelSceneTree* tree = GetModel()->FindSceneTree(KtStringHash(name, prefix, 1, 137));
  if (tree == nullptr || tree == this) return nullptr;
  for (uint32_t i = 0; i < tree->node_count_; ++i) {
    const char* node_name = tree->nodes_[i].source->name;
    if (node_name == nullptr || std::strcmp(node_name, name) != 0) continue;
    attach_name_ = new (std::nothrow) char[length + 1];
    if (attach_name_ != nullptr) std::memcpy(attach_name_, name, length + 1);
    attach_node_ = &tree->nodes_[i];
    return attach_node_;
  }
  return nullptr;
}

void Kt2ModelSceneTree::ResolveAttach() {
  if (attach_name_ == nullptr) {
    attach_node_ = nullptr;
    return;
  }
  char* kept = attach_name_;
  attach_name_ = nullptr;  // SetAttachName frees the old name; keep ours until it has copied it
  SetAttachName(kept);
  delete[] kept;
}

void Kt2ModelSceneTree::SetRootLocalMatrix(const KtMatrix& matrix) {
  if (node_count_ == 0 || (nodes_[0].state & Kt2ModelSceneTreeNode::kOwnsLocal) == 0) return;
  *nodes_[0].local = matrix;
  nodes_[0].state |= Kt2ModelSceneTreeNode::kLocalChanged | Kt2ModelSceneTreeNode::kDescendantChanged;
}

void Kt2ModelSceneTree::MarkRootChanged() {
  if (node_count_ != 0) nodes_[0].state |= Kt2ModelSceneTreeNode::kLocalChanged;
}

void Kt2ModelSceneTree::UpdateWorldMatrices(const KtMatrix& parent) {
  if (node_count_ == 0) return;
  using Node = Kt2ModelSceneTreeNode;
  // Only the first root's subtree is reachable.
  const uint32_t end = _SubtreeEnd(0);
  uint32_t changed_end = 0;
  // Visited nodes had their box rebuilt; a skipped subtree keeps its boxes.
  uint32_t i = 0;
  while (i < end) {
    Node& node = nodes_[i];
    if (i < changed_end || (node.state & Node::kLocalChanged) != 0) {
      if (i >= changed_end) changed_end = _SubtreeEnd(i);
      ResetBox(node);
      const KtMatrix& parent_world = node.parent != nullptr ? *node.parent->world : parent;
      if (node.state & Node::kOwnsWorld) MatrixMultiply(node.world, node.local, &parent_world);
      if (std::memcmp(node.local, &kIdentity, sizeof(KtMatrix)) == 0) {
        node.state |= Node::kIdentityLocal;
      } else {
        node.state &= ~uint32_t(Node::kIdentityLocal);
      }
      for (uint32_t k = 0; k < node.attachment_count; ++k) {
        const Kt2ModelSceneTreeAttachment& attachment = node.attachments[k];
        if (attachment.kind == Kt2ModelSceneTreeAttachment::kMesh) {
          auto* mesh = static_cast<Kt2ModelMesh*>(attachment.item);
          mesh->TakeWorldMatrix(*node.world);
          KtObb box;
          if (mesh->GetWorldBox(&box)) {
            KtAabb bounds;
            ComputeObbAabb(&bounds, box);
            GrowBox(node, bounds.minimum, bounds.maximum);
          }
        } else if (attachment.kind != Kt2ModelSceneTreeAttachment::kNone) {
          const KtVector at{node.world->m[3][0], node.world->m[3][1], node.world->m[3][2], 1.0f};
          GrowBox(node, at, at);
        }
      }
      node.state &= ~uint32_t(Node::kLocalChanged | Node::kDescendantChanged);
      node.state |= Node::kSharedMatrices | kVisitedMark;
      ++i;
    } else if (node.state & Node::kDescendantChanged) {
      ResetBox(node);
      node.state &= ~uint32_t(Node::kDescendantChanged);
      node.state |= Node::kSharedMatrices | kVisitedMark;
      ++i;
    } else {
      i = _SubtreeEnd(i);
    }
  }
  // Close the visited nodes, children before parents: each child's box grows
  // its parent's; a parent shares its draw matrices only while every node
  // below has an identity local matrix.
  const uint32_t shared = Node::kIdentityLocal | Node::kSharedMatrices;
  for (uint32_t j = end; j-- > 0;) {
    Node& node = nodes_[j];
    Node* up = node.parent;
    if (up != nullptr && (up->state & kVisitedMark) != 0) {
      GrowBox(*up, node.box_minimum, node.box_maximum);
      if ((node.state & shared) != shared) up->state &= ~uint32_t(Node::kSharedMatrices);
    }
    if ((node.state & kVisitedMark) != 0 && node.first_child == nullptr) {
      node.state &= ~uint32_t(Node::kSharedMatrices);
    }
  }
  for (uint32_t j = 0; j < end; ++j) nodes_[j].state &= ~kVisitedMark;
}
