// Decoding speed of each chunk codec of the compressed container on 16 KB
// blocks of mixed data, against memcpy of the same blocks in the same run
// (counter "vs_memcpy" = decoded bytes per second / memcpy bytes per second).
// Encoding speed on text like the game's scripts and text tables, per codec
// and for whole containers as `q7tool cmp pack` writes them (16 KB blocks, the
// smallest codec of each block): "in_MB/s" = input bytes coded per second,
// "vs_memcpy" against memcpy as above, "out/in" = the size ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "bench_data.h"
#include "files/cmp_codecs.h"
#include "files/cmp_container.h"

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

// Text as the sample game's sources hold it: numbered dialogue lines of words
// from a small vocabulary, speaker tags, colour markup, numbers and line ends.
const Bytes& TextData() {
  static const Bytes data = [] {
    static const char* const kWords[] = {
        "the",   "a",      "of",     "to",      "and",    "in",      "that",   "is",     "was",    "it",
        "you",   "we",     "not",    "this",    "but",    "what",    "trial",  "class",  "hall",   "door",
        "key",   "night",  "morning", "library", "garden", "witness", "alibi",  "clue",   "vote",   "answer",
        "why",   "never",  "always", "maybe",   "really", "listen",  "look",   "think",  "remember", "said",
        "heard", "found",  "lost",   "broken",  "quiet",  "strange", "obvious", "nobody", "everyone", "again"};
    static const char* const kSpeakers[] = {"Ilva", "Toren", "Maseo", "Quill", "Brenna", "Oskari", "Vey"};
    std::mt19937 random(29);
    std::string text;
    int line = 1;
    while (text.size() < kDataSize) {
      text += std::to_string(line++) + "\t<" + kSpeakers[random() % std::size(kSpeakers)] + "> ";
      const int words = 4 + int(random() % 14);
      for (int w = 0; w < words; ++w) {
        if (w > 0) text += random() % 9 == 0 ? ", " : " ";
        if (random() % 23 == 0) {
          text += std::string("<color=") + (random() % 2 ? "red>" : "blue>") + kWords[random() % std::size(kWords)] +
                  "</color>";
        } else {
          text += kWords[random() % std::size(kWords)];
        }
      }
      text += random() % 4 == 0 ? "?\n" : (random() % 3 == 0 ? "!\n" : ".\n");
    }
    return Bytes(text.begin(), text.begin() + kDataSize);
  }();
  return data;
}

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// "in_MB/s_cpu" divides by the thread's CPU time: the figure of one core when
// other work shares the machine.
void ReportEncodeRate(benchmark::State& state, double bytes, double seconds, double cpu_seconds, double out_bytes) {
  state.SetBytesProcessed(int64_t(bytes));
  state.counters["in_MB/s"] = 1e-6 * bytes / seconds;
  state.counters["in_MB/s_cpu"] = 1e-6 * bytes / cpu_seconds;
  state.counters["vs_memcpy"] = q7bench::MemcpySecondsPerByte(kDataSize, kBlock) * bytes / seconds;
  state.counters["out/in"] = out_bytes / bytes;
}

// One codec over every 16 KB block of the text.
void BM_ChunkEncodeText(benchmark::State& state) {
  const Codec& codec = kCodecs[state.range(0)];
  state.SetLabel(codec.name);
  const Bytes& data = TextData();
  Bytes chunk(2 * kBlock + 4096);
  double out_bytes = 0;
  const double cpu_start = ThreadSeconds();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    out_bytes = 0;
    for (size_t offset = 0; offset < data.size(); offset += kBlock) {
      const size_t n = std::min(kBlock, data.size() - offset);
      const size_t length = codec.encode(chunk.data(), chunk.size(), data.data() + offset, n);
      if (length == 0) return state.SkipWithError("encoding failed");
      out_bytes += double(length);
    }
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  const double bytes = double(state.iterations()) * double(data.size());
  ReportEncodeRate(state, bytes, took.count(), ThreadSeconds() - cpu_start, out_bytes * double(state.iterations()));
}
BENCHMARK(BM_ChunkEncodeText)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->UseRealTime();

// A whole container as `q7tool cmp pack` writes it by default: 16 KB blocks,
// each with the smallest codec.
void BM_ContainerEncodeText(benchmark::State& state) {
  const Bytes& data = TextData();
  size_t out_size = 0, work_size = 0;
  CmpGetBufferSizes(&out_size, &work_size, kCmpCodecBest, data.size());
  Bytes out(out_size), work(work_size);
  size_t length = 0;
  const double cpu_start = ThreadSeconds();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    length = CmpEncode(out.data(), out.size(), work.data(), work.size(), data.data(), data.size(), 16, kCmpCodecBest);
    if (length == 0) return state.SkipWithError("encoding failed");
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  const double bytes = double(state.iterations()) * double(data.size());
  ReportEncodeRate(state, bytes, took.count(), ThreadSeconds() - cpu_start, double(length) * double(state.iterations()));
}
BENCHMARK(BM_ContainerEncodeText)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
