#include "world/prog_world/prog_world_chara.h"

void ProgWorldChara::StartPlayerControl() {
  player_control_ = true;
  turn_ended_ = false;
  ++control_starts_;
}

void ProgWorldChara::EndPlayerTurn(int32_t kind, int32_t id) {
  // A result that comes with no turn running has no one to go to.
  if (!player_control_) return;
  player_control_ = false;
  turn_ended_ = true;
  turn_kind_ = kind;
  turn_id_ = id;
}

int32_t ProgWorldChara::TakeTurnResult(int32_t* kind, int32_t* id) {
  if (!turn_ended_) return 0;
  turn_ended_ = false;
  if (kind != nullptr) *kind = turn_kind_;
  if (id != nullptr) *id = turn_id_;
  return 1;
}
