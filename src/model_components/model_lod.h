#pragma once
// Levels of detail by distance, and the edge changer that shows a model's
// edge-change types by the angle it is seen under and its apparent size.
// Nothing in the game makes them yet; they are offered with the model library.
#include <cstddef>
#include <cstdint>

#include "kernel/engine_math.h"
#include "model_components/list_in_array.h"

class Kt2Model;

namespace Op {

// The scene tree's LOD record ("LODModelInfo", 16 bytes).
struct ModelLodRecord {
  float near_distance = 30.0f;
  float middle_distance = 60.0f;
  int32_t far_cull = 0;
  float far_distance = 100.0f;
};
static_assert(sizeof(ModelLodRecord) == 16, "the LODModelInfo entry");

class ModelLodDistance {
 public:
  ModelLodDistance();
  virtual ~ModelLodDistance() = default;

  // Level by the squared distance from the position to the point: 0 up to
  // near, 1 up to middle, else 2; -1 beyond far when far culling is on.
  int32_t Evaluate(const KtVector& point);
  virtual int32_t Select(const KtVector& point) { return Evaluate(point); }

  void SetRecord(const ModelLodRecord& record) { record_ = record; }
  const ModelLodRecord& GetRecord() const { return record_; }
  // The fourth row of the transform is the position.
  void SetTransform(const KtMatrix& transform) { transform_ = transform; }
  KtVector GetPosition() const { return KtVector{transform_.m[3][0], transform_.m[3][1], transform_.m[3][2], 1.0f}; }
  int32_t GetLevel() const { return level_; }

 protected:
  KtMatrix transform_;
  ModelLodRecord record_;
  int32_t level_ = -1;
};

class ModelLod : public ModelLodDistance {
 public:
  explicit ModelLod(Kt2Model* level0) { models_[0] = level0; }

  // The evaluated level, stepped back to the nearest level that has a model.
  int32_t Select(const KtVector& point) override;
  void SetModel(int32_t level, Kt2Model* model);
  // The current level's model; null for level -1.
  Kt2Model* GetModel() const { return level_ >= 0 && level_ <= 2 ? models_[level_] : nullptr; }

 private:
  Kt2Model* models_[3] = {nullptr, nullptr, nullptr};
};

// What the edge changer needs of a model.
class EdgeChangeModel {
 public:
  virtual ~EdgeChangeModel() = default;
  // False while the model has no scene: nothing is measured.
  virtual bool HasScene() { return false; }
  virtual KtMatrix GetWorldMatrix() { return KtMatrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}; }
  // False when the skeleton has no bone of that index.
  virtual bool GetBoneMatrix(int32_t /*bone*/, KtMatrix* /*out*/) { return false; }
  // Shows (1) or hides (0) edge-change types 0 to 7.
  virtual void SetAllEdgeChangeTypes(int32_t /*enable*/) {}
  // Bit k set hides type k.
  virtual void SetEdgeChangeMask(uint32_t /*mask*/) {}
};

class ModelEdgeChanger {
 public:
  static constexpr int32_t kMaxRules = 31;
  static constexpr size_t kHeaderSize = 12;
  static constexpr size_t kRuleSize = 20;

  struct Rule {
    int32_t enable = 0;
    float angle_limit = 0.0f;  // radians
    uint32_t mask = 0;  // the types shown when the rule applies
    int32_t size_test = 0;
    float size_limit = 0.0f;
    int32_t id = 0;
  };

  virtual ~ModelEdgeChanger() = default;

  // The angle (0 to 2 pi, radians) of the model's forward axis on the ground
  // seen from the view, and its size (tan of half the field of view, at most
  // 89.99 degrees, times its distance). Zeros without a scene.
  virtual void Measure(float* angle, float* size, EdgeChangeModel& model, const KtMatrix& view,
                       float field_of_view);
  // Hides every type, then shows the types of the enabled rule with the
  // smallest angle limit not below the angle (when its size test passes).
  virtual void Apply(EdgeChangeModel& model, const KtMatrix& view, float field_of_view, float* angle, float* size);
  // The block: use-bone flag, bone index, rule count (0 to 31) and the rules.
  // False, and the rules kept, for a null or short block or a count outside 0-31.
  virtual bool Load(const uint8_t* block, size_t size);

  void SetEnabled(int32_t on) { enabled_ = on; }
  int32_t GetRuleCount() const { return rules_.GetCount(); }
  bool GetRule(int32_t n, Rule* out) const { return rules_.Get(n, out); }

 private:
  int32_t enabled_ = 1;
  int32_t use_bone_ = 0;
  int32_t bone_ = 0;
  int32_t rule_count_ = 0;
  ListInArray<Rule, 32> rules_;
  int32_t next_id_ = 0;
};

}  // namespace Op
