#include "menus/save_slot_line.h"

#include <cstdio>
#include <cstring>

#include "save/save_slot_header.h"

namespace {

// The joint of chapter and place in the header's location (U+3000), which
// the menu font does not draw: the row shows it as a dash between spaces.
constexpr char kHeaderJoint[] = "\xE3\x80\x80";
constexpr char kRowJoint[] = " - ";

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

size_t CodePoints(const std::string& text) {
  size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

// `text` in at most `limit` code points; a cut one ends in "...".
std::string Cut(const std::string& text, size_t limit) {
  if (CodePoints(text) <= limit) return text;
  const size_t keep = limit > 3 ? limit - 3 : 0;
  size_t count = 0;
  size_t end = 0;
  for (; end < text.size(); ++end) {
    if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && count++ == keep) break;
  }
  return text.substr(0, end) + "...";
}

}  // namespace

std::string FormatSaveSlotLine(int32_t slot, SaveSlotLineKind kind, const SaveSlotHeader* header,
                               const std::string& damage) {
  char number[16];
  std::snprintf(number, sizeof(number), "%02d  ", slot + 1);
  const size_t room = kSaveSlotLineMaxChars - std::strlen(number);
  if (kind == SaveSlotLineKind::kDamaged) {
    const std::string text = damage.empty() ? "Damaged save" : "Damaged save: " + FieldText(damage.data(), damage.size());
    return number + Cut(text, room);
  }
  if (kind != SaveSlotLineKind::kSaved || header == nullptr) return std::string(number) + "- Empty -";
  std::string place = FieldText(header->location, sizeof(header->location));
  if (const size_t joint = place.find(kHeaderJoint); joint != std::string::npos) {
    // Either name may be missing (data without the menu texts): no dash then.
    const std::string chapter = place.substr(0, joint);
    const std::string name = place.substr(joint + std::strlen(kHeaderJoint));
    place = chapter.empty() || name.empty() ? chapter + name : chapter + kRowJoint + name;
  }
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
  return number + Cut(place, room - std::strlen(rest)) + rest;
}
