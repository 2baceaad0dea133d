#include "menus/extra_sound_view.h"

#include <cstdio>

#include "menus/menu_text_panel.h"

namespace {

ExtraSoundView* g_instance = nullptr;

}  // namespace

ExtraSoundView* ExtraSoundView::Create() {
  if (g_instance == nullptr) g_instance = new ExtraSoundView;
  return g_instance;
}
ExtraSoundView* ExtraSoundView::GetInstance() { return g_instance; }
void ExtraSoundView::Delete() {
  delete g_instance;
  g_instance = nullptr;
}

ExtraSoundView::ExtraSoundView() : panel_(new MenuTextPanel("ExtraSoundView")) { panel_->SetTop(860.0f); }
ExtraSoundView::~ExtraSoundView() { delete panel_; }

void ExtraSoundView::Load() {
  if (state_ == State::kIdle) state_ = State::kLoading;
}

void ExtraSoundView::Update() {
  if (state_ == State::kLoading) state_ = State::kReady;
}

void ExtraSoundView::SetPlaying(const char* cue) {
  playing_ = cue;
  char line[96];
  std::snprintf(line, sizeof(line), "Now playing: %s", cue != nullptr ? cue : "");
  panel_->SetHeadingAscii(line);
  panel_->SetVisible(cue != nullptr);
  panel_->Post();
}

void ExtraSoundView::Release() {
  if (playing_ != nullptr) SetPlaying(nullptr);
  state_ = State::kIdle;
}
