#pragma once
// Two small string helpers of the game's UI and table code.
#include <cstdint>

// The decimal digits of the text read left to right, every other byte skipped
// ("ab12c3" gives 123); 0 for null. No overflow check: it wraps.
int32_t ParseDecimal(const char* text);
// Copies the part after the last '|' (or the whole text when it has none),
// terminator included, into `destination`, which must have room for it.
// Nothing happens for a null argument or an empty text.
void TextAfterLastBar(char* destination, const char* text);
