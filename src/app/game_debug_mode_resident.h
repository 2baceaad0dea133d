#pragma once
// The debug menus' services for the mode resident set over the game's
// resident manager, shared by the debug title and the debug main menu.
// Without a manager there is no set to wait for: it counts as ready.
#include <cstdint>

#include "tables/game_resident_manager.h"

template <class Services>
class GameDebugModeResident : public Services {
 public:
  bool IsModeResidentReady() override {
    GameResidentManager* resident = GameResidentManager::GetInstance();
    return resident == nullptr || resident->IsModeResidentReady();
  }
  bool IsModeResidentFailed() override {
    GameResidentManager* resident = GameResidentManager::GetInstance();
    return resident != nullptr && resident->IsModeResidentFailed();
  }
  void UpdateModeResident() override {
    if (GameResidentManager* resident = GameResidentManager::GetInstance()) resident->UpdateModeResident();
  }

 protected:
  static void RequestResidentSet(int32_t set) {
    if (GameResidentManager* resident = GameResidentManager::GetInstance()) resident->RequestModeResident(set);
  }
};
