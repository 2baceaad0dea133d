#pragma once
// Inputs for the CRILAYLA tests and the crilayla_fuzz seeds: random bytes,
// text-like bytes, the stream's raw prefix, parts joined.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "formats/crilayla.h"

namespace crilayla_fixture {

using Bytes = std::vector<uint8_t>;

inline Bytes Prefix() {
  Bytes prefix(kLaylaPrefixSize);
  for (size_t i = 0; i < prefix.size(); ++i) prefix[i] = uint8_t(i * 7 + 1);
  return prefix;
}

inline Bytes RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (uint8_t& b : bytes) b = uint8_t(random());
  return bytes;
}

inline Bytes TextLike(size_t size, uint32_t seed) {
  static const char* const kWords[] = {"the ",  "trial ", "class ",    "<color=red>", "</color>", "window ",
                                       "said ", "\n",     "evidence ", "12345 ",      "... ",     "OK? "};
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < size) text += kWords[random() % std::size(kWords)];
  return Bytes(text.begin(), text.begin() + ptrdiff_t(size));
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace crilayla_fixture
