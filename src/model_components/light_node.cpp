#include "model_components/light_node.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Op {
namespace Light {

namespace {

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

KtVector LerpXyz(const KtVector& a, const KtVector& b, float t) {
  return KtVector{Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t), a.w};
}

// The attenuation of a record as the node gives it to a light: coefficients
// and cut-off, then the stored range frozen, then the record's own freeze
// (0 computes the range again).
void ApplyAttenuation(const LightRecord& r, Kt2LightParameterAttenuationRange* block) {
  block->SetAttenuation(r.attenuation);
  block->UpdateRange();
  block->SetAttenuationCutoff(r.cut_off);
  block->UpdateRange();
  block->SetAttenuationRangeFreeze(1);
  block->SetAttenuationRange(r.range);
  block->SetAttenuationRangeFreeze(r.range_freeze);
  if (r.range_freeze == 0) block->UpdateRange();
}

KtVector Normalized(const KtVector& v) {
  KtVector out;
  Vec3Normalize(&out, &v);
  return out;
}

}  // namespace

std::unique_ptr<Kt2Light> MakeEngineLight(const LightRecord& record, const char* name, Kt2LightResource* resource) {
  std::unique_ptr<Kt2Light> light;
  switch (record.kind) {
    case kLightAmbient:
      light = std::make_unique<Kt2LightAmbient>(name, resource);
      break;
    case kLightCylinder:
      light = std::make_unique<Kt2LightCylinder>(name, resource);
      break;
    case kLightDirectional:
      light = std::make_unique<Kt2LightDirectional>(name, resource);
      break;
    case kLightPoint:
      light = std::make_unique<Kt2LightPoint>(name, resource);
      break;
    case kLightSpot:
      light = std::make_unique<Kt2LightSpot>(name, resource);
      break;
    default:
      return nullptr;
  }
  ApplyRecordToLight(record, record.kind, light.get());
  return light;
}

void ApplyRecordToLight(const LightRecord& r, int32_t kind, Kt2Light* light) {
  if (light == nullptr) return;
  const float half = GetOuterHalfAngle(r);
  switch (kind) {
    case kLightAmbient: {
      auto* l = static_cast<Kt2LightAmbient*>(light);
      l->SetColor(r.color);
      l->SetIntensity(r.intensity);
      break;
    }
    case kLightCylinder: {
      auto* l = static_cast<Kt2LightCylinder*>(light);
      l->SetColor(r.color);
      l->SetPositionStart(r.position);
      l->SetPositionEnd(r.position2);
      l->SetAttenuation(r.attenuation);
      l->UpdateRange();
      l->SetAngle(half);
      l->SetDispersion(r.dispersion);
      l->SetIntensity(r.intensity);
      ApplyAttenuation(r, l);
      break;
    }
    case kLightDirectional: {
      auto* l = static_cast<Kt2LightDirectional*>(light);
      l->SetColor(r.color);
      KtVector d = GetRecordDirection(r);
      d.w = l->GetDirection().w;
      l->SetDirection(d);
      l->SetIntensity(r.intensity);
      break;
    }
    case kLightPoint: {
      auto* l = static_cast<Kt2LightPoint*>(light);
      l->SetColor(r.color);
      l->SetPosition(r.position);
      l->SetAttenuation(r.attenuation);
      l->UpdateRange();
      l->SetIntensity(r.intensity);
      ApplyAttenuation(r, l);
      break;
    }
    case kLightSpot: {
      auto* l = static_cast<Kt2LightSpot*>(light);
      l->SetColor(r.color);
      l->SetPosition(r.position);
      KtVector d = GetRecordDirection(r);
      d.w = l->GetDirection().w;
      l->SetDirection(d);
      l->SetAttenuation(r.attenuation);
      l->UpdateRange();
      l->SetAngle(half);
      l->SetDispersion(r.dispersion);
      l->SetIntensity(r.intensity);
      ApplyAttenuation(r, l);
      break;
    }
    default:
      break;
  }
}

