#pragma once
// The question a save point of the story asks: "Save the game?", Yes or No.
// Yes hands over to the save/load screen's save flow (the slot list, the
// overwrite question, the write); the prompt is done when that flow has
// ended, saved or not (the screen itself says why a save failed).
//
// The story owns it while it waits on the save point: it steps it once a
// frame, stores its own state when the prompt reports kSaveChosen, and then
// calls StartSave.
#include <cstdint>
#include <memory>

#include "menus/menu_pad_input.h"

class MenuTextPanel;

class SavePointPrompt {
 public:
  enum Report : int32_t { kAsking = 0, kSaveChosen = 1, kSaving = 2, kDone = 3 };

  // Asks at once: the question is shown with the cursor on Yes.
  SavePointPrompt();
  ~SavePointPrompt();
  SavePointPrompt(const SavePointPrompt&) = delete;
  SavePointPrompt& operator=(const SavePointPrompt&) = delete;

  // One frame: kAsking until answered; kSaveChosen (until StartSave) or
  // kDone for No and cancel; kSaving while the save flow runs, then kDone.
  int32_t Step(const MenuPadInput& input);
  // SaveData::BeginSave after kSaveChosen; anything else is ignored.
  void StartSave();

  int32_t report() const { return report_; }
  int32_t cursor() const { return cursor_; }

 private:
  void Post(bool visible);

  std::unique_ptr<MenuTextPanel> panel_;
  int32_t report_ = kAsking;
  int32_t cursor_ = 0;  // 0 yes, 1 no
};
