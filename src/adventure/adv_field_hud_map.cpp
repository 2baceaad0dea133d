// The HUD's minimap: the map of the current map id (adv_field_hud_map_table.h),
// small in the corner or large in the middle (Y toggles), north up or
// turning with the camera (the map-rotation option), the characters as dots
// and the rooms lit by the story's flags.
#include <cmath>
#include <cstdio>

#include "adventure/adv_field_hud.h"
#include "adventure/adv_field_hud_map_table.h"

namespace {

constexpr int32_t kSlotBase = 11, kSlotMap = 12, kSlotNorth = 13, kSlotCursor = 14, kSlotFrame = 15;
constexpr float kMapX = 1048.0f, kMapY = 967.0f;
// The game turns degrees into radians by 3.14 / 180 and back by 180 / 3.1415927.
constexpr float kDegToRad = 3.14f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.1415927f;

float Wrap(float a) { return a - std::floor(a / 720.0f + 0.5f) * 720.0f; }

// The angle of (x, z) in degrees, 0-360; a point at the centre has angle 0.
float AngleOf(float x, float z) {
  const float length = std::sqrt(x * x + z * z);
  if (length == 0.0f) return 0.0f;
  const float angle = std::acos(x / length) * kRadToDeg;
  return z < 0.0f ? 360.0f - angle : angle;
}

}  // namespace

void AdvFieldHud::SetMap(int32_t map_id) {
  int32_t index = AdvFieldHudMapTable::Find(map_id);
  if (world_->GetFlag(AdvFieldHudWorld::kFlagNoMap) != 0) index = -1;
  if (map_index_ >= 0) {
    for (int32_t i = kSlotBase; i <= kSlotFrame; ++i) _ReleaseSlot(i);
  }
  map_index_ = index;
  hud_shown_ = 0;
  map_countdown_ = 0;
  if (index < 0) return;
  for (int32_t i = kSlotBase; i <= kSlotFrame; ++i) states_[i] = kLoad;
}

void AdvFieldHud::_MapIn() {
  for (int32_t i = kSlotBase; i <= kSlotFrame; ++i) {
    if (flash_slots_[i] < 0 || !_Ready(i)) {
      _KeepLabel(i, map_mode_ == 1 ? "fl_in" : "fl_minimap_in");
      continue;
    }
    if (i != kSlotMap) flash_->SetAlpha(flash_slots_[i], map_mode_ == 1 ? 0.5f : 1.0f);
    flash_->GotoLabelName(flash_slots_[i], map_mode_ == 1 ? "fl_in" : "fl_minimap_in", 1);
  }
}

void AdvFieldHud::_MapOut() {
  for (int32_t i = kSlotBase; i <= kSlotFrame; ++i) _Play(i, map_mode_ == 1 ? "fl_out" : "fl_minimap_out");
}

void AdvFieldHud::_UpdateMap() {
  if (map_index_ < 0) return;
  if (world_->IsMenuOpen() == 0 && hud_shown_ != 0) {
    if (world_->IsButtonYTrigger() && map_countdown_ == 0) {
      map_mode_ = map_mode_ == 0 ? 1 : 0;
      map_countdown_ = 4;
      world_->Report(map_mode_ == 1 ? "exploration HUD: map large" : "exploration HUD: map small");
    } else {
      dot_count_ = world_->GetMapCharacters(dots_, AdvFieldHudWorld::kMaxDots);
      if (dot_count_ < 0 || dot_count_ > AdvFieldHudWorld::kMaxDots) dot_count_ = 0;
      _DrawMap();
    }
  }
  if (map_countdown_ > 0) {
    --map_countdown_;
    if (map_countdown_ == 3) {
      for (int32_t i = kSlotBase; i <= kSlotFrame; ++i) {
        if (flash_slots_[i] >= 0) flash_->SetVisible(flash_slots_[i], 0);
      }
    } else if (map_countdown_ == 2) {
      _MapIn();
    }
  }
  if (_Ready(kSlotMap)) _DrawRooms();
}

