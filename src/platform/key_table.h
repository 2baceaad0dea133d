#pragma once
// The keyboard's key numbers (1-109, the key words of "config.txt" in their
// order: key_0 = 1 ... page_down = 109) and the SDL scancodes of the keys they
// name, by the key's place on the keyboard. "at", "colon" and "circumflex"
// name keys of another keyboard family that SDL does not tell apart from
// l_bracket, apostrophe and equal: they have no scancode.
#include <cstdint>

namespace platform {

constexpr int32_t kKeyNumberCount = 110;  // 0 (no key) to 109

// The key number of an SDL scancode; 0 when the key has none.
int32_t KeyNumberOfScancode(int32_t scancode);
// The SDL scancode of key number 1-109; 0 (SDL_SCANCODE_UNKNOWN) for none.
int32_t ScancodeOfKeyNumber(int32_t key);

}  // namespace platform
