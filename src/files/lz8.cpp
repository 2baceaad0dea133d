#include "files/lz8.h"
#include "kernel/byte_order.h"

#include <cstring>

int32_t Lz8Decode(uint8_t* out, size_t capacity, const uint8_t* in, size_t inSize) {
  // Sizes come from int32 record fields; anything larger is not an entry.
  if (capacity > INT32_MAX) capacity = INT32_MAX;
  if (inSize == 0) return 0;
  if (in == nullptr || (out == nullptr && capacity > 0)) return -1;
  size_t pos = 0;
  size_t written = 0;
  // The output itself is the ring: every valid reference lies within the last
  // 1024 bytes written, so reading behind `written` gives the ring's byte.
  for (;;) {
    const uint8_t flags = in[pos++];
    for (int bit = 7; bit >= 0; --bit) {
      if (pos >= inSize) return -1;  // a flag byte announces an item the stream lacks
      if (flags & (1u << bit)) {
        if (written >= capacity) return -1;
        out[written++] = in[pos++];
      } else {
        if (inSize - pos < 2) return -1;
        const uint32_t token = ReadLe16(in + pos);
        pos += 2;
        const size_t low = token & 0x3FF;
        const size_t distance = low == 0 ? size_t(kLz8Window) : size_t(kLz8Window) - low;
        const size_t length = (token >> 10) + kLz8MinMatch;
        if (distance > written) return -1;  // the ring byte was never produced
        if (length > capacity - written) return -1;
        const uint8_t* from = out + written - distance;
        uint8_t* to = out + written;
        if (distance >= 8 && capacity - written >= length + 8) {
          // Eight bytes at a time: each chunk reads only bytes already final
          // (distance >= 8), and the overshoot stays inside the capacity, to
          // be overwritten by what follows.
          for (size_t i = 0; i < length; i += 8) std::memcpy(to + i, from + i, 8);
        } else {
          // Short distances repeat a pattern: bytes written by this copy are read again by it.
          for (size_t i = 0; i < length; ++i) to[i] = from[i];
        }
        written += length;
      }
      if (pos == inSize) return int32_t(written);
    }
  }
}
