#include "menus/mode_dialog.h"

ModeDialog::ModeDialog(int32_t value, const char16_t* text) : value_(value) {
  int32_t n = 0;
  if (text != nullptr) {
    for (; n < kTextCapacity - 1 && text[n] != u'\0'; ++n) text_[n] = text[n];
  }
  text_[n] = u'\0';
}
