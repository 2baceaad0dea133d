#include "platform/key_table.h"

#include <SDL.h>

namespace platform {
namespace {

// By key number; index 0 is "no key".
constexpr SDL_Scancode kScancodes[kKeyNumberCount] = {
    SDL_SCANCODE_UNKNOWN,
    // key_0 to key_9
    SDL_SCANCODE_0, SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_4, SDL_SCANCODE_5, SDL_SCANCODE_6,
    SDL_SCANCODE_7, SDL_SCANCODE_8, SDL_SCANCODE_9,
    // key_a to key_z
    SDL_SCANCODE_A, SDL_SCANCODE_B, SDL_SCANCODE_C, SDL_SCANCODE_D, SDL_SCANCODE_E, SDL_SCANCODE_F, SDL_SCANCODE_G,
    SDL_SCANCODE_H, SDL_SCANCODE_I, SDL_SCANCODE_J, SDL_SCANCODE_K, SDL_SCANCODE_L, SDL_SCANCODE_M, SDL_SCANCODE_N,
    SDL_SCANCODE_O, SDL_SCANCODE_P, SDL_SCANCODE_Q, SDL_SCANCODE_R, SDL_SCANCODE_S, SDL_SCANCODE_T, SDL_SCANCODE_U,
    SDL_SCANCODE_V, SDL_SCANCODE_W, SDL_SCANCODE_X, SDL_SCANCODE_Y, SDL_SCANCODE_Z,
    // minus, equal, l_bracket, r_bracket, return, semicolon, apostrophe, grave, backslash, comma, period, slash
    SDL_SCANCODE_MINUS, SDL_SCANCODE_EQUALS, SDL_SCANCODE_LEFTBRACKET, SDL_SCANCODE_RIGHTBRACKET, SDL_SCANCODE_RETURN,
    SDL_SCANCODE_SEMICOLON, SDL_SCANCODE_APOSTROPHE, SDL_SCANCODE_GRAVE, SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_COMMA,
    SDL_SCANCODE_PERIOD, SDL_SCANCODE_SLASH,
    // yen, at, colon, circumflex
    SDL_SCANCODE_INTERNATIONAL3, SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_UNKNOWN,
    // escape, tab, l_shift, r_shift, l_menu, r_menu, l_ctrl, r_ctrl, l_win, r_win, app, space, backspace
    SDL_SCANCODE_ESCAPE, SDL_SCANCODE_TAB, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT, SDL_SCANCODE_LALT,
    SDL_SCANCODE_RALT, SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL, SDL_SCANCODE_LGUI, SDL_SCANCODE_RGUI,
    SDL_SCANCODE_APPLICATION, SDL_SCANCODE_SPACE, SDL_SCANCODE_BACKSPACE,
    // convert, noconvert
    SDL_SCANCODE_INTERNATIONAL4, SDL_SCANCODE_INTERNATIONAL5,
    // f1 to f12
    SDL_SCANCODE_F1, SDL_SCANCODE_F2, SDL_SCANCODE_F3, SDL_SCANCODE_F4, SDL_SCANCODE_F5, SDL_SCANCODE_F6,
    SDL_SCANCODE_F7, SDL_SCANCODE_F8, SDL_SCANCODE_F9, SDL_SCANCODE_F10, SDL_SCANCODE_F11, SDL_SCANCODE_F12,
    // print_screen, scroll_lock, pause, numlock
    SDL_SCANCODE_PRINTSCREEN, SDL_SCANCODE_SCROLLLOCK, SDL_SCANCODE_PAUSE, SDL_SCANCODE_NUMLOCKCLEAR,
    // numpad_0 to numpad_9
    SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_4, SDL_SCANCODE_KP_5,
    SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_7, SDL_SCANCODE_KP_8, SDL_SCANCODE_KP_9,
    // numpad_plus, numpad_minus, numpad_asterisk, numpad_slash, numpad_period, numpad_enter
    SDL_SCANCODE_KP_PLUS, SDL_SCANCODE_KP_MINUS, SDL_SCANCODE_KP_MULTIPLY, SDL_SCANCODE_KP_DIVIDE,
    SDL_SCANCODE_KP_PERIOD, SDL_SCANCODE_KP_ENTER,
    // up_arrow, down_arrow, left_arrow, right_arrow, insert, delete, home, end, page_up, page_down
    SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_INSERT,
    SDL_SCANCODE_DELETE, SDL_SCANCODE_HOME, SDL_SCANCODE_END, SDL_SCANCODE_PAGEUP, SDL_SCANCODE_PAGEDOWN,
};

// The other way round, built once.
struct KeyNumbers {
  uint8_t by_scancode[SDL_NUM_SCANCODES] = {};
  KeyNumbers() {
    for (int32_t key = 1; key < kKeyNumberCount; ++key)
      if (kScancodes[key] != SDL_SCANCODE_UNKNOWN) by_scancode[kScancodes[key]] = uint8_t(key);
  }
};

}  // namespace

int32_t KeyNumberOfScancode(int32_t scancode) {
  static const KeyNumbers numbers;
  return scancode > 0 && scancode < SDL_NUM_SCANCODES ? numbers.by_scancode[scancode] : 0;
}

int32_t ScancodeOfKeyNumber(int32_t key) { return key > 0 && key < kKeyNumberCount ? kScancodes[key] : 0; }

}  // namespace platform
