#pragma once
// The chunk codecs of the compressed container by tag, for the codec tests and
// the cmp_chunk_fuzz seeds: each one's decoder, encoder and estimate, and a
// chunk it encodes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "files/cmp_codecs.h"
#include "kernel/byte_order.h"

namespace cmp_codecs_fixture {

using Bytes = std::vector<uint8_t>;

using DecodeFn = int32_t (*)(uint8_t*, size_t, const uint8_t*, size_t);

using EncodeFn = size_t (*)(uint8_t*, size_t, const uint8_t*, size_t);

using EstimateFn = size_t (*)(const uint8_t*, size_t);

struct Codec {
  const char* tag;
  DecodeFn decode;
  EncodeFn encode;
  EstimateFn estimate;
  int32_t window;  // LZ window, 0 for the others
};

const Codec kCodecs[] = {
    {"$CR0", Cr0Decode, Cr0Encode, Cr0EstimateSize, 0},    {"$CLN", ClnDecode, ClnEncode, ClnEstimateSize, 255},
    {"$CL1", Cl1Decode, Cl1Encode, Cl1EstimateSize, 511},  {"$CL0", Cl0Decode, Cl0Encode, Cl0EstimateSize, 1023},
    {"$CL2", Cl2Decode, Cl2Encode, Cl2EstimateSize, 1023}, {"$CH0", Ch0Decode, Ch0Encode, Ch0EstimateSize, 0},
};

// Largest chunk any codec writes for n bytes: LZ run headers or a full Huffman table.
inline size_t ChunkRoom(size_t n) { return n + n / 127 + 1 + 16 + 1024; }

inline Bytes Encode(const Codec& codec, const Bytes& input) {
  Bytes chunk(ChunkRoom(input.size()));
  const size_t length = codec.encode(chunk.data(), chunk.size(), input.data(), input.size());
  chunk.resize(length);
  return chunk;
}

}  // namespace cmp_codecs_fixture
