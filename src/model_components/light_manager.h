#pragma once
// Op::Light::Manager: the lights of one 3D scene. Each light is a Node in one
// of three group tasks (ambient, directional, point); point lights are also
// spheres in a collision tree so a model can ask for the point lights near
// it. Managers register in the process-wide list (light_manager_list.h) and
// every consumer uses the last registered one.
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "collision/world/collision_tree.h"
#include "collision/world/tree_query.h"
#include "kernel/task.h"
#include "model_components/light_node.h"
#include "model_components/light_record.h"
#include "model_components/list_in_array.h"

namespace Op {
namespace Light {

using PointLightList = ListInArray<Node*, 4>;

// The forward-lighting constants of one drawn model (what the model shaders
// read as "ambientLightColor", "directionalLight*", "pointLight0..3*").
struct DirectionalConstants {
  KtVector color{0.0f, 0.0f, 0.0f, 0.0f};
  KtVector direction{0.0f, 0.0f, -1.0f, 0.0f};
  float intensity = 1.0f;
};
struct PointConstants {
  KtVector color{0.0f, 0.0f, 0.0f, 0.0f};
  KtVector position{0.0f, 0.0f, 0.0f, 1.0f};
  KtVector attenuation{1.0f, 0.0f, 0.001f, 0.1f};
  float range = 0.0f;
};
struct LightConstants {
  KtVector ambient{1.0f, 1.0f, 1.0f, 1.0f};
  DirectionalConstants directional[2];
  PointConstants point[4];
};

class Manager : public KtTask {
 public:
  explicit Manager(KtTask* parent);
  // Leaves the manager list (when it is there) and frees the tree.
  ~Manager() override;

  using KtTask::PostPhase2;
  using KtTask::PrePhase2;
  // Point nodes learn a changed tree box (their bounds turn dirty).
  void PrePhase2() override;
  // Moved point nodes are re-filed; the has-point-lights flag is refreshed.
  void PostPhase2() override;

  // The group task of a record kind: ambient, directional and point have one;
  // cylinder and spot lights have none (null).
  KtTask* GetGroup(int32_t kind) const;

  // The new node's id (from 1); 0 for a null light or record, for a kind
  // that has no group, or for a light whose class is not that kind's:
  // nothing is made then.
  int32_t AddLight(Kt2Light* light, int32_t kind, uint32_t flags, int32_t group_key);
  int32_t AddRecord(const LightRecord* record, uint32_t flags, Kt2LightResource* resource, int32_t group_key);
  int32_t AddRecordCopy(const LightRecord* record, uint32_t flags, Kt2LightResource* resource, int32_t group_key);
  void RemoveNode(Node* node);

  // Builds (or rebuilds) the point-light tree over the box. Point nodes
  // already there are filed again in the new grid.
  void SetBounds(const KtVector& minimum, const KtVector& maximum, int32_t nx, int32_t ny, int32_t nz);
  KtCollisionTree* GetTree() const { return tree_.get(); }
  int32_t HasPointLights() const { return has_point_lights_; }

  // Bulk operations over a block; a null block does nothing (0).
  int32_t AddRecords(const LightArrayBlock* block);
  int32_t ReplaceRecords(const LightArrayBlock* block);
  // all 1: every node goes and ids start again at 1; all 0: the non-persistent ones.
  void Clear(int32_t all);

  Node* FindNodeById(int32_t id) const;
  Kt2Light* FindLightById(int32_t id) const;
  // n-th live node of the kind's group whose light is enabled.
  Node* FindNode(int32_t kind, int32_t n) const;
  Kt2Light* FindLight(int32_t kind, int32_t n) const;
  int32_t CountLights(int32_t kind) const;
  int32_t CountNodes() const;
  int32_t RemoveById(int32_t id);
  void SetAllEnabled(int32_t value);
  void SetEnabledById(int32_t id, int32_t value, int32_t invert);

