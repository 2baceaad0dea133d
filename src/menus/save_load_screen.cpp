#include "menus/save_load_screen.h"

#include <new>

#include "kernel/log.h"
#include "shell/logic_frame_services.h"

namespace {

SaveLoadScreen* g_save_load_screen = nullptr;

}  // namespace

SaveLoadScreen* SaveLoadScreen::Create() {
  if (g_save_load_screen == nullptr) {
    g_save_load_screen = new (std::nothrow) SaveLoadScreen;
    if (g_save_load_screen == nullptr) KtLog(KtLogLevel::kError, "SaveLoadScreen: no memory");
  }
  return g_save_load_screen;
}

SaveLoadScreen* SaveLoadScreen::GetInstance() { return g_save_load_screen; }

LogicFrameService& SaveLoadScreen::FrameService() {
  struct Service final : LogicFrameService {
    void StepLogicFrame() override {
      if (SaveLoadScreen* object = GetInstance()) object->Update();
    }
  };
  static Service service;
  return service;
}

void SaveLoadScreen::Destroy() {
  delete g_save_load_screen;
  g_save_load_screen = nullptr;
}

void SaveLoadScreen::ResetForStartUp() {
  for (int32_t& state : slot_states_) {
    if (state != kSlotStateKept) state = kSlotStateReady;
  }
  screen_state_ = kScreenStateIdle;
}

void SaveLoadScreen::Update() {
  if (screen_state_ == kScreenStateIdle) return;
  // The save and load flows step here once they exist.
}
