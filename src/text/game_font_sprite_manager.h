#pragma once
// Every font sprite of the game (a text drawn as 2D glyph quads) in 200
// numbered slots, with the resources they share: the two decoration textures
// "font_line.srd" (the progress line) and "font_bar.srd" (the bars behind the
// lines). So far the manager takes the two textures from the resident data
// and steps its (still empty) slots: sprites come with text drawing.
#include <cstdint>

class Kt2Texture;

class GameFontSpriteManager {
 public:
  static constexpr int32_t kSlotCount = 200;
  static constexpr const char* kLineTextureFile = "font_line.srd";
  static constexpr const char* kBarTextureFile = "font_bar.srd";

  // Once, after the resident data has loaded: takes texture 0 of both files
  // (a missing one is logged and stays null). Later calls return the same object.
  static GameFontSpriteManager* Create();
  static GameFontSpriteManager* GetInstance();  // null before Create
  static void Destroy();  // tests

  // Logic thread, once per logic frame: the sprites' animations and windows.
  void UpdateAnimes() {}
  // Window thread, once per window frame: the sprites' steps and the deferred frees.
  void Update() {}

  Kt2Texture* GetLineTexture() const { return line_texture_; }
  Kt2Texture* GetBarTexture() const { return bar_texture_; }
  int32_t GetLiveCount() const { return live_count_; }

 private:
  GameFontSpriteManager();

  Kt2Texture* line_texture_ = nullptr;
  Kt2Texture* bar_texture_ = nullptr;
  int32_t live_count_ = 0;
};
