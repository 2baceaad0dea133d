#include "menus/extra_menu.h"

#include <cstdio>

#include "media/media_install.h"
#include "menus/menu_text_panel.h"

namespace {

constexpr const char* kEntryLabels[ExtraMenu::kEntryCount] = {
    "Event gallery", "Movie gallery", "Artwork gallery", "Sound gallery", "Prize machine", "Casino",
    "Intimacy events",
};

// What the player now sees, for scripted input to wait on.
void ReportCursor(const char* what, int32_t cursor) {
  char event[64];
  std::snprintf(event, sizeof(event), "extras: %s %s", what, kEntryLabels[cursor]);
  KtMediaReport(event);
}

}  // namespace

ExtraMenu::ExtraMenu() : panel_(new MenuTextPanel("ExtraMenuPanel")) {
  panel_->SetHeadingAscii("Extras");
  panel_->SetTop(220.0f);
  for (const char* label : kEntryLabels) panel_->AddRowAscii(label);
  panel_->SetFooterAscii("Decide: open    Cancel: back");
}

ExtraMenu::~ExtraMenu() { delete panel_; }

void ExtraMenu::Open(int32_t item, int32_t value) {
  cursor_ = item >= 0 && item < kEntryCount ? item : 0;
  value_ = value;
  open_ = true;
  panel_->SetCursor(cursor_);
  panel_->SetVisible(true);
  panel_->Post();
  ReportCursor("menu open on", cursor_);
}

int32_t ExtraMenu::Step(const MenuPadInput& input) {
  if (!open_) return kRunning;
  if (input.cancel) {
    open_ = false;
    panel_->SetVisible(false);
    panel_->Post();
    return kBack;
  }
  if (input.decide) {
    open_ = false;
    entry_type_ = cursor_;
    panel_->SetVisible(false);
    panel_->Post();
    return kEntryChosen;
  }
  if (MoveMenuCursor(input, &panel_->state(), 0, kEntryCount, &cursor_)) {
    panel_->SetCursor(cursor_);
    panel_->Post();
    ReportCursor("cursor on", cursor_);
  }
  return kRunning;
}
