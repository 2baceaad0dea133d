#include "trial/saiban_camera_director.h"

#include <algorithm>

#include "shell/degree_math.h"
#include "trial/saiban_court_world.h"
#include "trial/saiban_data_tables.h"
#include "trial/saiban_dof_request.h"

namespace {

// The look-around eases towards the stick's aim by this share a frame.
constexpr float kLookEase = 0.2f;

}  // namespace

SaibanCameraDirector::SaibanCameraDirector(const SaibanDataTables& tables, SaibanDofRequest& dof,
                                           SaibanCourtWorld& world)
    : tables_(tables), dof_(dof), world_(world) {
  for (int32_t i = 0; i < kCameras; ++i) controllers_[i] = std::make_unique<SaibanCameraController>(*this, i);
}

SaibanCameraDirector::~SaibanCameraDirector() = default;

void SaibanCameraDirector::SetEnabled(int32_t flag) {
  if (flag == enabled_) return;
  enabled_ = flag;
  if (flag == 0) dof_.Request(0);
}

void SaibanCameraDirector::SetTimeScale(float scale) {
  for (const std::unique_ptr<SaibanCameraController>& c : controllers_) c->SetTimeScale(scale);
}

void SaibanCameraDirector::Update(const SaibanLookInput& look) {
  if (enabled_ != 0) {
    for (const std::unique_ptr<SaibanCameraController>& c : controllers_) c->Update();
  }
  _UpdateLook(look);
}

void SaibanCameraDirector::_UpdateLook(const SaibanLookInput& look) {
  if (look_around == 0) {
    yaw_offset_ = pitch_offset_ = 0.0f;
    return;
  }
  if (look.mouse_drag != 0) {
    yaw_offset_ = std::clamp(yaw_offset_ + look.mouse_x, -kYawLimit, kYawLimit);
    pitch_offset_ = std::clamp(pitch_offset_ + look.mouse_y, -kPitchLimit, kPitchLimit);
    return;
  }
  yaw_offset_ += (look.stick_x * kYawLimit - yaw_offset_) * kLookEase;
  pitch_offset_ += (look.stick_y * kPitchLimit - pitch_offset_) * kLookEase;
}

void SaibanCameraDirector::RecordSeats() {
  for (Seat& seat : seats_) seat = Seat{};
  for (int32_t chara = 0; chara < kSeats; ++chara) {
    SaibanCharaView view;
    if (!world_.GetCharacter(chara, &view)) continue;
    const int32_t number = tables_.GetPositionNumber(chara);
    if (number < 0 || number >= kSeats) continue;
    Seat& seat = seats_[number];
    seat.valid = 1;
    seat.distance = Length2D(view.position[0], view.position[2]);
    seat.angle = AngleDegFromVector(view.position[0], view.position[2]);
    seat.height = view.position[1];
  }
}

bool SaibanCameraDirector::GetSeatDisplacement(int32_t chara, float* out3) const {
  SaibanCharaView view;
  if (!world_.GetCharacter(chara, &view)) return false;
  const int32_t number = tables_.GetPositionNumber(chara);
  if (number < 0 || number >= kSeats) return false;
  const Seat& seat = seats_[number];
  if (seat.valid == 0 || seat.distance == 0.0f) return false;
  const float distance = Length2D(view.position[0], view.position[2]);
  const float height = view.position[1];
  if (distance == seat.distance && height == seat.height) return false;
  out3[0] = PolarOffsetX(distance, seat.angle) - PolarOffsetX(seat.distance, seat.angle);
  out3[1] = height - seat.height;
  out3[2] = PolarOffsetY(distance, seat.angle) - PolarOffsetY(seat.distance, seat.angle);
  return true;
}
