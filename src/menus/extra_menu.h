#pragma once
// The extras menu: one entry per extras screen, in the order of their entry
// types (0 event gallery, 1 movie gallery, 2 artwork gallery, 3 sound
// gallery, 4 prize machine, 5 casino, 6 intimacy events), so the extras
// cursor's item is the entry type. Drawn as text over the extras background.
#include <cstdint>

#include "menus/menu_pad_input.h"

class MenuTextPanel;

class ExtraMenu {
 public:
  enum EntryType : int32_t {
    kEventGallery = 0,
    kMovieGallery = 1,
    kArtworkGallery = 2,
    kSoundGallery = 3,
    kPrizeMachine = 4,
    kCasino = 5,
    kShinmitsuEvent = 6,
    kEntryCount = 7,
  };
  enum Report : int32_t { kRunning = 0, kEntryChosen = 1, kBack = 2 };

  ExtraMenu();
  ~ExtraMenu();
  ExtraMenu(const ExtraMenu&) = delete;
  ExtraMenu& operator=(const ExtraMenu&) = delete;

  // Shows the menu with the cursor on `item` (the first entry outside 0-6);
  // `value` 1 says the screen the player comes back from changed the save
  // image's new marks.
  void Open(int32_t item, int32_t value);
  // One logic frame: kRunning, kEntryChosen (GetEntryType) or kBack.
  int32_t Step(const MenuPadInput& input);

  int32_t GetEntryType() const { return entry_type_; }
  int32_t cursor() const { return cursor_; }
  int32_t value() const { return value_; }

 private:
  MenuTextPanel* panel_ = nullptr;
  bool open_ = false;
  int32_t cursor_ = 0;
  int32_t value_ = 0;
  int32_t entry_type_ = -1;
};
