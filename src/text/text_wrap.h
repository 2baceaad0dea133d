#pragma once
// Word wrapping for the engine text printer: a UTF-16 text broken into lines
// no wider than a width, measured on the calling thread's text state (font,
// size, pitch, aspect), so a print with the same state stays inside it.
#include <string>

// Writes `text` into `out` with line breaks where a line would grow wider
// than `width`: before the word that would not fit, the spaces there
// dropped. A word wider than the width alone is cut at the last character
// that fits (one character at least, so every line advances). Existing line
// breaks stay; a tag ("<...>") is never cut. A width of 0 or less, or a
// state that cannot measure, leaves the text as it is.
void KtTextWrap(const char16_t* text, float width, std::u16string* out);
