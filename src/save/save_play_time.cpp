#include "save/save_play_time.h"

#include "save/save_data.h"

uint64_t PlayTimeTicksBetween(uint64_t stamp_us, uint64_t now_us) {
  const double elapsed = static_cast<double>(now_us - stamp_us);
  const float ticks = static_cast<float>(elapsed / 16666.666015625);
  // A float above the u64 range would make the conversion undefined.
  if (!(ticks < 18446744073709551616.0f)) return UINT64_MAX;
  return static_cast<uint64_t>(ticks);
}

void AccountPlayTime(uint64_t now_us) {
  SaveData* data = SaveData::GetInstance();
  if (data == nullptr) return;
  data->live.play_time += PlayTimeTicksBetween(data->control.play_time_stamp, now_us);
  data->control.play_time_stamp = now_us;
}
