// CRILAYLA decoding speed against memcpy of the same output size, measured in the
// same run (counter "vs_memcpy" = decoded bytes per second / memcpy bytes per
// second), and our compressor's speed and ratio on the same 16 MB of mixed data.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "formats/crilayla.h"
#include "formats/writers/crilayla_compressor.h"

namespace {

using Bytes = std::vector<uint8_t>;

// 16 MB in 64 KB pieces of four kinds: text, table-like binary records, zero runs
// with sparse values, and random bytes.
const Bytes& MixedData() {
  static const Bytes data = [] {
    static const char* const kWords[] = {"the ",      "trial ",   "class ", "<color=red>", "</color>", "Makoto ",
                                         "evidence ", "argument", "\n",     "12345 ",      "... ",     "OK? ",
                                         "chapter ",  "Monokuma", "said ",  "truth "};
    std::mt19937 random(17);
    Bytes all;
    all.reserve(16u << 20);
    uint32_t piece = 0;
    while (all.size() < (16u << 20)) {
      Bytes part;
      switch (piece++ % 4) {
        case 0: {
          std::string text;
          while (text.size() < 65536) text += kWords[random() % std::size(kWords)];
          part.assign(text.begin(), text.begin() + 65536);
          break;
        }
        case 1: {
          // Records: an index, a few flag values and slowly drifting coordinates.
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
    return all;
  }();
  return data;
}

const Bytes& MixedImage() {
  static const Bytes image = [] {
    Bytes out;
    CrilaylaCompress(MixedData().data(), MixedData().size(), &out);
    return out;
  }();
  return image;
}

// Best of several copies of `size` bytes, in seconds per byte.
double MemcpySecondsPerByte(size_t size) {
  Bytes in(size, 1), out(size);
  double best = 1e9;
  for (int i = 0; i < 20; ++i) {
    const auto start = std::chrono::steady_clock::now();
    std::memcpy(out.data(), in.data(), size);
    benchmark::ClobberMemory();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  benchmark::DoNotOptimize(out.data());
  return best / double(size);
}

void BM_CrilaylaDecode(benchmark::State& state) {
  const Bytes& data = MixedData();
  const Bytes& image = MixedImage();
  if (image.empty()) return state.SkipWithError("the data did not compress");
  const double memcpy_per_byte = MemcpySecondsPerByte(data.size());
  alignas(16) unsigned char work[kLaylaDecoderWorkSize];
  LaylaDecoder* decoder = crifsdecomplayla_Create(work, sizeof(work));
  Bytes out(data.size());
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const int64_t result = decoder->Decode(image.data(), int64_t(image.size()), out.data(), int64_t(out.size()));
    if (result != int64_t(data.size())) return state.SkipWithError("decoding failed");
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (out != data) return state.SkipWithError("decoded bytes differ");
  const double bytes = double(state.iterations()) * double(data.size());
  state.SetBytesProcessed(int64_t(bytes));
  state.counters["vs_memcpy"] = (memcpy_per_byte * bytes) / took.count();
  state.counters["out_MB/s"] = 1e-6 * bytes / took.count();
  state.counters["memcpy_MB/s"] = 1e-6 / memcpy_per_byte;
}
BENCHMARK(BM_CrilaylaDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CrilaylaCompress(benchmark::State& state) {
  const Bytes& data = MixedData();
  Bytes image;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (!CrilaylaCompress(data.data(), data.size(), &image)) return state.SkipWithError("the data did not compress");
    benchmark::DoNotOptimize(image.data());
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  const double bytes = double(state.iterations()) * double(data.size());
  state.SetBytesProcessed(int64_t(bytes));
  state.counters["in_MB/s"] = 1e-6 * bytes / took.count();
  state.counters["image/data"] = double(image.size()) / double(data.size());
}
BENCHMARK(BM_CrilaylaCompress)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
