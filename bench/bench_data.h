#pragma once
// Data and baselines shared by the benchmarks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace q7bench {

// Pink noise (-3 dB per octave, energy in every band) from white samples in
// -1..1: one filter per channel; Next gives about -0.5..0.5 scaled by 0.08.
struct PinkFilter {
  double b[7] = {};
  double Next(double w) {
    b[0] = 0.99886 * b[0] + w * 0.0555179;
    b[1] = 0.99332 * b[1] + w * 0.0750759;
    b[2] = 0.96900 * b[2] + w * 0.1538520;
    b[3] = 0.86650 * b[3] + w * 0.3104856;
    b[4] = 0.55000 * b[4] + w * 0.5329522;
    b[5] = -0.7616 * b[5] - w * 0.0168980;
    const double pink = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
    b[6] = w * 0.115926;
    return pink * 0.08;
  }
};

using Bytes = std::vector<uint8_t>;

// `size` bytes in 64 KB pieces of four kinds, like game data: text, table-like
// binary records, zero runs with sparse values, and random bytes.
inline Bytes MixedBytes(size_t size, uint32_t seed = 17) {
  static const char* const kWords[] = {"the ",     "trial ", "class ",   "window ", "garden ", "evidence ", "argument ", "\n",
                                       "morning ", "door ",  "harbour ", "bright ", "paper ",  "chapter ",  "lantern ",  "truth "};
  std::mt19937 random(seed);
  Bytes all;
  all.reserve(size + 65536);
  uint32_t piece = 0;
  while (all.size() < size) {
    Bytes part;
    switch (piece++ % 4) {
      case 0: {
        std::string text;
        while (text.size() < 65536) text += kWords[random() % std::size(kWords)];
        part.assign(text.begin(), text.begin() + 65536);
        break;
      }
      case 1: {
        // Records: an index, a flag value and slowly drifting coordinates.
        float x = 0, y = 0, z = 0;
        for (uint32_t i = 0; part.size() < 65536; ++i) {
          x += float(int32_t(random() % 64) - 32) / 256.0f;
          y += float(int32_t(random() % 64) - 32) / 256.0f;
          z += 0.25f;
          const uint32_t flags = 1u << (random() % 4);
          uint8_t record[20];
          std::memcpy(record, &i, 4);
          std::memcpy(record + 4, &flags, 4);
          std::memcpy(record + 8, &x, 4);
          std::memcpy(record + 12, &y, 4);
          std::memcpy(record + 16, &z, 4);
          part.insert(part.end(), record, record + 20);
        }
        part.resize(65536);
        break;
      }
      case 2:
        part.assign(65536, 0);
        for (int i = 0; i < 400; ++i) part[random() % part.size()] = uint8_t(random());
        break;
      default:
        part.resize(65536);
        for (uint8_t& b : part) b = uint8_t(random());
        break;
    }
    all.insert(all.end(), part.begin(), part.end());
  }
  all.resize(size);
  return all;
}

// Best of several copies of `size` bytes done `block` bytes at a time, in seconds per byte.
inline double MemcpySecondsPerByte(size_t size, size_t block = 0) {
  if (block == 0) block = size;
  Bytes in(size, 1), out(size);
  double best = 1e9;
  for (int i = 0; i < 20; ++i) {
    const auto start = std::chrono::steady_clock::now();
    for (size_t offset = 0; offset < size; offset += block)
      std::memcpy(out.data() + offset, in.data() + offset, std::min(block, size - offset));
    benchmark::ClobberMemory();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  benchmark::DoNotOptimize(out.data());
  return best / double(size);
}

// Best time of one copy of `size` bytes, in seconds.
inline double MemcpySeconds(size_t size) { return MemcpySecondsPerByte(size) * double(size); }

// The counters of a decoder run: `bytes` decoded in `seconds`, against memcpy.
inline void ReportDecodeRate(benchmark::State& state, double bytes, double seconds, double memcpy_per_byte) {
  state.SetBytesProcessed(int64_t(bytes));
  state.counters["vs_memcpy"] = (memcpy_per_byte * bytes) / seconds;
  state.counters["out_MB/s"] = 1e-6 * bytes / seconds;
}

}  // namespace q7bench
