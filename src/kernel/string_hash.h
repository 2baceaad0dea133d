#pragma once
// The engine's 32-bit name hash. Resource names, flash labels, shader constants,
// table labels and error categories are identified by it.
#include <cstddef>
#include <cstdint>

// h = seed, then h = (h + byte) * multiplier for every byte taken unsigned,
// wrapping at 32 bits. A null text hashes to 0 whatever the seed; an empty one
// gives the seed.
constexpr uint32_t KtStringHash(const char* text, size_t length, uint32_t seed = 1, uint32_t multiplier = 137) {
  if (text == nullptr) return 0;
  uint32_t h = seed;
  for (size_t i = 0; i < length; ++i) h = (h + static_cast<uint8_t>(text[i])) * multiplier;
  return h;
}

// The whole zero-terminated name, seed 1 and multiplier 137: the form every
// caller uses.
constexpr uint32_t KtStringHash(const char* name) {
  if (name == nullptr) return 0;
  size_t length = 0;
  while (name[length] != '\0') ++length;
  return KtStringHash(name, length, 1, 137);
}
