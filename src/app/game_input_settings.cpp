#include "app/game_input_settings.h"

#include <memory>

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

void InstallGameInputSettings(GameServer& server) {
  // Lives to the end of the process: the logic thread reads it to the last frame.
  static std::unique_ptr<GameInputSettings> settings;
  if (settings != nullptr) return;
  settings = std::make_unique<GameInputSettings>(server);
  InstallGameInputOptions(settings.get());
}