KtSphere GetInitialBounds(const Kt2Light* light, int32_t kind) {
  KtSphere sphere{{0.0f, 0.0f, 0.0f, 1.0f}, 0.0f};
  if (light == nullptr) return sphere;
  if (kind == kLightPoint) {
    const auto* l = static_cast<const Kt2LightPoint*>(light);
    const KtVector& p = l->GetPosition();
    sphere = KtSphere{{p.x, p.y, p.z, 1.0f}, l->GetAttenuationRange()};
  } else if (kind == kLightSpot) {
    const auto* l = static_cast<const Kt2LightSpot*>(light);
    const KtVector& p = l->GetPosition();
    const KtVector d = Normalized(l->GetDirection());
    const float range = l->GetAttenuationRange();
    sphere = KtSphere{{p.x + d.x * range, p.y + d.y * range, p.z + d.z * range, 1.0f}, range};
  } else if (kind == kLightCylinder) {
    const auto* l = static_cast<const Kt2LightCylinder*>(light);
    const KtVector& a = l->GetPositionStart();
    const KtVector& b = l->GetPositionEnd();
    sphere = KtSphere{{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f, 1.0f},
                               l->GetAttenuationRange()};
  }
  return sphere;
}

LightRecord BlendRecords(const LightRecord& a, const LightRecord* b, float t) {
  LightRecord out = a;
  if (b == nullptr) return out;
  out.color = LerpXyz(a.color, b->color, t);
  out.position = LerpXyz(a.position, b->position, t);
  out.position2 = LerpXyz(a.position2, b->position2, t);
  out.attenuation = LerpXyz(a.attenuation, b->attenuation, t);
  KtVector d = LerpXyz(GetRecordDirection(a), GetRecordDirection(*b), t);
  d.w = 0.0f;
  if (!Vec3Normalize(&d, &d)) d = KtVector{0.0f, 0.0f, -1.0f, 0.0f};
  out.direction = d;
  out.use_direction = 1;
  out.intensity = Lerp(a.intensity, b->intensity, t);
  out.cone_angle = Lerp(a.cone_angle, b->cone_angle, t);
  out.dispersion = Lerp(a.dispersion, b->dispersion, t);
  out.penumbra = Lerp(a.penumbra, b->penumbra, t);
  out.range = Lerp(a.range, b->range, t);
  out.cut_off = Lerp(a.cut_off, b->cut_off, t);
  return out;
}

Node::Node(KtTask* parent, int32_t* counter, uint32_t flags, const LightRecord& record, Kt2LightResource* resource)
    : KtTask(parent, ""), Shader::ParameterCache(5) {
  _Construct(counter, flags);
  record_copy_ = new LightRecord(record);
  record_ = record_copy_;
  SetUp(resource);
  InitBounds();
}

Node::Node(KtTask* parent, int32_t* counter, uint32_t flags, const LightRecord* record, Kt2LightResource* resource)
    : KtTask(parent, ""), Shader::ParameterCache(5) {
  _Construct(counter, flags);
  flags_ |= kNodeRecordNotOwned;
  record_ = record;
  SetUp(resource);
  InitBounds();
}

Node::Node(KtTask* parent, int32_t* counter, uint32_t flags, Kt2Light* light, int32_t kind)
    : KtTask(parent, ""), Shader::ParameterCache(5) {
  _Construct(counter, flags);
  flags_ |= kNodeLightNotOwned;
  light_ = light;
  kind_ = kind;
  InitBounds();
}

void Node::_Construct(int32_t* counter, uint32_t flags) {
  id_ = (*counter)++;
  flags_ = kNodeActive | ((flags & 1u) != 0 ? kNodePersistent : 0u);
}

Node::~Node() {
  if ((flags_ & kNodeLightNotOwned) == 0) delete light_;
  if ((flags_ & kNodeRecordNotOwned) == 0) delete record_copy_;
}

