#pragma once
// The text of one row of the save/load screen's slot list, made from the
// slot's header alone (the screen never reads a whole save to show it):
// "03  Prologue　The Quay  0:12:05  2026-12-15 21:30". The header comes from
// a file, so its texts are read only up to the end of their fields.
#include <cstdint>
#include <string>

struct SaveSlotHeader;

enum class SaveSlotLineKind : int32_t { kEmpty, kSaved, kDamaged };

// `slot` counts from 0 and shows from 1; `header` is used for kSaved only
// (a null header shows as empty).
std::string FormatSaveSlotLine(int32_t slot, SaveSlotLineKind kind, const SaveSlotHeader* header);
