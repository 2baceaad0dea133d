#include "shell/window_placement.h"

bool WindowPositionBackOnScreen(const platform::Rect& window, const platform::Rect& virtual_screen,
                                const platform::Rect& desktop, int32_t* x, int32_t* y) {
  const bool outside = window.top >= virtual_screen.bottom || window.bottom <= virtual_screen.top ||
                       window.left >= virtual_screen.right || window.right <= virtual_screen.left;
  if (!outside) return false;
  int32_t left = desktop.left + (desktop.Width() - window.Width()) / 2;
  int32_t top = desktop.top + (desktop.Height() - window.Height()) / 2;
  if (left < desktop.left) left = desktop.left;
  if (top < desktop.top) top = desktop.top;
  *x = left;
  *y = top;
  return true;
}
