#pragma once
// Op::Light::Node: one light of the scene light manager. It turns a
// LightRecord into the engine light of the matching class, keeps a transform
// and a position offset the game can change, keeps a collision sphere for
// point lights and works out, per view, the view-space direction of
// directional and spot lights. Nodes live in the manager's task subtree and
// die through the task dead bit, so draws that refer to them stay valid to the
// end of the frame.
#include <cstdint>
#include <memory>

#include "collision/world/collision_tree.h"
#include "kernel/task.h"
#include "model/kt2_light.h"
#include "model_components/light_record.h"
#include "model_components/shader_parameter_cache.h"

namespace Op {
namespace Light {

enum : uint32_t {
  kNodeLightNotOwned = 0x01,
  kNodeRecordNotOwned = 0x02,
  kNodeViewDirectionSet = 0x04,
  kNodeBoundsDirty = 0x08,
  kNodeMoved = 0x10,
  kNodePersistent = 0x20,
  kNodeActive = 0x40,
};

// The engine light a record describes, made with `name` and `resource` (null:
// the kind's shared one) and filled as the node does; null for an unknown
// kind. `name` is not copied.
std::unique_ptr<Kt2Light> MakeEngineLight(const LightRecord& record, const char* name, Kt2LightResource* resource);
// Copies a record into a light of the record's kind (colours, positions,
// attenuation and range, cone, direction, intensity).
void ApplyRecordToLight(const LightRecord& record, int32_t kind, Kt2Light* light);
// The sphere InitBounds gives a light of a record kind: point: position and
// range; spot: position + direction x range and range; cylinder: midpoint and
// range; other kinds: the origin, radius 0.
KtSphere GetInitialBounds(const Kt2Light* light, int32_t kind);
// a, or a blended towards b by t (colours, positions, attenuation and
// scalars; directions interpolated and normalised, kind and order from a).
LightRecord BlendRecords(const LightRecord& a, const LightRecord* b, float t);

class Node : public KtTask, public Shader::ParameterCache {
 public:
  // From a record copy (owned), from a caller's record, or around an
  // existing light (not owned). `counter` gives the id and is incremented;
  // flags bit 0 makes the node persistent.
  Node(KtTask* parent, int32_t* counter, uint32_t flags, const LightRecord& record, Kt2LightResource* resource);
  Node(KtTask* parent, int32_t* counter, uint32_t flags, const LightRecord* record, Kt2LightResource* resource);
  Node(KtTask* parent, int32_t* counter, uint32_t flags, Kt2Light* light, int32_t kind);
  ~Node() override;

  using KtTask::PostPhase2;
  // When active: the bounds follow the light.
  void PostPhase2() override;

  void SetUp(Kt2LightResource* resource);
  void ApplyRecord(const LightRecord& record);
  void InitBounds();
  void UpdateBounds();
  // Per view: the direction of a directional or spot light through the node
  // transform and the view matrix; RestoreViewDirection ends the view.
  void UpdateViewDirection(const KtMatrix& view);
  void RestoreViewDirection();

  int32_t GetId() const { return id_; }
  int32_t GetKind() const { return kind_; }
  Kt2Light* GetLight() const { return light_; }
  const LightRecord* GetRecord() const { return record_; }
  uint32_t GetPriority() const { return priority_; }
  int32_t GetAnimationIndex() const { return animation_index_; }
  const char* GetLightName() const { return name_; }
  int32_t GetGroupKey() const { return group_key_; }
  void SetGroupKey(int32_t key) { group_key_ = key; }
  const KtMatrix& GetTransform() const { return transform_; }
  void SetTransform(const KtMatrix& m) { transform_ = m; }
  const KtVector& GetPositionOffset() const { return offset_; }
  void SetPositionOffset(const KtVector& v) { offset_ = v; }
  const KtVector& GetViewDirection() const { return view_direction_; }
  uint32_t GetFlags() const { return flags_; }
  bool HasFlag(uint32_t flag) const { return (flags_ & flag) != 0; }
  void SetFlag(uint32_t flag, bool on) { flags_ = on ? (flags_ | flag) : (flags_ & ~flag); }
  KtSphere* GetSphere() { return &sphere_; }
  const KtSphere& GetSphereValue() const { return sphere_; }
  KtCollisionTreeNode* GetTreeCell() const { return tree_cell_; }
  void SetTreeCell(KtCollisionTreeNode* cell) { tree_cell_ = cell; }
  // Setting a different box marks the bounds dirty.
  void SetTreeBounds(const KtVector& minimum, const KtVector& maximum);
  bool SameTreeBounds(const KtVector& minimum, const KtVector& maximum) const;
  // The engine light's enable flag; 0 without a light.
  int32_t IsLightEnabled() const { return light_ != nullptr ? light_->GetEnable() : 0; }

 private:
  void _Construct(int32_t* counter, uint32_t flags);

  KtMatrix transform_{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  KtVector offset_{0.0f, 0.0f, 0.0f, 0.0f};
  KtVector view_direction_{0.0f, 0.0f, 0.0f, 0.0f};
  KtVector saved_direction_{0.0f, 0.0f, 0.0f, 0.0f};
  uint32_t flags_ = kNodeActive;
  int32_t id_ = 0;
  int32_t kind_ = -1;
  Kt2Light* light_ = nullptr;
  const LightRecord* record_ = nullptr;
  LightRecord* record_copy_ = nullptr;
  uint32_t priority_ = 0;
  int32_t animation_index_ = -1;
  char name_[64] = {};
  int32_t group_key_ = -1;
  KtSphere sphere_{{0.0f, 0.0f, 0.0f, 1.0f}, 0.0f};
  KtVector tree_min_{0.0f, 0.0f, 0.0f, 1.0f};
  KtVector tree_max_{0.0f, 0.0f, 0.0f, 1.0f};
  KtVector last_position_{0.0f, 0.0f, 0.0f, 1.0f};
  float last_range_ = 0.0f;
  KtCollisionTreeNode* tree_cell_ = nullptr;
};

}  // namespace Light
}  // namespace Op
