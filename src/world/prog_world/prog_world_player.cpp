// The player's walk and turn on the program world's field: the pad moves the
// player's character, decide talks to the character or examines the object
// nearest to it within reach, and the turn's result waits for the scene's
// controller.
#include <cmath>

#include "world/prog_world/prog_world_manager.h"

namespace {

float Distance(float ax, float ay, float bx, float by) { return std::hypot(bx - ax, by - ay); }

}  // namespace

bool ProgWorldManager::FindInReach(int32_t* kind, int32_t* id) const {
  const ProgWorldChara* hero = nullptr;
  for (const ProgWorldChara* chara : charas_) {
    if (chara != nullptr && chara->GetId() == 0) hero = chara;
  }
  if (hero == nullptr) return false;
  // The nearest one within reach; a character before an object at the same distance.
  float best = kReach;
  int32_t found_kind = 0, found_id = -1;
  for (const ProgWorldChara* other : charas_) {
    if (other == nullptr || other == hero) continue;
    const float d = Distance(hero->x, hero->y, other->x, other->y);
    if (d <= best) {
      best = d;
      found_kind = kTurnTalk;
      found_id = other->GetId();
    }
  }
  for (const ProgWorldObject& object : objects_) {
    if (object.GetId() < 0) continue;
    const float d = Distance(hero->x, hero->y, object.x, object.y);
    if (d < best) {
      best = d;
      found_kind = kTurnExamine;
      found_id = object.GetId();
    }
  }
  if (found_id < 0) return false;
  if (kind != nullptr) *kind = found_kind;
  if (id != nullptr) *id = found_id;
  return true;
}

void ProgWorldManager::StepPlayer(const PlayerPad& pad) {
  ProgWorldChara* hero = FindChara(0);
  if (hero == nullptr || !hero->IsPlayerControlled()) return;
  if (pad.menu) {
    hero->EndPlayerTurn(kTurnMenu, 0);
    return;
  }
  int32_t kind = 0, id = -1;
  if (pad.decide && FindInReach(&kind, &id)) {
    hero->EndPlayerTurn(kind, id);
    return;
  }
  const float length = std::hypot(pad.x, pad.y);
  if (length < 0.2f) return;
  // A diagonal walks no faster than a straight line.
  const float scale = length > 1.0f ? kWalkSpeed / length : kWalkSpeed;
  hero->x += pad.x * scale;
  hero->y += pad.y * scale;
}
