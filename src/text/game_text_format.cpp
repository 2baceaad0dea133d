#include "text/game_text_format.h"

#include "tables/resident_services.h"

namespace {

constexpr char16_t kDigits[3][10] = {
    {u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9'},
    {0xFF10, 0xFF11, 0xFF12, 0xFF13, 0xFF14, 0xFF15, 0xFF16, 0xFF17, 0xFF18, 0xFF19},
    {0x96F6, 0x4E00, 0x4E8C, 0x4E09, 0x56DB, 0x4E94, 0x516D, 0x4E03, 0x516B, 0x4E5D},
};

}  // namespace

const char16_t* GameGetDigits(int32_t set) {
  return kDigits[set >= kGameDigitsAscii && set <= kGameDigitsKanji ? set : kGameDigitsAscii];
}

const char16_t* GameGetLanguageDigits() {
  return GameGetDigits(ResidentTextLanguageIndex() == kResidentLanguageJapanese ? kGameDigitsFullWidth
                                                                                 : kGameDigitsAscii);
}

GameTextWriter::GameTextWriter(char16_t* buffer, int32_t capacity)
    : buffer_(buffer), capacity_(buffer != nullptr && capacity > 0 ? capacity : 0) {
  if (capacity_ > 0) buffer_[0] = 0;
}

void GameTextWriter::Put(char16_t c) {
  if (length_ + 1 < capacity_) {
    buffer_[length_++] = c;
  } else {
    truncated_ = true;
  }
}

void GameTextWriter::PutNumber(int32_t n, const char16_t* digits, int32_t min_digits) {
  const int64_t value = n > 0 ? n : 0;
  int32_t count = 1;
  int64_t divisor = 1;
  while (count < 10 && divisor * 10 <= value) {
    divisor *= 10;
    ++count;
  }
  for (int32_t pad = min_digits - count; pad > 0; --pad) Put(digits[0]);
  int64_t rest = value;
  for (; divisor > 0; divisor /= 10) {
    Put(digits[rest / divisor]);
    rest %= divisor;
  }
}

const char16_t* GameTextWriter::Finish() {
  if (capacity_ == 0) return u"";
  buffer_[length_] = 0;
  return buffer_;
}

bool GameIsDigTag(const char16_t* text, char16_t marker) {
  static constexpr char16_t kHead[] = {u'<', u'D', u'I', u'G', u'='};
  // Compared unit by unit, so a terminator ends the match before anything past it is read.
  for (int32_t i = 0; i < 5; ++i)
    if (text[i] != kHead[i]) return false;
  return text[5] == marker && text[6] == u'>';
}

void GameExpandDigitTags(GameTextWriter* out, const char16_t* source, char16_t marker, const char16_t* digits,
                         const int32_t* numbers, const int32_t* minimums, int32_t minimum, int32_t count,
                         bool repeat_last) {
  if (source == nullptr) return;
  int32_t used = 0;
  for (const char16_t* p = source; *p != 0;) {
    const bool has_number = numbers != nullptr && count > 0 && (used < count || repeat_last);
    if (has_number && GameIsDigTag(p, marker)) {
      const int32_t k = used < count ? used : count - 1;
      out->PutNumber(numbers[k], digits, minimums != nullptr ? minimums[k] : minimum);
      ++used;
      p += kGameDigTagLength;
      continue;
    }
    out->Put(*p++);
  }
  out->Finish();
}

int32_t GameGetCharClass(char16_t c) {
  switch (c) {
    case 0x3041: case 0x3043: case 0x3045: case 0x3047: case 0x3049: case 0x3083: case 0x3085: case 0x3087:
    case 0x308E: case 0x3063: case 0x30A1: case 0x30A3: case 0x30A5: case 0x30A7: case 0x30A9: case 0x30E3:
    case 0x30E5: case 0x30E7: case 0x30EE: case 0x30C3: case 0x30F5: case 0x30F6:
      return 1;
    case 0x30FC: case 0x2026: case 0xFF5E: case 0x007E: case 0x2500: case 0x2015: case 0x2014:
      return 2;
    case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E:
      return 3;
    default:
      return 0;
  }
}
