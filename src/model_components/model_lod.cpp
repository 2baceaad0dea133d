#include "model_components/model_lod.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "kernel/byte_order.h"
#include "kernel/matrix_functions.h"

namespace Op {

ModelLodDistance::ModelLodDistance() { MatrixIdentity(&transform_); }

int32_t ModelLodDistance::Evaluate(const KtVector& point) {
  const float dx = transform_.m[3][0] - point.x;
  const float dy = transform_.m[3][1] - point.y;
  const float dz = transform_.m[3][2] - point.z;
  const float d2 = dx * dx + dy * dy + dz * dz;
  if (record_.far_cull && d2 > record_.far_distance * record_.far_distance) {
    level_ = -1;
  } else if (d2 <= record_.near_distance * record_.near_distance) {
    level_ = 0;
  } else {
    level_ = d2 <= record_.middle_distance * record_.middle_distance ? 1 : 2;
  }
  return level_;
}

int32_t ModelLod::Select(const KtVector& point) {
  Evaluate(point);
  if (level_ == 1 || (level_ == 2 && models_[2] == nullptr)) level_ = models_[1] != nullptr ? 1 : 0;
  return level_;
}

void ModelLod::SetModel(int32_t level, Kt2Model* model) {
  if (level >= 0 && level <= 2) models_[level] = model;
}

void ModelEdgeChanger::Measure(float* angle, float* size, EdgeChangeModel& model, const KtMatrix& view,
                               float field_of_view) {
  *angle = 0.0f;
  *size = 0.0f;
  if (!model.HasScene()) return;
  KtMatrix source = model.GetWorldMatrix();
  // A bone the skeleton does not have leaves the model's own matrix.
  if (use_bone_) {
    KtMatrix bone;
    if (model.GetBoneMatrix(bone_, &bone)) source = bone;
  }
  KtMatrix m;
  MatrixMultiply(&m, &source, &view);
  float fx = m.m[2][0];
  float fz = m.m[2][2];
  const float length = std::sqrt(fx * fx + fz * fz);
  if (length > 0.0f) {
    fx /= length;
    fz /= length;
  } else {
    fx = fz = 0.0f;
  }
  const float k = std::clamp(-fz, -1.0f, 1.0f);
  *angle = fx < 0.0f ? 2.0f * 3.14159265f - std::acos(k) : std::acos(k);
  const float distance = std::sqrt(m.m[3][0] * m.m[3][0] + m.m[3][1] * m.m[3][1] + m.m[3][2] * m.m[3][2]);
  const float half = std::clamp(field_of_view, 0.0f, 89.99f) * 0.5f * 3.14159265f / 180.0f;
  *size = std::tan(half) * distance;
}

void ModelEdgeChanger::Apply(EdgeChangeModel& model, const KtMatrix& view, float field_of_view, float* angle_out,
                             float* size_out) {
  if (!enabled_) return;
  float angle = 0.0f;
  float size = 0.0f;
  Measure(&angle, &size, model, view, field_of_view);
  if (angle_out) *angle_out = angle;
  if (size_out) *size_out = size;
  model.SetAllEdgeChangeTypes(0);
  const Rule* best = nullptr;
  for (auto* item = rules_.GetHead(); item != nullptr; item = item->next) {
    const Rule& r = item->value;
    if (r.enable && r.angle_limit >= angle && (best == nullptr || r.angle_limit < best->angle_limit)) best = &r;
  }
  if (best != nullptr && best->mask != 0 && (!best->size_test || best->size_limit <= size)) {
    model.SetEdgeChangeMask(~best->mask & 0xFFu);
  }
}

bool ModelEdgeChanger::Load(const uint8_t* block, size_t size) {
  if (block == nullptr || size < kHeaderSize) return false;
  const int32_t count = int32_t(ReadLe32(block + 8));
  // A negative count would pass a plain "more than 31" test.
  if (count < 0 || count > kMaxRules) return false;
  if (size < kHeaderSize + size_t(count) * kRuleSize) return false;
  use_bone_ = int32_t(ReadLe32(block));
  bone_ = int32_t(ReadLe32(block + 4));
  rule_count_ = count;
  while (rules_.GetHead() != nullptr) rules_.RemoveItem(rules_.GetHead());
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* r = block + kHeaderSize + size_t(i) * kRuleSize;
    Rule rule;
    rule.enable = int32_t(ReadLe32(r));
    const uint32_t angle_bits = ReadLe32(r + 4);
    std::memcpy(&rule.angle_limit, &angle_bits, 4);
    rule.mask = ReadLe32(r + 8);
    rule.size_test = int32_t(ReadLe32(r + 12));
    const uint32_t size_bits = ReadLe32(r + 16);
    std::memcpy(&rule.size_limit, &size_bits, 4);
    rule.id = next_id_;
    next_id_ = next_id_ == INT32_MAX ? 0 : next_id_ + 1;
    if (rules_.PushBack(rule) == nullptr) break;
  }
  return true;
}

}  // namespace Op
