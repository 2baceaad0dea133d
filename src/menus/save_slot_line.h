#pragma once
// The text of one row of the save/load screen's slot list, made from the
// slot's header alone (the screen never reads a whole save to show it):
// "03  Prologue - The Quay  0:12:05  2026-12-15 21:30" (the chapter and the
// place, which the header joins with an ideographic space, then the play time
// and the date). A damaged save says why: "04  Damaged save: the file is 200
// bytes, not 279528". The header comes from a file, so its texts are read only
// up to the end of their fields, and a row is cut to kSaveSlotLineMaxChars.
#include <cstdint>
#include <string>

struct SaveSlotHeader;

enum class SaveSlotLineKind : int32_t { kEmpty, kSaved, kDamaged };

// Characters (code points) a row holds at most; a longer place or reason is
// cut with "...", the play time and the date are always whole.
inline constexpr size_t kSaveSlotLineMaxChars = 88;

// `slot` counts from 0 and shows from 1; `header` is used for kSaved only
// (a null header shows as empty), `damage` for kDamaged only.
std::string FormatSaveSlotLine(int32_t slot, SaveSlotLineKind kind, const SaveSlotHeader* header,
                               const std::string& damage = std::string());
