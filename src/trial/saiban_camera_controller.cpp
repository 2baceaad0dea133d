#include "trial/saiban_camera_controller.h"

#include <algorithm>
#include <cstdio>

#include "kernel/log.h"
#include "kernel/random.h"
#include "shell/degree_math.h"
#include "trial/saiban_camera_director.h"
#include "trial/saiban_court_world.h"
#include "trial/saiban_data_tables.h"
#include "trial/saiban_dof_request.h"

namespace {

using Table = SaibanCameraDataTable;

// Ring shots of the seats beyond the sixteen: the judge's bench (16) and the
// gallery (17-21) stand higher and farther out.
constexpr int32_t kBenchSeat = 16;
constexpr float kBenchHeight = 60.0f, kBenchDistance = 20.0f;
constexpr int32_t kGalleryFirst = 17, kGalleryLast = 21;
constexpr float kGalleryHeight = 44.5f, kGalleryDistance = 33.0f;

float Lerp(float a, float b, float f) { return a == b ? a : a + (b - a) * f; }

// `value` brought within (centre - 180, centre + 180] by steps of 360.
float ShortWay(float value, float centre) {
  while (value <= centre - 180.0f) value += 360.0f;
  while (value > centre + 180.0f) value -= 360.0f;
  return value;
}

}  // namespace

SaibanCameraController::SaibanCameraController(SaibanCameraDirector& director, int32_t index)
    : director_(director), index_(index) {}

bool SaibanCameraController::_Character(SaibanCharaView* out) const {
  return character_ != -1 && director_.world().GetCharacter(character_, out);
}

float SaibanCameraController::_RingAngle() const {
  float base[3] = {};
  SaibanCharaView chara;
  if (!director_.world().GetStandBase(character_, base)) {
    if (!_Character(&chara)) return 0.0f;
    base[0] = chara.position[0];
    base[2] = chara.position[2];
  }
  return WrapDegrees(180.0f - AngleDegFromVector(base[0], base[2]));
}

SaibanCameraPose SaibanCameraController::_RowPose(const DataTableRow& row, bool end) const {
  SaibanCameraPose pose;
  float* values[Table::kPoseValues] = {&pose.rot, &pose.rot_z, &pose.height, &pose.len,
                                       &pose.fovy, &pose.up, &pose.pos};
  for (int32_t v = 0; v < Table::kPoseValues; ++v) *values[v] = end ? Table::GetEnd(row, v) : Table::GetStart(row, v);
  pose.dof = Table::GetDof(row);
  return pose;
}

void SaibanCameraController::_Convert(SaibanCameraPose* pose) {
  SaibanCharaView chara;
  // Without a model the row's values stand as they are.
  if (!_Character(&chara)) return;
  if (type_ == kRingShot) {
    const float h = chara.trial_height;
    reference_height_ = h;
    if (position_number_ == kBenchSeat) {
      pose->height += kBenchHeight;
      pose->len += kBenchDistance;
    } else if (position_number_ >= kGalleryFirst && position_number_ <= kGalleryLast) {
      pose->height += kGalleryHeight;
      pose->len += kGalleryDistance;
    }
    const float l = pose->len;
    pose->fovy *= 1.2f;
    pose->len = 5.0f - l * 0.1f;
    pose->height = pose->height * 0.01f * (h / 0.14f);
    if (pose->rot_z != 0.0f) {
      const float t = TanDeg(pose->rot_z) * (66.0f - l);
      pose->height -= ((h * 10.0f / 14.0f) * t - t) * 0.1f;
      pose->height += SinDeg(pose->rot_z) * pose->len;
    }
    return;
  }
  const float h = chara.second_trial_height;
  reference_height_ = h;
  const float* anchor = follow_ != 0 ? chara.position : chara.home;
  pose->fovy *= 1.2f;
  pose->len *= 0.1f;
  pose->up *= -1.0f;
  pose->height *= 0.01f;
  const float facing = WrapDegrees(director_.tables().GetAngle(character_) + pose->rot);
  pose->height -= 0.12f;
  pose->target[0] = anchor[0];
  pose->target[1] = pose->height + h + anchor[1];
  pose->target[2] = anchor[2];
  const float d = -PolarOffsetY(pose->len, pose->rot_z);
  pose->eye[0] = pose->target[0] + SinDeg(facing) * d;
  pose->eye[1] = pose->target[1] + PolarOffsetX(pose->len, pose->rot_z);
  pose->eye[2] = pose->target[2] + CosDeg(facing) * d;
}

