#include "adventure/vodeza_ui_manager.h"

VodezaUiManager::~VodezaUiManager() {
  message_.Release();
  choice_.Release();
  hud_.Release();
  date_select_.Release();
  diagnosis_.Release();
  day_banner_.Release();
}

void VodezaUiManager::Update(const VodezaInput& input) {
  choice_.Update(input);
  hud_.Update();
  date_select_.Update(input);
  diagnosis_.Update(input);
  day_banner_.Update();
}
