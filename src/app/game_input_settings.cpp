#include "app/game_input_settings.h"

#include <memory>

#include "app/game_input_server_mouse.h"
#include "media/pad_input_manager.h"
#include "save/save_data.h"
#include "shell/game_server.h"

uint32_t GameInputSettings::GetDecideMask() const { return server_.settings().GetDecideMask(); }
uint32_t GameInputSettings::GetCancelMask() const { return server_.settings().GetCancelMask(); }
int32_t GameInputSettings::IsInputBlocked() const { return server_.IsInputBlocked(); }

int32_t GameInputSettings::GetMoveControlType() const { return SaveData::GetMoveControlType(); }
int32_t GameInputSettings::GetHorizontalCameraInvert() const { return SaveData::GetHorizontalCameraInvert(); }
int32_t GameInputSettings::GetVerticalCameraInvert() const { return SaveData::GetVerticalCameraInvert(); }
int32_t GameInputSettings::IsSkillEquipped(const char* label) const { return SaveData::IsSkillEquipped(label); }
int32_t GameInputSettings::IsVibrationOn() const { return SaveData::IsVibrationOn(); }
int32_t GameInputSettings::GetPadKind() const { return server_.settings().GetPadKind(); }
void GameInputSettings::SetPadKind(int32_t kind) { server_.SetPadKind(kind); }

namespace {

// The installed game's settings and mouse.
struct InstalledGameInput {
  std::unique_ptr<GameInputSettings> settings;
  std::unique_ptr<GameInputServerMouse> mouse;
};

InstalledGameInput g_installed;

}  // namespace

void InstallGameInputSettings(GameServer& server, PadInputManager& input) {
  if (g_installed.settings != nullptr) return;
  g_installed.settings = std::make_unique<GameInputSettings>(server);
  g_installed.mouse = std::make_unique<GameInputServerMouse>(server);
  InstallGameInputOptions(g_installed.settings.get());
  input.SetMouse(g_installed.mouse.get());
}

void RemoveGameInputSettings(PadInputManager* input) {
  if (input != nullptr) input->SetMouse(nullptr);
  InstallGameInputOptions(nullptr);
  // The mouse leaves its server's slot while the server is still there.
  g_installed.mouse.reset();
  g_installed.settings.reset();
}
