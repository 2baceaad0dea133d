#include "trial/rebuttal_slashes.h"

#include <algorithm>

#include "kernel/degree_math.h"
#include "trial/rebuttal_host.h"
#include "trial/trial_hud_link.h"

namespace {

constexpr float kCentre[2] = {960.0f, 540.0f};

void PointAt(float radius, float angle, float* out) {
  out[0] = kCentre[0] + PolarOffsetX(radius, angle);
  out[1] = kCentre[1] + PolarOffsetY(radius, angle);
}

}  // namespace

void Slash::Start(float at_angle) {
  kind = 0;
  state = kStarting;
  active = 1;
  finished = completed = 0;
  angle = at_angle;
  distance = -kReach;
  endDistance = kReach;
  speed = kSpeed;
  PointAt(kReach, angle, current);
  previous[0] = current[0];
  previous[1] = current[1];
}

int32_t Slashes::Add(float angle) {
  for (int32_t i = 0; i < kSlots; ++i) {
    if (slots[i] != nullptr) continue;
    slots[i] = std::make_unique<Slash>();
    slots[i]->slot = i;
    slots[i]->Start(angle);
    ++started;
    return i;
  }
  return -1;
}

void Slashes::Update() {
  for (auto& slash : slots) {
    if (slash == nullptr) continue;
    Slash& s = *slash;
    switch (s.state) {
      case Slash::kStarting:
        host_.PlaySe("Q7_SE_372");
        hud_.PlayDebateEvent(kSlashCue);
        s.state = Slash::kSweeping;
        break;
      case Slash::kSweeping:
        s.distance = std::min(s.distance + s.speed, s.endDistance);
        s.previous[0] = s.current[0];
        s.previous[1] = s.current[1];
        PointAt(-s.distance, s.angle, s.current);
        if (s.distance >= s.endDistance) {
          s.state = Slash::kEnding;
          s.completed = 1;
        }
        break;
      case Slash::kEnding:
        s.finished = 1;
        s.completed = 0;
        s.active = 0;
        s.state = Slash::kIdle;
        break;
      default:
        break;
    }
    if (s.active == 0) slash.reset();
  }
}

bool Slashes::GetSegment(int32_t i, int32_t which, float* out) const {
  if (i < 0 || i >= kSlots || slots[i] == nullptr || slots[i]->finished != 0 || out == nullptr) return false;
  const float* p = which == 0 ? slots[i]->current : slots[i]->previous;
  out[0] = p[0];
  out[1] = p[1];
  return true;
}

bool Slashes::IsIdle() const {
  for (const auto& slash : slots) {
    if (slash != nullptr && slash->finished == 0) return false;
  }
  return true;
}
