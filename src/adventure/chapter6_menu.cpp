#include "adventure/chapter6_menu.h"

#include "media/pad_input_manager.h"

namespace {

AdvSpecialMenuInput ReadSpecialMenuInput() {
  AdvSpecialMenuInput in;
  const PadInputManager* pad = PadInputManager::GetInstance();
  if (pad == nullptr) return in;
  in.up = pad->IsUpTrigger(1) != 0;
  in.down = pad->IsDownTrigger(1) != 0;
  in.left = pad->IsLeftTrigger(1) != 0;
  in.right = pad->IsRightTrigger(1) != 0;
  in.decide = pad->IsDecideTrigger(1) != 0;
  return in;
}

}  // namespace

void Chapter6Menu::Load() {
  if (menu_ != nullptr) {
    menu_->Reload();
    layered_ = false;
    return;
  }
  loading_ = 1;
}

void Chapter6Menu::Update() {
  if (menu_ != nullptr) {
    menu_->Update(ReadSpecialMenuInput());
    return;
  }
  if (loading_ != 0) loaded_ = 1;
  loading_ = 0;
  if (open_ != 0 && pick_ >= 1 && pick_ <= 3) result_ = pick_;
}

void Chapter6Menu::_Open(int32_t page, bool resume) {
  open_ = 1;
  page_ = page;
  result_ = 0;
  ++open_count_;
  if (menu_ == nullptr) return;
  if (!layered_) {
    for (int32_t t = 0; t < AdvSpecialMenuController::kTransforms; ++t) menu_->SetLayer(t, kLayer);
    layered_ = true;
  }
  if (resume) {
    menu_->Resume(page);
  } else {
    menu_->Start(page);
  }
}
