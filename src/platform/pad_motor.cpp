#include "platform/pad_motor.h"

#include <algorithm>

namespace platform {
namespace {

float Clamp01(float value) { return value > 0.0f ? std::min(value, 1.0f) : 0.0f; }

}  // namespace

void RecordingPadMotorOutput::SetSpeeds(float left, float right) {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back({Clamp01(left), Clamp01(right)});
}

std::vector<PadMotorSpeeds> RecordingPadMotorOutput::GetCalls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

PadMotorSpeeds RecordingPadMotorOutput::GetLast() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_.empty() ? PadMotorSpeeds{} : calls_.back();
}

void RecordingPadMotorOutput::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.clear();
}

PadMotorOutput& GetNullPadMotorOutput() {
  static PadMotorOutput null_output;
  return null_output;
}

}  // namespace platform
