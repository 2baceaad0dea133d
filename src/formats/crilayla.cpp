#include "formats/crilayla.h"

#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "formats/cri_error.h"
#include "kernel/byte_order.h"

namespace {

constexpr char kLaylaSignature[8] = {'C', 'R', 'I', 'L', 'A', 'Y', 'L', 'A'};

// Whether [lo, hi) and [other_lo, other_hi) share a byte; addresses compared as numbers
// because the two ranges may or may not lie in one buffer.
bool Intersects(const void* lo, const void* hi, const void* other_lo, const void* other_hi) {
  return reinterpret_cast<uintptr_t>(lo) < reinterpret_cast<uintptr_t>(other_hi) &&
         reinterpret_cast<uintptr_t>(other_lo) < reinterpret_cast<uintptr_t>(hi) &&
         reinterpret_cast<uintptr_t>(lo) < reinterpret_cast<uintptr_t>(hi) &&
         reinterpret_cast<uintptr_t>(other_lo) < reinterpret_cast<uintptr_t>(other_hi);
}

// Reads the stream from its end downwards, most significant bit first. Bytes are
// taken ahead only down to the stream's start; a read that needs more bits than
// are left fails. In place, bytes are taken exactly as the format's reader takes
// them (25 to 32 bits ahead), since the lowest byte taken is where unread input
// begins; otherwise up to eight bytes are taken at once.
template <bool kInPlace>
class BackwardBitReader {
 public:
  BackwardBitReader(const uint8_t* begin, const uint8_t* end) : _begin(begin), _position(end) {}

  // Separate buffers only: whether RefillWhole() may run.
  bool CanRefillWhole() const { return _position - _begin >= 8; }
  // Tops the bits up to 56-63 with one 8-byte load; needs CanRefillWhole().
  void RefillWhole() {
    static_assert(!kInPlace);
    uint64_t word;
    std::memcpy(&word, _position - 8, 8);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    // The byte just below the position is the word's top byte. Bits past the
    // whole bytes counted are the right ones too and are ORed in again later.
    _bits |= word >> _count;
    _position -= (63 - _count) >> 3;
    _count |= 56;  // the whole bytes taken added: 56 to 63 bits held
  }

  void Refill() {
    if (_count > 24) return;
    if constexpr (!kInPlace) {
      if (CanRefillWhole()) return RefillWhole();
    }
    int32_t take = ((24 - _count) >> 3) + 1;
    if (_position - _begin < take) take = int32_t(_position - _begin);
    while (take-- > 0) {
      _bits |= uint64_t(*--_position) << (56 - _count);
      _count += 8;
    }
  }

  int32_t count() const { return _count; }
  // The unread bits, the next one at the top; only count() of them are valid.
  uint64_t bits() const { return _bits; }
  void Skip(int32_t n) {
    _bits <<= n;
    _count -= n;
  }

  // The next `n` bits (1 to 24), or -1 when the stream has run out.
  int32_t Read(int32_t n) {
    if (_count < n) return -1;
    const int32_t value = int32_t(_bits >> (64 - n));
    Skip(n);
    return value;
  }

  // The lowest byte taken so far: everything below it is still unread.
  const uint8_t* position() const { return _position; }

