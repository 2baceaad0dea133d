#include "formats/game_flash_format.h"

namespace flash_format {

const char* SectionName(uint32_t type) {
  static const char* const kNames[kSectionTypeCount] = {nullptr, "place", "texture", "shape", "text", "sprite", "main"};
  return type < kSectionTypeCount ? kNames[type] : nullptr;
}

uint32_t ReadUnsignedBits(const uint8_t* data, uint32_t* bit_position, uint32_t count) {
  if (count == 0) return 0;
  uint32_t p = *bit_position;
  // Held bits live in a 64-bit accumulator: at most 7 leading bits plus 32.
  uint64_t held = data[p / 8] & ((1u << (8 - p % 8)) - 1u);
  uint32_t held_count = 8 - p % 8;
  uint32_t next = p / 8 + 1;
  while (held_count < count) {
    held = (held << 8) | data[next++];
    held_count += 8;
  }
  held >>= held_count - count;
  *bit_position = p + count;
  return static_cast<uint32_t>(held & ((count == 32) ? 0xFFFFFFFFull : ((1ull << count) - 1)));
}

int32_t ReadSignedBits(const uint8_t* data, uint32_t* bit_position, uint32_t count) {
  if (count == 0) return 0;
  const uint32_t raw = ReadUnsignedBits(data, bit_position, count);
  if (count == 32) return static_cast<int32_t>(raw);
  const uint32_t sign = 1u << (count - 1);
  // Two's complement from the field's own top bit.
  return static_cast<int32_t>(raw ^ sign) - static_cast<int32_t>(sign);
}

}  // namespace flash_format

using flash_format::ReadSignedBits;
using flash_format::ReadUnsignedBits;

GameFlashMatrix GameFlashMatrix::Multiply(const GameFlashMatrix& other) const {
  GameFlashMatrix r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r.m[i][j] = m[i][0] * other.m[0][j] + m[i][1] * other.m[1][j] + m[i][2] * other.m[2][j];
    }
  }
  return r;
}

bool GameFlashMatrix::operator==(const GameFlashMatrix& other) const {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      if (m[i][j] != other.m[i][j]) return false;
    }
  }
  return true;
}

bool GameFlashColorTransform::operator==(const GameFlashColorTransform& other) const {
  for (int i = 0; i < 4; ++i) {
    if (multiply[i] != other.multiply[i] || add[i] != other.add[i]) return false;
  }
  return true;
}

namespace {

// Bits still readable in `available` bytes after the presence byte.
bool HasBits(size_t available, uint32_t bit_end) { return (bit_end + 7) / 8 <= available - 1; }

}  // namespace

size_t GameFlashDecodeMatrix(const uint8_t* data, size_t available, GameFlashMatrix* out) {
  if (available < 1) return 0;
  GameFlashMatrix m;
  const uint8_t presence = data[0];
  const uint8_t* bits = data + 1;
  uint32_t p = 0;
  // Each group: a 5-bit count, then up to two values of that many bits.
  struct Group {
    uint8_t first_bit, second_bit;
    float* first;
    float* second;
    float scale;
  };
  const Group groups[3] = {
      {0x01, 0x10, &m.m[0][0], &m.m[1][1], 1.0f / 65536.0f},
      {0x02, 0x08, &m.m[0][1], &m.m[1][0], 1.0f / 65536.0f},
      {0x04, 0x20, &m.m[2][0], &m.m[2][1], 0.05f},
  };
  for (const Group& g : groups) {
    if ((presence & (g.first_bit | g.second_bit)) == 0) continue;
    if (!HasBits(available, p + 5)) return 0;
    const uint32_t n = ReadUnsignedBits(bits, &p, 5);
    const uint32_t values = ((presence & g.first_bit) ? 1u : 0u) + ((presence & g.second_bit) ? 1u : 0u);
    if (!HasBits(available, p + n * values)) return 0;
    if (presence & g.first_bit) *g.first = static_cast<float>(ReadSignedBits(bits, &p, n)) * g.scale;
    if (presence & g.second_bit) *g.second = static_cast<float>(ReadSignedBits(bits, &p, n)) * g.scale;
  }
  if (out != nullptr) *out = m;
  return 1 + (p + 7) / 8;
}

size_t GameFlashDecodeColorTransform(const uint8_t* data, size_t available, GameFlashColorTransform* out) {
  if (available < 1) return 0;
  GameFlashColorTransform c;
  const uint8_t presence = data[0];
  if (presence == 0) {
    if (out != nullptr) *out = c;
    return 1;
  }
  const uint8_t* bits = data + 1;
  uint32_t p = 0;
  if (!HasBits(available, 4)) return 0;
  const uint32_t n = ReadUnsignedBits(bits, &p, 4);
  uint32_t values = 0;
  for (int i = 0; i < 8; ++i) values += (presence >> i) & 1u;
  if (!HasBits(available, p + n * values)) return 0;
  for (int i = 0; i < 4; ++i) {
    if (presence & (1u << i)) c.multiply[i] = static_cast<float>(ReadSignedBits(bits, &p, n)) / 256.0f;
  }
  for (int i = 0; i < 4; ++i) {
    if (presence & (0x10u << i)) c.add[i] = static_cast<float>(ReadSignedBits(bits, &p, n)) / 256.0f;
  }
  if (out != nullptr) *out = c;
  return 1 + (p + 7) / 8;
}