  // Further finds and changes (a null light or record finds nothing).
  // 0 when a live node wraps the light already; else AddLight.
  int32_t AddLightUnlessPresent(Kt2Light* light, int32_t kind, uint32_t flags, int32_t group_key);
  // n-th live node of the kind whose light is enabled and whose key matches.
  Node* FindInGroup(int32_t kind, int32_t group_key, int32_t n) const;
  // n-th live node over all groups, in group order.
  Node* FindNodeAt(int32_t n) const;
  // First live node of the record kind's group with that current record.
  Node* FindNodeByRecord(const LightRecord* record) const;
  Kt2Light* FindByRecord(const LightRecord* record) const;
  int32_t GetIdOfRecord(const LightRecord* record) const;
  // n-th live node's light of the kind's group, enabled or not.
  Kt2Light* GetLightAt(int32_t kind, int32_t n) const;
  int32_t ContainsLight(const Kt2Light* light) const;
  int32_t RemoveByLight(const Kt2Light* light);
  // Every live node with that current record; 1 when any.
  int32_t RemoveByRecord(const LightRecord* record);
  void SetTransformById(int32_t id, const KtMatrix& m);
  // False (out untouched) when there is no such node.
  bool GetTransformById(int32_t id, KtMatrix* out) const;
  void SetOffsetById(int32_t id, const KtVector& offset);
  bool GetOffsetById(int32_t id, KtVector* out) const;
  // invert 0: the first live node wrapping the light; 1: the first wrapping another.
  void SetEnabledByLight(const Kt2Light* light, int32_t value, int32_t invert);
  // Every live node of the record kind's group whose record is (0) or is not (1) this one.
  void SetEnabledByRecord(const LightRecord* record, int32_t value, int32_t invert);
  // The active flag of every live node (inactive nodes are not refreshed).
  void SetActive(int32_t value);
  // Nodes whose current record is one of the block's.
  void RemoveRecords(const LightArrayBlock* block);
  int32_t ContainsRecords(const LightArrayBlock* block) const;

  // The ambient and the two directional lights of a group key.
  void ApplyLights(int32_t group_key, LightConstants* constants) const;
  // The four strongest point lights overlapping the box (priority first,
  // then nearest to the box centre among the first of a priority).
  // Serialised per manager: the search refits the tree and drops stale
  // entries, and draw jobs on several threads ask at once.
  void QueryPointLights(const KtVector& minimum, const KtVector& maximum, PointLightList* list);

  // Live nodes of a group in order, for the selection and the tests.
  template <typename F>
  void ForEachLiveNode(const KtTask* group, F&& f) const {
    if (group == nullptr) return;
    for (KtTask* task = group->GetFirstChild(); task != nullptr; task = task->GetNext()) {
      if (!task->IsDead()) f(static_cast<Node*>(task));
    }
  }

 private:
  int32_t _Add(Node* node, int32_t group_key);
  // The first live node over all groups for which `match` holds.
  template <typename F>
  Node* _First(F&& match) const {
    Node* found = nullptr;
    for (KtTask* group : groups_) {
      ForEachLiveNode(group, [&](Node* node) {
        if (found == nullptr && match(node)) found = node;
      });
    }
    return found;
  }
  void _LeaveTree(Node* node);
  void _FileInTree(Node* node);
  // Overflow cells of the point-light tree: 1,024 lights beyond what the grid
  // cells hold before an add is refused.
  static constexpr int32_t kTreePoolCells = 64;

  int32_t next_id_ = 1;
  KtTask* groups_[3];  // ambient, directional, point
  KtVector tree_min_{0.0f, 0.0f, 0.0f, 1.0f};
  KtVector tree_max_{0.0f, 0.0f, 0.0f, 1.0f};
  std::unique_ptr<KtCollisionTree> tree_;
  int32_t has_point_lights_ = 0;
  // Live point nodes by id: a tree entry names its light by id, and a search
  // over the group for each entry found would cost as much as a full scan.
  std::unordered_map<int32_t, Node*> point_nodes_;
  mutable std::mutex query_lock_;
};

// Per view, before its passes: every registered manager's nodes take their
// view directions; the last registered manager gives the constants (group
// key -1), or the defaults without one.
void UpdateViewLights(const KtMatrix& view, LightConstants* constants);
// After the view's passes: the nodes' own directions back.
void RestoreViewLights();
// Point slot constants of a node: colour x (intensity x alpha), position
// (plus the node offset) through the view.
void SetPointLightFromNode(const Node& node, const KtMatrix& view, PointConstants* out);

}  // namespace Light
}  // namespace Op
