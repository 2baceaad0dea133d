// The menus a scene keeps while it runs and gives up around a side game, and
// the end of the scene controllers.
#include <new>

#include "kernel/log.h"
#include "menus/techou_menu.h"
#include "script/wrd_adv_scene_controller.h"
#include "script/wrd_script_manager.h"
#include "world/tansaku_manager.h"

void WrdScriptManager::EnsureMenus() {
  if (techou_ == nullptr) techou_ = new (std::nothrow) TechouMenu();
}

void WrdScriptManager::CloseMenus() {
  delete techou_;
  techou_ = nullptr;
  handbook_open = 0;
}

void WrdScriptManager::DeleteSceneControllers() {
  if (adv_scene_ != nullptr || vodeza_scene_ != nullptr) {
    TansakuManager* tansaku = TansakuManager::Peek();
    if (tansaku != nullptr && tansaku->IsFreeMove() != 0) tansaku->ApplyPlayer();
  }
  delete adv_scene_;
  adv_scene_ = nullptr;
  if (vodeza_scene_ != nullptr) vodeza_scene_->Release();
  delete vodeza_scene_;
  vodeza_scene_ = nullptr;
}