void SaibanCameraController::Start(int32_t character, int32_t pattern, float speed, int32_t lead_in,
                                   int32_t interpolation, float lead_in_frames, int32_t follow) {
  if (director_.IsEnabled() == 0) return;
  const SaibanDataTables& tables = director_.tables();
  const DataTableRow first = tables.FindCameraRow(pattern);
  if (!first) {
    KtLog(KtLogLevel::kWarning, "SaibanCameraController %d: no camera pattern %d", index_, pattern);
    return;
  }
  lead_in_ = lead_in_frames != 0.0f && lead_in != 0 && Table::GetType(first) == type_ ? 1 : 0;
  speed_ = speed;
  interpolation_ = interpolation;
  follow_ = follow;
  active_ = 1;
  if (character >= 0) character_ = character;
  SaibanCharaView chara;
  position_number_ = _Character(&chara) ? tables.GetPositionNumber(character_) : -1;

  std::fill(chain_, chain_ + kChainLength, -1);
  chain_index_ = 0;
  looping_ = 0;
  chain_[0] = pattern;
  for (int32_t i = 0; i < kChainLength; ++i) {
    if (chain_[i] >= tables.GetCameraRowCount()) {
      // The table's end: the chain stops before a number it has no row for.
      if (i > 0) chain_[i] = -1;
      break;
    }
    const DataTableRow row = tables.FindCameraRow(chain_[i]);
    if (!row) {
      _EndChainBefore(i);
      break;
    }
    const int16_t loop = Table::GetLoop(row);
    if (loop == 1) {
      if (i < kChainLength - 1) chain_[i + 1] = chain_[i] + 1;
    } else if (loop == -1) {
      looping_ = 1;
      interpolation_ = kLinear;
      break;
    } else {
      break;
    }
  }
  if (lead_in_ != 0) {
    _StartLeadIn(speed_ > 0.0f ? lead_in_frames / speed_ : 0.0f);
  } else {
    _StartRow(chain_[0], character);
  }
  if (KtLogEnabled(KtLogLevel::kInfo)) {
    char chain[kChainLength * 8] = {};
    int32_t used = 0;
    for (int32_t i = 0; i < kChainLength && chain_[i] != -1 && used < static_cast<int32_t>(sizeof(chain)); ++i) {
      used += std::snprintf(chain + used, sizeof(chain) - static_cast<size_t>(used), " %d", chain_[i]);
    }
    KtLog(KtLogLevel::kInfo, "SaibanCameraController %d: character %d, chain%s%s%s", index_, character_, chain,
          lead_in_ != 0 ? ", with a lead-in" : "", looping_ != 0 ? ", the last row repeating" : "");
  }
}

void SaibanCameraController::_StartRow(int32_t pattern, int32_t character) {
  const DataTableRow row = director_.tables().FindCameraRow(pattern);
  type_ = Table::GetType(row);
  const float rate = speed_ * Table::GetSpeed(row);
  const float duration = speed_ > 0.0f && rate != 0.0f ? Table::GetFrame(row) / rate : 0.0f;
  SaibanCameraPose start = _RowPose(row, false);
  SaibanCameraPose end = _RowPose(row, true);
  if (type_ == kRingShot) {
    if (character < 0) {
      end.rot = end.rot - start.rot + current_.rot;
      start.rot = current_.rot;
    } else {
      const float angle = _RingAngle();
      start.rot += angle;
      end.rot += angle;
    }
  }
  if (character_ != -1) {
    _Convert(&start);
    _Convert(&end);
  }
  _SetSegment(start, end, duration);
}

