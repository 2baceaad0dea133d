#include "trial/debate_board_host.h"

#include "tables/resident_services.h"

int32_t DebateBoardHost::GetViewAt(const float* point) {
  return point != nullptr && IsOnVirtualScreen(point[0], point[1]) ? 0 : -1;
}

bool DebateBoardHost::ScreenToView(int32_t camera, const float* point, float* out) {
  if (camera != 0 || point == nullptr || out == nullptr) return false;
  out[0] = point[0];
  out[1] = point[1];
  return true;
}

int32_t DebateBoardHost::TextLanguage() { return ResidentTextLanguageIndex(); }

DebateBoardHost& DefaultDebateBoardHost() {
  static DebateBoardHost host;
  return host;
}
