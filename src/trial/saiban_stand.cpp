// One courtroom stand: its moves, shakes and the positions it writes.
#include <algorithm>
#include <cmath>

#include "kernel/random.h"
#include "shell/degree_math.h"
#include "trial/saiban_stands.h"
#include "world/stage/bg_model.h"
#include "world/characters/chara_model_manager.h"
#include "world/objects/obj_model.h"

namespace {

constexpr int32_t kAnimeLoop = 1;   // the stage object's "loop" animation: a stand at rest
constexpr int32_t kAnimeMoved = 2;  // its first numbered animation: a stand moved out

BgModelStageObject* StageObjectOf(BgModel& stage, const ObjModel* stand) {
  return stand != nullptr && stand->stage_object >= 0 ? stage.GetStageObject(stand->stage_object) : nullptr;
}

}  // namespace

SaibanStand::SaibanStand(const SaibanStandWorld& world, int32_t layout, int32_t chara_slot, ObjModel* stand_object)
    : charaSlot(chara_slot), chara(world.charas.GetCharaModel(chara_slot)), stand(stand_object) {
  standObjectId = stand != nullptr ? stand->GetObjectId() : -1;
  if (chara != nullptr) {
    charaIdentity = chara->GetIdentity();
    baseX = chara->position[0];
    baseY = chara->position[1];
    baseZ = chara->position[2];
  }
  direction = AngleDegFromVector(baseX, baseZ);
  if (stand == nullptr) return;
  if (layout == SaibanStands::kLayoutRing) {
    if (BgModelStageObject* object = StageObjectOf(world.stage, stand)) {
      stageX = object->position[0];
      stageY = object->position[1];
      stageZ = object->position[2];
      object->PlayAnime(kAnimeLoop, 1, 0.0f);
    }
    stageLinked = 1;
  } else {
    stand->SetMode(3);
  }
}

int32_t SaibanStand::_Seat() const { return stand != nullptr ? stand->seat : -1; }

void SaibanStand::Move(float to_radius, float to_height, float duration, float delay, int32_t ease,
                       int32_t shake_first, int32_t shake_at_end) {
  if (chara == nullptr || stand == nullptr) return;
  if (to_radius == radius && to_height == height) return;
  startRadius = radius;
  startHeight = height;
  targetRadius = to_radius;
  targetHeight = to_height;
  moveDuration = duration;
  moveElapsed = -delay;
  eased = ease;
  shakeFirst = shake_first;
  shakeAtEnd = shake_at_end;
  shaking = 0;
  if (duration < 1.0f && shake_first == 0) {
    radius = targetRadius;
    height = targetHeight;
    _Offsets(SaibanStands::kLayoutRing);  // a jump takes the ring's offsets whatever the layout
    moving = 0;
    return;
  }
  shake1 = shake2 = shake3 = 0.0f;
  moving = 1;
}

void SaibanStand::_Offsets(int32_t layout) {
  offsetY = height;
  if (layout == SaibanStands::kLayoutRing) {
    offsetX = PolarOffsetX(radius, direction);
    offsetZ = PolarOffsetY(radius, direction);
    return;
  }
  // The free layout's stands stand in two rows facing each other and one at the head.
  const int32_t seat = _Seat();
  offsetX = seat < 8 ? radius : seat < SaibanStands::kLastSeat ? -radius : 0.0f;
  offsetZ = seat >= SaibanStands::kLastSeat ? -radius : 0.0f;
}

void SaibanStand::_StartShake(int32_t stop_after) {
  shaking = 1;
  stopAfterShake = stop_after;
  shakeElapsed = 0.0f;
  shakeDuration = kShakeFrames;
  shakeAmplitude = kShakeAmplitude;
}

void SaibanStand::_MoveStep(int32_t layout) {
  if (moving == 0 || moveDuration < 1.0f || moveElapsed == moveDuration) return;
  moveElapsed = std::min(moveElapsed + step, moveDuration);
  if (moveElapsed < 0.0f) return;
  if (shakeFirst != 0) {
    // Shake through ten frames of delay, then move.
    shakeFirst = 0;
    moveElapsed = -kShakeFrames;
    _StartShake(0);
    return;
  }
  float t = moveElapsed / moveDuration;
  if (eased != 0) t = SinDeg(t * 90.0f);
  radius = t * (targetRadius - startRadius) + startRadius;
  height = t * (targetHeight - startHeight) + startHeight;
  _Offsets(layout);
  if (moveElapsed < moveDuration) return;
  if (shakeAtEnd != 0) {
    _StartShake(1);
  } else {
    moving = 0;
  }
}

void SaibanStand::_ShakeStep() {
  if (shaking == 0) return;
  shakeElapsed = std::min(shakeElapsed + step, shakeDuration);
  const float a = (shakeDuration - shakeElapsed) * shakeAmplitude / shakeDuration;
  shake1 = a > 0.0f ? RandomFloatRange(-a, a) : 0.0f;
  shake2 = a > 0.0f ? RandomFloatRange(-a, a) : 0.0f;
  if (shakeElapsed < shakeDuration) return;
  shaking = 0;
  if (stopAfterShake == 1) moving = 0;
}

void SaibanStand::_Place(const SaibanStandWorld& world, int32_t layout) {
  if (chara != nullptr) {
    chara->position[0] = baseX + offsetX + shake1;
    chara->position[1] = baseY + offsetY + shake3;
    chara->position[2] = baseZ + offsetZ + shake2;
  }
  if (stand == nullptr) return;
  BgModelStageObject* object = layout == SaibanStands::kLayoutRing ? StageObjectOf(world.stage, stand) : nullptr;
  if (layout == SaibanStands::kLayoutRing && stand->stage_object >= 0) {
    if (object != nullptr) {
      object->position[0] = stageX + offsetX + shake1;
      object->position[1] = stageY + offsetY + shake2;
      object->position[2] = stageZ + offsetZ + shake3;
    }
  } else {
    stand->position[0] = offsetX + shake1;
    stand->position[1] = offsetY + shake2;
    stand->position[2] = offsetZ + shake3;
  }
  if (stageLinked == 0 || object == nullptr) return;
  const int32_t kind = radius == 0.0f && height == 0.0f ? kAnimeLoop : kAnimeMoved;
  if (object->GetAnimeKind() != kind) object->PlayAnime(kind, 1, 0.0f);
}

void SaibanStand::Update(const SaibanStandWorld& world, int32_t layout) {
  // A slot that now holds another model, or an object id that now names
  // another object, is no longer this entry's to move.
  const CharaModel* now = world.charas.GetCharaModel(charaSlot);
  if (chara != nullptr && (now != chara || now->GetIdentity() != charaIdentity)) chara = nullptr;
  if (stand != nullptr && world.objects.FindObject(standObjectId) != stand) stand = nullptr;
  if (returnPending != 0) {
    returnDelay -= step;
    if (returnDelay <= 0.0f) {
      returnPending = 0;
      Move(0.0f, 0.0f, returnDuration, 0.0f, 1, 0, 0);
    }
  }
  _MoveStep(layout);
  _ShakeStep();
  _Place(world, layout);
}