 private:
  const uint8_t* const _begin;
  const uint8_t* _position;
  uint64_t _bits = 0;
  int32_t _count = 0;
};

// Copies n bytes down from `dist` bytes above, as if byte by byte from the top
// down: a source that runs into the bytes being written repeats them. With
// `spare` bytes free below the copy (output still to be produced, no input),
// whole 16-byte blocks may spill into them.
inline void CopyReference(uint8_t* top, int64_t n, int64_t dist, int64_t spare) {
  uint8_t* const bottom = top - n;
  if (dist >= 16 && n <= 32 && 32 - n <= spare) {
    // The common short copy as two fixed blocks, top one first.
    std::memcpy(top - 16, top - 16 + dist, 16);
    std::memcpy(top - 32, top - 32 + dist, 16);
    return;
  }
  if (dist >= 16 && ((n + 15) & ~int64_t(15)) - n <= spare) {
    // Each block's source lies at least 16 bytes above it: already produced.
    for (uint8_t* p = top; p > bottom; p -= 16) std::memcpy(p - 16, p - 16 + dist, 16);
    return;
  }
  if (dist >= n) {
    std::memmove(bottom, bottom + dist, size_t(n));
    return;
  }
  if (n <= 16) {
    for (uint8_t* p = top; p > bottom;) {
      --p;
      p[0] = p[dist];
    }
    return;
  }
  // [cur, top + dist) is periodic with period dist; copy from a whole number of
  // periods above, doubling the span each time.
  uint8_t* cur = top;
  int64_t span = dist;
  while (cur > bottom) {
    const int64_t chunk = cur - bottom < span ? cur - bottom : span;
    std::memmove(cur - chunk, cur - chunk + span, size_t(chunk));
    cur -= chunk;
    span *= 2;
  }
}

// For a distance under 16, its smallest multiple of at least 16.
constexpr uint8_t kShortPeriods[16] = {0, 16, 16, 18, 16, 20, 18, 21, 16, 18, 20, 22, 24, 26, 28, 30};

// Separate buffers with at least 31 spare bytes below the copy: the same result
// as CopyReference, in blocks that may spill into the spare bytes.
inline void CopySpilling(uint8_t* top, int64_t n, int64_t dist) {
  if (n <= 32 && dist >= 32) {
    // Most references: two blocks from bytes already produced, the second
    // stored whether needed or not (cheaper than a branch that mispredicts).
    std::memcpy(top - 16, top - 16 + dist, 16);
    std::memcpy(top - 32, top - 32 + dist, 16);
    return;
  }
  if (n <= 16 && dist >= 16) {
    std::memcpy(top - 16, top - 16 + dist, 16);
    return;
  }
  uint8_t* const bottom = top - n;
  if (dist >= 32) {
    for (uint8_t* p = top; p > bottom; p -= 16) std::memcpy(p - 16, p - 16 + dist, 16);
    return;
  }
  // A short period: its bytes are held in two 16-byte blocks and stored over and
  // over, since loading blocks that straddle the ones just stored stalls.
  uint8_t* base = top;
  int64_t period = dist;
  if (dist < 16) {
    // The bytes repeat with any multiple of dist too; the first one of at least
    // 16 is produced singly.
    period = kShortPeriods[dist];
    uint8_t* const singles_end = n < period ? bottom : top - period;
    while (base > singles_end) {
      --base;
      base[0] = base[dist];
    }
    if (base == bottom) return;
  }
  uint8_t low[16], high[16];
  std::memcpy(low, base, 16);
  std::memcpy(high, base + period - 16, 16);
  for (; base > bottom; base -= period) {
    std::memcpy(base - period, low, 16);
    std::memcpy(base - 16, high, 16);
  }
}

// The 2-, 3- and 5-bit length codes decoded from the 10 bits after a reference's
// distance: L and the head's size in bits (flag and distance included). The
// longest form ends at L = 41 with the 8-bit values still to come.
constexpr int64_t kLongLength = 41;
struct LengthCode {
  uint8_t length;
  uint8_t bits;
};
struct LengthCodeTable {
  LengthCode entries[1024];
};
constexpr LengthCodeTable MakeLengthCodes() {
  LengthCodeTable table{};
  for (uint32_t i = 0; i < 1024; ++i) {
    const uint32_t two = i >> 8, three = (i >> 5) & 7, five = i & 31;
    table.entries[i] = two < 3     ? LengthCode{uint8_t(two), 16}
                       : three < 7 ? LengthCode{uint8_t(3 + three), 19}
                       : five < 31 ? LengthCode{uint8_t(10 + five), 24}
                                   : LengthCode{uint8_t(kLongLength), 24};
  }
  return table;
}
constexpr LengthCodeTable kLengthCodes = MakeLengthCodes();

// Adds the 8-bit values of the longest length form to `length` (41); false when
// the stream runs out or the copy would not fit in the `room` bytes left.
template <bool kInPlace>
inline bool AddLongLength(BackwardBitReader<kInPlace>& reader, int64_t room, int64_t& length) {
  int32_t code;
  do {
    reader.Refill();
    code = reader.Read(8);
    if (code < 0) return false;
    length += code;
    // Stops a run of 255s before the sum passes what is left to produce.
    if (3 + length > room) return false;
  } while (code == 255);
  return true;
}

// Decodes one token at *o, with every read and write checked. kInPlace: the
// output region shares bytes with the input, so no write may reach input that
// is not read yet. False on failure.
template <bool kInPlace>
__attribute__((always_inline)) inline bool DecodeToken(BackwardBitReader<kInPlace>& reader, const uint8_t* input,
                                                       uint8_t* out_begin, uint8_t* out_end, uint8_t*& o) {
  reader.Refill();
  int32_t d;
  int64_t length;
  if (reader.count() >= 24) {
    // The longest token head (flag, distance and the 2-, 3- and 5-bit codes) is here whole.
    const uint64_t bits = reader.bits();
    if ((bits >> 63) == 0) {
      if (kInPlace && Intersects(o - 1, o, input, reader.position())) return false;
      *--o = uint8_t(bits >> 55);
      reader.Skip(9);
      return true;
    }
    d = int32_t(bits >> 50) & 0x1FFF;
    const LengthCode& entry = kLengthCodes.entries[(bits >> 40) & 0x3FF];
    length = entry.length;
    reader.Skip(entry.bits);
  } else {
    // Near the stream's start.
    const int32_t flag = reader.Read(1);
    if (flag < 0) return false;
    if (flag == 0) {
      const int32_t value = reader.Read(8);
      if (value < 0) return false;
      if (kInPlace && Intersects(o - 1, o, input, reader.position())) return false;
      *--o = uint8_t(value);
      return true;
    }
    d = reader.Read(13);
    int32_t code = reader.Read(2);
    length = code;
    if (code == 3) {
      code = reader.Read(3);
      length = 3 + code;
      if (code == 7) {
        code = reader.Read(5);
        length = 10 + code;
      }
    }
    if (d < 0 || code < 0) return false;
  }
  if (length == kLongLength && !AddLongLength(reader, o - out_begin, length)) return false;
  const int64_t n = 3 + length;
  const int64_t dist = int64_t(d) + 3;
  if (n > o - out_begin) return false;   // would write below the region
  if (dist > out_end - o) return false;  // would copy from bytes not produced yet
  if (kInPlace && Intersects(o - n, o, input, reader.position())) return false;
  CopyReference(o, n, dist, kInPlace ? 0 : (o - n) - out_begin);
  o -= n;
  return true;
}

// The flag bits of six literals in a row, from the top of the bit window.
constexpr uint64_t kLiteralFlags = (uint64_t(1) << 63) | (uint64_t(1) << 54) | (uint64_t(1) << 45) |
                                   (uint64_t(1) << 36) | (uint64_t(1) << 27) | (uint64_t(1) << 18);

template <bool kInPlace>
int64_t DecodeRegion(const uint8_t* input, const uint8_t* in_end, uint8_t* out_begin, uint8_t* out_end) {
  BackwardBitReader<kInPlace> reader(input, in_end);
  uint8_t* o = out_end;
  if constexpr (!kInPlace) {
    // DecodeToken's decoding, while eight stream bytes are left: each token then
    // starts with 56 or more bits at hand, so no read runs short, and one refill
    // serves a run of up to six literals.
    while (o > out_begin && reader.CanRefillWhole()) {
      reader.RefillWhole();
      uint64_t bits = reader.bits();
      if ((bits >> 63) == 0) {
        if (o - out_begin < 8) {
          int32_t used = 0;
          do {
            *--o = uint8_t(bits >> 55);
            bits <<= 9;
            used += 9;
          } while (used < 54 && (bits >> 63) == 0 && o > out_begin);
          reader.Skip(used);
          continue;
        }
        // A run of up to six literals at once: their flags sit 9 bits apart
        // and the run ends at the first one set. All six candidate bytes go
        // out in one 8-byte store (the bytes past the run are written over by
        // the tokens that follow). A run shorter than six ends in a
        // reference, decoded next without another look at the token's kind.
        uint64_t word = 0;
        for (int32_t k = 0; k < 6; ++k) word |= (bits << (k + 1)) & (uint64_t(0xFF) << (56 - 8 * k));
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        std::memcpy(o - 8, &word, 8);
        const uint64_t flags = bits & kLiteralFlags;
        if (flags == 0) {
          // Six literals (data that does not compress): no count on the chain of bits.
          o -= 6;
          reader.Skip(54);
          continue;
        }
        // The bits used come straight from the count, the run off the chain.
        const int32_t used = std::countl_zero(flags);
        o -= used / 9;
        reader.Skip(used);
        if (!reader.CanRefillWhole()) continue;
        reader.RefillWhole();
        bits = reader.bits();
      }
      const int64_t dist = int64_t((bits >> 50) & 0x1FFF) + 3;
      const LengthCode& entry = kLengthCodes.entries[(bits >> 40) & 0x3FF];
      int64_t length = entry.length;
      reader.Skip(entry.bits);
      if (length == kLongLength && !AddLongLength(reader, o - out_begin, length)) return 0;
      const int64_t n = 3 + length;
      if (n > o - out_begin) return 0;   // would write below the region
      if (dist > out_end - o) return 0;  // would copy from bytes not produced yet
      const int64_t spare = (o - n) - out_begin;
      if (spare >= 31) {
        CopySpilling(o, n, dist);
      } else {
        CopyReference(o, n, dist, spare);
      }
      o -= n;
    }
  }
  while (o > out_begin) {
    if (!DecodeToken(reader, input, out_begin, out_end, o)) return 0;
  }
  return out_end - out_begin;
}

}  // namespace

