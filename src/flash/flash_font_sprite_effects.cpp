#include "flash/flash_font_sprite_effects.h"

#include "flash/game_flash_manager.h"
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

void FlashFontSpriteEffects::BreakPiece(const FontBreakPiece& /*piece*/) {
  // The 2D sprites cannot be made yet: a shattered character leaves no pieces.
}
