#pragma once
// CharaReaction: the short procedural moves a character model plays on top of
// its placement (a bouncing appearance, a sway, a nod, hops, a spin, squash
// and stretch, jitter, breathing). Each move runs a phase from a negative
// start (the delay, during which kinds 0-5 keep the character hidden) to its
// end value; the offsets and the scale factor it leaves each frame are what
// the model's renderer adds to (and multiplies into) the placement.
//
// Stepped once per logic frame by its CharaModel.
#include <cstdint>

class CharaReaction {
 public:
  enum Kind : int32_t {
    kBounce = 0,
    kSway = 1,
    kNod = 2,
    kHop = 3,
    kSquash = 4,
    kSpin = 5,
    kJitter = 6,
    kSlowBreath = 7,
    kQuickBreath = 8,
  };
  static constexpr int32_t kKindCount = 9;

  // Starts the move: the phase begins at -delay and advances by the speed
  // (times the kind's rate once it is not negative). A speed of 0 or less
  // finishes it at once, and so does a kind outside 0-8.
  void Start(int32_t kind, float speed, float delay);
  // Stops any move: shown, offsets cleared.
  void Stop();
  // No move runs, or it has finished (kinds 6-8 never finish by themselves).
  bool IsDone() const { return !running_ || finished_; }
  // One logic frame.
  void Step();

  // The speed the running move advances with (the appearance doubles it
  // while the cancel action is held).
  void SetSpeed(float speed) { speed_ = speed; }
  float GetSpeed() const { return speed_; }
  int32_t GetKind() const { return kind_; }
  bool IsRunning() const { return running_; }
  float GetPhase() const { return phase_; }
  // False while a delayed move keeps the character hidden.
  bool IsVisible() const { return visible_; }
  const float* GetPositionOffset() const { return position_; }
  const float* GetRotationOffset() const { return rotation_; }  // degrees
  const float* GetScale() const { return scale_; }

 private:
  void _Reset();
  // The kind's end value (0: never ends) and its rate at phase p.
  static float _End(int32_t kind);
  static float _Rate(int32_t kind, float p);
  // The offsets of a finite kind at phase p (0 <= p < end).
  void _Apply(float p);

  int32_t kind_ = kBounce;
  bool visible_ = true;
  bool running_ = false;
  bool finished_ = false;
  float phase_ = 0.0f;
  float speed_ = 1.0f;
  float position_[3] = {};
  float rotation_[3] = {};
  float scale_[3] = {1.0f, 1.0f, 1.0f};
};
