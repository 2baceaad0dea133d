#include "adventure/adv_field_hud_map_table.h"

namespace {

// Maps sharing a picture share its scale and rooms; the first floor map's
// records alternate between its two floors in the listed order.
constexpr AdvFieldHudMapRecord kRecords[AdvFieldHudMapTable::kRecordCount] = {
    {4.0f, 19.6194f, 1048.0f, 967.0f, 3.0f, 4.0f, 0.0f, 0.0f, -400.0f, 0.4f},
    {50.0f, 19.6194f, 1048.0f, 967.0f, 3.0f, 4.0f, 0.0f, 0.0f, -400.0f, 0.4f},
    {74.0f, 19.6194f, 1048.0f, 967.0f, 3.0f, 4.0f, 0.0f, 0.0f, -400.0f, 0.4f},
    {504.0f, 19.6194f, 1048.0f, 967.0f, 3.0f, 4.0f, 0.0f, 0.0f, -400.0f, 0.4f},
    {950.0f, 9.2886f, 1048.0f, 967.0f, 3.0f, 1.0f, 2.0f, 0.0f, -60.0f, 0.4f},
    {1.0f, 9.2886f, 1048.0f, 967.0f, 3.0f, 1.0f, 2.0f, 0.0f, -60.0f, 0.4f},
    {42.0f, 9.2886f, 1048.0f, 967.0f, 3.0f, 1.0f, 1.0f, 0.0f, -60.0f, 0.4f},
    {51.0f, 9.2886f, 1048.0f, 967.0f, 3.0f, 1.0f, 2.0f, 0.0f, -60.0f, 0.4f},
    {52.0f, 9.2886f, 1048.0f, 967.0f, 3.0f, 1.0f, 1.0f, 0.0f, -60.0f, 0.4f},
    {70.0f, 9.2886f, 1048.0f, 967.0f, 3.0f, 1.0f, 2.0f, 0.0f, -60.0f, 0.4f},
    {71.0f, 9.2886f, 1048.0f, 967.0f, 3.0f, 1.0f, 1.0f, 0.0f, -60.0f, 0.4f},
    {501.0f, 9.2886f, 1048.0f, 967.0f, 3.0f, 1.0f, 2.0f, 0.0f, -60.0f, 0.4f},
    {542.0f, 9.2886f, 1048.0f, 967.0f, 3.0f, 1.0f, 1.0f, 0.0f, -60.0f, 0.4f},
    {570.0f, 9.2886f, 1048.0f, 967.0f, 3.0f, 1.0f, 2.0f, 0.0f, -60.0f, 0.4f},
    {571.0f, 9.2886f, 1048.0f, 967.0f, 3.0f, 1.0f, 1.0f, 0.0f, -60.0f, 0.4f},
    {2.0f, 9.32f, 1048.0f, 967.0f, 7.0f, 2.0f, 0.0f, 0.0f, -200.0f, 0.4f},
    {53.0f, 9.32f, 1048.0f, 967.0f, 7.0f, 2.0f, 0.0f, 0.0f, -200.0f, 0.4f},
    {72.0f, 9.32f, 1048.0f, 967.0f, 7.0f, 2.0f, 0.0f, 0.0f, -200.0f, 0.4f},
    {502.0f, 9.32f, 1048.0f, 967.0f, 7.0f, 2.0f, 0.0f, 0.0f, -200.0f, 0.4f},
    {572.0f, 9.32f, 1048.0f, 967.0f, 7.0f, 2.0f, 0.0f, 0.0f, -200.0f, 0.4f},
    {3.0f, 9.2622f, 1048.0f, 967.0f, 5.0f, 3.0f, 0.0f, 0.0f, -250.0f, 0.4f},
    {54.0f, 9.2622f, 1048.0f, 967.0f, 5.0f, 3.0f, 0.0f, 0.0f, -250.0f, 0.4f},
    {73.0f, 9.2622f, 1048.0f, 967.0f, 5.0f, 3.0f, 0.0f, 0.0f, -250.0f, 0.4f},
    {573.0f, 9.2622f, 1048.0f, 967.0f, 5.0f, 3.0f, 0.0f, 0.0f, -250.0f, 0.4f},
    {5.0f, 10.5537f, 1048.0f, 967.0f, 8.0f, 5.0f, 0.0f, 0.0f, -60.0f, 0.4f},
    {55.0f, 10.5537f, 1048.0f, 967.0f, 8.0f, 5.0f, 0.0f, 0.0f, -60.0f, 0.4f},
    {6.0f, 12.21525f, 1048.0f, 967.0f, 4.0f, 6.0f, 0.0f, 0.0f, -16.0f, 0.4f},
    {56.0f, 12.21525f, 1048.0f, 967.0f, 4.0f, 6.0f, 0.0f, 0.0f, -16.0f, 0.4f},
    {45.0f, 9.25f, 1048.0f, 967.0f, 2.0f, 45.0f, 0.0f, 0.0f, 0.0f, 0.4f},
    {247.0f, 1.848f, 1048.0f, 967.0f, 10.0f, 249.0f, 3.0f, 64.0f, -424.0f, 0.4f},
    {248.0f, 1.848f, 1048.0f, 967.0f, 10.0f, 249.0f, 4.0f, 64.0f, -424.0f, 0.4f},
    {249.0f, 1.848f, 1048.0f, 967.0f, 10.0f, 249.0f, 3.0f, 64.0f, -424.0f, 0.4f},
    {251.0f, 1.848f, 1048.0f, 967.0f, 10.0f, 249.0f, 4.0f, 64.0f, -424.0f, 0.4f},
    {255.0f, 1.848f, 1048.0f, 967.0f, 10.0f, 249.0f, 3.0f, 64.0f, -424.0f, 0.4f},
    {256.0f, 1.848f, 1048.0f, 967.0f, 10.0f, 249.0f, 4.0f, 64.0f, -424.0f, 0.4f},
    {258.0f, 1.848f, 1048.0f, 967.0f, 10.0f, 249.0f, 3.0f, 64.0f, -424.0f, 0.4f},
    {259.0f, 1.848f, 1048.0f, 967.0f, 10.0f, 249.0f, 4.0f, 64.0f, -424.0f, 0.4f},
    {262.0f, 1.848f, 1048.0f, 967.0f, 10.0f, 249.0f, 3.0f, 64.0f, -424.0f, 0.4f},
    {263.0f, 1.848f, 1048.0f, 967.0f, 10.0f, 249.0f, 4.0f, 64.0f, -424.0f, 0.4f},
    {266.0f, 1.848f, 1048.0f, 967.0f, 10.0f, 249.0f, 3.0f, 64.0f, -424.0f, 0.4f},
};

constexpr const char* kPackages[AdvFieldHudMapTable::kRecordCount] = {
    "adv/adv_map_006", "adv/adv_map_006", "adv/adv_map_006", "adv/adv_map_006", "adv/adv_map_000_000_taiken",
    "adv/adv_map_000", "adv/adv_map_000", "adv/adv_map_000", "adv/adv_map_000", "adv/adv_map_000",
    "adv/adv_map_000", "adv/adv_map_000", "adv/adv_map_000", "adv/adv_map_000", "adv/adv_map_000",
    "adv/adv_map_001", "adv/adv_map_001", "adv/adv_map_001", "adv/adv_map_001", "adv/adv_map_001",
    "adv/adv_map_002", "adv/adv_map_002", "adv/adv_map_002", "adv/adv_map_002", "adv/adv_map_003",
    "adv/adv_map_003", "adv/adv_map_004", "adv/adv_map_004", "adv/adv_map_005", "adv/adv_map_007",
    "adv/adv_map_007", "adv/adv_map_007", "adv/adv_map_007", "adv/adv_map_007", "adv/adv_map_007",
    "adv/adv_map_007", "adv/adv_map_007", "adv/adv_map_007", "adv/adv_map_007", "adv/adv_map_007",
};

}  // namespace

int32_t AdvFieldHudMapTable::Find(int32_t map_id) {
  if (map_id < 0) return -1;
  for (int32_t i = 0; i < kRecordCount; ++i) {
    if (static_cast<int32_t>(kRecords[i].map_id) == map_id) return i;
  }
  return -1;
}

const AdvFieldHudMapRecord* AdvFieldHudMapTable::GetRecord(int32_t index) {
  return index >= 0 && index < kRecordCount ? &kRecords[index] : nullptr;
}

const char* AdvFieldHudMapTable::GetPackage(int32_t index) {
  return index >= 0 && index < kRecordCount ? kPackages[index] : "";
}
