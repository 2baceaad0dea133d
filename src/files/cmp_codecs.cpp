#include "files/cmp_codecs.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "kernel/byte_order.h"

namespace {

void WriteChunkHeader(uint8_t* out, const char* tag, size_t n, size_t length, uint32_t field) {
  std::memcpy(out, tag, 4);
  WriteBe32(out + 4, uint32_t(n));
  WriteBe32(out + 8, uint32_t(length));
  WriteBe32(out + 12, field);
}

// Checks the header against the buffers; gives n and L.
bool ReadChunkHeader(const uint8_t* chunk, size_t chunkSize, size_t capacity, size_t* n, size_t* length) {
  if (chunk == nullptr || chunkSize < kCmpChunkHeaderSize) return false;
  *n = ReadBe32(chunk + 4);
  *length = ReadBe32(chunk + 8);
  return *length >= kCmpChunkHeaderSize && *length <= chunkSize && *n <= capacity;
}

bool HasTag(const uint8_t* chunk, size_t chunkSize, const char* tag) {
  return chunk != nullptr && chunkSize >= 4 && std::memcmp(chunk, tag, 4) == 0;
}

// The chunk header holds 32-bit sizes.
bool FitsHeader(size_t n) { return n <= 0xFFFFFFF0u; }

// ---- LZ ----

struct LzFormat {
  int32_t window;      // farthest distance
  int32_t longest;     // longest match
  int32_t lengthBits;  // bits of the length field above bit 0
};

constexpr LzFormat kCl0Format{1023, 31, 5};
constexpr LzFormat kCl1Format{511, 63, 6};
constexpr LzFormat kClnFormat{255, 127, 7};

constexpr size_t kMaxLiteralRun = 127;

int32_t LzDecode(const LzFormat& format, uint8_t* out, size_t capacity, const uint8_t* chunk, size_t chunkSize) {
  size_t n = 0;
  size_t length = 0;
  if (!ReadChunkHeader(chunk, chunkSize, capacity, &n, &length)) return 0;
  if (n > 0 && out == nullptr) return 0;
  const uint32_t lengthMask = (1u << format.lengthBits) - 1;
  const int32_t distanceShift = 1 + format.lengthBits;
  size_t p = kCmpChunkHeaderSize;
  size_t o = 0;
  while (p < length) {
    const uint32_t h = chunk[p];
    if ((h & 1) == 0) {
      const size_t count = h >> 1;
      if (count > length - p - 1 || count > n - o) return 0;
      std::memcpy(out + o, chunk + p + 1, count);
      o += count;
      p += 1 + count;
    } else {
      if (length - p < 2) return 0;
      const size_t count = (h >> 1) & lengthMask;
      const size_t distance = (size_t(h >> distanceShift) << 8) + chunk[p + 1];
      // A distance of 0 would read the byte being written; more than o reaches before the output.
      if (distance == 0 || distance > o || count > n - o) return 0;
      for (size_t k = 0; k < count; ++k, ++o) out[o] = out[o - distance];
      p += 2;
    }
  }
  return o == n ? 1 : 0;
}

// Positions of the window, chained per byte value, newest first: head_[v] is
// the newest position holding v, previous_[p & mask] the one before p with
// the same value (mask + 1 is the window rounded up to a power of two). Positions leave in order (EvictOldest), so a chain ends at
// the first position before the oldest one kept. A few KB per table instead of
// a ring of the whole window for each byte value: the search is the same, the
// encoder no longer allocates and touches a megabyte per chunk.
class LzMatchTable {
 public:
  explicit LzMatchTable(int32_t window) {
    while (mask_ + 1 < window) mask_ = mask_ * 2 + 1;
    previous_ = new (std::nothrow) int32_t[size_t(mask_) + 1];
    for (int32_t& head : head_) head = -1;
  }
  ~LzMatchTable() { delete[] previous_; }
  LzMatchTable(const LzMatchTable&) = delete;
  LzMatchTable& operator=(const LzMatchTable&) = delete;

