#pragma once
// AdvMessageLayout: where the name plate and the page icon stand over the
// message window of each style. Their packages are drawn for the
// conversation window: the plate over its top-left corner, the icon inside
// its bottom-right one. Over the narrower event window they move with its
// corners, so that the plate stands above the line instead of over its first
// letters and the icon stays inside the frame.
//
// The plate is drawn only while the window is in (its package loaded) and a
// speaker's name picture is up: a line without a speaker (narration) and a
// window still loading show no plate.
#include <cstdint>

class AdvFlashScreen;

struct AdvMessageRect {
  float left, top, right, bottom;
  bool Contains(const AdvMessageRect& r) const {
    return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
  }
  bool Overlaps(const AdvMessageRect& r) const {
    return r.left < right && left < r.right && r.top < bottom && top < r.bottom;
  }
  AdvMessageRect Moved(float x, float y) const { return {left + x, top + y, right + x, bottom + y}; }
};

struct AdvMessageLayout {
  // The frames and the text fields of the two windows, the plate and the
  // page icon (its largest look, the press glow) as their packages draw them
  // at the origin, in screen pixels (1920 x 1080).
  static constexpr AdvMessageRect kConversationFrame{160, 760, 1760, 1040};
  static constexpr AdvMessageRect kConversationText{230, 796, 1690, 996};
  static constexpr AdvMessageRect kEventFrame{360, 700, 1560, 980};
  static constexpr AdvMessageRect kEventText{420, 736, 1500, 936};
  static constexpr AdvMessageRect kPlate{180, 704, 500, 776};
  static constexpr AdvMessageRect kPageIcon{1664, 964, 1720, 1020};
  // How far the story's lowered window (script flag 116) goes down.
  static constexpr float kLoweredY = 400.0f;

  // Window style 1 is the event window, any other the conversation window.
  static const AdvMessageRect& Frame(int32_t style) { return style == 1 ? kEventFrame : kConversationFrame; }
  static const AdvMessageRect& Text(int32_t style) { return style == 1 ? kEventText : kConversationText; }

  // `lowered` moves the window and its plate down (the icon stays where it
  // is); `window_in`: the window's package is loaded; `name_up`: the plate
  // holds a name picture and the line has a speaker.
  static AdvMessageLayout For(int32_t style, bool lowered, bool window_in, bool name_up);

  float window_y = 0;  // the window packages' position (x 0)
  float plate_x = 0, plate_y = 0;
  float icon_x = 0, icon_y = 0;
  bool plate_shown = false;

  AdvMessageRect PlateRect() const { return kPlate.Moved(plate_x, plate_y); }
  AdvMessageRect IconRect() const { return kPageIcon.Moved(icon_x, icon_y); }
};

// Puts the plate and the page icon where `layout` has them and shows or hides
// the plate (once loaded) when that changes; `plate_visible` keeps what the
// plate was last set to.
void PlaceMessageParts(const AdvMessageLayout& layout, AdvFlashScreen& plate, AdvFlashScreen& icon,
                       int32_t* plate_visible);
