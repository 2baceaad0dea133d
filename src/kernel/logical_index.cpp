#include "kernel/logical_index.h"

#include <cstring>

#include "kernel/heap.h"

namespace {
uint32_t WordCount(uint32_t position_count) { return uint32_t((uint64_t(position_count) + 31) / 32); }
}  // namespace

KtLogicalIndex::KtLogicalIndex(uint32_t position_count) {
  const uint32_t words = WordCount(position_count);
  if (words == 0) return;
  const uint64_t size = uint64_t(words) * 8;
  // Indexes live as long as what they index: take them from the back of the heap.
  auto* block = static_cast<uint32_t*>(KtHeap::GetHeapTable()[kKtHeapKernel].Alloc(size, 16, kKtHeapBack,
                                                                                   "logical_Index"));
  if (!block) return;
  std::memset(block, 0, size);
  position_count_ = position_count;
  word_count_ = words;
  bits_ = block;
  ranks_ = block + words;
}

KtLogicalIndex::KtLogicalIndex(uint32_t position_count, const uint32_t* bits, const uint32_t* ranks,
                               int32_t value_count) {
  Init(position_count, bits, ranks, value_count);
}

KtLogicalIndex::~KtLogicalIndex() { _Release(); }

void KtLogicalIndex::Init(uint32_t position_count, const uint32_t* bits, const uint32_t* ranks, int32_t value_count) {
  _Release();
  // Without arrays nothing can be looked up, whatever the count says.
  position_count_ = (bits && ranks) ? position_count : 0;
  word_count_ = WordCount(position_count_);
  bits_ = bits;
  ranks_ = ranks;
  value_count_ = value_count;
  external_ = 1;
}

uint32_t KtLogicalIndex::GetRank(uint32_t position, bool* found) const {
  const int32_t index = Lookup(position);
  if (found) *found = index >= 0;
  return index >= 0 ? uint32_t(index) : 0xFFFFFFFFu;
}

bool KtLogicalIndex::Set(uint32_t position) {
  if (external_ || position >= position_count_) return false;
  // The arrays are our own block (external_ == 0), so writing them is sound.
  auto* bits = const_cast<uint32_t*>(bits_);
  auto* ranks = const_cast<uint32_t*>(ranks_);
  const uint32_t word = position >> 5;
  const uint32_t bit = 1u << (position & 31);
  if (bits[word] & bit) return false;
  bits[word] |= bit;
  for (uint32_t i = word + 1; i < word_count_; ++i) ++ranks[i];
  ++value_count_;
  return true;
}

void KtLogicalIndex::_Release() {
  if (!external_ && bits_) KtHeapFree(const_cast<uint32_t*>(bits_));
  position_count_ = 0;
  word_count_ = 0;
  bits_ = nullptr;
  ranks_ = nullptr;
  value_count_ = 0;
  external_ = 0;
}