  bool Valid() const { return previous_ != nullptr; }
  bool Empty(uint8_t value) const { return head_[value] < oldest_; }

  // Positions are added in increasing order; the slot a position takes held
  // one at least a window older, which has left already.
  void Add(uint8_t value, int32_t position) {
    previous_[position & mask_] = head_[value];
    head_[value] = position;
  }

  void EvictOldest(uint8_t /*value*/) { ++oldest_; }

  // Longest match at i (newest candidate wins ties); 1 when none of 3 or more.
  int32_t FindLongest(const uint8_t* input, size_t n, size_t i, int32_t longest, int32_t* distance) const {
    const size_t remaining = n - i;
    const int32_t limit = remaining < size_t(longest) + 1 ? int32_t(remaining) : longest;
    int32_t best = 1;
    *distance = 0;
    if (limit <= 1) return best;
    for (int32_t c = head_[input[i]]; c >= oldest_; c = previous_[c & mask_]) {
      int32_t len = 1;
      while (len < limit && input[i + size_t(len)] == input[size_t(c) + size_t(len)]) ++len;
      if (len > 2 && len > best) {
        best = len;
        *distance = int32_t(i) - c;
        if (len == longest) break;
      }
    }
    return best;
  }

 private:
  int32_t mask_ = 0;
  int32_t oldest_ = 0;  // the oldest position still in the window
  int32_t* previous_ = nullptr;
  int32_t head_[256];
};

// Writes (when out is not null) or only counts the payload; one routine for
// both keeps the estimate equal to the encoded length. Returns the payload
// length, or 0 with *ok false when the table could not be allocated or the
// payload would pass `room`.
class LzSink {
 public:
  LzSink(uint8_t* out, size_t room) : out_(out), room_(room) {}

  void Literals(const uint8_t* bytes, size_t count) {
    while (count > 0) {
      const size_t run = std::min(count, kMaxLiteralRun);
      if (_Reserve(1 + run)) {
        out_[size_] = uint8_t(run << 1);
        std::memcpy(out_ + size_ + 1, bytes, run);
      }
      size_ += 1 + run;
      bytes += run;
      count -= run;
    }
  }

  void Match(const LzFormat& format, int32_t length, int32_t distance) {
    if (_Reserve(2)) {
      out_[size_] = uint8_t(1 | (uint32_t(length) << 1) | (uint32_t(distance >> 8) << (1 + format.lengthBits)));
      out_[size_ + 1] = uint8_t(distance);
    }
    size_ += 2;
  }

  size_t Size() const { return size_; }
  bool Overflow() const { return overflow_; }

 private:
  bool _Reserve(size_t bytes) {
    if (out_ == nullptr || overflow_) return false;
    if (size_ + bytes > room_) {
      overflow_ = true;
      return false;
    }
    return true;
  }

