#include "resource/gx_attach_slot.h"

#include <cmath>
#include <cstring>

namespace GX {

GX_RUNTIME_CLASS_DEFINE(AttachSysSlot, "AttachSysSlot", nullptr);

namespace {

int32_t g_last_serial = 0;

// Upright is kept while the forward axis is further than this from the world up axis.
constexpr uint32_t kUprightLimitBits = 0x3F7FFFFE;  // 0.9999999

float UprightLimit() {
  float value;
  std::memcpy(&value, &kUprightLimitBits, sizeof(value));
  return value;
}

KtVector Cross3(const KtVector& a, const KtVector& b) {
  return KtVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

float Dot3(const KtVector& a, const KtVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// xyz / length with w cleared; a zero vector stays zero.
KtVector Normalize3(const KtVector& v) {
  KtVector out;
  Vec3Normalize(&out, &v);
  out.w = 0.0f;
  return out;
}

KtVector Row(const KtMatrix& m, int32_t row) { return KtVector{m.m[row][0], m.m[row][1], m.m[row][2], 0.0f}; }

}  // namespace

AttachSysSlot::AttachSysSlot() : code_(0), serial_(NextSerial()) {}

AttachSysSlot::~AttachSysSlot() {
  GxReleaseIfNotNull(rotation_source_);
  GxReleaseIfNotNull(position_source_);
}

GxRuntimeClass* AttachSysSlot::GetRuntimeClass() const { return StaticRuntimeClass(); }

int32_t AttachSysSlot::Query() { return 0; }

void AttachSysSlot::SetPositionSource(AttachSysSource* source, uint32_t key) {
  GxAssignWithReference(position_source_, source);
  position_key_ = key;
}

void AttachSysSlot::SetRotationSource(AttachSysSource* source, uint32_t key) {
  GxAssignWithReference(rotation_source_, source);
  rotation_key_ = key;
}

int32_t AttachSysSlot::NextSerial() {
  g_last_serial = static_cast<int32_t>((static_cast<uint32_t>(g_last_serial) + 1) & 0x7FFFFFFF);
  return g_last_serial;
}

void AttachSysSlot::SetLastSerial(int32_t serial) { g_last_serial = serial; }

void AttachSysSlot::Update(void* context) {
  if ((flags_ & kFrozen) != 0) return;

  KtVector position{0.0f, 0.0f, 0.0f, 1.0f};
  KtQuaternion rotation{0.0f, 0.0f, 0.0f, 1.0f};
  if (position_source_ != nullptr) {
    KtVector value;
    if (const KtVector* result = position_source_->GetValue(&value, context, &position_key_)) position = *result;
  }
  if (rotation_source_ != nullptr) {
    KtQuaternion value;
    if (const KtVector* result = rotation_source_->GetValue(&value, context, &rotation_key_)) rotation = *result;
  }

  KtVector offset;
  QuaternionTransformVector(&offset, &local_position_, &rotation);
  world_position_ = KtVector{offset.x + position.x, offset.y + position.y, offset.z + position.z, offset.w};
  QuaternionMultiply(&world_rotation_, &rotation, &local_rotation_);  // the local rotation first, then the source's

  if ((flags_ & kUpright) != 0) _MakeUpright();
  if ((flags2_ & kFixedHeight) != 0) world_position_.y = fixed_height_;
}

void AttachSysSlot::_MakeUpright() {
  KtMatrix m;
  QuaternionToMatrix(&m, &world_rotation_);
  const KtVector up{0.0f, 1.0f, 0.0f, 0.0f};
  const KtVector f = Row(m, 2);
  KtVector right;
  KtVector forward;
  // Forward along the up axis, either way, leaves no heading: take it from the first row.
  if (std::fabs(Dot3(f, up)) < UprightLimit()) {
    right = Normalize3(Cross3(up, f));
    forward = Normalize3(Cross3(right, up));
  } else {
    forward = Normalize3(Cross3(Row(m, 0), up));
    right = Normalize3(Cross3(up, forward));
  }
  const KtMatrix upright{{{right.x, right.y, right.z, 0.0f},
                          {up.x, up.y, up.z, 0.0f},
                          {forward.x, forward.y, forward.z, 0.0f},
                          {0.0f, 0.0f, 0.0f, 1.0f}}};
  QuaternionFromMatrix(&world_rotation_, &upright);
}

}  // namespace GX
