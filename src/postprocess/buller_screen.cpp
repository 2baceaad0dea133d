#include "postprocess/buller_screen.h"

void BullerScreen::Start(const float (&point)[2], float speed, const float (&color)[4], float frames) {
  Close();  // the previous animation's sprites go first
  animation_.active = 1;
  animation_.point[0] = point[0];
  animation_.point[1] = point[1];
  animation_.speed = speed;
  for (int32_t i = 0; i < 4; ++i) animation_.color[i] = color[i];
  animation_.frames = frames;
  animation_.sprites = kSprites;
  ++starts_;
}

void BullerScreen::Close() {
  if (animation_.active == 0) return;
  animation_ = Animation{};
}
