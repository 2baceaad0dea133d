#include "menus/menu_window.h"

#include <new>

#include "kernel/log.h"
#include "shell/logic_frame_services.h"

namespace {

MenuWindow* g_menu_window = nullptr;

}  // namespace

MenuWindow* MenuWindow::Create() {
  if (g_menu_window == nullptr) {
    g_menu_window = new (std::nothrow) MenuWindow;
    if (g_menu_window == nullptr) KtLog(KtLogLevel::kError, "MenuWindow: no memory");
  }
  return g_menu_window;
}

MenuWindow* MenuWindow::GetInstance() { return g_menu_window; }

LogicFrameService& MenuWindow::FrameService() {
  struct Service final : LogicFrameService {
    void StepLogicFrame() override {
      if (MenuWindow* object = GetInstance()) object->Update();
    }
  };
  static Service service;
  return service;
}

void MenuWindow::Destroy() {
  delete g_menu_window;
  g_menu_window = nullptr;
}

void MenuWindow::ResetToIdle() { state_ = kIdle; }

void MenuWindow::Update() {
  // Only the idle state exists so far; the window's opening and closing come with the menus.
}
