#pragma once
// Statement lines for the debate benchmarks: 24 to 40 characters of words,
// one weak word in brackets, from the letters a grid font of the test
// fixtures draws.
#include <cstdint>
#include <iterator>
#include <random>
#include <string>

namespace q7bench {

inline constexpr char16_t kStatementLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

inline std::u16string MakeStatementLine(std::mt19937& random) {
  const int32_t length = 24 + int32_t(random() % 17);
  const int32_t weak_word = int32_t(random() % 4);
  std::u16string line;
  for (int32_t word = 0; int32_t(line.size()) < length; ++word) {
    if (!line.empty()) line += u' ';
    const int32_t letters = 3 + int32_t(random() % 6);
    if (word == weak_word) line += u'[';
    for (int32_t k = 0; k < letters; ++k) line += kStatementLetters[random() % (std::size(kStatementLetters) - 1)];
    if (word == weak_word) line += u']';
  }
  return line;
}

}  // namespace q7bench