int64_t LaylaDecodeCore(const uint8_t* input, int64_t input_length, uint8_t* output, int64_t output_size) {
  if (output == nullptr || output_size <= 0 || input_length < 0 || (input == nullptr && input_length > 0)) return 0;
  const uint8_t* const in_end = input + input_length;
  // In place: a write must stay clear of the input bytes not read yet.
  if (Intersects(output, output + output_size, input, in_end)) {
    return DecodeRegion<true>(input, in_end, output, output + output_size);
  }
  return DecodeRegion<false>(input, in_end, output, output + output_size);
}

int64_t LaylaDecoder::Decode(const uint8_t* image, int64_t image_length, uint8_t* dest, int64_t dest_size) {
  if (image == nullptr || dest == nullptr) return 0;
  if (image_length < int64_t(kLaylaHeaderSize + kLaylaPrefixSize) || dest_size < int64_t(kLaylaPrefixSize)) return 0;
  // Kept aside first: the output may run over the image.
  std::memcpy(_saved_prefix, image + image_length - kLaylaPrefixSize, kLaylaPrefixSize);
  // The bit stream lies between the header and the stored prefix; the header is
  // never read, so decoding in place may overwrite it.
  const int64_t core =
      LaylaDecodeCore(image + kLaylaHeaderSize, image_length - int64_t(kLaylaHeaderSize + kLaylaPrefixSize),
                      dest + kLaylaPrefixSize, dest_size - int64_t(kLaylaPrefixSize));
  if (core <= 0) return 0;
  std::memcpy(dest, _saved_prefix, kLaylaPrefixSize);
  return core + int64_t(kLaylaPrefixSize);
}