  uint8_t* out_;
  size_t room_;
  size_t size_ = 0;
  bool overflow_ = false;
};

// Greedy one-pass LZ; returns L, or 0 on failure.
size_t LzCompress(const LzFormat& format, const char* tag, uint8_t* chunkOut, size_t capacity, const uint8_t* input,
                  size_t n) {
  if (!FitsHeader(n) || (n > 0 && input == nullptr)) return 0;
  if (chunkOut != nullptr && capacity < kCmpChunkHeaderSize) return 0;
  LzMatchTable table(format.window);
  if (!table.Valid()) return 0;
  LzSink sink(chunkOut != nullptr ? chunkOut + kCmpChunkHeaderSize : nullptr,
              chunkOut != nullptr ? capacity - kCmpChunkHeaderSize : 0);
  const size_t window = size_t(format.window);
  size_t pendingStart = 0;
  size_t pendingLength = 0;
  size_t s = 0;
  size_t i = 0;
  while (i < n) {
    size_t step = 1;
    int32_t distance = 0;
    const int32_t best = table.Empty(input[i]) ? 1 : table.FindLongest(input, n, i, format.longest, &distance);
    if (best >= 3) {
      sink.Literals(input + pendingStart, pendingLength);
      pendingLength = 0;
      sink.Match(format, best, distance);
      step = size_t(best);
    } else {
      if (pendingLength == 0) pendingStart = i;
      ++pendingLength;
    }
    const size_t f = i + step;
    if (f - s > window) {
      for (; s < f - window; ++s) table.EvictOldest(input[s]);
    }
    for (size_t k = i; k < f; ++k) table.Add(input[k], int32_t(k));
    i = f;
  }
  sink.Literals(input + pendingStart, pendingLength);
  if (sink.Overflow()) return 0;
  const size_t length = kCmpChunkHeaderSize + sink.Size();
  if (!FitsHeader(length)) return 0;
  if (chunkOut != nullptr) WriteChunkHeader(chunkOut, tag, n, length, 0);
  return length;
}

// ---- Huffman ----

struct HuffNode {
  int64_t count;
  int32_t value;  // byte value, -1 for an internal node
  int32_t left;
  int32_t right;
};

struct HuffCode {
  uint32_t code[256];
  int32_t length[256];
  uint8_t order[256];  // table order: the sorted leaves
  int32_t leafCount;
  bool valid;
};

void AssignCodes(const HuffNode* nodes, int32_t index, uint32_t code, int32_t depth, HuffCode* result) {
  const HuffNode& node = nodes[index];
  if (node.value >= 0) {
    if (depth > kCh0MaxCodeLength) result->valid = false;
    result->code[node.value] = code;
    result->length[node.value] = depth;
    return;
  }
  // Left is 1, right is 0; deep codes are only flagged, their bits do not matter.
  AssignCodes(nodes, node.left, (code << 1) | 1, depth + 1, result);
  AssignCodes(nodes, node.right, code << 1, depth + 1, result);
}

void BuildCode(const uint8_t* input, size_t n, HuffCode* result) {
  HuffNode nodes[511];
  size_t counts[256] = {};
  for (size_t i = 0; i < n; ++i) ++counts[input[i]];
  int32_t list[256];
  int32_t listSize = 0;
  for (int32_t v = 0; v < 256; ++v) {
    if (counts[v] != 0) list[listSize++] = v;
  }
  // Ascending count; equal counts by value, so that the tables are reproducible.
  std::stable_sort(list, list + listSize, [&](int32_t a, int32_t b) { return counts[a] < counts[b]; });
  result->leafCount = listSize;
  result->valid = true;
  std::memset(result->length, 0, sizeof(result->length));
  std::memset(result->code, 0, sizeof(result->code));
  for (int32_t k = 0; k < listSize; ++k) {
    result->order[k] = uint8_t(list[k]);
    nodes[k] = HuffNode{int64_t(counts[list[k]]), list[k], -1, -1};
    list[k] = k;
  }
  if (listSize == 0) return;
  int32_t nodeCount = listSize;
  int32_t remaining = listSize;
  int32_t* items = list;
  while (remaining > 1) {
    const int32_t a = items[0];
    const int32_t b = items[1];
    const int32_t made = nodeCount++;
    nodes[made] = HuffNode{nodes[a].count + nodes[b].count, -1, a, b};
    items += 2;
    remaining -= 2;
    int32_t at = 0;
    while (at < remaining && nodes[items[at]].count < nodes[made].count) ++at;
    // One slot before items is free (two were taken): shift the smaller ones down.
    --items;
    for (int32_t k = 0; k < at; ++k) items[k] = items[k + 1];
    items[at] = made;
    ++remaining;
  }
  AssignCodes(nodes, items[0], 0, 0, result);
}

size_t HuffLength(const uint8_t* input, size_t n, const HuffCode& code) {
  size_t bits = 0;
  for (size_t i = 0; i < n; ++i) bits += size_t(code.length[input[i]]);
  return kCmpChunkHeaderSize + 4 * size_t(code.leafCount) + (bits + 7) / 8;
}

}  // namespace

