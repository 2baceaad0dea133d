#include "writers/lz8_encoder.h"
#include "kernel/byte_order.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr size_t kWindow = 1024;
constexpr size_t kMinMatch = 2;
constexpr size_t kMaxMatch = 65;
// Candidates tried per position; deeper search buys little at this window.
constexpr int kMaxChain = 96;
constexpr int kBucketBits = 12;
constexpr size_t kBuckets = size_t(1) << kBucketBits;

struct Match {
  size_t length = 0;
  size_t distance = 0;
};

class Matcher {
 public:
  Matcher(const uint8_t* data, size_t size) : data_(data), size_(size), head_(kBuckets, -1), prev_(kWindow, -1) {}

  // Longest match for `pos` among the positions inserted so far.
  Match Find(size_t pos) const {
    Match best;
    if (size_ - pos < kMinMatch) return best;
    const size_t limit = std::min(kMaxMatch, size_ - pos);
    int64_t candidate = head_[Key(pos)];
    for (int steps = 0; candidate >= 0 && steps < kMaxChain; ++steps) {
      const size_t distance = pos - size_t(candidate);
      if (distance > kWindow) break;
      const uint8_t* a = data_ + candidate;
      const uint8_t* b = data_ + pos;
      // Cheap reject: a longer match must agree at the current best length.
      if (a[best.length] == b[best.length]) {
        size_t length = 0;
        while (length < limit && a[length] == b[length]) ++length;
        if (length > best.length) {
          best.length = length;
          best.distance = distance;
          if (length == limit) break;
        }
      }
      candidate = prev_[size_t(candidate) % kWindow];
    }
    if (best.length < kMinMatch) best = Match{};
    return best;
  }

  void Insert(size_t pos) {
    if (size_ - pos < kMinMatch) return;
    const uint32_t key = Key(pos);
    prev_[pos % kWindow] = head_[key];
    head_[key] = int32_t(pos);
  }

 private:
  // The window holds 1024 positions, so a small table of buckets keeps chains
  // short; positions of another pair sharing a bucket are skipped by Find.
  uint32_t Key(size_t pos) const {
    const uint32_t pair = ReadLe16(data_ + pos);
    return (pair * 2654435761u) >> (32 - kBucketBits);
  }

  const uint8_t* data_;
  size_t size_;
  std::vector<int32_t> head_;  // last position of each bucket of two-byte pairs
  std::vector<int32_t> prev_;  // previous position of the same bucket, per window slot
};

class Writer {
 public:
  explicit Writer(std::vector<uint8_t>* out) : out_(out) {}

  void Literal(uint8_t byte) {
    Item(true);
    out_->push_back(byte);
  }

  void Reference(size_t distance, size_t length) {
    Item(false);
    const uint32_t token = uint32_t((length - kMinMatch) << 10) | uint32_t((kWindow - distance) & 0x3FF);
    out_->push_back(uint8_t(token));
    out_->push_back(uint8_t(token >> 8));
  }

 private:
  // A flag byte is opened only when an item follows it, so the stream ends on
  // its last item as the decoder expects.
  void Item(bool literal) {
    if (bit_ == 0) {
      flag_at_ = out_->size();
      out_->push_back(0);
      bit_ = 0x80;
    }
    if (literal) (*out_)[flag_at_] |= bit_;
    bit_ >>= 1;
  }

  std::vector<uint8_t>* out_;
  size_t flag_at_ = 0;
  uint8_t bit_ = 0;
};

}  // namespace

bool Lz8Encode(const uint8_t* data, size_t size, std::vector<uint8_t>* out) {
  out->clear();
  if (size > size_t(INT32_MAX)) return false;
  if (size == 0) return true;
  out->reserve(Lz8EncodeBound(size));
  Matcher matcher(data, size);
  Writer writer(out);
  size_t pos = 0;
  Match match = matcher.Find(pos);
  while (pos < size) {
    if (match.length == 0) {
      writer.Literal(data[pos]);
      matcher.Insert(pos);
      ++pos;
      if (pos < size) match = matcher.Find(pos);
      continue;
    }
    // One step of look-ahead: a longer match at the next byte is worth a literal.
    matcher.Insert(pos);
    const Match next = pos + 1 < size ? matcher.Find(pos + 1) : Match{};
    if (next.length > match.length) {
      writer.Literal(data[pos]);
      ++pos;
      match = next;
      continue;
    }
    writer.Reference(match.distance, match.length);
    for (size_t i = 1; i < match.length; ++i) matcher.Insert(pos + i);
    pos += match.length;
    if (pos < size) match = matcher.Find(pos);
  }
  return true;
}
