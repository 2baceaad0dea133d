#pragma once
// WrdFieldHudWorld: what the exploration HUD reads of the running story and
// the world: the script's flags and flag words, the open menus, the text
// language, the Y button and the look stick, the exploration camera and its
// free movement, the medals of the map's objects (the exploration scene's
// medal reactions), the object and character names, the guide lines of the
// "Adventure" table, the pad's glyphs and the movement control.
#include "adventure/adv_field_hud_links.h"

class WrdScriptManager;

class WrdFieldHudWorld final : public AdvFieldHudWorld {
 public:
  explicit WrdFieldHudWorld(WrdScriptManager& manager) : manager_(manager) {}

  int32_t GetFlag(int32_t flag) const override;
  uint32_t GetFlagWord(int32_t word) const override;
  int32_t IsMenuOpen() const override;
  const char* GetLanguageSuffix() const override;
  bool IsButtonYTrigger() const override;
  float GetLookLength() const override;
  void GetCameraPose(float* x, float* z, float* yaw) const override;
  int32_t IsFreeMove() const override;
  int32_t TakeMedals(int32_t object) override;
  const char16_t* GetCharacterName(int32_t id) const override;
  const char16_t* GetAdventureText(int32_t line) const override;
  const char16_t* GetObjectName(int32_t object) const override;
  int32_t GetPadHelpType() const override;
  int32_t GetMoveControlType() const override;
  int32_t GetMapCharacters(AdvFieldHudDot* dots, int32_t capacity) const override;
  // Logged, and reported to the scripted input as an event.
  void Report(const char* event) override;
  // The saved map-rotation option (SaveData::GetMapRotation: 0 north up, 1 the map turns).
  int32_t GetMapRotation() const override;

 private:
  WrdScriptManager& manager_;
};
