#pragma once
// The handbook's system page: Save, Load and Close, over the story where the
// story lets the player open the handbook. Save hands over to the save/load
// screen's save flow (the story stores its state first, on kSaveChosen) and
// comes back to the page; Load opens the slot list, and a save loaded there
// ends the story, which then continues from that save (TakeContinueRequest,
// which the program's story loop asks after each run).
#include <cstdint>
#include <memory>

#include "menus/menu_pad_input.h"

class MenuTextPanel;

class HandbookSystemPage {
 public:
  enum Report : int32_t { kChoosing = 0, kSaveChosen = 1, kBusy = 2, kClosed = 3, kLoaded = 4 };
  enum Entry : int32_t { kEntrySave = 0, kEntryLoad = 1, kEntryClose = 2, kEntryCount = 3 };

  // Shown at once, the cursor on Save.
  HandbookSystemPage();
  ~HandbookSystemPage();
  HandbookSystemPage(const HandbookSystemPage&) = delete;
  HandbookSystemPage& operator=(const HandbookSystemPage&) = delete;

  // One frame: kChoosing on the page; kSaveChosen (until StartSave); kBusy
  // while a save or load flow runs (the page then comes back); kClosed for
  // Close and cancel; kLoaded once a save has been loaded into the live
  // image (a continue is then requested).
  int32_t Step(const MenuPadInput& input);
  // SaveData::BeginSave after kSaveChosen; anything else is ignored.
  void StartSave();
  int32_t cursor() const { return cursor_; }

  // True once after a load from the page: the story's run has ended and the
  // loaded save is to be continued.
  static bool TakeContinueRequest();

 private:
  enum class Flow { kNone, kSaveChosen, kSaving, kLoading, kDone };
  void Post(bool visible);

  std::unique_ptr<MenuTextPanel> panel_;
  Flow flow_ = Flow::kNone;
  int32_t cursor_ = kEntrySave;
  int32_t report_ = kChoosing;
};
