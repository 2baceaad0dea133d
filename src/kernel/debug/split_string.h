#pragma once
// Text helpers of the remote debug menu: line reading, splitting at a separator
// character (in place) and joining.
#include <cstdint>

// Copies the line at `text` (up to CR, LF or NUL; at most size - 1 characters)
// into `buffer`, terminated. Returns the start of the next line after the run of
// CR and LF, or null when nothing follows.
const char* ReadTextLine(char* buffer, int32_t size, const char* text);

// Fills all n slots of `parts` with "", then cuts `text` in place at each
// `separator` and stores the pieces; returns their number (at most n, 0 for a
// null text). With more than n pieces the n-th ends at its separator and the
// rest is ignored. An empty text is one empty piece.
int32_t SplitString(char** parts, int32_t n, char* text, char separator);

// Ends `text` at its first separator and returns what follows; null for an
// empty text or one without the separator.
char* SplitStringOnce(char* text, char separator);

// Writes the strings with `separator` between them, at most size - 1
// characters (a null string is empty). Writes no terminator: callers pass a
// zeroed buffer. Returns the number of characters written.
int32_t JoinStrings(char* buffer, int32_t size, const char* const* strings, int32_t count, const char* separator);
