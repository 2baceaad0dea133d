#pragma once
// A picture drawn by our own code for the sample game and the tests: RGBA8
// texels, rows packed, top row first.
#include <cstdint>
#include <vector>

struct RgbaPicture {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows packed
};
