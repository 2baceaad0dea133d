#include "flash/flash_font_sprite_effects.h"

#include "flash/game_flash_manager.h"
#include "flash/game_sprite.h"
#include "flash/game_sprite_anime.h"
#include "flash/game_sprite_manager.h"

FlashFontSpriteEffects* FlashFontSpriteEffects::Get() {
  static FlashFontSpriteEffects effects;
  return &effects;
}

int32_t FlashFontSpriteEffects::LoadWindow(const PackageIndex* package) {
  GameFlashManager* flash = GameFlashManager::GetInstance();
  if (flash == nullptr || package == nullptr) return -1;
  // The manager only reads the package; its loaders take it unqualified.
  return flash->LoadFromPackage(const_cast<PackageIndex*>(package), kWindowName, -1);
}

void FlashFontSpriteEffects::ReleaseWindow(int32_t flash_slot) {
  if (GameFlashManager* flash = GameFlashManager::GetInstance()) flash->Release(flash_slot);
}

bool FlashFontSpriteEffects::IsWindowLoaded(int32_t flash_slot) {
  const GameFlashManager* flash = GameFlashManager::GetInstance();
  return flash != nullptr && flash->IsLoaded(flash_slot);
}

void FlashFontSpriteEffects::OpenWindow(int32_t flash_slot) {
  if (GameFlashManager* flash = GameFlashManager::GetInstance()) flash->GotoLabelName(flash_slot, kOpenLabel, 1);
}

void FlashFontSpriteEffects::SetWindowVisible(int32_t flash_slot, int32_t visible) {
  if (GameFlashManager* flash = GameFlashManager::GetInstance()) flash->SetVisible(flash_slot, visible);
}

void FlashFontSpriteEffects::SetWindowState(int32_t flash_slot, const FontSpriteWindowState& state) {
  GameFlashManager* flash = GameFlashManager::GetInstance();
  if (flash == nullptr) return;
  flash->SetPositionVec(flash_slot, state.position);
  flash->SetScaleVec(flash_slot, state.scale);
  flash->SetRotationVec(flash_slot, state.rotation);
  // The sprite's pivot places the window in 3D.
  flash->Set3DPosition(flash_slot, state.pivot_position);
  flash->Set3DScale(flash_slot, state.pivot_scale);
  flash->Set3DAngles(flash_slot, state.pivot_rotation);
  flash->SetLayer(flash_slot, state.layer);
  flash->SetPriority(flash_slot, state.priority);
  flash->SetAlpha(flash_slot, state.alpha);
  flash->SetDraw3D(flash_slot, state.draw_3d);
  flash->SetDepthTest(flash_slot, state.depth_test);
  flash->SetNo3DRotation(flash_slot, state.no_3d_rotation);
  flash->SetBillboard(flash_slot, state.billboard);
}

void FlashFontSpriteEffects::BreakPiece(const FontBreakPiece& piece) {
  GameSpriteManager* sprites = GameSpriteManager::GetInstance();
  if (sprites == nullptr || piece.texture == nullptr) return;
  const int32_t slot = sprites->CreateFromTexture(piece.texture, 1, kPieceName, -1);
  GameSprite* sprite = sprites->GetSprite(slot);
  if (sprite == nullptr) return;  // no free slot: this triangle just vanishes
  sprite->SetVertexMode(1);
  sprite->SetLayer(piece.layer);
  sprite->SetPriority(piece.priority);
  sprite->SetVisible(1);
  sprite->SetTexture(piece.texture);
  sprite->SetFontShader(1);
  sprite->SetPositionVector(KtVector{piece.center[0], piece.center[1], piece.center[2], 1.0f});
  for (int32_t i = 0; i < 3; ++i) {
    sprite->SetVertexPosition(i, piece.vertices[i][0], piece.vertices[i][1]);
    sprite->SetUV(i, piece.uv[i][0], piece.uv[i][1]);
    sprite->SetColorPacked(i, piece.colors[i]);
  }
  GameSpriteAnime* anime = sprites->GetSpriteAnime(slot);
  if (anime == nullptr) return;
  GameSpriteAnimeParams motion;
  for (int32_t k = 0; k < 3; ++k) {
    motion.position[k] = piece.center[k];
    motion.velocity[k] = piece.velocity[k];
    motion.rotation[k] = 0.0f;
    motion.rotation_velocity[k] = piece.rotation_speed[k];
    motion.scale[k] = 1.0f;
    motion.scale_velocity[k] = piece.scale_speed[k];
  }
  motion.start_fade = 1.0f;
  motion.fade_speed = 0.0f;
  motion.duration = piece.life;
  anime->Setup(&motion);
  anime->gravity = piece.gravity;
  anime->active = 1;
  anime->release_when_done = 1;
  anime->fade_out_when_done = 1;
  anime->Start();
}
