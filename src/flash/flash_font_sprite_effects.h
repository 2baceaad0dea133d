#pragma once
// What the font sprites ask of the layers above text: their flash windows
// (one flash player per window, built from the window's package and moved
// with its sprite) and the flying triangles of a shattered character (2D
// sprites in vertex mode with a motion). Installed once by the game's
// singletons with SetGameFontSpriteEffects.
#include <cstdint>

#include "text/game_font_sprite_manager.h"

class FlashFontSpriteEffects final : public GameFontSpriteEffects {
 public:
  // The flash instance name of every window.
  static constexpr const char* kWindowName = "FontSpriteWindow";
  static constexpr const char* kOpenLabel = "fl_in";
  static constexpr const char* kPieceName = "FontBreak";

  // The process-wide instance (it holds no state of its own).
  static FlashFontSpriteEffects* Get();

  int32_t LoadWindow(const PackageIndex* package) override;
  void ReleaseWindow(int32_t flash_slot) override;
  bool IsWindowLoaded(int32_t flash_slot) override;
  void OpenWindow(int32_t flash_slot) override;
  void SetWindowVisible(int32_t flash_slot, int32_t visible) override;
  void SetWindowState(int32_t flash_slot, const FontSpriteWindowState& state) override;
  void BreakPiece(const FontBreakPiece& piece) override;
};
