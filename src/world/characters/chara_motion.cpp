#include "world/characters/chara_motion.h"

#include "world/characters/chara_model.h"
#include "world/characters/chara_model_manager.h"

namespace {

bool Lookup(int32_t point, CharaPoint* out) {
  const CharaModelManager* manager = CharaModelManager::GetInstance();
  return point >= 0 && manager != nullptr && manager->LookupPoint(point, out);
}

}  // namespace

void CharaMotion::QueueWaitStep(int32_t step, int32_t motion, int32_t time, float x, float y, float z) {
  Step* s = _Step(step);
  if (s == nullptr) return;
  *s = Step{kStepWait, motion, time, {x, y, z}, y <= kKeepPlaceY};
}

void CharaMotion::QueueWaitStepAtKey(int32_t step, int32_t motion, int32_t time, int32_t point) {
  CharaPoint p;
  if (_Step(step) == nullptr || !Lookup(point, &p)) return;
  *_Step(step) = Step{kStepWait, motion, time, {p.position[0], p.position[1], p.position[2]}, false};
}

void CharaMotion::QueueMoveStep(int32_t step, int32_t motion, float x, float y, float z) {
  Step* s = _Step(step);
  if (s == nullptr) return;
  *s = Step{kStepMove, motion, 0, {x, y, z}, false};
}

void CharaMotion::QueueMoveStepToKey(int32_t step, int32_t motion, int32_t point) {
  CharaPoint p;
  if (_Step(step) == nullptr || !Lookup(point, &p)) return;
  *_Step(step) = Step{kStepMove, motion, 0, {p.position[0], p.position[1], p.position[2]}, false};
}

int32_t CharaMotion::StartQueue() {
  for (const Step& s : steps_) {
    if (s.kind != kStepNone) {
      queue_running_ = true;
      return 1;
    }
  }
  return 0;
}

const CharaMotion::Step& CharaMotion::GetStep(int32_t step) const {
  static const Step kNone;
  return step >= 0 && step < kStepCount ? steps_[step] : kNone;
}

void CharaMotion::SetStop(int32_t value) {
  mode_ = kModeStop;
  route_kind_ = 0;
  mode_values_[0] = value;
}

void CharaMotion::SetMove(int32_t a, int32_t b) {
  mode_ = kModeMove;
  route_kind_ = 0;
  mode_values_[0] = a;
  mode_values_[1] = b;
}

void CharaMotion::SetSearch(int32_t a, int32_t b, int32_t c) {
  mode_ = kModeSearch;
  route_kind_ = 0;
  mode_values_[0] = a;
  mode_values_[1] = b;
  mode_values_[2] = c;
}

void CharaMotion::SetWalk(const int32_t (&values)[kValueCount]) {
  mode_ = kModeRoute;
  route_kind_ = 1;
  for (int32_t i = 0; i < kValueCount; ++i) mode_values_[i] = values[i];
}

void CharaMotion::SetRun(const int32_t (&values)[kValueCount]) {
  mode_ = kModeRoute;
  route_kind_ = 2;
  for (int32_t i = 0; i < kValueCount; ++i) mode_values_[i] = values[i];
}

void CharaMotion::SetIdle(int32_t motion, float speed) {
  motion_ = motion;
  if (speed >= 0.0f) speed_ = speed;
}

void CharaMotion::SetAnim(int32_t motion, int32_t point) {
  CharaPoint p;
  if (owner_ != nullptr && Lookup(point, &p)) {
    for (int32_t i = 0; i < 3; ++i) owner_->position[i] = p.position[i];
    owner_->rotation[1] = p.rotation[1];
  }
  motion_ = motion;
}

void CharaMotion::SetRobotAnim(int32_t motion, int32_t point) {
  CharaPoint p;
  if (owner_ != nullptr && Lookup(point, &p)) {
    for (int32_t i = 0; i < 3; ++i) owner_->position[i] = p.position[i];
    owner_->rotation[1] = p.rotation[1];
  }
  if (owner_ != nullptr && owner_->GetExtraMotion() != nullptr) owner_->GetExtraMotion()->Start(motion, -1.0f);
}

void CharaMotion::SetPause(int32_t on) { paused_ = on != 0 ? 1 : 0; }
