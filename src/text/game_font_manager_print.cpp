// GameFontManager's number formatting and the printers of the font items.
#include <cstring>

#include "text/game_font_manager.h"
#include "text/text_print.h"

namespace {

// Copies a built text into the caller's buffer, cut to its capacity.
int32_t CopyOut(char16_t* destination, int32_t capacity, const char16_t* text, int32_t length) {
  if (destination == nullptr || capacity <= 0) return 0;
  const int32_t n = length < capacity - 1 ? length : capacity - 1;
  std::memmove(destination, text, static_cast<size_t>(n) * sizeof(char16_t));
  destination[n] = 0;
  return n;
}

}  // namespace

int32_t GameFontManager::ReplaceDigitTags(char16_t* destination, int32_t capacity, const char16_t* source,
                                          const int32_t* numbers, int32_t count, int32_t min_digits) {
  // Scratch space of the call's own: the logic thread formats while the
  // window thread's printers use the shared number buffers.
  char16_t scratch[kNumberBufferLength];
  GameTextWriter out(scratch, kNumberBufferLength);
  GameExpandDigitTags(&out, source, kGameDigMarkerNumber, GameGetLanguageDigits(), numbers, nullptr, min_digits,
                      count, false);
  return CopyOut(destination, capacity, scratch, out.length());
}

int32_t GameFontManager::ReplaceDigitTagsPadded(char16_t* destination, int32_t capacity, const char16_t* source,
                                                const int32_t* numbers, int32_t count, const int32_t* min_digits) {
  char16_t scratch[kNumberBufferLength];
  GameTextWriter out(scratch, kNumberBufferLength);
  GameExpandDigitTags(&out, source, kGameDigMarkerNumber, GameGetLanguageDigits(), numbers, min_digits, 0, count,
                      false);
  return CopyOut(destination, capacity, scratch, out.length());
}

char16_t* GameFontManager::TakeNumberBuffer() {
  char16_t* buffer = number_buffers_[number_buffer_index_];
  number_buffer_index_ = (number_buffer_index_ + 1) % kNumberBufferCount;
  if (number_buffers_taken_ < kNumberBufferCount) ++number_buffers_taken_;
  return buffer;
}

const char16_t* GameFontManager::GetNumberBuffer(int32_t index) const {
  return index >= 0 && index < kNumberBufferCount ? number_buffers_[index] : nullptr;
}

const char16_t* GameFontManager::PrintBuilt(float x, float y, const char16_t* text, const float* fit_width) {
  if (fit_width != nullptr && *fit_width != 0.0f) {
    KtTextPrintFit(x, y, text, *fit_width, 1);
  } else {
    KtTextPrint(x, y, text);
  }
  return text;
}

const char16_t* GameFontManager::PrintDigitText(float x, float y, const char16_t* text, int32_t number,
                                                int32_t min_digits, const float* fit_width) {
  GameTextWriter out(TakeNumberBuffer(), kNumberBufferLength);
  GameExpandDigitTags(&out, text, kGameDigMarkerNumber, GameGetLanguageDigits(), &number, nullptr, min_digits, 1,
                      true);
  return PrintBuilt(x, y, out.Finish(), fit_width);
}

const char16_t* GameFontManager::PrintTwoNumberText(float x, float y, const char16_t* text, int32_t first,
                                                    int32_t second, const float* fit_width, int32_t first_min_digits,
                                                    int32_t second_min_digits) {
  const int32_t numbers[2] = {first, second};
  const int32_t minimums[2] = {first_min_digits, second_min_digits};
  GameTextWriter out(TakeNumberBuffer(), kNumberBufferLength);
  GameExpandDigitTags(&out, text, kGameDigMarkerNumber, GameGetLanguageDigits(), numbers, minimums, 0, 2, false);
  return PrintBuilt(x, y, out.Finish(), fit_width);
}

const char16_t* GameFontManager::PrintKanjiNumberText(float x, float y, const char16_t* text, int32_t number) {
  GameTextWriter out(TakeNumberBuffer(), kNumberBufferLength);
  GameExpandDigitTags(&out, text, kGameDigMarkerKanji, GameGetDigits(kGameDigitsKanji), &number, nullptr, 0, 1, true);
  return PrintBuilt(x, y, out.Finish(), nullptr);
}

const char16_t* GameFontManager::PrintNumber(float x, float y, int32_t number, const float* fit_width,
                                             int32_t min_digits) {
  GameTextWriter out(TakeNumberBuffer(), kNumberBufferLength);
  out.PutNumber(number, GameGetLanguageDigits(), min_digits);
  return PrintBuilt(x, y, out.Finish(), fit_width);
}

const char16_t* GameFontManager::PrintPadText(float x, float y, const char16_t* text, const float* fit_width) {
  return PrintText(x, y, text, fit_width);
}

const char16_t* GameFontManager::PrintText(float x, float y, const char16_t* text, const float* fit_width) {
  GameTextWriter out(TakeNumberBuffer(), kNumberBufferLength);
  for (const char16_t* p = text; p != nullptr && *p != 0; ++p) out.Put(*p);
  return PrintBuilt(x, y, out.Finish(), fit_width);
}
