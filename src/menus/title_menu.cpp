#include "menus/title_menu.h"

#include "flash/game_flash_manager.h"
#include "kernel/log.h"
#include "menus/menu_text_panel.h"
#include "save/save_data.h"

namespace {

void (*g_quit)() = nullptr;

struct TitleEntry {
  const char* label;
  int32_t item;
};
constexpr TitleEntry kEntries[] = {
    {"New game", TitleMenu::kItemNewGame},
    {"Extras", TitleMenu::kItemExtras},
    {"End game", TitleMenu::kItemEndGame},
};
constexpr int32_t kEntryCount = sizeof(kEntries) / sizeof(kEntries[0]);

constexpr int32_t kFlashLayer = -1;  // full screen, under the loading screen and fades
constexpr float kPanelTop = 554.0f;  // the rows fall between the title's band and its prompt

}  // namespace

void TitleMenu::SetQuitHandler(void (*quit)()) { g_quit = quit; }

TitleMenu::TitleMenu() : panel_(new MenuTextPanel("TitleMenuPanel")) {
  panel_->SetTop(kPanelTop);
  for (const TitleEntry& entry : kEntries) panel_->AddRowAscii(entry.label);
}

TitleMenu::~TitleMenu() {
  ReleaseFlash();
  delete panel_;
}

int32_t TitleMenu::entry_count() const { return kEntryCount; }
int32_t TitleMenu::entry_item(int32_t entry) const {
  return entry >= 0 && entry < kEntryCount ? kEntries[entry].item : -1;
}

void TitleMenu::Open(int32_t /*group*/, int32_t item) {
  cursor_ = 0;
  for (int32_t i = 0; i < kEntryCount; ++i)
    if (kEntries[i].item == item) cursor_ = i;
  open_ = true;
  if (GameFlashManager* flash = GameFlashManager::GetInstance(); flash != nullptr && flash_slot_ < 0) {
    flash_slot_ = flash->Load(kFlashPackage, kFlashGroup, -1);
    flash_stage_ = flash_slot_ >= 0 ? FlashStage::kLoading : FlashStage::kShown;
  }
  panel_->SetCursor(cursor_);
  panel_->SetVisible(true);
  panel_->Post();
}

int32_t TitleMenu::Step(const MenuPadInput& input) {
  StepFlash();
  if (!open_ || quit_requested_) return kRunning;
  if (MoveMenuCursor(input, kEntryCount, &cursor_)) {
    panel_->SetCursor(cursor_);
    panel_->Post();
  }
  if (!input.decide) return kRunning;
  item_ = kEntries[cursor_].item;
  switch (item_) {
    case kItemNewGame:
      SaveData::InitNewGame();
      script_ = kNewGameScript;
      open_ = false;
      return kStoryStart;
    case kItemEndGame:
      KtLog(KtLogLevel::kInfo, "title: end game");
      quit_requested_ = true;
      if (g_quit != nullptr) g_quit();
      return kRunning;
    default:
      open_ = false;
      return kItemChosen;
  }
}

// The screen comes in once loaded; a package that cannot be had leaves the
// title without its picture, never stuck.
void TitleMenu::StepFlash() {
  GameFlashManager* flash = GameFlashManager::GetInstance();
  if (flash == nullptr || flash_slot_ < 0) return;
  switch (flash_stage_) {
    case FlashStage::kLoading:
      if (flash->IsFailed(flash_slot_)) {
        KtLog(KtLogLevel::kWarning, "title: %s did not load", kFlashPackage);
        ReleaseFlash();
        flash_stage_ = FlashStage::kShown;
      } else if (flash->IsLoaded(flash_slot_)) {
        flash->SetLayer(flash_slot_, kFlashLayer);
        flash->GotoLabelName(flash_slot_, "fl_in", 1);
        flash_stage_ = FlashStage::kComingIn;
      }
      break;
    case FlashStage::kComingIn:
      if (flash->IsPlayEnd(flash_slot_)) {
        flash->GotoLabelName(flash_slot_, "fl_wait", 1);
        flash_stage_ = FlashStage::kShown;
      }
      break;
    default:
      break;
  }
}

void TitleMenu::ReleaseFlash() {
  if (GameFlashManager* flash = GameFlashManager::GetInstance(); flash != nullptr && flash_slot_ >= 0)
    flash->Release(flash_slot_);
  flash_slot_ = -1;
}
