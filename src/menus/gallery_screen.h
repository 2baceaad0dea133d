#pragma once
// The gallery screens of the extras (event, movie, artwork, intimacy event,
// sound): each shows the shared entry list of its kind (ExtraCommonList) as
// text, moves a cursor over it, opens an unlocked entry on decide (which
// marks it viewed and clears its new mark) and is left on cancel. What
// opening an entry shows is each gallery's own.
#include <cstdint>

#include "menus/extra_common_list.h"
#include "menus/menu_pad_input.h"

class ExtraArtworkDetails;
class MenuTextPanel;

class GalleryScreen {
 public:
  virtual ~GalleryScreen();
  GalleryScreen(const GalleryScreen&) = delete;
  GalleryScreen& operator=(const GalleryScreen&) = delete;

  // The screen of a list kind (ExtraCommonList::Kind); null outside 0-4.
  static GalleryScreen* Create(int32_t list_kind);

  // Shows the list (opened by the caller) with the cursor on `entry`.
  void Start(int32_t entry);
  // One logic frame; non-zero once the player has left the gallery.
  int32_t Step(const MenuPadInput& input);
  // Hides it and lets go of what an opened entry holds.
  void Release();

  int32_t list_kind() const { return list_kind_; }
  int32_t cursor() const { return cursor_; }
  // The entry opened last (-1: none yet).
  int32_t opened() const { return opened_; }

 protected:
  GalleryScreen(const char* task_name, const char* heading, int32_t list_kind);
  // The player opened an unlocked entry.
  virtual void OnOpen(const ExtraCommonList::Entry& entry) = 0;
  // A view of its own that takes the input while it is open (the artwork's
  // details): true while it does.
  virtual bool StepView(const MenuPadInput&) { return false; }
  virtual void OnRelease() {}
  // The cursor came onto an entry (the list opening on it, or a move).
  virtual void OnCursor(const ExtraCommonList::Entry&) {}
  MenuTextPanel& panel() { return *panel_; }

 private:
  void Fill();

  MenuTextPanel* panel_ = nullptr;
  const char* heading_;
  int32_t list_kind_;
  int32_t cursor_ = 0;
  int32_t opened_ = -1;
  bool started_ = false;
};
