#pragma once
// WrdFieldHudWorld: what the exploration HUD reads of the running story and
// the world: the script's flags and flag words, the open menus, the text
// language, the Y button and the look stick, the exploration camera and its
// free movement. Medals, names and the guide texts come with exploration's
// own work (the base's answers: none).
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

 private:
  WrdScriptManager& manager_;
};
