#include "save/save_slot_header.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "tables/chapter_tables.h"
#include "tables/stx_table.h"

namespace {

// "S-SaveLoad.stx" and the ids of the header's texts.
constexpr int32_t kSaveLoadTexts = 40;

// One UTF-8 sequence for a code point; its length.
size_t EncodeUtf8(uint32_t code, char out[4]) {
  if (code < 0x80) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = static_cast<char>(0xC0 | (code >> 6));
    out[1] = static_cast<char>(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (code >> 12));
    out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (code & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (code >> 18));
  out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (code & 0x3F));
  return 4;
}

template <typename Table>
const char16_t* SubtitleOfSaveNo(int32_t save_no) {
  for (DataTableRow row = Table::FirstRow(); row.IsValid(); row.Next()) {
    if (Table::GetSaveNo(row) == save_no) return Table::GetSaveSubtitle(row);
  }
  return nullptr;
}

// Copies a finished text into its field (which is always large enough: every
// part was converted into at most 64 bytes).
template <size_t N>
void Put(char (&field)[N], const std::string& text) {
  const size_t length = text.size() < N - 1 ? text.size() : N - 1;
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

std::string Part(const char16_t* text) {
  char buffer[64];
  ConvertToUtf8Bounded(text, buffer, sizeof(buffer));
  return buffer;
}

}  // namespace

void SaveSlotHeader::StampDateTime() {
  const platform::LocalTime now = platform::Now();
  year = static_cast<uint8_t>((now.year - 1900) & 0xFF);
  month = static_cast<uint8_t>(now.month);
  day = static_cast<uint8_t>(now.day);
  hour = static_cast<uint8_t>(now.hour);
  minute = static_cast<uint8_t>(now.minute);
  second = static_cast<uint8_t>(now.second);
}

const char* GetSaveFileName(int32_t slot, int32_t demo) {
  static char name[32];
  std::snprintf(name, sizeof(name), demo != 0 ? "SAVE-DATA-DEMO%02d.dat" : "SAVE-DATA%02d.dat", slot);
  return name;
}

void ConvertToUtf8Bounded(const char16_t* text, char* out, size_t size) {
  if (out == nullptr || size == 0) return;
  size_t used = 0;
  if (text != nullptr) {
    for (const char16_t* p = text; *p != 0; ++p) {
      uint32_t code = *p;
      if (code >= 0xD800 && code < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
        code = 0x10000 + ((code - 0xD800) << 10) + (p[1] - 0xDC00);
        ++p;
      } else if (code >= 0xD800 && code < 0xE000) {
        code = 0xFFFD;  // a lone surrogate
      }
      char bytes[4];
      const size_t length = EncodeUtf8(code, bytes);
      if (used + length + 1 > size) continue;  // skipped; a shorter one may still fit
      std::memcpy(out + used, bytes, length);
      used += length;
    }
  }
  out[used] = '\0';
}

SaveSlotHeaderTexts GetSlotHeaderTexts(const SaveImage& image) {
  SaveSlotHeaderTexts texts;
  texts.title = GetStxText(kSaveLoadTexts, 30);
  texts.chapter = SubtitleOfSaveNo<ChapterTable>(image.chapter);
  texts.save_point = SubtitleOfSaveNo<SaveSceneTable>(image.save_point);
  texts.medal_label = GetStxText(kSaveLoadTexts, 1);
  texts.medal_unit = GetStxText(kSaveLoadTexts, 2);
  texts.time_label = GetStxText(kSaveLoadTexts, 3);
  texts.footer = GetStxText(kSaveLoadTexts, 4);
  return texts;
}

void BuildSlotHeader(const SaveImage& image, const SaveSlotHeaderTexts& texts, SaveSlotHeader* header) {
  std::memset(header, 0, sizeof(*header));
  Put(header->title, Part(texts.title));
  Put(header->location, Part(texts.chapter) + "\u3000" + Part(texts.save_point));
  const uint64_t seconds = image.play_time / 60;
  const uint64_t hours = seconds / 3600;
  const uint32_t minutes = static_cast<uint32_t>((seconds % 3600) / 60);
  const uint32_t rest = static_cast<uint32_t>(seconds % 60);
  char time[48];
  std::snprintf(time, sizeof(time), "%llu:%02u:%02u", static_cast<unsigned long long>(hours), minutes, rest);
  Put(header->summary, Part(texts.medal_label) + " " + std::to_string(image.medals) + " " +
                           Part(texts.medal_unit) + "\n" + Part(texts.time_label) + " " + time);
  Put(header->footer, Part(texts.footer));
  header->chapter = image.chapter;
  header->save_point = image.save_point;
  header->medals = image.medals;
  header->play_hours = static_cast<uint16_t>(hours > 9999 ? 9999 : hours);
  header->play_minutes = static_cast<uint8_t>(minutes);
  header->play_seconds = static_cast<uint8_t>(rest);
}

SaveSlotHeader* GetSlotHeaderOfLiveImage() {
  static SaveSlotHeader header;
  SaveData* data = SaveData::GetInstance();
  if (data == nullptr) return nullptr;
  BuildSlotHeader(data->live, GetSlotHeaderTexts(data->live), &header);
  return &header;
}