void Node::SetUp(Kt2LightResource* resource) {
  if (record_ == nullptr) return;
  static const char* const kNames[] = {"light ambient%d", "light cylinder%d", "light directional%d", "light point%d",
                                       "light spot%d"};
  kind_ = record_->kind;
  if (kind_ >= 0 && kind_ <= 4) {
    std::snprintf(name_, sizeof(name_), kNames[kind_], id_);
    light_ = MakeEngineLight(*record_, name_, resource).release();
  }
  priority_ = record_->priority;
  animation_index_ = record_->animation;
}

void Node::ApplyRecord(const LightRecord& record) {
  ApplyRecordToLight(record, kind_, light_);
  priority_ = record.priority;
  animation_index_ = record.animation;
}

void Node::InitBounds() { sphere_ = GetInitialBounds(light_, kind_); }

void Node::UpdateBounds() {
  if (kind_ != kLightPoint || light_ == nullptr) {
    flags_ &= ~(kNodeBoundsDirty | kNodeMoved);
    return;
  }
  const auto* point = static_cast<const Kt2LightPoint*>(light_);
  const KtVector& p = point->GetPosition();
  const float range = point->GetAttenuationRange();
  const bool changed =
      p.x != last_position_.x || p.y != last_position_.y || p.z != last_position_.z || range != last_range_;
  if ((flags_ & kNodeBoundsDirty) == 0 && !changed) return;
  last_position_ = KtVector{p.x, p.y, p.z, 1.0f};
  last_range_ = range;
  flags_ = (flags_ & ~kNodeBoundsDirty) | kNodeMoved;
  sphere_.centre = KtVector{p.x, p.y, p.z, 1.0f};
  if (range > 0.0f) {
    sphere_.radius = range;
  } else {
    // A light without a range reaches the whole tree.
    const float dx = tree_max_.x - tree_min_.x, dy = tree_max_.y - tree_min_.y, dz = tree_max_.z - tree_min_.z;
    sphere_.radius = std::sqrt(dx * dx + dy * dy + dz * dz);
  }
}

void Node::PostPhase2() {
  if ((flags_ & kNodeActive) != 0) UpdateBounds();
}

void Node::SetTreeBounds(const KtVector& minimum, const KtVector& maximum) {
  if (SameTreeBounds(minimum, maximum)) return;
  tree_min_ = minimum;
  tree_max_ = maximum;
  flags_ |= kNodeBoundsDirty;
}

bool Node::SameTreeBounds(const KtVector& minimum, const KtVector& maximum) const {
  return std::memcmp(&tree_min_, &minimum, sizeof(KtVector)) == 0 &&
         std::memcmp(&tree_max_, &maximum, sizeof(KtVector)) == 0;
}

void Node::UpdateViewDirection(const KtMatrix& view) {
  flags_ |= kNodeViewDirectionSet;
  Kt2LightParameterDirection* block = nullptr;
  if (kind_ == kLightDirectional && light_ != nullptr) block = static_cast<Kt2LightDirectional*>(light_);
  if (kind_ == kLightSpot && light_ != nullptr) block = static_cast<Kt2LightSpot*>(light_);
  if (block == nullptr) return;
  saved_direction_ = block->GetDirection();
  KtVector d = Kt2LightTransform(saved_direction_, transform_);
  Vec3Normalize(&d, &d);
  d = Kt2LightTransform(d, view);
  Vec3Normalize(&d, &d);
  view_direction_ = d;
}

void Node::RestoreViewDirection() {
  if ((flags_ & kNodeViewDirectionSet) == 0) return;
  if (kind_ == kLightDirectional && light_ != nullptr)
    static_cast<Kt2LightDirectional*>(light_)->SetDirection(saved_direction_);
  if (kind_ == kLightSpot && light_ != nullptr) static_cast<Kt2LightSpot*>(light_)->SetDirection(saved_direction_);
  flags_ &= ~kNodeViewDirectionSet;
}

}  // namespace Light
}  // namespace Op
