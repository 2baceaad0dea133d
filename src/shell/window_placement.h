#pragma once
// Keeping the game window reachable: a window moved entirely off the virtual
// screen (every monitor) is brought back, centred on the desktop.
#include <cstdint>

#include "platform/window.h"

// When `window` (outer rectangle, screen coordinates) lies entirely outside
// `virtual_screen` (touching an edge counts as outside), the top-left corner
// that centres it on `desktop` (each coordinate at least the desktop's left or
// top; integer division that drops the remainder) goes to `x`, `y` and true
// comes back; otherwise false.
bool WindowPositionBackOnScreen(const platform::Rect& window, const platform::Rect& virtual_screen,
                                const platform::Rect& desktop, int32_t* x, int32_t* y);
