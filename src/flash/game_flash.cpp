#include "flash/game_flash.h"

#include "flash/gx_flash_player.h"

void GameFlash::Draw(GxFlashPlayer*, KtPassNode*, float) {}
void GameFlash::Draw3D(GxFlashPlayer*, KtPassNode*, float) {}
void GameFlash::Reset(GxFlashPlayer*) {}
void GameFlash::Compute2DTransform(const GxFlashPlayer&, float out[6]) {
  const float identity[6] = {1, 0, 0, 1, 0, 0};
  for (int i = 0; i < 6; ++i) out[i] = identity[i];
}
void GameFlash::Compute3DWorldMatrix(const GxFlashPlayer& player, const float*, float out[16]) {
  const float* w = player.GetWorldMatrix();
  for (int i = 0; i < 16; ++i) out[i] = w[i];
}
