#include "menus/extra_artwork_details.h"

#include "menus/menu_text_panel.h"
#include "tables/gallery_tables.h"

ExtraArtworkDetails::ExtraArtworkDetails() : panel_(new MenuTextPanel("ExtraArtworkDetails")) {
  panel_->SetTop(420.0f);
  panel_->SetFooterAscii("Decide / Cancel: close");
}

ExtraArtworkDetails::~ExtraArtworkDetails() { delete panel_; }

void ExtraArtworkDetails::Open(const ExtraCommonList::Entry& entry) {
  label_ = entry.label != nullptr ? entry.label : "";
  if (entry.name != nullptr && entry.name[0] != 0) {
    panel_->SetHeading(entry.name);
  } else {
    panel_->SetHeadingAscii(label_);
  }
  panel_->ClearRows();
  // The picture's texture name until the picture itself is drawn.
  const DataTableRow row = ArtworkTable::FindRow(label_);
  const char* image = row ? ArtworkTable::GetImage(row) : nullptr;
  if (image != nullptr && image[0] != '\0') panel_->AddRowAscii(image);
  panel_->SetVisible(true);
  panel_->Post();
  open_ = true;
}

void ExtraArtworkDetails::Step(const MenuPadInput& input) {
  if (open_ && (input.decide || input.cancel)) Close();
}

void ExtraArtworkDetails::Close() {
  if (!open_) return;
  open_ = false;
  panel_->SetVisible(false);
  panel_->Post();
}
