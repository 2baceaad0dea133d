#pragma once
// The game's text formatting: the digit sets, numbers written in them, the
// "DIG" tags ("<DIG=" marker ">") that texts carry in place of numbers, and
// the character classes of the font-sprite layout. Everything writes through
// GameTextWriter, which never passes its buffer and always terminates it.
#include <cstdint>

// The ten digits of each set (digit value = position).
enum GameDigitSet : int32_t {
  kGameDigitsAscii = 0,      // "0123456789"
  kGameDigitsFullWidth = 1,  // U+FF10 - U+FF19
  kGameDigitsKanji = 2,      // kanji numerals, zero first
};

// DIG tag markers: a number in the language's digit set, or kanji numerals.
constexpr char16_t kGameDigMarkerNumber = 0x25CF;  // black circle
constexpr char16_t kGameDigMarkerKanji = 0x25A0;   // black square
constexpr int32_t kGameDigTagLength = 7;

// Set `set` (ASCII for an unknown value).
const char16_t* GameGetDigits(int32_t set);
// The set of the text language: full-width for Japanese, ASCII otherwise.
const char16_t* GameGetLanguageDigits();

// A bounded UTF-16 output: `capacity` units including the terminator. What
// does not fit is dropped (and noted), so the result is always terminated.
class GameTextWriter {
 public:
  GameTextWriter(char16_t* buffer, int32_t capacity);
  void Put(char16_t c);
  // n (taken as 0 when negative) in `digits`, padded with the set's zero to
  // at least `min_digits` digits (0 or less: no padding).
  void PutNumber(int32_t n, const char16_t* digits, int32_t min_digits);
  // Terminates (the buffer stays usable for more Puts) and returns the text.
  const char16_t* Finish();
  int32_t length() const { return length_; }
  bool truncated() const { return truncated_; }

 private:
  char16_t* buffer_;
  int32_t capacity_;
  int32_t length_ = 0;
  bool truncated_ = false;
};

// True when `text` starts with a complete DIG tag with `marker`.
bool GameIsDigTag(const char16_t* text, char16_t marker);

// Copies `source` to `out`, replacing DIG tags with `marker` by numbers in
// `digits`: tag k takes numbers[k] padded to minimums[k] digits (`minimums`
// null: `minimum` for all). After `count` numbers, further tags take the last
// number again when `repeat_last` is set and stay as text otherwise. A "<"
// that does not begin a complete tag is copied like any other unit.
void GameExpandDigitTags(GameTextWriter* out, const char16_t* source, char16_t marker, const char16_t* digits,
                         const int32_t* numbers, const int32_t* minimums, int32_t minimum, int32_t count,
                         bool repeat_last);

// Character class of the font-sprite layout: 1 small kana, 2 prolonged or
// dash mark, 3 ideographic or full-width comma or full stop, 0 anything else.
int32_t GameGetCharClass(char16_t c);