void AdvFieldHud::_DrawMap() {
  const AdvFieldHudMapRecord* record = AdvFieldHudMapTable::GetRecord(map_index_);
  if (record == nullptr) return;
  float cx = 0.0f, cz = 0.0f, yaw = 0.0f;
  world_->GetCameraPose(&cx, &cz, &yaw);
  const float s = record->scale, ox = record->offset_x, oy = record->offset_y, z0 = record->zoom;
  const int32_t base = flash_slots_[kSlotBase], map = flash_slots_[kSlotMap], north = flash_slots_[kSlotNorth];
  const int32_t cursor = flash_slots_[kSlotCursor], frame = flash_slots_[kSlotFrame];
  const bool large = map_mode_ == 1;
  float dot_x[AdvFieldHudWorld::kMaxDots] = {}, dot_y[AdvFieldHudWorld::kMaxDots] = {};
  if (world_->GetMapRotation() == 0) {
    if (large) {
      flash_->SetPosition(base, 960.0f, 540.0f);
      flash_->SetPosition(frame, 960.0f, 540.0f);
      flash_->SetPosition(map, ox + kMapX, oy + kMapY);
      flash_->SetPosition(north, kMapX - cx * s + ox, cz * s + kMapY + oy);
      flash_->SetPosition(cursor, kMapX - cx * s + ox, cz * s + kMapY + oy);
      flash_->SetChildPosition(map, "i_mask", 0.0f, 0.0f);
    } else {
      flash_->SetPosition(base, 1737.0f, 901.0f);
      flash_->SetPosition(map, cx * s * z0 + 1736.0f, 908.0f - cz * s * z0);
      flash_->SetPosition(north, 1736.0f, 902.0f);
      flash_->SetPosition(cursor, 1736.0f, 902.0f);
      flash_->SetPosition(frame, 1738.0f, 902.0f);
      flash_->SetChildPosition(map, "i_mask", -cx * s * z0, cz * s * z0 + 2.0f);
    }
    flash_->SetRotation(map, 0.0f);
    flash_->SetRotation(north, 0.0f);
    flash_->SetRotation(cursor, Wrap(yaw + 180.0f));
    flash_->SetChildRotation(map, "i_mask", 0.0f);
    for (int32_t k = 0; k < dot_count_; ++k) {
      const float x = dots_[k].x, z = dots_[k].z;
      dot_x[k] = large ? -x * s + ox + kMapX - 960.0f : cx * s * z0 - x * s * z0;
      dot_y[k] = large ? s * z + oy + kMapY - 540.0f : z * s * z0 - cz * s * z0;
    }
  } else {
    const float scale = large ? s : s * z0;
    const float d = std::sqrt(cx * cx + cz * cz) * scale;
    const float t = (AngleOf(-cx, -cz) + yaw + 180.0f) * kDegToRad;
    const float dx = std::cos(t) * d, dy = std::sin(t) * d;
    if (large) {
      flash_->SetPosition(base, 960.0f, 540.0f);
      flash_->SetPosition(map, 960.0f - dx, dy + 720.0f);
      flash_->SetPosition(north, 960.0f, 720.0f);
      flash_->SetPosition(cursor, 960.0f, 720.0f);
      flash_->SetPosition(frame, 960.0f, 720.0f);
    } else {
      flash_->SetPosition(base, 1736.0f, 908.0f);
      flash_->SetPosition(map, 1736.0f - dx, 908.0f + dy);
      flash_->SetPosition(north, 1736.0f, 908.0f);
      flash_->SetPosition(cursor, 1736.0f, 908.0f);
      flash_->SetPosition(frame, 1736.5f, 907.7f);
    }
    flash_->SetRotation(map, Wrap(180.0f - yaw));
    flash_->SetRotation(north, Wrap(180.0f - yaw));
    flash_->SetRotation(cursor, 0.0f);
    flash_->SetChildRotation(map, "i_mask", Wrap(yaw - 180.0f));
    flash_->SetChildPosition(map, "i_mask", dx, -dy);
    for (int32_t k = 0; k < dot_count_; ++k) {
      const float x = dots_[k].x != 0.0f ? dots_[k].x : 0.001f, z = dots_[k].z != 0.0f ? dots_[k].z : 0.001f;
      const float e = std::sqrt(x * x + z * z) * scale;
      const float u = (AngleOf(x, z) + yaw + 180.0f) * kDegToRad;
      dot_x[k] = -std::cos(u) * e - dx;
      dot_y[k] = std::sin(u) * e + dy;
    }
  }
  char part[16];
  for (int32_t k = 0; k < AdvFieldHudWorld::kMaxDots; ++k) {
    std::snprintf(part, sizeof(part), "p_chara_%03d", k);
    if (k < dot_count_) flash_->SetChildPosition(frame, part, dot_x[k], dot_y[k]);
    flash_->SetChildVisible(frame, part, k < dot_count_ ? 1 : 0);
  }
}

void AdvFieldHud::_DrawRooms() {
  const AdvFieldHudMapRecord* record = AdvFieldHudMapTable::GetRecord(map_index_);
  if (record == nullptr) return;
  const int32_t map = flash_slots_[kSlotMap];
  const uint32_t word = world_->GetFlagWord(16 + static_cast<int32_t>(record->flag_word));
  const auto bit = [word](int32_t n) { return static_cast<int32_t>((word >> n) & 1u); };
  switch (static_cast<int32_t>(record->floor_mode)) {
    case 1:
      flash_->SetChildVisible(map, "p_shadow_up", 0);
      flash_->SetChildVisible(map, "p_shadow_down", 1);
      flash_->SetChildVisible(map, "p_001_shadow", 0);
      flash_->SetChildVisible(map, "p_002_shadow", 0);
      flash_->SetChildVisible(map, "p_003_shadow", bit(18));
      break;
    case 2:
      flash_->SetChildVisible(map, "p_shadow_up", 1);
      flash_->SetChildVisible(map, "p_shadow_down", 0);
      flash_->SetChildVisible(map, "p_001_shadow", bit(16));
      flash_->SetChildVisible(map, "p_002_shadow", bit(17));
      flash_->SetChildVisible(map, "p_003_shadow", 0);
      break;
    case 3:
    case 4:
      flash_->SetChildVisible(map, "p_shadow_up", record->floor_mode == 4.0f ? 1 : 0);
      flash_->SetChildVisible(map, "p_shadow_down", record->floor_mode == 3.0f ? 1 : 0);
      break;
    default:
      break;
  }
  char part[16];
  const int32_t rooms = static_cast<int32_t>(record->rooms);
  for (int32_t k = 0; k < rooms && k < 16; ++k) {
    std::snprintf(part, sizeof(part), "p_000_%03d", k + 1);
    flash_->SetChildVisible(map, part, bit(16 + k));
  }
}
