#pragma once
// The slot header that leads every save file, and the save file's names and
// size. A save file is the 1432-byte header, which the save/load screen shows
// without reading the rest, followed at once by the 278096-byte save image:
// no magic, no checksum, exactly 279528 bytes.
#include <cstddef>
#include <cstdint>

#include "save/save_data.h"

struct SaveSlotHeader {
  // Texts are UTF-8, each ending in a 0 byte inside its field, zero-filled after it.
  char title[128];         // text 30 of "S-SaveLoad.stx"
  char location[128];      // chapter name, U+3000, save point name
  char summary[1024];      // "<text 1> <medals> <text 2>\n<text 3> H:MM:SS"
  char footer[128];        // text 4 of "S-SaveLoad.stx"
  uint8_t year;            // local year - 1900, low 8 bits
  uint8_t month;           // 1-12
  uint8_t day;
  uint8_t hour;            // 0-23
  uint8_t minute;
  uint8_t second;
  uint8_t _zero[2];
  int32_t chapter;         // ChapterTable save number
  int32_t save_point;      // SaveSceneTable save number
  int32_t medals;
  uint16_t play_hours;     // at most 9999
  uint8_t play_minutes;
  uint8_t play_seconds;

  // Writes the local date and time (platform/clock) into the date bytes.
  void StampDateTime();
};
static_assert(sizeof(SaveSlotHeader) == 1432);

inline constexpr int32_t kSaveSlotCount = 30;
inline constexpr size_t kSaveSlotHeaderSize = sizeof(SaveSlotHeader);
inline constexpr size_t kSaveFileSize = sizeof(SaveSlotHeader) + sizeof(SaveImage);  // 279528

// "SAVE-DATA%02d.dat", or "SAVE-DATA-DEMO%02d.dat" when `demo` is nonzero, in one
// static buffer (the next call overwrites it).
const char* GetSaveFileName(int32_t slot, int32_t demo);

// Converts UTF-16 into at most `size` bytes of UTF-8 with its 0 byte: a character
// is written only when its bytes fit with one byte to spare; one that does not fit
// is skipped and a later, shorter one may still be written. Null text gives "".
void ConvertToUtf8Bounded(const char16_t* text, char* out, size_t size);

// The texts a header shows; any may be null (written as "").
struct SaveSlotHeaderTexts {
  const char16_t* title = nullptr;       // text 30
  const char16_t* chapter = nullptr;     // the chapter's display name
  const char16_t* save_point = nullptr;  // the save point's display name
  const char16_t* medal_label = nullptr;  // text 1
  const char16_t* medal_unit = nullptr;   // text 2
  const char16_t* time_label = nullptr;   // text 3
  const char16_t* footer = nullptr;       // text 4
};

// The texts for an image from the resident tables and the text tables (the
// chapter and save point found by their save numbers); null where data is missing.
SaveSlotHeaderTexts GetSlotHeaderTexts(const SaveImage& image);

// Zeroes the header and fills every field but the date from the image.
void BuildSlotHeader(const SaveImage& image, const SaveSlotHeaderTexts& texts, SaveSlotHeader* header);

// SaveData's header of the live image: built afresh from it and the tables on
// every call into one static header; null without the SaveData object.
SaveSlotHeader* GetSlotHeaderOfLiveImage();