// ---- stored ----

int32_t Cr0Decode(uint8_t* out, size_t capacity, const uint8_t* chunk, size_t chunkSize) {
  size_t n = 0;
  size_t length = 0;
  if (!HasTag(chunk, chunkSize, "$CR0") || !ReadChunkHeader(chunk, chunkSize, capacity, &n, &length)) return 0;
  if (length - kCmpChunkHeaderSize != n || (n > 0 && out == nullptr)) return 0;
  if (n > 0) std::memcpy(out, chunk + kCmpChunkHeaderSize, n);
  return 1;
}

size_t Cr0Encode(uint8_t* chunkOut, size_t capacity, const uint8_t* input, size_t n) {
  if (!FitsHeader(n) || chunkOut == nullptr || (n > 0 && input == nullptr)) return 0;
  if (capacity < kCmpChunkHeaderSize || capacity - kCmpChunkHeaderSize < n) return 0;
  WriteChunkHeader(chunkOut, "$CR0", n, n + kCmpChunkHeaderSize, 0);
  if (n > 0) std::memcpy(chunkOut + kCmpChunkHeaderSize, input, n);
  return n + kCmpChunkHeaderSize;
}

size_t Cr0EstimateSize(const uint8_t*, size_t n) { return FitsHeader(n) ? n + kCmpChunkHeaderSize : 0; }

// ---- LZ ----

int32_t Cl0Decode(uint8_t* out, size_t capacity, const uint8_t* chunk, size_t chunkSize) {
  if (!HasTag(chunk, chunkSize, "$CL0") && !HasTag(chunk, chunkSize, "$CL2")) return 0;
  return LzDecode(kCl0Format, out, capacity, chunk, chunkSize);
}

size_t Cl0Encode(uint8_t* chunkOut, size_t capacity, const uint8_t* input, size_t n) {
  if (chunkOut == nullptr) return 0;
  return LzCompress(kCl0Format, "$CL0", chunkOut, capacity, input, n);
}

size_t Cl0EstimateSize(const uint8_t* input, size_t n) { return LzCompress(kCl0Format, "$CL0", nullptr, 0, input, n); }

int32_t Cl2Decode(uint8_t* out, size_t capacity, const uint8_t* chunk, size_t chunkSize) {
  return Cl0Decode(out, capacity, chunk, chunkSize);
}

size_t Cl2Encode(uint8_t* chunkOut, size_t capacity, const uint8_t* input, size_t n) {
  if (chunkOut == nullptr) return 0;
  return LzCompress(kCl0Format, "$CL2", chunkOut, capacity, input, n);
}

size_t Cl2EstimateSize(const uint8_t* input, size_t n) { return Cl0EstimateSize(input, n); }

int32_t Cl1Decode(uint8_t* out, size_t capacity, const uint8_t* chunk, size_t chunkSize) {
  if (!HasTag(chunk, chunkSize, "$CL1")) return 0;
  return LzDecode(kCl1Format, out, capacity, chunk, chunkSize);
}

size_t Cl1Encode(uint8_t* chunkOut, size_t capacity, const uint8_t* input, size_t n) {
  if (chunkOut == nullptr) return 0;
  return LzCompress(kCl1Format, "$CL1", chunkOut, capacity, input, n);
}

size_t Cl1EstimateSize(const uint8_t* input, size_t n) { return LzCompress(kCl1Format, "$CL1", nullptr, 0, input, n); }

int32_t ClnDecode(uint8_t* out, size_t capacity, const uint8_t* chunk, size_t chunkSize) {
  if (!HasTag(chunk, chunkSize, "$CLN")) return 0;
  return LzDecode(kClnFormat, out, capacity, chunk, chunkSize);
}

