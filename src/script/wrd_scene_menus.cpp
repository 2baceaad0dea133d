// The menus a scene keeps while it runs and gives up around a side game.
#include <new>

#include "menus/techou_menu.h"
#include "script/wrd_script_manager.h"

void WrdScriptManager::EnsureMenus() {
  if (techou_ == nullptr) techou_ = new (std::nothrow) TechouMenu();
}

void WrdScriptManager::CloseMenus() {
  delete techou_;
  techou_ = nullptr;
  handbook_open = 0;
}
