#include "adventure/adv_message_layout.h"

#include "adventure/adv_flash_screen.h"

AdvMessageLayout AdvMessageLayout::For(int32_t style, bool lowered, bool window_in, bool name_up) {
  const AdvMessageRect& frame = Frame(style);
  const AdvMessageRect& drawn_for = kConversationFrame;
  AdvMessageLayout layout;
  layout.window_y = lowered ? kLoweredY : 0.0f;
  // The plate keeps its place over the top-left corner, the icon its place
  // inside the bottom-right one.
  layout.plate_x = frame.left - drawn_for.left;
  layout.plate_y = frame.top - drawn_for.top + layout.window_y;
  layout.icon_x = frame.right - drawn_for.right;
  layout.icon_y = frame.bottom - drawn_for.bottom;
  layout.plate_shown = window_in && name_up;
  return layout;
}

void PlaceMessageParts(const AdvMessageLayout& layout, AdvFlashScreen& plate, AdvFlashScreen& icon,
                       int32_t* plate_visible) {
  plate.SetPosition(layout.plate_x, layout.plate_y);
  icon.SetPosition(layout.icon_x, layout.icon_y);
  const int32_t visible = layout.plate_shown ? 1 : 0;
  if (plate.IsLoaded() && visible != *plate_visible) {
    plate.SetVisible(visible);
    *plate_visible = visible;
  }
}
