#include "menus/title_menu.h"

#include <cstdio>

#include "flash/game_flash_manager.h"
#include "kernel/log.h"
#include "menus/menu_text_panel.h"
#include "media/media_install.h"
#include "menus/save_load_screen.h"
#include "platform/input_device.h"
#include "save/save_data.h"

namespace {

void (*g_quit)() = nullptr;


constexpr int32_t kFlashLayer = -1;  // full screen, under the loading screen and fades
constexpr float kPanelTop = 554.0f;  // the rows fall between the title's band and its prompt
// The title screen's labels around the save/load screen: the band, the title
// and the prompt go (the list is drawn where they stand), and come back.
constexpr const char* kFlashListLabel = "fl_list";
constexpr const char* kFlashBackLabel = "fl_back";

}  // namespace

void TitleMenu::SetQuitHandler(void (*quit)()) { g_quit = quit; }

TitleMenu::TitleMenu() : panel_(new MenuTextPanel("TitleMenuPanel")) {
  panel_->SetTop(kPanelTop);
  BuildEntries(false, false);
}

void TitleMenu::BuildEntries(bool saves, bool loadable) {
  const int32_t item = entry_count_ > 0 ? entries_[cursor_].item : -1;
  entry_count_ = 0;
  if (loadable) entries_[entry_count_++] = {"Continue", kItemContinue};
  if (saves) entries_[entry_count_++] = {"Load", kItemLoad};
  entries_[entry_count_++] = {"New game", kItemNewGame};
  if (TitleChapterSelect::HasChapters()) entries_[entry_count_++] = {"Trial results", kItemTrialResults};
  entries_[entry_count_++] = {"Extras", kItemExtras};
  entries_[entry_count_++] = {"End game", kItemEndGame};
  cursor_ = 0;
  for (int32_t i = 0; i < entry_count_; ++i)
    if (entries_[i].item == item) cursor_ = i;
  panel_->ClearRows();
  for (int32_t i = 0; i < entry_count_; ++i) panel_->AddRowAscii(entries_[i].label);
}

void TitleMenu::PostEntries() {
  panel_->SetCursor(cursor_);
  panel_->SetVisible(true);
  panel_->Post();
}

TitleMenu::~TitleMenu() {
  ReleaseFlash();
  delete panel_;
}

int32_t TitleMenu::entry_count() const { return entry_count_; }
int32_t TitleMenu::entry_item(int32_t entry) const {
  return entry >= 0 && entry < entry_count_ ? entries_[entry].item : -1;
}

void TitleMenu::Open(int32_t /*group*/, int32_t item) {
  cursor_ = 0;
  for (int32_t i = 0; i < entry_count_; ++i)
    if (entries_[i].item == item) cursor_ = i;
  open_item_ = item;
  moved_ = false;
  open_ = true;
  survey_frames_ = 0;
  if (SaveLoadScreen* screen = SaveLoadScreen::GetInstance(); screen != nullptr && !screen->IsBusy()) {
    screen->Survey();
    surveying_ = screen->IsBusy();
  }
  if (GameFlashManager* flash = GameFlashManager::GetInstance(); flash != nullptr && flash_slot_ < 0) {
    flash_slot_ = flash->Load(kFlashPackage, kFlashGroup, -1);
    flash_stage_ = flash_slot_ >= 0 ? FlashStage::kLoading : FlashStage::kShown;
  }
  // The rows wait for the survey: shown before it, a decide meant for New
  // game could land on the Continue that joins above it.
  rows_shown_ = !surveying_;
  if (rows_shown_) ShowRows();
}

// Not reported to scripted input: a press repeated until the menu takes it
// would stop at the report, before the menu could take it.
void TitleMenu::ShowRows() {
  rows_shown_ = true;
  PostEntries();
}

