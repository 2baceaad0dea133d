#pragma once
// The pads' two vibration motors: left (large) and right (small), each at a
// speed from 0 (still) to 1 (full). The vibration service sets both once per
// logic frame when they change. Backends: the SDL game-controller rumble on
// every open controller (window runs), and a recording one that moves nothing
// and keeps what was asked (headless runs and tests).
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

class PadMotorOutput {
 public:
  virtual ~PadMotorOutput() = default;
  // Logic thread. Speeds outside 0-1 are clamped.
  virtual void SetSpeeds(float /*left*/, float /*right*/) {}
};

// What the motors were asked, in order.
struct PadMotorSpeeds {
  float left = 0.0f;
  float right = 0.0f;
};

class RecordingPadMotorOutput final : public PadMotorOutput {
 public:
  void SetSpeeds(float left, float right) override;
  std::vector<PadMotorSpeeds> GetCalls() const;
  PadMotorSpeeds GetLast() const;  // 0, 0 before any call
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<PadMotorSpeeds> calls_;
};

// The do-nothing motors (nothing installed).
PadMotorOutput& GetNullPadMotorOutput();
// Rumble through SDL's game controllers (needs SDL's game-controller system up).
std::unique_ptr<PadMotorOutput> CreateSdlPadMotorOutput();

}  // namespace platform
