#pragma once
// Writes the LZ format of package entries (files/lz8.h) for the package writer,
// tests and fuzz seeds.
#include <cstddef>
#include <cstdint>
#include <vector>

// Longest stream the encoder writes for `size` bytes: all literals, one flag
// byte per eight.
constexpr size_t Lz8EncodeBound(size_t size) { return size + (size + 7) / 8; }

// Replaces *out with the stream of `data`: greedy matching with one step of
// look-ahead over hash chains, distances 1 to 1024, lengths 2 to 65. Empty
// data gives an empty stream. False (and *out empty) beyond 2 GB - 1, which no
// entry can hold.
bool Lz8Encode(const uint8_t* data, size_t size, std::vector<uint8_t>* out);
