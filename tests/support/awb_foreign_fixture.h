#pragma once
// Wave banks laid out by hand as other writers may lay them out, for the layout
// tests and the awb_bank_fuzz seeds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "kernel/byte_order.h"
#include "writers/awb_layout.h"
#include "writers/awb_writer.h"

namespace awb_foreign_fixture {

using Bytes = std::vector<uint8_t>;

inline Bytes Wave(size_t size, uint8_t seed) {
  Bytes out(size);
  for (size_t i = 0; i < size; ++i) out[i] = uint8_t(seed * 3 + i * 11);
  return out;
}

inline void WriteWidth(uint8_t* at, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) at[i] = uint8_t(value >> (8 * i));
}

// A bank whose waveforms lie where the test says; every other byte is `fill`.
struct ForeignAwb {
  const char* magic = "AFS2";
  uint8_t position_width = 4;
  uint8_t id_width = 2;
  uint16_t alignment = 32;
  uint8_t spare = 0;  // header bytes 7, 14 and 15, which the reader skips
  uint8_t fill = 0;
  std::vector<uint32_t> ids;
  std::vector<uint64_t> positions;  // one more than the IDs: the last is the end
  std::vector<std::pair<uint64_t, Bytes>> waves;
  size_t size = 0;

  Bytes Image() const {
    Bytes out(size, fill);
    std::memcpy(out.data(), magic, 4);
    out[4] = 1;
    out[5] = position_width;
    out[6] = id_width;
    out[7] = out[14] = out[15] = spare;
    WriteLe32(out.data() + 8, uint32_t(ids.size()));
    WriteLe16(out.data() + 12, alignment);
    size_t at = 16;
    for (uint32_t id : ids) WriteWidth(out.data() + (at += id_width) - id_width, id, id_width);
    for (uint64_t p : positions) WriteWidth(out.data() + (at += position_width) - position_width, p, position_width);
    for (const auto& [where, bytes] : waves) std::copy(bytes.begin(), bytes.end(), out.begin() + ptrdiff_t(where));
    return out;
  }
};

inline std::vector<std::pair<const char*, ForeignAwb>> ForeignCases() {
  std::vector<std::pair<const char*, ForeignAwb>> cases;
  {
    // Narrow positions, the other magic, spare header bytes and padding that is not zero.
    ForeignAwb a;
    a.magic = "CRIP";
    a.position_width = 2;
    a.spare = 0x5C;
    a.fill = 0xAB;
    a.ids = {0, 1};
    // Raw positions before their aligned starts, as the reader allows.
    a.positions = {23, 97, 300};
    a.waves = {{32, Wave(65, 1)}, {128, Wave(172, 2)}};
    a.size = 310;
    cases.push_back({"narrow, padded", a});
  }
  {
    // Wide fields, IDs out of order and repeated with other bytes, no alignment, a tail.
    ForeignAwb a;
    a.position_width = 8;
    a.id_width = 4;
    a.alignment = 0;
    a.ids = {9, 3, 9};
    const size_t start = 16 + 3 * 4 + 4 * 8;
    a.positions = {start, start + 40, start + 90, start + 130};
    a.waves = {{start, Wave(40, 3)}, {start + 40, Wave(50, 4)}, {start + 90, Wave(40, 5)}};
    a.size = start + 140;
    cases.push_back({"wide, unordered, repeated IDs", a});
  }
  return cases;
}

}  // namespace awb_foreign_fixture