size_t ClnEncode(uint8_t* chunkOut, size_t capacity, const uint8_t* input, size_t n) {
  if (chunkOut == nullptr) return 0;
  return LzCompress(kClnFormat, "$CLN", chunkOut, capacity, input, n);
}

size_t ClnEstimateSize(const uint8_t* input, size_t n) { return LzCompress(kClnFormat, "$CLN", nullptr, 0, input, n); }

// ---- Huffman ----

// Decodes n bytes of an MSB-first bit stream with the code tree `nodes`. The
// first kFastBits bits of each code are looked up in a table filled from the
// tree; longer codes continue bit by bit from the node the table names.
static int32_t HuffDecodeStream(uint8_t* out, size_t n, const HuffNode* nodes, const uint8_t* stream, size_t streamBytes) {
  constexpr int32_t kFastBits = 10;
  // A leaf within kFastBits bits: value | length << 8; a longer code: the node
  // after kFastBits bits | kDeeper; a path the table does not hold: 0.
  constexpr uint32_t kDeeper = 0x80000000u;
  uint32_t fast[1 << kFastBits] = {};
  struct Pending {
    int32_t node;
    int32_t depth;
    uint32_t prefix;
  };
  Pending stack[2 * (kFastBits + 1)];
  int32_t top = 0;
  stack[top++] = {0, 0, 0};
  while (top > 0) {
    const Pending p = stack[--top];
    const HuffNode& node = nodes[p.node];
    const uint32_t span = 1u << (kFastBits - p.depth);
    const uint32_t first = p.prefix << (kFastBits - p.depth);
    if (node.value >= 0 || p.depth == kFastBits) {
      const uint32_t entry = node.value >= 0 ? uint32_t(node.value) | uint32_t(p.depth) << 8 : uint32_t(p.node) | kDeeper;
      for (uint32_t i = 0; i < span; ++i) fast[first + i] = entry;
      continue;
    }
    if (node.left >= 0) stack[top++] = {node.left, p.depth + 1, p.prefix << 1 | 1};
    if (node.right >= 0) stack[top++] = {node.right, p.depth + 1, p.prefix << 1};
  }

  const uint64_t streamBits = uint64_t(streamBytes) * 8;
  uint64_t used = 0;  // bits taken so far; bits past the stream's end read as 0 and fail below
  uint64_t acc = 0;   // the next bits, left-aligned
  int32_t accBits = 0;
  size_t next = 0;
  for (size_t o = 0; o < n; ++o) {
    while (accBits <= 56) {
      const uint64_t byte = next < streamBytes ? stream[next] : 0;
      ++next;
      acc |= byte << (56 - accBits);
      accBits += 8;
    }
    const uint32_t entry = fast[acc >> (64 - kFastBits)];
    if ((entry & kDeeper) == 0) {
      const int32_t bits = int32_t(entry >> 8);
      if (bits == 0) return 0;  // a code the table does not hold
      used += uint64_t(bits);
      if (used > streamBits) return 0;
      acc <<= bits;
      accBits -= bits;
      out[o] = uint8_t(entry);
      continue;
    }
    int32_t at = int32_t(entry & ~kDeeper);
    acc <<= kFastBits;
    accBits -= kFastBits;
    used += kFastBits;
    // Codes are at most kCh0MaxCodeLength bits: the accumulator holds them all.
    while (nodes[at].value < 0) {
      const bool one = (acc >> 63) != 0;
      acc <<= 1;
      --accBits;
      ++used;
      at = one ? nodes[at].left : nodes[at].right;
      if (at < 0) return 0;
    }
    if (used > streamBits) return 0;
    out[o] = uint8_t(nodes[at].value);
  }
  return 1;
}

