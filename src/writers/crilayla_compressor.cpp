#include "writers/crilayla_compressor.h"

#include <algorithm>
#include <cstring>

#include "formats/crilayla.h"
#include "kernel/byte_order.h"

namespace {

constexpr int64_t kMinMatch = 3;
constexpr int64_t kMaxDistance = 8191 + 3;  // 13 bits, counted from 3
constexpr int32_t kMaxHashBits = 16;
constexpr int32_t kMaxRingBits = 14;  // a power of two above the window
constexpr int32_t kMaxChain = 64;
constexpr int64_t kNiceLength = 192;  // long enough: stop searching

// Bits most significant first into bytes in writing order; the image holds them
// reversed, because the decoder reads from the stream's end down.
class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>* bytes) : _bytes(bytes) {}

  void Put(uint32_t value, int32_t count) {
    _bits = _bits << count | (value & ((1u << count) - 1));
    _count += count;
    while (_count >= 8) {
      _count -= 8;
      _bytes->push_back(uint8_t(_bits >> _count));
    }
  }

  void Flush() {
    if (_count > 0) _bytes->push_back(uint8_t(_bits << (8 - _count)));
    _count = 0;
  }

 private:
  std::vector<uint8_t>* _bytes;
  uint64_t _bits = 0;
  int32_t _count = 0;
};

void PutLiteral(BitWriter& writer, uint8_t value) { writer.Put(value, 9); }

void PutMatch(BitWriter& writer, int64_t length, int64_t distance) {
  writer.Put(1, 1);
  writer.Put(uint32_t(distance - 3), 13);
  int64_t l = length - 3;
  if (l < 3) return writer.Put(uint32_t(l), 2);
  writer.Put(3, 2);
  if (l < 10) return writer.Put(uint32_t(l - 3), 3);
  writer.Put(7, 3);
  if (l < 41) return writer.Put(uint32_t(l - 10), 5);
  writer.Put(31, 5);
  for (l -= 41; l >= 255; l -= 255) writer.Put(255, 8);
  writer.Put(uint32_t(l), 8);
}

// Longest earlier match at `i` of the data in decoding order, through a hash chain
// of 3-byte keys over the last kMaxDistance positions.
class MatchFinder {
 public:
  MatchFinder(const uint8_t* bytes, int64_t size)
      : _bytes(bytes),
        _size(size),
        _hash_bits(TableBits(size, 10, kMaxHashBits)),
        _ring_mask((int64_t(1) << TableBits(size, 4, kMaxRingBits)) - 1),
        _head(size_t(1) << _hash_bits, -1),
        _previous(size_t(_ring_mask + 1), -1) {}

  // Adds every position below `end` not added yet.
  void InsertUpTo(int64_t end) {
    end = std::min(end, _size - 2);
    for (; _inserted < end; ++_inserted) {
      int64_t& head = _head[Hash(_inserted)];
      _previous[size_t(_inserted & _ring_mask)] = head;
      head = _inserted;
    }
  }

  // Best length (0 when below 3) and its distance at `i`; positions below `i` must be inserted.
  int64_t Find(int64_t i, int64_t* distance) const {
    const int64_t limit = _size - i;
    if (limit < kMinMatch) return 0;
    const uint8_t* here = _bytes + i;
    int64_t best = 0;
    int64_t candidate = _head[Hash(i)];
    for (int32_t chain = kMaxChain; candidate >= 0 && chain > 0; --chain) {
      const int64_t back = i - candidate;
      if (back > kMaxDistance) break;
      // Distances 1 and 2 cannot be written; their chain links still lead further back.
      if (back >= kMinMatch && here[best] == _bytes[candidate + best]) {
        const uint8_t* there = _bytes + candidate;
        int64_t length = 0;
        while (length < limit && here[length] == there[length]) ++length;
        if (length > best) {
          best = length;
          *distance = back;
          if (best >= kNiceLength || best == limit) break;
        }
      }
      candidate = _previous[size_t(candidate & _ring_mask)];
    }
    return best >= kMinMatch ? best : 0;
  }

 private:
  size_t Hash(int64_t i) const {
    const uint32_t key = ReadLe24(_bytes + i);
    return size_t((key * 2654435761u) >> (32 - _hash_bits));
  }

  // Small inputs get small tables: archives hold many small files. A ring that
  // holds every position never wraps.
  static int32_t TableBits(int64_t size, int32_t least, int32_t most) {
    int32_t bits = least;
    while (bits < most && (int64_t(1) << bits) < size) ++bits;
    return bits;
  }

  const uint8_t* _bytes;
  const int64_t _size;
  const int32_t _hash_bits;
  const int64_t _ring_mask;
  std::vector<int64_t> _head;
  std::vector<int64_t> _previous;
  int64_t _inserted = 0;
};

}  // namespace

bool CrilaylaCompress(const uint8_t* data, size_t size, std::vector<uint8_t>* out) {
  out->clear();
  // A header, the prefix and a single match (two bytes) already make 274 bytes.
  if (data == nullptr || size <= kLaylaHeaderSize + kLaylaPrefixSize + 2) return false;
  if (size - kLaylaPrefixSize > UINT32_MAX) return false;
  // The part after the stored prefix, in the order the decoder produces it (last
  // byte first), so that matches look back as in any LZ77 coder.
  const int64_t count = int64_t(size - kLaylaPrefixSize);
  std::vector<uint8_t> reversed(data + kLaylaPrefixSize, data + size);
  std::reverse(reversed.begin(), reversed.end());
  // Worth it only while the image stays below the data's size.
  const size_t stream_budget = size - kLaylaPrefixSize - kLaylaHeaderSize;

  std::vector<uint8_t> stream;
  stream.reserve(std::min(stream_budget, size_t(count) / 2 + 64));
  BitWriter writer(&stream);
  MatchFinder finder(reversed.data(), count);
  const uint8_t* r = reversed.data();

  // Lazy matching: a match is taken unless the next position has a longer one.
  int64_t i = 0;
  int64_t distance = 0;
  int64_t length = finder.Find(0, &distance);
  while (i < count) {
    if (stream.size() >= stream_budget) return false;
    finder.InsertUpTo(i + 1);
    if (length == 0 || length >= kNiceLength) {
      if (length == 0) {
        PutLiteral(writer, r[i]);
        i += 1;
      } else {
        PutMatch(writer, length, distance);
        i += length;
      }
      finder.InsertUpTo(i);
      length = finder.Find(i, &distance);
      continue;
    }
    int64_t next_distance = 0;
    const int64_t next_length = finder.Find(i + 1, &next_distance);
    if (next_length > length) {
      PutLiteral(writer, r[i]);
      i += 1;
      length = next_length;
      distance = next_distance;
      continue;
    }
    PutMatch(writer, length, distance);
    i += length;
    finder.InsertUpTo(i);
    length = finder.Find(i, &distance);
  }
  writer.Flush();
  if (stream.size() >= stream_budget) return false;

  out->resize(kLaylaHeaderSize + stream.size() + kLaylaPrefixSize);
  uint8_t* image = out->data();
  std::memcpy(image, "CRILAYLA", 8);
  WriteLe32(image + 8, uint32_t(count));
  WriteLe32(image + 12, uint32_t(stream.size()));
  std::reverse_copy(stream.begin(), stream.end(), image + kLaylaHeaderSize);
  std::memcpy(image + kLaylaHeaderSize + stream.size(), data, kLaylaPrefixSize);
  return true;
}
