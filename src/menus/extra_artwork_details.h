#pragma once
// The artwork gallery's detail view: one artwork large, with its name; decide
// or cancel closes it again.
#include <cstdint>

#include "menus/extra_common_list.h"
#include "menus/menu_pad_input.h"

class MenuTextPanel;

class ExtraArtworkDetails {
 public:
  ExtraArtworkDetails();
  ~ExtraArtworkDetails();
  ExtraArtworkDetails(const ExtraArtworkDetails&) = delete;
  ExtraArtworkDetails& operator=(const ExtraArtworkDetails&) = delete;

  void Open(const ExtraCommonList::Entry& entry);
  bool IsOpen() const { return open_; }
  // One logic frame while open.
  void Step(const MenuPadInput& input);
  void Close();

  const char* label() const { return label_; }

 private:
  MenuTextPanel* panel_ = nullptr;
  bool open_ = false;
  const char* label_ = "";
};