int32_t Ch0Decode(uint8_t* out, size_t capacity, const uint8_t* chunk, size_t chunkSize) {
  size_t n = 0;
  size_t length = 0;
  if (!HasTag(chunk, chunkSize, "$CH0") || !ReadChunkHeader(chunk, chunkSize, capacity, &n, &length)) return 0;
  const uint32_t entries = ReadBe32(chunk + 12);
  if (entries > 256 || 4 * size_t(entries) > length - kCmpChunkHeaderSize) return 0;
  if (n > 0 && (out == nullptr || entries == 0)) return 0;
  if (n == 0) return 1;

  // A complete code over at most 256 values has at most 511 nodes; a table
  // that needs more is not one our encoder writes.
  HuffNode nodes[511];
  int32_t nodeCount = 1;
  nodes[0] = HuffNode{0, -1, -1, -1};
  const uint8_t* table = chunk + kCmpChunkHeaderSize;
  for (uint32_t e = 0; e < entries; ++e) {
    const uint8_t* w = table + 4 * e;
    const uint32_t word = ReadLe32(w);
    const uint32_t code = word & 0x7FFFF;
    const int32_t bits = int32_t((word >> 19) & 31);
    const int32_t value = int32_t(word >> 24);
    if (bits > kCh0MaxCodeLength) return 0;
    if (bits == 0) {
      // Only a one-entry table has a root that is a leaf.
      if (entries != 1) return 0;
      nodes[0].value = value;
      break;
    }
    int32_t at = 0;
    for (int32_t b = bits - 1; b >= 0; --b) {
      if (nodes[at].value >= 0) return 0;  // path runs through a leaf
      int32_t& child = ((code >> b) & 1) != 0 ? nodes[at].left : nodes[at].right;
      if (child < 0) {
        if (nodeCount == 511) return 0;
        nodes[nodeCount] = HuffNode{0, -1, -1, -1};
        child = nodeCount++;
      }
      at = child;
    }
    if (nodes[at].value >= 0 || nodes[at].left >= 0 || nodes[at].right >= 0) return 0;  // code used twice
    nodes[at].value = value;
  }

  if (nodes[0].value >= 0) {
    std::memset(out, nodes[0].value, n);
    return 1;
  }
  const uint8_t* stream = table + 4 * size_t(entries);
  const size_t streamBytes = length - kCmpChunkHeaderSize - 4 * size_t(entries);
  return HuffDecodeStream(out, n, nodes, stream, streamBytes);
}

size_t Ch0Encode(uint8_t* chunkOut, size_t capacity, const uint8_t* input, size_t n) {
  if (!FitsHeader(n) || chunkOut == nullptr || (n > 0 && input == nullptr)) return 0;
  HuffCode code;
  BuildCode(input, n, &code);
  if (!code.valid) return 0;
  const size_t length = HuffLength(input, n, code);
  if (!FitsHeader(length) || length > capacity) return 0;
  WriteChunkHeader(chunkOut, "$CH0", n, length, uint32_t(code.leafCount));
  uint8_t* table = chunkOut + kCmpChunkHeaderSize;
  for (int32_t k = 0; k < code.leafCount; ++k) {
    const uint8_t value = code.order[k];
    const uint32_t word = code.code[value] | (uint32_t(code.length[value]) << 19) | (uint32_t(value) << 24);
    table[4 * k] = uint8_t(word);
    table[4 * k + 1] = uint8_t(word >> 8);
    table[4 * k + 2] = uint8_t(word >> 16);
    table[4 * k + 3] = uint8_t(word >> 24);
  }
  uint8_t* stream = table + 4 * size_t(code.leafCount);
  std::memset(stream, 0, length - size_t(stream - chunkOut));
  size_t bit = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t c = code.code[input[i]];
    for (int32_t b = code.length[input[i]] - 1; b >= 0; --b, ++bit) {
      if ((c >> b) & 1) stream[bit >> 3] |= uint8_t(0x80 >> (bit & 7));
    }
  }
  return length;
}

size_t Ch0EstimateSize(const uint8_t* input, size_t n) {
  if (!FitsHeader(n) || (n > 0 && input == nullptr)) return 0;
  HuffCode code;
  BuildCode(input, n, &code);
  return code.valid ? HuffLength(input, n, code) : 0;
}

