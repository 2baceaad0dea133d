#pragma once
// The small LZ format of package entries (record type 2).
//
// A flag byte precedes each group of up to eight items; its bits are used from
// 0x80 down, 1 for a literal byte, 0 for a reference. A reference is a
// little-endian 16-bit token: low 10 bits = 1024 - distance (0 stands for
// 1024), high 6 bits = length - 2. The stream ends when its last byte has been
// used by an item; the rest of that flag byte is ignored.
#include <cstddef>
#include <cstdint>

constexpr int32_t kLz8Window = 1024;
constexpr int32_t kLz8MinMatch = 2;
constexpr int32_t kLz8MaxMatch = 65;

// Expands `in` (inSize bytes) into `out`. Returns the number of bytes written,
// or -1 when the stream would write past `capacity`, needs bytes past its end,
// or refers to a byte before the start of the output. Nothing is written past
// `capacity`; bytes between the returned count and `capacity` are undefined.
int32_t Lz8Decode(uint8_t* out, size_t capacity, const uint8_t* in, size_t inSize);
