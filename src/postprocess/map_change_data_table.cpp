#include "postprocess/map_change_data_table.h"

#include "kernel/random.h"

MapChangeDataTable* MapChangeDataTable::GetInstance() {
  static MapChangeDataTable table;
  return &table;
}

bool MapChangeDataTable::StartEffect(int32_t a, int32_t kind) {
  if (state_ != kIdle) return false;
  form_ = a != 0 ? 1 : 0;
  if (kind == kRandomKind) kind = RandomIntRange(0, kKinds - 1);
  kind_ = kind >= 0 && kind < kKinds ? kind : 0;
  frame_ = 0;
  start_ = return_ = 0;
  state_ = kCovering;
  ++start_count_;
  return true;
}

void MapChangeDataTable::Update() {
  switch (state_) {
    case kCovering:
      if (++frame_ >= kCoverFrames) {
        frame_ = 0;
        state_ = kCovered;
      }
      break;
    case kCovered:
      if (return_ != 0 || start_ != 0) {
        return_ = start_ = 0;
        frame_ = 0;
        state_ = kReturning;
      }
      break;
    case kReturning:
      if (++frame_ >= kReturnFrames) {
        frame_ = 0;
        state_ = kIdle;
      }
      break;
    default:
      break;
  }
}

void MapChangeDataTable::Reset() { *this = MapChangeDataTable(); }