// ---- LZ then Huffman ----

int32_t ClhDecode(uint8_t* out, size_t capacity, uint8_t* work, size_t workCapacity, const uint8_t* chunk,
                  size_t chunkSize) {
  size_t n = 0;
  size_t length = 0;
  if (!HasTag(chunk, chunkSize, "$CLH") || !ReadChunkHeader(chunk, chunkSize, capacity, &n, &length)) return 0;
  const size_t inner = ReadBe32(chunk + 12);
  if (inner > workCapacity) return 0;
  const uint8_t* huffman = chunk + kCmpChunkHeaderSize;
  const size_t huffmanSize = length - kCmpChunkHeaderSize;
  // The inner chunk must expand to exactly the announced intermediate, and that to exactly n.
  if (huffmanSize < kCmpChunkHeaderSize || ReadBe32(huffman + 4) != inner) return 0;
  if (Ch0Decode(work, inner, huffman, huffmanSize) == 0) return 0;
  if (!HasTag(work, inner, "$CL0") || inner < kCmpChunkHeaderSize || ReadBe32(work + 4) != n) return 0;
  return Cl0Decode(out, n, work, inner);
}

size_t ClhEncode(uint8_t* chunkOut, size_t capacity, uint8_t* work, size_t workCapacity, const uint8_t* input, size_t n,
                 size_t* workUsed) {
  if (workUsed != nullptr) *workUsed = 0;
  if (chunkOut == nullptr || capacity < kCmpChunkHeaderSize) return 0;
  const size_t inner = Cl0Encode(work, workCapacity, input, n);
  if (inner == 0) return 0;
  const size_t huffman = Ch0Encode(chunkOut + kCmpChunkHeaderSize, capacity - kCmpChunkHeaderSize, work, inner);
  if (huffman == 0 || !FitsHeader(huffman + kCmpChunkHeaderSize)) return 0;
  WriteChunkHeader(chunkOut, "$CLH", n, huffman + kCmpChunkHeaderSize, uint32_t(inner));
  if (workUsed != nullptr) *workUsed = inner;
  return huffman + kCmpChunkHeaderSize;
}

int32_t CmpDecodeChunk(uint8_t* out, size_t capacity, uint8_t* work, size_t workCapacity, const uint8_t* chunk,
                       size_t chunkSize) {
  if (chunk == nullptr || chunkSize < 4) return 0;
  if (HasTag(chunk, chunkSize, "$CH0")) return Ch0Decode(out, capacity, chunk, chunkSize);
  if (HasTag(chunk, chunkSize, "$CL1")) return Cl1Decode(out, capacity, chunk, chunkSize);
  if (HasTag(chunk, chunkSize, "$CL0") || HasTag(chunk, chunkSize, "$CL2"))
    return Cl0Decode(out, capacity, chunk, chunkSize);
  if (HasTag(chunk, chunkSize, "$CLN")) return ClnDecode(out, capacity, chunk, chunkSize);
  if (HasTag(chunk, chunkSize, "$CR0")) return Cr0Decode(out, capacity, chunk, chunkSize);
  if (HasTag(chunk, chunkSize, "$CLH")) return ClhDecode(out, capacity, work, workCapacity, chunk, chunkSize);
  return 0;
}

const char* CmpCheckBlockHeader(const uint8_t* header, uint64_t remaining, uint64_t* value) {
  const uint64_t length = ReadBe32(header + 8);
  const uint64_t expanded = ReadBe32(header + 4);
  *value = length;
  if (length < kCmpChunkHeaderSize) return "length below its header";
  if (length > kCmpBlockLengthMax) return "length beyond any block";
  *value = expanded;
  if (expanded > kCmpBlockExpandedMax) return "expanded size beyond a block";
  if (expanded > remaining) return "expands past the content";
  return nullptr;
}
