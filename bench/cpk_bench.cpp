// CPK archive reading: mounting an archive of 20,000 entries (parsing its header
// and tables into a CpkAnalyzer) and 20,000 path look-ups, each against a
// baseline measured in the same run:
// - mount: a memcpy of the same table bytes (counter "vs_memcpy" = memcpy time /
//   mount time; the mount copies the blocks once, so 1.0 is the ceiling);
// - look-ups: a bisection over a sorted std::vector<std::string> with a
//   case-folding compare, the obvious in-memory index (counter "vs_vector" =
//   vector time / analyzer time).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_runner.h"
#include "formats/cpk_archive.h"
#include "writers/cpk_writer.h"

namespace {

constexpr int kEntries = 20000;

const std::vector<std::string>& Paths() {
  static const std::vector<std::string> paths = [] {
    std::vector<std::string> out;
    for (int i = 0; i < kEntries; ++i) {
      char path[96];
      std::snprintf(path, sizeof(path), "data/chapter%02d/Scene%03d/file_%05d.%s", i % 7, (i * 31) % 211, i,
                    i % 3 ? "srd" : "stx");
      out.push_back(path);
    }
    return out;
  }();
  return paths;
}

const std::vector<uint8_t>& Archive() {
  static const std::vector<uint8_t> archive = [] {
    std::vector<CpkWriterEntry> entries(kEntries);
    for (int i = 0; i < kEntries; ++i) {
      entries[i].path = Paths()[i];
      entries[i].data.assign(static_cast<size_t>(16 + i % 64), static_cast<uint8_t>(i));
      entries[i].id = i;
    }
    CpkWriterOptions options;
    options.align = 16;
    std::vector<uint8_t> out;
    std::string error;
    if (!CpkWrite(entries, options, &out, &error)) q7bench::SetupFailed("the archive: " + error);
    return out;
  }();
  return archive;
}

// Look-up order: shuffled, with the case and separators the game might use.
const std::vector<std::string>& Queries() {
  static const std::vector<std::string> queries = [] {
    std::vector<std::string> out = Paths();
    std::mt19937 random(5);
    std::shuffle(out.begin(), out.end(), random);
    for (size_t i = 0; i < out.size(); i += 2) {
      for (char& c : out[i]) c = static_cast<char>(c == '/' ? '\\' : std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
  }();
  return queries;
}

uint64_t TableBytes(const CpkHeader& header) { return header.toc_size + header.itoc_size + header.gtoc_size; }

void BM_CpkMount(benchmark::State& state) {
  const std::vector<uint8_t>& archive = Archive();
  CpkAnalyzer probe;
  if (!probe.MountFromMemory(archive.data(), archive.size())) return state.SkipWithError("mount failed");
  const uint64_t table_bytes = TableBytes(probe.GetHeader());
  // Baseline: best of several copies of the table bytes.
  std::vector<uint8_t> copy(table_bytes);
  double memcpy_seconds = 1e9;
  for (int i = 0; i < 20; ++i) {
    const auto start = std::chrono::steady_clock::now();
    std::memcpy(copy.data(), archive.data() + probe.GetHeader().toc_offset, table_bytes);
    benchmark::ClobberMemory();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    memcpy_seconds = std::min(memcpy_seconds, took.count());
  }
  CpkAnalyzer analyzer;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (!analyzer.MountFromMemory(archive.data(), archive.size())) return state.SkipWithError("mount failed");
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  const double per_mount = took.count() / double(state.iterations());
  state.counters["vs_memcpy"] = memcpy_seconds / per_mount;
  state.counters["table_KB"] = double(table_bytes) / 1024.0;
}
BENCHMARK(BM_CpkMount)->Unit(benchmark::kMicrosecond)->UseRealTime();

int FoldedCompare(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int x = a[i] == '\\' ? '/' : std::toupper(static_cast<unsigned char>(a[i]));
    const int y = b[i] == '\\' ? '/' : std::toupper(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

double VectorLookupSeconds() {
  std::vector<std::string> sorted = Paths();
  std::sort(sorted.begin(), sorted.end(),
            [](const std::string& a, const std::string& b) { return FoldedCompare(a, b) < 0; });
  double best = 1e9;
  for (int round = 0; round < 5; ++round) {
    size_t found = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& query : Queries()) {
      auto it = std::lower_bound(sorted.begin(), sorted.end(), query,
                                 [](const std::string& a, const std::string& b) { return FoldedCompare(a, b) < 0; });
      found += it != sorted.end() && FoldedCompare(*it, query) == 0;
    }
    benchmark::DoNotOptimize(found);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

void BM_CpkPathLookups(benchmark::State& state) {
  const std::vector<uint8_t>& archive = Archive();
  CpkAnalyzer analyzer;
  if (!analyzer.MountFromMemory(archive.data(), archive.size())) return state.SkipWithError("mount failed");
  const double vector_seconds = VectorLookupSeconds();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (const std::string& query : Queries()) {
      CpkFileLocation location;
      if (analyzer.FindByPath(query.c_str(), &location) != 1) return state.SkipWithError(query.c_str());
      benchmark::DoNotOptimize(location);
    }
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  const double per_round = took.count() / double(state.iterations());
  state.counters["vs_vector"] = vector_seconds / per_round;
  state.counters["ns/lookup"] = 1e9 * per_round / kEntries;
}
BENCHMARK(BM_CpkPathLookups)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CpkIdLookups(benchmark::State& state) {
  const std::vector<uint8_t>& archive = Archive();
  CpkAnalyzer analyzer;
  if (!analyzer.MountFromMemory(archive.data(), archive.size())) return state.SkipWithError("mount failed");
  std::vector<uint64_t> cache(analyzer.IdOffsetCacheSize(state.range(0)) + 1);
  if (state.range(0) > 0) analyzer.BuildIdOffsetCache(cache.data(), uint32_t(cache.size()), uint32_t(state.range(0)));
  for (auto _ : state) {
    for (uint32_t id = 0; id < kEntries; id += 97) {
      CpkFileLocation location;
      if (analyzer.FindById(id, &location) != 1) return state.SkipWithError("id missing");
      benchmark::DoNotOptimize(location);
    }
  }
  state.counters["time/lookup"] = benchmark::Counter(double(state.iterations()) * ((kEntries + 96) / 97),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Without the offset cache each ID look-up sums the sizes before it; with a step of 64 it adds at most 64.
BENCHMARK(BM_CpkIdLookups)->Arg(0)->Arg(64)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
