// The services WaitNextFrame steps once per logic frame, in their slots,
// installed before the logic thread starts.
#include "app/game.h"
#include "flash/game_screen_manager.h"
#include "media/game_sound_manager.h"
#include "media/pad_server.h"
#include "media/stateless_frame_object.h"
#include "menus/menu_window.h"
#include "menus/save_load_screen.h"
#include "shell/game_server.h"
#include "shell/loading_screen.h"
#include "shell/logic_frame_services.h"
#include "shell/pad_server.h"
#include "shell/trophy_manager.h"
#include "world/managers/world_managers.h"

namespace {

// A service made of a plain function.
class FunctionService final : public LogicFrameService {
 public:
  explicit FunctionService(void (*step)()) : step_(step) {}
  void StepLogicFrame() override { step_(); }

 private:
  void (*step_)();
};

// The engine's pad update, not the game's pad server's own (which does nothing).
FunctionService g_pad_server([] {
  if (GameServer* server = GameServer::GetInstance())
    if (PadServer* pads = server->pad_server()) pads->KtPadServer::Update();
});

FunctionService g_stateless_frame_object([] {
  if (StatelessFrameObject* object = StatelessFrameObject::GetInstance()) object->Update();
});

// The fades, the screen break and the map change step there too; the
// courtroom through its hook.
FunctionService g_world_managers([] { UpdateWorldManagers(GetBootState()); });

// The flash players' advances, the sprite, font-sprite and particle animations.
FunctionService g_2d_managers([] {
  if (GameScreenManager* screen = GameScreenManager::GetInstance()) screen->PostLogicFrame();
});

FunctionService g_sound([] {
  if (GameSoundManager::Exists()) GameSoundManager::GetInstance()->Update();
});

}  // namespace

void InstallLogicFrameServices() {
  LogicFrameServices& services = LogicFrameServices::Instance();
  services.Install(LogicFrameStep::kPadServer, &g_pad_server);
  services.Install(LogicFrameStep::kStatelessFrameObject, &g_stateless_frame_object);
  services.Install(LogicFrameStep::kTrophyManager, &TrophyManager::FrameService());
  InstallResidentLoadingService();
  services.Install(LogicFrameStep::kLoadingScreen, &LoadingScreen::FrameService());
  services.Install(LogicFrameStep::kWorldManagers, &g_world_managers);
  services.Install(LogicFrameStep::kMenuWindow, &MenuWindow::FrameService());
  services.Install(LogicFrameStep::kSaveLoadScreen, &SaveLoadScreen::FrameService());
  services.Install(LogicFrameStep::k2DManagers, &g_2d_managers);
  services.Install(LogicFrameStep::kGameSoundManager, &g_sound);
}
