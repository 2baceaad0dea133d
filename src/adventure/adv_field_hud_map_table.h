#pragma once
// The exploration maps the HUD's minimap knows: 40 records of ten floats
// (map id, scale in map pixels per world unit, map centre x and y, room
// count, the flag word's number, floor mode 0-4, large-map offset x and y,
// small-map zoom) and, beside them, the map picture's package.
#include <cstdint>

struct AdvFieldHudMapRecord {
  float map_id, scale, centre_x, centre_y, rooms, flag_word, floor_mode, offset_x, offset_y, zoom;
};

class AdvFieldHudMapTable {
 public:
  static constexpr int32_t kRecordCount = 40;
  // The record index of the map id, -1 for none.
  static int32_t Find(int32_t map_id);
  // Records 0-39 (null outside).
  static const AdvFieldHudMapRecord* GetRecord(int32_t index);
  // The picture package under "flash/" without ".ktc" ("" outside).
  static const char* GetPackage(int32_t index);
};