void SaibanCameraController::_StartLeadIn(float duration) {
  const DataTableRow row = director_.tables().FindCameraRow(chain_[0]);
  type_ = Table::GetType(row);
  SaibanCameraPose start = current_;
  SaibanCameraPose end = _RowPose(row, false);
  if (type_ == kRingShot) end.rot += _RingAngle();
  // The move turns the short way round.
  start.rot = ShortWay(start.rot, end.rot);
  start.rot_z = ShortWay(start.rot_z, end.rot_z);
  if (character_ != -1) _Convert(&end);
  _SetSegment(start, end, duration);
}

void SaibanCameraController::_SetSegment(const SaibanCameraPose& start, const SaibanCameraPose& end, float duration) {
  start_ = start;
  end_ = end;
  current_ = start;
  counter_ = 0.0f;
  duration_ = duration;
  finished_ = 0;
  director_.dof().Request(start.dof);
}

void SaibanCameraController::SetShake(int32_t frames, float amplitude) {
  shake_remaining_ = shake_total_ = static_cast<float>(frames);
  shake_amplitude_ = amplitude;
  shake_current_ = 0.0f;
}

void SaibanCameraController::RestartShake(int32_t frames) {
  shake_remaining_ = shake_total_ = static_cast<float>(frames);
}

void SaibanCameraController::Update() {
  _Advance();
  _Reaim();
  _Interpolate();
  _Shake();
  _Apply();
}

void SaibanCameraController::_Advance() {
  if (active_ != 1 || finished_ != 0 || moves_held_.load()) return;
  counter_ += speed_ * time_scale_;
  if (counter_ < duration_) return;
  const float old_duration = duration_;
  if (lead_in_ == 0) ++chain_index_;
  if (chain_index_ >= kChainLength) {
    chain_index_ = kChainLength - 1;
    counter_ = std::min(counter_, duration_);
    finished_ = 1;
    return;
  }
  if (chain_[chain_index_] != -1 && !director_.tables().FindCameraRow(chain_[chain_index_])) {
    _EndChainBefore(chain_index_);
  }
  if (chain_[chain_index_] == -1) {
    _EndChain();
    return;
  }
  lead_in_ = 0;
  const float overshoot = counter_ - old_duration;
  _StartRow(chain_[chain_index_], character_);
  counter_ = std::min(overshoot, duration_);
}

void SaibanCameraController::_EndChainBefore(int32_t i) {
  KtLog(KtLogLevel::kWarning, "SaibanCameraController %d: no camera pattern %d; the chain ends before it", index_,
        chain_[i]);
  chain_[i] = -1;
}

void SaibanCameraController::_EndChain() {
  --chain_index_;
  if (looping_ == 0) {
    counter_ = std::min(counter_, duration_);
    finished_ = 1;
    active_ = 0;
    return;
  }
  // The last row repeats.
  if (duration_ <= 0.0f) {
    counter_ = 0.0f;
    return;
  }
  while (counter_ >= duration_) counter_ -= duration_;
  while (counter_ < 0.0f) counter_ += duration_;
}

void SaibanCameraController::_Reaim() {
  SaibanCharaView chara;
  if (!_Character(&chara)) return;
  const float height = type_ == kRingShot ? chara.trial_height : chara.second_trial_height;
  if (height == reference_height_) return;
  int32_t pattern = chain_[chain_index_];
  if (pattern == -1 && chain_index_ > 0) pattern = chain_[chain_index_ - 1];
  const DataTableRow row = director_.tables().FindCameraRow(pattern);
  if (row) {
    // The pose the segment heads for is rebuilt; its start only when it
    // came from the row too (a lead-in starts where the camera was).
    SaibanCameraPose start = _RowPose(row, false);
    SaibanCameraPose end = _RowPose(row, lead_in_ == 0);
    if (type_ == kRingShot) {
      const float angle = _RingAngle();
      start.rot += angle;
      end.rot += angle;
    }
    _Convert(&end);
    end_ = end;
    if (lead_in_ == 0) {
      _Convert(&start);
      start_ = start;
    }
  }
  reference_height_ = height;
}

