// CRILAYLA decoding speed against memcpy of the same output size, measured in the
// same run (counter "vs_memcpy" = decoded bytes per second / memcpy bytes per
// second; "best_vs_memcpy" the same for the fastest pass, as the memcpy baseline
// is the fastest of its copies), and our compressor's speed and ratio on the same 16 MB of mixed data.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_data.h"
#include "formats/crilayla.h"
#include "writers/crilayla_compressor.h"

namespace {

using q7bench::Bytes;

const Bytes& MixedData() {
  static const Bytes data = q7bench::MixedBytes(16u << 20);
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

void BM_CrilaylaDecode(benchmark::State& state) {
  const Bytes& data = MixedData();
  const Bytes& image = MixedImage();
  if (image.empty()) return state.SkipWithError("the data did not compress");
  const double memcpy_per_byte = q7bench::MemcpySecondsPerByte(data.size());
  alignas(16) unsigned char work[kLaylaDecoderWorkSize];
  LaylaDecoder* decoder = crifsdecomplayla_Create(work, sizeof(work));
  Bytes out(data.size());
  // The baseline is memcpy's best of several copies; the decode's best pass is
  // kept too, for a ratio of like with like on a busy machine.
  double best = 1e9;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const auto pass_start = std::chrono::steady_clock::now();
    const int64_t result = decoder->Decode(image.data(), int64_t(image.size()), out.data(), int64_t(out.size()));
    if (result != int64_t(data.size())) return state.SkipWithError("decoding failed");
    benchmark::ClobberMemory();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - pass_start).count());
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (out != data) return state.SkipWithError("decoded bytes differ");
  const double bytes = double(state.iterations()) * double(data.size());
  q7bench::ReportDecodeRate(state, bytes, took.count(), memcpy_per_byte);
  state.counters["memcpy_MB/s"] = 1e-6 / memcpy_per_byte;
  state.counters["best_vs_memcpy"] = memcpy_per_byte * double(data.size()) / best;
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
