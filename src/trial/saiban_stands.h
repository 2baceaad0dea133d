#pragma once
// SaibanStands: the courtroom stands. Every character of the trial stands on
// a stand (an object of the world) around the centre; an entry links the
// character's model to its stand and moves both together: out or in along
// the character's direction, up or down, with a shake, and five stand
// performances move them all in fixed choreographies. The trial manager owns
// it, steps it once per logic frame and passes the debates' play speed on
// through SetSpeed; the world it moves is handed in at construction.
//
// Logic thread only.
#include <cstdint>

#include "trial/saiban_court_part.h"

class BgModel;
class CharaModel;
class CharaModelManager;
class ObjModel;
class ObjModelManager;

// What the stands move: the world's character models, objects and stage.
struct SaibanStandWorld {
  CharaModelManager& charas;
  ObjModelManager& objects;
  BgModel& stage;
};

// One character's stand. Radius and height are offsets from where the
// character stood when the entry was built; every timer advances by `step`.
class SaibanStand {
 public:
  static constexpr float kShakeFrames = 10.0f;
  static constexpr float kShakeAmplitude = 0.05f;

  // Links the slot's model to the stand object (both must exist).
  SaibanStand(const SaibanStandWorld& world, int32_t layout, int32_t chara_slot, ObjModel* stand);

  // A move to (radius, height) over `duration` frames after `delay` frames;
  // ignored while the character or the stand is gone, and when it would not
  // change either value. Below one frame without a shake first it jumps.
  void Move(float radius, float height, float duration, float delay, int32_t eased, int32_t shake_first,
            int32_t shake_at_end);
  void Update(const SaibanStandWorld& world, int32_t layout);

  int32_t charaSlot = 0;
  int32_t standObjectId = -1;
  CharaModel* chara = nullptr;
  uint32_t charaIdentity = 0;  // tells the slot's model from a later one
  ObjModel* stand = nullptr;
  int32_t moving = 0;
  int32_t stageLinked = 0;
  float radius = 0.0f, height = 0.0f;
  float direction = 0.0f;  // degrees, 0 up the z axis
  float startRadius = 0.0f, startHeight = 0.0f;
  float targetRadius = 0.0f, targetHeight = 0.0f;
  float moveElapsed = 0.0f;  // starts at minus the delay
  float moveDuration = 0.0f;
  float step = 1.0f;
  float offsetX = 0.0f, offsetY = 0.0f, offsetZ = 0.0f;
  float baseX = 0.0f, baseY = 0.0f, baseZ = 0.0f;
  float stageX = 0.0f, stageY = 0.0f, stageZ = 0.0f;
  int32_t returnPending = 0;
  float returnDelay = 0.0f;
  float returnDuration = 0.0f;
  int32_t eased = 0;
  int32_t shakeFirst = 0;
  int32_t shakeAtEnd = 0;
  int32_t shaking = 0;
  int32_t stopAfterShake = 0;
  float shakeElapsed = 0.0f;
  float shakeDuration = kShakeFrames;
  float shakeAmplitude = kShakeAmplitude;
  float shake1 = 0.0f, shake2 = 0.0f, shake3 = 0.0f;

 private:
  int32_t _Seat() const;
  void _Offsets(int32_t layout);
  void _StartShake(int32_t stop_after);
  void _MoveStep(int32_t layout);
  void _ShakeStep();
  void _Place(const SaibanStandWorld& world, int32_t layout);
};

class SaibanStands final : public SaibanCourtPart {
 public:
  static constexpr int32_t kEntryCount = 22;
  enum Layout : int32_t { kLayoutRing = 0, kLayoutFree = 1 };
  static constexpr int32_t kLastSeat = 16;  // seats 0-15 stand round, 16 apart

  explicit SaibanStands(const SaibanStandWorld& world) : world_(world) {}
  ~SaibanStands() override { _Clear(); }
  SaibanStands(const SaibanStands&) = delete;
  SaibanStands& operator=(const SaibanStands&) = delete;

  // Builds the entries the first time and whenever the layout changes.
  void SetLayout(int32_t layout);
  // On the first entry of that character (an unknown one does nothing).
  void MoveStand(int32_t chara, float radius, float height, float duration, float delay, int32_t eased,
                 int32_t shake_first, int32_t shake_at_end);
  // Back to rest over `duration` frames, eased, once `delay` frames have passed.
  void ScheduleReturn(int32_t chara, float duration, float delay);
  // Performance 1-5 from its first phase (once placed); 0 stops the one
  // running and puts seats 0-16 back to rest at once.
  void StartPerformance(int32_t n);
  // The step of every timer of the stands (the debate's play speed).
  void SetSpeed(float speed);
  // The character's position when its entry was built: false when it has none.
  bool GetStandBase(int32_t chara, float out[3]) const;
  // The performance's step, then every entry's.
  void Update() override;

  int32_t IsPlaced() const { return placed_; }
  int32_t GetLayout() const { return layout_; }
  int32_t GetPerformance() const { return performance_; }
  int32_t GetPhase() const { return phase_; }
  float GetSpeed() const { return speed_; }
  // Entry 0-21 in character-slot order; null past the last one.
  const SaibanStand* GetEntry(int32_t i) const { return i >= 0 && i < kEntryCount ? entries_[i] : nullptr; }

 private:
  void _Clear();
  SaibanStand* _Find(int32_t chara) const;
  // Moves every entry of that seat (saiban_stand_performances.cpp).
  void _MoveSeat(int32_t seat, float radius, float height, float duration, float delay, int32_t eased,
                 int32_t shake_first);
  void _Perform();
  void _StartPhase(int32_t phase, float duration);

  SaibanStandWorld world_;
  int32_t placed_ = 0;
  SaibanStand* entries_[kEntryCount] = {};
  int32_t layout_ = kLayoutRing;
  int32_t performance_ = 0;
  int32_t phase_ = 0;
  float elapsed_ = 0.0f;
  float duration_ = 0.0f;
  float speed_ = 1.0f;
};
