#pragma once
// A set of keyboard keys by key number (1 to 109; 0 is no key): bit n % 32 of word n / 32.
#include <cstdint>

constexpr int32_t kKtKeyCount = 110;  // key numbers 0 to 109

struct KtKeySet {
  uint32_t words[4] = {};

  bool Test(int32_t key) const {
    return key > 0 && key < kKtKeyCount && (words[key / 32] >> (key % 32) & 1u) != 0;
  }
  void Set(int32_t key) {
    if (key > 0 && key < kKtKeyCount) words[key / 32] |= 1u << (key % 32);
  }
  void Clear() { *this = KtKeySet{}; }
  bool IsEmpty() const { return (words[0] | words[1] | words[2] | words[3]) == 0; }
  bool operator==(const KtKeySet&) const = default;
};
