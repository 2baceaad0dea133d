#pragma once
// Deterministic sample data for codec and container tests: random bytes,
// text-like bytes, run-heavy bytes, and bytes in which no three-byte sequence
// repeats (nothing for an LZ coder to find).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <vector>

namespace q7test {

using Bytes = std::vector<uint8_t>;

inline Bytes RandomData(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b;
  b.reserve(n);
  while (b.size() < n) b.push_back(uint8_t(rng()));
  return b;
}

inline Bytes TextData(size_t n, uint32_t seed) {
  static const char* const kWords[] = {"the ", "quorava ",     "trial ",  "of ",      "class ",     "and ",
                                       "a ",   "Briselvekto ", "casino ", "scene.\n", "minigame, ", "file "};
  std::mt19937 rng(seed);
  Bytes b;
  while (b.size() < n) {
    const char* w = kWords[rng() % (sizeof(kWords) / sizeof(kWords[0]))];
    b.insert(b.end(), w, w + std::strlen(w));
  }
  b.resize(n);
  return b;
}

inline Bytes RunData(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b;
  while (b.size() < n) {
    // In this order, whatever order a compiler evaluates arguments in (the
    // bytes are the fuzz seeds', first written by a GCC build).
    const uint8_t value = uint8_t(rng() % 5);
    const size_t count = 1 + rng() % 300;
    b.insert(b.end(), count, value);
  }
  b.resize(n);
  return b;
}

inline Bytes NoRepeats(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::set<uint32_t> seen;
  Bytes b;
  while (b.size() < n) {
    const uint8_t next = uint8_t(rng());
    if (b.size() >= 2) {
      const uint32_t key = (uint32_t(b[b.size() - 2]) << 16) | (uint32_t(b.back()) << 8) | next;
      if (!seen.insert(key).second) continue;
    }
    b.push_back(next);
  }
  return b;
}

}  // namespace q7test
