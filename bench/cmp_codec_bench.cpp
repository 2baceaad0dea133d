// Decoding speed of each chunk codec of the compressed container on 16 KB
// blocks of mixed data, against memcpy of the same blocks in the same run
// (counter "vs_memcpy" = decoded bytes per second / memcpy bytes per second).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "bench_data.h"
#include "files/cmp_codecs.h"

namespace {

using q7bench::Bytes;

constexpr size_t kBlock = 16384;
constexpr size_t kDataSize = 8u << 20;

struct Codec {
  const char* name;
  size_t (*encode)(uint8_t*, size_t, const uint8_t*, size_t);
};

// "$CLH" needs a work buffer; wrapped to the common form.
size_t EncodeClh(uint8_t* out, size_t capacity, const uint8_t* input, size_t n) {
  static Bytes work(64 * 1024);
  return ClhEncode(out, capacity, work.data(), work.size(), input, n, nullptr);
}

const Codec kCodecs[] = {
    {"$CR0", Cr0Encode}, {"$CLN", ClnEncode}, {"$CL1", Cl1Encode}, {"$CL0", Cl0Encode},
    {"$CL2", Cl2Encode}, {"$CH0", Ch0Encode}, {"$CLH", EncodeClh},
};

const Bytes& MixedData() {
  static const Bytes data = q7bench::MixedBytes(kDataSize, 23);
  return data;
}

// The data as chunks of one codec, one per 16 KB block, each at its own offset.
struct Chunks {
  Bytes bytes;
  std::vector<size_t> offsets;
  std::vector<size_t> lengths;
};

Chunks Encode(const Codec& codec) {
  const Bytes& data = MixedData();
  Chunks chunks;
  Bytes chunk(2 * kBlock + 4096);
  for (size_t offset = 0; offset < data.size(); offset += kBlock) {
    const size_t n = std::min(kBlock, data.size() - offset);
    const size_t length = codec.encode(chunk.data(), chunk.size(), data.data() + offset, n);
    if (length == 0) return {};
    chunks.offsets.push_back(chunks.bytes.size());
    chunks.lengths.push_back(length);
    chunks.bytes.insert(chunks.bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(length));
  }
  return chunks;
}

void BM_ChunkDecode(benchmark::State& state) {
  const Codec& codec = kCodecs[state.range(0)];
  state.SetLabel(codec.name);
  const Bytes& data = MixedData();
  const Chunks chunks = Encode(codec);
  if (chunks.offsets.empty()) return state.SkipWithError("encoding failed");
  const double memcpy_per_byte = q7bench::MemcpySecondsPerByte(data.size(), kBlock);
  Bytes out(data.size());
  Bytes work(64 * 1024);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (size_t i = 0; i < chunks.offsets.size(); ++i) {
      const size_t at = i * kBlock;
      if (!CmpDecodeChunk(out.data() + at, out.size() - at, work.data(), work.size(),
                          chunks.bytes.data() + chunks.offsets[i], chunks.lengths[i]))
        return state.SkipWithError("decoding failed");
    }
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (out != data) return state.SkipWithError("decoded bytes differ");
  const double bytes = double(state.iterations()) * double(data.size());
  q7bench::ReportDecodeRate(state, bytes, took.count(), memcpy_per_byte);
  state.counters["chunks/data"] = double(chunks.bytes.size()) / double(data.size());
}
BENCHMARK(BM_ChunkDecode)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
