#include "menus/save_slot_line.h"

#include <cstdio>
#include <cstring>

#include "save/save_slot_header.h"

namespace {

// A text field of the header up to its 0 byte or its end. A control byte
// (a damaged or hand-made file) shows as a space: the row stays one line on
// screen and in the log.
std::string FieldText(const char* field, size_t size) {
  std::string text(field, strnlen(field, size));
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  }
  return text;
}

}  // namespace

std::string FormatSaveSlotLine(int32_t slot, SaveSlotLineKind kind, const SaveSlotHeader* header) {
  char number[16];
  std::snprintf(number, sizeof(number), "%02d  ", slot + 1);
  if (kind == SaveSlotLineKind::kDamaged) return std::string(number) + "Damaged save";
  if (kind != SaveSlotLineKind::kSaved || header == nullptr) return std::string(number) + "- Empty -";
  std::string place = FieldText(header->location, sizeof(header->location));
  if (place.empty()) {
    // Data without the menu texts: the chapter by its number.
    char chapter[32];
    std::snprintf(chapter, sizeof(chapter), "Chapter %d", header->chapter);
    place = chapter;
  }
  char rest[64];
  std::snprintf(rest, sizeof(rest), "  %u:%02u:%02u  %04d-%02u-%02u %02u:%02u", header->play_hours,
                header->play_minutes, header->play_seconds, 1900 + header->year, header->month, header->day,
                header->hour, header->minute);
  return number + place + rest;
}