int64_t LaylaDecoder::GetDecodedSize(const uint8_t* data, int64_t length) const {
  if (!IsLayla(data, length) || length < int64_t(kLaylaHeaderSize)) return -1;
  return int64_t(ReadLe32(data + 8)) + int64_t(kLaylaPrefixSize);
}

bool LaylaDecoder::IsLayla(const uint8_t* data, int64_t length) const {
  return data != nullptr && length >= 8 && std::memcmp(data, kLaylaSignature, 8) == 0;
}

bool LaylaHeaderInfo(const uint8_t* header, int64_t length, uint32_t* decoded_part_size, uint32_t* stream_size) {
  if (header == nullptr || length < int64_t(kLaylaHeaderSize)) return false;
  if (decoded_part_size) *decoded_part_size = ReadLe32(header + 8);
  if (stream_size) *stream_size = ReadLe32(header + 12);
  return true;
}

LaylaDecoder* crifsdecomplayla_Create(void* work, int32_t work_size) {
  if (work_size < kLaylaDecoderWorkSize) {
    CriErrorReport("E2011121301:crifsdecomplayla_Create wrok_size too small.");
    return nullptr;
  }
  static_assert(sizeof(LaylaDecoder) <= size_t(kLaylaDecoderWorkSize));
  void* place = work;
  size_t space = size_t(work_size);
  if (work == nullptr || std::align(alignof(LaylaDecoder), sizeof(LaylaDecoder), place, space) == nullptr) {
    CriErrorReport("E2011121302:crifsdecomplayla_Create failed to create.");
    return nullptr;
  }
  std::memset(work, 0, size_t(work_size));
  return new (place) LaylaDecoder;
}

