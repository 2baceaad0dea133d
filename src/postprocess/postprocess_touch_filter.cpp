#include "postprocess/postprocess_touch_filter.h"

#include <new>

#include "graphics/render_buffer.h"
#include "graphics/render_target.h"
#include "kernel/engine_math.h"
#include "kernel/engine_servers.h"
#include "kernel/log.h"

namespace {

constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

}  // namespace

TouchFilterTextures* TouchFilterTextures::GetInstance() {
  static TouchFilterTextures instance;
  return &instance;
}

void TouchFilterTextures::Reset() {
  // The links and the target stay.
  enabled_.store(0);
  applied_.store(0);
  texture_ = 0;
  strength_ = 1.0f;
  second_ = 0.5f;
  flags_[0] = flags_[1] = 1;
  for (int32_t i = 0; i < 4; ++i) {
    offset_[i] = angles_[i] = i == 3 ? 1.0f : 0.0f;
    scale_[i] = 1.0f;
  }
}

bool TouchFilterTextures::CreateTarget() {
  if (current_ != nullptr) return true;
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  if (graphic == nullptr || graphic->GetDisplayWidth() <= 0 || graphic->GetDisplayHeight() <= 0) return false;
  buffer_ = new (std::nothrow) Kt2RenderBuffer(Kt2RenderBuffer::kKindColor, uint32_t(graphic->GetDisplayWidth()),
                                                uint32_t(graphic->GetDisplayHeight()), 1, 0, Kt2RenderBuffer::kMemoryVram);
  KtRenderTarget* target =
      buffer_ != nullptr ? buffer_->CreateRenderTarget("TouchFilter", kKtRenderTargetDisplayable) : nullptr;
  if (target == nullptr || target->GetTexture() == nullptr) {
    KtLog(KtLogLevel::kError, "touch filter: the display-size target could not be made");
    if (target != nullptr) KtReleaseRenderTarget(target);
    delete buffer_;
    buffer_ = nullptr;
    return false;
  }
  current_ = target;
  return true;
}

void TouchFilterTextures::ReleaseTarget() {
  KtReleaseRenderTarget(current_);
  current_ = nullptr;
  delete buffer_;
  buffer_ = nullptr;
}

void TouchFilterTextures::_PostSwitch(int32_t on) {
  enabled_.store(on);
  // The stage model's flag and the applied value change on the window
  // thread, between frames.
  TouchFilterLinks* links = links_;
  links_->PostToWindowThread([this, links, on] {
    enabled_.store(on);
    applied_.store(on);
    if (on == 0 && links->HasStageModel()) links->ClearStageFilterFlag();
    links->SetPostprocessStep(on);
  });
}

void TouchFilterTextures::SetEnabled(int32_t on) {
  on = on != 0 ? 1 : 0;
  if (enabled_ == on && applied_ == on) return;
  _PostSwitch(on);
}

void TouchFilterTextures::SetupFromStage(const TouchFilterRecord* record) {
  if (record == nullptr || record->enabled == 0) {
    SetEnabled(0);
    return;
  }
  SetEnabled(1);
  texture_ = record->texture;
  offset_[0] = record->offset_x;
  offset_[1] = record->offset_y;
  offset_[2] = 0.0f;
  offset_[3] = 1.0f;
  angles_[0] = record->angle_x;
  angles_[1] = record->angle_y;
  angles_[2] = record->angle_z;
  angles_[3] = 1.0f;
  scale_[0] = record->scale_x;
  scale_[1] = record->scale_y;
  scale_[2] = scale_[3] = 1.0f;
  strength_ = record->strength;
  second_ = 0.5f;
  flags_[0] = flags_[1] = 1;
}

void TouchFilterTextures::ComputeTransform(float out[4][4]) const {
  const KtVector angles{angles_[0] * kDegreesToRadians, angles_[1] * kDegreesToRadians,
                        angles_[2] * kDegreesToRadians, 0.0f};
  KtQuaternion q;
  EulerToQuaternion(&q, &angles, kKtEulerZXY);
  KtMatrix rotation;
  QuaternionToMatrix(&rotation, &q);
  rotation.m[3][0] = offset_[0];
  rotation.m[3][1] = offset_[1];
  rotation.m[3][2] = 0.0f;
  rotation.m[3][3] = 1.0f;
  // scale x rotation-with-offset: a row vector is scaled, then rotated and offset.
  const float scale[4] = {scale_[0], scale_[1], 1.0f, 1.0f};
  for (int32_t r = 0; r < 4; ++r) {
    for (int32_t c = 0; c < 4; ++c) out[r][c] = scale[r] * rotation.m[r][c];
  }
}

void TouchFilterTextures::Update() {
  if (enabled_ == 0 || !links_->HasStageModel()) return;
  TouchFilterModelFields fields;
  ComputeTransform(fields.transform);
  fields.strength = strength_;
  fields.second = second_;
  fields.texture = texture_;
  fields.mode = flags_[0] != 0 ? 0 : 2;
  fields.second_flag = flags_[1] != 0 ? 1 : 0;
  links_->SetStageFilter(fields);
}
