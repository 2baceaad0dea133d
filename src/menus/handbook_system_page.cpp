#include "menus/handbook_system_page.h"

#include <new>

#include "kernel/log.h"
#include "media/media_install.h"
#include "menus/menu_text_panel.h"
#include "platform/input_device.h"
#include "save/save_data.h"

namespace {

// Set by a load, taken by the story loop (both on the logic thread).
bool g_continue_requested = false;

}  // namespace

bool HandbookSystemPage::TakeContinueRequest() {
  const bool requested = g_continue_requested;
  g_continue_requested = false;
  return requested;
}

HandbookSystemPage::HandbookSystemPage() : panel_(new (std::nothrow) MenuTextPanel("HandbookSystemPagePanel")) {
  if (panel_ != nullptr) {
    panel_->SetHeadingAscii("Handbook");
    panel_->AddRowAscii("Save");
    panel_->AddRowAscii("Load");
    panel_->AddRowAscii("Close");
  }
  Post(true);
  // Scripted input may wait for the page.
  if (platform::InputDevice* input = KtMediaGetInputDevice()) input->Report("handbook: system page");
}

HandbookSystemPage::~HandbookSystemPage() = default;

void HandbookSystemPage::Post(bool visible) {
  if (panel_ == nullptr) return;
  panel_->SetCursor(cursor_);
  panel_->SetVisible(visible);
  panel_->Post();
}

int32_t HandbookSystemPage::Step(const MenuPadInput& input) {
  switch (flow_) {
    case Flow::kNone:
      if (MoveMenuCursor(input, panel_ != nullptr ? &panel_->state() : nullptr, 0, kEntryCount, &cursor_)) Post(true);
      if (input.cancel || (input.decide && cursor_ == kEntryClose)) {
        flow_ = Flow::kDone;
        report_ = kClosed;
        Post(false);
      } else if (input.decide && cursor_ == kEntrySave) {
        flow_ = Flow::kSaveChosen;
        report_ = kSaveChosen;
        Post(false);
      } else if (input.decide) {
        Post(false);
        SaveData::OpenLoadScreen();
        flow_ = Flow::kLoading;
        report_ = kBusy;
      }
      break;
    case Flow::kSaving:
      if (SaveData::PollSave() != 0) {
        KtLog(KtLogLevel::kInfo, "handbook: %s", SaveData::LastSaveSucceeded() != 0 ? "saved" : "not saved");
        flow_ = Flow::kNone;
        report_ = kChoosing;
        Post(true);
      }
      break;
    case Flow::kLoading:
      if (SaveData::PollLoadScreen() != 0) {
        if (SaveData::WasLoaded() != 0) {
          KtLog(KtLogLevel::kInfo, "handbook: continue from slot %d", SaveData::GetCurrentSlot() + 1);
          g_continue_requested = true;
          flow_ = Flow::kDone;
          report_ = kLoaded;
        } else {
          flow_ = Flow::kNone;
          report_ = kChoosing;
          Post(true);
        }
      }
      break;
    default:
      break;
  }
  return report_;
}

void HandbookSystemPage::StartSave() {
  if (flow_ != Flow::kSaveChosen) return;
  SaveData::BeginSave();
  flow_ = Flow::kSaving;
  report_ = kBusy;
}
