#pragma once
// Loads and stores of little- and big-endian integers at any byte address:
// the data formats mix both orders and nothing in a file is aligned. Only the
// byte assembly lives here; every caller checks its bounds first. The Append
// forms grow a byte vector, as the writers build their files. Global names,
// like the C library's: every layer reads bytes (the layers above include
// kernel/byte_order.h).
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace _kt_byte_order {

template <class T>
inline T Load(const uint8_t* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

inline uint16_t Swap(uint16_t v) { return __builtin_bswap16(v); }
inline uint32_t Swap(uint32_t v) { return __builtin_bswap32(v); }
inline uint64_t Swap(uint64_t v) { return __builtin_bswap64(v); }

template <class T>
inline T FromLittle(T v) {
  if constexpr (std::endian::native == std::endian::little) return v;
  return Swap(v);
}

template <class T>
inline T FromBig(T v) {
  if constexpr (std::endian::native == std::endian::big) return v;
  return Swap(v);
}

template <class T>
inline void Store(uint8_t* p, T value) {
  std::memcpy(p, &value, sizeof value);
}

template <class T>
inline void Append(std::vector<uint8_t>* out, T value) {
  const size_t at = out->size();
  out->resize(at + sizeof value);
  Store(out->data() + at, value);
}

}  // namespace _kt_byte_order

inline uint16_t ReadLe16(const uint8_t* p) { return _kt_byte_order::FromLittle(_kt_byte_order::Load<uint16_t>(p)); }
inline uint32_t ReadLe32(const uint8_t* p) { return _kt_byte_order::FromLittle(_kt_byte_order::Load<uint32_t>(p)); }
inline uint64_t ReadLe64(const uint8_t* p) { return _kt_byte_order::FromLittle(_kt_byte_order::Load<uint64_t>(p)); }
inline uint16_t ReadBe16(const uint8_t* p) { return _kt_byte_order::FromBig(_kt_byte_order::Load<uint16_t>(p)); }
inline uint32_t ReadBe32(const uint8_t* p) { return _kt_byte_order::FromBig(_kt_byte_order::Load<uint32_t>(p)); }
inline uint64_t ReadBe64(const uint8_t* p) { return _kt_byte_order::FromBig(_kt_byte_order::Load<uint64_t>(p)); }

// Three-byte words (sound-bank counts, packed visibility levels).
inline uint32_t ReadLe24(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16; }
inline uint32_t ReadBe24(const uint8_t* p) { return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]; }

// IEEE floats stored in either order.
inline float ReadLeF32(const uint8_t* p) { return std::bit_cast<float>(ReadLe32(p)); }
inline float ReadBeF32(const uint8_t* p) { return std::bit_cast<float>(ReadBe32(p)); }

// Any integer or IEEE float of 1, 2, 4 or 8 bytes stored little-endian, for
// readers that take the field's type as a parameter (table columns, records).
template <class T>
inline T ReadLe(const uint8_t* p) {
  static_assert(std::is_arithmetic_v<T> && (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8));
  if constexpr (sizeof(T) == 1) {
    return std::bit_cast<T>(p[0]);
  } else if constexpr (sizeof(T) == 2) {
    return std::bit_cast<T>(ReadLe16(p));
  } else if constexpr (sizeof(T) == 4) {
    return std::bit_cast<T>(ReadLe32(p));
  } else {
    return std::bit_cast<T>(ReadLe64(p));
  }
}

inline void WriteLe16(uint8_t* p, uint16_t v) { _kt_byte_order::Store(p, _kt_byte_order::FromLittle(v)); }
inline void WriteLe32(uint8_t* p, uint32_t v) { _kt_byte_order::Store(p, _kt_byte_order::FromLittle(v)); }
inline void WriteLe64(uint8_t* p, uint64_t v) { _kt_byte_order::Store(p, _kt_byte_order::FromLittle(v)); }
inline void WriteBe16(uint8_t* p, uint16_t v) { _kt_byte_order::Store(p, _kt_byte_order::FromBig(v)); }
inline void WriteBe32(uint8_t* p, uint32_t v) { _kt_byte_order::Store(p, _kt_byte_order::FromBig(v)); }
inline void WriteBe64(uint8_t* p, uint64_t v) { _kt_byte_order::Store(p, _kt_byte_order::FromBig(v)); }

inline void AppendLe16(std::vector<uint8_t>* out, uint16_t v) { _kt_byte_order::Append(out, _kt_byte_order::FromLittle(v)); }
inline void AppendLe32(std::vector<uint8_t>* out, uint32_t v) { _kt_byte_order::Append(out, _kt_byte_order::FromLittle(v)); }
inline void AppendLe64(std::vector<uint8_t>* out, uint64_t v) { _kt_byte_order::Append(out, _kt_byte_order::FromLittle(v)); }
inline void AppendBe16(std::vector<uint8_t>* out, uint16_t v) { _kt_byte_order::Append(out, _kt_byte_order::FromBig(v)); }
inline void AppendBe32(std::vector<uint8_t>* out, uint32_t v) { _kt_byte_order::Append(out, _kt_byte_order::FromBig(v)); }
