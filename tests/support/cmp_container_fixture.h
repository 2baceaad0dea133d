#pragma once
// Compressed containers for the container tests and the cmp_container_fuzz
// seeds: mixed content and our encoder's container of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "files/cmp_container.h"
#include "files/cmp_codecs.h"
#include "kernel/byte_order.h"
#include "support/sample_data.h"

namespace cmp_container_fixture {

using Bytes = std::vector<uint8_t>;
using q7test::RandomData;
using q7test::RunData;
using q7test::TextData;

// Mixed content: text, runs and noise in turn.
inline Bytes CmpContainerMixedData(size_t n, uint32_t seed) {
  Bytes b;
  for (uint32_t k = 0; b.size() < n; ++k) {
    const Bytes part = k % 3 == 0   ? TextData(3000, seed + k)
                       : k % 3 == 1 ? RunData(2500, seed + k)
                                    : RandomData(1500, seed + k);
    b.insert(b.end(), part.begin(), part.end());
  }
  b.resize(n);
  return b;
}

inline Bytes CmpContainerEncode(const Bytes& input, int32_t blockKB, int32_t codec) {
  size_t outSize = 0;
  size_t workSize = 0;
  CmpGetBufferSizes(&outSize, &workSize, codec, input.size());
  Bytes out(outSize);
  Bytes work(workSize);
  out.resize(CmpEncode(out.data(), out.size(), work.data(), work.size(), input.data(), input.size(), blockKB, codec));
  return out;
}

}  // namespace cmp_container_fixture
