#pragma once
// GameBulletPlateHost: the rebuttal's swords drawn in the game. The swords'
// package through the package manager (its eighteen pictures, one ".srd"
// each, named as the list numbers them), each piece a 2D sprite of the
// sprite manager made from its picture, each name a "Sword" font sprite
// (font 18) of the font sprite manager; the names, cues and the debate menu
// page through the trial HUD's story. A sprite is only told what changed
// since its last frame (each setter posts to the window thread). Logic
// thread only.
#include <cstdint>
#include <unordered_map>

#include "trial_hud/bullet_plate_list.h"

class GameFontSpriteManager;
class GameSpriteManager;
class PackageManager;
class TrialHudStory;

class GameBulletPlateHost final : public BulletPlateHost {
 public:
  // The pictures of the swords' package, in the list's order.
  static const char* const kPictures[BulletPlateList::kSprites];

  GameBulletPlateHost(TrialHudStory& story, PackageManager& packages, GameSpriteManager& sprites,
                      GameFontSpriteManager& fonts)
      : story_(&story), packages_(&packages), sprites_(&sprites), fonts_(&fonts) {}

  void RequestPackage(const char* name) override;
  bool IsPackageLoaded(const char* name) const override;
  bool IsPackageRequested(const char* name) const override;
  void ReleasePackage(const char* name) override;
  int32_t CreateSprite(int32_t k) override;
  void DrawSprite(int32_t sprite, const BulletPlateSprite& look) override;
  void ReleaseSprite(int32_t sprite) override;
  int32_t CreateNameSprite(const char16_t* text, float* width) override;
  void DrawName(int32_t sprite, const BulletPlateName& look) override;
  void ReleaseNameSprite(int32_t sprite) override;
  const char16_t* BulletName(int32_t line) const override;
  void PlaySe(const char* cue) override;
  void SetDebateMenuPage(int32_t page) override;

 private:
  TrialHudStory* story_;
  PackageManager* packages_;
  GameSpriteManager* sprites_;
  GameFontSpriteManager* fonts_;
  // What each live sprite and name was last given.
  std::unordered_map<int32_t, BulletPlateSprite> drawn_;
  std::unordered_map<int32_t, BulletPlateName> names_;
};