CriFsDecodeDevice::CriFsDecodeDevice() {
  _slots[0] = crifsdecomplayla_Create(_layla_work, int32_t(sizeof(_layla_work)));
}

CriFsDecoder* CriFsDecodeDevice::GetDecoder(uint32_t codec) {
  const int32_t slot = codec == 128 ? 1 : codec == 129 ? 2 : 0;
  if (_slots[slot] == nullptr) {
    CriErrorReport("E2011121404:criFsDecodeDevice_GetDecoder return NULL.");
    return nullptr;
  }
  return _slots[slot];
}

bool CriFsCheckCompressedLoad(int64_t offset, int64_t load_size, int64_t extracted_size, int64_t buffer_size) {
  if (offset != 0) {
    CriErrorReport("E2008082703:Can not load compressed data from nonzero offset.");
    return false;
  }
  if (load_size < extracted_size) {
    CriErrorReport("E2008090510:Can not load a part of compressed data. Load whole of data at a time.");
    return false;
  }
  if (buffer_size < extracted_size) {
    CriErrorReport("E2008090511:Buffer size is insufficient to decompress data.");
    return false;
  }
  return true;
}

int64_t CriFsDecodeCompressed(CriFsDecodeDevice* device, uint32_t codec, const uint8_t* image, int64_t image_length,
                              uint8_t* dest, int64_t dest_size) {
  if (device == nullptr) return -1;
  CriFsDecoder* decoder = device->GetDecoder(codec);
  if (decoder == nullptr) return -1;
  const int64_t size = decoder->GetDecodedSize(image, image_length);
  if (size <= 0) {
    CriErrorReport("E2008090501:Failed to get compressed data size.");
    return -1;
  }
  if (size > dest_size) {
    CriErrorReport("E2008082710:Buffer size is insufficient to decompress data.");
    return -1;
  }
  if (decoder->Decode(image, image_length, dest, size) != size) {
    CriErrorReport("E2008090502:Decoded size is incorrect.");
    return -1;
  }
  return size;
}
