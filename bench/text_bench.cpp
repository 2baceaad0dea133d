// Text conversion speed against memcpy of the same input bytes, measured in the
// same run. Counter "vs_memcpy" is conversion throughput / memcpy throughput.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kernel/text_encoding.h"

namespace {

// About 1 MB of game-like text: Japanese lines with ASCII markup, names and numbers.
struct Texts {
  std::string utf8;
  std::string sjis;
};

const Texts& GetTexts() {
  static const Texts texts = [] {
    static const char* const kSnippets[] = {
        "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF\xE3\x80\x81",  // konnichiwa,
        "\xE4\xBB\x8A\xE6\x97\xA5\xE3\x81\xAF\xE8\x89\xAF\xE3\x81\x84\xE5\xA4\xA9\xE6\xB0\x97"
        "\xE3\x81\xA7\xE3\x81\x99\xE3\x81\xAD\xE3\x80\x82",  // kyou wa yoi tenki desu ne.
        "\xE5\xAD\xA6\xE7\xB4\x9A\xE8\xA3\x81\xE5\x88\xA4\xE3\x82\x92\xE9\x96\x8B\xE5\xA7\x8B"
        "\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x99\xEF\xBC\x81",  // gakkyuu saiban wo kaishi shimasu!
        "\xE3\x82\xAB\xE3\x82\xBF\xE3\x82\xAB\xE3\x83\x8A",  // katakana
        "\xEF\xBD\xB1\xEF\xBD\xB2\xEF\xBD\xB3",              // half-width a i u
        "<color=red>", "</color>", "Chapter 3: ", "score=12345 ", "window", "\n", "...", " OK? ",
    };
    Texts t;
    std::mt19937 random(7);
    while (t.utf8.size() < (1u << 20)) t.utf8 += kSnippets[random() % std::size(kSnippets)];
    const int32_t length = int32_t(t.utf8.size());
    t.sjis.resize(size_t(Utf8ToShiftJis(nullptr, 0, t.utf8.data(), length)));
    Utf8ToShiftJis(t.sjis.data(), int32_t(t.sjis.size()), t.utf8.data(), length);
    t.sjis.pop_back();  // the terminator
    return t;
  }();
  return texts;
}

// Best of several copies, in seconds per byte.
double MemcpySecondsPerByte(const std::string& bytes) {
  std::vector<char> out(bytes.size());
  double best = 1e9;
  for (int i = 0; i < 30; ++i) {
    const auto start = std::chrono::steady_clock::now();
    std::memcpy(out.data(), bytes.data(), bytes.size());
    benchmark::ClobberMemory();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  benchmark::DoNotOptimize(out.data());
  return best / double(bytes.size());
}

template <class Convert>
void RunConversion(benchmark::State& state, const std::string& input, Convert convert) {
  const double memcpy_per_byte = MemcpySecondsPerByte(input);
  std::vector<char16_t> out(input.size() + 1);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    benchmark::DoNotOptimize(convert(out.data(), int32_t(out.size() * 2), input.data(), int32_t(input.size())));
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  const double bytes = double(state.iterations()) * double(input.size());
  state.SetBytesProcessed(int64_t(bytes));
  state.counters["vs_memcpy"] = (memcpy_per_byte * bytes) / took.count();
  state.counters["memcpy_MB/s"] = 1e-6 / memcpy_per_byte;
}

void BM_Memcpy(benchmark::State& state) {
  const std::string& input = GetTexts().utf8;
  std::vector<char> out(input.size());
  for (auto _ : state) {
    std::memcpy(out.data(), input.data(), input.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size()));
}
BENCHMARK(BM_Memcpy);

void BM_Utf8ToUtf16(benchmark::State& state) { RunConversion(state, GetTexts().utf8, Utf8ToUtf16); }
BENCHMARK(BM_Utf8ToUtf16);

void BM_ShiftJisToUtf16(benchmark::State& state) { RunConversion(state, GetTexts().sjis, ShiftJisToUtf16); }
BENCHMARK(BM_ShiftJisToUtf16);

}  // namespace
