#include "app/game_input_settings.h"

#include <memory>

#include "app/game_input_server_mouse.h"
#include "media/pad_input_manager.h"
#include "save/save_data.h"
#include "shell/game_server.h"

uint32_t GameInputSettings::GetDecideMask() const { return server_.settings().GetDecideMask(); }
uint32_t GameInputSettings::GetCancelMask() const { return server_.settings().GetCancelMask(); }
int32_t GameInputSettings::GetMoveControlType() const { return SaveData::GetMoveControlType(); }
int32_t GameInputSettings::GetHorizontalCameraInvert() const { return SaveData::GetHorizontalCameraInvert(); }
int32_t GameInputSettings::GetVerticalCameraInvert() const { return SaveData::GetVerticalCameraInvert(); }
int32_t GameInputSettings::IsSkillEquipped(const char* label) const { return SaveData::IsSkillEquipped(label); }
int32_t GameInputSettings::IsVibrationOn() const { return SaveData::IsVibrationOn(); }
int32_t GameInputSettings::GetPadKind() const { return server_.settings().GetPadKind(); }
void GameInputSettings::SetPadKind(int32_t kind) { server_.SetPadKind(kind); }

void InstallGameInputSettings(GameServer& server, PadInputManager& input) {
  // Both live to the end of the process: the logic thread reads them to the last frame.
  static std::unique_ptr<GameInputSettings> settings;
  static std::unique_ptr<GameInputServerMouse> mouse;
  if (settings != nullptr) return;
  settings = std::make_unique<GameInputSettings>(server);
  mouse = std::make_unique<GameInputServerMouse>(server);
  InstallGameInputOptions(settings.get());
  input.SetMouse(mouse.get());
}
