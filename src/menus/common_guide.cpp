#include "menus/common_guide.h"

#include "menus/menu_text_panel.h"

namespace {

CommonGuide* g_instance = nullptr;

}  // namespace

CommonGuide::CommonGuide() : panel_(new MenuTextPanel("CommonGuide")) {}
CommonGuide::~CommonGuide() { delete panel_; }

CommonGuide* CommonGuide::Create() {
  if (g_instance == nullptr) g_instance = new CommonGuide;
  return g_instance;
}
CommonGuide* CommonGuide::GetInstance() { return g_instance; }

bool CommonGuide::IsReady() { return g_instance != nullptr && g_instance->state_ == State::kReady; }

void CommonGuide::Load() {
  if (g_instance != nullptr && g_instance->state_ == State::kIdle) g_instance->state_ = State::kLoading;
}

void CommonGuide::Update() {
  if (g_instance == nullptr) return;
  if (g_instance->state_ == State::kLoading) g_instance->state_ = State::kReady;
  if (g_instance->sliding_) {
    g_instance->sliding_ = false;
    SetGuide(nullptr);
  }
}

void CommonGuide::Show(int32_t type) {
  switch (type) {
    case 16:
      SetGuide("Decide: Continue   Up/Down: Phase   Left/Right: Page   X: Details");
      break;
    case 17:
      SetGuide("Cancel: Back   Up/Down: Phase   Left/Right: Page   X: Details");
      break;
    default:
      SetGuide(nullptr);
      break;
  }
}

void CommonGuide::SlideOut() {
  if (g_instance != nullptr) g_instance->sliding_ = true;
}

bool CommonGuide::IsIdle() { return g_instance == nullptr || !g_instance->sliding_; }

void CommonGuide::SetGuide(const char* text) {
  if (g_instance == nullptr) return;
  g_instance->panel_->SetFooterAscii(text);
  g_instance->panel_->SetVisible(text != nullptr && text[0] != '\0');
  g_instance->panel_->Post();
}

void CommonGuide::Release() {
  if (g_instance == nullptr) return;
  SetGuide(nullptr);
  g_instance->state_ = State::kIdle;
}

void CommonGuide::Destroy() {
  delete g_instance;
  g_instance = nullptr;
}