int32_t TitleMenu::Step(const MenuPadInput& input) {
  StepFlash();
  if (!open_ || quit_requested_) return kRunning;
  SaveLoadScreen* screen = SaveLoadScreen::GetInstance();
  // The rows come once the survey has answered (a few frames a slot). A
  // survey that does not answer in time leaves the menu without Continue and
  // Load rather than without rows; they join if it answers later.
  if (surveying_ && !rows_shown_ && ++survey_frames_ >= kSurveyFrames && screen != nullptr && screen->IsBusy()) {
    KtLog(KtLogLevel::kWarning, "title: the save slots did not answer in %d frames; the menu shows without them",
          kSurveyFrames);
    ShowRows();
    return kRunning;
  }
  if (surveying_ && (screen == nullptr || !screen->IsBusy())) {
    surveying_ = false;
    bool saves = false;
    for (int32_t slot = 0; screen != nullptr && slot < kSaveSlotCount; ++slot) saves = saves || screen->HasData(slot);
    BuildEntries(saves, saves && screen->GetNewestSlot() >= 0);
    // Opened on Continue (back from a story) or on the first entry (a fresh
    // start), the cursor goes to Continue once it exists, unless it was moved.
    const int32_t wanted = open_item_ == kItemNewGame ? kItemContinue : open_item_;
    for (int32_t i = 0; i < entry_count_ && !moved_; ++i)
      if (entries_[i].item == wanted) cursor_ = i;
    if (rows_shown_) {
      PostEntries();
    } else {
      ShowRows();
    }
    // Scripted input may wait for the entries the saves bring.
    if (platform::InputDevice* device = KtMediaGetInputDevice(); device != nullptr && saves)
      device->Report("title: Continue and Load offered");
    return kRunning;
  }
  if (!rows_shown_) return kRunning;
  if (loading_) return StepLoad();
  if (selecting_chapter_) {
    if (chapter_select_.Step(input) == TitleChapterSelect::kClosed) {
      selecting_chapter_ = false;
      PostEntries();
    }
    return kRunning;
  }
  if (MoveMenuCursor(input, &panel_->state(), 0, entry_count_, &cursor_)) {
    moved_ = true;
    panel_->SetCursor(cursor_);
    panel_->Post();
    // Scripted input may wait for the entry it wants.
    char event[64];
    std::snprintf(event, sizeof(event), "title: cursor on %s", entries_[cursor_].label);
    KtMediaReport(event);
  }
  if (!input.decide) return kRunning;
  item_ = entries_[cursor_].item;
  switch (item_) {
    case kItemNewGame:
      SaveData::InitNewGame();
      script_ = kNewGameScript;
      open_ = false;
      return kStoryStart;
    case kItemContinue:
    case kItemLoad:
      if (screen == nullptr) return kRunning;
      if (item_ == kItemContinue) {
        screen->ReadSlot(screen->GetNewestSlot());
      } else {
        SaveData::OpenLoadScreen();
      }
      loading_ = true;
      // The save/load screen has the middle of the screen meanwhile.
      panel_->SetVisible(false);
      panel_->Post();
      GotoFlashLabel(kFlashListLabel);
      return kRunning;
    case kItemTrialResults:
      selecting_chapter_ = true;
      panel_->SetVisible(false);
      panel_->Post();
      chapter_select_.Open();
      return kRunning;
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

int32_t TitleMenu::StepLoad() {
  if (!load_polled_) {
    if (SaveData::PollLoadScreen() == 0) return kRunning;
    load_polled_ = true;
    if (SaveData::WasLoaded() != 0) {
      loading_ = false;
      load_polled_ = false;
      KtLog(KtLogLevel::kInfo, "title: continue from slot %d", SaveData::GetCurrentSlot() + 1);
      script_ = kContinueScript;
      open_ = false;
      return kStoryStart;
    }
  }
  // Why a load failed stays on the screen, where the title's band would be,
  // until it goes by itself or the player dismisses it.
  if (SaveLoadScreen* screen = SaveLoadScreen::GetInstance(); screen != nullptr && screen->IsShown()) return kRunning;
  loading_ = false;
  load_polled_ = false;
  GotoFlashLabel(kFlashBackLabel);
  PostEntries();
  KtMediaReport("title: back from the save slots");
  return kRunning;
}

void TitleMenu::GotoFlashLabel(const char* label) {
  GameFlashManager* flash = GameFlashManager::GetInstance();
  if (flash == nullptr || flash_slot_ < 0 || flash_stage_ == FlashStage::kLoading) return;
  flash->GotoLabelName(flash_slot_, label, 1);
  flash_stage_ = FlashStage::kShown;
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
