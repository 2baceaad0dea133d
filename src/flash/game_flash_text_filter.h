#pragma once
// The text filter that flash text fields print through: their initial texts
// are 8-bit, written by the screen designers, and become UTF-16 here. The
// base filter only widens; the UI tag manager (game_flash_ui_tag_manager.h)
// also replaces "<?" name "?>" tags by strings the game supplies.
//
// One holder cell says which filter is in use. It starts at the default
// filter; creating the tag manager points it at the manager, destroying the
// manager points it back.
#include <cstdint>

class GameFlashTextFilter {
 public:
  virtual ~GameFlashTextFilter() = default;
  // Widens min(length, capacity - 1) bytes of `text` into `output`, "<" as "("
  // and ">" as ")" (the printer's own tags must not fire from designer text),
  // and terminates. Returns the units written. A null text counts as empty;
  // a capacity below 1 writes nothing.
  virtual int32_t Filter(char16_t* output, int32_t capacity, const char* text);
};

// The widening copy of Filter for `length` bytes (the tag manager's pieces
// between tags). Returns the units written, terminator not counted.
int32_t CopyNarrowText(char16_t* output, int32_t capacity, const char* text, int32_t length);
// Copies min(length, capacity - 1) UTF-16 units unchanged and terminates;
// returns the units copied.
int32_t CopyWideString(char16_t* output, int32_t capacity, const char16_t* text, int32_t length);
// Units before the terminator; 0 for null.
int32_t WideStringLength(const char16_t* text);

// The process-wide default filter, built on first use.
GameFlashTextFilter* GetDefaultTextFilter();
// Makes the holder cell (once; later calls keep it) pointing at the default filter.
void CreateTextFilterHolder();
// The filter in use: the holder's, or the default filter before the holder exists.
GameFlashTextFilter* GetCurrentTextFilter();
// Points the holder at `filter` (null: the default filter); makes the holder when missing.
void SetCurrentTextFilter(GameFlashTextFilter* filter);
