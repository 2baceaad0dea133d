#include "menus/save_point_prompt.h"

#include <new>

#include "kernel/log.h"
#include "media/media_install.h"
#include "menus/menu_text_panel.h"
#include "platform/input_device.h"
#include "save/save_data.h"

SavePointPrompt::SavePointPrompt() : panel_(new (std::nothrow) MenuTextPanel("SavePointPromptPanel")) {
  if (panel_ != nullptr) {
    panel_->SetHeadingAscii("Save the game?");
    panel_->AddRowAscii("Yes");
    panel_->AddRowAscii("No");
  }
  Post(true);
  // Scripted input may wait for the question.
  if (platform::InputDevice* input = KtMediaGetInputDevice()) input->Report("save point: save the game?");
}

SavePointPrompt::~SavePointPrompt() = default;

void SavePointPrompt::Post(bool visible) {
  if (panel_ == nullptr) return;
  panel_->SetCursor(cursor_);
  panel_->SetVisible(visible);
  panel_->Post();
}

int32_t SavePointPrompt::Step(const MenuPadInput& input) {
  switch (report_) {
    case kAsking:
      if (MoveMenuCursor(input, panel_ != nullptr ? &panel_->state() : nullptr, 0, 2, &cursor_)) Post(true);
      if (input.cancel || (input.decide && cursor_ == 1)) {
        report_ = kDone;
        Post(false);
      } else if (input.decide) {
        report_ = kSaveChosen;
        Post(false);
      }
      break;
    case kSaving:
      if (SaveData::PollSave() != 0) {
        KtLog(KtLogLevel::kInfo, "save point: %s", SaveData::LastSaveSucceeded() != 0 ? "saved" : "not saved");
        report_ = kDone;
      }
      break;
    default:
      break;
  }
  return report_;
}

void SavePointPrompt::StartSave() {
  if (report_ != kSaveChosen) return;
  SaveData::BeginSave();
  report_ = kSaving;
}
