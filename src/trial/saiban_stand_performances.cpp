// The five stand performances. Each first phase starts its moves and a wait;
// each wait counts by the stands' speed, and its end starts the next phase.
// Performances 1-4 (and stopping with 0) address stands by seat, 5 by
// character.
#include "trial/saiban_stands.h"
#include "world/objects/obj_model.h"

namespace {

constexpr int32_t kEased = 1;
constexpr int32_t kStraight = 0;

// Performance 3's start delays: the seat apart first, then round the ring.
float RiseDelay(int32_t seat) {
  if (seat == SaibanStands::kLastSeat) return 0.0f;
  if (seat < 8) return float(8 - seat) * 30.0f;
  return 270.0f + float(15 - seat) * 30.0f;
}

}  // namespace

void SaibanStands::_MoveSeat(int32_t seat, float radius, float height, float duration, float delay, int32_t eased,
                             int32_t shake_first) {
  for (SaibanStand* entry : entries_) {
    if (entry != nullptr && entry->stand != nullptr && entry->stand->seat == seat) {
      entry->Move(radius, height, duration, delay, eased, shake_first, 0);
    }
  }
}

void SaibanStands::StartPerformance(int32_t n) {
  if (placed_ == 0) return;
  performance_ = n;
  phase_ = 1;
  elapsed_ = duration_ = 0.0f;
  if (n != 0) return;
  phase_ = 0;
  for (int32_t seat = 0; seat <= kLastSeat; ++seat) _MoveSeat(seat, 0.0f, 0.0f, 0.0f, 0.0f, kStraight, 0);
}

void SaibanStands::_StartPhase(int32_t phase, float duration) {
  phase_ = phase;
  elapsed_ = 0.0f;
  duration_ = duration;
}

void SaibanStands::_Perform() {
  if (performance_ == 0) return;
  if (phase_ != 1) {
    elapsed_ += speed_;
    if (elapsed_ < duration_) return;
  }
  switch (performance_ * 10 + phase_) {
    case 11:  // all back to rest
      for (int32_t seat = 0; seat <= kLastSeat; ++seat) _MoveSeat(seat, 0.0f, 0.0f, 60.0f, 0.0f, kEased, 0);
      return _StartPhase(2, 60.0f);
    case 21:  // the wave out, then its mirror, then back
    case 22:
      for (int32_t seat = 0; seat < kLastSeat; ++seat) {
        const float out = (seat % 2 == 0) == (phase_ == 1) ? 0.5f : -0.5f;
        _MoveSeat(seat, out, 0.0f, 80.0f, 0.0f, kEased, 0);
      }
      return _StartPhase(phase_ + 1, 60.0f);
    case 23:
      for (int32_t seat = 0; seat < kLastSeat; ++seat) _MoveSeat(seat, 0.0f, 0.0f, 150.0f, 0.0f, kEased, 0);
      return _StartPhase(4, 150.0f);
    case 31:  // the stands rise one after the other, each shaking first
      for (int32_t seat = 0; seat <= kLastSeat; ++seat) {
        _MoveSeat(seat, 0.0f, 15.0f, 800.0f, RiseDelay(seat), kStraight, 1);
      }
      return _StartPhase(2, 1120.0f);
    case 41:  // all sunk at once, then up again in pairs across the ring
      _MoveSeat(kLastSeat, 0.0f, -3.0f, 0.0f, 0.0f, kStraight, 0);
      for (int32_t seat = 0; seat < kLastSeat; ++seat) _MoveSeat(seat, 0.3f, -3.0f, 0.0f, 0.0f, kStraight, 0);
      _MoveSeat(kLastSeat, 0.0f, 0.0f, 60.0f, 0.0f, kEased, 0);
      for (int32_t i = 0; i < 8; ++i) {
        _MoveSeat(i, 0.3f, 0.0f, 60.0f, 8.0f * float(i), kStraight, 0);
        _MoveSeat(i + 8, 0.3f, 0.0f, 60.0f, 8.0f * float(i), kStraight, 0);
      }
      return _StartPhase(2, 116.0f);
    case 51:  // the round's characters come back to rest and shake
      for (int32_t chara = 0; chara < kLastSeat; ++chara) MoveStand(chara, 0.0f, 0.0f, 30.0f, 0.0f, kStraight, 0, 1);
      return _StartPhase(2, 30.0f);
    default:  // the last wait is over (or a performance this table lacks)
      performance_ = 0;
      phase_ = 0;
  }
}