void SaibanCameraController::_Interpolate() {
  if (counter_ >= duration_) {
    current_ = end_;
    return;
  }
  if (counter_ <= 0.0f) {
    current_ = start_;
    return;
  }
  float f = counter_ / duration_;
  if (interpolation_ == kSineOut) {
    f = SinDeg(f * 90.0f);
  } else if (interpolation_ != kLinear) {
    return;
  }
  if (type_ == kCharacterShot) {
    for (int32_t i = 0; i < 3; ++i) {
      current_.target[i] = Lerp(start_.target[i], end_.target[i], f);
      current_.eye[i] = Lerp(start_.eye[i], end_.eye[i], f);
    }
  }
  current_.rot = Lerp(start_.rot, end_.rot, f);
  current_.rot_z = Lerp(start_.rot_z, end_.rot_z, f);
  current_.height = Lerp(start_.height, end_.height, f);
  current_.len = Lerp(start_.len, end_.len, f);
  current_.fovy = Lerp(start_.fovy, end_.fovy, f);
  current_.up = Lerp(start_.up, end_.up, f);
  current_.pos = Lerp(start_.pos, end_.pos, f);
}

void SaibanCameraController::_Shake() {
  shake_current_ = 0.0f;
  if (shake_remaining_ == 0.0f || moves_held_.load()) return;
  if (shake_total_ <= 0.0f) {
    shake_current_ = shake_amplitude_;
    return;
  }
  shake_remaining_ -= time_scale_;
  if (shake_remaining_ > 0.0f) {
    shake_current_ = shake_remaining_ * shake_amplitude_ / shake_total_;
  } else {
    shake_remaining_ = 0.0f;
  }
}

void SaibanCameraController::_Apply() {
  SaibanCameraPose pose = current_;
  pose.rot += director_.GetYawOffset();
  pose.rot_z += director_.GetPitchOffset();
  SaibanCameraShot shot;
  SaibanCharaView chara;
  const bool has_model = _Character(&chara);
  const float chara_yaw = has_model ? director_.tables().GetAngle(character_) : 0.0f;
  if (type_ == kRingShot) {
    shot.yaw = WrapDegrees(pose.rot);
    shot.position[0] = -SinDeg(shot.yaw) * pose.len;
    shot.position[1] = pose.height;
    shot.position[2] = -CosDeg(shot.yaw) * pose.len;
    float seat[3];
    if (follow_ != 0 && has_model && director_.GetSeatDisplacement(character_, seat)) {
      for (int32_t i = 0; i < 3; ++i) shot.position[i] += seat[i];
    }
  } else {
    for (int32_t i = 0; i < 3; ++i) shot.position[i] = pose.eye[i];
    shot.yaw = WrapDegrees((360.0f - AngleDegFromVector(pose.target[0] - pose.eye[0], pose.target[2] - pose.eye[2])) +
                           180.0f);
  }
  shot.pitch = pose.rot_z;
  if (pose.pos != 0.0f && has_model) {
    const float d = pose.pos * 0.01f;
    const float a = 360.0f - chara_yaw - 90.0f;
    shot.position[0] += PolarOffsetX(d, a);
    shot.position[2] += PolarOffsetY(d, a);
  }
  if (shake_current_ > 0.0f) {
    for (float& p : shot.position) p += RandomFloat(shake_current_);
  }
  if (has_model && chara.expression >= 400 && chara.expression <= 499 && chara.sideways_offset != 0.0f) {
    const int32_t e = chara.expression;
    const bool right = e == 400 || e == 401 || e == 404;
    const float a = WrapDegrees(right ? chara_yaw + 90.0f : chara_yaw - 90.0f);
    shot.position[0] += SinDeg(a) * chara.sideways_offset;
    shot.position[2] += CosDeg(a) * chara.sideways_offset;
  }
  shot.fov = pose.fovy * 1.5f;
  shot.roll = -pose.up;
  director_.world().ApplyShot(index_, shot);
}
