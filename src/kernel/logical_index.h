#pragma once
// A sparse index over the positions 0 to count - 1: a bit set, and a rank table
// holding the number of set bits before each 32-bit word. A present position
// maps to a dense index (its rank), which addresses a value array kept by the
// user of the index.
#include <cstdint>

class KtLogicalIndex {
 public:
  // An empty index without arrays.
  KtLogicalIndex() = default;
  // An owned index with every position absent: bit set and rank table share one
  // zeroed block of the "Kernel" heap. Allocation failure leaves an empty index.
  explicit KtLogicalIndex(uint32_t position_count);
  // Wraps arrays that belong to someone else (built-in or loaded data).
  KtLogicalIndex(uint32_t position_count, const uint32_t* bits, const uint32_t* ranks, int32_t value_count);
  virtual ~KtLogicalIndex();

  KtLogicalIndex(const KtLogicalIndex&) = delete;
  KtLogicalIndex& operator=(const KtLogicalIndex&) = delete;

  // Points an existing index at external arrays (the font layer does this for
  // each loaded font); a block the index owned is released first.
  void Init(uint32_t position_count, const uint32_t* bits, const uint32_t* ranks, int32_t value_count);

  // The dense index of `position`, or -1 when it is out of range or absent.
  int32_t Lookup(uint32_t position) const {
    if (position >= position_count_) return -1;
    const uint32_t word = bits_[position >> 5];
    const uint32_t bit = 1u << (position & 31);
    if (!(word & bit)) return -1;
    return int32_t(ranks_[position >> 5] + _CountBits(word & (bit - 1)));
  }
  // The rank of a set bit; 0xFFFFFFFF with *found = false when out of range or clear.
  uint32_t GetRank(uint32_t position, bool* found) const;
  // Marks a position present in an owned index, keeping the rank table and the
  // value count in step. Returns false when it was already set, is out of range,
  // or the arrays are not the index's own.
  bool Set(uint32_t position);

  uint32_t position_count() const { return position_count_; }
  uint32_t word_count() const { return word_count_; }
  const uint32_t* bits() const { return bits_; }
  const uint32_t* ranks() const { return ranks_; }
  int32_t value_count() const { return value_count_; }
  bool external() const { return external_ != 0; }

 private:
  // Inline bit count: without a popcount instruction in the target, the
  // compiler's builtin becomes a library call on every lookup.
  static uint32_t _CountBits(uint32_t x) {
    x = x - ((x >> 1) & 0x55555555u);
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0Fu;
    return (x * 0x01010101u) >> 24;
  }
  void _Release();

  uint32_t position_count_ = 0;
  uint32_t word_count_ = 0;
  const uint32_t* bits_ = nullptr;
  const uint32_t* ranks_ = nullptr;
  int32_t value_count_ = 0;
  int32_t external_ = 0;
};
