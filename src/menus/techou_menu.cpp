#include "menus/techou_menu.h"

#include <cstdio>
#include <new>

#include "menus/handbook_system_page.h"
#include "menus/save_load_screen.h"

void TechouMenu::Open(int32_t page, int32_t parameter) {
  open_ = 1;
  page_ = page;
  parameter_ = parameter;
  ++open_count_;
  item_[0] = '\0';
  selected_map_ = selected_choice_ = -1;
}

TechouMenu::TechouMenu() = default;
TechouMenu::~TechouMenu() = default;

bool TechouMenu::OpenSystemPage() {
  if (system_page_ == nullptr && SaveLoadScreen::GetInstance() != nullptr)
    system_page_.reset(new (std::nothrow) HandbookSystemPage());
  return system_page_ != nullptr;
}

void TechouMenu::CloseSystemPage() { system_page_.reset(); }

void TechouMenu::Update() {
  if (open_ == 0) return;
  std::snprintf(item_, sizeof(item_), "%s", answer_item_);
  selected_map_ = answer_map_;
  selected_choice_ = answer_choice_;
  answer_item_[0] = '\0';
  answer_map_ = answer_choice_ = -1;
  open_ = 0;
}

void TechouMenu::SetLastItemName(const char* name) {
  std::snprintf(last_item_, sizeof(last_item_), "%s", name != nullptr ? name : "");
}

void TechouMenu::SetAnswer(const char* item, int32_t map, int32_t choice) {
  std::snprintf(answer_item_, sizeof(answer_item_), "%s", item != nullptr ? item : "");
  answer_map_ = map;
  answer_choice_ = choice;
}
