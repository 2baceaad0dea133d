// The game's singletons, made once in a fixed order at start-up, and the late
// initialisation once the resident data has loaded.
#include "app/game.h"
#include "tables/game_resident_manager.h"
#include "tables/stx_table.h"

namespace {

void PendingEngineHooks() {}
void PendingResetMatrixTable() {}
void PendingCreateGameWorkBlock() {}
void PendingCreateStatelessFrameObject() {}
void PendingCreateSaveData() {}
void PendingCreateGameShaderSet() {}
void PendingCreateGameFlashManager() {}
void PendingCreateGameSpriteManager() {}
void PendingCreateGameParticleManager() {}
void PendingCreateGameScreenManager() {}
void PendingCreateGameFontManager() {}
void PendingCreateTrophyManager() {}
void PendingCreatePadInputManager() {}
void PendingCreateCameraManager() {}
void PendingCreateMenuWindow() {}
void PendingCreateSaveLoadScreen() {}

void PendingResetOptions() {}
void PendingLoadSoundBanks() {}
void PendingSetMasterVolumes() {}
void PendingCreateFlashDummyTextures() {}
void PendingCreateSceneLightList() {}
void PendingLoadFonts() {}
void PendingCreateGameFontSpriteManager() {}
void PendingCreateWrdScriptManager() {}
void PendingCreateGameRenderManager() {}
void PendingCreateLoadingScreen() {}
void PendingCreateWorldManagers() {}
void PendingStartTrophyManager() {}

}  // namespace

void CreateGameSingletons() {
  GameResidentManager::Create();
  PendingEngineHooks();
  PendingResetMatrixTable();
  PendingCreateGameWorkBlock();
  PendingCreateStatelessFrameObject();
  PendingCreateSaveData();
  PendingCreateGameShaderSet();
  PendingCreateGameFlashManager();
  PendingCreateGameSpriteManager();
  PendingCreateGameParticleManager();
  PendingCreateGameScreenManager();
  PendingCreateGameFontManager();
  PendingCreateTrophyManager();
  PendingCreatePadInputManager();
  PendingCreateCameraManager();
  PendingCreateMenuWindow();
  PendingCreateSaveLoadScreen();
}

void InitAfterResidentLoad() {
  PendingResetOptions();
  StxTableSet::Create();
  PendingLoadSoundBanks();
  PendingSetMasterVolumes();
  PendingCreateFlashDummyTextures();
  PendingCreateSceneLightList();
  PendingLoadFonts();
  PendingCreateGameFontSpriteManager();
  PendingCreateWrdScriptManager();
  PendingCreateGameRenderManager();
  PendingCreateLoadingScreen();
  PendingCreateWorldManagers();
  PendingStartTrophyManager();
}
