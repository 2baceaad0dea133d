#include "model_components/light_manager.h"

#include <vector>

#include "model_components/light_manager_list.h"

namespace Op {
namespace Light {

namespace {

int32_t GroupIndex(int32_t kind) {
  switch (kind) {
    case kLightAmbient:
      return 0;
    case kLightDirectional:
      return 1;
    case kLightPoint:
      return 2;
    default:
      return -1;
  }
}

KtVector Scaled(const KtVector& color, float intensity) {
  const float s = intensity * color.w;
  return KtVector{color.x * s, color.y * s, color.z * s, 1.0f};
}

float DistanceSquared(const KtVector& a, const KtVector& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

// Colour and intensity of a light kind that has them.
bool ColorOf(const Node& node, KtVector* color, float* intensity) {
  const Kt2Light* light = node.GetLight();
  if (light == nullptr) return false;
  switch (node.GetKind()) {
    case kLightAmbient: {
      const auto* l = static_cast<const Kt2LightAmbient*>(light);
      *color = l->GetColor();
      *intensity = l->GetIntensity();
      return true;
    }
    case kLightDirectional: {
      const auto* l = static_cast<const Kt2LightDirectional*>(light);
      *color = l->GetColor();
      *intensity = l->GetIntensity();
      return true;
    }
    case kLightPoint: {
      const auto* l = static_cast<const Kt2LightPoint*>(light);
      *color = l->GetColor();
      *intensity = l->GetIntensity();
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

Manager::Manager(KtTask* parent) : KtTask(parent, "") {
  for (KtTask*& group : groups_) group = new KtTask(this, "");
}

Manager::~Manager() {
  if (ManagerListExists()) RemoveManager(this);
}

KtTask* Manager::GetGroup(int32_t kind) const {
  const int32_t index = GroupIndex(kind);
  return index >= 0 ? groups_[index] : nullptr;
}

int32_t Manager::_Add(Node* node, int32_t group_key) {
  node->SetGroupKey(group_key);
  if (node->GetKind() == kLightPoint) {
    std::lock_guard<std::mutex> lock(query_lock_);
    point_nodes_[node->GetId()] = node;
  }
  if (tree_ != nullptr && node->GetKind() == kLightPoint) {
    node->SetTreeBounds(tree_min_, tree_max_);
    node->UpdateBounds();
    node->SetFlag(kNodeMoved, false);
    _FileInTree(node);
  }
  return node->GetId();
}

int32_t Manager::AddLight(Kt2Light* light, int32_t kind, uint32_t flags, int32_t group_key) {
  // Cylinder and spot lights have no group to live in: refused, not lost.
  if (light == nullptr || GetGroup(kind) == nullptr) return 0;
  // The node reads the light as the class of `kind`: a light of another
  // class would be read as something it is not.
  static constexpr int32_t kEngineKind[5] = {kKt2LightAmbient, kKt2LightCylinder, kKt2LightDirectional,
                                             kKt2LightPoint, kKt2LightSpot};
  if (light->GetKind() != kEngineKind[kind]) return 0;
  return _Add(new Node(GetGroup(kind), &next_id_, flags, light, kind), group_key);
}

int32_t Manager::AddRecord(const LightRecord* record, uint32_t flags, Kt2LightResource* resource, int32_t group_key) {
  if (record == nullptr || GetGroup(record->kind) == nullptr) return 0;
  return _Add(new Node(GetGroup(record->kind), &next_id_, flags, record, resource), group_key);
}

int32_t Manager::AddRecordCopy(const LightRecord* record, uint32_t flags, Kt2LightResource* resource,
                               int32_t group_key) {
  if (record == nullptr || GetGroup(record->kind) == nullptr) return 0;
  return _Add(new Node(GetGroup(record->kind), &next_id_, flags, *record, resource), group_key);
}

void Manager::_FileInTree(Node* node) {
  // The grid cell the sphere was filed at: where a move or a removal starts.
  const bool filed = tree_->AddSphere(node->GetSphere(), uint64_t(uint32_t(node->GetId()))) != 0;
  node->SetTreeCell(filed ? tree_->FindCellForSphere(node->GetSphere()) : nullptr);
}

void Manager::_LeaveTree(Node* node) {
  if (node->GetTreeCell() == nullptr) return;
  std::lock_guard<std::mutex> lock(query_lock_);
  tree_->Remove(node->GetTreeCell(), node->GetSphere());
  node->SetTreeCell(nullptr);
}

void Manager::RemoveNode(Node* node) {
  if (node == nullptr) return;
  _LeaveTree(node);
  if (node->GetKind() == kLightPoint) {
    std::lock_guard<std::mutex> lock(query_lock_);
    auto found = point_nodes_.find(node->GetId());
    if (found != point_nodes_.end() && found->second == node) point_nodes_.erase(found);
  }
  node->Kill();
}

void Manager::SetBounds(const KtVector& minimum, const KtVector& maximum, int32_t nx, int32_t ny, int32_t nz) {
  std::lock_guard<std::mutex> lock(query_lock_);
  if (tree_ == nullptr) tree_ = std::make_unique<KtCollisionTree>();
  tree_min_ = minimum;
  tree_max_ = maximum;
  const KtAabb bounds{minimum, maximum};
  tree_->Init(&bounds, nx < 1 ? 1 : nx, ny < 1 ? 1 : ny, nz < 1 ? 1 : nz, kTreePoolCells, nullptr);
  // The old cells are gone: every live point node is filed again rather than
  // left pointing into freed memory.
  ForEachLiveNode(groups_[2], [&](Node* node) {
    node->SetTreeBounds(minimum, maximum);
    node->UpdateBounds();
    node->SetFlag(kNodeMoved, false);
    _FileInTree(node);
  });
}

void Manager::PrePhase2() {
  if (tree_ == nullptr) return;
  ForEachLiveNode(groups_[2], [&](Node* node) { node->SetTreeBounds(tree_min_, tree_max_); });
}

void Manager::PostPhase2() {
  int32_t any = 0;
  {
    std::lock_guard<std::mutex> lock(query_lock_);
    ForEachLiveNode(groups_[2], [&](Node* node) {
      if (tree_ != nullptr && node->HasFlag(kNodeMoved) && node->GetTreeCell() != nullptr) {
        KtCollisionTreeNode* now = tree_->FindCellForSphere(node->GetSphere());
        if (now == node->GetTreeCell()) {
          // Moved within its cell: the tree changes nothing, the holder's
          // bounds are refitted.
          if (KtCollisionTreeNode* holder = tree_->FindEntryCell(now, node->GetSphere())) holder->MarkDirty();
        } else if (tree_->MoveSphere(node->GetSphere(), node->GetTreeCell(), nullptr)) {
          node->SetTreeCell(now);
        }
      }
      node->SetFlag(kNodeMoved, false);
      if (node->IsLightEnabled() != 0) any = 1;
    });
  }
  has_point_lights_ = tree_ != nullptr ? any : 0;
}

int32_t Manager::AddRecords(const LightArrayBlock* block) {
  if (block == nullptr || block->records == nullptr) return 0;
  int32_t all = 1;
  for (uint32_t i = 0; i < block->count; ++i) {
    if (AddRecord(&block->records[i], 0, nullptr, -1) == 0) all = 0;
  }
  return all;
}

int32_t Manager::ReplaceRecords(const LightArrayBlock* block) {
  if (block == nullptr || block->records == nullptr) return 0;
  for (KtTask* group : groups_) {
    ForEachLiveNode(group, [&](Node* node) {
      if (!node->HasFlag(kNodePersistent)) RemoveNode(node);
    });
  }
  return AddRecords(block);
}

void Manager::Clear(int32_t all) {
  for (KtTask* group : groups_) {
    ForEachLiveNode(group, [&](Node* node) {
      if (all != 0 || !node->HasFlag(kNodePersistent)) RemoveNode(node);
    });
  }
  if (all != 0) next_id_ = 1;
}

Node* Manager::FindNodeById(int32_t id) const {
  if (id == 0) return nullptr;
  Node* found = nullptr;
  for (KtTask* group : groups_) {
    ForEachLiveNode(group, [&](Node* node) {
      if (found == nullptr && node->GetId() == id) found = node;
    });
  }
  return found;
}

Kt2Light* Manager::FindLightById(int32_t id) const {
  Node* node = FindNodeById(id);
  return node != nullptr ? node->GetLight() : nullptr;
}

Node* Manager::FindNode(int32_t kind, int32_t n) const {
  Node* found = nullptr;
  ForEachLiveNode(GetGroup(kind), [&](Node* node) {
    if (found == nullptr && node->IsLightEnabled() != 0 && n-- == 0) found = node;
  });
  return found;
}

Kt2Light* Manager::FindLight(int32_t kind, int32_t n) const {
  Node* node = FindNode(kind, n);
  return node != nullptr ? node->GetLight() : nullptr;
}

int32_t Manager::CountLights(int32_t kind) const {
  int32_t count = 0;
  ForEachLiveNode(GetGroup(kind), [&](Node* node) { count += node->IsLightEnabled() != 0 ? 1 : 0; });
  return count;
}

int32_t Manager::CountNodes() const {
  int32_t count = 0;
  for (KtTask* group : groups_) ForEachLiveNode(group, [&](Node*) { ++count; });
  return count;
}

int32_t Manager::RemoveById(int32_t id) {
  Node* node = FindNodeById(id);
  if (node == nullptr) return 0;
  RemoveNode(node);
  return 1;
}

void Manager::SetAllEnabled(int32_t value) {
  for (KtTask* group : groups_) {
    ForEachLiveNode(group, [&](Node* node) {
      if (node->GetLight() != nullptr) node->GetLight()->SetEnable(value);
    });
  }
}

void Manager::SetEnabledById(int32_t id, int32_t value, int32_t invert) {
  if (invert == 0) {
    Node* node = FindNodeById(id);
    if (node != nullptr && node->GetLight() != nullptr) node->GetLight()->SetEnable(value);
    return;
  }
  for (KtTask* group : groups_) {
    ForEachLiveNode(group, [&](Node* node) {
      if (node->GetId() != id && node->GetLight() != nullptr) node->GetLight()->SetEnable(value);
    });
  }
}

int32_t Manager::AddLightUnlessPresent(Kt2Light* light, int32_t kind, uint32_t flags, int32_t group_key) {
  if (light == nullptr || ContainsLight(light) != 0) return 0;
  return AddLight(light, kind, flags, group_key);
}

Node* Manager::FindInGroup(int32_t kind, int32_t group_key, int32_t n) const {
  Node* found = nullptr;
  ForEachLiveNode(GetGroup(kind), [&](Node* node) {
    if (found == nullptr && node->IsLightEnabled() != 0 && node->GetGroupKey() == group_key && n-- == 0) found = node;
  });
  return found;
}

Node* Manager::FindNodeAt(int32_t n) const {
  return _First([&](Node*) { return n-- == 0; });
}

Node* Manager::FindNodeByRecord(const LightRecord* record) const {
  if (record == nullptr) return nullptr;
  return _First([&](Node* node) { return node->GetRecord() == record; });
}

Kt2Light* Manager::FindByRecord(const LightRecord* record) const {
  if (record == nullptr) return nullptr;
  Node* found = nullptr;
  ForEachLiveNode(GetGroup(record->kind), [&](Node* node) {
    if (found == nullptr && node->GetRecord() == record) found = node;
  });
  return found != nullptr ? found->GetLight() : nullptr;
}

int32_t Manager::GetIdOfRecord(const LightRecord* record) const {
  if (record == nullptr) return 0;
  Node* found = nullptr;
  ForEachLiveNode(GetGroup(record->kind), [&](Node* node) {
    if (found == nullptr && node->GetRecord() == record) found = node;
  });
  return found != nullptr ? found->GetId() : 0;
}

Kt2Light* Manager::GetLightAt(int32_t kind, int32_t n) const {
  Node* found = nullptr;
  ForEachLiveNode(GetGroup(kind), [&](Node* node) {
    if (found == nullptr && n-- == 0) found = node;
  });
  return found != nullptr ? found->GetLight() : nullptr;
}

int32_t Manager::ContainsLight(const Kt2Light* light) const {
  if (light == nullptr) return 0;
  return _First([&](Node* node) { return node->GetLight() == light; }) != nullptr ? 1 : 0;
}

int32_t Manager::RemoveByLight(const Kt2Light* light) {
  if (light == nullptr) return 0;
  Node* node = _First([&](Node* n) { return n->GetLight() == light; });
  if (node == nullptr) return 0;
  RemoveNode(node);
  return 1;
}

int32_t Manager::RemoveByRecord(const LightRecord* record) {
  if (record == nullptr) return 0;
  int32_t any = 0;
  for (KtTask* group : groups_) {
    ForEachLiveNode(group, [&](Node* node) {
      if (node->GetRecord() != record) return;
      RemoveNode(node);
      any = 1;
    });
  }
  return any;
}

void Manager::SetTransformById(int32_t id, const KtMatrix& m) {
  Node* node = FindNodeById(id);
  if (node != nullptr) node->SetTransform(m);
}

bool Manager::GetTransformById(int32_t id, KtMatrix* out) const {
  Node* node = FindNodeById(id);
  if (node == nullptr) return false;
  *out = node->GetTransform();
  return true;
}

void Manager::SetOffsetById(int32_t id, const KtVector& offset) {
  Node* node = FindNodeById(id);
  if (node != nullptr) node->SetPositionOffset(offset);
}

bool Manager::GetOffsetById(int32_t id, KtVector* out) const {
  Node* node = FindNodeById(id);
  if (node == nullptr) return false;
  *out = node->GetPositionOffset();
  return true;
}

void Manager::SetEnabledByLight(const Kt2Light* light, int32_t value, int32_t invert) {
  if (light == nullptr) return;
  Node* node = _First([&](Node* n) { return (n->GetLight() == light) == (invert == 0) && n->GetLight() != nullptr; });
  if (node != nullptr) node->GetLight()->SetEnable(value);
}

void Manager::SetEnabledByRecord(const LightRecord* record, int32_t value, int32_t invert) {
  if (record == nullptr) return;
  ForEachLiveNode(GetGroup(record->kind), [&](Node* node) {
    if ((node->GetRecord() == record) == (invert == 0) && node->GetLight() != nullptr)
      node->GetLight()->SetEnable(value);
  });
}

void Manager::SetActive(int32_t value) {
  for (KtTask* group : groups_) ForEachLiveNode(group, [&](Node* node) { node->SetFlag(kNodeActive, value != 0); });
}

void Manager::RemoveRecords(const LightArrayBlock* block) {
  if (block == nullptr || block->records == nullptr) return;
  for (uint32_t i = 0; i < block->count; ++i) RemoveByRecord(&block->records[i]);
}

int32_t Manager::ContainsRecords(const LightArrayBlock* block) const {
  if (block == nullptr || block->records == nullptr) return 0;
  for (uint32_t i = 0; i < block->count; ++i) {
    if (FindByRecord(&block->records[i]) != nullptr) return 1;
  }
  return 0;
}

void Manager::ApplyLights(int32_t group_key, LightConstants* constants) const {
  *constants = LightConstants{};
  bool ambient = false;
  ForEachLiveNode(groups_[0], [&](Node* node) {
    KtVector color;
    float intensity;
    if (ambient || node->IsLightEnabled() == 0 || node->GetKind() != kLightAmbient || node->GetGroupKey() != group_key)
      return;
    if (!ColorOf(*node, &color, &intensity)) return;
    constants->ambient = Scaled(color, intensity);
    ambient = true;
  });
  int32_t slot = 0;
  ForEachLiveNode(groups_[1], [&](Node* node) {
    KtVector color;
    float intensity;
    if (slot >= 2 || node->IsLightEnabled() == 0 || node->GetKind() != kLightDirectional ||
        node->GetGroupKey() != group_key || !ColorOf(*node, &color, &intensity))
      return;
    constants->directional[slot] = DirectionalConstants{Scaled(color, intensity), node->GetViewDirection(), intensity};
    ++slot;
  });
}

void Manager::QueryPointLights(const KtVector& minimum, const KtVector& maximum, PointLightList* list) {
  Node* dropped;
  while (list->GetLast(&dropped)) list->RemoveValue(dropped);
  if (has_point_lights_ == 0 || tree_ == nullptr) return;
  std::lock_guard<std::mutex> lock(query_lock_);
  const KtVector centre{(minimum.x + maximum.x) * 0.5f, (minimum.y + maximum.y) * 0.5f, (minimum.z + maximum.z) * 0.5f,
                        1.0f};

  struct Visitor : KtTreeQueryCallback {
    const Manager* manager;
    PointLightList* list;
    KtVector centre;
    std::vector<std::pair<KtCollisionTreeNode*, const KtSphere*>> stale;

    int32_t OnEntry(const KtTreeQueryShape&, KtCollisionTreeNode* cell, int32_t index, int32_t) override {
      const KtCollisionTreeEntry& entry = cell->entries[index];
      if (entry.kind != kKtCollisionEntrySphere) return 0;
      const auto found = manager->point_nodes_.find(static_cast<int32_t>(entry.value));
      Node* node = found != manager->point_nodes_.end() && !found->second->IsDead() ? found->second : nullptr;
      if (node == nullptr) {
        stale.emplace_back(cell, entry.Sphere());
        return 0;
      }
      if (node->IsLightEnabled() == 0) return 0;
      if (list->GetCount() >= PointLightList::kCapacity) {
        Node* last = nullptr;
        list->GetLast(&last);
        if (node->GetPriority() <= last->GetPriority()) return 0;
        list->RemoveValue(last);
      }
      Insert(node);
      return 0;
    }

    void Insert(Node* node) {
      for (PointLightList::Item* item = list->GetHead(); item != nullptr; item = item->next) {
        Node* other = item->value;
        if (other->GetPriority() < node->GetPriority()) {
          list->InsertBefore(item, node);
          return;
        }
        if (other->GetPriority() == node->GetPriority()) {
          // Only the first light of a priority is compared.
          if (DistanceSquared(other->GetSphereValue().centre, centre) > DistanceSquared(node->GetSphereValue().centre, centre))
            list->InsertBefore(item, node);
          else
            list->InsertAfter(item, node);
          return;
        }
      }
      list->PushBack(node);
    }
  } visitor;
  visitor.manager = this;
  visitor.list = list;
  visitor.centre = centre;
  const KtAabb box{minimum, maximum};
  QueryTreeAabb(&box, tree_->GetRoot(), &visitor);
  for (const auto& [cell, sphere] : visitor.stale) tree_->Remove(cell, sphere);
}

void SetPointLightFromNode(const Node& node, const KtMatrix& view, PointConstants* out) {
  *out = PointConstants{};
  if (node.GetKind() != kLightPoint || node.GetLight() == nullptr) return;
  const auto* light = static_cast<const Kt2LightPoint*>(node.GetLight());
  out->color = Scaled(light->GetColor(), light->GetIntensity());
  const KtVector& p = light->GetPosition();
  const KtVector& o = node.GetPositionOffset();
  out->position = Kt2LightTransform(KtVector{p.x + o.x, p.y + o.y, p.z + o.z, p.w}, view);
  out->attenuation = light->GetAttenuation();
  out->range = light->GetAttenuationRange();
}

void UpdateViewLights(const KtMatrix& view, LightConstants* constants) {
  *constants = LightConstants{};
  ManagerList* list = GetManagerList();
  if (list == nullptr) return;
  for (ManagerList::Item* item = list->GetHead(); item != nullptr; item = item->next) {
    for (int32_t kind : {kLightAmbient, kLightDirectional, kLightPoint}) {
      item->value->ForEachLiveNode(item->value->GetGroup(kind), [&](Node* node) { node->UpdateViewDirection(view); });
    }
  }
  Manager* current = GetCurrentManager();
  if (current != nullptr) current->ApplyLights(-1, constants);
}

void RestoreViewLights() {
  ManagerList* list = GetManagerList();
  if (list == nullptr) return;
  for (ManagerList::Item* item = list->GetHead(); item != nullptr; item = item->next) {
    for (int32_t kind : {kLightAmbient, kLightDirectional, kLightPoint}) {
      item->value->ForEachLiveNode(item->value->GetGroup(kind), [](Node* node) { node->RestoreViewDirection(); });
    }
  }
}

}  // namespace Light
}  // namespace Op
